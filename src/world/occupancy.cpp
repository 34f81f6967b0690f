#include "world/occupancy.h"

#include <cstring>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

static constexpr int32_t FX_LIBRARYENCH = 1156;

// Does the unit count on its square: alive, of a real owner, not a wall.
static bool counted(const unit &u) { return u.hp >= 1 && u.owner >= 0 && u.owner < PL_TERRAIN; }

// Units that stand on a square without holding it, such as spies.
static bool fights(const unit &u) { return u.mnr < 0 || !(montab[u.mnr].spec & SPEC_NOCOMBAT); }

// The owner with the most fighting units, lower numbers first on equal
// counts, leaving out one owner; -1 when nobody has any.
static int32_t leader(const int32_t (&count)[MAXPLAYERS], int32_t except) {
  int32_t best = -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (p != except && count[p] >= 1 && (best < 0 || count[p] > count[best])) best = p;
  return best;
}

void updatesqarmy(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  square &sq = squares[x][y];
  sq.attacker = -1;
  // Count the units standing here, all and per owner.
  int32_t total = 0;
  int32_t count[MAXPLAYERS] = {};
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &un = unittab[u];
    if (un.x != x || un.y != y || !counted(un)) continue;
    total++;
    if (fights(un)) count[un.owner]++;
  }
  if (total == 0) {
    sq.defender = -1;
    squnits[x][y] = 0;
    return;
  }
  squnits[x][y] = static_cast<int16_t>(total);
  // The army owner keeps the square while it has fighting units here.
  const int32_t first = leader(count, -1);
  const int32_t second = leader(count, first);
  if (sq.defender < 0 || sq.defender >= MAXPLAYERS || count[sq.defender] == 0)
    sq.defender = static_cast<int16_t>(first);
  if (second < 0) return;
  // The first fighting unit of a hostile owner makes a pending battle.
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &un = unittab[u];
    if (un.x != x || un.y != y || !counted(un) || !fights(un)) continue;
    if (un.owner != sq.defender && !sameteam(un.owner, sq.defender)) {
      sq.attacker = un.owner;
      squnits[x][y] = -1;
      return;
    }
  }
}

void updateallsqarmies() {
  // One pass over the unit table indexes every square's units for the counts.
  startliveindex();
  static uint8_t occupied[MAPW][MAPH];
  memset(occupied, 0, sizeof occupied);
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp > 0 && onmap(un.x, un.y)) occupied[un.x][un.y] = 1;
  }
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (occupied[x][y]) {
        updatesqarmy(x, y);
      } else {
        squares[x][y].defender = -1;
        squares[x][y].attacker = -1;
        squnits[x][y] = 0;
      }
    }
  stopliveindex();
}

// The library level of a square, with the enchantments of a team.
static int32_t librarylevel(int32_t team, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t)) return 0;
  const uint64_t spec = terraintab[t].spec;
  return ((spec & TSPEC_LIBRARY1) ? 1 : 0) + ((spec & TSPEC_LIBRARY2) ? 2 : 0) +
         static_cast<int32_t>(sumteamenchfx(team, x, y, FX_LIBRARYENCH));
}

int32_t sqlibrarylevel(int32_t x, int32_t y) {
  if (!onmap(x, y)) return 0;
  return librarylevel(squares[x][y].owner, x, y);
}

int32_t countlibraries(int32_t p) {
  int32_t sum = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p) sum += librarylevel(p, x, y);
  return sum;
}
