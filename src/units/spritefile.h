// What the rules read of a sprite file's bytes: the header, the directory of
// sprite sizes and the label block. The display's sprite-file store loads the
// files; start-up hands the unit sprite file to the rules, which keep only
// the sizes and labels they need.
#pragma once
#include <cstdint>

constexpr int32_t SPRLABELS = 100;        // labels 0..99; label 0 is always 0
constexpr int32_t MAXUNITSPRITES = 32700;

// Reads labels 1..99 of a sprite file into labels (label 0 and the labels
// after the block stay 0), logging each with logfmt at debug level 2. A file
// of version below 3 has no labels. Returns the number read, or -1 when the
// bytes do not begin with the sprite file magic.
int32_t readspritelabels(const uint8_t *file, int64_t len, int32_t labels[SPRLABELS], const char *logfmt);

// Keeps the size of every sprite of the unit sprite file from its directory.
void setunitspritesizes(const uint8_t *file, int64_t len);
// Width, height and drawn height in pixels of a unit sprite; 0, 0, 0 for a
// negative sprite or one the file does not hold.
void cachedsprdim(int32_t spr, int32_t *width, int32_t *height, int32_t *drawnheight);
