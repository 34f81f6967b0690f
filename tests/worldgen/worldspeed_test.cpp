// Whole eleven-plane worlds pinned square by square, together with where
// both generators stand afterwards: any change in how world creation gets
// its result, however much faster, must leave these values as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "classes/newgame.h"
#include "fullworld.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "world/squares.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

namespace {

// FNV-1a over everything world creation writes, then over the state of the
// game generator and the next value of the standard one, so that a draw
// skipped or added anywhere shows even when the squares come out alike.
uint64_t wholeworldchecksum() {
  worldhash w;
  w.mixworld();
  auto mix = [&w](const void *p, size_t n) { w.mix(p, n); };
  mix(&randpos, sizeof randpos);
  mix(&randrot, sizeof randrot);
  mix(&randxor, sizeof randxor);
  const int32_t next = rand();
  mix(&next, sizeof next);
  return w.h;
}

struct pinnedworld {
  int32_t w, h;
  uint32_t seed;
  uint64_t checksum;
};

}  // namespace

// The way the benchmarks and the plane tests build a world: the main world
// first, then the further planes and their sites.
TEST(Worldspeed, WholeWorldsInStepsKeepTheirSquares) {
  const pinnedworld cases[] = {
      {50, 36, 21, 12885178702820739423ull},
      {80, 60, 22, 3629431975640099867ull},
  };
  // The statue of Dvalin draws its treasure from the item table, which unit
  // tests before this one may have emptied.
  usecompileditems();
  for (const pinnedworld &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makefullworld(c.w, c.h, c.seed);
    ASSERT_EQ(planelast, MAXPLANES - 1);
    const uint64_t sum = wholeworldchecksum();
    EXPECT_EQ(sum, c.checksum) << sum;
  }
}

// A new game makes the whole world in one call.
TEST(Worldspeed, NewGameMakesTheWholeWorldAlike) {
  const pinnedworld cases[] = {
      {40, 28, 31, 5939814265633339979ull},
      {60, 44, 32, 16842341798059064352ull},
  };
  usetestdata();
  // The statue of Dvalin draws its treasure from the item table, which unit
  // tests before this one may have emptied.
  usecompileditems();
  for (const pinnedworld &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makeworld({});
    mapsetup.society = SOC_AGRICULTURAL;
    northpart = southpart = -1;
    seedworld(c.seed);
    ASSERT_EQ(newgame(c.w, c.h, 0), 0);
    ASSERT_EQ(planelast, MAXPLANES - 1);
    const uint64_t sum = wholeworldchecksum();
    EXPECT_EQ(sum, c.checksum) << sum;
  }
}

// A walk that can never reach an unmarked square ends early, but leaves the
// game generator exactly where all its steps, two draws each, would have.
TEST(Worldspeed, ShutInWalksOweAllTheirDraws) {
  struct walkcase {
    const char *what;
    bool cave;
  };
  const walkcase cases[] = {
      {"cave walk that no step may leave", true},
      {"blob walk wandering over its own marks", false},
  };
  for (const walkcase &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{12, 10, TERR_PLAIN}});
    clearmarkmap();
    markmaprect(0, 0, worldw, worldh, 7);
    seedrnd(99);
    const randstate start = rndstate();
    for (int64_t i = 0; i < 2 * int64_t{MARKMAPBLOB_STEPS}; i++) rnddraw();
    const randstate owed = rndstate();
    setrndstate(start);
    // The cave needs Deep Sea all around every step, and there is none.
    if (c.cave)
      markmapcave(5, 5, TERR_DEEPSEA, 3, 7);
    else
      markmapblob(5, 5, 3, 7);
    EXPECT_EQ(randpos, owed.pos);
    EXPECT_EQ(randrot, owed.rot);
    EXPECT_EQ(randxor, owed.xr);
  }
}
