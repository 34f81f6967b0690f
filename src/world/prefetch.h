// Hints to the memory for the passes over the whole world and the whole unit
// table: their records lie far apart, so the first field a pass reads of each
// waits on the memory unless it was asked for ahead. Only hints: no answer
// depends on them.
#pragma once
#include <cstddef>
#include <cstdint>

// How many records ahead a sweep of the unit table asks for.
constexpr int32_t UNITSAHEAD = 16;

// Asks for the field at byte offset (offsetof square) of rows 0..h-1 of
// column x, for a pass down the columns to ask for the next one while it
// works on this one; a column off the grid asks for nothing. Out of line,
// because the compiler drops an inlined loop of hints.
void prefetchcolumn(int32_t x, int32_t h, size_t offset);
