/*
 * Checks how special squares are placed, on small hand-painted worlds and on a few generated ones.
 * A painted test keeps one order: makeworld, then terrain or temperatures, then seedworld, then
 * the placement call, after which it reads the squares array or counts the draws since a saved
 * generator state. The loops over many seeds turn random outcomes into firm bounds, such as a
 * least number of mines. The world, the generator and settings such as minechance are globals that
 * all tests here share, so each test has to set up what it relies on.
 */
#include "worldgen/raresquares.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "genworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// One set of arguments for makenewworld. Both tests of generated worlds run through the whole
// list, so an entry added here costs two more generations.
struct worldcase {
  int32_t w, h;
  uint32_t seed;
  int16_t society;
};
constexpr worldcase worlds[] = {
    {50, 36, 61, SOC_EMPIRE}, {60, 44, 62, SOC_DAWNEMPIRE}, {80, 60, 63, SOC_AGRICULTURAL}, {80, 60, 64, SOC_MONARCHY},
};

// Collects the squares column by column. A terrain listed twice would return its squares twice,
// and the spacing test would then measure a distance of 0.
std::vector<std::pair<int32_t, int32_t>> squaresof(std::initializer_list<int32_t> terrains) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      for (const int32_t t : terrains)
        if (squares[x][y].terrain == t) out.emplace_back(x, y);
  return out;
}

// Steps along rows and columns, with no diagonals: from (5,5) to (12,9) it is 7 + 4 = 11.
int32_t distance(const std::pair<int32_t, int32_t> &a, const std::pair<int32_t, int32_t> &b) {
  return std::abs(a.first - b.first) + std::abs(a.second - b.second);
}

}  // namespace

TEST(Raresquares, TerrainDistance) {
  makeworld({{20, 20, TERR_PLAIN}});
  // From (10,10) the city is 5 + 5 = 10 steps away and the town 2 + 1 = 3, so the case that asks
  // for both shows that the nearer one wins.
  squares[5][5].terrain = TERR_CITY;
  squares[12][9].terrain = TERR_TOWN;
  const struct {
    int32_t x, y, t1, t2, t3, t4, expect;
  } cases[] = {
      {5, 5, TERR_CITY, -1, -1, -1, NOTERRDIST},       // itself does not count
      {0, 0, TERR_CITY, -1, -1, -1, 10},
      {10, 10, TERR_CITY, TERR_TOWN, -1, -1, 3},
      {10, 10, -1, -1, -1, TERR_TOWN, 3},
      {10, 10, TERR_SEA, -1, -1, -1, NOTERRDIST},
      {10, 10, -1, -1, -1, -1, NOTERRDIST},            // empty slots match nothing
      {-5, 5, TERR_CITY, -1, -1, -1, 10},              // measured from off the world too
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.t1);
    EXPECT_EQ(terrdist(c.x, c.y, c.t1, c.t2, c.t3, c.t4), c.expect);
  }
}

TEST(Raresquares, FarmsAndSitesStayNearOnUsableGround) {
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{20, 20, TERR_PLAIN}});
    // The sea starts right beside the centre (9,10), so columns 10 and 11 lie within the farms'
    // reach of 2 and would show anything built on water.
    paint(10, 0, 10, 20, TERR_SHALLOWSEA);
    squares[8][9].terrain = TERR_HAMLET;  // no start: never built over
    seedworld(seed);
    putfarms(9, 10, 2, 30, 50, 50);
    putsites(9, 10, 1, 10, TERR_PYRAMIDS);
    for (int32_t x = 0; x < 20; x++)
      for (int32_t y = 0; y < 20; y++) {
        const int32_t t = squares[x][y].terrain;
        // Squares that still have a painted terrain were not built on. A building set on water
        // would have replaced the sea there, so it gets past this line and fails the column check
        // below.
        if (t == TERR_PLAIN || t == TERR_SHALLOWSEA || (x == 8 && y == 9)) continue;
        ASSERT_LE(std::abs(x - 9), 2) << x << "," << y;
        ASSERT_LE(std::abs(y - 10), 2) << x << "," << y;
        ASSERT_LT(x, 10) << "built on water at " << x << "," << y;
        ASSERT_TRUE(t == TERR_FARM || t == TERR_FARM2 || t == TERR_HAMLET || t == TERR_VILLAGE || t == TERR_PYRAMIDS)
            << t;
        // The sites were given a reach of 1 and the farms 2, so pyramids are held to the tighter
        // square.
        if (t == TERR_PYRAMIDS) {
          ASSERT_TRUE(std::abs(x - 9) <= 1 && std::abs(y - 10) <= 1);
        }
      }
    EXPECT_EQ(squares[9][10].terrain, TERR_PLAIN);  // never the centre
    EXPECT_EQ(squares[8][9].terrain, TERR_HAMLET);
  }
}

TEST(Raresquares, FarmHamletOrVillage) {
  const struct {
    int32_t farmpct, hamletpct;
    // The lists stay valid because they are written straight into the initialiser of cases, which
    // keeps their arrays alive as long as cases itself. Assigning a list later would leave it
    // dangling.
    std::initializer_list<int32_t> allowed;
  } cases[] = {
      {100, 0, {TERR_FARM, TERR_FARM2}},
      {0, 100, {TERR_HAMLET}},
      {0, 0, {TERR_VILLAGE}},
      {50, 50, {TERR_FARM, TERR_FARM2, TERR_HAMLET, TERR_VILLAGE}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.farmpct << "/" << c.hamletpct);
    std::vector<int32_t> seen(MAXTERRAINS, 0);
    makeworld({{30, 30, TERR_PLAIN}});
    for (uint32_t seed = 1; seed <= 20; seed++) {
      // Each seed starts from bare plain, so the counts in seen add up separate trials and not
      // what earlier seeds left behind.
      paint(0, 0, 30, 30, TERR_PLAIN);
      seedworld(seed);
      putfarms(15, 15, 3, 10, c.farmpct, c.hamletpct);
      for (int32_t x = 0; x < 30; x++)
        for (int32_t y = 0; y < 30; y++) seen[squares[x][y].terrain]++;
    }
    // With 50 and 50 villages must still turn up, so the two percentages are not shares of one
    // hundred: the second applies to what the first leaves over.
    for (const int32_t t : c.allowed) EXPECT_GT(seen[t], 0) << t;
    int32_t placed = 0;
    for (const int32_t t : c.allowed) placed += seen[t];
    // Twenty seeds of 30 x 30 squares make 18000. A terrain that is neither plain nor allowed
    // would leave the sum short.
    EXPECT_EQ(placed + seen[TERR_PLAIN], 20 * 900);
  }
}

TEST(Raresquares, CityOfGemsOnlyInTheHotSouth) {
  const struct {
    int16_t temp;
    bool gems;
  } cases[] = {{25, false}, {60, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.temp);
    int32_t gemcities = 0, special = 0;
    makeworld({{20, 20, TERR_PLAIN}});
    // Set once for all seeds, so the loop below relies on paint changing the terrain and leaving
    // the temperatures alone.
    for (int32_t x = 0; x < 20; x++)
      for (int32_t y = 0; y < 20; y++) squares[x][y].temp = c.temp;
    for (uint32_t seed = 1; seed <= 150; seed++) {
      // Also wipes the gem deposits of earlier seeds, which could otherwise satisfy the deposit
      // check for a city that placed none.
      paint(0, 0, 20, 20, TERR_PLAIN);
      seedworld(seed);
      makecity(10, 10);
      const int32_t t = squares[10][10].terrain;
      ASSERT_TRUE(t == TERR_CITY || (t >= TERR_SPECIALCITY && t < TERR_SPECIALCITY + 7)) << t;
      special += t != TERR_CITY;
      if (t == TERR_SPECIALCITY + 4) {  // the City of Gems & Marvels
        gemcities++;
        EXPECT_FALSE(squaresof({TERR_GEMDEPOSIT, TERR_GEMDEPOSIT + 1, TERR_GEMDEPOSIT + 2, TERR_GEMDEPOSIT + 3}).empty());
      }
    }
    // Asked at both temperatures, so the absence of gem cities at 25 cannot come from special
    // cities being missing altogether.
    EXPECT_GT(special, 40);
    EXPECT_EQ(gemcities > 0, c.gems);
  }
}

TEST(Raresquares, WaterVoidAndRiverAreLeftAlone) {
  setworldparams(SOC_RANDOM);
  const int16_t untouched[] = {TERR_VOID, TERR_RIVER, TERR_LAKE};
  for (const int16_t t : untouched) {
    SCOPED_TRACE(t);
    makeworld({{20, 20, TERR_PLAIN}});
    squares[10][10].terrain = t;
    seedworld(65);
    // Taken after seeding and right before the call, so that a single draw would show. An
    // untouched square must not shift the random sequence for the squares after it.
    const randstate s = rndstate();
    putraresquare(10, 10);
    EXPECT_EQ(squares[10][10].terrain, t);
    EXPECT_EQ(drawssince(s), 0);
  }
  makeworld({{20, 20, TERR_PLAIN}});
  seedworld(66);
  const randstate s = rndstate();
  // Column -1 and column 20 are the first ones off either side of a world 20 wide.
  putraresquare(-1, 3);
  putraresquare(20, 3);
  EXPECT_EQ(drawssince(s), 0);
}

TEST(Raresquares, HigherPlanesHaveNoHillsAndOnlySilverOrIronMines) {
  int32_t mines = 0;
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_MOUNTAINS}});
  // Makes mines the usual outcome: 60 seeds of 8 squares are 480 tries, and more than 400 of them
  // must end as mines.
  minechance = 1000;
  for (uint32_t seed = 1; seed <= 60; seed++) {
    paint(10, 0, 10, 10, TERR_MOUNTAINS);
    seedworld(seed);
    // The second plane covers columns 10 to 19, so 11 to 18 keep off its sides. All eight squares
    // are placed before the first is checked, so the checks see the finished row.
    for (int32_t x = 11; x < 19; x++) putraresquare(x, 5);
    for (int32_t x = 11; x < 19; x++) {
      const int32_t t = squares[x][5].terrain;
      ASSERT_TRUE(t == TERR_SILVERMINE || t == TERR_IRONMINE || t == TERR_ABANDONEDMINE ||
                  t == TERR_MOUNTAINSPIRE || t == TERR_MOUNTAINS)
          << t;
      mines += t != TERR_MOUNTAINS && t != TERR_MOUNTAINSPIRE;
    }
  }
  // minechance is a global and outlives this test, hence the world settings are set again at the
  // end.
  setworldparams(SOC_RANDOM);
  EXPECT_GT(mines, 400);
}

TEST(Raresquares, RareSiteMarkers) {
  setworldparams(SOC_RANDOM);
  int32_t plains = 0, rare = 0;
  std::vector<int32_t> uniques(MAXTERRAINS, 0);
  makeworld({{40, 40, TERR_RARESITE}});
  seedworld(67);
  for (int32_t y = 0; y < 40; y++)
    for (int32_t x = 0; x < 40; x++) {
      putraresquare(x, y);
      const int32_t t = squares[x][y].terrain;
      // A fairy circle counts as plain here even where it has the rare flag; counting it as rare
      // would raise the share checked below.
      if (terrainhas(t, TSPEC_RARE) && t != TERR_FAIRYCIRCLE) {
        rare++;
        if (terrainhas(t, TSPEC_UNIQUE)) uniques[t]++;
      } else {
        plains++;
      }
    }
  // A quarter of the markers become rare sites, each unique one only once.
  EXPECT_NEAR(rare * 100.0 / 1600, 25, 4);
  // The share above may lie between 21 and 29 percent, or 336 to 464 of the 1600 markers, while a
  // unique terrain may appear once at most however many markers there are.
  for (int32_t t = 0; t < MAXTERRAINS; t++) EXPECT_LE(uniques[t], 1) << t;
  EXPECT_EQ(plains + rare, 1600);
}

TEST(Raresquares, GeneratedWorldsKeepTheirSpacings) {
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makenewworld(c.w, c.h, c.seed, c.society);
    // Spacing holds across a whole group, so a town is measured against cities too. Pirate ports
    // are not in the port group and are not held to PORT_SPACING.
    const struct {
      std::initializer_list<int32_t> terrains;
      int32_t mindist;
    } spacings[] = {
        {{TERR_TOWN, TERR_CITY, TERR_CAPITOLIUM}, TOWN_SPACING},
        {{TERR_PORTWEST, TERR_PORTEAST, TERR_PORTNORTH, TERR_PORTSOUTH}, PORT_SPACING},
        {{TERR_DESERTPALACE}, 3},
        {{TERR_TRADINGPOST, TERR_OASIS}, 3},
    };
    for (const auto &sp : spacings) {
      const auto found = squaresof(sp.terrains);
      // Starting j after i measures each pair once and never a square against itself, which would
      // give 0.
      for (size_t i = 0; i < found.size(); i++)
        for (size_t j = i + 1; j < found.size(); j++)
          EXPECT_GE(distance(found[i], found[j]), sp.mindist)
              << found[i].first << "," << found[i].second << " " << found[j].first << "," << found[j].second;
    }
    EXPECT_FALSE(squaresof({TERR_TOWN, TERR_CITY}).empty());
    // Each pirate port is numbered a fixed offset above its plain port, in the same order. Either
    // kind will do here, as a world may have only pirate ports.
    constexpr int32_t pirates = TERR_PORTWEST + TERR_PIRATEPORT_OFFSET;
    EXPECT_FALSE(squaresof({TERR_PORTWEST, TERR_PORTEAST, TERR_PORTNORTH, TERR_PORTSOUTH, pirates, pirates + 1,
                            pirates + 2, pirates + 3})
                     .empty());
  }
}

TEST(Raresquares, GeneratedSitesStandWhereTheyMay) {
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makenewworld(c.w, c.h, c.seed, c.society);
    int32_t settlements = 0;
    // The outermost ring is left out so that the 3 x 3 look round a coastal hamlet stays inside
    // the array.
    for (int32_t x = 1; x < worldw - 1; x++)
      for (int32_t y = 1; y < worldh - 1; y++) {
        const int32_t t = squares[x][y].terrain, temp = squares[x][y].temp;
        settlements += terrainhas(t, TSPEC_SETTLEMENT);
        // Temperatures are whole numbers, so "above 49" and "at least 50" are the same limit, and
        // old castle ruins take exactly the other side of it.
        switch (t) {
          case TERR_LIONVILLAGE:
          case TERR_HYENAVILLAGE:
          case TERR_SPHINX:
          case TERR_ZIGGURAT: EXPECT_GT(temp, 49) << x << "," << y << " " << t; break;
          case TERR_SPIDERVILLAGE:
          case TERR_SERPENTVILLAGE:
          case TERR_ATAVIVILLAGE:
          case TERR_SKULLCAVE: EXPECT_GE(temp, 50) << x << "," << y << " " << t; break;
          case TERR_TENTVILLAGE: EXPECT_LT(temp, 1) << x << "," << y; break;
          case TERR_OLDCASTLERUIN: EXPECT_LE(temp, 49) << x << "," << y; break;
          case TERR_COASTALHAMLET: {
            int32_t sea = 0;
            for (int32_t i = x - 1; i <= x + 1; i++)
              for (int32_t j = y - 1; j <= y + 1; j++) {
                const int32_t n = squares[i][j].terrain;
                // Ports of both kinds count as sea, so a hamlet with one port and one shallow sea
                // square beside it reaches the 2 it needs.
                sea += n == TERR_SHALLOWSEA || n == TERR_SEA || (n >= TERR_PORTWEST && n <= TERR_PORTSOUTH) ||
                       (n >= TERR_PORTWEST + TERR_PIRATEPORT_OFFSET && n <= TERR_PORTSOUTH + TERR_PIRATEPORT_OFFSET);
              }
            EXPECT_GE(sea, 2) << x << "," << y;
            break;
          }
          // The expected count is 1 and not 0 because waternbors includes the lake square itself.
          case TERR_LAKE:
          case TERR_LAKE2:
            // A lake never touches other water.
            EXPECT_EQ(waternbors(x, y), 1) << x << "," << y;
            break;
          default: break;
        }
      }
    EXPECT_GT(settlements, 10);
  }
}
