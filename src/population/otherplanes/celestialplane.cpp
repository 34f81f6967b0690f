/*
 * Places the first units of the Celestial Plane with groups written out in code and sized by dice.
 * populatecelestial walks the plane through popcelestialsquare, which filters each square and
 * chooses a group by terrain, and popriders then adds its units to castles the walk has already
 * filled. Most strengths scale with mapsetup.indepstrength. The random draws follow one another in
 * a fixed order, so adding, dropping or moving one changes what is placed after it.
 */
#include "population/otherplanes/celestialplane.h"

#include <iterator>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/otherplanes/planewalk.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/checker.h"
#include "world/randloc.h"
#include "world/terrain.h"
#include "worldgen/planeterrains.h"
#include "worldgen/placement.h"
#include "worldgen/popstr.h"


// The host's patrols over the plains, one drawn for each that rides out.
static constexpr const char *plainpatrols[] = {
    "c*Arch Angel & 1d6*Angelic Warrior & 1d6*Angel & 1d8*Heavenly Sword",
    "c*Harbinger & 2d6*Angel",
    "c*Arch Angel & Celestial Lion & 1d6*Angelic Warrior & 1d6*Heavenly Sword",
    "1d3*Celestial Lion",
};

// The Riders by the rank of their template among the four of that name.
static constexpr const char *ridernames[RIDERS] = {
    "c*0:Apocalyptic Rider", "c*1:Apocalyptic Rider", "c*2:Apocalyptic Rider", "c*3:Apocalyptic Rider"};

static void host(int32_t x, int32_t y, const char *name, int32_t n) { populate(x, y, name, n, PL_CELESTIAL, -1); }
static void beasts(int32_t x, int32_t y, const char *name, int32_t n) {
  populate(x, y, name, n, PL_INDEPENDENTS, -1);
}

// A few bears beside another kind of beast.
static void bears(int32_t x, int32_t y, int32_t a) { beasts(x, y, "Bear", a > 5 ? rnd(a / 3) + 1 : 1); }

// The beasts of the plane's woods, one group in 15 % of them.
static void popcelestialwood(int32_t x, int32_t y) {
  if (rnd(100) > 14) return;
  // a sizes the group and t is a third of it, at least 1. With a = 10 the cases below give 6
  // Serpents, 10 Wolves, 3 Moose, 2 Bears, 4 Venus Traps or 2 Giant Moose.
  const int32_t a = rolldiceopen(5 * mapsetup.indepstrength, 2), t = atleast1(a / 3);
  // Moose take two of the fourteen draws, 5 and 12, and just the first can bring bears. Draw 13
  // falls to the default.
  switch (rnd(14)) {
    case 0:
      // The extra bears number 1 while a is 5 or less, otherwise 1 to a / 3: a = 12 gives 1 to 4.
      if (rnd(100) < 10) bears(x, y, a);
      beasts(x, y, "Serpent", atleast1(2 * a / 3));
      break;
    case 1: beasts(x, y, "Snake", a); break;
    case 2:
      if (rnd(100) < 5) bears(x, y, a);
      beasts(x, y, "Wolf", a);
      break;
    case 3: popfungus(x, y, a); break;
    case 4:
      if (rnd(100) < 15) bears(x, y, a);
      beasts(x, y, "Deer", a);
      break;
    case 5:
      beasts(x, y, "Moose", t);
      if (rnd(100) < 5) bears(x, y, a);
      break;
    case 6: beasts(x, y, "Bear", atleast1(a / 4)); break;
    case 7: beasts(x, y, "Venus Trap", a / 3 + 1); break;
    case 8:
      // Draws 0 to 6 pass, so seven times in a hundred a single Mantis replaces the whole group of
      // ants.
      if (rnd(100) <= 6) beasts(x, y, "Giant Mantis", 1);
      else beasts(x, y, "Giant Ant", t);
      break;
    case 9: beasts(x, y, "Boar", a); break;
    case 10: beasts(x, y, "Blue Giant", t); break;
    case 11:
      beasts(x, y, "Giant Spider", t);
      if (rnd(100) < 5) bears(x, y, a);
      break;
    case 12: beasts(x, y, "Moose", t); break;
    default: beasts(x, y, "Giant Moose", atleast1(a / 5)); break;
  }
}

// The host holding a Castle or Bronze Castle: one of three courts with a
// following that grows with the castle's strength e.
static void popcelestialcastle(int32_t x, int32_t y) {
  const int32_t e = rolldiceopen(12 * mapsetup.indepstrength, 4);
  switch (rnd(3)) {
    case 2:
      popstr(PL_CELESTIAL, x, y, "c*Arch Angel & Harbinger & Angel & 2d6*Angelic Warrior", 100);
      host(x, y, "Seraph", 1);
      // Adding 4 before dividing by 8 rounds to the nearest whole: e = 3 gives 0, e = 4 gives 1
      // and e = 12 gives 2. The (e + 5) / 10 of the other courts works the same way.
      host(x, y, "Harbinger", (e + 4) / 8);
      host(x, y, "Angel", atleast1(e / 2));
      // With e = 12 this adds 1 to 3 Angelic Warriors and 1 to 2 Harbingers, on top of those
      // already placed. At 7 or less both counts are 1 and no number is drawn for them.
      if (e > 7) {
        host(x, y, "Angelic Warrior", rnd(e / 4) + 1);
        host(x, y, "Harbinger", e > 9 ? rnd(e / 5) + 1 : 1);
      } else {
        host(x, y, "Angelic Warrior", 1);
        host(x, y, "Harbinger", 1);
      }
      break;
    case 1:
      popstr(PL_CELESTIAL, x, y, "c*Seraph & 2d6*Angel & 8*Heavenly Sword", 100);
      host(x, y, "Angel", e > 7 ? rnd(e / 4) + 1 : 1);
      host(x, y, "Harbinger", (e + 4) / 8);
      host(x, y, "Arch Angel", (e + 5) / 10);
      host(x, y, "Archer", e);
      host(x, y, "Saint", e > 1 ? rnd(e) + 1 : 1);
      break;
    default:
      popstr(PL_CELESTIAL, x, y, "c*Seraph & 1d4*Harbinger & 2d4*Angelic Warrior", 100);
      // The draw needs e of 16 or more, where e / 8 is at least 2; e = 24 gives 1 to 3.
      host(x, y, "Harbinger", e > 15 ? rnd(e / 8) + 1 : 1);
      host(x, y, "Arch Angel", (e + 5) / 10);
      host(x, y, "Angel", atleast1(e / 2));
      // The two branches meet at e = 8, where e / 4 is 2, so the count never drops below 2; e = 20
      // gives 5.
      host(x, y, "Angelic Warrior", e < 8 ? 2 : e / 4);
      host(x, y, "Archer", e);
      host(x, y, "Swordsman", e > 3 ? rnd(e / 2) + 1 : 1);
      break;
  }
  host(x, y, "Heavenly Sword", 4);
  popholymen(x, y);
  setholdit(x, y, 1);
}

// The Great Archon's court: a fixed garrison with a few groups by the dice.
static void popdivinecastle(int32_t x, int32_t y) {
  const int32_t s = mapsetup.indepstrength;
  popcommander("Great Archon", PL_CELESTIAL, x, y, "Abrasax");
  host(x, y, "Seraph", 1);
  host(x, y, "Harbinger", 2);
  host(x, y, "Arch Angel", 2);
  host(x, y, "Ophan", 4);
  host(x, y, "Angelic Warrior", 13);
  host(x, y, "Angel", 13);
  // The Swords and Saints grow with s, while the Lions' dice are the same at any strength setting.
  host(x, y, "Heavenly Sword", rolldiceopen(6 * s, 4));
  host(x, y, "Saint", rolldiceopen(6 * s, 4));
  host(x, y, "Celestial Lion", rolldiceopen(4, 2));
  setholdit(x, y, 1);
}

void popcelestialsquare(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  const square &sq = squares[x][y];
  // A negative owner means nobody and passes like the independents; any other slot from 0 up keeps
  // its square out of the walk.
  if (sq.owner >= 0 && sq.owner != PL_INDEPENDENTS) return;
  if (squnits[x][y] != 0) return;
  const int32_t s = mapsetup.indepstrength;
  switch (sq.terrain) {
    case TERR_PLAIN:
      // The chance is 7 percent for each point of s: 21 percent at s = 3, and every free plain
      // from s = 15 on. The patrol itself is drawn after this test succeeds, so a plain without
      // one costs a single draw.
      if (rnd(100) < 7 * s) {
        const char *patrol = plainpatrols[rnd(static_cast<int32_t>(std::size(plainpatrols)))];
        popstr(PL_CELESTIAL, x, y, patrol, 100);
      }
      break;
    case TERR_FOREST:
    case TERR_ANCIENTFOREST:
    case TERR_JUNGLE: popcelestialwood(x, y); break;
    case TERR_FARM:
    case TERR_FARM2:
      // Three farms in four get a group, and its strength is rolled just for those.
      if (rnd(100) < 75) popcelestialgroup(x, y, rolldieopen(4 * s));
      break;
    case TERR_TOWN:
      popcelestialgroup(x, y, rolldiceopen(10 * s, 4));
      host(x, y, "Heavenly Sword", 4);
      host(x, y, "Angelic Warrior", 2);
      break;
    case TERR_VILLAGE:
      popcelestialgroup(x, y, rolldiceopen(6 * s, 2));
      host(x, y, "Heavenly Sword", 2);
      break;
    case TERR_CASTLE:
    case TERR_BRONZECASTLE: popcelestialcastle(x, y); break;
    case TERR_DIVINECASTLE: popdivinecastle(x, y); break;
    default: break;
  }
}

// Whether the plane holds a square of the terrain at all, so that a plane
// without one is not searched for it.
static bool planehas(int32_t p, int16_t t) {
  bool found = false;
  // The callback returns nothing and cannot end the walk early; once found is true the remaining
  // squares are visited without being read.
  walkplane(p, [&](int32_t x, int32_t y) { found = found || squares[x][y].terrain == t; });
  return found;
}

void popriders() {
  if (!planehas(PLANE_CELESTIAL, TERR_BRONZECASTLE)) {
    // Each of the four searches would draw every try and find nothing; the
    // generator moves on as far without them.
    logdebug1("populatecelestial: no Bronze Castle for the Riders\n");
    // Counts one draw for each world axis of at least 4 squares, so a try usually costs 2. This
    // must match what randloc2 draws in a failed try, or later draws would differ from those after
    // a real search.
    const int64_t pertry = (worldw > 3 ? 1 : 0) + (worldh >= 4 ? 1 : 0);
    // The product is taken in 64 bits so that a large number of tries does not overflow.
    skiprnd(int64_t{RIDERS} * RANDLOC2_TRIES * pertry);
    return;
  }
  for (const char *rider : ridernames) {
    int32_t x = -1, y = -1;
    // A failed search drops this rider alone and the loop goes on. Nothing here keeps two riders
    // off the same castle.
    if (!randloc2(PLANE_CELESTIAL, RL2_ANY, 0, 0, TERR_BRONZECASTLE, TERR_BRONZECASTLE, x, y)) continue;
    popstr(PL_CELESTIAL, x, y, rider, 100);
  }
}

void populatecelestial() {
  logdebug1("populatecelestial\n");
  bc("pc", debuglevel);
  walkplane(PLANE_CELESTIAL, popcelestialsquare);
  // Must follow the walk: a rider placed first would make its castle count as occupied, and
  // popcelestialsquare would then give it no court.
  popriders();
}
