// Random blobs of a terrain grown around a square: painted over dry land
// (specblob) or laid over one terrain (terrblob).
#pragma once
#include <cstdint>

constexpr int32_t SPECBLOB_MAXSTEPS = 5000;
constexpr int32_t SPECBLOB_RANDOMWALK = 999;  // a horizontal chance of 999: steps in random directions
constexpr int32_t TERRBLOB_STEPS = 24;         // steps a placement may walk before it is given up
constexpr int32_t TERRBLOB_VERBOSEDIST = 9;    // smaller blobs log every step

// Paints up to count dry land squares around (x, y) with terrain a or b:
// each is found by a walk from the centre, whose horizontal and vertical
// chances pull the blob into a shape. The painted squares get the square
// flags added and their corpses and gems rolled anew; with hotonly, squares
// whose base temperature is 49 or below are found but left unpainted.
void specblob(int32_t x, int32_t y, int32_t hc, int32_t vc, int32_t count, int32_t ta, int32_t tb, uint32_t flags,
              int32_t hotonly);

// Puts terrain t down size times, each on the first square of terrain on
// (-1: squares without terrain) that a short walk from (x, y) meets, so the
// patch grows outward from the centre; the walks keep within maxdist of the
// centre on both axes and inside the centre's plane.
void terrblob(int32_t t, int32_t x, int32_t y, int32_t size, int32_t on, int32_t maxdist);
