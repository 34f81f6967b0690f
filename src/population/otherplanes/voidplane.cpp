#include "population/otherplanes/voidplane.h"

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/otherplanes/planewalk.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "units/unitstore.h"
#include "worldgen/planeterrains.h"
#include "worldgen/placement.h"
#include "world/terrain.h"


static void place(int32_t x, int32_t y, const char *name, int32_t n) { populate(x, y, name, n, PL_HORRORS, -1); }

static void voidgroup(int32_t x, int32_t y) { popvoidgroup(x, y, rolldieopen(12 * mapsetup.indepstrength)); }

// One of a being that exists only once: placed as a commander unless one
// already lives anywhere; true when one lives afterwards.
static bool onlyone(int32_t x, int32_t y, const char *name) {
  if (countnamedunits(-1, -1, name) > 0) return true;
  place(x, y, name, POP_COMMANDER);
  return false;
}

void popvoidsquare(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  const square &sq = squares[x][y];
  if (sq.owner >= 0 && sq.owner != PL_INDEPENDENTS && sq.owner != PL_HORRORS) return;
  if (squnits[x][y] != 0) return;
  const int32_t s = mapsetup.indepstrength;
  switch (sq.terrain) {
    case TERR_FORESTOFCUBES:
    case TERR_GLOWINGGROVE:
      if (rnd(100) < 75) voidgroup(x, y);
      break;
    case TERR_CORKSCREW:
      place(x, y, "Void Lord", POP_COMMANDER);
      place(x, y, "Void Hound", 2 + rnd(6 * s) + rnd(6 * s));
      setholdit(x, y, 1);
      break;
    case TERR_COLOROUTOFSPACE:
      if (rnd(100) < 50) {
        onlyone(x, y, "Vastness");
        setholdit(x, y, 1);
      }
      break;
    case TERR_ASTRALMARSHES:
      // The King does not hold the marsh; where he lives already, or in the
      // other half, the marsh may get a group of the Void instead.
      if (rnd(100) < 50 && !onlyone(x, y, "King in Yellow")) break;
      if (rnd(100) < 75) voidgroup(x, y);
      break;
    default:
      if (rnd(100) <= 8) voidgroup(x, y);
      break;
  }
}

void populatevoid() {
  logdebug1("populatevoid\n");
  bc("popv", debuglevel);
  walkplane(PLANE_VOID, popvoidsquare);
  bc("popv2", debuglevel);
}
