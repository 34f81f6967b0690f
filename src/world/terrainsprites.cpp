#include "world/terrainsprites.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/log.h"
#include "runtime/settings.h"

uint8_t terrblank[MAXTERRAINS];
void (*resetterrainsprite)(int32_t terrain) = nullptr;

constexpr int64_t TRSHEADER = 12;
constexpr int64_t TRSENTRY = 12;
constexpr uint16_t FIRSTENTRYVERSION = 2;   // 12-byte entries with flags
constexpr uint16_t FIRSTLABELVERSION = 3;   // a label block after the entries
constexpr uint16_t FIRSTPACKEDVERSION = 4;  // packed pixels instead of runs
constexpr uint32_t LABELEND = 0x80000000u;
constexpr uint8_t ENTRY_NOTUSABLE = 2;      // flag bit: this and later sprites are not for use
constexpr int32_t SIDE256 = 256;            // a size byte of 0
constexpr uint16_t PIX_SHADOW = 0xf81f;
constexpr uint8_t SHADOWALPHA = 128;
constexpr uint16_t PIXELKIND3 = 1;          // 5-6-5 colour and an alpha byte
constexpr int32_t RUNROWSTEP = 800;         // run steps of 400 and more move down rows
constexpr uint16_t RUNNOPIXELS = 0xffff;

static uint32_t be16(const uint8_t *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
static uint32_t be32(const uint8_t *p) { return be16(p) << 16 | be16(p + 2); }

// The RGBA of a 5-6-5 pixel: 0 is transparent, 0xF81F a half-transparent shadow.
static void put565(uint8_t *px, uint16_t v, int32_t alpha) {
  if (alpha < 0 && (v == 0 || v == PIX_SHADOW)) {
    px[0] = px[1] = px[2] = 0;
    px[3] = v == 0 ? 0 : SHADOWALPHA;
    return;
  }
  px[0] = static_cast<uint8_t>((v >> 11) << 3);
  px[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
  px[2] = static_cast<uint8_t>((v & 31) << 3);
  px[3] = static_cast<uint8_t>(alpha < 0 ? 255 : alpha);
}

int32_t UnpackSpriteRuns(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height) {
  memset(pixels, 0, static_cast<size_t>(width) * height * 4);
  if (len < 2) return -1;
  const int64_t entries = static_cast<int64_t>(be16(data)) + 1;
  int64_t pos = 2, row = 0, col = 0;
  for (int64_t e = 0; e < entries; e++) {
    if (pos + 4 > len) return -1;
    const int64_t s = be16(data + pos) >> 1;
    const uint32_t count = be16(data + pos + 2);
    pos += 4;
    if (s < RUNROWSTEP / 2) {
      col += s;
    } else {
      const int64_t k = (s + RUNROWSTEP / 2) / RUNROWSTEP;
      row += k;
      col += s - RUNROWSTEP * k;
    }
    if (count == RUNNOPIXELS) continue;
    const int64_t n = static_cast<int64_t>(count) + 1;
    if (pos + 2 * n > len) return -1;
    for (int64_t i = 0; i < n; i++, col++, pos += 2)
      if (row >= 0 && row < height && col >= 0 && col < width)
        put565(pixels + (row * width + col) * 4, static_cast<uint16_t>(be16(data + pos)), -1);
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
  if (pos + 4 > len) return false;
  n = static_cast<int64_t>(data[pos + 1]) << 16 | be16(data + pos + 2);
  pos += 4;
  return true;
}

int32_t UnpackSpritePacked(const uint8_t *data, int64_t len, uint8_t *pixels, int32_t width, int32_t height) {
  memset(pixels, 0, static_cast<size_t>(width) * height * 4);
  if (len < 4) return -1;
  const int64_t bytesper = be16(data) == PIXELKIND3 ? 3 : 2;
  const int64_t runs = be16(data + 2), total = static_cast<int64_t>(width) * height;
  int64_t pos = 4, at = 0;
  for (int64_t r = 0; r < runs; r++) {
    int64_t skip, count;
    if (!readcount(data, len, pos, skip) || !readcount(data, len, pos, count)) return -1;
    if (pos + bytesper * count > len) return -1;
    at += skip;
    for (int64_t i = 0; i < count; i++, at++, pos += bytesper)
      if (at >= 0 && at < total)
        put565(pixels + at * 4, static_cast<uint16_t>(be16(data + pos)), bytesper == 3 ? data[pos + 2] : -1);
  }
  return 0;
}

// 1. The usable sprite count: the label word after the entries may lower it,
// and so does the first entry flagged as not for use.
static int32_t usablesprites(const uint8_t *file, int64_t len) {
  if (textonly) return TRSMAXSPRITES;
  if (!file) fatalexit("STBN: null");
  if (len < TRSHEADER || file[0] != 'T' || file[1] != 'C' || file[2] != 'S') fatalexit("sfs: bad sprite header");
  const int64_t n = be16(file + 4);
  const uint16_t version = static_cast<uint16_t>(be16(file + 6));
  int64_t s = TRSMAXSPRITES;
  if (version >= FIRSTLABELVERSION) {
    const int64_t at = TRSHEADER + TRSENTRY * n;
    if (at + 4 > len) fatalexit("sfs: bad sprite header");
    const uint32_t word = be32(file + at);
    if (!(word & LABELEND)) s = word;
  }
  s = std::min(s, n);
  if (version >= FIRSTENTRYVERSION)
    for (int64_t i = 0; i < s; i++)
      if (TRSHEADER + TRSENTRY * (i + 1) > len || (file[TRSHEADER + TRSENTRY * i + 3] & ENTRY_NOTUSABLE)) s = i;
  return static_cast<int32_t>(s);
}

// 3b-c. Whether sprite i of the file shows nothing at all.
static bool spriteisblank(const uint8_t *file, int64_t len, int32_t i, std::vector<uint8_t> &rgba) {
  if (!file) fatalexit("SpriteIsBlank, weird");
  if (len < TRSHEADER || file[0] != 'T') fatalexit("ISB: bad sprite header");
  const uint16_t version = static_cast<uint16_t>(be16(file + 6));
  if (i >= static_cast<int32_t>(be16(file + 4))) fatalexit("ISB: bad sprnr");
  if (version < FIRSTENTRYVERSION) fatalexit("ISB: use filever. 2");
  const int64_t entry = TRSHEADER + TRSENTRY * i;
  if (entry + TRSENTRY > len) fatalexit("ISB: bad sprnr");
  const uint8_t *e = file + entry;
  const int32_t w = e[0] ? e[0] : SIDE256, h = e[1] ? e[1] : SIDE256;
  const int64_t raw = be32(e + 4), packed = be32(e + 8);
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  int32_t res = -1;
  if (raw != 0) {
    if (raw + 2LL * w * h <= len) {
      for (int64_t k = 0; k < static_cast<int64_t>(w) * h; k++) put565(&rgba[k * 4], static_cast<uint16_t>(be16(file + raw + 2 * k)), -1);
      res = 0;
    }
  } else if (packed != 0 && packed < len) {
    res = version < FIRSTPACKEDVERSION ? UnpackSpriteRuns(file + packed, len - packed, rgba.data(), w, h)
                                       : UnpackSpritePacked(file + packed, len - packed, rgba.data(), w, h);
  } else {
    fatalexit("cst: no data");
  }
  fatalif(res < 0, "ISB: sprite %d runs past the end of the file", i);
  for (size_t k = 0; k < rgba.size(); k += 4)
    if (rgba[k] | rgba[k + 1] | rgba[k + 2]) return false;
  return true;
}

void initterrain(const uint8_t *spritefile, int64_t length) {
  const int32_t usable = usablesprites(spritefile, length);
  // 2. Every terrain starts as drawable.
  memset(terrblank, 0, sizeof terrblank);
  // 3. Check the sprite of every terrain of the table.
  std::vector<uint8_t> rgba;
  countterrains();
  for (int32_t i = 0; i <= terrainlast; i++) {
    if (spriteisblank(spritefile, length, i, rgba)) {
      logdebug2("terr %d is blank\n", i);
      terrblank[i] = 1;
    }
    if (resetterrainsprite) resetterrainsprite(i);
    if (i >= usable) fatalexitf("no terrain sprite for %s\n", terraintab[i].name);
  }
  // 4.
  logdebug1("terrain inited, ht %d, sprs %d\n", terrainlast, usable);
}
