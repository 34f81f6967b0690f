// Terrain sprites at start-up: the terrain sprite file must hold a picture for
// every terrain of the table, and terrains whose picture shows nothing are
// marked so that the map view skips them.
#pragma once
#include <cstdint>

#include "world/terrain.h"

constexpr int32_t TRSMAXSPRITES = 999999;  // the usable sprite count when nothing limits it

// 1 where the terrain's sprite has no visible pixel.
extern uint8_t terrblank[MAXTERRAINS];
// The map view's cached sprite value of a terrain, set back to "look again"
// (-2) for every terrain; installed by the map view, empty without one.
extern void (*resetterrainsprite)(int32_t terrain);

// Sets terrainlast and terrblank from the terrain sprite file's bytes, as
// start-up loaded them (none when the file is missing). Problems with the file
// are fatal: "STBN: null", "sfs: bad sprite header", "ISB: bad sprnr", "ISB: use
// filever. 2", "no terrain sprite for %s\n"; in text-only mode the table may be
// longer than the usable sprites, but every sprite is still checked.
void initterrain(const uint8_t *spritefile, int64_t length);
