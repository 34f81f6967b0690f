// Recursive midpoint displacement of a line of values: the jagged borders of
// the climate bands and of the map's background pictures. It draws from the
// standard library's rand, never from the game generator, so drawing and
// world shapes leave the repeatable game sequence alone.
#pragma once
#include <cstdint>

// Fills values[lo+1..hi-1] between the two ends, which must hold their values
// before the call; each level offsets the midpoint by up to the amplitude,
// which then shrinks by the factor (never below 1), and the smallest spans
// get one more offset per value.
void midpointfractal(int32_t *values, int32_t lo, int32_t hi, float amplitude, float factor);
