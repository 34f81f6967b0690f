#include "worldgen/rivers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "genworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/markmap.h"
#include "worldgen/planeterrains.h"

namespace {

constexpr int32_t MARK = 7;

int32_t marked(int32_t mark) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += markmap[x][y] == mark;
  return n;
}

// Walks the marks from beside the source, one orthogonal step at a time,
// and returns where they end; every mark lies on that one path.
std::pair<int32_t, int32_t> walkpath(int32_t sx, int32_t sy, int32_t mark) {
  static uint8_t visited[MAPW][MAPH];
  memset(visited, 0, sizeof visited);
  int32_t x = sx, y = sy, steps = 0;
  for (;;) {
    const int32_t nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    int32_t next = -1, choices = 0;
    for (int32_t k = 0; k < 4; k++)
      if (onmap(nb[k][0], nb[k][1]) && markmap[nb[k][0]][nb[k][1]] == mark && !visited[nb[k][0]][nb[k][1]]) {
        next = k;
        choices++;
      }
    EXPECT_LE(choices, 1) << "the path forks at " << x << "," << y;
    if (next < 0) break;
    x = nb[next][0];
    y = nb[next][1];
    visited[x][y] = 1;
    steps++;
  }
  EXPECT_EQ(steps, marked(mark));
  return {x, y};
}

}  // namespace

TEST(Rivers, PathRunsFromBesideTheSourceToTheTarget) {
  for (uint32_t seed = 1; seed <= 8; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 20, TERR_PLAIN}});
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(4, 10, 25, 12, MARK, RIVER_PLAIN);
    EXPECT_EQ(markmap[4][10], 0);
    EXPECT_EQ(markmap[25][12], MARK);
    EXPECT_EQ(walkpath(4, 10, MARK), std::make_pair(25, 12));
    EXPECT_GE(marked(MARK), 21 + 2);
  }
}

TEST(Rivers, TargetBesideTheSource) {
  const struct {
    int16_t target;
    int32_t marks;
  } cases[] = {{TERR_PLAIN, 1}, {TERR_SHALLOWSEA, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.target);
    makeworld({{12, 12, TERR_PLAIN}});
    squares[6][5].terrain = c.target;
    clearmarkmap();
    seedworld(3);
    mapmarkriver(5, 5, 6, 5, MARK, RIVER_PLAIN);
    EXPECT_EQ(marked(MARK), c.marks);
    EXPECT_EQ(markmap[6][5], c.marks ? MARK : 0);
  }
}

TEST(Rivers, StopsAtWaterWithoutMarkingIt) {
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 20, TERR_PLAIN}});
    paint(20, 0, 10, 20, TERR_SHALLOWSEA);
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(3, 10, 25, 10, MARK, RIVER_PLAIN);
    for (int32_t x = 20; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) ASSERT_NE(markmap[x][y], MARK) << "water marked at " << x << "," << y;
    EXPECT_EQ(walkpath(3, 10, MARK).first, 19);  // it ends beside the water
  }
}

TEST(Rivers, OpenCavesGoRoundTheWalls) {
  // A wall three squares thick with one gap: through it costs hundreds more
  // than the detour.
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{24, 13, TERR_ROCKGROUND}});
    paint(10, 0, 3, 13, TERR_CAVEWALL);
    paint(10, 8, 3, 1, TERR_ROCKGROUND);
    clearmarkmap();
    seedworld(seed);
    mapmarkriver(3, 5, 20, 5, MARK, RIVER_OPENCAVE);
    for (int32_t x = 10; x <= 12; x++)
      for (int32_t y = 0; y < 13; y++) EXPECT_TRUE(markmap[x][y] != MARK || y == 8) << x << "," << y;
    EXPECT_EQ(walkpath(3, 5, MARK), std::make_pair(20, 5));
  }
}

TEST(Rivers, MakeriverLaysRiverAndKeepsTheMarks) {
  makeworld({{30, 20, TERR_PLAIN}});
  paint(0, 15, 30, 5, TERR_SHALLOWSEA);
  clearmarkmap();
  markmap[2][2] = 3;
  markmap[28][1] = 9;
  seedworld(5);
  makeriver(15, 3, 15, 15);
  EXPECT_EQ(markmap[2][2], 3);
  EXPECT_EQ(markmap[28][1], 9);
  EXPECT_EQ(marked(MARK_RIVER), 0);
  int32_t river = 0;
  for (int32_t x = 0; x < 30; x++)
    for (int32_t y = 0; y < 20; y++)
      if (squares[x][y].terrain == TERR_RIVER) {
        river++;
        EXPECT_LT(y, 15);
      }
  EXPECT_GE(river, 11);
  EXPECT_EQ(squares[15][3].terrain, TERR_PLAIN);  // the source stays
  EXPECT_EQ(squares[15][14].terrain, TERR_RIVER);
}

TEST(Rivers, SourceOutsideEveryPlaneIsFatal) {
  makeworld({{10, 10, TERR_PLAIN}});
  EXPECT_DEATH(mapmarkriver(50, 5, 2, 2, MARK, RIVER_PLAIN), "mmr: bad plane");
}
