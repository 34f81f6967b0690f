#include "world/domground.h"

#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"

constexpr int16_t GR_VOIDGROUND = 23;
constexpr int16_t GR_BLACKWATER = 24;

// Grounds a crossing never takes from its surroundings: water of every
// kind, ice and lava.
static bool canprevail(int32_t g) { return !(g >= 11 && g <= 14) && g != GR_LAVA && g != GR_BLACKWATER; }

// The terrains that carry a way over water.
static bool iscrossing(int32_t t) {
  switch (t) {
    case 48: case 49: case 168: case 169: case 280: case 281: return true;
    default: return false;
  }
}

int32_t dominantground(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return GR_VOIDGROUND;
  const int32_t own = squares[x][y].ground < 0 ? GR_VOIDGROUND : squares[x][y].ground;
  if (!terrainhas(t, TSPEC_PORT)) return own;
  const bool snowy = issnowy(x, y) != 0;
  if (iscrossing(t) && snowy) return GR_SNOW;
  int32_t count[GROUNDCLASSES] = {};
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++) {
      if (!onmap(i, j)) continue;
      const int16_t g = squares[i][j].ground;
      if (g >= 0 && g < GROUNDCLASSES) count[g]++;
    }
  if (snowy) count[GR_SNOW]++;
  // The most frequent land ground, the lower class on a tie; plain grass
  // when no land lies around.
  int32_t best = 0;
  for (int32_t g = 0; g < GROUNDCLASSES; g++)
    if (canprevail(g) && count[g] > count[best]) best = g;
  return best;
}
