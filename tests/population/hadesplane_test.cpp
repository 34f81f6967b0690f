// The population of Hades, and the squares the Sky and Hades walks pass over:
// the shades at strengths 0 to 3, the pyramids of the towers and cities, the
// fixed garrisons of the temple, the capitolium, the temple district, the
// citadel and the library, the spirits of the main world's dead, the tower's
// log line, and the same seed giving the same plane.
#include "population/otherplanes/hadesplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/otherplanes/skyplane.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

#include "popworld.h"
#include "worldgen/worldlog.h"

namespace {

// The first test paints this terrain on its Sky square, so that the Sky walk has something to
// place there when the owner and flags allow it.
constexpr int16_t CLOUDCASTLE = 313;
constexpr int16_t GRAVEYARD = 16;
constexpr int16_t TEMPLEDISTRICT = 182;
// The loops of SetUp and the snapshot of the last test run over these sizes, so they must stay the
// ones makeallplanes is given.
constexpr int32_t PW = 12, PH = 10;  // each fixture plane

// Holds one test square of Hades at (x, y) and its counterpart on the main world at (mx, y). Tests
// that need clean planes inside a loop call SetUp again; those that only repeat one square with
// new seeds use freshsquare.
class Hadesplane : public popworld {
 protected:
  // The planes have to be made before planes[] is read for x0. Terrain is left as makeallplanes
  // made it, so a test paints the squares it depends on.
  void SetUp() override {
    popworld::SetUp();
    makeallplanes(PW, PH);
    clearunits();
    // The planes share the one squares array and differ by their starting column x0, while the
    // rows are counted from 0 on each of the three.
    for (int32_t p : {PLANE_VELTMARK, PLANE_SKY, PLANE_HADES})
      for (int32_t i = planes[p].x0; i < planes[p].x0 + PW; i++)
        for (int32_t j = 0; j < PH; j++) {
          squares[i][j].owner = PL_INDEPENDENTS;
          memset(squares[i][j].corpses, 0, sizeof squares[i][j].corpses);
        }
    // With 12 by 10 this is column 6, row 5 of the plane. mx takes the same offset on the main
    // world, so its corpses are the ones that belong to the test square.
    x = planes[PLANE_HADES].x0 + PW / 2;
    y = PH / 2;
    mx = planes[PLANE_VELTMARK].x0 + PW / 2;
  }
  // Lighter than SetUp: terrain, corpses and items stay, so a terrain painted before a seed loop
  // survives it. The hold flag must go, or one seed's flag would satisfy the check of the next.
  void freshsquare() {
    clearunits();
    squares[x][y].spec &= ~SQ_HOLD;
    squares[x][y].owner = PL_INDEPENDENTS;
  }
  int32_t x = 0, y = 0, mx = 0;
};

// Comparing the whole set with one owner proves two things at once: somebody stands there, since
// an empty square gives an empty set, and nobody else's unit does.
std::set<int32_t> ownerson(int32_t x, int32_t y) {
  std::set<int32_t> owners;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) owners.insert(unittab[u].owner);
  return owners;
}

// The living units of a template on the square.
std::vector<int32_t> unitsnamed(int32_t x, int32_t y, const char *name) {
  // Unit numbers are returned instead of a count, so that the caller can look into what each of
  // them carries.
  std::vector<int32_t> found;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y &&
        strcasecmp(montab[unittab[u].mnr].name, name) == 0)
      found.push_back(u);
  return found;
}

// Item slots of 0 or below are passed over before itemtab is indexed, so entry 0 can never match.
bool carries(int32_t u, const char *item) {
  for (int16_t i : unittab[u].items)
    if (i > 0 && strcasecmp(itemtab[i].name, item) == 0) return true;
  return false;
}

// The template of the commander standing on the square, "" none.
std::string commanderon(int32_t x, int32_t y) {
  // Names are appended, not replaced. Two commanders give a joined string that equals no single
  // expected name, so comparing the result also checks that there is just one.
  std::string found;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    // A commander with a negative unr has no unit; that test has to come first, before unittab is
    // indexed with it.
    if (u >= 0 && unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) found += montab[unittab[u].mnr].name;
  }
  return found;
}

}  // namespace

// The same kinds of square on both planes: the Sky walk wants the
// independents' squares without the start flag, Hades also its own and
// nobody's, and neither walk touches a square with units or a battle.
TEST_F(Hadesplane, TheWalksPassOverSquaresByTheirOwnRules) {
  // Owner, start flag, unit and battle describe how both squares are prepared; sky and hades say
  // whether each walk should populate its own. Nobody's square, owner -1, is filled in Hades and
  // left alone in the Sky.
  struct skipcase {
    const char *what;
    int32_t owner;
    bool startflag, unit, battle;
    bool sky, hades;
  } const cases[] = {
      {"the start flag", PL_INDEPENDENTS, true, false, false, false, true},
      {"a player's", 3, false, false, false, false, false},
      {"the independents'", PL_INDEPENDENTS, false, false, false, true, true},
      {"Hades'", PL_HADES, false, false, false, false, true},
      {"Inferno's", PL_INFERNO, false, false, false, false, false},
      {"the Celestial slot's", PL_CELESTIAL, false, false, false, false, false},
      {"nobody's", -1, false, false, false, false, true},
      {"one unit", PL_INDEPENDENTS, false, true, false, false, false},
      {"a pending battle", PL_INDEPENDENTS, false, false, true, false, false},
  };
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    // The walks populate whole planes, not just the two squares, so every case starts from the
    // full fixture again.
    SetUp();
    const int32_t sx = planes[PLANE_SKY].x0 + 3, sy = 4;
    squares[sx][sy].terrain = CLOUDCASTLE;
    squares[x][y].terrain = TERR_SHEOLTEMPLE;
    // The main world's dead under the Hades square rise only where Hades is
    // populated.
    squares[mx][y].corpses[0] = 4;
    // Unit counts just before the walks. The Bear of the occupied case is thus not mistaken for
    // something a walk placed.
    int32_t before[2] = {0, 0};
    const int32_t at[2][2] = {{sx, sy}, {x, y}};
    for (int32_t k = 0; k < 2; k++) {
      const int32_t ax = at[k][0], ay = at[k][1];
      squares[ax][ay].owner = static_cast<int8_t>(c.owner);
      if (c.startflag) squares[ax][ay].spec |= SQ_STARTAREA;
      if (c.unit) putunit(ax, ay, PL_INDEPENDENTS, tmpl("Bear"));
      // No unit is put down with this mark, so it has to stop both walks by itself.
      if (c.battle) squnits[ax][ay] = -1;
      before[k] = unitsof(ax, ay);
    }
    seedrnd(3);
    populatesky();
    populateunderworld();
    // Each expectation works both ways: a square that should be filled must gain units and the
    // hold flag, and one that should be skipped must gain neither.
    EXPECT_EQ(unitsof(sx, sy) > before[0], c.sky);
    EXPECT_EQ(holds(sx, sy), c.sky);
    EXPECT_EQ(unitsof(x, y) > before[1], c.hades);
    EXPECT_EQ(holds(x, y), c.hades);
    // The temple brings at least two spirits of its own, and the four dead below raise 4 / 2 = 2
    // more, hence four. A skipped square stays below that, so the dead do not rise there either.
    EXPECT_EQ(unitsof(x, y, "Dispossessed Spirit") >= 2 + 2, c.hades);
  }
}

TEST_F(Hadesplane, ShadesFollowTheirStrength) {
  // One forced row of popuwshades at strength s. The hold flag is listed apart from the units
  // because neither follows from the other: row 5 at strength 0 places nothing and still holds,
  // while row 1 at strength 2 places two Shade Beasts and does not.
  struct shadecase {
    int32_t row, s;
    std::vector<tally> counts;
    bool held;
  };
  const shadecase cases[] = {
      {0, 0, {}, false},
      {2, 1, {}, false},
      {1, 2, {{"Shade Beast", 2, 2}}, false},
      {3, 3, {{"Shade Beast", 2, 2}}, false},
      {4, 0, {{"Shade", 1, 1}}, true},
      {4, 3, {{"Shade", 1, 3}}, true},
      {5, 0, {}, true},
      {5, 1, {{"Dispossessed Spirit", 2, 2}}, true},
      {6, 0, {{"Carrion", 1, 1}}, true},
      {7, 0, {{"Wraith", 1, 1}, {"Shade", 1, 1}, {"Shade Beast", 1, 1}}, true},
      {7, 3, {{"Wraith", 1, 1}, {"Shade", 1, 1}, {"Shade Beast", 1, 1}}, true},
      {8, 0, {{"Bane Lord", 1, 1}, {"Bane", 1, 1}}, true},
      {8, 2, {{"Bane Lord", 1, 1}, {"Bane", 1, 1}}, true},
      {9, 1, {{"Ghost", 1, 1}}, true},
      {9, 3, {{"Ghost", 1, 1}}, true},
  };
  for (const shadecase &c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " strength " + std::to_string(c.s));
    for (uint32_t seed = 1; seed <= 4; seed++) {
      freshsquare();
      seedrnd(seed);
      poprunrow(poptablenamed("popuwshades"), c.row, x, y, c.s);
      expectonly(x, y, c.counts);
      // Rows that place nothing would give an empty owner set, which is no error here, so the
      // owner is checked just where units stand.
      if (unitsof(x, y) > 0) {
        EXPECT_EQ(ownerson(x, y), std::set<int32_t>{PL_HADES});
      }
      EXPECT_EQ(holds(x, y), c.held);
    }
  }
}

// The pyramid's chance is 2s percent: none at 0, always from 50 on, after
// any row.
TEST_F(Hadesplane, PyramidsOfSkullsFollowTheStrength) {
  // The two strengths are the ends of the chance: 2 * 0 = 0 percent and 2 * 50 = 100 percent. The
  // expected number is therefore exact for any seed. rows is how many rows, from 0 up, are forced
  // in turn.
  struct pyramidcase {
    const char *table;
    int32_t rows, s, pyramids;
  } const cases[] = {
      {"popuwtower", 6, 0, 0}, {"popuwtower", 6, 50, 1}, {"popuwcity", 8, 0, 0}, {"popuwcity", 8, 50, 1}};
  for (const pyramidcase &c : cases) {
    for (int32_t row = 0; row < c.rows; row++) {
      SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(row) + " strength " + std::to_string(c.s));
      for (uint32_t seed = 1; seed <= 3; seed++) {
        freshsquare();
        seedrnd(seed);
        poprunrow(poptablenamed(c.table), row, x, y, c.s);
        EXPECT_EQ(unitsof(x, y, "Pyramid of Skulls"), c.pyramids);
        // Strictly more than the pyramids: at strength 50 that means at least two units, so the
        // row itself must have placed something beside the pyramid.
        EXPECT_GT(unitsof(x, y), c.pyramids);
        EXPECT_TRUE(holds(x, y));
      }
    }
  }
}

TEST_F(Hadesplane, TheTowerTellsItsSquareAndStrengthFirst) {
  const std::string log = capturedlog([this] {
    seedrnd(1);
    popuwtower(x, y, 7);
  });
  // The newline closes the match right after the strength, so a logged 70 would not pass for 7.
  const std::string line = "  popuwtower " + std::to_string(x) + " " + std::to_string(y) + " 7\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_GE(unitsof(x, y), 2);
  EXPECT_TRUE(holds(x, y));
}

// The garrisons stand whenever the walk reaches their site.
TEST_F(Hadesplane, FixedGarrisonsStandOnTheirSites) {
  // An empty commander means that no commander may stand on the square, and a null item skips the
  // item checks. In counts, 1000 serves as an open upper end, and a lower end of 0 marks units
  // that may be absent.
  struct garrisoncase {
    const char *what;
    int16_t terrain;
    const char *commander;
    std::vector<tally> counts;  // at least and at most; others may stand beside them
    const char *necromancersitem;
  };
  const garrisoncase cases[] = {
      {"Sheol Temple", TERR_SHEOLTEMPLE, "",
       {{"Malik", 1, 1}, {"Shade Mage", 1, 1}, {"Ditanu", 2, 1000}, {"Lammashta", 2, 1000}, {"Shade", 2, 1000},
        {"Shade Beast", 2, 1000}, {"Dispossessed Spirit", 2, 1000}},
       nullptr},
      {"Ghost Capitolium", TERR_GHOSTCAPITOLIUM, "Wraith King",
       {{"Death Knight", 1, 1}, {"Bane Lord", 1, 1}, {"Spectral Archer", 6, 1000}, {"Spectral Horseman", 2, 1000},
        {"Pyramid of Skulls", 0, 2}},
       "Obol"},
      {"Ghost Temple District", TEMPLEDISTRICT, "",
       {{"Dusk Elder", 1, 1}, {"Death Knight", 1, 1}, {"Banshee", 2, 4}, {"Spectral Horseman", 4, 1000}},
       "Bottled Spirit"},
      {"Infernal Citadel", TERR_CITADELOFTHEDEAD, "Prince of Death",
       {{"Death Knight", 1, 1}, {"Bane Fire Archer", 12, 1000}, {"Bane-Bones", 12, 1000},
        {"Spectral Horseman", 9, 1000}, {"Spectral Archer", 9, 1000}, {"Ghost Warrior", 3, 1000},
        {"Bane", 7, 1000}, {"Pyramid of Skulls", 0, 2}},
       nullptr},
      {"Academy of Higher Magic", TERR_ACADEMY, "", {{"Dusk Elder", 1, 1}, {"Spectral Archer", 4, 1000}}, "Obol"},
  };
  for (const garrisoncase &c : cases) {
    SCOPED_TRACE(c.what);
    squares[x][y].terrain = c.terrain;
    // Summed over all twelve seeds, since a single seed may bring no Necromancer.
    int32_t necromancers = 0;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      // freshsquare leaves items lying, so they are wiped here; otherwise those of earlier seeds
      // would still be on the square.
      memset(sqitems[x][y], 0xff, sizeof sqitems[x][y]);
      seedrnd(seed);
      pophadessquare(x, y);
      EXPECT_EQ(commanderon(x, y), c.commander);
      for (const tally &t : c.counts) {
        SCOPED_TRACE(t.name);
        EXPECT_GE(unitsof(x, y, t.name), t.lo);
        EXPECT_LE(unitsof(x, y, t.name), t.hi);
      }
      if (c.terrain == TERR_GHOSTCAPITOLIUM) {
        // The Capitolium gets one companion out of four kinds. Adding the four counts and asking
        // for 1 rules out none, two of a kind and two different ones.
        int32_t companions = 0;
        for (const char *name : {"Vampire", "Necromancer", "Carrion", "Banshee"}) companions += unitsof(x, y, name);
        EXPECT_EQ(companions, 1);
      }
      // The item goes to the Necromancer just placed, never to another unit.
      if (c.necromancersitem) {
        for (int32_t u : unitsnamed(x, y, "Necromancer")) {
          EXPECT_TRUE(carries(u, c.necromancersitem));
          necromancers++;
        }
        // The whole unit store is searched, not just the square, so an item handed to a wrong unit
        // number is caught wherever that unit stands.
        for (int32_t u = 0; u <= unitlast; u++)
          if (strcasecmp(montab[unittab[u].mnr].name, "Necromancer") != 0) {
            EXPECT_FALSE(carries(u, c.necromancersitem));
          }
      }
      EXPECT_EQ(ownerson(x, y), std::set<int32_t>{PL_HADES});
      EXPECT_TRUE(holds(x, y));
    }
    if (c.necromancersitem) {
      // Without at least one Necromancer the item loop above would have passed without checking
      // anything.
      EXPECT_GT(necromancers, 0);
    }
  }
}

// Whatever the library's circle, it is held; one circle in six places no
// scholar at all.
TEST_F(Hadesplane, ALibraryIsHeldEvenWithoutScholars) {
  squares[x][y].terrain = TERR_MAGICLIBRARY;
  // Turns true once a seed leaves nothing but pyramids, or nothing at all. With one circle in six
  // empty, 80 seeds would all miss it with a chance of (5/6)^80, below one in a million.
  bool empty = false;
  for (uint32_t seed = 1; seed <= 80; seed++) {
    freshsquare();
    seedrnd(seed);
    pophadessquare(x, y);
    const int32_t all = unitsof(x, y), pyramids = unitsof(x, y, "Pyramid of Skulls");
    empty = empty || all == pyramids;
    EXPECT_TRUE(holds(x, y));
  }
  EXPECT_TRUE(empty);
}

// Two humanoid corpses on the main-world square raise one spirit; animals'
// corpses count for nothing; the square keeps the hold flag its case left.
TEST_F(Hadesplane, TheMainWorldsDeadRiseAsSpirits) {
  // Corpses of all humanoid kinds are added up before halving, and the odd one is lost: 1 + 2 = 3
  // gives one spirit, and five kinds with one each give 5 / 2 = 2, where halving kind by kind
  // would give none. Kinds 3, 4 and 5 are the animals.
  struct corpsecase {
    const char *what;
    int16_t terrain;
    std::vector<std::pair<int32_t, int16_t>> corpses;  // kind, count
    int32_t spirits;
    bool held;
  };
  const corpsecase cases[] = {
      {"two on plain land", TERR_PLAIN, {{0, 2}}, 1, false},
      {"three of two kinds", TERR_PLAIN, {{1, 1}, {7, 2}}, 1, false},
      {"one", TERR_PLAIN, {{2, 1}}, 0, false},
      {"five of every humanoid kind", TERR_PLAIN, {{0, 1}, {1, 1}, {2, 1}, {6, 1}, {7, 1}}, 2, false},
      {"animals only", TERR_PLAIN, {{3, 4}, {4, 4}, {5, 4}}, 0, false},
      {"a coastal ghost hamlet", TERR_COASTALGHOSTHAMLET, {{6, 3}}, 1, false},
      {"a swamp", TERR_SWAMP, {{0, 2}}, 1, false},
      {"a held temple", TERR_SHEOLTEMPLE, {{0, 2}}, 1, true},
      {"a graveyard roams", GRAVEYARD, {{0, 3}}, 1, false},
  };
  for (const corpsecase &c : cases) {
    SCOPED_TRACE(c.what);
    squares[x][y].terrain = c.terrain;
    // The same seed with and without the dead: the difference is theirs.
    int32_t without = 0;
    // The pass without the dead must come first, because its spirit count is subtracted in the
    // second. The Sheol Temple, for one, places spirits of its own.
    for (bool dead : {false, true}) {
      freshsquare();
      // freshsquare does not touch corpses, so those of the previous case would otherwise be added
      // to this one's.
      memset(squares[mx][y].corpses, 0, sizeof squares[mx][y].corpses);
      if (dead)
        for (const auto &[kind, n] : c.corpses) squares[mx][y].corpses[kind] = n;
      seedrnd(9);
      pophadessquare(x, y);
      if (!dead) {
        without = unitsof(x, y, "Dispossessed Spirit");
      } else {
        EXPECT_EQ(unitsof(x, y, "Dispossessed Spirit") - without, c.spirits);
      }
      EXPECT_EQ(holds(x, y), c.held);
    }
    // The units of the pass with the dead are still standing here, so this covers the risen
    // spirits as well as the terrain's own population.
    EXPECT_EQ(ownerson(x, y).count(PL_INDEPENDENTS), 0u);
  }
}

TEST_F(Hadesplane, TheSameSeedGivesTheSamePlane) {
  // The 34 terrains are dealt out over 120 squares, so each occurs three or four times and the
  // snapshot covers many branches of the walk.
  const int16_t terrains[] = {12, 13, 14, 15, GRAVEYARD, 19, 33, 34, 36, 37, 40, 43, 48, 65, 88, 104, 105, 107,
                              144, 145, 146, 147, 148, 149, 150, 151, 152, 168, 180, 181, 182, 183, 224, 323};
  // Rebuilds everything the walk reads before seeding, so that two calls with one seed differ in
  // nothing but what the walk itself might do differently.
  const auto build = [&](uint32_t seed) {
    SetUp();
    for (int32_t i = 0; i < PW; i++)
      for (int32_t j = 0; j < PH; j++) {
        squares[planes[PLANE_HADES].x0 + i][j].terrain = terrains[(i * PH + j) % std::size(terrains)];
        // Gives a square one corpse kind from 0 to 7 and a count from 0 to 4. For i = 3 and j = 4
        // that is kind 7 with 12 % 5 = 2 corpses.
        squares[planes[PLANE_VELTMARK].x0 + i][j].corpses[(i + j) % 8] = static_cast<int16_t>((i * j) % 5);
      }
    seedrnd(seed);
    populateunderworld();
    return popsnapshot(planes[PLANE_HADES].x0, PW, PH);
  };
  const std::vector<int32_t> first = build(17);
  // Two empty planes would be equal as well, so the first build must have placed plenty. This has
  // to be read before the next build resets the store.
  EXPECT_GT(unitlast, 100);
  EXPECT_EQ(build(17), first);
  // Shows that the snapshot reacts to the seed and does not merely repeat the painted layout.
  EXPECT_NE(build(18), first);
}
