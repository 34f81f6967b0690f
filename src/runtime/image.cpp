#include "runtime/image.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "runtime/fileutil.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/platform.h"

imagecacheentry imagecache[IMAGECACHE_SIZE];
int32_t imagecachelast = -1;
static platformsem *imagecachelock = nullptr;

constexpr int SGI_HEADER = 512;
constexpr int SGI_FIELDS = 12;  // the header bytes that sgiinfo reads
constexpr int SGI_MAGIC = 474;
constexpr int TGA_HEADER = 18;
constexpr int TGA_MINFILE = 21;
constexpr int TGA_PLAIN = 2;
constexpr int TGA_RLE = 10;
constexpr int TGA_32BIT = 3200;  // added to the image type of 32-bit pictures
constexpr int PNG_MINFILE = 25;
constexpr int PNG_IHDREND = 24;  // signature, chunk length and type, width, height
// Deflate turns one byte into at most 1,032 (two 1-bit codes for a copy of 258
// bytes), so a PNG file cannot hold more rows than that lets its bytes unpack.
constexpr int64_t DEFLATE_MAXRATIO = 1032;
constexpr int TGA_MAXPACKET = 128;  // pixels of one run-length packet
constexpr unsigned LASTPNGERROR = 115;
constexpr uint8_t pngsignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

static int32_t be16(const uint8_t *p) { return p[0] << 8 | p[1]; }
static uint32_t be32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
static int32_t le16(const uint8_t *p) { return p[0] | p[1] << 8; }

static int64_t pixelcount(int32_t w, int32_t h) { return w > 0 && h > 0 ? static_cast<int64_t>(w) * h : 0; }

static uint8_t *newpixels(int32_t w, int32_t h) { return static_cast<uint8_t *>(mymalloc(pixelcount(w, h) * 4)); }

// The size checks made before a picture's buffer is allocated: a header can
// claim any size, and the data that would prove it comes only later.
constexpr int PICTURE_FITS = 0;
constexpr int PICTURE_SHORT = -1;  // the file cannot hold that many pixels
constexpr int PICTURE_HUGE = -2;   // more pixels than MAXIMAGEPIXELS

// Whether a picture of w x h pixels, whose data needs at least `needed` bytes
// of the file, may be decoded from a file of len bytes. A refusal is a warning
// naming the file.
static int checkpicturesize(const char *path, int64_t w, int64_t h, int64_t len, int64_t needed) {
  if (len < needed) {
    logwarning("picture '%s' refused: %lld x %lld pixels need at least %lld bytes, the file has %lld\n", path,
               static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(needed),
               static_cast<long long>(len));
    return PICTURE_SHORT;
  }
  // Each side alone first, so that the product cannot overflow.
  if (w > MAXIMAGEPIXELS || h > MAXIMAGEPIXELS || w * h > MAXIMAGEPIXELS) {
    logwarning("picture '%s' refused: %lld x %lld pixels are more than the %lld a picture may have\n", path,
               static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(MAXIMAGEPIXELS));
    return PICTURE_HUGE;
  }
  return PICTURE_FITS;
}

// ---- alpha modes ----

// Modes 10 to 29 act as the mode 10 or 20 lower.
static int32_t foldmode(int32_t mode) { return mode >= 10 && mode <= 29 ? mode % 10 : mode; }

static bool ismagenta(const uint8_t *p) { return p[0] >= 248 && p[1] == 0 && p[2] >= 248; }
static bool isnearblack(const uint8_t *p) { return p[0] <= 1 && p[1] <= 1 && p[2] <= 1 && p[3] == 255; }
static bool isblackshadow(const uint8_t *p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] >= 100 && p[3] <= 155;
}

template <typename F>
static void eachpixel(uint8_t *pixels, int32_t w, int32_t h, F f) {
  const int64_t n = pixelcount(w, h);
  for (int64_t i = 0; i < n; i++) f(pixels + 4 * i);
}

// Row 0 is the bottom row.
template <typename F>
static void eachpixelat(uint8_t *pixels, int32_t w, int32_t h, F f) {
  for (int32_t row = 0; row < h; row++)
    for (int32_t x = 0; x < w; x++) f(pixels + 4 * (static_cast<int64_t>(row) * w + x), x, row);
}

static uint8_t clampbyte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

static void scalebyte(uint8_t *v, double factor) { *v = static_cast<uint8_t>(*v * factor); }

static double wave(int32_t phase) { return sin(2 * std::numbers::pi * (phase % 100) / 100.0); }

// Keying kinds of stage 1; every mode without its own keys black and magenta.
static int32_t keyingkind(int32_t b) {
  switch (b) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 32:
    case 33:
      return b;
    default:
      return 4;
  }
}

void applyalphamode(uint8_t *pixels, int32_t w, int32_t h, int32_t mode) {
  const int32_t b = foldmode(mode);
  if (b == 6) return;
  switch (keyingkind(b)) {
    case 0:
      eachpixel(pixels, w, h, [](uint8_t *p) { p[3] = 255; });
      break;
    case 1:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) p[3] = 0;
      });
      break;
    case 2:
      eachpixel(pixels, w, h, [](uint8_t *p) { p[3] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3); });
      break;
    case 3:
      eachpixel(pixels, w, h, [](uint8_t *p) { p[3] = static_cast<uint8_t>(255 - (p[0] + p[1] + p[2]) / 3); });
      break;
    case 8:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        p[3] = static_cast<uint8_t>(255 - (p[0] + p[1] + p[2]) / 3);
        p[0] = p[1] = p[2] = 0;
      });
      break;
    case 32:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (isnearblack(p)) p[3] = 0;
      });
      break;
    default:
      // The magenta key is a half-transparent shadow; black is see-through.
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (ismagenta(p) && p[3] == 255) {
          p[0] = p[1] = p[2] = 0;
          p[3] = 128;
        } else if (isnearblack(p)) {
          p[3] = 0;
        }
      });
      break;
  }
  alphafilter(pixels, w, h, mode);
}

// Mode 34: a soft edge, computed over the alpha as it was before.
static void outlinefilter(uint8_t *pixels, int32_t w, int32_t h) {
  constexpr int REACH = 3;
  const int64_t n = pixelcount(w, h);
  auto *alpha = static_cast<uint8_t *>(mymalloc(n));
  for (int64_t i = 0; i < n; i++) alpha[i] = pixels[4 * i + 3];
  eachpixelat(pixels, w, h, [&](uint8_t *p, int32_t x, int32_t row) {
    if (p[3] == 0) return;
    int32_t nearest = -1;  // squared distance
    for (int32_t dy = -REACH; dy <= REACH; dy++)
      for (int32_t dx = -REACH; dx <= REACH; dx++) {
        const int32_t xx = x + dx, yy = row + dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h || alpha[static_cast<int64_t>(yy) * w + xx] != 0) continue;
        const int32_t d2 = dx * dx + dy * dy;
        if (nearest < 0 || d2 < nearest) nearest = d2;
      }
    if (nearest < 0 || nearest > REACH * REACH) {
      p[3] = 70;
      for (int c = 0; c < 3; c++) p[c] = static_cast<uint8_t>(p[c] / 3);
    } else {
      const double d = sqrt(static_cast<double>(nearest));
      p[3] = static_cast<uint8_t>(std::max(70, static_cast<int32_t>(255 - 250 * fabs(2 - d))));
    }
  });
  myfree(alpha);
}

void alphafilter(uint8_t *pixels, int32_t w, int32_t h, int32_t mode) {
  const int32_t b = foldmode(mode);
  // L is the luminance in hundredths; t scales a quarter of it by 5243/65536.
  auto luminance = [](const uint8_t *p) { return 35 * p[0] + 50 * p[1] + 15 * p[2] + 50; };
  auto scaled = [&](const uint8_t *p) { return luminance(p) / 4 * 5243; };
  switch (b) {
    case 5:
      eachpixel(pixels, w, h, [&](uint8_t *p) { p[0] = p[1] = p[2] = clampbyte(luminance(p) / 100); });
      return;
    case 7:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        for (int c = 0; c < 3; c++) p[c] = p[c] >= 128 ? 255 : static_cast<uint8_t>(p[c] * 2);
      });
      return;
    case 9:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (p[3] != 0) p[0] = p[1] = p[2] = 255;
      });
      return;
    case 30:
      eachpixel(pixels, w, h, [&](uint8_t *p) { p[0] = p[1] = p[2] = clampbyte((scaled(p) >> 16) & 2046); });
      return;
    case 31:
      eachpixel(pixels, w, h, [&](uint8_t *p) {
        const int32_t base = scaled(p) >> 18;
        for (int c = 0; c < 3; c++) p[c] = clampbyte(base + p[c] / 2);
      });
      return;
    case 32:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (ismagenta(p) || isblackshadow(p)) p[3] = 0;
      });
      return;
    case 33:
      // Only the shadow stays.
      eachpixel(pixels, w, h, [](uint8_t *p) {
        if (!isblackshadow(p) && !ismagenta(p)) p[3] = 0;
      });
      return;
    case 34:
      outlinefilter(pixels, w, h);
      return;
    case 35:
      eachpixel(pixels, w, h, [](uint8_t *p) {
        const int32_t floor = 50 + rand() % 100;
        for (int c = 0; c < 2; c++) p[c] = clampbyte(std::max(p[c] * 3 / 2, floor));
        p[2] = p[2] < 59 ? 176 : clampbyte(3 * p[2]);
      });
      return;
    default:
      break;
  }
  if (b >= 100 && b <= 199) {
    // Dissolve: more of the picture goes the higher the mode and the row.
    const int32_t base = (((b * 125 - 12500) >> 2) & 16383) / 25 - 25;
    eachpixelat(pixels, w, h, [&](uint8_t *p, int32_t, int32_t row) {
      if (rand() % 100 < base + 50 * row / h) p[3] = 0;
    });
  } else if (b >= 200 && b <= 299) {
    eachpixelat(pixels, w, h, [&](uint8_t *p, int32_t x, int32_t row) {
      const double s = wave(x + b - 200 + 2 * row);
      scalebyte(&p[0], 0.8 + 0.2 * s);
      scalebyte(&p[1], 0.8 + 0.2 * s);
      scalebyte(&p[2], 0.95 + 0.05 * s);
    });
  } else if (b >= 300 && b <= 399) {
    eachpixelat(pixels, w, h, [&](uint8_t *p, int32_t x, int32_t row) {
      const int32_t u = x + b - 200;
      for (int c = 0; c < 3; c++) scalebyte(&p[c], 0.75 + 0.25 * wave(u + (c + 1) * row));
    });
  }
}

// Pictures with alpha of their own are only filtered; the others are keyed
// first, unless the mode is 0.
static void applyalpharule(uint8_t *pixels, int32_t w, int32_t h, int32_t mode, bool ownalpha) {
  if (ownalpha) {
    const int64_t n = pixelcount(w, h);
    for (int64_t i = 0; i < n; i++)
      if (pixels[4 * i + 3] != 255) {
        alphafilter(pixels, w, h, mode);
        return;
      }
  }
  if (mode != 0) applyalphamode(pixels, w, h, mode);
}

// ---- buffer operations ----

void flipimage(uint8_t *pixels, int32_t w, int32_t h) {
  if (w <= 0 || h < 2) return;
  const int64_t rowbytes = static_cast<int64_t>(w) * 4;
  auto *row = static_cast<uint8_t *>(mymalloc(rowbytes));
  for (int32_t i = 0; i < h / 2; i++) {
    uint8_t *a = pixels + i * rowbytes;
    uint8_t *b = pixels + (h - 1 - i) * rowbytes;
    memcpy(row, a, static_cast<size_t>(rowbytes));
    memcpy(a, b, static_cast<size_t>(rowbytes));
    memcpy(b, row, static_cast<size_t>(rowbytes));
  }
  myfree(row);
}

void halveimage(uint8_t *pixels, int32_t w, int32_t h) {
  if (w < 2 || h < 2) return;
  const int32_t nw = w / 2, nh = h / 2;
  // Each output pixel lies at or before the first of its inputs, and every
  // later output reads only later inputs, so the halving can work in place.
  for (int32_t y = 0; y < nh; y++)
    for (int32_t x = 0; x < nw; x++) {
      const uint8_t *block[4];
      for (int k = 0; k < 4; k++) block[k] = pixels + 4 * ((static_cast<int64_t>(2 * y + k / 2)) * w + 2 * x + k % 2);
      int32_t visible = 0, alphasum = 0, sum[3] = {0, 0, 0};
      for (const uint8_t *q : block) {
        alphasum += q[3];
        if (q[3] == 0) continue;
        visible++;
        for (int c = 0; c < 3; c++) sum[c] += q[c];
      }
      uint8_t *out = pixels + 4 * (static_cast<int64_t>(y) * nw + x);
      for (int c = 0; c < 3; c++) out[c] = visible ? static_cast<uint8_t>((sum[c] + visible / 2) / visible) : 128;
      out[3] = static_cast<uint8_t>((alphasum + 2) / 4);
    }
}

void halveimagetofit(uint8_t *pixels, int32_t *w, int32_t *h, int32_t maxsize) {
  if (maxsize <= 0) return;
  while ((*w > maxsize || *h > maxsize) && *w >= 2 && *h >= 2) {
    halveimage(pixels, *w, *h);
    *w /= 2;
    *h /= 2;
  }
}

// ---- SGI ----

int32_t sgiinfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h, int32_t *storage) {
  if (len < SGI_FIELDS) {
    logdebug2("Too small for sgi pic\n");
    return -1;
  }
  const int32_t magic = be16(data);
  if (magic != SGI_MAGIC) {
    logdebug2("Not a sgi pic, %d\n", magic);
    return -1;
  }
  const int32_t compression = data[2], bpc = data[3], dim = be16(data + 4);
  const int32_t width = be16(data + 6), height = be16(data + 8), channels = be16(data + 10);
  if (compression > 1) {
    logdebug1("sgi: unknown compression %d\n", compression);
    return -2;
  }
  if (bpc != 1) {
    logdebug1("sgi: bad bpc %d\n", bpc);
    return -2;
  }
  if (dim != 3) {
    logdebug1("sgi: bad dim %d\n", dim);
    return -2;
  }
  if (width == 0 || height == 0) {
    logdebug1("sgi: empty pic\n");
    return -2;
  }
  if (channels != 3 && channels != 4) {
    logdebug1("sgi: channels %d\n", channels);
    return -2;
  }
  *w = width;
  *h = height;
  *storage = compression;
  return channels;
}

// One run-length row of one channel into every fourth byte of dst.
static void sgirlerow(const uint8_t *data, int64_t len, uint32_t offset, uint8_t *dst, int32_t w) {
  if (offset >> 24 >= 128 || offset >= len) fatalexit("SGI: bad offs");
  int64_t p = offset;
  int32_t x = 0;
  for (;;) {
    if (p >= len) fatalexit("SGI: bad data");
    const int32_t c = data[p++];
    const int32_t count = c & 127;
    if (c == 0) return;
    if (c & 128) {
      if (x + count > w || p + count > len) fatalexit("SGI: bad data");
      for (int32_t i = 0; i < count; i++) dst[4 * (x + i)] = data[p + i];
      p += count;
    } else {
      if (x + count > w) fatalexit("SGI: bad run");
      if (p >= len) fatalexit("SGI: bad data");
      const uint8_t v = data[p++];
      for (int32_t i = 0; i < count; i++) dst[4 * (x + i)] = v;
    }
    x += count;
  }
}

// The bytes an SGI file needs for its picture: plain data holds every byte of
// every channel, run-length data at least the start offset of each channel's
// rows (a row may end at once and stay black).
static int64_t sgineeds(int32_t w, int32_t h, int32_t channels, int32_t storage) {
  if (storage == 0) return SGI_HEADER + pixelcount(w, h) * channels;
  return SGI_HEADER + static_cast<int64_t>(channels) * h * 4;
}

// Channels are stored one after the other, each row by row from the bottom,
// which is already the buffer's row order. The file holds what sgineeds asks.
static void sgi2rgba32(const uint8_t *data, int64_t len, int32_t w, int32_t h, int32_t channels, int32_t storage,
                       uint8_t *out) {
  const int64_t rowbytes = static_cast<int64_t>(w) * 4;
  if (storage == 0) {
    for (int32_t c = 0; c < channels; c++)
      for (int32_t row = 0; row < h; row++) {
        const uint8_t *src = data + SGI_HEADER + (static_cast<int64_t>(c) * h + row) * w;
        uint8_t *dst = out + row * rowbytes + c;
        for (int32_t x = 0; x < w; x++) dst[4 * x] = src[x];
      }
    return;
  }
  for (int32_t c = 0; c < channels; c++)
    for (int32_t row = 0; row < h; row++) {
      const uint32_t offset = be32(data + SGI_HEADER + 4 * (static_cast<int64_t>(c) * h + row));
      sgirlerow(data, len, offset, out + row * rowbytes + c, w);
    }
}

static uint8_t *decodesgi(const uint8_t *data, int64_t len, const char *path, int32_t w, int32_t h, int32_t channels,
                          int32_t storage, int32_t alphamode) {
  logdebug2("SGI %dx%dx%d compr%d\n", w, h, channels, storage);
  const int fits = checkpicturesize(path, w, h, len, sgineeds(w, h, channels, storage));
  if (fits != PICTURE_FITS) {
    if (fits == PICTURE_SHORT) logdebug1("***** SGI data truncated\n");
    logdebug1("*** reading SGI failed %s\n", path);
    return nullptr;
  }
  uint8_t *pixels = newpixels(w, h);
  // Rows cut short by their run-length data stay black.
  memset(pixels, 0, static_cast<size_t>(pixelcount(w, h) * 4));
  sgi2rgba32(data, len, w, h, channels, storage, pixels);
  if (channels == 4) {
    alphafilter(pixels, w, h, alphamode);
  } else {
    eachpixel(pixels, w, h, [](uint8_t *p) { p[3] = 255; });
    if (alphamode != 0) applyalphamode(pixels, w, h, alphamode);
  }
  return pixels;
}

// ---- TGA ----

int32_t tgainfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h, const uint8_t **pixeldata,
                int32_t *bottomup) {
  if (len < TGA_HEADER) {
    logdebug1("tgainfo: file too short\n");
    return -1;
  }
  if (data[1] == 1) {
    logdebug1("tgainfo: col info not supported\n");
    return -1;
  }
  if (data[1] > 1) {
    logdebug2("tgainfo: no tga\n");
    return -1;
  }
  const int32_t type = data[2];
  if (type != TGA_PLAIN && type != TGA_RLE) {
    logdebug1("tgainfo: unsup tga type\n");
    return -1;
  }
  const int32_t width = le16(data + 12), height = le16(data + 14);
  // A picture without pixels is no picture either.
  if (width == 0 || height == 0 || width > TGA_MAXSIDE || height > TGA_MAXSIDE) {
    logdebug1("tgainfo: bad size w%d h%d\n", width, height);
    return -1;
  }
  const int32_t bits = data[16];
  if (bits != 24 && bits != 32) {
    logdebug1("tgainfo: not 24/32-bit\n");
    return -1;
  }
  // The image id comes before the pixels.
  if (len < TGA_HEADER + data[0]) {
    logdebug1("tgainfo: file too short\n");
    return -1;
  }
  *w = width;
  *h = height;
  *pixeldata = data + TGA_HEADER + data[0];
  *bottomup = (data[17] & 32) ? 0 : 1;
  return bits == 32 ? type + TGA_32BIT : type;
}

// B, G, R (, A) into R, G, B, A; pixels without alpha are opaque.
static void bgr2rgba(const uint8_t *src, uint8_t *dst, int64_t count, int32_t bytes) {
  if (bytes == 4) {
    for (int64_t i = 0; i < count; i++, src += 4, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
    }
  } else {
    for (int64_t i = 0; i < count; i++, src += 3, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}

// False when the file ends before the picture does.
static bool tgarle(const uint8_t *src, const uint8_t *end, int32_t bytes, uint8_t *out, int64_t n) {
  int64_t i = 0;
  while (i < n) {
    if (src >= end) return false;
    const int32_t header = *src++;
    const int64_t count = std::min<int64_t>((header & 127) + 1, n - i);
    if (header & 128) {
      if (end - src < bytes) return false;
      bgr2rgba(src, out + 4 * i, 1, bytes);
      for (int64_t k = 1; k < count; k++) memcpy(out + 4 * (i + k), out + 4 * i, 4);
      src += bytes;
    } else {
      if (end - src < count * bytes) return false;
      bgr2rgba(src, out + 4 * i, count, bytes);
      src += count * bytes;
    }
    i += count;
  }
  return true;
}

static uint8_t *decodetga(const uint8_t *data, int64_t len, const char *path, int32_t code, int32_t w, int32_t h,
                          const uint8_t *src, int32_t bottomup, int32_t alphamode) {
  logdebug2("tga2rgba32 alphamode %d tgatype %d (%dx%d) tgalen%d\n", alphamode, code, w, h, static_cast<int32_t>(len));
  const int32_t bytes = code > TGA_32BIT ? 4 : 3;
  const uint8_t *end = data + len;
  const int64_t n = pixelcount(w, h);
  const bool plain = code % TGA_32BIT == TGA_PLAIN;
  // Run-length data needs at least one packet of a header byte and a pixel
  // for every 128 pixels.
  const int64_t needed = (src - data) + (plain ? n * bytes : (n + TGA_MAXPACKET - 1) / TGA_MAXPACKET * (1 + bytes));
  const int fits = checkpicturesize(path, w, h, len, needed);
  if (fits != PICTURE_FITS) {
    if (fits == PICTURE_SHORT) logdebug1("*** TGA data truncated %s\n", path);
    return nullptr;
  }
  uint8_t *pixels = newpixels(w, h);
  bool complete = true;
  if (plain)
    bgr2rgba(src, pixels, n, bytes);
  else
    complete = tgarle(src, end, bytes, pixels, n);
  if (!complete) {
    logdebug1("*** TGA data truncated %s\n", path);
    myfree(pixels);
    return nullptr;
  }
  applyalpharule(pixels, w, h, alphamode, bytes == 4);
  if (!bottomup) flipimage(pixels, w, h);
  return pixels;
}

// ---- PNG ----

// The bytes a PNG file needs at the least for w x h pixels: rows of one bit a
// pixel after their filter byte, packed as tightly as deflate can.
static int64_t pngneeds(int64_t w, int64_t h) {
  const int64_t rows = h * (1 + (w + 7) / 8);
  return (rows + DEFLATE_MAXRATIO - 1) / DEFLATE_MAXRATIO;
}

uint8_t *pngfile2rgba32(const char *path, int32_t *w, int32_t *h, int32_t alphamode) {
  unsigned char *file = nullptr;
  size_t filesize = 0;
  unsigned char *decoded = nullptr;
  unsigned pw = 0, ph = 0;
  unsigned error = lodepng_load_file(&file, &filesize, path);
  // The header's size is checked before the decoder allocates for it.
  if (error == 0) {
    LodePNGState state;
    lodepng_state_init(&state);
    error = lodepng_inspect(&pw, &ph, &state, file, filesize);
    lodepng_state_cleanup(&state);
  }
  if (error == 0 && checkpicturesize(path, pw, ph, static_cast<int64_t>(filesize), pngneeds(pw, ph)) != PICTURE_FITS) {
    free(file);
    return nullptr;
  }
  if (error == 0) error = lodepng_decode32(&decoded, &pw, &ph, file, filesize);
  free(file);
  if (error != 0) {
    printf("pngfile2rgba32 error %u: %s\n", error,
           error > LASTPNGERROR ? "unknown error code" : lodepng_error_text(error));
    fflush(stdout);
    free(decoded);
    return nullptr;
  }
  *w = static_cast<int32_t>(pw);
  *h = static_cast<int32_t>(ph);
  uint8_t *pixels = newpixels(*w, *h);
  memcpy(pixels, decoded, static_cast<size_t>(pixelcount(*w, *h) * 4));
  free(decoded);
  flipimage(pixels, *w, *h);
  applyalpharule(pixels, *w, *h, alphamode, true);
  return pixels;
}

// ---- files ----

uint8_t *imagefile2rgba32(const char *path, int32_t *w, int32_t *h, int32_t alphamode) {
  auto *data = static_cast<uint8_t *>(myloadmallocf(path));
  // The block's own length: the loader's global byte count is shared by all
  // threads, and pictures are decoded on several.
  const int64_t len = mymemcheck(data);
  int32_t pw = 0, ph = 0, storage = 0, bottomup = 1;
  const uint8_t *tgapixels = nullptr;
  uint8_t *pixels = nullptr;
  const int32_t sgi = sgiinfo(data, len, &pw, &ph, &storage);
  const int32_t tga = sgi == -1 && len >= TGA_MINFILE ? tgainfo(data, len, &pw, &ph, &tgapixels, &bottomup) : -1;
  if (sgi == -2) {
    logdebug1("*** unsupported SGI pic\n");
  } else if (sgi > 0) {
    pixels = decodesgi(data, len, path, pw, ph, sgi, storage, alphamode);
  } else if (tga >= 1) {
    pixels = decodetga(data, len, path, tga, pw, ph, tgapixels, bottomup, alphamode);
  } else if (len >= PNG_MINFILE && memcmp(data, pngsignature, sizeof pngsignature) == 0) {
    myfree(data);
    data = nullptr;
    pixels = pngfile2rgba32(path, &pw, &ph, alphamode);
  } else {
    logdebug1("*** Unsupported image format %s\n", path);
  }
  if (data != nullptr) myfree(data);
  *w = pixels ? pw : 0;
  *h = pixels ? ph : 0;
  return pixels;
}

static int32_t pnginfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h) {
  if (len < 1 || data[0] != pngsignature[0]) {
    logdebug1("not a png file\n");
    return -1;
  }
  if (len < 8 || memcmp(data, pngsignature, sizeof pngsignature) != 0) {
    logdebug1("not a png file 89\n");
    return -1;
  }
  if (len < PNG_IHDREND) return -1;
  const uint8_t *type = data + 12;
  if (memcmp(type, "IHDR", 4) != 0) {
    logdebug1("png chunk len %d, type %c%c%c%c\n", static_cast<int32_t>(be32(data + 8)), type[0], type[1], type[2],
              type[3]);
    return -1;
  }
  *w = static_cast<int32_t>(be32(data + 16));
  *h = static_cast<int32_t>(be32(data + 20));
  logdebug1("is PNG image %d*%d\n", *w, *h);
  return IMAGE_PNG;
}

// Walks the markers up to the first start of frame, which holds the size.
static int32_t jpeginfo(const uint8_t *data, int64_t len, int32_t *w, int32_t *h) {
  if (len < 2 || data[0] != 0xFF || data[1] != 0xD8) {
    logdebug2("jpeg: not a jpeg image\n");
    return -1;
  }
  int64_t p = 0;
  while (p + 1 < len) {
    if (data[p] != 0xFF) {
      p++;
      continue;
    }
    const int32_t marker = data[p + 1];
    if (marker == 0xD8) {
      logdebug2("jpeg: soi at %d, len %d\n", static_cast<int32_t>(p), static_cast<int32_t>(len));
      p += 2;
      continue;
    }
    if (marker == 0xFF) {
      p++;
      continue;
    }
    if (p + 3 >= len) break;
    const int32_t seglen = be16(data + p + 2);
    if (marker == 0xC0 || marker == 0xC2) {
      if (p + 8 >= len) break;
      *h = be16(data + p + 5);
      *w = be16(data + p + 7);
      logdebug2("jpeg: sof at %d, len %d (%dx%d)\n", static_cast<int32_t>(p), seglen, *w, *h);
      logdebug1("is JPEG image %d*%d\n", *w, *h);
      return IMAGE_JPEG;
    }
    logdebug2("jpeg: unknown chunk 0x%x at %d, len %d\n", marker, static_cast<int32_t>(p), seglen);
    p += 2 + seglen;
  }
  return -1;
}

int32_t imageinfo(const char *path, int32_t *w, int32_t *h) {
  *w = *h = 0;
  FILE *f = openplainfile(path, "rb");
  if (f == nullptr) {
    logdebug1("failed to load: '%s'\n", path);
    return IMAGE_NOFILE;
  }
  auto *data = static_cast<uint8_t *>(mymalloc(JPEG_PROBEBYTES));
  const int64_t len = static_cast<int64_t>(fread(data, 1, JPEG_PROBEBYTES, f));
  fclose(f);
  int32_t storage = 0, bottomup = 0;
  const uint8_t *pixeldata = nullptr;
  int32_t code = tgainfo(data, len, w, h, &pixeldata, &bottomup);
  if (code < 1) code = sgiinfo(data, len, w, h, &storage);
  if (code == -1) code = pnginfo(data, len, w, h);
  if (code == -1) code = jpeginfo(data, len, w, h);
  myfree(data);
  if (code < 1) *w = *h = 0;
  return code;
}

// ---- the cache ----

void createimagecachelock() {
  if (imagecachelock == nullptr) imagecachelock = createsem(1);
}

static int32_t findcached(const char *name) {
  for (int32_t k = 0; k <= imagecachelast; k++)
    if (strcmp(imagecache[k].name, name) == 0) return k;
  return -1;
}

// The next free slot, or a random one when all are taken.
static int32_t freecacheslot() {
  if (imagecachelast < IMAGECACHE_SIZE - 1) return imagecachelast + 1;
  const int32_t k = rand() % IMAGECACHE_SIZE;
  myfree(imagecache[k].pixels);
  imagecache[k].pixels = nullptr;
  return k;
}

static int32_t readpixel(const imagecacheentry &e, int32_t x, int32_t y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a,
                         int32_t fromtop) {
  if (x < 0 || y < 0 || x >= e.w || y >= e.h) return 0;
  const int32_t row = fromtop == 1 ? e.h - 1 - y : y;
  const uint8_t *p = e.pixels + 4 * (static_cast<int64_t>(row) * e.w + x);
  *r = p[0];
  *g = p[1];
  *b = p[2];
  *a = p[3];
  return 1;
}

int32_t getimagepixel(const char *path, int32_t x, int32_t y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a,
                      int32_t fromtop) {
  if (path == nullptr || path[0] == 0) return -1;
  // Names are kept as the cache stores them, so that a long name still hits.
  char name[IMAGENAME_SIZE];
  snprintf(name, sizeof name, "%s", path);
  // The lookup is locked as well as the insertion: another thread's eviction
  // releases the pixels of the slot it replaces.
  waitsem(imagecachelock);
  int32_t k = findcached(name);
  if (k >= 0) {
    const int32_t found = readpixel(imagecache[k], x, y, r, g, b, a, fromtop);
    postsem(imagecachelock);
    return found;
  }
  postsem(imagecachelock);

  int32_t w = 0, h = 0;
  uint8_t *pixels = imagefile2rgba32(name, &w, &h, 0);
  if (pixels == nullptr) return -1;
  waitsem(imagecachelock);
  k = findcached(name);
  if (k < 0) {
    k = freecacheslot();
    imagecacheentry &e = imagecache[k];
    memcpy(e.name, name, sizeof name);
    e.w = w;
    e.h = h;
    e.pixels = pixels;
    pixels = nullptr;
    imagecachelast = std::max(imagecachelast, k);
  }
  const int32_t found = readpixel(imagecache[k], x, y, r, g, b, a, fromtop);
  postsem(imagecachelock);
  if (pixels != nullptr) myfree(pixels);  // another thread was first
  return found;
}
