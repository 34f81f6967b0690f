/*
 * Clears one owner's rampart terrain across the scanned grid.
 */
#include "turn/ramparts.h"

#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"

void fallramparts(int32_t p) {
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      // Negative terrain must be ruled out before it indexes terraintab.
      if (sq.owner != p || sq.terrain < 0 || !(terraintab[sq.terrain].spec & TSPEC_RAMPARTS)) continue;
      sq.terrain = 0;
      setsqowner(x, y, -1);
    }
}
