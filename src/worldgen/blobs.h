// Random blobs of a terrain painted on land around a square.
#pragma once
#include <cstdint>

constexpr int32_t SPECBLOB_MAXSTEPS = 5000;
constexpr int32_t SPECBLOB_RANDOMWALK = 999;  // a horizontal chance of 999: steps in random directions

// Paints up to count dry land squares around (x, y) with terrain a or b:
// each is found by a walk from the centre, whose horizontal and vertical
// chances pull the blob into a shape. The painted squares get the square
// flags added and their corpses and gems rolled anew; with hotonly, squares
// whose base temperature is 49 or below are found but left unpainted.
void specblob(int32_t x, int32_t y, int32_t hc, int32_t vc, int32_t count, int32_t ta, int32_t tb, uint32_t flags,
              int32_t hotonly);
