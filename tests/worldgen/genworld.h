// Random main worlds for the world-creation tests: both generators seeded,
// so a seed always gives the same world.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "classes/newgame.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/randommap.h"
#include "worldgen/worldterrains.h"

// The game generator and the system one, which shapes climate borders and
// the direction of mountain ranges.
inline void seedworld(uint32_t seed) {
  seedrnd(seed);
  srand(seed);
}

// Plane 0 of w x h squares as createrandommap leaves it.
inline void makerandommap(int32_t w, int32_t h, uint32_t seed, int16_t society = SOC_DARKAGES) {
  makeworld({});
  mapsetup.society = society;
  northpart = southpart = -1;
  seedworld(seed);
  worldw = w;
  worldh = h;
  createrandommap();
}

// The whole main world of a new game, without the further planes.
inline void makenewworld(int32_t w, int32_t h, uint32_t seed, int16_t society) {
  makeworld({});
  mapsetup.society = society;
  northpart = southpart = -1;
  seedworld(seed);
  newgame(w, h, NEWGAME_MAINONLY);
}

// Sea of any depth.
inline bool seaterrain(int32_t t) { return t == TERR_SEA || t == TERR_SHALLOWSEA || t == TERR_DEEPSEA; }

// The generated world inside its rings: squares BORDER.. of plane 0.
constexpr int32_t RINGS = RANDOMMAP_BORDER / 2;
