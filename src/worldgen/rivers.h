// Rivers and channels: a cheapest path across one plane from a source toward
// a target, drawn into the mark map. The main world turns it into River; the
// builders of the further planes draw channels and magma rivers with it.
#pragma once
#include <cstdint>

// Cost rules of a path.
constexpr int32_t RIVER_PLAIN = 0;     // open land
constexpr int32_t RIVER_CAVEROCK = 1;  // through solid rock: dear outside it
constexpr int32_t RIVER_OPENCAVE = 2;  // through caves: dear through the walls

constexpr int32_t RIVERDIST_CAP = 30000;
constexpr int32_t RIVERDIST_UNREACHED = 20000;  // never passed on
constexpr int32_t RIVERDIST_CHOOSABLE = 22000;  // the trace steps only below this
constexpr int32_t RIVER_BACKTRACK = 1000;       // added to every square the trace takes

// Marks a cheapest path from the source (itself unmarked) toward the target
// with mark; it stops early at water, which it leaves unmarked. Fatal
// "mmr: bad plane" when the source lies in no plane.
void mapmarkriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t mark, int32_t type);
// Lays one River on the main world from the source toward the target; the
// mark map keeps the marks it had.
void makeriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty);
