// Squares a pass acts on, picked out of the map in one read of its squares
// and kept row by row. A pass whose walks each visit the whole map in row
// order but act on few squares reads every square record once this way,
// and its walks read only the few. The picks are taken before the walks
// act: a pass may use them only where nothing it does can make a square it
// left out one it wants.
#pragma once
#include <cstdint>
#include <vector>

#include "world/squares.h"

struct rowpicks {
  std::vector<int16_t> cols[MAPH];  // the picked columns of each row, left to right
};

// Forgets every pick; the rows keep their room for the next month.
inline void clearpicks(rowpicks &picks) {
  for (std::vector<int16_t> &row : picks.cols)
    row.clear();
}

// Picks (x, y); each row's columns are picked from left to right.
inline void addpick(rowpicks &picks, int32_t x, int32_t y) {
  picks.cols[y].push_back(static_cast<int16_t>(x));
}
