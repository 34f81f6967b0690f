/*
 * Walks the states that follow seed 7 one draw at a time and leaves the generator at the first
 * whose next draws meet the wants.
 */
#include "rndscript.h"

#include <gtest/gtest.h>

constexpr int64_t SCRIPTSEARCH = 2000000;

void scriptdraws(const std::vector<drawwant> &wants) {
  seedrnd(7);
  const randstate base = rndstate();
  for (int64_t i = 0; i < SCRIPTSEARCH; i++) {
    randstate s = rndstateafter(base, i);
    // The trial draws use up s, so its start is kept to be installed.
    const randstate start = s;
    bool fits = true;
    for (const drawwant &w : wants) {
      const int32_t r = rndfrom(s, w.n);
      if (r < w.lo || r > w.hi) {
        fits = false;
        break;
      }
    }
    if (fits) {
      setrndstate(start);
      return;
    }
  }
  ADD_FAILURE() << "no generator state gives the scripted draws";
}
