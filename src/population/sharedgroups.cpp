/*
 * Puts groups of creatures on one square in two ways. The horror group is coded here: it tests the
 * square for water, draws a row and calls populate for the owner it is given. The other groups are
 * tables, found by name at each call and run by the population engine, whose returned unit is
 * dropped.
 */
#include "population/sharedgroups.h"

#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"

// The generators told as tables run under their own names; a missing table
// is a broken build, caught on first use.
static int32_t sharedtable(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

bool popwetsquare(int32_t x, int32_t y) {
  // Must come before squares is indexed; the world's size and the array's bounds are both checked.
  if (x < 0 || y < 0 || x >= worldw || y >= worldh || x >= MAPW || y >= MAPH) return true;
  const square &sq = squares[x][y];
  if (sq.spec & SQ_FLOODED) return true;
  // A terrain number outside the table counts as dry.
  return sq.terrain >= 0 && sq.terrain <= terrainlast && (terraintab[sq.terrain].spec & TSPEC_WATER) != 0;
}

int32_t pophorrorgroup(int32_t x, int32_t y, int32_t s, int32_t owner) {
  // The Soultorn cannot live in water; the other rows always can, so the
  // redraw ends.
  const bool wet = popwetsquare(x, y);
  // A dry square takes exactly one draw, a wet one possibly more, which shifts later draws.
  int32_t v = rnd(HORRORROWS);
  while (wet && (v == 2 || v == 3)) v = rnd(HORRORROWS);
  // Strength 7 with divisor 3 gives 2; strength 2 gives 1, so a weak group still has one creature.
  const auto atleast1 = [s](int32_t d) { return s < d ? 1 : s / d; };
  switch (v) {
    case 0:
    case 1: return populate(x, y, "Horror Mantis", atleast1(3), owner, -1);
    case 2:
    case 3: return populate(x, y, "Soultorn", atleast1(2), owner, -1);
    case 4:
    case 5: return populate(x, y, "Brass Claw Horror", atleast1(3), owner, -1);
    case 6: {
      const int32_t last = populate(x, y, "Spine Membrane Horror", atleast1(4), owner, -1);
      const int32_t more = populate(x, y, "Soultorn", s / 2, owner, -1);
      // At strength 1 the second count is 0, so the first group's unit is returned.
      return s / 2 > 0 ? more : last;
    }
    case 7: return populate(x, y, "Float Cat Horror", atleast1(3), owner, -1);
    case 8: return populate(x, y, "Mind Slime Horror", atleast1(3), owner, -1);
    default: return populate(x, y, "Gore Tide Horror", atleast1(12), owner, -1);
  }
}

// This table gets strength 0, as the caller has none to give.
void popdreamhorror(int32_t x, int32_t y) { popruntable(sharedtable("popdreamhorror"), x, y, 0); }
void popvoidgroup(int32_t x, int32_t y, int32_t s) { popruntable(sharedtable("popvoidgroup"), x, y, s); }
void popcelestialgroup(int32_t x, int32_t y, int32_t s) { popruntable(sharedtable("popcelestialgroup"), x, y, s); }
void popholymen(int32_t x, int32_t y) { popruntable(sharedtable("popholymen"), x, y, 0); }
void popagarthagroup(int32_t x, int32_t y, int32_t s) { popruntable(sharedtable("popagarthagroup"), x, y, s); }
