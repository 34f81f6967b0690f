// The walk the set-up's plane populations share: every square of one plane's
// rectangle once, column by column, the squares a walk may populate, and the
// strength multiplier they scale their groups by.
#pragma once
#include <algorithm>
#include <cstdint>

#include "classes/players.h"
#include "world/squares.h"
#include "worldgen/planes.h"

// Calls f(x, y) for the squares of plane p that lie on the grid, columns
// outer and rows inner; nothing for a plane outside the table.
template <class F>
void walkplane(int32_t p, F f) {
  if (p < 0 || p > planelast || p >= MAXPLANES) return;
  const plane &pl = planes[p];
  const int64_t x0 = std::max<int64_t>(pl.x0, 0), x1 = std::min<int64_t>(int64_t{pl.x0} + pl.w, MAPW);
  const int64_t y0 = std::max<int64_t>(pl.y0, 0), y1 = std::min<int64_t>(int64_t{pl.y0} + pl.h, MAPH);
  for (int64_t x = x0; x < x1; x++)
    for (int64_t y = y0; y < y1; y++) f(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// At least 1: the smallest group a case that always places something puts down.
inline int32_t atleast1(int32_t v) { return std::max<int32_t>(1, v); }

// True for a square of the grid that a plane's walk may populate: no start
// flag, owned by nobody (a negative owner) or the independents, no units and
// no pending battle.
inline bool openforindependents(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= MAPW || y >= MAPH) return false;
  const square &sq = squares[x][y];
  if (sq.spec & SQ_STARTAREA) return false;
  if (sq.owner >= 0 && sq.owner != PL_INDEPENDENTS) return false;
  return squnits[x][y] == 0;
}
