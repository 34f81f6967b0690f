// Terrain sprites at start-up: the terrain sprite file must hold a picture for
// every terrain of the table, and terrains whose picture shows nothing are
// marked so that the map view skips them. Also the sprite decoders that turn
// a sprite's compressed pixels into RGBA, which the rules need for that check.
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

// Decode the compressed pixels at data (len bytes from there to the end of
// the file) into a width x height RGBA buffer, rows from the top, zeroed
// first: the run form of sprite files before version 4, and the packed form
// from version 4. 0 when done, -1 when the pixels run past the data.
int32_t UnpackSpriteRuns(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height);
int32_t UnpackSpritePacked(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height);
