// Guards of the computer players: which units may guard, and how a square or
// a whole army gets its guards.
#include <gtest/gtest.h>

#include "aiworld.h"
#include "movement/aiguards.h"
#include "movement/aiturn.h"
#include "units/montab.h"
#include "units/unitstore.h"

using Aiguards = aiworld;

namespace {

constexpr int32_t FX_MIRROR = fxid("mirror");

bool isguard(int32_t u) { return (unittab[u].flags & UST_AIGUARD) != 0; }

}  // namespace

TEST_F(Aiguards, WhichUnitsMayGuard) {
  struct guardcase {
    const char *what;
    int64_t kind;  // attack kind, 0 none
    int32_t lo, hi;  // its weapon's range
    int32_t fx, value;
    bool shipcrew;
    int32_t guard;
  };
  const guardcase cases[] = {
      {"a shooter", 2, 4, 99, 0, 0, false, 1},
      {"a short shooter", 2, 2, 3, 0, 0, false, 0},
      {"a fighter", 1, 1, 1, 0, 0, false, 0},
      {"a caster", 3, 0, 0, 0, 0, false, 1},
      {"a mirror", 2, 4, 99, FX_MIRROR, 1, false, 0},
      {"in the fleet", 2, 4, 99, 0, 0, true, 0},
      {"needing a leader's magic", 2, 4, 99, FX_AIREQ1, 501, false, 0},
      {"needing a leader's second level", 2, 4, 99, FX_AIREQ2, 501, false, 0},
      {"needing a leader's third level", 2, 4, 99, FX_AIREQ3, 501, false, 0},
  };
  for (const guardcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = troop(3, 3, 0);
    // Kind 3 gets attack 501 directly, so its lo and hi stay unused; for the other kinds a weapon
    // is looked up by its range. A range of 4 to 99 makes a guard, while 2 to 3 does not, though
    // both are shooters.
    if (c.kind == 3) arm(u, 3, 501);
    else if (c.kind != 0) arm(u, c.kind, weaponinrange(c.lo, c.hi));
    // An fx of 0 means the case sets no ability. The mirror and the three leader cases use the
    // same weapon as the plain shooter, so the ability alone turns the answer from 1 to 0.
    if (c.fx) setmonability(unittab[u].mnr, c.fx, c.value);
    if (c.shipcrew) unittab[u].flags |= UST_SHIPCREW;
    EXPECT_EQ(isguardunit(u), c.guard);
  }
  // A commander's own unit never guards, however well it shoots.
  const int32_t cnr = mover(3, 3, 0);
  armlong(own(cnr));
  EXPECT_EQ(isguardunit(own(cnr)), 0);
  EXPECT_EQ(isguardunit(-1), 0);
}

TEST_F(Aiguards, OneGuardFromTheTop) {
  const int32_t cnr = mover(3, 3, 0);
  const int32_t low = follower(cnr, 0);
  armlong(low);
  const int32_t high = follower(cnr, 0);
  armlong(high);
  // Both followers shoot equally well and one guard is asked for, so only their place in the unit
  // table decides: the later one is taken. Becoming a guard also cuts the unit loose from its
  // leader, which is why its fol must be -1.
  const std::string log = logof(1, [] { createaiguard(0, 3, 3, 1); });
  EXPECT_TRUE(isguard(high));
  EXPECT_EQ(unittab[high].fol, -1);
  EXPECT_FALSE(isguard(low));
  EXPECT_EQ(unittab[low].fol, cnr);
  EXPECT_EQ(log, "createaiguard: Mover\n");
}

TEST_F(Aiguards, TheSecondPassMayCountAGuardAgain) {
  const int32_t fighter = troop(3, 3, 0);
  const int32_t shooter = troop(3, 3, 0);
  armlong(shooter);
  // Two guards are asked for and two lines are logged, yet one unit is marked. The first pass
  // takes the shooter; the second, logged as (bad), searches from the top again, meets the same
  // shooter and counts it once more, so the fighter below is never reached.
  const std::string log = logof(1, [] { createaiguard(0, 3, 3, 2); });
  EXPECT_TRUE(isguard(shooter));
  EXPECT_FALSE(isguard(fighter));
  EXPECT_EQ(log, "createaiguard: Mover\ncreateaiguard (bad): Mover\n");
}

TEST_F(Aiguards, WithoutShootersAnyUnitButACommanderGuards) {
  const int32_t cnr = mover(3, 3, 0);
  const int32_t a = follower(cnr, 0);
  const int32_t b = follower(cnr, 0);
  const int32_t c = follower(cnr, 0);
  // Fleet units fail isguardunit, so the first pass skips them. The second pass takes them and has
  // to clear the fleet mark, or a unit would be guard and crew at once.
  unittab[b].flags |= UST_SHIPCREW;
  unittab[c].flags |= UST_SHIPCREW;
  const int32_t boss = mover(3, 3, 0);  // the highest unit is a commander's
  const std::string log = logof(1, [] { createaiguard(0, 3, 3, 2); });
  EXPECT_FALSE(isguard(own(boss)));
  EXPECT_FALSE(isguard(own(cnr)));
  EXPECT_FALSE(isguard(a));
  for (int32_t u : {b, c}) {
    SCOPED_TRACE(u);
    EXPECT_TRUE(isguard(u));
    EXPECT_FALSE(unittab[u].flags & UST_SHIPCREW);
    EXPECT_EQ(unittab[u].fol, -1);
  }
  EXPECT_EQ(log, "createaiguard (bad): Mover\ncreateaiguard (bad): Mover\n");
  // Even when nothing else is left, commanders stay free.
  createaiguard(0, 3, 3, 10);
  // Only a was left without a mark among the units that lead nobody. Asking for ten, more than the
  // square holds, has to reach it and still pass over both commanders' units.
  EXPECT_TRUE(isguard(a));
  EXPECT_FALSE(isguard(own(cnr)));
  EXPECT_FALSE(isguard(own(boss)));
}

TEST_F(Aiguards, AnywhereTakesThePlayersLivingUnitsOnly) {
  const int32_t near = troop(3, 3, 0);
  const int32_t far = troop(8, 6, 0);
  const int32_t dead = troop(9, 6, 0);
  const int32_t foreign = troop(9, 6, 1);
  for (int32_t u : {near, far, dead, foreign}) armlong(u);
  unittab[dead].hp = 0;
  // A negative x means the whole map, and y then plays no part: 99 matches none of these units.
  // The dead and the foreign unit were made last, so a search from the top meets them first and
  // must step over them.
  createaiguard(0, -1, 99, 2);
  EXPECT_TRUE(isguard(near));
  EXPECT_TRUE(isguard(far));
  EXPECT_FALSE(isguard(dead));
  EXPECT_FALSE(isguard(foreign));
  // On a square only the units there count.
  const int32_t other = troop(4, 3, 0);
  armlong(other);
  createaiguard(0, 5, 5, 1);
  EXPECT_FALSE(isguard(other));
}
