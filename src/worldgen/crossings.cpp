#include "worldgen/crossings.h"

#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

uint16_t fordchance = 25;

void crossingchances(int32_t plane, int32_t &ford, int32_t &tower) {
  // The heavens and the primal wilds build no towers; Aztlan's people wade.
  if (plane == PLANE_CELESTIAL || plane == PLANE_PRIMAL) {
    ford = 50;
    tower = 0;
  } else if (plane == PLANE_AZTLAN) {
    ford = 100;
    tower = 0;
  } else {
    ford = fordchance;
    tower = TOWERBRIDGE_CHANCE;
  }
}

bool isbridge(int32_t t) {
  return t == CROSS_NORTHSOUTH.bridge || t == CROSS_WESTEAST.bridge || t == CROSS_NORTHSOUTH.towerbridge ||
         t == CROSS_WESTEAST.towerbridge;
}

static bool crossable(int32_t t) {
  return t == TERR_RIVER || t == TERR_SHALLOWSEA || t == TERR_FROZENRIVER || t == TERR_SEAOFTHEDEAD;
}

// A bank: a square of the map that is neither water nor flooded. A crossing
// already laid is a bank too, which keeps two crossings from touching.
static bool bank(int32_t x, int32_t y) {
  if (!onmap(x, y)) return false;
  const square &sq = squares[x][y];
  return !terrainhas(sq.terrain, TSPEC_WATER) && !(sq.spec & SQ_FLOODED);
}

// The crossing of one square whose banks are (ax, ay) and (bx, by); a bridge
// on either bank already carries the way.
static void cross(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by, const crossingkinds &kinds,
                  int32_t ford, int32_t tower) {
  if (isbridge(squares[ax][ay].terrain) || isbridge(squares[bx][by].terrain)) return;
  int16_t t = kinds.bridge;
  if (rnd(100) < ford) t = kinds.ford;
  else if (rnd(100) < tower) t = kinds.towerbridge;
  if (validterrain(t)) squares[x][y].terrain = t;
}

void placecrossings() {
  for (int32_t x = 1; x <= worldw - 2; x++) {
    int32_t ford, tower;
    crossingchances(getplane(x, 1), ford, tower);
    for (int32_t y = 1; y <= worldh - 2; y++) {
      if (!crossable(squares[x][y].terrain)) continue;
      const bool west = bank(x - 1, y), east = bank(x + 1, y);
      const bool north = bank(x, y - 1), south = bank(x, y + 1);
      if (west && east && !north && !south) {
        if (rnd(100) < CROSSING_CHANCE) cross(x, y, x - 1, y, x + 1, y, CROSS_NORTHSOUTH, ford, tower);
      } else if (north && south && !west && !east) {
        if (rnd(100) < CROSSING_CHANCE) cross(x, y, x, y - 1, x, y + 1, CROSS_WESTEAST, ford, tower);
      }
    }
  }
}
