// Strays: a player's stupid units wander, but not beside a wanderer, and
// never in the independents' slots.
#include "turn/loners.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"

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

}  // namespace
