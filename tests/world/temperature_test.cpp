/*
 * Checks how settemp and setfixtemp fill the temperatures of a rectangle given as first column,
 * first row, width and height. Each test builds a small world, sets terrain by hand, makes the
 * call and reads the squares back. A lone plane gets bands that warm from row to row, while plane
 * 4 of five goes by terrain and mountain cooling. northpart and southpart are globals that outlast
 * a test, so whoever changes them must put -1 back.
 */
#include "world/temperature.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t MOUNTAINS = 12;

// Five planes; plane 4 is 20 x 20 at column 40.
void fiveplanes(int16_t terrain) {
  makeworld({{10, 10, terrain}, {10, 10, terrain}, {10, 10, terrain}, {10, 10, terrain}, {20, 20, terrain}});
}

// Counts from row 0; a square warmer than neutral would lower the sum.
int32_t coolingof(int32_t x0, int32_t w, int32_t h) {
  int32_t sum = 0;
  for (int32_t x = x0; x < x0 + w; x++)
    for (int32_t y = 0; y < h; y++) sum += TEMP_NEUTRAL - squares[x][y].temp;
  return sum;
}

}  // namespace

TEST(Temperature, FixedTemperatureIsNeutral) {
  makeworld({{10, 10, TERR_PLAIN}});
  for (int32_t x = 0; x < 10; x++)
    for (int32_t y = 0; y < 10; y++) squares[x][y].temp = -3;
  // Covers columns 2 to 5 and rows 3 to 4: (5, 4) is the last square inside, while (6, 4) and (2,
  // 5) lie just outside and keep their -3.
  setfixtemp(2, 3, 4, 2);
  EXPECT_EQ(squares[2][3].temp, TEMP_NEUTRAL);
  EXPECT_EQ(squares[5][4].temp, TEMP_NEUTRAL);
  EXPECT_EQ(squares[6][4].temp, -3);
  EXPECT_EQ(squares[2][5].temp, -3);
  setfixtemp(0, 0, 0, 5);  // an empty rectangle
  EXPECT_EQ(squares[0][0].temp, -3);
  EXPECT_EXIT(setfixtemp(10, 0, 1, 1), testing::KilledBySignal(SIGABRT), "setfixtemp: bad pn");
  EXPECT_EXIT(settemp(0, 10, 1, 1), testing::KilledBySignal(SIGABRT), "settemp: bad pn");
}

TEST(Temperature, OtherPlanesAreNeutralButFrozenWaste) {
  fiveplanes(TERR_PLAIN);
  squares[45][5].terrain = TERR_FROZENWASTE;
  squares[46][5].terrain = TERR_DESERT;
  squares[47][5].terrain = TERR_JUNGLE;
  squares[48][5].temp = -50;
  seedrnd(1);
  const randstate s = rndstate();
  settemp(40, 0, 20, 20);
  EXPECT_EQ(drawssince(s), 0);  // no mountain, no game numbers
  EXPECT_EQ(squares[45][5].temp, -10);
  EXPECT_EQ(squares[46][5].temp, 35);
  EXPECT_EQ(squares[47][5].temp, 30);
  EXPECT_EQ(squares[48][5].temp, 25);
  EXPECT_TRUE(squares[45][5].spec & SQ_COLDBASE);
  EXPECT_TRUE(squares[48][5].spec & SQ_COLDBASE);  // 25 is below 26
  EXPECT_FALSE(squares[46][5].spec & SQ_COLDBASE);
}

TEST(Temperature, MainWorldBands) {
  // Below 12 rows the jagged borders have no room to move: they stay straight.
  makeworld({{4, 10, TERR_PLAIN}});
  srand(1);
  northpart = 0;
  southpart = 0;
  settemp(0, 0, 4, 10);
  const int16_t nobands[10] = {1, 5, 9, 13, 17, 29, 33, 37, 41, 45};
  for (int32_t y = 0; y < 10; y++) EXPECT_EQ(squares[2][y].temp, nobands[y]) << y;
  // Each border row shifts its half by 4: 30 percent of 10 rows is 3, so row 0 falls from 1 to -11
  // and row 9 rises from 45 to 57.
  northpart = 30;
  southpart = 30;
  settemp(0, 0, 4, 10);
  // Borders at rows 3 and 7: cold above the first, hot below the second.
  const int16_t bands[10] = {-11, -7, -3, 1, 5, 41, 45, 49, 53, 57};
  for (int32_t y = 0; y < 10; y++) EXPECT_EQ(squares[2][y].temp, bands[y]) << y;
  northpart = southpart = -1;
  settemp(0, 0, 4, 10);  // the defaults, 25 and 35: borders at rows 2 and 7
  EXPECT_EQ(squares[0][0].temp, -7);
  EXPECT_EQ(squares[0][7].temp, 49);
}

TEST(Temperature, BandsAreClamped) {
  makeworld({{4, 10, TERR_PLAIN}});
  northpart = 100;
  southpart = 0;
  settemp(0, 0, 4, 10);
  // Ten border rows at 4 each would give 1 - 40 = -39; the lower limit holds it at -35.
  EXPECT_EQ(squares[0][0].temp, -35);
  northpart = southpart = -1;
}

TEST(Temperature, MountainCoolsItselfAndFourMore) {
  fiveplanes(TERR_PLAIN);
  squares[50][10].terrain = MOUNTAINS;
  seedrnd(21);
  settemp(40, 0, 20, 20);
  EXPECT_EQ(squares[50][10].temp, 23);
  // One cooling takes 2, so a sum of 10 with each cooled square at 23 means five different
  // squares.
  EXPECT_EQ(coolingof(40, 20, 20), 10);
  for (int32_t x = 40; x < 60; x++)
    for (int32_t y = 0; y < 20; y++)
      if (squares[x][y].temp != TEMP_NEUTRAL) {
        EXPECT_EQ(squares[x][y].temp, 23);
        EXPECT_LE(std::abs(x - 50) + std::abs(y - 10), 4);
      }
}

TEST(Temperature, EveryMountainHasItsOwnPatch) {
  fiveplanes(TERR_PLAIN);
  squares[50][10].terrain = MOUNTAINS;
  squares[51][10].terrain = MOUNTAINS;
  seedrnd(22);
  settemp(40, 0, 20, 20);
  // Two patches may overlap and cool a square twice, so the sum is exact while each mountain is
  // only known to be 23 or less.
  EXPECT_EQ(coolingof(40, 20, 20), 20);
  EXPECT_LE(squares[50][10].temp, 23);
  EXPECT_LE(squares[51][10].temp, 23);
}

TEST(Temperature, CoolingWalksStopAtTheMapEdge) {
  makeworld({{1, 1, MOUNTAINS}});
  seedrnd(23);
  settemp(0, 0, 1, 1);  // every step leaves the map or stays: only the mountain cools
  EXPECT_EQ(squares[0][0].temp, 1 - 2);  // its band is 1 in a world of one row
}
