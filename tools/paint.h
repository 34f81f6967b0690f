// The asset generator's drawing kit: a canvas of opaque, shadow and empty
// pixels, shapes lit from the upper left, outlines, value noise and a small
// seeded random source, so that every picture comes out the same on every run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Canvas pixels: 0 is empty, PX_SHADOW a half-transparent shadow, anything
// else PX_OPAQUE | 0xRRGGBB.
constexpr uint32_t PX_SHADOW = 1;
constexpr uint32_t PX_OPAQUE = 0xff000000u;

struct canvas {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;  // row by row from the top
};

canvas newcanvas(int32_t w, int32_t h);
inline bool opaque(uint32_t p) { return (p & PX_OPAQUE) != 0; }
void setpx(canvas &c, int32_t x, int32_t y, uint32_t p);
uint32_t getpx(const canvas &c, int32_t x, int32_t y);  // 0 outside

// Colours are 0xRRGGBB.
uint32_t rgb(int32_t r, int32_t g, int32_t b);
// The colour scaled by f (1 unchanged, 0 black, above 1 lighter).
uint32_t scale(uint32_t c, double f);
// a at t = 0, b at t = 1.
uint32_t mix(uint32_t a, uint32_t b, double t);
// Light from the upper left over a surface of normal (nx, ny): 1 faces the
// viewer, higher toward the light, lower away from it.
double light(double nx, double ny);

// Seeded random numbers (splitmix), and a hash of a text for seeds.
struct rng {
  uint64_t s;
  uint64_t next();
  double unit();                        // 0 <= x < 1
  double range(double lo, double hi);
  int32_t below(int32_t n);             // 0..n-1
};
uint64_t hashtext(const std::string &text, uint64_t seed = 0);

// Smooth value noise in 0..1 with a lattice of cells; wrapping at period
// cells makes a tile seamless (0 never wraps).
double valuenoise(double x, double y, int32_t period, uint64_t seed);
// Octaves of value noise, each with twice the cells and half the weight.
double fractalnoise(double x, double y, int32_t period, int32_t octaves, uint64_t seed);

// Filled shapes in one colour, drawn where the pixel centre falls inside.
void fillellipse(canvas &c, double cx, double cy, double rx, double ry, uint32_t col);
void fillrect(canvas &c, double x0, double y0, double x1, double y1, uint32_t col);
void clearrect(canvas &c, double x0, double y0, double x1, double y1);
void fillpoly(canvas &c, const std::vector<double> &xy, uint32_t col);  // x0, y0, x1, y1 ...
// A stroke from (x0, y0) to (x1, y1) whose radius tapers from r0 to r1.
void fillcapsule(canvas &c, double x0, double y0, double x1, double y1, double r0, double r1, uint32_t col);

// The same shapes lit as rounded bodies: brighter toward the upper left.
void litellipse(canvas &c, double cx, double cy, double rx, double ry, uint32_t col);
void litcapsule(canvas &c, double x0, double y0, double x1, double y1, double r0, double r1, uint32_t col);
// A box lit as a block: top lighter, right side darker.
void litrect(canvas &c, double x0, double y0, double x1, double y1, uint32_t col);
void litpoly(canvas &c, const std::vector<double> &xy, uint32_t col);

// A flat shadow ellipse on the ground, only where nothing is drawn yet.
void groundshadow(canvas &c, double cx, double cy, double rx, double ry);
// Darker edges just outside every drawn shape, in a darkened copy of the
// colour they border, so that shapes read on any ground.
void outline(canvas &c, double darkness = 0.35);
// Mirrors a canvas left to right.
void mirror(canvas &c);
// Draws src onto dst with its top-left corner at (x, y); empty pixels of src
// leave dst alone.
void blit(canvas &dst, const canvas &src, int32_t x, int32_t y);
// Scales a canvas to a new size by nearest pixels.
canvas resized(const canvas &src, int32_t w, int32_t h);

// Capital letters and digits of a small pixel font, each 5 pixels wide and 7
// high at size 1; returns the width drawn.
int32_t drawtext(canvas &c, int32_t x, int32_t y, const std::string &text, int32_t size, uint32_t col);
int32_t textwidth(const std::string &text, int32_t size);
