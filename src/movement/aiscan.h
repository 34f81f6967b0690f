// What a computer commander's map scans share: which units are commanders'
// own, the foreign strength its player remembers on a square, the threat of
// enemy armies around a square and the targets its side's other commanders
// already aim at.
#pragma once
#include <cstdint>

#include "units/limits.h"
#include "world/rowscan.h"

constexpr int32_t AITHREATRADIUS = 3;    // the threat test looks this far around a square
constexpr int32_t AIAIMPENALTY = 500;    // points per other commander aiming at a target
constexpr int32_t AIFXKEYS = 4;          // class keys gpfxeach sums in one pass

// Marks the units that are some commander's own, in one pass over the
// commander table; iscomunit answers for the last marking.
void markcomunits();
bool iscomunit(int32_t u);
// The army strength p remembers on the square, computed and remembered when
// it holds none.
int32_t aiseenstrength(int32_t p, int32_t x, int32_t y);
// 1 when the army of a player slot 0..23 not on p's side stands within
// AITHREATRADIUS of the square with a remembered strength whose tenfold
// exceeds limit.
int32_t aithreatened(int32_t p, int32_t x, int32_t y, int32_t limit);
// The living commanders of c's side other than c and their targets, taken
// once per scan.
struct aimlist {
  int32_t n;
  int16_t x[MAXCOMS], y[MAXCOMS];
};
void takeaims(int32_t c, aimlist &aims);
// Those aiming at (x, y) exactly (within 0) or within distance 1.
int32_t countaiming(const aimlist &aims, int32_t x, int32_t y, int32_t within);
// The larger of the two axis distances.
int32_t aidistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// gpfx of n class keys (at most AIFXKEYS) in one pass over the unit table:
// v[k] is gpfx(p, keys[k], summodes[k]).
void gpfxeach(int32_t p, int32_t n, const int32_t keys[], const int32_t summodes[], int32_t v[]);
// sqability's best value of ability id among p's units on the square
// (p >= 0), found through the square unit index.
int32_t aisquarebest(int32_t p, int32_t x, int32_t y, int32_t id);
// unledstrength through the square unit index: the same strength, and the
// same count left in unledcount.
int32_t aiunledstrength(int32_t x, int32_t y);
// Calls visit(x, y) for each square of row y the scan picked, columns rising.
template <typename F>
void visitrow(const rowscan &s, int32_t y, F visit) {
  if (y < 0 || y >= s.rows) return;
  for (int32_t k = 0; k < ROWSCANWORDS; k++)
    for (uint64_t m = s.bits[y][k]; m != 0; m &= m - 1) visit(k * 64 + std::countr_zero(m), y);
}
