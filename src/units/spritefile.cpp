/*
 * Reads sprite files and unpacks their pictures into four bytes a pixel: red, green, blue and
 * alpha. A file is recognised by its first three letters; the entry table then fills the shared
 * unitsprsizes, and the label table behind it yields frame numbers. Two unpackers handle the two
 * pixel encodings, and both write through putspritepixel. They check the input length before each
 * read and return -1 when data runs out, leaving the pixels drawn so far.
 */
#include "units/spritefile.h"

#include <cstring>

#include "runtime/log.h"

constexpr uint16_t PIX_SHADOW = 0xf81f;
constexpr uint8_t SHADOWALPHA = 128;
constexpr uint16_t PIXELKIND3 = 1;          // 5-6-5 colour and an alpha byte
constexpr int32_t RUNROWSTEP = 800;         // run steps of 400 and more move down rows
constexpr uint16_t RUNNOPIXELS = 0xffff;

bool isspritefile(const uint8_t *file, int64_t len) {
  return file && len >= TRSHEADER && file[0] == 'T' && file[1] == 'C' && file[2] == 'S';
}

int32_t readspritelabels(const uint8_t *file, int64_t len, int32_t labels[SPRLABELS], const char *logfmt) {
  // Cleared even when the file is refused, so unset labels read 0; labels[0] stays 0 because
  // numbering starts at 1.
  memset(labels, 0, sizeof(int32_t) * SPRLABELS);
  if (!isspritefile(file, len)) return -1;
  if (file[7] < FIRSTLABELVERSION) return 0;
  int64_t pos = TRSHEADER + TRSENTRY * readbe16(file + 4);
  int32_t count = 0;
  for (int32_t i = 1; i < SPRLABELS; i++) {
    if (pos + 4 > len) break;
    const uint32_t value = readbe32(file + pos);
    if (value & LABELEND) break;
    pos += 4;
    while (pos < len && file[pos] != 0) pos++;
    pos++;  // the name's terminator
    labels[i] = static_cast<int32_t>(value);
    count++;
    logdebug2(logfmt, i, labels[i]);
  }
  return count;
}

sprsize unitsprsizes[MAXUNITSPRITES];
int32_t unitsprcount;

void setunitspritesizes(const uint8_t *file, int64_t len) {
  // Zeroed first and set again only at the end, so a refused file leaves no sizes counted as
  // valid.
  unitsprcount = 0;
  if (!isspritefile(file, len)) return;
  const bool old = readbe16(file + 6) < FIRSTENTRYVERSION;
  const int64_t start = old ? TRSOLDHEADER : TRSHEADER;
  const int64_t entry = old ? TRSOLDENTRY : TRSENTRY;
  int64_t n = readbe16(file + 4);
  if (n > MAXUNITSPRITES) n = MAXUNITSPRITES;
  // A table cut short by the file's end keeps only its whole entries.
  if (start + entry * n > len) n = (len - start) / entry;
  for (int64_t i = 0; i < n; i++) {
    const uint8_t *e = file + start + entry * i;
    // A size byte of 0 stands for 256 pixels.
    const int16_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    unitsprsizes[i] = {w, h, h};
  }
  unitsprcount = static_cast<int32_t>(n);
}

void putspritepixel(uint8_t *px, uint16_t v, int32_t alpha) {
  // A negative alpha means the pixel brings none of its own. Then 0 is fully transparent and
  // PIX_SHADOW becomes black at alpha 128; with an alpha given, both are ordinary colours.
  if (alpha < 0 && (v == 0 || v == PIX_SHADOW)) {
    px[0] = px[1] = px[2] = 0;
    px[3] = v == 0 ? 0 : SHADOWALPHA;
    return;
  }
  // The 5-6-5 channels are shifted up without filling the low bits, so 0xffff gives 248, 252, 248.
  px[0] = static_cast<uint8_t>((v >> 11) << 3);
  px[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
  px[2] = static_cast<uint8_t>((v & 31) << 3);
  px[3] = static_cast<uint8_t>(alpha < 0 ? 255 : alpha);
}

int32_t UnpackSpriteRuns(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height) {
  memset(pixels, 0, static_cast<size_t>(width) * height * 4);
  if (len < 2) return -1;
  // Stored as one less than the number of entries, so 0 means one entry; pixel counts below work
  // the same way.
  const int64_t entries = static_cast<int64_t>(readbe16(data)) + 1;
  int64_t pos = 2, row = 0, col = 0;
  for (int64_t e = 0; e < entries; e++) {
    if (pos + 4 > len) return -1;
    const int64_t s = readbe16(data + pos) >> 1;
    const uint32_t count = readbe16(data + pos + 2);
    pos += 4;
    if (s < RUNROWSTEP / 2) {
      col += s;
    } else {
      // Rounds to the nearest row so that a step can also go left: 790 gives k = 1 and moves one
      // row down and 10 columns left, 810 one down and 10 right.
      const int64_t k = (s + RUNROWSTEP / 2) / RUNROWSTEP;
      row += k;
      col += s - RUNROWSTEP * k;
    }
    if (count == RUNNOPIXELS) continue;
    const int64_t n = static_cast<int64_t>(count) + 1;
    if (pos + 2 * n > len) return -1;
    // Pixels outside the picture are not drawn but still consumed, which keeps pos and col right
    // for the next run.
    for (int64_t i = 0; i < n; i++, col++, pos += 2)
      if (row >= 0 && row < height && col >= 0 && col < width)
        putspritepixel(pixels + (row * width + col) * 4, static_cast<uint16_t>(readbe16(data + pos)), -1);
  }
  return 0;
}

// A skip or pixel count: one byte, or 0xFF and a 24-bit number.
static bool readcount(const uint8_t *data, int64_t len, int64_t &pos, int64_t &n) {
  if (pos + 1 > len) return false;
  if (data[pos] != 0xff) {
    n = data[pos++];
    return true;
  }
  // The long form is needed from 255 up, as 0xFF itself is the mark: FF 00 00 FF is 255.
  if (pos + 4 > len) return false;
  n = static_cast<int64_t>(data[pos + 1]) << 16 | readbe16(data + pos + 2);
  pos += 4;
  return true;
}

int32_t UnpackSpritePacked(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height) {
  memset(pixels, 0, static_cast<size_t>(width) * height * 4);
  if (len < 4) return -1;
  const int64_t bytesper = readbe16(data) == PIXELKIND3 ? 3 : 2;
  const int64_t runs = readbe16(data + 2), total = static_cast<int64_t>(width) * height;
  int64_t pos = 4, at = 0;
  for (int64_t r = 0; r < runs; r++) {
    int64_t skip, count;
    if (!readcount(data, len, pos, skip) || !readcount(data, len, pos, count)) return -1;
    if (pos + bytesper * count > len) return -1;
    // The position counts through the whole picture, so runs may cross row ends: at width 64,
    // position 70 is row 1, column 6.
    at += skip;
    for (int64_t i = 0; i < count; i++, at++, pos += bytesper)
      if (at >= 0 && at < total)
        putspritepixel(pixels + at * 4, static_cast<uint16_t>(readbe16(data + pos)), bytesper == 3 ? data[pos + 2] : -1);
  }
  return 0;
}
