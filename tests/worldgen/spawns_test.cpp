#include "worldgen/spawns.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/followers.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/popstr.h"

namespace {

constexpr int16_t TERR_PIRATEPORT = 316;

// Plane 0 (40 x 30), plane 1 (20 x 20) and plane 2 (40 x 30) of plain, with
// the compiled-in templates; late in a game, so that no chance is reduced.
class Spawns : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    gameturn = 100;
    eviltimesleft = 0;
    apocalypsemonths = 0;
  }
  void TearDown() override {
    gameturn = 0;
    eviltimesleft = 0;
    unitworld::TearDown();
  }
};

// Takes every unit off the map, so that each month spawns on empty land.
void clearunits() {
  unitlast = comlast = -1;
  resetfollowercount(-1);
  memset(squnits, 0, sizeof squnits);
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) squares[x][y].defender = squares[x][y].attacker = -1;
}

// Living units within a square of (x, y).
int32_t unitsaround(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && std::abs(unittab[u].x - x) <= 1 && std::abs(unittab[u].y - y) <= 1) n++;
  return n;
}

// Months of spawning until one adds units around (x, y); -1 when none in months.
int32_t monthsuntilspawn(int32_t x, int32_t y, int32_t months) {
  const int32_t before = unitsaround(x, y);
  for (int32_t m = 1; m <= months; m++) {
    spawnindependents();
    if (unitsaround(x, y) > before) return m;
  }
  return -1;
}

}  // namespace

TEST_F(Spawns, EarlyMonthsDivideTheChance) {
  struct chancecase {
    int32_t month, chance, speed, expected;
  } const cases[] = {
      {5, 10, SPAWNSPEED_FAST, 3},   {5, 12, SPAWNSPEED_SLOW, 3},   {24, 10, SPAWNSPEED_FAST, 10},
      {24, 12, SPAWNSPEED_SLOW, 12}, {0, 15, SPAWNSPEED_FAST, 3},   {3, 15, SPAWNSPEED_FAST, 3},
      {4, 15, SPAWNSPEED_FAST, 5},   {8, 15, SPAWNSPEED_FAST, 7},   {11, 15, SPAWNSPEED_FAST, 7},
      {12, 15, SPAWNSPEED_FAST, 15}, {17, 12, SPAWNSPEED_MEDIUM, 6}, {18, 12, SPAWNSPEED_MEDIUM, 12},
      {35, 6, SPAWNSPEED_SLOWEST, 3}, {36, 6, SPAWNSPEED_SLOWEST, 6}, {0, 25, SPAWN_NOSPEED, 25},
  };
  for (const chancecase &c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + ": " + std::to_string(c.chance) + " % / " + std::to_string(c.speed));
    gameturn = c.month;
    EXPECT_EQ(spawnchance(c.chance, c.speed), c.expected);
  }
}

// An empty ant hill of the independents fills itself and holds; one that a
// player owns is left alone.
TEST_F(Spawns, AntHillsFillAndHoldOnlyWhenNobodyOwnsThem) {
  squares[5][5].terrain = TERR_GIANTANTHILLS;
  squares[30][20].terrain = TERR_GIANTANTHILLS;
  squares[30][20].owner = 3;
  ASSERT_GT(monthsuntilspawn(5, 5, 200), 0);
  EXPECT_GT(squnits[5][5], 0);
  EXPECT_TRUE(squares[5][5].spec & SQ_HOLD);
  for (int32_t m = 0; m < 200; m++) spawnindependents();
  EXPECT_EQ(unitsaround(30, 20), 0);
}

// An empty spider thicket breeds as sites do, its spiders placed on the
// site or beside it and their dice grown in a wilder world, and holds
// itself: the month places what that rule alone would.
TEST_F(Spawns, AnEmptySpiderThicketBreedsAsASiteAndHolds) {
  constexpr int16_t TERR_SPIDERTHICKET = 283;
  mapsetup.indepstrength = 2;
  int32_t spawned = 0;
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE(seed);
    const auto month = [seed](bool byrule) {
      clearunits();
      squares[5][5].terrain = TERR_SPIDERTHICKET;
      squares[5][5].spec &= ~SQ_HOLD;
      seedrnd(seed);
      if (!byrule) {
        spawnindependents();
      } else if (rnd(100) < 12) {
        sitepop(PL_INDEPENDENTS, 5, 5, SITEPOP_PLAIN, "2d4*Large Spider & 2d4*Small Spider");
        setholdit(5, 5, 1);
      }
      std::string seen;
      for (int32_t u = 0; u <= unitlast; u++)
        seen += std::to_string(unittab[u].mnr) + "@" + std::to_string(unittab[u].x) + "," +
                std::to_string(unittab[u].y) + " ";
      return seen + ((squares[5][5].spec & SQ_HOLD) ? "held" : "");
    };
    const std::string bymonth = month(false);
    EXPECT_EQ(bymonth, month(true));
    spawned += unitlast >= 0;
  }
  mapsetup.indepstrength = 1;
  EXPECT_GT(spawned, 0);
}

// An unsealed chamber lets out the second kind of Penumbral, for the horrors.
TEST_F(Spawns, AnUnsealedChamberLetsOutPenumbralsForTheHorrors) {
  constexpr int16_t TERR_UNSEALEDCHAMBER = 226;
  squares[5][5].terrain = TERR_UNSEALEDCHAMBER;
  ASSERT_GT(monthsuntilspawn(5, 5, 200), 0);
  const int32_t second = indexedmn2n("1:Penumbral", 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(second, mn2n("Penumbral", 0));
  for (int32_t u = 0; u <= unitlast; u++) {
    EXPECT_EQ(unittab[u].mnr, second);
    EXPECT_EQ(unittab[u].owner, PL_HORRORS);
  }
}

TEST_F(Spawns, GraveyardsRaiseTheDeadOnlyOnTheMainWorld) {
  const int32_t sky = planes[2].x0;
  squares[sky + 5][5].terrain = TERR_GRAVEYARD;
  for (int32_t m = 0; m < 300; m++) spawnindependents();
  EXPECT_EQ(unitsaround(sky + 5, 5), 0);
  squares[5][5].terrain = TERR_GRAVEYARD;
  EXPECT_GT(monthsuntilspawn(5, 5, 300), 0);
}

// Open land breeds nothing, not even around a Bandit King.
TEST_F(Spawns, ABanditKingGathersBanditsOnlyOffThePlain) {
  populate(5, 5, "Bandit King", 1, PL_INDEPENDENTS, -1);
  for (int32_t m = 0; m < 100; m++) spawnindependents();
  EXPECT_EQ(unitsaround(5, 5), 1);
  squares[5][5].terrain = TERR_FOREST;
  EXPECT_GT(monthsuntilspawn(5, 5, 100), 0);
}

TEST_F(Spawns, PiratePortsSpawnTenTimesAsOftenInEvilTimes) {
  paint(20, 0, 20, 30, TERR_SEA);
  squares[19][10].terrain = TERR_PIRATEPORT;
  int32_t spawned[2] = {0, 0};
  for (int32_t evil = 0; evil <= 1; evil++) {
    eviltimesleft = evil;
    for (int32_t m = 0; m < 400; m++) {
      clearunits();
      spawnindependents();
      spawned[evil] += unitlast >= 0;
    }
  }
  EXPECT_GT(spawned[0], 0);
  EXPECT_GT(spawned[1], 5 * spawned[0]);
}

// Each colour of kobolds draws for itself, so several can breed in one month.
TEST_F(Spawns, KoboldsOfSeveralColoursBreedInOneMonth) {
  squares[5][5].terrain = TERR_IRONMINE;
  populate(5, 5, "Red Kobold Chief", 1, PL_INDEPENDENTS, -1);
  populate(5, 5, "Green Kobold Chief", 1, PL_INDEPENDENTS, -1);
  bool both = false;
  for (int32_t m = 0; m < 200 && !both; m++) {
    const int32_t red = countnamedunits(5, 5, "Red Kobold"), green = countnamedunits(5, 5, "Green Kobold");
    spawnindependents();
    both = countnamedunits(5, 5, "Red Kobold") > red && countnamedunits(5, 5, "Green Kobold") > green;
  }
  EXPECT_TRUE(both);
  // A Coal Mine is no greater mine: its chiefs breed nothing.
  clearunits();
  squares[5][5].terrain = 105;
  populate(5, 5, "Red Kobold Chief", 1, PL_INDEPENDENTS, -1);
  for (int32_t m = 0; m < 100; m++) spawnindependents();
  EXPECT_EQ(countnamedunits(5, 5, "Red Kobold"), 0);
}
