/*
 * Checks midpointfractal, which fills an array between its two ends with midpoints plus jitter,
 * where srand alone decides the jitter and the game's own generator is not advanced.
 */
#include "world/fractal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "runtime/rng.h"
#include "support/worldfixture.h"

TEST(Fractal, RepeatsForTheSameSeedAndLeavesTheGameGeneratorAlone) {
  seedrnd(5);
  const randstate s = rndstate();
  std::vector<int32_t> a(64, 12), b(64, 12);
  srand(77);
  midpointfractal(a.data(), 0, 63, 12.8f, 0.5f);
  srand(77);
  midpointfractal(b.data(), 0, 63, 12.8f, 0.5f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(drawssince(s), 0);
}

TEST(Fractal, EndsMoveOnlyByTheLeafJitter) {
  // The amplitude has shrunk to 1 at the leaves, where the jitter truncates to nothing.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<int32_t> v(64, 12);
    srand(seed);
    midpointfractal(v.data(), 0, 63, 12.8f, 0.5f);
    EXPECT_EQ(v[0], 12) << seed;
    EXPECT_EQ(v[63], 12) << seed;
    bool moved = false;
    for (int32_t x : v) {
      // The amplitudes 12.8 + 6.4 + 3.2 and so on stay below 25.6, hence the bound of 26.
      EXPECT_GE(x, 12 - 26);
      EXPECT_LE(x, 12 + 26);
      moved = moved || x != 12;
    }
    EXPECT_TRUE(moved) << seed;
  }
}

TEST(Fractal, MidpointsFollowTheEnds) {
  std::vector<int32_t> v(5, 0);
  v[0] = 0;
  // Index 2 becomes (0 + 100) / 2 = 50, then 1 and 3 become 25 and 75.
  v[4] = 100;
  srand(9);
  midpointfractal(v.data(), 0, 4, 0.5f, 0.5f);  // too small to jitter at all
  EXPECT_EQ(v, (std::vector<int32_t>{0, 25, 50, 75, 100}));
}
