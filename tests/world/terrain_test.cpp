#include "world/terrain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t MYSTICALCOLUMN = 89;
constexpr int16_t CLOUDFOREST = 208;

bool has(int32_t t, uint64_t bits) { return (terraintab[t].spec & bits) == bits; }

}  // namespace

TEST(Terrain, TableEndsAfter355) {
  countterrains();
  EXPECT_EQ(terrainlast, 355);
  EXPECT_STREQ(terraintab[356].name, "end");
  EXPECT_EQ(terraintab[356].gold, TERRAINEND_GOLD);
  EXPECT_EQ(terraintab[356].iron, -1);
  EXPECT_EQ(terraintab[356].lifeforce, -1);
  EXPECT_STREQ(terraintab[357].name, "");
}

TEST(Terrain, RowsThatRulesNameKeepTheirNumbers) {
  const struct {
    int16_t t;
    const char *name;
  } rows[] = {
      {0, "Plain"},           {2, "Forest"},           {4, "Ancient Forest"},     {5, "Farm"},
      {6, "Farm"},            {7, "Hamlet"},           {9, "City"},               {10, "Lake"},
      {11, "Lake"},           {16, "Graveyard"},       {18, "Village"},           {19, "Old Battlefield"},
      {27, "Sea"},            {35, "?"},               {50, "Void"},              {51, "Cave Wall"},
      {53, "Magma"},          {54, "Frozen Waste"},    {55, "Infernal Waste"},    {67, "River"},
      {70, "Hoburg Village"}, {75, "Frozen River"},    {78, "Coastal Hamlet"},    {79, "Port"},
      {82, "Port"},           {99, "??"},              {109, "Tent Village"},     {117, "Desert"},
      {184, "House Ruins"},   {205, "Infernal Pit"},   {206, "Market Village"},   {209, "Granite Citadel"},
      {223, "Nexus"},         {251, "Sky"},            {255, "Pillar of Power"},  {277, "City of Gems & Marvels"},
      {320, "Prison of Ba'al"}, {332, "Abandoned Mine"}, {350, "Moist Cave Wall"}, {355, "Trade Town"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.t);
    EXPECT_STREQ(terraintab[r.t].name, r.name);
  }
}

TEST(Terrain, ValuesFitTheNames) {
  const terrain *T = terraintab;
  // Bigger places yield more.
  EXPECT_GT(T[9].gold, T[17].gold);    // City, Town
  EXPECT_GT(T[17].gold, T[18].gold);   // Town, Village
  EXPECT_GT(T[18].gold, T[7].gold);    // Village, Hamlet
  EXPECT_GT(T[7].gold, T[0].gold);     // Hamlet, Plain
  EXPECT_GT(T[9].gold, T[5].gold);     // City, Farm
  EXPECT_GT(T[207].gold, T[9].gold);   // Capital, City
  EXPECT_GT(T[34].gold, T[33].gold);   // Gold Mine, Gold Stream
  EXPECT_GT(T[14].iron, 0);            // Iron Mine
  EXPECT_GT(T[79].trade, T[7].trade);  // Port, Hamlet
  // Rough land is slow, walls cannot be walked, the Labyrinth always costs nine.
  EXPECT_GT(T[12].apcost, T[0].apcost);
  EXPECT_GT(T[4].apcost, T[2].apcost);
  EXPECT_GT(T[115].apcost, T[0].apcost);
  for (int16_t wall : {51, 71, 350}) EXPECT_EQ(T[wall].apcost, 99) << wall;
  EXPECT_EQ(T[100].apcost, 9);
  // Fortified places have walls and a battle map.
  for (int16_t fort : {1, 9, 22, 23, 24, 30, 124, 139, 207, 252}) {
    SCOPED_TRACE(fort);
    EXPECT_TRUE(T[fort].fort & WALL_WALLS);
    EXPECT_GT(T[fort].fort & FORT_MAPMASK, 0);
  }
  // Buildings of power draw on the land.
  EXPECT_EQ(T[255].lifeforce, -1);
  EXPECT_EQ(T[256].lifeforce, -2);
  EXPECT_EQ(T[257].lifeforce, -3);
}

TEST(Terrain, SettlementsCarryTheirSize) {
  constexpr int16_t SACREDCITY = 278;
  countterrains();
  const struct {
    int16_t t, sacr;
  } sizes[] = {{7, 1}, {78, 1}, {18, 2}, {206, 2}, {17, 3}, {9, 4}, {207, 4}, {SACREDCITY, 5}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(s.t);
    EXPECT_TRUE(has(s.t, TSPEC_SETTLEMENT));
    EXPECT_EQ(terraintab[s.t].sacr, s.sacr);
  }
  // Every settlement is a hamlet, village, town or city; only the Sacred
  // City yields more sacrifices than a city's size.
  for (int32_t t = 0; t <= terrainlast; t++) {
    SCOPED_TRACE(t);
    if (has(t, TSPEC_SETTLEMENT)) {
      EXPECT_GE(terraintab[t].sacr, 1);
      EXPECT_LE(terraintab[t].sacr, t == SACREDCITY ? 5 : 4);
    }
  }
}

TEST(Terrain, EveryYieldingTerrainCanBeEntered) {
  countterrains();
  for (int32_t t = 0; t <= terrainlast; t++) {
    SCOPED_TRACE(t);
    const terrain &T = terraintab[t];
    if (T.gold > 0 || T.herbs > 0) {
      EXPECT_GE(T.apcost, 1);
    }
    EXPECT_GE(T.dead, 0);
    EXPECT_NE(T.name[0], '\0');
  }
}

TEST(Terrain, FlagsTheRulesRelyOn) {
  const struct {
    int16_t t;
    uint64_t bits;
  } rows[] = {
      {10, TSPEC_WATER},          {27, TSPEC_WATER},        {67, TSPEC_WATER},         {68, TSPEC_WATER},
      {50, TSPEC_VOID},           {12, TSPEC_MOUNTAIN},     {2, TSPEC_FOREST},         {115, TSPEC_JUNGLE},
      {349, TSPEC_JUNGLE},        {157, TSPEC_JUNGLE},      {107, TSPEC_SWAMP},        {117, TSPEC_DESERT},
      {14, TSPEC_MINE},           {34, TSPEC_MINE},         {23, TSPEC_CITADEL},       {9, TSPEC_CITADEL},
      {92, TSPEC_TEMPLE},         {79, TSPEC_PORT},         {48, TSPEC_PORT},          {280, TSPEC_PORT},
      {165, TSPEC_VOIDRET},       {13, TSPEC_LIBRARY2},     {88, TSPEC_LIBRARY1 | TSPEC_LIBRARY2},
      {223, TSPEC_LIBRARY1 | TSPEC_LIBRARY2}, {337, TSPEC_LIBRARY1 | TSPEC_LIBRARY2}, {274, TSPEC_LIBRARY2},
      {9, TSPEC_LIBRARY1},        {207, TSPEC_LIBRARY1},    {70, TSPEC_HOBURG},        {266, TSPEC_RAMPARTS},
      {51, TSPEC_UG},             {47, TSPEC_UG},           {75, TSPEC_MELTS},         {346, TSPEC_MELTS},
      {154, TSPEC_WOODENCITADEL}, {236, TSPEC_FORESTCITADEL}, {126, TSPEC_MOUNTAIN | TSPEC_MINE},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.t);
    EXPECT_TRUE(has(r.t, r.bits));
  }
  // The jungle bit marks jungles and jungle villages only.
  EXPECT_FALSE(has(116, TSPEC_JUNGLE));
  EXPECT_FALSE(has(2, TSPEC_JUNGLE));
  // The Ramparts are the only terrain with bit 50.
  countterrains();
  for (int32_t t = 0; t <= terrainlast; t++)
    EXPECT_EQ(has(t, TSPEC_RAMPARTS), t == 266) << t;
}

TEST(Terrain, ClassHomesAreCitadels) {
  // Home terrains of the compiled-in classes hold as citadels for their
  // class: by the citadel flag, or by the kind that the class has a key for.
  for (int16_t t : {30, 24, 23, 26, 31, 112, 113, 104, 28, 1, 29, 3, 32, 110, 106, 88, 161, 25, 156, 253, 114, 79}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(has(t, TSPEC_CITADEL));
  }
  EXPECT_TRUE(has(154, TSPEC_WOODENCITADEL));
  EXPECT_TRUE(has(236, TSPEC_FORESTCITADEL));
  EXPECT_TRUE(has(126, TSPEC_MOUNTAIN | TSPEC_MINE) || has(126, TSPEC_CITADEL));
  // The coastal citadels turn into the variant that faces the sea.
  EXPECT_TRUE(has(79, tspecbit("eastcoast")));
  EXPECT_TRUE(has(161, tspecbit("eastcoast")));
}

TEST(Terrain, GemSpecifications) {
  EXPECT_EQ(gemamount(terraintab[40].gems, 0), 1);  // Gem Deposit: a ruby
  for (int k = 0; k < GEMKINDS; k++) EXPECT_EQ(gemamount(terraintab[223].gems, k * GEMS_AMOUNTBITS), 1) << k;
  const int32_t goldmine = terraintab[34].gems;
  EXPECT_EQ(gemamount(goldmine, GEMS_RANDOMSHIFT), 4);
  EXPECT_EQ(gemamount(goldmine, GEMS_RANDOM2SHIFT), 4);
  EXPECT_TRUE(goldmine & GEMS_ROLL);
  EXPECT_TRUE(terraintab[271].gems & GEMS_KEEP);
  EXPECT_TRUE(terraintab[272].gems & GEMS_KEEP);
}

TEST(Terrain, Properties) {
  const struct {
    int32_t t;
    int64_t key, value;
  } cases[] = {
      {MYSTICALCOLUMN, TPROP_RITREBATE, 10},
      {MYSTICALCOLUMN, TPROP_RITREBATE + (int64_t{1} << 32), 10},  // compared as a 32-bit key
      {MYSTICALCOLUMN, TPROP_DESTROYTO, 0},
      {TERR_PLAIN, TPROP_RITREBATE, 0},
      {TERR_PLAIN, 0, 0},
      {CLOUDFOREST, TPROP_MISTRARE, 20},  // the second pair
      {CLOUDFOREST, TPROP_MISTRADIUS, 3},
      {285, TPROP_MISTRADIUS, 0},  // the Misty Sea and Mag Mell spread mist as far as misty land does
      {286, TPROP_MISTRADIUS, 0},
      {102, TPROP_GATE, -9},   // Volcano: the fire gate
      {111, TPROP_GATE, -6},   // Palace of the Mountain Lord: the earth gate
      {209, TPROP_GATE, -6},
      {221, TPROP_GATE, -8},   // Coral Towers: the water gate
      {157, TPROP_INACTIVEGATE, 5},
      {-1, TPROP_RITREBATE, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.key);
    EXPECT_EQ(terrainprop(c.t, c.key), c.value);
  }
  EXPECT_EQ(terraintab[CLOUDFOREST].props[1].key, TPROP_MISTRARE);
  EXPECT_TRUE(has(CLOUDFOREST, tspecbit("misty")));
}

TEST(Terrain, PropertyListEndsAtAnEmptyKey) {
  countterrains();
  const terrain saved = terraintab[TERR_PLAIN];
  terraintab[TERR_PLAIN].props[0] = {0, 0};
  terraintab[TERR_PLAIN].props[1] = {TPROP_SCARY, 3};
  EXPECT_EQ(terrainprop(TERR_PLAIN, TPROP_SCARY), 0);
  terraintab[TERR_PLAIN] = saved;
}

TEST(Terrain, SquareTerrainName) {
  makeworld({{10, 10, TERR_FOREST}});
  EXPECT_STREQ(sqterrname(3, 3), "Forest");
  EXPECT_STREQ(sqterrname(10, 3), "no terrain");
  EXPECT_STREQ(sqterrname(-1, 0), "no terrain");
  squares[3][3].terrain = -1;
  EXPECT_STREQ(sqterrname(3, 3), "no terrain");
}

TEST(Terrain, NeighbourCounts) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  paint(0, 0, 2, 1, TERR_SEA);
  squares[0][1].terrain = TERR_RIVER;
  squares[1][1].spec |= SQ_FLOODED;  // flooding is no water terrain
  // At the corner only the four squares that exist count.
  EXPECT_EQ(waternbors(0, 0), 3);
  EXPECT_EQ(landnbors(0, 0), 1);
  EXPECT_EQ(freshwaternbors(0, 0), 1);
  squares[5][5].terrain = -1;  // without terrain: counts for nothing
  EXPECT_EQ(landnbors(5, 5), 8);
  EXPECT_EQ(waternbors(5, 5), 0);
  // Across the plane border the blocks still count.
  squares[10][5].terrain = TERR_LAKE2;
  EXPECT_EQ(freshwaternbors(9, 5), 1);
  EXPECT_EQ(waternbors(9, 5), 1);
}

TEST(Terrain, PassableNeighboursStayInThePlane) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  EXPECT_EQ(passablenbors(5, 5), 9);
  squares[4][4].terrain = TERR_CAVEWALL;
  squares[6][6].terrain = TERR_MOISTCAVEWALL;  // only Cave Wall blocks
  EXPECT_EQ(passablenbors(5, 5), 8);
  EXPECT_EQ(passablenbors(9, 5), 6);   // the column of plane 1 is left out
  EXPECT_EQ(passablenbors(0, 0), 4);
}

TEST(Terrain, CountTerrainNear) {
  makeworld({{10, 10, TERR_PLAIN}});
  paint(0, 0, 3, 3, TERR_FOREST);
  EXPECT_EQ(countterrnear(1, 1, 1, TERR_FOREST), 9);
  EXPECT_EQ(countterrnear(0, 0, 2, TERR_FOREST), 9);
  EXPECT_EQ(countterrnear(0, 0, 2, TERR_PLAIN), 0);
  EXPECT_EQ(countterrnear(5, 5, 0, TERR_PLAIN), 1);
}

TEST(Terrain, CountNearbyAnyIgnoresPlanes) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  EXPECT_EQ(countnearbyany(9, 5, 1, TREQ_ANYWHERE), 9);
  // Off the map nothing is met, but every negation is.
  EXPECT_EQ(countnearbyany(0, 0, 1, TREQ_ANYWHERE), 4);
  EXPECT_EQ(countnearbyany(0, 0, 1, TREQ_NEGATE + TREQ_ANYWHERE), 5);
}

TEST(Terrain, CorpseCounts) {
  makeworld({{10, 10, TERR_PLAIN}});
  int16_t *c = squares[2][2].corpses;
  c[4] = 2;
  c[1] = 7;
  c[6] = 1;
  const struct {
    int32_t kind, n;
  } cases[] = {{4, 2}, {1, 7}, {0, 0}, {-1, 10}, {-2, 8}, {-3, 2}, {-4, 0}, {8, 0}};
  for (const auto &k : cases) EXPECT_EQ(sqcorpses(2, 2, k.kind), k.n) << k.kind;
  EXPECT_EQ(sqcorpses(10, 2, -1), 0);
  EXPECT_EQ(sqcorpses(-1, 2, -1), 0);
}

TEST(Terrain, RemoveCorpsesTakesOnePerKindAndPass) {
  makeworld({{10, 10, TERR_PLAIN}});
  int16_t *c = squares[2][2].corpses;
  c[0] = 3;
  c[6] = 4;
  removecorpses(2, 2, -2, 5);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[6], 2);
  c[3] = 1;
  c[4] = 5;
  c[2] = 9;
  removecorpses(2, 2, -3, 100);  // takes all animals, nothing else
  EXPECT_EQ(c[3], 0);
  EXPECT_EQ(c[4], 0);
  EXPECT_EQ(c[2], 9);
  removecorpses(2, 2, 2, 4);
  EXPECT_EQ(c[2], 5);
  removecorpses(2, 2, -1, 0);
  EXPECT_EQ(c[2], 5);
  removecorpses(20, 2, -1, 3);  // off the map: nothing
  EXPECT_EXIT(removecorpses(2, 2, -4, 1), testing::KilledBySignal(SIGABRT), "rd: bad ct");
  EXPECT_EXIT(removecorpses(-5, -5, 8, 1), testing::KilledBySignal(SIGABRT), "rd: bad ct");
}
