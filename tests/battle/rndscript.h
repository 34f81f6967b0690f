// Scripted generator states for the battle tests: the generator is moved to
// the first state from which the next draws fall where a case needs them,
// and the draws a rule made are counted afterwards with drawssince.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/rng.h"
#include "support/worldfixture.h"  // drawssince

// One draw of rnd(n) that must fall in lo..hi.
struct drawwant {
  int32_t n, lo, hi;
};

// Moves the generator to the first state after seed 7 whose next draws meet
// the wants in order; fails the test when none is found.
void scriptdraws(const std::vector<drawwant> &wants);
