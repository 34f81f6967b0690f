/*
 * Steps through one field of a column's squares, hinting each address.
 */
#include "world/prefetch.h"

#include "world/squares.h"

void prefetchcolumn(int32_t x, int32_t h, size_t offset) {
  if (x < 0 || x >= MAPW || offset >= sizeof(square)) return;
  const char *base = reinterpret_cast<const char *>(&squares[x][0]) + offset;
  // A stride of one whole square stays on the same field; MAPH caps h.
  for (int32_t y = 0; y < h && y < MAPH; y++) __builtin_prefetch(base + static_cast<size_t>(y) * sizeof(square));
}
