#include "world/rowscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/rng.h"

// The picked squares are visited in the order of a walk with the rows
// outermost and the columns rising, whatever columns and rows the picks
// reach: the first and last column, a column beyond a word of 64, the grid's
// last row and column, and nothing at all.
TEST(RowScan, PickedSquaresComeRowByRow) {
  const struct {
    const char *what;
    int32_t w, h, oneinn;  // area picked from; a square in oneinn is picked, 0 none
  } cases[] = {{"a small area, many picks", 70, 12, 3},
               {"the whole grid, few picks", MAPW, MAPH, 500},
               {"every square of a corner", 130, 3, 1},
               {"nothing picked", 200, 40, 0},
               {"an area beyond the grid", MAPW + 5, MAPH + 5, 900}};
  static bool marked[MAPW][MAPH];
  static rowscan s;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    seedrnd(61);
    for (auto &col : marked) {
      for (bool &m : col) m = c.oneinn > 0 && rnd(c.oneinn) == 0;
    }
    rowscanpick(s, c.w, c.h, [](int32_t x, int32_t y) { return marked[x][y]; });
    std::vector<std::pair<int32_t, int32_t>> walked, visited;
    for (int32_t y = 0; y < std::min(c.h, MAPH); y++) {
      for (int32_t x = 0; x < std::min(c.w, MAPW); x++)
        if (marked[x][y]) walked.emplace_back(x, y);
    }
    rowscanvisit(s, [&visited](int32_t x, int32_t y) { visited.emplace_back(x, y); });
    EXPECT_EQ(visited, walked);
    EXPECT_EQ(walked.empty(), c.oneinn == 0);
  }
}
