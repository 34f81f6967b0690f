// The worlds that the world benchmarks make: iteration i makes the world of
// seed i + 1, and every run makes the same WORLDSEEDS worlds, so that two runs
// or two builds compare like with like, attempts thrown away included.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "runtime/rng.h"

constexpr int WORLDSEEDS = 20;

// Seeds both generators: world creation draws from the game's and, for a
// few spots, from the standard one.
inline void seedworld(uint32_t seed) {
  seedrnd(seed);
  srand(seed);
}
