#include "classes/players.h"

#include <cstring>

#include "units/fx.h"

player playertab[MAXPLAYERS];
int16_t controller[MAXPLAYERS];
int16_t playerclass[MAXPLAYERS];

static constexpr std::array<int16_t, MAXPLAYERS> nohomes() {
  std::array<int16_t, MAXPLAYERS> a{};
  a.fill(-1);
  return a;
}
std::array<int16_t, MAXPLAYERS> homex = nohomes(), homey = nohomes();
int32_t incomecache[MAXPLAYERS][INCOMEKINDS];

void initplayerdefaults() {
  for (player &p : playertab) {
    p.ailevel = 2;
    p.aiplan = 0;
    memset(p.blessfx, 0, sizeof p.blessfx);
    p.blessfx[0][0] = FX_MORALE;
    p.blessfx[0][1] = 1;
  }
}

void resetincomecache() {
  for (auto &player : incomecache)
    for (int32_t &value : player) value = -1;
}
