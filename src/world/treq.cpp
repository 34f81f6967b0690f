/*
 * Decides whether a map square meets a requirement code, and gives codes their display names. A
 * check first strips a negation, then goes one of three ways: terrain numbers are compared by
 * name, group codes look up a table row, and the remaining negative codes run through one large
 * switch over terrain, plane and square data. Name comparison relies on a class index that is
 * built on first use if nothing built it earlier, and that does not notice later renames. The
 * switch expects its caller to have checked the square, its terrain and its plane.
 */
#include "world/treq.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numeric>

#include "magic/enchant.h"
#include "runtime/log.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "worldgen/planes.h"

int8_t terrgroups[TERRGROUPS][MAXTERRAINS];
char terrgroupnames[TERRGROUPS][TERRGROUPNAME_SIZE];

// The names of the class codes, indexed by -code.
static const char *const classnames[] = {
    "none",
    "anywhere",
    "temples",
    "libraries",
    "mines",
    "mountains",
    "forests and jungles",
    "mountains, forests and jungles",
    "villages and smaller human settlements",
    "fortified citadels",
    "forests, jungles and swamps",
    "forests",
    "greater mines",
    "farms and hoburg villages",
    "human settlements",
    "ancient forests and old battlefields",
    "village size settlement",
    "near water areas",
    "temples and pyramids",
    "gold and silver mines",
    "swamps and bogs",
    "outdoors areas",
    "capital locations",
    "citadels",
    "villages and smaller settlements",
    "the north",
    "the mid",
    "the south",
    "towns and cities",
    "hamlets or larger",
    "gem deposits and crystal forests",
    "fortified locations",
    "villages or larger settlements",
    "somewhat important squares",
    "blessable squares",
    "citadels and graveyards",
    "infernal citadels",
    "hades citadels",
    "forests and jungles",
    "magic locations",
    "hamlets",
    "hamlets, tent villages and villages",
    "land locations",
    "underwater locations",
    "elemental plane of fire",
    "elemental plane of water",
    "elemental plane of air",
    "elemental plane of earth",
    "fire citadels",
    "water citadels",
    "air citadels",
    "earth citadels",
    "ice citadels",
    "void gateways",
    "second suns",
    "damned capitals",
    "level 2 libraries",
    "level 3 libraries",
    "gold income locations",
    "non mines",
    "non forest citadels",
    "forge location",
    "ancient forests and any sacred grove",
    "ancient forests and sacred groves",
    "farms and hamlets",
    "any sacred grove",
    "groves of gaia and primal forests",
    "forests and ancient forests",
    "capitals or fallen capitals",
    "any normal location",
    "graveyards and mausoleums",
    "flat terrains",
    "kokytos",
    "pandemonium",
    "inferno",
    "abyss",
    "void plane",
    "celestial plane",
    "hades plane",
    "unsiegable locations",
    "stonehenges or ancient forests",
    "ruby locations",
    "sapphire locations",
    "diamond locations",
    "emerald locations",
    "forests, jungles, swamps and caves",
    "not on sky plane",
    "plains, forests and dead forests",
    "ruby locations and towers",
    "sapphire locations and towers",
    "diamond locations and towers",
    "emerald locations and towers",
    "trade locations",
    "ports",
    "temples and fortified locations",
    "citadels and settlements",
    "lakes",
    "ancient forests and similar",
    "Veltmark plane",
    "forest like locations",
    "forest or jungle like locations",
    "snowy location",
    "near fresh water",
    "plain-like terrains",
    "hills and coal mines",
    "non-void",
    "sky plane",
    "deep earth gem deposits",
    "castles",
    "buildings of power",
    "desert-like terrains",
    "iron producing terrains",
    "non-iron producing terrains",
    "cities",
    "elemental plane",
    "settlements and former settlements",
    "deep water",
    "infernal plane",
    "pearls and corals",
    "pirate port",
    "gold or iron income locations",
    "--end---",
    "--end----",
    "--end-----",
};
// Codes 0 to -123 need 124 names. This guards the number of entries but not their order, so two
// swapped names would still pass.
static_assert(sizeof classnames / sizeof classnames[0] == -TREQ_NAMEDLAST + 1);

// Holds for -1000 down to -1199. TREQ_LOWEST, -1200, is a valid code but lies outside the groups,
// so it must not be used to index the 200 rows.
static bool isgroup(int32_t code) { return code <= TREQ_GROUP0 && code > TREQ_GROUP0 - TERRGROUPS; }

bool validtreq(int32_t code) {
  // One subtraction is enough to leave the negated range: 8001 to 11999 become -1999 to 1999. So
  // 9977 is judged as -23 and accepted, while 8799 becomes -1201 and is refused.
  if (negatedtreq(code)) return validtreq(code - TREQ_NEGATE);
  return code >= TREQ_LOWEST && code < MAXTERRAINS;
}

// Compares terrain numbers, not names: a second terrain that shares its name with a listed one
// does not match, unlike a requirement given as a terrain number.
static bool in(int32_t t, std::initializer_list<int32_t> set) {
  for (int32_t v : set)
    if (t == v) return true;
  return false;
}

// At least two squares inside every edge of the plane.
static bool inner(const plane &pl, int32_t x, int32_t y) {
  // A plane with x0 = 0 and w = 10 accepts x from 2 to 7; one narrower than 5 squares accepts
  // none.
  return x >= pl.x0 + 2 && x <= pl.x0 + pl.w - 3 && y >= pl.y0 + 2 && y <= pl.y0 + pl.h - 3;
}

enum quadrant { Q_NONE, Q_FIRE, Q_WATER, Q_AIR, Q_EARTH };

// The elemental region of a square of the Elemental Planes; a band of seven
// rows and seven columns through the centre belongs to none.
static quadrant elementalquadrant(int32_t x, int32_t y) {
  if (getplane(x, y) != PLANE_ELEMENTAL) return Q_NONE;
  const plane &pl = planes[PLANE_ELEMENTAL];
  const int32_t cx = pl.x0 + pl.w / 2, cy = pl.y0 + pl.h / 2;
  // With x0 = 0 and w = 100, cx is 50: west ends at 46 and east starts at 54, leaving columns 47
  // to 53 to neither. Smaller y is north.
  const bool west = x < cx - 3, east = x > cx + 3, north = y < cy - 3, south = y > cy + 3;
  if (west && north) return Q_FIRE;
  if (east && south) return Q_WATER;
  if (east && north) return Q_AIR;
  if (west && south) return Q_EARTH;
  return Q_NONE;
}

// The layers of Inferno by the wastes in the 5x5 box around the square.
static int32_t infernolayer(int32_t code, int32_t x, int32_t y, int32_t t, int32_t p) {
  if (p != PLANE_INFERNO || t == TERR_VOID || t == TERR_CAVEWALL) return 0;
  const int32_t magma = countterrnear(x, y, 2, 53);
  const int32_t frozen = countterrnear(x, y, 2, TERR_FROZENWASTE);
  const int32_t waste = countterrnear(x, y, 2, 55);
  const int32_t half = planes[PLANE_INFERNO].h / 2;
  // The first three layers can overlap, since ties count for both sides: 3 frozen, 3 waste and 1
  // magma on the row y == half meet -72, -73 and -74 together. The default, -75, never overlaps
  // them, because each of them needs at least one waste of its own kind.
  switch (code) {
    case -72: return y <= half && frozen >= waste && frozen >= 1;
    case -73: return waste >= magma && waste >= 1;
    case -74: return y >= half && magma >= 1;
    default: return magma == 0 && frozen == 0 && waste == 0;
  }
}

// The class codes -1..-120 on a square that lies in plane p with terrain t.
static int32_t checkclass(int32_t code, int32_t x, int32_t y, int32_t t, int32_t p) {
  // t and p index the tables unchecked here. checktreq turns away a t outside the table and a
  // negative p before it calls.
  const terrain &T = terraintab[t];
  const square &sq = squares[x][y];
  auto has = [&T](uint64_t bits) { return (T.spec & bits) != 0; };
  const bool walls = (T.fort & WALL_WALLS) != 0;
  const bool watersq = iswatersq(x, y) == 1;
  const bool forestlike = has(TSPEC_FOREST) || has(TSPEC_JUNGLE);
  const bool citadel = has(TSPEC_CITADEL);
  const bool settlement = has(TSPEC_SETTLEMENT);
  switch (code) {
    case -1: return 1;
    case -2: return has(TSPEC_TEMPLE);
    case -3: return sqlibrarylevel(x, y) >= 1;
    case -4: return has(TSPEC_MINE);
    case -5: return has(TSPEC_MOUNTAIN);
    case -6: return forestlike && !has(TSPEC_WATER);
    case -7: return (forestlike || has(TSPEC_MOUNTAIN)) && !has(TSPEC_WATER);
    case -8: return in(t, {5, 6, 7, 18, 59, 78, 109, 158, 188, 199, 206, 327, 328});
    case -9: return walls && citadel;
    case -10: return (forestlike || has(TSPEC_SWAMP)) && !has(TSPEC_WATER);
    case -11: return in(t, {2, 4});
    case -12: return has(TSPEC_MINE) && t != 105;
    case -13: return in(t, {5, 6, 70});
    case -14: return settlement;
    case -15: return in(t, {4, 19});
    case -16: return in(t, {18, 206});
    case -17: return waternbors(x, y) >= 1;
    case -18: return t == 165 || has(TSPEC_TEMPLE);
    case -19: return has(TSPEC_MINE) && !in(t, {14, 105});
    case -20: return has(TSPEC_SWAMP);
    case -21: return !in(t, {TERR_CAVEWALL, TERR_MOISTCAVEWALL}) && inner(planes[p], x, y);
    case -22: return in(t, {83, 135, 140, 180, 207, 243});
    case -23: return citadel;
    // Settlements split by sacr: up to 2 here, 3 and more in -28. Terrains 5, 6 and 70 qualify
    // whether or not they are flagged as settlements.
    case -24: return in(t, {5, 6, 70}) || (settlement && T.sacr <= 2);
    // The three temperature cases share no value and leave no gap: 0 goes to -25, 49 to -26 and 50
    // to -27.
    case -25: return sq.temp <= 0;
    case -26: return sq.temp >= 1 && sq.temp <= 49;
    case -27: return sq.temp >= 50;
    case -28: return settlement && T.sacr >= 3;
    case -29: return settlement && T.sacr >= 1;
    case -30: return (t >= 40 && t <= 43) || (t >= 170 && t <= 177) || t == 196;
    // sqfort is asked about this square, while walls above comes from the terrain table alone and
    // serves -9, -79 and -94.
    case -31: return (sqfort(x, y) & WALL_WALLS) != 0;
    case -32: return settlement && T.sacr >= 2;
    case -33: return citadel || T.gold + T.iron >= 2;
    case -34: return t >= 1 && T.gold >= 1 && T.pop >= 1;
    case -35: return citadel || in(t, {16, 248});
    case -36: return citadel && p == PLANE_INFERNO;
    case -37: return citadel && p == PLANE_HADES;
    case -38: return forestlike && t != TERR_ANCIENTFOREST && !has(TSPEC_WATER);
    case -39: return has(TSPEC_VOIDRET);
    case -40: return in(t, {7, 78});
    case -41: return in(t, {7, 18, 78, 109, 206});
    // Not the opposite of -43: a void square that is not water meets neither.
    case -42: return !has(TSPEC_VOID) && !watersq;
    case -43: return watersq;
    case -44: return elementalquadrant(x, y) == Q_FIRE;
    case -45: return elementalquadrant(x, y) == Q_WATER;
    case -46: return elementalquadrant(x, y) == Q_AIR;
    case -47: return elementalquadrant(x, y) == Q_EARTH;
    case -48: return elementalquadrant(x, y) == Q_FIRE && citadel;
    case -49: return elementalquadrant(x, y) == Q_WATER && citadel;
    case -50: return elementalquadrant(x, y) == Q_AIR && citadel;
    case -51: return elementalquadrant(x, y) == Q_EARTH && citadel;
    case -52: return elementalquadrant(x, y) == Q_WATER && citadel && !watersq;
    case TREQ_VOIDGATEWAYS: return sq.portal == 4 || sq.portal == -4;
    case -54: return countench(-1, ENCH_SECONDSUN, x, y) >= 1;
    case -55: return in(t, {135, 140, 180});
    // Exactly level 2, while -3 takes level 1 and up and -57 takes 3 and up, so a level 3 library
    // does not meet this one.
    case -56: return sqlibrarylevel(x, y) == 2;
    case -57: return sqlibrarylevel(x, y) >= 3;
    case -58: return T.gold >= 1;
    case -59: return !has(TSPEC_MINE);
    case -60: return !has(TSPEC_FORESTCITADEL);
    case -61: return (T.fort & WALL_FORGE) != 0;
    case -62: return in(t, {4, 236, 237, 238});
    case -63: return in(t, {4, 236});
    case -64: return in(t, {5, 6, 7, 8, 78});
    case -65: return in(t, {236, 237, 238});
    case -66: return in(t, {237, 238});
    case -67: return in(t, {2, 4});
    case -68: return 0;  // the capitals are asked for by their own code
    // Stricter than -21: the margin is the same, but void, terrain 71 and water squares are
    // refused too.
    case -69:
      return !has(TSPEC_VOID) && !in(t, {TERR_VOID, TERR_CAVEWALL, 71, TERR_MOISTCAVEWALL}) && !watersq &&
             inner(planes[p], x, y);
    case -70: return in(t, {16, 248, 354});
    case -71: return in(t, {0, 2, 36, 44, 47, 54, 55, 56, 115, 116, 117, 119, 130, 131, 150, 184, 338});
    case -72: case -73: case -74: case -75: return infernolayer(code, x, y, t, p);
    case -76: return p == PLANE_VOID;
    case -77: return p == PLANE_CELESTIAL && !in(t, {TERR_SEA, TERR_VOID, 194, 198});
    case -78: return p == PLANE_HADES && !in(t, {TERR_VOID, 76});
    case -79: return !walls;
    case -80: return in(t, {4, 89, 90, 91, 222});
    // The four codes pick gem slots 0 to 3 by subtraction: -83 gives -81 + 83 = 2.
    case -81: case -82: case -83: case -84: return sq.gems[-81 - code] >= 1;
    case -85: return !has(TSPEC_WATER) && (has(TSPEC_CAVE) || forestlike || has(TSPEC_SWAMP));
    case -86: return p != PLANE_SKY;
    case -87: return in(t, {0, 2, 5, 6, 36, 115, 117, 119, 338});
    // The same slots counted from -88, so -90 also reads slot 2; a citadel qualifies without gems.
    case -88: case -89: case -90: case -91: return sq.gems[-88 - code] >= 1 || citadel;
    case -92: return T.trade >= 1;
    case -93: return has(TSPEC_PORT) && !in(t, {48, 49, 168, 169, 280, 281}) && sq.ground != GR_LAVA;
    case -94: return walls || has(TSPEC_TEMPLE);
    case -95: return citadel || settlement;
    case -96: return in(t, {TERR_LAKE, TERR_LAKE2});
    case -97: return in(t, {4, 131, 236, 237, 238});
    case -98: return p == PLANE_VELTMARK && !watersq && !has(TSPEC_VOID);
    case -99: return has(TSPEC_FOREST);
    case -100: return forestlike || t == 311;
    case -101: return issnowy(x, y) == 1;
    case -102: return freshwaternbors(x, y) >= 1;
    case -103: return in(t, {0, 44, 119});
    case -104: return in(t, {73, 105});
    case -105: return t != TERR_VOID;
    case -106: return p == PLANE_SKY;
    case -107: return t >= 174 && t <= 177;
    case -108: return in(t, {22, 30, 83, 124, 269});
    case -109: return T.lifeforce < 0;
    case -110: return sq.ground == GR_SAND;
    case -111: return T.iron >= 1;
    case -112: return T.iron <= 0;
    case -113: return citadel && settlement && T.sacr >= 4;
    case -114: return p == PLANE_ELEMENTAL && !has(TSPEC_VOID);
    case -115:
      return (settlement && T.sacr >= 1) ||
             in(t, {135, 136, 137, 138, 149, 180, 181, 182, 183, 184, 185, 190, 191, 192, 193});
    case -116: return in(t, {68, 170, 171, 172, 173});
    case -117: return p == PLANE_INFERNO;
    case -118: return in(t, {45, 46, 178});
    case -119: return t >= 316 && t <= 319;
    case -120: return T.gold >= 1 || T.iron >= 1;
    default: return 0;  // the valid codes that no square meets
  }
}

// Terrain numbers that carry the same name share a class: the lowest of
// them. World creation matches names millions of times, so they are
// compared once here instead of at every match.
static int16_t nameclass[MAXTERRAINS];
static bool namesindexed;

// Sorting brings equal names next to each other, and one pass then hands the class of each run's
// first terrain to the rest. All MAXTERRAINS rows take part, including those past terrainlast.
void indexterrainnames() {
  std::array<int16_t, MAXTERRAINS> order;
  std::iota(order.begin(), order.end(), int16_t{0});
  // Has to be stable: starting from ascending numbers, equal names keep that order, so the first
  // of a run is the lowest number.
  std::stable_sort(order.begin(), order.end(),
                   [](int16_t a, int16_t b) { return strcmp(terraintab[a].name, terraintab[b].name) < 0; });
  for (int32_t i = 0; i < MAXTERRAINS; i++) {
    const int16_t t = order[i];
    // Copying from the previous entry works because its class is already set: if 12, 40 and 71
    // share a name, 12 gets 12, 40 copies it from 12 and 71 from 40.
    const bool likeprev = i > 0 && strcmp(terraintab[order[i - 1]].name, terraintab[t].name) == 0;
    nameclass[t] = likeprev ? nameclass[order[i - 1]] : t;
  }
  namesindexed = true;
}

bool sameterrainname(int32_t a, int32_t b) {
  if (!namesindexed) indexterrainnames();
  return nameclass[a] == nameclass[b];
}

bool terrainnamedat(int32_t treq, int32_t x, int32_t y) {
  if (x < 0 || x >= scanwidth || x >= worldw || y < 0 || y >= worldh) return false;
  const int32_t t = squares[x][y].terrain;
  return t >= 0 && t < MAXTERRAINS && sameterrainname(t, treq);
}

int32_t checktreq(int32_t treq, int32_t x, int32_t y) {
  // The plain code is checked on the same square and the answer flipped. A square that fails the
  // plain check for want of terrain or a plane therefore meets the negated code.
  if (negatedtreq(treq)) return !checktreq(treq - TREQ_NEGATE, x, y);
  // A negated code arrives here already unwrapped, so 8799 is reported as -1201.
  if (treq < TREQ_LOWEST || treq >= MAXTERRAINS) fatalexitf("bad treq %d", treq);
  // With terrains 12 and 40 named alike, either number accepts both.
  if (treq >= 0) return getplane(x, y) >= 0 && terrainnamedat(treq, x, y);
  if (x < 0 || x >= scanwidth || x >= worldw || y < 0 || y >= worldh) return 0;
  const int32_t t = squares[x][y].terrain;
  // This test and the one on p protect the lookups that follow: t indexes terrgroups and
  // terraintab, p indexes planes.
  if (t < 0 || t >= MAXTERRAINS) return 0;
  const int32_t p = getplane(x, y);
  if (p < 0) return 0;
  if (isgroup(treq)) return terrgroups[TREQ_GROUP0 - treq][t];
  return checkclass(treq, x, y, t, p);
}

const char *treqname(int32_t treq) {
  static char buf[TREQNAME_SIZE];
  // Groups are tested first because their codes also lie below TREQ_NAMEDLAST and would otherwise
  // be shown as no terrain. Names go through %s, so a percent sign in a mod's group name is
  // printed as it is.
  if (isgroup(treq))
    snprintf(buf, sizeof buf, "%s", terrgroupnames[TREQ_GROUP0 - treq]);
  else if (treq < TREQ_NAMEDLAST || treq > terrainlast)
    snprintf(buf, sizeof buf, "No terrain (%d)", treq);
  else if (treq < 0)
    snprintf(buf, sizeof buf, "%s", classnames[-treq]);
  else
    snprintf(buf, sizeof buf, "%s", terraintab[treq].name);
  return buf;
}
