#include "world/worldservices.h"

#include <cstring>

#include "classes/classdata.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

int8_t groundstate[MAXPLAYERS][MAXPLANES];
uint8_t groundaltered[MAXPLANES];
void (*updatedrawsqhook)(int32_t player) = nullptr;
void (*validategroundhook)(int32_t plane, int32_t player) = nullptr;
uint8_t turnscreenrunning;

void updatedrawsq(int32_t player) {
  if (updatedrawsqhook) updatedrawsqhook(player);
}

void validateground(int32_t plane, int32_t player) {
  if (validategroundhook) validategroundhook(plane, player);
}

static constexpr std::array<int16_t, MAXPLAYERS> nohomes() {
  std::array<int16_t, MAXPLAYERS> a{};
  a.fill(-1);
  return a;
}
std::array<int16_t, MAXPLAYERS> homex = nohomes(), homey = nohomes();
int32_t incomecache[MAXPLAYERS][INCOMEKINDS];

void resetincomecache() {
  for (auto &player : incomecache)
    for (int32_t &value : player) value = -1;
}

int32_t gpfx(int32_t player, int32_t key, int32_t summode) {
  fatalif(player >= MAXPLAYERS, "gpfx: bad p %d", player);
  if (player < 0) return 0;
  int32_t v = getclassfx(playerclass[player], key, 0);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp < 1 || unittab[u].owner != player) continue;
    const int32_t w = unitability(u, key, summode, nullptr, 0, nullptr);
    v = summode ? v + w : (w > v ? w : v);
  }
  return v;
}

void conquerench(int32_t p, int32_t x, int32_t y) {
  for (int32_t i = 0; i <= enchlast; i++) {
    ench &e = enchs[i];
    if (e.type == 0 || e.x != x || e.y != y || sameteam(e.owner, p)) continue;
    logdebug1("ceq: ench type %d own %d destroyed at %d,%d by p %d", e.type, e.owner, x, y, p);
    e.type = 0;
  }
  // The enchanted flag of every square follows the table again.
  for (auto &column : squares)
    for (square &sq : column) sq.spec &= ~SQ_ENCHANTED;
  for (int32_t i = 0; i <= enchlast; i++) {
    const ench &e = enchs[i];
    if (e.type != 0 && e.x >= 0 && e.x < MAPW && e.y >= 0 && e.y < MAPH) squares[e.x][e.y].spec |= SQ_ENCHANTED;
  }
}

void removedeadplayers() {}

int32_t alterterrainonserver(int32_t player, int32_t x, int32_t y, int32_t expected, int32_t expected2,
                             int32_t target) {
  if (target < 0 || target >= MAXTERRAINS) {
    logdebug1("*** bad to terr %d\n", target);
    return 0;
  }
  const int32_t t = sqterrain(x, y);
  if (t < 0 || (expected != -1 && t != expected && (expected2 < 0 || t != expected2))) return 0;
  setterrain(x, y, target);
  logdebug1("atos p%d (%d %d)\n", player, x, y);
  return 1;
}

void sendsquarealteration(int32_t, int32_t, int32_t) {}

void sendgroundchange(int32_t, int32_t, int32_t, int32_t) {}
