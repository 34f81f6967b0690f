#include "world/fractal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A fraction 0..1 from the standard generator, in single precision.
static float randfraction() { return static_cast<float>(rand() / 2147483647.0); }

// An offset within plus or minus the amplitude, truncated toward zero.
static int32_t jitter(float amplitude) {
  return static_cast<int32_t>(std::trunc(static_cast<double>(amplitude) * 2.0 * (randfraction() - 0.5)));
}

void midpointfractal(int32_t *values, int32_t lo, int32_t hi, float amplitude, float factor) {
  while (hi > lo + 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    values[mid] = values[lo] + (values[hi] - values[lo]) / 2 + jitter(amplitude);
    amplitude = std::max(amplitude * factor, 1.0f);
    midpointfractal(values, lo, mid, amplitude, factor);
    lo = mid;
  }
  for (int32_t i = lo; i <= hi; i++) values[i] += jitter(amplitude);
}
