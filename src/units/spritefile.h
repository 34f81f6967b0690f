// What the rules read of a sprite file's bytes: the header, the directory of
// sprite sizes, the label block and the compressed pixels. The display's
// sprite-file store loads the files; start-up hands the unit sprite file to
// the rules, which keep only the sizes and labels they need, and the terrain
// sprite file, whose pictures they check.
#pragma once
#include <cstdint>

constexpr int32_t SPRLABELS = 100;        // labels 0..99; label 0 is always 0
constexpr int32_t MAXUNITSPRITES = 32700;

// The layout: big-endian numbers; a header, then one directory entry per
// sprite, then from version 3 a block of labels.
constexpr int64_t TRSHEADER = 12;
constexpr int64_t TRSENTRY = 12;       // directory entries of version 2 and up
constexpr int64_t TRSOLDHEADER = 10;
constexpr int64_t TRSOLDENTRY = 10;    // versions 0 and 1
constexpr uint16_t FIRSTENTRYVERSION = 2;   // 12-byte entries with flags
constexpr uint16_t FIRSTLABELVERSION = 3;   // a label block after the entries
constexpr uint16_t FIRSTPACKEDVERSION = 4;  // packed pixels instead of runs
constexpr uint32_t LABELEND = 0x80000000u;

inline uint32_t readbe16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline uint32_t readbe32(const uint8_t *p) { return readbe16(p) << 16 | readbe16(p + 2); }

// Do the bytes begin with a sprite file's header.
bool isspritefile(const uint8_t *file, int64_t len);

// Reads labels 1..99 of a sprite file into labels (label 0 and the labels
// after the block stay 0), logging each with logfmt at debug level 2. A file
// of version below 3 has no labels. Returns the number read, or -1 when the
// bytes do not begin with the sprite file magic.
int32_t readspritelabels(const uint8_t *file, int64_t len, int32_t labels[SPRLABELS], const char *logfmt);

// The size of each sprite of the unit sprite file, kept from its directory,
// and the number of sprites it holds.
struct sprsize {
  int16_t w, h, drawnh;
};
extern sprsize unitsprsizes[MAXUNITSPRITES];
extern int32_t unitsprcount;

// Keeps the size of every sprite of the unit sprite file from its directory.
void setunitspritesizes(const uint8_t *file, int64_t len);
// Width, height and drawn height in pixels of a unit sprite; 0, 0, 0 for a
// negative sprite or one the file does not hold. The footprint rules ask it
// for every unit they place, so it is read here.
inline void cachedsprdim(int32_t spr, int32_t *width, int32_t *height, int32_t *drawnheight) {
  sprsize s{0, 0, 0};
  if (spr >= 0 && spr < unitsprcount) s = unitsprsizes[spr];
  if (width) *width = s.w;
  if (height) *height = s.h;
  if (drawnheight) *drawnheight = s.drawnh;
}

// Writes the RGBA of a 5-6-5 pixel. With alpha below 0 the pixel is opaque,
// except 0 (transparent) and 0xF81F (a half-transparent shadow).
void putspritepixel(uint8_t *px, uint16_t v, int32_t alpha);
// Decode the compressed pixels at data (len bytes from there to the end of
// the file) into a width x height RGBA buffer, rows from the top, zeroed
// first: the run form of sprite files before version 4, and the packed form
// from version 4. 0 when done, -1 when the pixels run past the data.
int32_t UnpackSpriteRuns(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height);
int32_t UnpackSpritePacked(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height);
