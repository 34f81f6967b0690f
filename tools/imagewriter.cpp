/*
 * Turns painted canvases into pictures and encodes pictures as file contents in memory. A caller
 * gets an image from imageof, or from newimage and putrgba, and hands it to one of three encoders,
 * which read it without changing it. Pixels are held as red, green, blue, alpha with the top row
 * first; the TGA and BMP encoders reorder them to blue, green, red, while the PNG encoder passes
 * them on as they are.
 */
#include "imagewriter.h"

#include <lodepng.h>

constexpr uint8_t TGA_RLETRUECOLOUR = 10;
constexpr uint8_t TGA_TOPFIRST = 0x20;  // descriptor bit: rows stored from the top
constexpr int32_t TGA_MAXPACKET = 128;
constexpr int32_t SHADOWALPHA = 128;

image newimage(int32_t w, int32_t h) {
  image im;
  im.w = w;
  im.h = h;
  im.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  return im;
}

// Replaces the pixel, alpha included, without blending; a position outside the picture is ignored.
void putrgba(image &im, int32_t x, int32_t y, uint32_t c, int32_t alpha) {
  if (x < 0 || y < 0 || x >= im.w || y >= im.h) return;
  uint8_t *p = &im.rgba[(static_cast<size_t>(y) * im.w + x) * 4];
  p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
  p[3] = static_cast<uint8_t>(alpha);
}

image imageof(const canvas &c) {
  image im = newimage(c.w, c.h);
  for (int32_t y = 0; y < c.h; y++)
    for (int32_t x = 0; x < c.w; x++) {
      const uint32_t p = getpx(c, x, y);
      if (opaque(p)) putrgba(im, x, y, p & 0xffffff, 255);
      else if (p == PX_SHADOW) putrgba(im, x, y, 0, SHADOWALPHA);
    }
  return im;
}

static void put16le(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

static void put32le(std::vector<uint8_t> &b, uint32_t v) {
  put16le(b, v & 0xffff);
  put16le(b, v >> 16);
}

// Run-length packets never cross a row, so that readers that decode row by
// row see whole packets.
std::vector<uint8_t> tgafile(const image &im, bool withalpha) {
  const int32_t bpp = withalpha ? 4 : 3;
  std::vector<uint8_t> b = {0, 0, TGA_RLETRUECOLOUR, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16le(b, static_cast<uint32_t>(im.w));
  put16le(b, static_cast<uint32_t>(im.h));
  b.push_back(static_cast<uint8_t>(bpp * 8));
  b.push_back(static_cast<uint8_t>(TGA_TOPFIRST | (withalpha ? 8 : 0)));
  const auto pixel = [&](int32_t x, int32_t y) {
    const uint8_t *p = &im.rgba[(static_cast<size_t>(y) * im.w + x) * 4];
    // Blue ends up in the lowest byte, the order in which emit writes. Without alpha the top byte
    // is 0, so pixels that differ only in alpha still join one run.
    return static_cast<uint32_t>(p[2] | p[1] << 8 | p[0] << 16 | (withalpha ? p[3] << 24 : 0));
  };
  const auto emit = [&](uint32_t v) {
    for (int32_t k = 0; k < bpp; k++) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  for (int32_t y = 0; y < im.h; y++) {
    int32_t x = 0;
    while (x < im.w) {
      int32_t run = 1;
      while (x + run < im.w && run < TGA_MAXPACKET && pixel(x + run, y) == pixel(x, y)) run++;
      if (run >= 2) {
        b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        emit(pixel(x, y));
        x += run;
        continue;
      }
      int32_t lit = 1;
      // A literal packet stops before the next pair of equal pixels, so that the pair can start a
      // run. The row A A A B C C becomes a run of 3 (0x82, A), a literal of 1 (0x00, B) and a run
      // of 2 (0x81, C).
      while (x + lit < im.w && lit < TGA_MAXPACKET &&
             !(x + lit + 1 < im.w && pixel(x + lit, y) == pixel(x + lit + 1, y)))
        lit++;
      b.push_back(static_cast<uint8_t>(lit - 1));
      for (int32_t k = 0; k < lit; k++) emit(pixel(x + k, y));
      x += lit;
    }
  }
  return b;
}

std::vector<uint8_t> bmpfile(const image &im) {
  // At 4 bytes a pixel each row is already a multiple of 4 bytes, as BMP demands, so no padding is
  // written.
  const uint32_t rowbytes = static_cast<uint32_t>(im.w) * 4, size = rowbytes * static_cast<uint32_t>(im.h);
  const uint32_t headers = 14 + 40;
  std::vector<uint8_t> b = {'B', 'M'};
  put32le(b, headers + size);
  put32le(b, 0);
  put32le(b, headers);
  put32le(b, 40);
  put32le(b, static_cast<uint32_t>(im.w));
  put32le(b, static_cast<uint32_t>(im.h));  // positive: rows from the bottom
  put16le(b, 1);
  put16le(b, 32);
  put32le(b, 0);  // no compression
  put32le(b, size);
  put32le(b, 2835), put32le(b, 2835);  // 72 dots per inch
  put32le(b, 0), put32le(b, 0);
  for (int32_t y = im.h - 1; y >= 0; y--)
    for (int32_t x = 0; x < im.w; x++) {
      const uint8_t *p = &im.rgba[(static_cast<size_t>(y) * im.w + x) * 4];
      b.insert(b.end(), {p[2], p[1], p[0], p[3]});
    }
  return b;
}

std::vector<uint8_t> pngfile(const image &im) {
  std::vector<uint8_t> out;
  // An empty result is the sign of failure; a half-written one is never returned.
  if (lodepng::encode(out, im.rgba, static_cast<unsigned>(im.w), static_cast<unsigned>(im.h)) != 0) out.clear();
  return out;
}
