/*
 * Holds the shared slot tables and sets their starting values; a slot's class must be in
 * playerclass before randomplayername draws its name.
 */
#include "classes/players.h"

#include <cstring>

#include "classes/classdata.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"

player playertab[MAXPLAYERS];
int16_t controller[MAXPLAYERS];
int16_t playerclass[MAXPLAYERS];

// Zeroed elements would read as coordinate 0, so -1 is filled in to mean no home.
static constexpr std::array<int16_t, MAXPLAYERS> nohomes() {
  std::array<int16_t, MAXPLAYERS> a{};
  a.fill(-1);
  return a;
}
std::array<int16_t, MAXPLAYERS> homex = nohomes(), homey = nohomes();

void initplayerdefaults() {
  for (player &p : playertab) {
    p.ailevel = 2;
    p.trademode = 0;
    memset(p.blessfx, 0, sizeof p.blessfx);
    // The memset leaves id 0 in pair 1, which ends the list after this pair.
    p.blessfx[0][0] = FX_MORALE;
    p.blessfx[0][1] = 1;
  }
  resetincomecache();
}

void resetincomecache() {
  for (player &p : playertab)
    for (int32_t &value : p.incomecache) value = -1;
}

void randomplayername(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  const int32_t cl = playerclass[p] >= 0 && playerclass[p] < MAXCLASSES ? playerclass[p] : 0;
  // A main commander that no template carries names from list 0.
  const int32_t m = mn2n(classtab[cl].maincom, 0);
  const int32_t list = m > 0 ? m2nt(m) : 0;
  // A negative list number also falls back to list 0.
  randomname(list > 0 ? list : 0, playertab[p].name);
}
