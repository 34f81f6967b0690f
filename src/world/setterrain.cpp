#include "world/setterrain.h"

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/resourceusers.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "world/climate.h"
#include "world/ground.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"
#include "worldgen/sitenames.h"
#include "worldgen/worldterrains.h"

static constexpr int32_t OWNTERRAINS = 10;

void setterrain(int32_t x, int32_t y, int32_t t) {
  if (!onmap(x, y) || !validterrain(t)) return;
  square &sq = squares[x][y];
  const int32_t oldowner = sq.owner;
  terrainchanging(x, y, t);
  sq.terrain = static_cast<int16_t>(t);
  const terrain &T = terraintab[t];
  // Gems: a mine running dry loses a little of each; other terrains roll
  // theirs unless they keep what the square had.
  if (t == TERR_ABANDONEDMINE) {
    for (int8_t &g : sq.gems) g = g == 1 ? static_cast<int8_t>(rnd(2)) : g >= 2 ? static_cast<int8_t>(g - 1) : 0;
  } else if (!(T.gems & GEMS_KEEP)) {
    initgems(x, y);
  }
  // Owner: the old owner lets go of a square no longer worth owning; the
  // army standing there, or the old owner, claims it when it is worth it.
  if (oldowner >= 0 && !sqownable(oldowner, x, y)) setsqowner(x, y, PL_INDEPENDENTS);
  const int32_t claimant = squnits[x][y] >= 1 ? sq.defender : oldowner;
  if (claimant >= 0 && claimant < MAXPLAYERS && sqownable(claimant, x, y)) setsqowner(x, y, claimant);
  // Blessings of the land that the new terrain cannot carry.
  if (t == TERR_PLAIN || T.gold < 1 || T.pop < 1) sq.spec &= ~SQ_EL;
  if (T.gold == 0) sq.spec &= ~SQ_PLENTY;
  // The ground follows the terrain, then the snow.
  calcground(x, y, 1, 1, -1);
  adjustforsnow(x, y, 1, 1);
}

// Does player p (or anybody, -1) use the yields of the terrain or the gems
// of the square.
static bool usesyields(int32_t p, const terrain &T, const square &sq) {
  const bool anybody = p == -1;
  if (T.fungus > 0 && (anybody || usesfungus(p))) return true;
  if (T.herbs > 0 && (anybody || usesherbs(p))) return true;
  if (T.weed > 0 && (anybody || usesweed(p))) return true;
  if (T.sacr > 0 && (anybody || usessacrifices(p))) return true;
  if (T.hands > 0 && (anybody || useshands(p))) return true;
  for (int8_t g : sq.gems)
    if (g > 0 && (anybody || usesgems(p) || usesanygems(p))) return true;
  return T.lifeforce < 0 && (anybody || useslifeforce(p));
}

int32_t sqownable(int32_t p, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t)) return 0;
  const terrain &T = terraintab[t];
  const square &sq = squares[x][y];
  if (iscitadel(p, x, y)) return 1;
  if (T.gold >= 1 || T.iron >= 1) return 1;
  if (usesyields(p, T, sq)) return 1;
  if (T.spec & (TSPEC_OWNABLE | TSPEC_TEMPLE | TSPEC_LIBRARY1 | TSPEC_LIBRARY2)) return 1;
  if (countench(p, -1, x, y) > 0) return 1;
  if (p < 0) return 0;
  // The terrains the player's class wants to hold.
  for (int32_t k = 0; k < OWNTERRAINS; k++) {
    const int32_t treq = getclassfx(playerclass[p], CLASSFX_OWNTERRAIN, k);
    if (treq == 0) break;
    if (checktreq(treq, x, y)) return 1;
  }
  return 0;
}

// One gem income: the amount, or a roll of 1..amount in random-roll mode.
static void setgem(int32_t x, int32_t y, int32_t field, int32_t kind, int32_t amount, int32_t spec) {
  const int32_t v = (spec & GEMS_ROLL) ? rolldie(amount) : amount;
  squares[x][y].gems[kind] = static_cast<int8_t>(v);
  logdebug1("initgems %s: %d %d %d (gg 0x%x)\n", terraintab[squares[x][y].terrain].name, field, v, kind, spec);
}

void initgems(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  square &sq = squares[x][y];
  for (int8_t &g : sq.gems) g = 0;
  if (!validterrain(sq.terrain)) return;
  const int32_t spec = terraintab[sq.terrain].gems;
  if (spec == 0) return;
  for (int32_t k = 0; k < GEMKINDS; k++) {
    const int32_t a = gemamount(spec, k * GEMS_AMOUNTBITS);
    if (a != 0) setgem(x, y, k, k, a, spec);
  }
  // Both kinds are drawn even when their amounts are 0, so that the draws
  // stay in step whatever the terrain.
  const int32_t k1 = rnd(GEMKINDS);
  const int32_t r1 = gemamount(spec, GEMS_RANDOMSHIFT);
  if (r1 != 0) setgem(x, y, 4, k1, r1, spec);
  const int32_t k2 = rnd(GEMKINDS);
  const int32_t r2 = gemamount(spec, GEMS_RANDOM2SHIFT);
  if (r2 != 0) setgem(x, y, 5, k2, r2, spec);
}

void initcorpses(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  square &sq = squares[x][y];
  for (int16_t &c : sq.corpses) c = 0;
  const int32_t t = sq.terrain;
  if (!validterrain(t)) return;
  const terrain &T = terraintab[t];
  const int32_t d = T.dead;
  // Battlefields and ziggurats often hold the bones of old battles.
  const int32_t r = rnd(100);
  if ((t == TERR_OLDBATTLEFIELD && r < 25) || (t == TERR_ZIGGURAT && r < 75)) {
    if (d >= -1) sq.corpses[2] = static_cast<int16_t>(rolldice(6, d / 2 + 1));
  } else if (t == TERR_ATAVIVILLAGE) {
    sq.corpses[5] = static_cast<int16_t>(d >= 1 ? rolldice(6, d) : 0);
    sq.corpses[6] = static_cast<int16_t>(d >= 1 ? rolldice(3, d) : 0);
  } else {
    sq.corpses[terrainhas(t, TSPEC_HOBURG) ? 0 : 1] = static_cast<int16_t>(d >= 1 ? rolldice(6, d) : 0);
  }
  // The animals of the woods.
  if (t == TERR_ANCIENTFOREST) {
    sq.corpses[3] = static_cast<int16_t>(rolldieopen(6));
    sq.corpses[4] = static_cast<int16_t>(rolldie(3));
  } else if (T.spec & (TSPEC_FOREST | TSPEC_JUNGLE)) {
    sq.corpses[3] = static_cast<int16_t>(rnd(4));
    if (rnd(100) < 25) sq.corpses[4] = static_cast<int16_t>(1 + rnd(2));
  }
}

void initsquare(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return;
  initgems(x, y);
  initcorpses(x, y);
  squares[x][y].name[0] = '\0';
  // Sites are named as the world names them, but for the infernal
  // citadels, whose names are their own and come with the world.
  if (nocitynames || (t >= TERR_INFERNALCITADEL && t <= TERR_INFERNALCITADELLAST)) return;
  char name[SITENAME_SIZE];
  makesitename(x, y, name);
  setsitename(x, y, name);
}

// Void, or a square that leads back out of the Void.
static bool voidlike(int32_t x, int32_t y) {
  return squares[x][y].terrain == TERR_VOID || checktreq(TREQ_VOIDGATEWAYS, x, y);
}

void alterterrains(int32_t x, int32_t y, int32_t count) {
  logdebug1("alterterrains %d,%d  %d*%d (%d)\n", x, y, count, TERR_VOID, TREQ_VOIDGATEWAYS);
  const int32_t p = getplane(x, y);
  if (p < 0) return;
  for (int32_t walk = 0; walk < count; walk++) {
    int32_t px = x, py = y;
    for (;;) {
      logdebug2("  %d,%d\n", px, py);
      if (sqterrain(px, py) < 0 || getplane(px, py) != p) break;
      if (!voidlike(px, py)) {
        setterrain(px, py, TERR_VOID);
        logdebug2("    ok\n");
        break;
      }
      const bool alongx = rnd(100) < 50;
      const int32_t d = rnd(3) - 1;
      if (alongx) px += d;
      else py += d;
    }
  }
}

int32_t ruinterrain(int32_t t) {
  if (t <= 0) return -1;
  if (t == 5 || t == 6 || t == 78) return 184;
  if (t == 22 || t == 23 || t == 24 || t == 30 || t == 160) return 38;
  if (t >= 79 && t <= 82) return t + 160;
  if (t >= 161 && t <= 164) return t + 78;
  if (t >= 83 && t <= 86) return t + 52;
  if (t >= 140 && t <= 143) return t - 5;
  if (t >= 243 && t <= 246) return t - 108;
  if (t == 207) return 185;
  if (terrainhas(t, TSPEC_SETTLEMENT)) return terraintab[t].sacr > 2 ? 185 : 184;
  return -1;
}
