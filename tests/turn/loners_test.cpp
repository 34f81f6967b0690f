// Loners and strays: a loner tries three times; a player's stupid units
// wander, but not beside a wanderer, and never in the independents' slots.
#include "turn/loners.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/independents.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/terrain.h"

namespace {

constexpr int32_t FOOL = 1900, WANDERER = 1901;

class Strays : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    if (monlast < WANDERER) monlast = WANDERER;
    plaintemplate(FOOL, "Test Fool");
    plaintemplate(WANDERER, "Test Wanderer");
    montab[FOOL].move |= MV_STUPID | MV_STRAY;
    setmonability(WANDERER, 1209, 1);
  }
};

TEST_F(Strays, StupidUnitsStrayOnlyWhereTheyMay) {
  struct straycase {
    const char *what;
    int32_t owner;
    bool wanderer;
    bool moves;  // some seed moves them
  };
  const straycase cases[] = {{"a player's fools stray", 2, false, true},
                             {"not beside a wanderer", 2, true, false},
                             {"the independents' fools stay", PL_INDEPENDENTS, false, false}};
  for (const straycase &c : cases) {
    SCOPED_TRACE(c.what);
    bool moved = false;
    for (uint32_t seed = 1; seed <= 10; seed++) {
      SetUp();
      const int32_t fool = putunit(10, 10, c.owner, FOOL);
      if (c.wanderer) putcom(10, 10, c.owner, WANDERER);
      seedrnd(seed);
      movestrays(c.owner);
      if (unittab[fool].x != 10 || unittab[fool].y != 10) moved = true;
      TearDown();
    }
    EXPECT_EQ(moved, c.moves);
  }
}

// A loner that finds no step tries twice more in the same pass: on an
// island it makes three full rounds of draws, and only loners of the slot
// draw at all.
TEST_F(Strays, ALonerTriesThreeTimes) {
  constexpr int32_t LONER = 1902;
  struct lonercase {
    const char *what;
    int32_t owner;
    bool loner;
    int32_t rounds;
  };
  const lonercase cases[] = {{"a loner of the slot", 2, true, 3},
                             {"a loner of another slot", 3, true, 0},
                             {"no loner", 2, false, 0}};
  for (const lonercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    monlast = LONER;
    plaintemplate(LONER, "Test Loner");
    if (c.loner) montab[LONER].move |= MV_LONER;
    paint(7, 7, 3, 3, TERR_SEA);
    squares[8][8].terrain = TERR_PLAIN;
    const int32_t u = putunit(8, 8, c.owner, LONER);
    const randstate s = rndstate();
    lonermove(u);
    const int32_t round = drawssince(s);
    ASSERT_GT(round, 0);
    setrndstate(s);
    moveloners(2);
    EXPECT_EQ(drawssince(s), c.rounds * round);
    EXPECT_EQ(unittab[u].x, 8);
    EXPECT_EQ(unittab[u].y, 8);
    TearDown();
  }
}

}  // namespace
