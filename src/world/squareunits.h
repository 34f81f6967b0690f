// The living units of each square, found without a scan of the whole unit
// table per square: rules that visit many squares in a row (vision, the
// player incomes) index the units of a rectangle once, in one pass over the
// table, and then walk each square's units in unit order. The index holds
// only while no unit moves, arrives or dies; each pass builds it anew.
#pragma once
#include <cstdint>

// Indexes the living units standing in the rectangle (clipped to the grid).
void indexunits(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The first indexed unit on the square, -1 none.
int32_t firstunitat(int32_t x, int32_t y);
// The indexed unit after unr on its square, -1 none.
int32_t nextunitat(int32_t unr);
// The ability of the indexed units of p and its allies (p -1: of everybody)
// on the square: summed, or with best the highest of them and at least 0.
int32_t sideability(int32_t p, int32_t x, int32_t y, int32_t ability, bool best);
