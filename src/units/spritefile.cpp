#include "units/spritefile.h"

#include <cstring>

#include "runtime/log.h"

constexpr int64_t TRSHEADER = 12;
constexpr int64_t TRSENTRY = 12;       // directory entries of version 2 and up
constexpr int64_t TRSOLDHEADER = 10;
constexpr int64_t TRSOLDENTRY = 10;    // versions 0 and 1
constexpr int32_t FIRSTLABELVERSION = 3;
constexpr uint32_t LABELEND = 0x80000000u;

static uint32_t be16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
static uint32_t be32(const uint8_t *p) { return be16(p) << 16 | be16(p + 2); }

static bool hasmagic(const uint8_t *file, int64_t len) {
  return file && len >= TRSHEADER && file[0] == 'T' && file[1] == 'C' && file[2] == 'S';
}

int32_t readspritelabels(const uint8_t *file, int64_t len, int32_t labels[SPRLABELS], const char *logfmt) {
  memset(labels, 0, sizeof(int32_t) * SPRLABELS);
  if (!hasmagic(file, len)) return -1;
  if (file[7] < FIRSTLABELVERSION) return 0;
  int64_t pos = TRSHEADER + TRSENTRY * be16(file + 4);
  int32_t count = 0;
  for (int32_t i = 1; i < SPRLABELS; i++) {
    if (pos + 4 > len) break;
    const uint32_t value = be32(file + pos);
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

struct sprsize {
  int16_t w, h, drawnh;
};
static sprsize unitsprsizes[MAXUNITSPRITES];
static int32_t unitsprcount;

void setunitspritesizes(const uint8_t *file, int64_t len) {
  unitsprcount = 0;
  if (!hasmagic(file, len)) return;
  const bool old = be16(file + 6) < 2;
  const int64_t start = old ? TRSOLDHEADER : TRSHEADER;
  const int64_t entry = old ? TRSOLDENTRY : TRSENTRY;
  int64_t n = be16(file + 4);
  if (n > MAXUNITSPRITES) n = MAXUNITSPRITES;
  if (start + entry * n > len) n = (len - start) / entry;
  for (int64_t i = 0; i < n; i++) {
    const uint8_t *e = file + start + entry * i;
    // A size byte of 0 stands for 256 pixels.
    const int16_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    unitsprsizes[i] = {w, h, h};
  }
  unitsprcount = static_cast<int32_t>(n);
}

void cachedsprdim(int32_t spr, int32_t *width, int32_t *height, int32_t *drawnheight) {
  sprsize s{0, 0, 0};
  if (spr >= 0 && spr < unitsprcount) s = unitsprsizes[spr];
  if (width) *width = s.w;
  if (height) *height = s.h;
  if (drawnheight) *drawnheight = s.drawnh;
}
