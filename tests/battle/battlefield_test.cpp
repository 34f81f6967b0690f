#include "battle/battlefield.h"

#include <gtest/gtest.h>

TEST(Battlefield, LookupFindsTheCellThroughTheCache) {
  batwidth = 40;
  for (batsquare &s : battlefield) s = {-1, -1, 0, -1, {}};
  const int32_t u = 4100;  // shares its cache slot with unit 4
  battlefield[12 * BATROWS + 3].unit = 4;
  battlefield[20 * BATROWS + 9].unit = u;
  battlefield[30 * BATROWS + 1].terr = 77;
  int32_t col, row;
  EXPECT_EQ(findbatsquare(4, col, row), 1);
  EXPECT_EQ(col, 12);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(findbatsquare(u, col, row), 1);
  EXPECT_EQ(col, 20);
  EXPECT_EQ(row, 9);
  // A unit that moved is found at its new cell, not at the cached one.
  battlefield[20 * BATROWS + 9].unit = -1;
  battlefield[2 * BATROWS + 19].unit = u;
  EXPECT_EQ(findbatsquare(u, col, row), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 19);
  EXPECT_EQ(findbatsquare(77, col, row), 1);
  EXPECT_EQ(col, 30);
  EXPECT_EQ(row, 1);
  // Only the columns in use count.
  batwidth = 25;
  EXPECT_EQ(findbatsquare(77, col, row), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(findbatsquare(-1, col, row), 0);
}
