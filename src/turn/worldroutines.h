// Small operations of the world events at the month's end: horrors drawn to
// marked units, the Nexus flag, the disturbance that makes unstable clouds
// and the exchange of two squares with everything on them.
#pragma once
#include <cstdint>

constexpr int16_t TERR_NEXUS = 223;
constexpr int16_t TERR_UNSTABLECLOUDS = 305;
constexpr int32_t HORRORMARK_GREATFACTOR = 10;  // a greater mark draws horrors ten times as often
constexpr int32_t HORRORMARK_VOIDFACTOR = 5;    // and so does ground that opens to the Void
constexpr int32_t HORRORMARK_VOIDLEAST = 25;
constexpr int32_t HORRORGROUP_RANGE = 12;       // strengths 1..12 of a horror group, 12 open-ended

// The horror templates a marked unit may draw singly, by the draw mod 4.
extern const char *const singlehorrors[4];

// Every living horror-marked unit on the map may draw horrors to its square,
// each unit from the given chance in percent, raised for a greater mark and
// on Void-touched ground.
void pophorrors(int32_t chance);
// 1 when the world's Nexus is switched on, else 0.
int32_t nexusflag();
// A disturbance wanders up to steps squares from (x, y); the first Sky
// square it reaches becomes Unstable Clouds. 1 when it reached one.
int32_t makeunstablecloud(int32_t x, int32_t y, int32_t steps);
// Exchanges two squares of the planes with their units; the items lying on
// them stay where they are.
void swapplanesquares(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
