#include "unitsprites.h"

#include <algorithm>

// Pixels of one battlefield square of body: at most 100 stays one square,
// above 150 is three.
static const int32_t BODYPIXELS[4] = {0, 48, 120, 180};
constexpr uint16_t FILEVERSION = 4;   // packed pixels and labels
constexpr uint16_t PIXEL2BYTES = 2;   // pixel kind of 5-6-5 colours
constexpr uint32_t LABELEND = 0x80000000u;

struct picture {
  int32_t w, h;
  std::vector<uint16_t> px;  // row by row from the top; 0 is transparent
  void set(int32_t x, int32_t y, uint16_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
  }
};

static uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
  const uint16_t c = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  return c ? c : 1;  // 0 would be transparent
}

static uint16_t shade(uint32_t rgb, int32_t percent) {
  const auto part = [percent](uint32_t v) {
    int32_t p = static_cast<int32_t>(v) * percent / 100;
    return static_cast<uint32_t>(p < 0 ? 0 : p > 255 ? 255 : p);
  };
  return rgb565(part(rgb >> 16 & 255), part(rgb >> 8 & 255), part(rgb & 255));
}

static void ellipse(picture &p, double cx, double cy, double rx, double ry, uint16_t c) {
  for (int32_t y = 0; y < p.h; y++)
    for (int32_t x = 0; x < p.w; x++) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) p.set(x, y, c);
    }
}

static void box(picture &p, double x0, double y0, double x1, double y1, uint16_t c) {
  for (int32_t y = static_cast<int32_t>(y0); y < static_cast<int32_t>(y1); y++)
    for (int32_t x = static_cast<int32_t>(x0); x < static_cast<int32_t>(x1); x++) p.set(x, y, c);
}

// Darker edges around every drawn pixel, so that shapes read on any ground.
static void outline(picture &p, uint16_t c) {
  std::vector<uint16_t> before = p.px;
  for (int32_t y = 0; y < p.h; y++)
    for (int32_t x = 0; x < p.w; x++) {
      if (before[y * p.w + x] == 0) continue;
      const bool edge = x == 0 || y == 0 || x == p.w - 1 || y == p.h - 1 || before[y * p.w + x - 1] == 0 ||
                        before[y * p.w + x + 1] == 0 || before[(y - 1) * p.w + x] == 0 || before[(y + 1) * p.w + x] == 0;
      if (edge) p.set(x, y, c);
    }
}

// Capital letters three pixels wide and five high, one row per entry.
static const uint8_t LETTERS[26][5] = {
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
    {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
    {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
    {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
    {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}};

// The initials of the first two words, so that a picture tells its template.
static void initials(picture &p, const char *name, uint16_t ink, uint16_t paper) {
  char letters[2];
  int32_t n = 0;
  for (const char *c = name; *c && n < 2; c++)
    if ((c == name || c[-1] == ' ') && *c >= 'A' && *c <= 'Z') letters[n++] = *c;
  const int32_t scale = p.w >= 100 ? 3 : 2;
  const int32_t width = n * 4 * scale, x0 = (p.w - width) / 2, y0 = p.h - 7 * scale;
  if (n == 0 || x0 < 0 || y0 < 0) return;
  box(p, x0 - scale, y0 - scale, x0 + width, y0 + 6 * scale, paper);
  for (int32_t i = 0; i < n; i++)
    for (int32_t row = 0; row < 5; row++)
      for (int32_t col = 0; col < 3; col++)
        if (LETTERS[letters[i] - 'A'][row] & (4 >> col))
          box(p, x0 + (i * 4 + col) * scale, y0 + row * scale, x0 + (i * 4 + col + 1) * scale, y0 + (row + 1) * scale, ink);
}

static void drawfigure(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h, cx = w / 2 + lean * w;
  ellipse(p, cx, h * 0.16, w * 0.11, h * 0.11, skin);
  box(p, cx - w * 0.17, h * 0.27, cx + w * 0.17, h * 0.62, body);
  box(p, cx - w * 0.15, h * 0.62, cx - w * 0.03, h * 0.95, body);
  box(p, cx + w * 0.03, h * 0.62, cx + w * 0.15, h * 0.95, body);
  box(p, cx + w * 0.17, h * 0.30, cx + w * 0.24, h * 0.55, skin);
  box(p, cx - w * 0.24, h * 0.30, cx - w * 0.17, h * 0.55, skin);
}

static void drawbeast(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h, shift = lean * w;
  ellipse(p, w * 0.45 + shift, h * 0.5, w * 0.33, h * 0.2, body);
  ellipse(p, w * 0.8 + shift, h * 0.35, w * 0.14, h * 0.13, skin);
  for (double x : {0.2, 0.32, 0.58, 0.7}) box(p, w * x + shift, h * 0.62, w * (x + 0.07) + shift, h * 0.92, body);
}

static void drawflyer(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h;
  for (int32_t y = 0; y < p.h; y++) {
    const double t = (y - h * 0.15) / (h * 0.4);
    if (t < 0 || t > 1) continue;
    box(p, w * 0.05 + lean * w, y, w * (0.05 + 0.4 * t) + lean * w, y + 1, skin);
    box(p, w * (0.95 - 0.4 * t) + lean * w, y, w * 0.95 + lean * w, y + 1, skin);
  }
  ellipse(p, w * 0.5 + lean * w, h * 0.5, w * 0.14, h * 0.3, body);
}

static void drawblob(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h;
  ellipse(p, w * 0.5 + lean * w, h * 0.58, w * 0.42, h * 0.36, body);
  ellipse(p, w * 0.35 + lean * w, h * 0.4, w * 0.09, h * 0.09, skin);
  ellipse(p, w * 0.65 + lean * w, h * 0.4, w * 0.09, h * 0.09, skin);
}

static void drawblock(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h;
  box(p, w * 0.08 + lean * w, h * 0.1, w * 0.92 + lean * w, h * 0.95, body);
  for (double y = 0.3; y < 0.95; y += 0.2) box(p, w * 0.08 + lean * w, h * y, w * 0.92 + lean * w, h * y + 1, skin);
}

static void drawplant(picture &p, uint16_t body, uint16_t skin, double lean) {
  const double w = p.w, h = p.h;
  box(p, w * 0.42 + lean * w, h * 0.5, w * 0.58 + lean * w, h * 0.97, skin);
  ellipse(p, w * 0.5 + lean * w, h * 0.35, w * 0.4, h * 0.3, body);
}

// A small change of colour per template, so that rows of one section differ.
static uint32_t tint(uint32_t colour, const char *name, int32_t row) {
  uint32_t hash = 2166136261u ^ static_cast<uint32_t>(row);
  for (const char *c = name; *c; c++) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int32_t v = static_cast<int32_t>(colour >> shift & 255) + static_cast<int32_t>(hash >> shift & 63) - 32;
    out |= static_cast<uint32_t>(v < 16 ? 16 : v > 255 ? 255 : v) << shift;
  }
  return out;
}

static picture draw(const spritesection &s, const monsterrow &r, int32_t row, bool attack) {
  picture p{BODYPIXELS[r.bodyw], BODYPIXELS[r.bodyh], {}};
  p.px.assign(static_cast<size_t>(p.w * p.h), 0);
  const uint32_t colour = tint(s.colour, r.m.name, row);
  const uint16_t body = shade(colour, 100), skin = shade(colour, 140);
  // The attack pose leans forward.
  const double lean = attack ? 0.06 : 0.0;
  switch (s.style) {
    case STYLE_FIGURE: drawfigure(p, body, skin, lean); break;
    case STYLE_BEAST: drawbeast(p, body, skin, lean); break;
    case STYLE_FLYER: drawflyer(p, body, skin, lean); break;
    case STYLE_BLOB: drawblob(p, body, skin, lean); break;
    case STYLE_BLOCK: drawblock(p, body, skin, lean); break;
    case STYLE_PLANT: drawplant(p, body, skin, lean); break;
  }
  outline(p, shade(colour, 45));
  initials(p, r.m.name, rgb565(255, 255, 255), shade(colour, 30));
  return p;
}

static void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

static void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xffff);
}

static void put32at(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A skip or pixel count: one byte, or 0xFF and three bytes.
static void putcount(std::vector<uint8_t> &b, uint32_t n) {
  if (n < 0xff) {
    b.push_back(static_cast<uint8_t>(n));
  } else {
    b.push_back(0xff);
    b.push_back(static_cast<uint8_t>(n >> 16));
    put16(b, n & 0xffff);
  }
}

// The packed pixels: runs of drawn pixels, each after the transparent ones
// it skips, counted over the whole picture row by row.
static void packpixels(std::vector<uint8_t> &b, const picture &p) {
  put16(b, PIXEL2BYTES);
  const size_t countat = b.size();
  put16(b, 0);
  uint32_t runs = 0, pos = 0;
  const uint32_t total = static_cast<uint32_t>(p.px.size());
  while (pos < total) {
    uint32_t start = pos;
    while (start < total && p.px[start] == 0) start++;
    if (start == total) break;
    uint32_t end = start;
    while (end < total && p.px[end] != 0) end++;
    putcount(b, start - pos);
    putcount(b, end - start);
    for (uint32_t i = start; i < end; i++) put16(b, p.px[i]);
    runs++;
    pos = end;
  }
  b[countat] = static_cast<uint8_t>(runs >> 8);
  b[countat + 1] = static_cast<uint8_t>(runs);
}

std::vector<uint8_t> unitspritefile(const std::vector<spritesection> &sections, const std::vector<monsterrow> &monsters) {
  // Each section holds the pictures up to its highest offset; its label is
  // the number of its first picture.
  std::vector<int32_t> size(sections.size(), 0), label(sections.size(), 0);
  for (const monsterrow &r : monsters) size[r.section] = std::max(size[r.section], r.offset + 2);
  int32_t total = 0;
  for (size_t s = 0; s < sections.size(); s++) {
    label[s] = total;
    total += size[s];
  }
  // The first template of a picture pair draws it; an unused picture stays empty.
  std::vector<picture> pictures(static_cast<size_t>(total), picture{1, 1, {0}});
  std::vector<bool> drawn(static_cast<size_t>(total), false);
  for (size_t i = 0; i < monsters.size(); i++) {
    const monsterrow &r = monsters[i];
    const int32_t first = label[r.section] + r.offset;
    if (drawn[first]) continue;
    for (int32_t pose = 0; pose < 2; pose++) {
      pictures[first + pose] = draw(sections[r.section], r, static_cast<int32_t>(i), pose == 1);
      drawn[first + pose] = true;
    }
  }
  std::vector<uint8_t> b = {'T', 'C', 'S', 0};
  put16(b, static_cast<uint32_t>(total));
  put16(b, FILEVERSION);
  put32(b, 0);
  const size_t directory = b.size();
  b.resize(directory + 12 * pictures.size(), 0);
  for (size_t s = 0; s < sections.size(); s++) {
    put32(b, static_cast<uint32_t>(label[s]));
    b.insert(b.end(), sections[s].name.begin(), sections[s].name.end());
    b.push_back(0);
  }
  put32(b, LABELEND);
  for (size_t i = 0; i < pictures.size(); i++) {
    const size_t entry = directory + 12 * i;
    b[entry] = static_cast<uint8_t>(pictures[i].w);
    b[entry + 1] = static_cast<uint8_t>(pictures[i].h);
    put32at(b, entry + 8, static_cast<uint32_t>(b.size()));
    packpixels(b, pictures[i]);
  }
  return b;
}
