// A sum over where every unit stands, how it fares and whom it follows, and
// over the game generator's state: two builds that move the armies alike
// report the same sum, so a faster build can be checked against a slower one.
#pragma once
#include <cstdint>

#include "runtime/rng.h"
#include "units/unitstore.h"

inline uint64_t worldsum() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  for (int32_t u = 0; u <= unitlast; u++) {
    mix(unittab[u].x);
    mix(unittab[u].y);
    mix(unittab[u].hp);
    mix(unittab[u].fol);
  }
  mix(randpos);
  mix(randrot);
  mix(randxor);
  // A benchmark counter holds it exactly.
  return h & ((uint64_t{1} << 52) - 1);
}
