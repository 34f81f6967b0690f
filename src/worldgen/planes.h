// The plane table: every plane is a named rectangle of the one square grid,
// the planes lying side by side from column 0, all from row 0. Rules that
// must stay inside one plane ask this table which plane holds a square.
#pragma once
#include <cstdint>

constexpr int32_t MAXPLANES = 11;
constexpr int PLANENAME_SIZE = 32;

// Fixed roles of the plane numbers once a world is complete.
constexpr int32_t PLANE_VELTMARK = 0;
constexpr int32_t PLANE_CELESTIAL = 1;
constexpr int32_t PLANE_SKY = 2;
constexpr int32_t PLANE_AGARTHA = 3;
constexpr int32_t PLANE_INFERNO = 4;
constexpr int32_t PLANE_HADES = 5;
constexpr int32_t PLANE_AZTLAN = 6;
constexpr int32_t PLANE_PRIMAL = 7;
constexpr int32_t PLANE_ELEMENTAL = 8;
constexpr int32_t PLANE_VOID = 9;
constexpr int32_t PLANE_VELTMARK2 = 10;  // the map view's work copy of plane 0
// Plane codes of queries over several planes.
constexpr int32_t PLANES_ALL = -1;
constexpr int32_t PLANES_MAIN = -2;  // planes 0, 2 and 3: the main world, its Sky and Agartha

struct plane {
  char name[PLANENAME_SIZE];
  int32_t x0;  // first column
  int32_t y0;  // first row; always 0
  int32_t w;
  int32_t h;
  uint8_t tint;           // 1 while the plane is drawn tinted
  float tintcolour[4];    // red, green, blue, alpha
  int32_t explored;       // bit 0: a human player has explored the plane
};

extern plane planes[MAXPLANES];
extern int32_t planelast;  // the highest plane in use, -1 none

// Empties the table before a world is built: no plane, no world extent.
void clearplanes();
// The first plane whose rectangle holds the square, -1 none.
int32_t getplane(int32_t x, int32_t y);
// getplane of every row 0..MAPH-1 of column x at once, into rows (-1 none):
// a pass over whole columns asks the table once per column.
void columnplanes(int32_t x, int8_t *rows);
// 1 when plane p counts for a plane code: the plane itself, -1 every plane,
// -2 planes 0, 2 and 3.
bool planeincode(int32_t code, int32_t p);
// Appends a plane right of the last one; its index, -1 when the table is full.
int32_t addplane(const char *name, int32_t w, int32_t h);
// Grows the last plane by 2 squares on every side, border of terrain t.
void enlargeplane(int32_t p, int32_t t);
// Carries (x, y) to the same relative square of plane q; -1, -1 when it cannot.
void coordtoplane(int32_t q, int32_t &x, int32_t &y);
// The summed ability of the living units standing on a plane (or plane code).
int32_t gplafx(int32_t p, int32_t a);
