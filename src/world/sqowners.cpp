/*
 * Keeps a byte grid of owners in step with the square records, which win whenever it is rebuilt.
 */
#include "world/sqowners.h"

int8_t sqowners[MAPW][MAPH];

void setsqowner(int32_t x, int32_t y, int32_t p) {
  squares[x][y].owner = static_cast<int8_t>(p);
  sqowners[x][y] = static_cast<int8_t>(p);
}

void syncsqowner(int32_t x, int32_t y) { sqowners[x][y] = squares[x][y].owner; }

void syncsqowners() {
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) sqowners[x][y] = squares[x][y].owner;
}

int32_t sqownersmatch() {
  // Compares the whole grid, not just worldw by worldh, and stops at the first difference.
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++)
      if (sqowners[x][y] != squares[x][y].owner) return 0;
  return 1;
}
