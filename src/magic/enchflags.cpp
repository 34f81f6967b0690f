/*
 * Rebuilds the enchanted bit of the squares from the table, so a square that loses one of two
 * enchantments stays marked.
 */
#include "magic/enchflags.h"

#include "magic/enchant.h"
#include "world/squares.h"

void updateenchflags() {
  for (int32_t x = 0; x < scanwidth && x < MAPW; x++)
    for (square &sq : squares[x]) sq.spec &= ~SQ_ENCHANTED;
  for (int32_t i = 0; i <= enchlast && i < MAXENCHS; i++) {
    const ench &e = enchs[i];
    if (e.type != 0 && e.x >= 0 && e.x < MAPW && e.y >= 0 && e.y < MAPH) squares[e.x][e.y].spec |= SQ_ENCHANTED;
  }
}
