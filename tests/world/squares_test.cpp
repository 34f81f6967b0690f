/*
 * Checks the questions asked about a map square: its label and description, whether it is water,
 * sea, sky or coast, how far a stretch of sea reaches, whether snow lies on it and how strongly it
 * is fortified. Tests build small planes side by side with makeworld, write fields of the global
 * squares array directly and compare the answers. Squares outside the planes get a fixed answer
 * that differs between routines. The last tests place real units, because abilities of units on a
 * square feed into the answer.
 */
#include "world/squares.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "magic/enchant.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "turn/gameloop.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t PORT = 79;
constexpr int16_t BRIDGE = 48;
constexpr int16_t FORD = 280;
constexpr int16_t DEEPSEA = 68;
constexpr int16_t UNSEALEDCHAMBER = 226;
constexpr int16_t CASTLE = 22;
constexpr int16_t GOLDMINE = 34;

void nameit(int32_t x, int32_t y, const char *name) { snprintf(squares[x][y].name, SQNAME_SIZE, "%s", name); }

}  // namespace

TEST(Squares, FreshMapIsNobodys) {
  makeworld({{10, 10, TERR_PLAIN}});
  // The stale values go into the last cell of the array, far outside the 10 by 10 plane, so
  // clearsquares has to clear the whole array and not just the map in use.
  squares[999][159].owner = 3;
  squnits[999][159] = 4;
  sqitems[999][159][5] = 12;
  clearsquares();
  for (const auto &at : {std::pair{0, 0}, std::pair{999, 159}, std::pair{500, 80}}) {
    const square &sq = squares[at.first][at.second];
    SCOPED_TRACE(testing::Message() << at.first << "," << at.second);
    EXPECT_EQ(sq.terrain, 0);
    EXPECT_EQ(sq.defender, -1);
    EXPECT_EQ(sq.attacker, -1);
    EXPECT_EQ(sq.owner, PL_INDEPENDENTS);
    for (int p = 0; p < MAXPLAYERS; p++) {
      EXPECT_EQ(sq.ownedago[p], -1);
      EXPECT_EQ(sq.laststr[p], -1);
      EXPECT_EQ(sq.known[p], 0);
    }
    EXPECT_EQ(sq.spec, 0u);
    EXPECT_EQ(squnits[at.first][at.second], 0);
    for (int i = 0; i < SQITEMS; i++) EXPECT_EQ(sqitems[at.first][at.second][i], -1);
  }
}

TEST(Squares, LogLabels) {
  makeworld({{10, 10, TERR_FOREST}});
  EXPECT_STREQ(sqname(3, 4), "Forest[3,4]");
  EXPECT_STREQ(sqname(10, 4), "noterr[10,4]");
  EXPECT_STREQ(sqname(-1, -2), "noterr[-1,-2]");
  squares[3][4].terrain = -1;
  EXPECT_STREQ(sqname(3, 4), "noterr[3,4]");
}

TEST(Squares, LabelsRotateOverFourBuffers) {
  makeworld({{10, 10, TERR_PLAIN}});
  const char *a = sqname(1, 1);
  sqdescr(-1, 2, 2);
  sqname(3, 3);
  sqname(4, 4);
  EXPECT_STREQ(a, "Plain[1,1]");  // still intact after three more labels
  std::set<const char *> buffers;
  // Three labels after a leave it whole; a fourth would have come round to its buffer. The set
  // compares addresses, not text, so eight calls that go round twice leave 4 entries.
  for (int i = 0; i < 8; i++) buffers.insert(sqname(i, 0));
  EXPECT_EQ(buffers.size(), static_cast<size_t>(SQLABELS));
}

TEST(Squares, Descriptions) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[1][1].terrain = TERR_ANCIENTFOREST;
  squares[2][2].terrain = UNSEALEDCHAMBER;
  squares[3][3].terrain = CASTLE;
  nameit(3, 3, "!!Greyhold");
  squares[4][4].terrain = CASTLE;
  nameit(4, 4, "Ravenmoor");
  squares[5][5].terrain = CASTLE;
  nameit(5, 5, "!x");  // too short for a marker: shown whole
  // A p of -2 asks for an article, -1 and -3 for the bare name, and a player's number for a mark
  // on enemy land; 40 gets no mark. A leading !! is a marker and is cut off, so !!Greyhold reads
  // Greyhold.
  const struct {
    int32_t p, x, y;
    const char *text;
  } cases[] = {
      {-2, 1, 1, "an Ancient Forest"},
      {-2, 2, 2, "a Unsealed Chamber"},
      {-2, 0, 0, "a Plain"},
      {-1, 1, 1, "Ancient Forest"},
      {-3, 1, 1, "Ancient Forest"},
      {-2, 3, 3, "Greyhold"},
      {-1, 4, 4, "Ravenmoor"},
      {-1, 5, 5, "!x"},
      {-2, 10, 3, "[10,3]"},
      {5, -1, 3, "[-1,3]"},
      {0, 0, 0, "Plain (enemy controlled)"},  // nobody's land counts as enemy
      {40, 0, 0, "Plain"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.x << "," << c.y);
    EXPECT_STREQ(sqdescr(c.p, c.x, c.y), c.text);
  }
}

TEST(Squares, DescriptionsMarkEnemyLand) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[0][0].owner = 3;
  ally(3, 4);
  EXPECT_STREQ(sqdescr(3, 0, 0), "Plain");
  EXPECT_STREQ(sqdescr(4, 0, 0), "Plain");
  EXPECT_STREQ(sqdescr(5, 0, 0), "Plain (enemy controlled)");
  EXPECT_STREQ(sqdescr(-2, 0, 0), "a Plain");
}

TEST(Squares, WaterSeaAndSky) {
  makeworld({{10, 10, TERR_PLAIN}});
  // Water and sea are separate questions. A lake is water but not sea, a port is sea but not
  // water, and a flooded plain is water without being sea.
  const struct {
    int16_t t;
    bool flooded;
    int32_t water, sea;
  } cases[] = {
      {TERR_PLAIN, false, 0, 0},   {TERR_PLAIN, true, 1, 0},  {TERR_SEA, false, 1, 1},
      {DEEPSEA, false, 1, 1},      {TERR_LAKE, false, 1, 0},  {TERR_LAKE2, false, 1, 0},
      {TERR_RIVER, false, 1, 0},   {TERR_FROZENRIVER, false, 0, 0}, {PORT, false, 0, 1},
      {BRIDGE, false, 0, 1},       {FORD, false, 0, 1},       {96, false, 0, 1},  // Ferry
      {97, false, 0, 1},           {98, false, 0, 1},         {221, false, 1, 1},
      {346, false, 0, 1},          {347, false, 0, 1},        {316, false, 0, 1},
      {TERR_FOREST, true, 1, 0},   {-1, false, 0, 1},         // no terrain: sea for ships
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << (c.flooded ? " flooded" : ""));
    squares[4][4].terrain = c.t;
    squares[4][4].spec = c.flooded ? SQ_FLOODED : 0;
    EXPECT_EQ(iswatersq(4, 4), c.water);
    EXPECT_EQ(sqiswater(4, 4), c.water);
    EXPECT_EQ(issea(4, 4), c.sea);
  }
  // Off the map iswatersq and issky give -1, which counts as true in a plain condition, while
  // issea gives 1. Callers have to compare with 1 or check the square first.
  EXPECT_EQ(iswatersq(10, 4), -1);
  EXPECT_EQ(issea(10, 4), 1);
  EXPECT_EQ(issky(10, 4), -1);
  squares[4][4].terrain = TERR_SKY;
  EXPECT_EQ(issky(4, 4), 1);
  EXPECT_EQ(issky(5, 5), 0);
}

TEST(Squares, SeaNeighbours) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[3][3].terrain = TERR_SEA;
  squares[4][3].terrain = TERR_LAKE;  // lakes and pools stand apart
  squares[5][3].terrain = TERR_ENCHANTEDLAKE;
  squares[3][4].spec |= SQ_FLOODED;
  squares[5][5].terrain = TERR_RIVER;
  EXPECT_EQ(seanbors(4, 4), 3);
  EXPECT_EQ(seanbors(0, 0), 0);
  paint(0, 0, 2, 2, TERR_SEA);
  // The square itself counts: the painted block is (0, 0), (1, 0), (0, 1) and (1, 1), which makes
  // 4 where a corner has just three neighbours.
  EXPECT_EQ(seanbors(0, 0), 4);
}

TEST(Squares, SeaRegionSize) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_SEA}});
  paint(0, 0, 3, 2, TERR_SEA);   // six squares of sea in a corner
  squares[3][0].terrain = PORT;  // a harbour on land carries the region on
  squares[4][0].terrain = TERR_SEA;
  EXPECT_EQ(searegionsize(6, 6, 1000), 0);  // dry land
  // Six painted squares, the port and the single sea square at (4, 0) make 8. That last one is
  // reached through the port, so without it the region would end at 6. The third argument caps the
  // count.
  EXPECT_EQ(searegionsize(3, 0, 1000), 8);  // from the port
  EXPECT_EQ(searegionsize(0, 0, 1000), 8);
  EXPECT_EQ(searegionsize(0, 0, 3), 3);
  EXPECT_EQ(searegionsize(0, 0, 1), 1);
  EXPECT_EQ(searegionsize(50, 50, 1000), 0);  // in no plane
}

TEST(Squares, SeaRegionCountsButDoesNotCrossThePlaneBorder) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_SEA}});
  // Diagonals touch as well: this square plus (10, 4), (10, 5) and (10, 6) makes 4.
  squares[9][5].terrain = TERR_SEA;
  // The sea of plane 1 next door is counted where it touches (3 squares), but
  // spreads no further.
  EXPECT_EQ(searegionsize(9, 5, 1000), 4);
}

TEST(Squares, Coasts) {
  makeworld({{10, 10, TERR_SEA}});
  squares[4][5].terrain = TERR_PLAIN;  // land west of (5, 5)
  squares[6][5].terrain = PORT;        // a port east of it counts as sea
  squares[5][4].terrain = TERR_VOID;   // the Void is no coast
  squares[5][6].terrain = TERR_FOREST;
  EXPECT_EQ(coastwest(5, 5), 1);
  EXPECT_EQ(coasteast(5, 5), 0);
  EXPECT_EQ(coastnorth(5, 5), 0);
  EXPECT_EQ(coastsouth(5, 5), 1);
  squares[0][5].terrain = TERR_SEA;  // the outer ring is never a coast
  squares[1][5].terrain = TERR_PLAIN;
  EXPECT_EQ(coasteast(0, 5), 0);
  // The land to the west is still there; what turns the answer to 0 is the asked square, now a
  // lake and then a frozen one.
  squares[5][5].terrain = TERR_LAKE;
  EXPECT_EQ(coastwest(5, 5), 0);
  squares[5][5].terrain = TERR_FROZENLAKE;
  EXPECT_EQ(coastwest(5, 5), 0);
  squares[5][5].terrain = TERR_PLAIN;
  squares[5][5].spec |= SQ_FLOODED;  // flooded land is water
  EXPECT_EQ(coastwest(5, 5), 1);
  EXPECT_EQ(coastwest(20, 5), 0);
}

TEST(Squares, NearCoast) {
  makeworld({{12, 12, TERR_PLAIN}});
  squares[6][6].terrain = TERR_SEA;
  EXPECT_EQ(nearcoast(4, 4), 1);
  // The search reaches two squares: (6, 6) is 2 away from (4, 4) but 3 away from (3, 3).
  EXPECT_EQ(nearcoast(3, 3), 0);
  squares[6][6].terrain = TERR_RIVER;  // rivers and lakes make no coast here
  EXPECT_EQ(nearcoast(4, 4), 0);
}

TEST(Squares, CountNearbyStaysInThePlane) {
  makeworld({{10, 10, TERR_FOREST}, {10, 10, TERR_FOREST}});
  // Radius 1 would be 9 squares, but column 10 belongs to the next plane, so columns 8 and 9 over
  // three rows leave 6. At the corner, radius 2 leaves 3 by 3.
  EXPECT_EQ(countnearby(9, 5, TERR_FOREST, 1), 6);
  EXPECT_EQ(countnearby(0, 0, TERR_FOREST, 2), 9);
  EXPECT_EQ(countnearby(5, 5, TERR_PLAIN, 3), 0);
  EXPECT_EQ(countnearby(5, 5, TREQ_ANYWHERE, 0), 1);
  EXPECT_EQ(countnearby(25, 5, TREQ_ANYWHERE, 1), 0);
}

TEST(Squares, Snow) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}});
  season = 2;  // winter: -49 on the main world
  const struct {
    int32_t x;
    int16_t terrain, ground, temp;
    bool flooded;
    int32_t snowy;
  } cases[] = {
      {1, TERR_PLAIN, GR_GRASS, 40, false, 1},   // 40 - 49 = -9
      {1, TERR_PLAIN, GR_GRASS, 50, false, 0},   // a hot base temperature never snows
      {1, TERR_PLAIN, GR_SAND, -20, false, 0},   // desert ground, even in deep winter
      {1, TERR_PLAIN, GR_SNOW, 40, false, 1},
      {1, TERR_PLAIN, GR_GRASS, 40, true, 0},    // water does not hold snow
      {1, TERR_VOID, GR_SNOW, -20, false, 0},
      {45, TERR_PLAIN, GR_GRASS, -20, false, 1},  // plane 4: ground 0 counts as snow
      {45, TERR_PLAIN, GR_FROZEN, -20, false, 0},
      {15, TERR_PLAIN, GR_FROZEN, 60, false, 1},  // other planes: the ground decides
      {15, TERR_PLAIN, GR_GRASS, -60, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " t" << c.terrain << " g" << c.ground << " temp " << c.temp);
    square &sq = squares[c.x][5];
    sq.terrain = c.terrain;
    sq.ground = c.ground;
    sq.temp = c.temp;
    sq.spec = c.flooded ? SQ_FLOODED : 0;
    EXPECT_EQ(issnowy(c.x, 5), c.snowy);
  }
  season = 0;
  // Copying an untouched square wipes what the cases left at (1, 5), among them the Void terrain;
  // with that in place the 0 below would prove nothing about the season.
  squares[1][5] = squares[2][5];
  squares[1][5].temp = 40;
  EXPECT_EQ(issnowy(1, 5), 0);  // 55 in summer
  EXPECT_EQ(issnowy(60, 5), 0);
}

TEST(Squares, FortificationOfTheTerrain) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[2][2].terrain = CASTLE;
  EXPECT_EQ(sqfort(2, 2), terraintab[CASTLE].fort);
  EXPECT_EQ(sqfort(3, 3), 0);
  EXPECT_EQ(sqfort(20, 3), 0);
  squares[3][3].terrain = -1;
  EXPECT_EQ(sqfort(3, 3), 0);
}

TEST(Squares, FortificationByEnchantments) {
  // Type 19 gives 0x60f by itself; with 6 as well, the bits 0x1c00 are cleared to give 0x20f and
  // 0x1000 is set, which makes 0x120f.
  const struct {
    int16_t terrain;
    std::vector<int32_t> types;
    int32_t fort;
  } cases[] = {
      {TERR_PLAIN, {20}, 0xa10},
      {TERR_PLAIN, {19}, 0x60f},
      {TERR_PLAIN, {7}, 0x420f},
      {TERR_PLAIN, {15}, 0x2218},
      {TERR_PLAIN, {20, 19}, 0xa10},           // the first that applies
      {TERR_PLAIN, {16}, 0xa01},
      {TERR_PLAIN, {17, 18}, 0x8216},
      {TERR_PLAIN, {18}, 0x217},
      {TERR_PLAIN, {19, 6}, (0x60f & ~0x1c00) | 0x1000},
      {CASTLE, {5}, (terraintab[CASTLE].fort & ~0xc00) | 0x800},
      {CASTLE, {6, 5}, (terraintab[CASTLE].fort & ~0x1c00) | 0x1000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.terrain << " with " << c.types.size() << " enchantments");
    // A new world for each case drops the enchantments of the one before, which would otherwise
    // join in.
    makeworld({{10, 10, TERR_PLAIN}});
    squares[2][2].terrain = c.terrain;
    for (int32_t type : c.types) putench(type, -1, 2, 2);
    EXPECT_EQ(sqfort(2, 2), c.fort);
  }
}

namespace {

class SquaresUnits : public unitworld {};

constexpr int32_t FX_LIMITGOLD = 189;

void unitwith(int32_t x, int32_t y, int32_t p, int32_t value) {
  const int32_t u = newunit(x, y, p, -1, tmpl("Spearman"));
  ASSERT_GE(u, 0);
  setextraability(u, FX_LIMITGOLD, value);
}

}  // namespace

TEST_F(SquaresUnits, TeamAbilitySumsTheSide) {
  // The values are powers of ten, so a sum tells which units went into it: 11 is player 3 and his
  // ally 4, 111 is the three on the square, and the 1000 next door must not show up.
  unitwith(2, 2, 3, 1);
  unitwith(2, 2, 4, 10);
  unitwith(2, 2, 5, 100);
  unitwith(3, 3, 3, 1000);
  ally(3, 4);
  EXPECT_EQ(sqteamability(3, 2, 2, FX_LIMITGOLD), 11);
  EXPECT_EQ(sqteamability(5, 2, 2, FX_LIMITGOLD), 100);
  EXPECT_EQ(sqteamability(-1, 2, 2, FX_LIMITGOLD), 111);
  EXPECT_EQ(sqteamability(6, 2, 2, FX_LIMITGOLD), 0);
  // The units are still in the table, but the count is consulted first, so a count left at 0 hides
  // them from the sum.
  squnits[2][2] = 0;  // the count says nobody is there
  EXPECT_EQ(sqteamability(-1, 2, 2, FX_LIMITGOLD), 0);
  EXPECT_EQ(sqteamability(-1, 200, 2, FX_LIMITGOLD), 0);
}

TEST_F(SquaresUnits, MinersFortifyTheirMine) {
  squares[4][4].terrain = 14;  // Iron Mine
  EXPECT_EQ(sqfort(4, 4), terraintab[14].fort);
  const struct {
    int32_t miners, fort;
  } cases[] = {{1, 0x211}, {2, 0x212}, {5, 0x213}};
  for (const auto &c : cases) {
    const int32_t u = newunit(4, 4, 3, -1, tmpl("Spearman"));
    setextraability(u, 157, c.miners);
    // The bits under 0x1fc00 come from the mine and the rest from the miners. The last digit
    // follows the value for 1 and 2 but stands at 3 for 5.
    EXPECT_EQ(sqfort(4, 4), (terraintab[14].fort & 0x1fc00) | c.fort) << c.miners;
    killunit(u);
  }
  // A miner's value is its best single one: an item and its own gift of 1
  // each make a miner of 1, not of 2.
  const int32_t u = newunit(4, 4, 3, -1, tmpl("Spearman"));
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {{157, 1}}));
  setextraability(u, 157, 1);
  EXPECT_EQ(sqfort(4, 4), (terraintab[14].fort & 0x1fc00) | 0x211);
  killunit(u);
  squares[5][5].terrain = TERR_PLAIN;  // no mine, no miners' walls
  setextraability(newunit(5, 5, 3, -1, tmpl("Spearman")), 157, 2);
  EXPECT_EQ(sqfort(5, 5), 0);
}
