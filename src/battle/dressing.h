// Dressing a battleground from its square's terrain: cliffs on mountains,
// traps before a besieged wall, and the ice, rock pillars, trees, plants,
// cell flags of the placed pieces, fire and mist. Each draws from the game
// generator between the two seedings of the battleground, so every battle
// on a square gets the same dressing.
#pragma once
#include <cstdint>

#include "units/fx.h"  // FX_BRIDGE, FX_GATE

// Properties of the pieces the dressing places; the content tables set them
// under names no mod uses.
constexpr int32_t FX_CLIFF = 452;     // a cliff piece: no trap is laid on it
constexpr int32_t FX_ICESHEET = 1262; // a sheet of ice over an ice cell

constexpr int32_t CLIFFTRIES = 1000;  // row draws that look for a cliff apart from the last
constexpr int32_t CLIFFGAP = 5;       // a new cliff starts more rows than this from the last
constexpr int32_t TRAPTRIES = 1000;   // cells tried in all for the traps
constexpr int32_t TRAPKINDS = 5;      // gas, fire, cold, shock, decay

// Enchantment kinds whose level lays that many traps of a kind.
constexpr int32_t ENCH_GASTRAPS = 25;
constexpr int32_t ENCH_FIRETRAPS = 23;
constexpr int32_t ENCH_COLDTRAPS = 24;
constexpr int32_t ENCH_SHOCKTRAPS = 26;
constexpr int32_t ENCH_DECAYTRAPS = 27;

// How thickly a square grows: per thousand cells, pair in percent of trees
// that get a second tree beside them.
struct treedensity {
  int32_t tree, jungletree, bush, rock, marsh, desertplant, drybush, pillar, kelp, cube, voidslime, field;
  int32_t pair;
};

// The densities for a terrain number, the index of its plane (-1 none) and
// the square's ground.
treedensity treedensities(int32_t terrain, int32_t plane, int32_t ground);

// Cliffs across the middle of a mountain battleground, batcliffs of them.
void createcliffs();
// The traps of the square's enchantments before the siege wall.
void createtraps();
// Ice sheets, rock pillars, trees, boulders and plants, the flags the placed
// pieces give their cells, fire and mist.
void dressbattleground();
