/*
 * Tests the features of a random main world: sea depth, climate, rivers, random land squares,
 * local temperature and the chances that set a range's direction. The first four tests generate
 * whole worlds and check a rule on the finished squares, so they hold for whatever map a seed
 * gives. The later ones use small flat worlds, or rangechances alone, where the exact result can
 * be told beforehand. Generated worlds have a border of RINGS squares, so the world asked for
 * starts at (RINGS, RINGS).
 */
#include "worldgen/features.h"

#include <gtest/gtest.h>

#include <vector>

#include "genworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

struct worldcase {
  int32_t w, h;
  uint32_t seed;
};
constexpr worldcase worlds[] = {{40, 28, 31}, {50, 36, 32}, {60, 44, 33}, {80, 60, 34}, {80, 60, 35}};

// Land for the water rules: inside the generated world and not sea.
bool innerland(int32_t w, int32_t h, int32_t x, int32_t y) {
  // Here w and h are the size asked for, without the border, so land in the border does not count.
  // The range test must come before the array is read, because landwithin can ask for squares
  // outside that area.
  if (x < RINGS || y < RINGS || x >= RINGS + w || y >= RINGS + h) return false;
  return !seaterrain(squares[x][y].terrain);
}

// Looks at a square block of side 2r + 1, so diagonal neighbours count as near: r = 1 covers 9
// squares and r = 2 covers 25.
bool landwithin(int32_t w, int32_t h, int32_t x, int32_t y, int32_t r) {
  for (int32_t i = x - r; i <= x + r; i++)
    for (int32_t j = y - r; j <= y + r; j++)
      if (innerland(w, h, i, j)) return true;
  return false;
}

// Squares of the plane whose base temperature differs from 25.
std::vector<std::pair<int32_t, int32_t>> changedtemps(int32_t w, int32_t h) {
  // Scans from column 0 and row 0, so it fits only a plane lying at the corner of the map.
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t x = 0; x < w; x++)
    for (int32_t y = 0; y < h; y++)
      if (squares[x][y].temp != 25) out.emplace_back(x, y);
  return out;
}

}  // namespace

TEST(Features, WaterDeepensWithDistanceFromLand) {
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makerandommap(c.w, c.h, c.seed);
    for (int32_t x = RINGS; x < RINGS + c.w; x++)
      for (int32_t y = RINGS; y < RINGS + c.h; y++) {
        const int32_t t = squares[x][y].terrain;
        if (!seaterrain(t)) continue;
        // The nearer distance is tried first, since land within 1 is also within 2. Land
        // diagonally next to the square gives Shallow Sea, land two columns away gives Sea, and
        // land three away gives Deep Sea.
        const int32_t expect = landwithin(c.w, c.h, x, y, 1)   ? TERR_SHALLOWSEA
                               : landwithin(c.w, c.h, x, y, 2) ? TERR_SEA
                                                               : TERR_DEEPSEA;
        ASSERT_EQ(t, expect) << x << "," << y;
      }
  }
}

TEST(Features, ClimateTerrainFollowsTemperature) {
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makerandommap(c.w, c.h, c.seed);
    int32_t tropical = 0;
    for (int32_t x = RINGS; x < RINGS + c.w; x++)
      for (int32_t y = RINGS; y < RINGS + c.h; y++) {
        const int32_t t = squares[x][y].terrain, temp = squares[x][y].temp;
        if (temp >= 50) {
          EXPECT_TRUE(t != TERR_PLAIN && t != TERR_FOREST && t != TERR_ANCIENTFOREST && t != TERR_DEADFOREST &&
                      t != TERR_SHADOWWOOD)
              << x << "," << y << " " << t;
        }
        if (temp <= 0) {
          EXPECT_NE(t, TERR_PLAIN) << x << "," << y;
        }
        // Counted at whatever temperature. It keeps the test from passing on a world where no
        // tropical terrain was made.
        tropical += t == TERR_SAVANNA || t == TERR_JUNGLE;
      }
    EXPECT_GT(tropical, 0);
  }
}

TEST(Features, NoClimateTerrainWithoutNorthAndSouth) {
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makeworld({});
    mapsetup.society = SOC_DARKAGES;
    // Both must be zero before createrandommap runs, so the world is set up step by step here. The
    // check afterwards covers the whole map, border included.
    northpart = southpart = 0;
    seedworld(c.seed);
    worldw = c.w;
    worldh = c.h;
    createrandommap();
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        const int32_t t = squares[x][y].terrain;
        ASSERT_TRUE(t != TERR_SAVANNA && t != TERR_JUNGLE && t != TERR_DESTROYEDJUNGLE && t != TERR_TUNDRA)
            << x << "," << y << " " << t;
      }
  }
  northpart = southpart = -1;
}

TEST(Features, RiversRunToTheSea) {
  int32_t rivers = 0;
  for (const worldcase &c : worlds) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makerandommap(c.w, c.h, c.seed);
    // Every river, as one 4-connected run of River squares, flows into sea.
    std::vector<std::vector<uint8_t>> seen(worldw, std::vector<uint8_t>(worldh, 0));
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (squares[x][y].terrain != TERR_RIVER || seen[x][y]) continue;
        rivers++;
        bool mouth = false;
        // A flood fill with its own stack. Squares are marked as seen when they are pushed, not
        // when they are taken off, so each enters once and the loop ends. Diagonal contact does
        // not join two rivers.
        std::vector<std::pair<int32_t, int32_t>> todo{{x, y}};
        seen[x][y] = 1;
        while (!todo.empty()) {
          const auto [i, j] = todo.back();
          todo.pop_back();
          const int32_t nb[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
          for (const auto &n : nb) {
            if (!onmap(n[0], n[1])) continue;
            const int32_t t = squares[n[0]][n[1]].terrain;
            // One sea square beside any part of the run is enough. It is noted before the River
            // test, because sea itself is never pushed.
            mouth = mouth || seaterrain(t);
            if (t == TERR_RIVER && !seen[n[0]][n[1]]) {
              seen[n[0]][n[1]] = 1;
              todo.emplace_back(n[0], n[1]);
            }
          }
        }
        EXPECT_TRUE(mouth) << "river at " << x << "," << y;
      }
  }
  // Counted over all the worlds together, so a single world may have no river.
  EXPECT_GT(rivers, 0);
}

TEST(Features, RandomLandSquaresOfEachKind) {
  makeworld({{20, 16, TERR_PLAIN}});
  paint(0, 0, 20, 3, TERR_SHALLOWSEA);
  // Rows 8 to 15 become hot, while the land in rows 3 to 7 keeps a temperature below 50. Both
  // kinds of land are therefore there to be found.
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 8; y < 16; y++) squares[x][y].temp = 60;
  squares[5][5].spec |= SQ_FLOODED;
  seedworld(41);
  const struct {
    int32_t kind;
    bool hot, cool;
  } kinds[] = {{LANDLOC_ANY, true, true}, {LANDLOC_COOL, false, true}, {LANDLOC_HOT, true, false}};
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.kind);
    bool sawhot = false, sawcool = false;
    for (int32_t i = 0; i < 300; i++) {
      int32_t x, y;
      randlandloc(k.kind, x, y);
      // The outermost squares are never drawn: a 20 by 16 world allows columns 1 to 18 and rows 1
      // to 14.
      ASSERT_TRUE(x >= 1 && x <= 18 && y >= 1 && y <= 14) << x << "," << y;
      ASSERT_EQ(iswatersq(x, y), 0) << x << "," << y;
      (squares[x][y].temp >= 50 ? sawhot : sawcool) = true;
    }
    // Equality tests both sides. LANDLOC_ANY must have found hot and cool land in its 300 draws,
    // while the other two must not have found the wrong one even once.
    EXPECT_EQ(sawhot, k.hot);
    EXPECT_EQ(sawcool, k.cool);
  }
}

TEST(Features, LocalTemperatureChanges) {
  const struct {
    int16_t terrain;
    int32_t x, y;
    // How many squares change, and by how much each. A volcano warms 9 squares from 25 to 29. The
    // member named squares is reached only through c and does not hide the global array in the
    // test.
    int32_t squares, change;
  } cases[] = {
      {TERR_HILLS, 15, 15, 1, -2},
      {TERR_VOLCANO, 15, 15, 9, 4},
      {TERR_MOUNTAINS, 15, 15, 5, -2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terrain);
    for (uint32_t seed = 1; seed <= 5; seed++) {
      makeworld({{30, 30, TERR_PLAIN}});
      squares[c.x][c.y].terrain = c.terrain;
      seedworld(seed);
      adjtemp();
      const auto changed = changedtemps(30, 30);
      // The count is exact for each seed. Together with the equal change checked below, it shows
      // that no square is changed twice. Position (15, 15) lies far enough from the edge for none
      // of them to be lost.
      ASSERT_EQ(static_cast<int32_t>(changed.size()), c.squares);
      EXPECT_EQ(squares[c.x][c.y].temp, 25 + c.change);
      for (const auto &[x, y] : changed) EXPECT_EQ(squares[x][y].temp, 25 + c.change) << x << "," << y;
    }
  }
}

TEST(Features, ProbesOffTheWorldCountTowardTheWalk) {
  int32_t fewer = 0;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    makeworld({{30, 30, TERR_PLAIN}});
    // From the corner a walk can step off the world. Such a step uses up one of the five without
    // changing a square, so from 1 to 5 squares change, and at least one of the 20 seeds must give
    // fewer than 5.
    squares[0][0].terrain = TERR_MOUNTAINS;
    seedworld(seed);
    adjtemp();
    const auto changed = changedtemps(30, 30);
    ASSERT_GE(changed.size(), 1u);
    ASSERT_LE(changed.size(), 5u);
    EXPECT_EQ(squares[0][0].temp, 23);
    fewer += changed.size() < 5;
  }
  EXPECT_GT(fewer, 0);
}

TEST(Features, TemperatureChangesNeedThePlaneOfTheCorner) {
  makeworld({});
  // An empty world has no plane at its corner, so adjtemp ends the program. EXPECT_DEATH runs the
  // call in a child process, and the test itself goes on.
  EXPECT_DEATH(adjtemp(), "adjtemp: bad pn");
}

// The chances of a range's direction at its draws of the system generator:
// a cosine or sine just below 1 stays below it, so the chance is 99, not 100.
TEST(Features, RangeChancesFollowTheAngle) {
  struct rangecase {
    int32_t draw, p, q;
  };
  // The draw is a share of a full turn of 2^31, and the values fit 10 + 90 * cosine for p and 10 +
  // 90 * sine for q, cut toward zero. A draw of 300000000 is about 50.3 degrees: 10 + 90 * 0.639 =
  // 67.5 gives 67, and 10 + 90 * 0.769 = 79.2 gives 79. The same cut turns a value just above -80
  // into -79.
  const rangecase cases[] = {
      {0, 100, 10},          {10000, 99, 10},   {536870912, 9, 99},  {1073741823, -79, 9},
      {1610612735, 10, -79}, {2147483647, 99, 10}, {300000000, 67, 79},
  };
  for (const rangecase &c : cases) {
    int32_t p = 0, q = 0;
    rangechances(c.draw, p, q);
    EXPECT_EQ(p, c.p) << c.draw;
    EXPECT_EQ(q, c.q) << c.draw;
  }
}
