// Fires at the month's end, and the seasons with the shrines that hold them.
#include "turn/fireseasons.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "runtime/rng.h"
#include "turn/monthworldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

class FireSeasons : public monthworld {};

// One fire on a forest of the main world; no other square burns, so the
// fire's own draws are the only ones: the neighbour (x, then y) while it
// burns, then the burning-out draw.
TEST_F(FireSeasons, FiresSpreadBurnOutAndWait) {
  constexpr int32_t x = 6, y = 6;
  const struct {
    const char *name;
    int16_t fire;
    bool snow;
    int32_t low, high;  // the burning-out draw lies in low..high-1
    int16_t want;
  } cases[] = {
      {"a fire caught this month only starts burning", FIRE_CAUGHT, false, 0, 100, FIRE_BURNING},
      {"a burning square is destroyed and smoulders", FIRE_BURNING, false, 0, 50, FIRE_SMOULDERING},
      {"a burning square may burn on", FIRE_BURNING, false, 50, 100, FIRE_BURNING},
      {"a smouldering square goes out", FIRE_SMOULDERING, false, 0, 50, 0},
      {"a smouldering square may smoulder on", FIRE_SMOULDERING, false, 50, 100, FIRE_SMOULDERING},
      {"on snow it goes out at 75 %", FIRE_SMOULDERING, true, 50, 75, 0},
      {"and smoulders on above", FIRE_SMOULDERING, true, 75, 100, FIRE_SMOULDERING},
      {"on snow a burning square is destroyed at 75 %", FIRE_BURNING, true, 50, 75, FIRE_SMOULDERING},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(0, 0, MW_W, MW_H, TERR_FOREST);
    squares[x][y].fire = c.fire;
    squares[x][y].spec |= SQ_HOLD;
    if (c.snow) squares[x][y].ground = GR_SNOW;
    const bool burns = c.fire == FIRE_BURNING;
    ASSERT_NE(seedwhere([&] {
                if (burns) {
                  rnd(3);
                  rnd(3);
                }
                const int32_t r = rnd(100);
                return r >= c.low && r < c.high;
              }),
              0u);
    firemonth();
    EXPECT_EQ(squares[x][y].fire, c.want);
    // No army holds a burning square.
    if (c.want == FIRE_BURNING) {
      EXPECT_EQ(squares[x][y].spec & SQ_HOLD, 0u);
    }
    // What a burning square set alight this month waits for the next.
    int32_t caught = 0;
    for (int32_t i = 0; i < MW_W; i++)
      for (int32_t j = 0; j < MW_H; j++)
        if ((i != x || j != y) && squares[i][j].fire != 0) {
          EXPECT_EQ(squares[i][j].fire, FIRE_BURNING);
          caught++;
        }
    EXPECT_LE(caught, burns ? 1 : 0);
  }
}

TEST_F(FireSeasons, SnowAndBareGroundDoNotCatchFire) {
  const struct {
    const char *name;
    int16_t terrain;
    bool snow;
    bool catches;
  } cases[] = {{"forest", TERR_FOREST, false, true},
               {"snowy forest", TERR_FOREST, true, false},
               {"plain", TERR_PLAIN, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(0, 0, MW_W, MW_H, c.terrain);
    if (c.snow)
      for (int32_t i = 0; i < MW_W; i++)
        for (int32_t j = 0; j < MW_H; j++) squares[i][j].ground = GR_SNOW;
    squares[6][6].fire = FIRE_BURNING;
    // The fire reaches a neighbour, not itself, and burns on.
    ASSERT_NE(seedwhere([] {
                const int32_t dx = rnd(3) - 1, dy = rnd(3) - 1;
                return (dx != 0 || dy != 0) && rnd(100) >= 75;
              }),
              0u);
    firemonth();
    int32_t caught = 0;
    for (int32_t i = 0; i < MW_W; i++)
      for (int32_t j = 0; j < MW_H; j++) caught += squares[i][j].fire == FIRE_BURNING && (i != 6 || j != 6);
    EXPECT_EQ(caught, c.catches ? 1 : 0);
  }
}

TEST_F(FireSeasons, ShrinesHoldTheirSeasonsAndTheNewSeasonIsAnnounced) {
  constexpr int16_t TERR_STONEHENGE_ = TERR_STONEHENGE;
  const struct {
    const char *name;
    int16_t season, left;
    int16_t shrine;
    bool active;
    bool lucky;  // the one draw is below 30
    int16_t wantseason, wantleft;
    std::vector<std::string> want;
  } cases[] = {
      {"summer held by Stonehenge", SEASON_SUMMER, 2, TERR_STONEHENGE_, true, true, SEASON_SUMMER, 2,
       {"The summer seems to be hotter and longer than usual this year."}},
      {"held again in its last month", SEASON_SUMMER, 1, TERR_STONEHENGE_, true, true, SEASON_SUMMER, 1,
       {"The summer seems to be hotter and longer than usual this year."}},
      {"autumn held by the Ship Stones", SEASON_AUTUMN, 2, TERR_SHIPSTONES, true, true, SEASON_AUTUMN, 2,
       {"The autumn seems to be longer than usual this year."}},
      {"winter held by the Temple Pyramid", SEASON_WINTER, 1, TERR_TEMPLEPYRAMID, true, true, SEASON_WINTER, 1,
       {"The winter seems to be harsher and longer than usual this year."}},
      {"a shrine not switched on", SEASON_SUMMER, 1, TERR_STONEHENGE_, false, true, SEASON_AUTUMN, 3,
       {"The Autumn is here."}},
      {"another season's shrine", SEASON_SUMMER, 1, TERR_SHIPSTONES, true, true, SEASON_AUTUMN, 3,
       {"The Autumn is here."}},
      {"an unlucky month", SEASON_WINTER, 1, TERR_TEMPLEPYRAMID, true, false, SEASON_SPRING, 3,
       {"The Spring is here."}},
      {"spring is never held", SEASON_SPRING, 1, TERR_STONEHENGE_, true, true, SEASON_SUMMER, 3,
       {"The Summer is here."}},
      {"early in the season", SEASON_SUMMER, 3, TERR_STONEHENGE_, true, true, SEASON_SUMMER, 2, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(4, 4, 1, 1, c.shrine);
    if (c.active) squares[4][4].spec |= SQ_ACTIVE;
    season = c.season;
    seasonleft = c.left;
    ASSERT_NE(seedwhere([&] { return (rnd(100) < SEASON_LONGERCHANCE) == c.lucky; }), 0u);
    const randstate before = rndstate();
    seasonmonth();
    EXPECT_EQ(season, c.wantseason);
    EXPECT_EQ(seasonleft, c.wantleft);
    EXPECT_EQ(news(), c.want);
    EXPECT_EQ(drawssince(before), c.season != SEASON_SPRING && c.left <= 2 ? 1 : 0);
  }
}

// The fires of a month as a walk of every square, rows outermost, would
// make them: the month's fires visit only the squares alight, and must leave
// the same squares, the same holds and the same draws, month after month,
// with fires of every stage, smouldering and caught ones among them, on
// forests, plains, snow and held squares. Only a square burning in full
// spreads and loses its hold; one between caught and burning (from a saved
// game) does neither.
TEST_F(FireSeasons, OnlyTheSquaresAlightAreVisitedAsAWalkOfAllWouldVisitThem) {
  auto walkofall = []() {
    auto clampto = [](int32_t v, int32_t n) { return v < 0 ? 0 : v >= n ? n - 1 : v; };
    auto burnable = [](int32_t x, int32_t y) {
      const int32_t t = squares[x][y].terrain;
      return validterrain(t) && (terraintab[t].spec & TSPEC_BURNABLE);
    };
    for (int32_t y = 0; y < worldh; y++)
      for (int32_t x = 0; x < scanwidth; x++) {
        square &sq = squares[x][y];
        if (sq.fire >= FIRE_BURNING) {
          const int32_t nx = clampto(x + rnd(3) - 1, worldw);
          const int32_t ny = clampto(y + rnd(3) - 1, worldh);
          if (burnable(nx, ny) && squares[nx][ny].fire == 0 && !issnowy(nx, ny)) squares[nx][ny].fire = FIRE_CAUGHT;
        }
        if (sq.fire != FIRE_SMOULDERING && sq.fire != FIRE_BURNING) continue;
        const int32_t c = issnowy(x, y) ? FIRE_OUTCHANCE_SNOW : FIRE_OUTCHANCE;
        if (sq.fire == FIRE_SMOULDERING) {
          if (rnd(100) < c) sq.fire = 0;
        } else if (rnd(100) < c) {
          destroyterrain(-1, x, y);
          squares[x][y].fire = FIRE_SMOULDERING;
        }
      }
    for (int32_t y = 0; y < worldh; y++)
      for (int32_t x = 0; x < scanwidth; x++) {
        square &sq = squares[x][y];
        if (sq.fire == FIRE_CAUGHT) sq.fire = FIRE_BURNING;
        if (sq.fire >= FIRE_BURNING) setholdit(x, y, 0);
      }
  };
  static constexpr int16_t fires[] = {0, 0, 0, 0, FIRE_SMOULDERING, 50, FIRE_CAUGHT, 95, FIRE_BURNING};
  static constexpr int16_t lands[] = {TERR_FOREST, TERR_FOREST, TERR_PLAIN, TERR_ANCIENTFOREST};
  std::vector<std::string> runs;
  for (const bool walk : {true, false}) {
    again();
    seedrnd(6161);
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        square &sq = squares[x][y];
        if (getplane(x, y) != PLANE_SKY && getplane(x, y) != PLANE_VOID)
          sq.terrain = lands[rnd(static_cast<int32_t>(std::size(lands)))];
        sq.fire = fires[rnd(static_cast<int32_t>(std::size(fires)))];
        if (rnd(6) == 0) sq.ground = GR_SNOW;
        if (rnd(4) == 0) sq.spec |= SQ_HOLD;
      }
    for (int32_t m = 0; m < 5; m++) {
      if (walk) walkofall();
      else firemonth();
    }
    std::string s;
    for (int32_t x = 0; x < worldw; x++)
      s.append(reinterpret_cast<const char *>(squares[x]), sizeof(square) * static_cast<size_t>(worldh));
    const randstate r = rndstate();
    s.append(reinterpret_cast<const char *>(&r), sizeof r);
    runs.push_back(s);
  }
  EXPECT_TRUE(runs[0] == runs[1]);
}

}  // namespace
