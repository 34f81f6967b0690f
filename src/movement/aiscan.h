// What a computer commander's map scans share: which units are commanders'
// own, the foreign strength its player remembers on a square, the threat of
// enemy armies around a square and the targets its side's other commanders
// already aim at.
#pragma once
#include <cstdint>

#include "units/limits.h"

constexpr int32_t AITHREATRADIUS = 3;    // the threat test looks this far around a square
constexpr int32_t AIAIMPENALTY = 500;    // points per other commander aiming at a target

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
