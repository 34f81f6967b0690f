#include "battle/battlefield.h"

#include <array>

batsquare battlefield[MAXBATWIDTH * BATROWS];
int32_t batwidth = 0;

struct batposslot {
  int32_t unit;
  int16_t col, row;
};
static std::array<batposslot, BATPOSCACHE> batposcache = [] {
  std::array<batposslot, BATPOSCACHE> c;
  c.fill({-1, -1, -1});
  return c;
}();

static const batsquare *batcell(int32_t col, int32_t row) {
  if (col < 0 || row < 0 || col >= batwidth || row >= BATROWS) return nullptr;
  return &battlefield[col * BATROWS + row];
}

// The first cell in row order whose layer holds the unit.
static bool scanbattlefield(int32_t unr, int32_t batsquare::*layer, int32_t &col, int32_t &row) {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (battlefield[c * BATROWS + r].*layer == unr) {
        col = c;
        row = r;
        return true;
      }
  return false;
}

int32_t findbatsquare(int32_t unr, int32_t &col, int32_t &row) {
  col = row = -1;
  if (unr < 0) return 0;
  batposslot &slot = batposcache[unr & (BATPOSCACHE - 1)];
  const batsquare *cached = batcell(slot.col, slot.row);
  if (slot.unit == unr && cached && cached->unit == unr) {
    col = slot.col;
    row = slot.row;
    return 1;
  }
  if (scanbattlefield(unr, &batsquare::unit, col, row)) {
    slot = {unr, static_cast<int16_t>(col), static_cast<int16_t>(row)};
    return 1;
  }
  return scanbattlefield(unr, &batsquare::terr, col, row) ? 1 : 0;
}
