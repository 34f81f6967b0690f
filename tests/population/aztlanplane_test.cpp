// The population of Aztlan: the shrines of the four winds, the City of the
// Night and the City of Rain, rows of the wild groups and the generators
// forced at small strengths, the King of Rain's chance, the squares the walk
// passes over, and what roams and what holds.
#include "population/otherplanes/aztlanplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <strings.h>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

#include "popworld.h"

namespace {

constexpr int16_t GATEWAY = 204;
constexpr int16_t CITYOFRAIN = 288;
constexpr int16_t CITYOFTHENIGHT = 291;
constexpr int32_t PW = 12, PH = 10;  // each fixture plane

class Aztlanplane : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    makeallplanes(PW, PH);
    clearunits();
    for (int32_t i = planes[PLANE_AZTLAN].x0; i < planes[PLANE_AZTLAN].x0 + PW; i++)
      for (int32_t j = 0; j < PH; j++) squares[i][j].owner = PL_INDEPENDENTS;
    x = planes[PLANE_AZTLAN].x0 + PW / 2;
    y = PH / 2;
  }
  // A fresh square: no units, no hold flag, no start flag, nobody's.
  void freshsquare() {
    clearunits();
    squares[x][y].spec &= ~(SQ_HOLD | SQ_STARTAREA);
    squares[x][y].owner = PL_INDEPENDENTS;
  }
  int32_t x = 0, y = 0;
};

// The template name of a commander's own unit.
const char *commandername(int32_t c) { return montab[unittab[comtab[c].unr].mnr].name; }

// Living units on the square made from template mnr.
int32_t unitsoftemplate(int32_t x, int32_t y, int32_t mnr) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    n += unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].mnr == mnr;
  return n;
}

}  // namespace

TEST_F(Aztlanplane, TheShrinesOfTheWindsHoldTheirGods) {
  struct shrine {
    int16_t terrain;
    const char *god;
  } const shrines[] = {{296, "Tlaloque of the North"}, {297, "Tlaloque of the East"}, {298, "Tlaloque of the South"},
                       {299, "Tlaloque of the West"},  {300, "Chaac of the North"},   {301, "Chaac of the East"},
                       {302, "Chaac of the South"},    {303, "Chaac of the West"}};
  for (const shrine &s : shrines) {
    SCOPED_TRACE(s.god);
    squares[x][y].terrain = s.terrain;
    for (uint32_t seed = 1; seed <= 4; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      seedrnd(seed);
      popaztsquare(x, y);
      const std::vector<int32_t> commanders = commandersat(x, y);
      ASSERT_FALSE(commanders.empty());
      // The god comes first; the swamp and sky groups may bring leaders after him.
      EXPECT_STREQ(commandername(commanders[0]), s.god);
      EXPECT_EQ(unitsof(x, y, s.god), 1);
      EXPECT_TRUE(holds(x, y));
    }
  }
}

// The god leads a hierarchy of fixed numbers; one more Moon Priest comes when
// the city's priests are of the moon.
TEST_F(Aztlanplane, TheCityOfTheNightHasItsHierarchy) {
  squares[x][y].terrain = CITYOFTHENIGHT;
  for (int32_t w : {1, 2}) {
    mapsetup.indepstrength = w;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      seedrnd(seed);
      popaztsquare(x, y);
      const std::vector<int32_t> commanders = commandersat(x, y);
      ASSERT_EQ(commanders.size(), 1u);
      EXPECT_STREQ(commandername(commanders[0]), "Teotl of the Night");
      EXPECT_EQ(unitsof(x, y, "High Priest of the Night"), 1);
      EXPECT_EQ(unitsof(x, y, "Moon Temple Attendant"), 3);
      EXPECT_EQ(unitsof(x, y, "Onaqui"), 2);
      EXPECT_GE(unitsof(x, y, "Moon Priest"), 2);
      EXPECT_LE(unitsof(x, y, "Moon Priest"), 3);
      EXPECT_GE(unitsof(x, y, "Tzitzimitl"), 2);
      EXPECT_GE(unitsof(x, y, "Slave"), 2);
      EXPECT_TRUE(holds(x, y));
    }
  }
}

TEST_F(Aztlanplane, TheCityOfRainMarchesBothKindsOfToadWarrior) {
  const int32_t first = mn2n("0:Toad Warrior", 0), second = mn2n("1:Toad Warrior", 0);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_NE(first, second);
  squares[x][y].terrain = CITYOFRAIN;
  for (int32_t w : {1, 2}) {
    mapsetup.indepstrength = w;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      seedrnd(seed);
      popaztsquare(x, y);
      EXPECT_GE(unitsoftemplate(x, y, first), 2 * w);
      EXPECT_GE(unitsoftemplate(x, y, second), 2 * w);
      EXPECT_EQ(unitsof(x, y, "Teotl of Rain"), 1);
      EXPECT_GE(unitsof(x, y, "King of Rain"), 2);
      EXPECT_TRUE(holds(x, y));
    }
  }
}

// Rows forced on a square: what each places at a small strength and whether
// it holds.
TEST_F(Aztlanplane, ForcedRowsPlaceWhatTheirStrengthAllows) {
  struct rowcase {
    const char *what;
    const char *table;
    int32_t row, s, w;
    std::vector<tally> counts;
    bool held;
  };
  const rowcase cases[] = {
      {"plain 0 at s = 2: one serpent", "aztplaingroup", 0, 2, 1, {{"Bear", 0, 1}, {"Serpent", 1, 1}}, false},
      {"forest 1 at s = 2: one serpent", "aztforestgroup", 1, 2, 1, {{"Bear", 0, 1}, {"Serpent", 1, 1}}, false},
      {"plain 9: the tribe", "aztplaingroup", 9, 3, 1, {{"Tribal King", 1, 1}, {"Tribal Warrior", 3, 3}}, false},
      {"ash 5 at s = 5", "aztashgroup", 5, 5, 1,
       {{"Onaqui", 0, 1}, {"Priest of the Dead", 0, 1}, {"Shade", 0, 1}, {"Longdead", 5, 5}, {"Soulless", 5, 5}},
       false},
      {"ash 11: the moon's attendant", "aztashgroup", 11, 4, 1,
       {{"Moon Temple Attendant", 1, 1}, {"Tzitzimitl", 0, 1}, {"Beast Bat", 0, 3}}, false},
      {"shade 11: the death attendant", "aztshadegroup", 11, 4, 1,
       {{"Death Temple Attendant", 1, 1}, {"Civateteo", 0, 1}, {"Longdead", 0, 3}}, false},
      {"shade 10 at W = 2", "aztshadegroup", 10, 4, 2, {{"Scorpion Beast", 1, 4}}, false},
      {"village 1: as many tribesmen as slaves", "popaztvillage", 1, 4, 1,
       {{"Sky Temple Attendant", 1, 1}, {"Slave", 4, 4}, {"Tribal Warrior", 4, 4}, {"Jungle Warrior", 2, 2},
        {"Jaguar Warrior", 0, 2}, {"Eagle Warrior", 0, 2}},
       true},
      {"village 4: half as many", "popaztvillage", 4, 4, 1,
       {{"Moon Temple Attendant", 1, 1}, {"Slave", 4, 4}, {"Tribal Warrior", 2, 2}, {"Jungle Warrior", 2, 2},
        {"Moon Warrior", 2, 2}, {"Beast Bat", 0, 2}},
       true},
      {"ghosts 1", "popaztghosts", 1, 2, 1,
       {{"Death Temple Attendant", 1, 1}, {"Slave", 2, 2}, {"Tribal Warrior", 1, 1}, {"Jungle Warrior", 1, 1},
        {"Longdead", 2, 2}, {"Jaguar Warrior", 0, 1}, {"Moon Warrior", 0, 1}, {"Civateteo", 0, 1}},
       true},
      {"swamp 0 at s = 0: no snake", "popaztswamp", 0, 0, 1, {}, false},
      {"swamp 7", "popaztswamp", 7, 0, 1, {{"Plumed Serpent", 1, 2}}, false},
      {"swamp 9", "popaztswamp", 9, 3, 1, {{"Rain Temple Attendant", 1, 1}, {"Tribal Warrior", 3, 3}}, false},
      {"sky 0 below 3: nothing", "popaztsky", 0, 2, 1, {}, false},
      {"sky 1 below 3: nothing", "popaztsky", 1, 2, 1, {}, false},
      {"sky 16: the coatl alone", "popaztsky", 16, 5, 1, {{"Coatl", 1, 1}}, false},
      {"cloud 8", "popaztcloud", 8, 3, 1, {{"Coatl", 1, 1}, {"Cloudfolk Lady", 1, 3}, {"Cloudfolk Soldier", 1, 1}},
       false},
      {"priests 3", "popaztpriests", 3, 3, 1, {{"Moon Priest", 1, 1}, {"Moon Warrior", 3, 3}, {"Beast Bat", 3, 3}},
       true},
      {"priests 4: twice the followers", "popaztpriests", 4, 3, 1,
       {{"Priest of the Dead", 1, 1}, {"Longdead", 6, 6}, {"Beast Bat", 6, 6}}, true},
  };
  for (const rowcase &c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 1; seed <= 5; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      mapsetup.indepstrength = c.w;
      seedrnd(seed);
      const int32_t table = poptablenamed(c.table);
      ASSERT_GE(table, 0);
      poprunrow(table, c.row, x, y, c.s);
      expectonly(x, y, c.counts);
      EXPECT_EQ(holds(x, y), c.held);
    }
  }
}

// Row 5 of the swamp drops four fungus lairs of strength 1 at s = 0 or 1:
// each strength draws nothing, so the lairs' own draws follow one another.
TEST_F(Aztlanplane, FourFungusLairsOfStrengthOneAtTheLeast) {
  const int32_t swamp = poptablenamed("popaztswamp");
  for (int32_t s : {0, 1}) {
    SCOPED_TRACE(s);
    freshsquare();
    seedrnd(9);
    poprunrow(swamp, 5, x, y, s);
    const std::vector<int32_t> byrow = popsnapshot(x, 1, 1);
    freshsquare();
    seedrnd(9);
    for (int32_t i = 0; i < 4; i++) popfungus(x, y, 1);
    if (rnd(100) < 50) populate(x, y, "Venus Trap", s / 2, PL_INDEPENDENTS, -1);
    EXPECT_EQ(popsnapshot(x, 1, 1), byrow);
    EXPECT_GE(unitsof(x, y), 4);
  }
}

// The endowed leader of swamp row 3 is a King of Rain when the first draw
// falls below 10 W, a Toad Priest otherwise.
TEST_F(Aztlanplane, AKingOfRainLeadsBelowTenTimesW) {
  const int32_t swamp = poptablenamed("popaztswamp");
  struct kingcase {
    int32_t w;
    bool below;
    const char *leader;
  } const cases[] = {{1, true, "King of Rain"}, {1, false, "Toad Priest"}, {2, true, "King of Rain"},
                     {2, false, "Toad Priest"}};
  for (const kingcase &c : cases) {
    SCOPED_TRACE(c.w);
    SCOPED_TRACE(c.leader);
    mapsetup.indepstrength = c.w;
    // The first draw under 10 W, and for W = 2 one between 10 and 19, so that
    // the doubled chance is what decides.
    const auto drawn = [&] {
      const int32_t v = rnd(100);
      return c.below ? v < 10 * c.w && v >= 10 * (c.w - 1) : v >= 10 * c.w;
    };
    freshsquare();
    ASSERT_NE(seedwhere(drawn), 0u);
    poprunrow(swamp, 3, x, y, 4);
    const std::vector<int32_t> commanders = commandersat(x, y);
    ASSERT_EQ(commanders.size(), 1u);
    EXPECT_STREQ(commandername(commanders[0]), c.leader);
    EXPECT_EQ(unitsof(x, y, "Toad Warrior"), 4);
    EXPECT_EQ(unitsof(x, y, "Rain Warrior"), 2);
    EXPECT_FALSE(holds(x, y));
  }
}

TEST_F(Aztlanplane, TheGatewayGuardsGrowWithW) {
  squares[x][y].terrain = GATEWAY;
  for (int32_t w : {1, 2}) {
    SCOPED_TRACE(w);
    mapsetup.indepstrength = w;
    for (uint32_t seed = 1; seed <= 10; seed++) {
      freshsquare();
      seedrnd(seed);
      popaztsquare(x, y);
      EXPECT_EQ(unitsof(x, y, "Coatl"), 1);
      EXPECT_GE(unitsof(x, y, "Tzitzimitl"), 2 * w);
      EXPECT_EQ(unitsof(x, y), 1 + unitsof(x, y, "Tzitzimitl"));
      EXPECT_TRUE(holds(x, y));
    }
  }
}

// Start squares, squares owned by any other slot and squares with units are
// passed over; a negative owner is nobody's.
TEST_F(Aztlanplane, TheWalkPassesOverTakenSquares) {
  struct skipcase {
    const char *what;
    uint32_t spec;
    int8_t owner;
    bool withunit;
    bool populated;
  } const cases[] = {
      {"open", 0, PL_INDEPENDENTS, false, true},  {"nobody's", 0, -1, false, true},
      {"start flag", SQ_STARTAREA, PL_INDEPENDENTS, false, false}, {"player 0", 0, 0, false, false},
      {"Hades", 0, PL_HADES, false, false},       {"Celestial", 0, PL_CELESTIAL, false, false},
      {"slot 31", 0, 31, false, false},           {"a unit", 0, PL_INDEPENDENTS, true, false},
  };
  squares[x][y].terrain = GATEWAY;
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    freshsquare();
    squares[x][y].spec |= c.spec;
    squares[x][y].owner = c.owner;
    if (c.withunit) squnits[x][y] = 1;
    seedrnd(3);
    popaztsquare(x, y);
    EXPECT_EQ(unitsof(x, y, "Coatl") == 1, c.populated);
    EXPECT_EQ(holds(x, y), c.populated);
    squnits[x][y] = 0;
  }
}

// The wild lands, swamps, clouds and rainbows roam; villages, ghost
// settlements, the gateway and the temple cities hold.
TEST_F(Aztlanplane, WildLandsRoamAndTemplesHold) {
  struct roamcase {
    int16_t terrain;
    bool held;
  } const cases[] = {{0, false},   {2, false},   {115, false}, {56, false},  {107, false}, {150, false},
                     {194, false}, {254, false}, {261, false}, {262, false}, {263, false}, {5, true},
                     {7, true},    {18, true},   {144, true},  {147, true},  {287, true},  {292, true}};
  for (const roamcase &c : cases) {
    SCOPED_TRACE(c.terrain);
    squares[x][y].terrain = c.terrain;
    bool placed = false;
    for (uint32_t seed = 1; seed <= 80; seed++) {
      freshsquare();
      seedrnd(seed);
      popaztsquare(x, y);
      placed = placed || unitsof(x, y) > 0;
      EXPECT_EQ(holds(x, y), c.held);
    }
    EXPECT_TRUE(placed);
  }
}

// Everything on Aztlan belongs to the independents.
TEST_F(Aztlanplane, TheSameSeedGivesTheSamePlaneOfIndependents) {
  const int16_t terrains[] = {0,   2,   5,   7,   18,  19,  56,  78,  107, 115, 144, 145, 147, 150, 194, 204, 254,
                              261, 262, 263, 287, 288, 289, 290, 291, 292, 296, 297, 298, 299, 300, 301, 302, 303};
  const auto build = [&](uint32_t seed) {
    SetUp();
    mapsetup.indepstrength = 2;
    for (int32_t i = 0; i < PW; i++)
      for (int32_t j = 0; j < PH; j++)
        squares[planes[PLANE_AZTLAN].x0 + i][j].terrain = terrains[(i * PH + j) % std::size(terrains)];
    seedrnd(seed);
    populateaztlan();
    return popsnapshot(planes[PLANE_AZTLAN].x0, PW, PH);
  };
  const std::vector<int32_t> first = build(17);
  EXPECT_GT(unitlast, 1000);
  std::set<int32_t> owners;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0) owners.insert(unittab[u].owner);
  EXPECT_EQ(owners, std::set<int32_t>{PL_INDEPENDENTS});
  EXPECT_EQ(build(17), first);
  EXPECT_NE(build(18), first);
}
