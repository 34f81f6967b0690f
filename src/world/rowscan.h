// Squares picked by a test in one pass down the columns, the order in which
// the grid lies in memory, and then visited row by row from the left: a rule
// whose walk keeps the rows outermost (for its draws and its spreading) reads
// every square once at the speed of the memory and visits only those it acts
// on. The test sees the squares as they stand before the visits, so it must
// pick every square the walk could act on.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "world/squares.h"

constexpr int32_t ROWSCANWORDS = (MAPW + 63) / 64;

struct rowscan {
  uint64_t bits[MAPH][ROWSCANWORDS];  // bit x % 64 of word x / 64: square (x, y) picked
  int32_t rows;                       // rows picked from, from row 0
};

// Empties the set, which then picks from rows 0..h-1 (clipped to the grid).
inline void rowscanclear(rowscan &s, int32_t h) {
  s.rows = h < 0 ? 0 : h > MAPH ? MAPH : h;
  memset(s.bits, 0, sizeof s.bits[0] * static_cast<size_t>(s.rows));
}

// Picks one more square; one outside the grid or the set's rows is left out.
inline void rowscanmark(rowscan &s, int32_t x, int32_t y) {
  if (x >= 0 && x < MAPW && y >= 0 && y < s.rows) s.bits[y][x / 64] |= uint64_t{1} << (x % 64);
}

// Adds the picks of another set over the same rows.
inline void rowscanadd(rowscan &s, const rowscan &more) {
  for (int32_t y = 0; y < s.rows && y < more.rows; y++)
    for (int32_t k = 0; k < ROWSCANWORDS; k++) s.bits[y][k] |= more.bits[y][k];
}

// Picks the squares of columns 0..w-1 and rows 0..h-1 (clipped to the grid)
// for which test(x, y) holds, asking column by column, rows rising.
template <typename F>
void rowscanpick(rowscan &s, int32_t w, int32_t h, F test) {
  w = w < 0 ? 0 : w > MAPW ? MAPW : w;
  rowscanclear(s, h);
  for (int32_t x = 0; x < w; x++)
    for (int32_t y = 0; y < s.rows; y++)
      if (test(x, y)) s.bits[y][x / 64] |= uint64_t{1} << (x % 64);
}

// Calls visit(x, y) for each picked square, rows outermost, columns rising.
template <typename F>
void rowscanvisit(const rowscan &s, F visit) {
  for (int32_t y = 0; y < s.rows; y++)
    for (int32_t k = 0; k < ROWSCANWORDS; k++)
      for (uint64_t m = s.bits[y][k]; m != 0; m &= m - 1) visit(k * 64 + std::countr_zero(m), y);
}
