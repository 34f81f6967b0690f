/*
 * A small software painter: it draws shapes, shading, noise and text into a canvas of 32-bit
 * pixels. A pixel is 0 when empty, PX_SHADOW for a ground shadow, or a 24-bit colour with
 * PX_OPAQUE set. Filled shapes go through eachpixel, which clips a bounding box and hands over
 * pixel centres; each shape then decides by its own test which centres it covers and writes them
 * with setpx. The lit variants find a surface slope for the pixel, turn it into a brightness with
 * light and apply that with scale. Random numbers and noise depend on nothing but their seeds and
 * arguments, so pictures come out the same each time.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

canvas newcanvas(int32_t w, int32_t h) {
  canvas c;
  c.w = w;
  c.h = h;
  c.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return c;
}

void setpx(canvas &c, int32_t x, int32_t y, uint32_t p) {
  // Positions outside the canvas are dropped, so shapes and text may stick out over the edge.
  if (x >= 0 && y >= 0 && x < c.w && y < c.h) c.px[static_cast<size_t>(y) * c.w + x] = p;
}

uint32_t getpx(const canvas &c, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= c.w || y >= c.h) return 0;
  return c.px[static_cast<size_t>(y) * c.w + x];
}

// Limits to 0..255 and rounds to the nearest whole number: 99.6 gives 100.
static int32_t clampbyte(double v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int32_t>(v + 0.5); }

uint32_t rgb(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(clampbyte(r) << 16 | clampbyte(g) << 8 | clampbyte(b));
}

// Brightens or darkens a colour and returns 24 bits without the opaque flag. With f = 1.5,
// 0x800000 has red 128 * 1.5 = 192 and a lift of 30, which gives 222, 30, 30.
uint32_t scale(uint32_t c, double f) {
  const double r = (c >> 16 & 255) * f, g = (c >> 8 & 255) * f, b = (c & 255) * f;
  // Above 1 the colour moves toward white as well, so that highlights do not
  // just saturate one channel.
  const double lift = f > 1 ? (f - 1) * 60 : 0;
  return static_cast<uint32_t>(clampbyte(r + lift) << 16 | clampbyte(g + lift) << 8 | clampbyte(b + lift));
}

// Goes from a at t = 0 to b at t = 1, channel by channel. The subtraction is done in double, since
// unsigned numbers would wrap when b's channel is the smaller.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  const auto ch = [t](uint32_t x, uint32_t y) { return clampbyte(x + (static_cast<double>(y) - x) * t); };
  return static_cast<uint32_t>(ch(a >> 16 & 255, b >> 16 & 255) << 16 | ch(a >> 8 & 255, b >> 8 & 255) << 8 |
                               ch(a & 255, b & 255));
}

// Brightness for a surface whose normal leans by nx to the right and ny downward. Facing the
// viewer (0, 0) gives 0.55 + 0.75 * 0.62 = 1.015; leaning to the upper left gives up to about 1.3.
// The lower limit on d keeps the dark side at 0.4 instead of black. Slopes longer than 1 are
// allowed, as nz is then held at 0.
double light(double nx, double ny) {
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  // Light from the upper left and a little from the front.
  const double d = -0.5 * nx - 0.6 * ny + 0.62 * nz;
  return 0.55 + 0.75 * std::max(d, -0.2);
}

// Splitmix64: the state moves on by a fixed odd step and the result is scrambled from it, so any
// seed will do, 0 included.
uint64_t rng::next() {
  uint64_t z = (s += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
// The top 53 bits divided by 2 to the 53rd, which a double holds exactly; the result reaches 0 but
// never 1.
double rng::unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
double rng::range(double lo, double hi) { return lo + (hi - lo) * unit(); }
// For n of 0 or less the answer is 0 and no number is drawn, so the series does not advance.
int32_t rng::below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }

uint64_t hashtext(const std::string &text, uint64_t seed) {
  uint64_t h = 1469598103934665603ull ^ seed;
  // Reading the bytes as unsigned keeps the hash the same whether or not the platform's char is
  // signed.
  for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
  return h;
}

static double lattice(int32_t x, int32_t y, uint64_t seed) {
  // A grid point has to give the same value whenever it is asked for, so a generator is seeded
  // from its position. x fills the upper half and y the lower; going through uint32_t keeps a
  // negative y from spilling into the upper half.
  rng r{seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) ^ static_cast<uint32_t>(y)};
  return r.unit();
}

// Noise from 0 to 1 that blends the values of the four grid points around (x, y). With a period
// above 0 the grid repeats, which makes the picture tile: with period 4 and x = 3.5 the right-hand
// neighbour is 4, which wraps to 0.
double valuenoise(double x, double y, int32_t period, uint64_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
  int32_t x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    // The second % is for negative numbers: with period 4, -1 % 4 is -1, plus 4 is 3.
    const auto wrap = [period](int32_t v) { return ((v % period) + period) % period; };
    x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
  }
  const double tx = x - fx, ty = y - fy;
  // Eases the fraction so that the slope is 0 at the grid points and neighbouring cells join
  // without a crease; 0.25 becomes 0.15625.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
  const double c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Adds layers of noise, each twice as fine and half as strong as the one before, and divides by
// the total weight (1.75 for three layers) to stay within 0 to 1. There must be at least one
// octave, or the weight is 0.
double fractalnoise(double x, double y, int32_t period, int32_t octaves, uint64_t seed) {
  double sum = 0, weight = 0, amp = 1;
  for (int32_t o = 0; o < octaves; o++) {
    sum += amp * valuenoise(x, y, period, seed + static_cast<uint64_t>(o) * 7919);
    weight += amp;
    amp *= 0.5;
    x *= 2, y *= 2;
    // The period grows with the coordinates, so the finer layers repeat at the same place in the
    // picture as the first.
    if (period > 0) period *= 2;
  }
  return sum / weight;
}

// Visits the pixels of a bounding box, clipped to the canvas.
template <typename F>
static void eachpixel(canvas &c, double x0, double y0, double x1, double y1, F f) {
  // The box is rounded outward and includes its last row and column, so callers get some pixels
  // beyond the shape and must test each centre themselves.
  const int32_t ax = std::max(0, static_cast<int32_t>(std::floor(x0))),
                ay = std::max(0, static_cast<int32_t>(std::floor(y0)));
  const int32_t bx = std::min(c.w - 1, static_cast<int32_t>(std::ceil(x1))),
                by = std::min(c.h - 1, static_cast<int32_t>(std::ceil(y1)));
  for (int32_t y = ay; y <= by; y++)
    for (int32_t x = ax; x <= bx; x++) f(x, y, x + 0.5, y + 0.5);
}

void fillellipse(canvas &c, double cx, double cy, double rx, double ry, uint32_t col) {
  if (rx <= 0 || ry <= 0) return;
  eachpixel(c, cx - rx, cy - ry, cx + rx, cy + ry, [&](int32_t x, int32_t y, double px, double py) {
    const double dx = (px - cx) / rx, dy = (py - cy) / ry;
    if (dx * dx + dy * dy <= 1) setpx(c, x, y, PX_OPAQUE | col);
  });
}

void litellipse(canvas &c, double cx, double cy, double rx, double ry, uint32_t col) {
  if (rx <= 0 || ry <= 0) return;
  eachpixel(c, cx - rx, cy - ry, cx + rx, cy + ry, [&](int32_t x, int32_t y, double px, double py) {
    const double dx = (px - cx) / rx, dy = (py - cy) / ry;
    // The factor 0.9 keeps the slope short of edge-on at the rim, so a little frontal light
    // remains there.
    if (dx * dx + dy * dy <= 1) setpx(c, x, y, PX_OPAQUE | scale(col, light(dx * 0.9, dy * 0.9)));
  });
}

void fillrect(canvas &c, double x0, double y0, double x1, double y1, uint32_t col) {
  eachpixel(c, x0, y0, x1, y1, [&](int32_t x, int32_t y, double px, double py) {
    // The left and top edges belong to the rectangle, the right and bottom do not, so rectangles
    // that share an edge neither overlap nor leave a gap. From 2 to 4 the centres 2.5 and 3.5 are
    // filled.
    if (px >= x0 && px < x1 && py >= y0 && py < y1) setpx(c, x, y, PX_OPAQUE | col);
  });
}

void clearrect(canvas &c, double x0, double y0, double x1, double y1) {
  eachpixel(c, x0, y0, x1, y1, [&](int32_t x, int32_t y, double px, double py) {
    if (px >= x0 && px < x1 && py >= y0 && py < y1) setpx(c, x, y, 0);
  });
}

void litrect(canvas &c, double x0, double y0, double x1, double y1, uint32_t col) {
  const double w = x1 - x0, h = y1 - y0;
  eachpixel(c, x0, y0, x1, y1, [&](int32_t x, int32_t y, double px, double py) {
    if (px < x0 || px >= x1 || py < y0 || py >= y1) return;
    const double u = (px - x0) / w, v = (py - y0) / h;
    // Brightness falls from 1.08 at the upper left to 0.66 at the lower right. The next line adds
    // a highlight along the top and left, one pixel wide when the edge lies on a whole pixel.
    double f = 1.08 - 0.3 * u - 0.12 * v;
    if (py - y0 < 1.5 || px - x0 < 1.5) f += 0.15;
    setpx(c, x, y, PX_OPAQUE | scale(col, f));
  });
}

static bool insidepoly(const std::vector<double> &xy, double px, double py) {
  bool in = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // Counts the edges crossed to the right of the point; an odd number means inside. The first
    // test passes only when the edge's ends lie on different sides of py, so the division never
    // meets a level edge.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

static void polybounds(const std::vector<double> &xy, double &x0, double &y0, double &x1, double &y1) {
  x0 = y0 = 1e9, x1 = y1 = -1e9;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    x0 = std::min(x0, xy[i]), x1 = std::max(x1, xy[i]);
    y0 = std::min(y0, xy[i + 1]), y1 = std::max(y1, xy[i + 1]);
  }
}

void fillpoly(canvas &c, const std::vector<double> &xy, uint32_t col) {
  // Three points of two numbers each are the least that enclose an area.
  if (xy.size() < 6) return;
  double x0, y0, x1, y1;
  polybounds(xy, x0, y0, x1, y1);
  eachpixel(c, x0, y0, x1, y1, [&](int32_t x, int32_t y, double px, double py) {
    if (insidepoly(xy, px, py)) setpx(c, x, y, PX_OPAQUE | col);
  });
}

void litpoly(canvas &c, const std::vector<double> &xy, uint32_t col) {
  if (xy.size() < 6) return;
  double x0, y0, x1, y1;
  polybounds(xy, x0, y0, x1, y1);
  // The polygon is shaded as one dome over its bounding box. Half sizes of at least 1 prevent a
  // division by zero in flat shapes.
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = std::max(1.0, (x1 - x0) / 2),
               ry = std::max(1.0, (y1 - y0) / 2);
  eachpixel(c, x0, y0, x1, y1, [&](int32_t x, int32_t y, double px, double py) {
    if (!insidepoly(xy, px, py)) return;
    setpx(c, x, y, PX_OPAQUE | scale(col, light((px - cx) / rx * 0.8, (py - cy) / ry * 0.8)));
  });
}

// Distance of p from the segment a-b, and where along it (0..1) p lies.
static double segdist(double px, double py, double ax, double ay, double bx, double by, double &t) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  // Projects p onto the line and holds the result between the ends; a segment of no length counts
  // as its point a. For (0,0)-(10,0) and p = (13,4), t is 1 and the distance is 5.
  t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
  const double qx = ax + dx * t - px, qy = ay + dy * t - py;
  return std::sqrt(qx * qx + qy * qy);
}

template <typename F>
static void capsule(canvas &c, double x0, double y0, double x1, double y1, double r0, double r1, F paint) {
  // The radius runs evenly from r0 at the first end to r1 at the second, so the box is widened by
  // the larger one. From 4 to 2 it is 3 halfway along.
  const double r = std::max(r0, r1);
  eachpixel(c, std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
            [&](int32_t x, int32_t y, double px, double py) {
              double t;
              const double d = segdist(px, py, x0, y0, x1, y1, t), rad = r0 + (r1 - r0) * t;
              if (d <= rad) paint(x, y, px, py, t, rad);
            });
}

void fillcapsule(canvas &c, double x0, double y0, double x1, double y1, double r0, double r1, uint32_t col) {
  // With a radius of at least 0.5, even a line of no width hits a pixel in each column whose
  // centre it crosses.
  capsule(c, x0, y0, x1, y1, std::max(r0, 0.5), std::max(r1, 0.5),
          [&](int32_t x, int32_t y, double, double, double, double) { setpx(c, x, y, PX_OPAQUE | col); });
}

void litcapsule(canvas &c, double x0, double y0, double x1, double y1, double r0, double r1, uint32_t col) {
  r0 = std::max(r0, 0.5), r1 = std::max(r1, 0.5);
  capsule(c, x0, y0, x1, y1, r0, r1, [&](int32_t x, int32_t y, double px, double py, double t, double rad) {
    // The slope is measured from the nearest point of the axis, so the limb is shaded as a round
    // tube with rounded ends.
    const double qx = x0 + (x1 - x0) * t, qy = y0 + (y1 - y0) * t;
    setpx(c, x, y, PX_OPAQUE | scale(col, light((px - qx) / (rad + 0.5) * 0.9, (py - qy) / (rad + 0.5) * 0.9)));
  });
}

void groundshadow(canvas &c, double cx, double cy, double rx, double ry) {
  eachpixel(c, cx - rx, cy - ry, cx + rx, cy + ry, [&](int32_t x, int32_t y, double px, double py) {
    const double dx = (px - cx) / rx, dy = (py - cy) / ry;
    // Only empty pixels take the shadow, so it may be drawn after the figure without covering it.
    if (dx * dx + dy * dy <= 1 && getpx(c, x, y) == 0) setpx(c, x, y, PX_SHADOW);
  });
}

void outline(canvas &c, double darkness) {
  // Neighbours are read from a copy; otherwise each new outline pixel would count as part of the
  // figure and the outline would spread on.
  const std::vector<uint32_t> before = c.px;
  const auto at = [&](int32_t x, int32_t y) -> uint32_t {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return 0;
    return before[static_cast<size_t>(y) * c.w + x];
  };
  for (int32_t y = 0; y < c.h; y++)
    for (int32_t x = 0; x < c.w; x++) {
      if (opaque(at(x, y))) continue;
      static const int32_t nb[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto &d : nb) {
        const uint32_t n = at(x + d[0], y + d[1]);
        if (opaque(n)) {
          // The colour comes from the first opaque neighbour in the order right, left, below,
          // above. A shadow pixel beside the figure is replaced as well.
          setpx(c, x, y, PX_OPAQUE | scale(n & 0xffffff, darkness));
          break;
        }
      }
    }
}

void mirror(canvas &c) {
  // Whole pixels are swapped, so shading already painted is flipped too and its light then comes
  // from the right.
  for (int32_t y = 0; y < c.h; y++) std::reverse(c.px.begin() + y * c.w, c.px.begin() + (y + 1) * c.w);
}

void blit(canvas &dst, const canvas &src, int32_t x, int32_t y) {
  for (int32_t j = 0; j < src.h; j++)
    for (int32_t i = 0; i < src.w; i++) {
      const uint32_t p = src.px[static_cast<size_t>(j) * src.w + i];
      // Empty source pixels leave the target alone, and shadows land only where it is still empty;
      // opaque pixels replace what is there.
      if (p != 0 && (opaque(p) || getpx(dst, x + i, y + j) == 0)) setpx(dst, x + i, y + j, p);
    }
}

canvas resized(const canvas &src, int32_t w, int32_t h) {
  canvas c = newcanvas(w, h);
  // Takes the nearest source pixel without blending, so flags and colours stay intact: from 4 to 8
  // wide, column 5 reads column 5 * 4 / 8 = 2.
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) c.px[static_cast<size_t>(y) * w + x] = getpx(src, x * src.w / w, y * src.h / h);
  return c;
}

// Rows of 5 bits, the leftmost pixel in the highest bit. Named apart from
// the glyph of the sprite tools, which is another type.
struct fontglyph {
  char ch;
  uint8_t rows[7];
};
static const fontglyph FONT[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
    {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
    {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
    {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'?', {14, 17, 1, 2, 4, 0, 4}},      {'!', {4, 4, 4, 4, 4, 0, 4}},        {'+', {0, 4, 4, 31, 4, 4, 0}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'.', {0, 0, 0, 0, 0, 12, 12}},      {'/', {1, 1, 2, 4, 8, 16, 16}},
    {':', {0, 12, 12, 0, 12, 12, 0}},    {'%', {24, 25, 2, 4, 8, 19, 3}},     {'\'', {4, 4, 8, 0, 0, 0, 0}},
};

static const fontglyph *findglyph(char ch) {
  // The font has capitals only, so small letters are drawn as capitals. A character without a
  // picture, such as the blank, gives a null pointer.
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  for (const fontglyph &g : FONT)
    if (g.ch == ch) return &g;
  return nullptr;
}

// Each character takes 5 columns and a gap, but the last gap is left off: two characters at size 2
// are 24 - 2 = 22 wide.
int32_t textwidth(const std::string &text, int32_t size) {
  return text.empty() ? 0 : static_cast<int32_t>(text.size()) * 6 * size - size;
}

int32_t drawtext(canvas &c, int32_t x, int32_t y, const std::string &text, int32_t size, uint32_t col) {
  int32_t pos = x;
  for (char ch : text) {
    if (const fontglyph *g = findglyph(ch))
      for (int32_t row = 0; row < 7; row++)
        for (int32_t bitn = 0; bitn < 5; bitn++)
          if (g->rows[row] & (16 >> bitn))
            fillrect(c, pos + bitn * size, y + row * size, pos + (bitn + 1) * size, y + (row + 1) * size, col);
    // Advances for characters without a picture too, which is how blanks make room.
    pos += 6 * size;
  }
  // Includes the gap after the last character, so it is size more than textwidth and text can be
  // continued from there.
  return pos - x;
}
