// Ground classes of the squares: the kind of ground the map draws under a
// square's terrain, derived from the terrain, the plane and the base
// temperature. The rules read it too (snow, deserts, ports, digging).
#pragma once
#include <cstdint>

#include "worldgen/planes.h"

constexpr int16_t GROUNDCLASSES = 29;  // classes 0..28

// Per plane: its background picture no longer matches its squares' grounds.
extern int32_t bgdirty[MAXPLANES];

// Recomputes the ground class of every square of the rectangle that lies in
// the world; onlyterrain >= 0 limits it to the squares of that terrain.
void calcground(int32_t x, int32_t y, int32_t w, int32_t h, int32_t onlyterrain);
// The class of a hot square from its 3x3 neighbourhood: 2 jungle, 3 savanna, 4 sand.
int16_t hotground(int32_t x, int32_t y);
// Sets one square's class and marks its plane's picture stale when it changed.
void setsqground(int32_t x, int32_t y, int32_t ground);
