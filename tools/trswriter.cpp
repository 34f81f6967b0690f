/*
 * Turns sprites into the bytes of a sprite file, high byte first. packtrs reserves the directory,
 * appends the labels, then for each sprite notes the current end of the buffer in its entry and
 * lets packpixels append the picture. packpixels treats the canvas as one long row and writes its
 * drawn pixels through pix565.
 */
#include "trswriter.h"

constexpr uint32_t LABELEND = 0x80000000u;
constexpr uint16_t PIXELKIND2 = 2;  // two bytes per pixel: 5-6-5 colours
constexpr size_t TRSHEADER = 12, TRSENTRY = 12;

uint16_t pix565(uint32_t px) {
  if (px == PX_SHADOW) return PIX565_SHADOW;
  if (!opaque(px)) return 0;
  const uint32_t c = px & 0xffffff;
  if (c == SMOKEFIRE_MARK) return PIX565_SMOKEFIRE;
  if (c == SMOKE_MARK) return PIX565_SMOKE;
  // Keeps the top 5, 6 and 5 bits of the channels: 0xe05a20 gives 28, 22 and 4, packed as 0xe2c4.
  const uint16_t v = static_cast<uint16_t>((c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31));
  // The reserved values move to the next darker green.
  if (v == PIX565_SHADOW || v == PIX565_SMOKEFIRE || v == PIX565_SMOKE) return static_cast<uint16_t>(v + 32);
  // Zero means transparent, so opaque black becomes 1, the darkest blue.
  return v ? v : 1;
}

uint32_t colourof565(uint16_t v) {
  return static_cast<uint32_t>((v >> 11) << 3 << 16 | ((v >> 5) & 63) << 2 << 8 | (v & 31) << 3);
}

static void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

static void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xffff);
}

// A skip or pixel count: one byte, or 0xFF and three bytes.
static void putcount(std::vector<uint8_t> &b, uint32_t n) {
  // 255 takes the long form, since 0xFF marks it: 254 is FE, 255 is FF 00 00 FF and 300 is FF 00
  // 01 2C.
  if (n < 0xff) {
    b.push_back(static_cast<uint8_t>(n));
  } else {
    b.push_back(0xff);
    b.push_back(static_cast<uint8_t>(n >> 16));
    put16(b, n & 0xffff);
  }
}

// Runs of drawn pixels, each after the empty ones it skips, counted over the
// whole picture row by row.
static void packpixels(std::vector<uint8_t> &b, const canvas &c) {
  put16(b, PIXELKIND2);
  // The number of runs is known only after the loop. The place is kept as an index, because b may
  // move as it grows.
  const size_t countat = b.size();
  put16(b, 0);
  uint32_t runs = 0, pos = 0;
  const uint32_t total = static_cast<uint32_t>(c.px.size());
  while (pos < total) {
    uint32_t start = pos;
    while (start < total && c.px[start] == 0) start++;
    if (start == total) break;
    uint32_t end = start;
    while (end < total && c.px[end] != 0) end++;
    putcount(b, start - pos);
    putcount(b, end - start);
    for (uint32_t i = start; i < end; i++) put16(b, pix565(c.px[i]));
    runs++;
    pos = end;
  }
  b[countat] = static_cast<uint8_t>(runs >> 8);
  b[countat + 1] = static_cast<uint8_t>(runs);
}

std::vector<uint8_t> packtrs(const trsfile &f) {
  std::vector<uint8_t> b = {'T', 'C', 'S', 0};
  put16(b, static_cast<uint32_t>(f.sprites.size()));
  put16(b, TRSVERSION);
  put32(b, 0);
  b.resize(TRSHEADER + TRSENTRY * f.sprites.size(), 0);
  for (const trslabel &l : f.labels) {
    put32(b, static_cast<uint32_t>(l.first));
    b.insert(b.end(), l.name.begin(), l.name.end());
    b.push_back(0);
  }
  put32(b, LABELEND);
  for (size_t i = 0; i < f.sprites.size(); i++) {
    const canvas &c = f.sprites[i];
    // Taken anew for each sprite and used up before packpixels, which grows b and can leave this
    // pointer dangling.
    uint8_t *entry = b.data() + TRSHEADER + TRSENTRY * i;
    entry[0] = static_cast<uint8_t>(c.w % TRSMAXSIDE);
    entry[1] = static_cast<uint8_t>(c.h % TRSMAXSIDE);
    const uint32_t at = static_cast<uint32_t>(b.size());
    for (int k = 0; k < 4; k++) entry[8 + k] = static_cast<uint8_t>(at >> (24 - 8 * k));
    packpixels(b, c);
  }
  return b;
}
