// Action points of units and of whole armies.
#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "units/actionpoints.h"
#include "units/fx.h"
#include "units/unitstore.h"

using Actionpoints = unitworld;
using ActionpointsDeath = unitworld;

static int32_t mover(int32_t m, uint64_t move, int32_t follow = -1) {
  plaintemplate(m, "Mover");
  montab[m].move = move;
  return newunit(1, 1, 0, follow, m);
}

TEST_F(Actionpoints, PointsPerMonth) {
  const struct {
    uint64_t move;
    int32_t points;
  } cases[] = {{0, 3}, {MV_SLOW, 2}, {MV_FAST, 4}, {MV_FAST | MV_SLOW, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.move);
    const int32_t u = mover(10, c.move);
    EXPECT_EQ(appermonth(u), c.points);
    unittab[u].apused = 5;
    EXPECT_EQ(unitapleft(u), c.points - 5);
  }
  EXPECT_EQ(appermonth(-1), 0);
  const int32_t u = mover(10, 0);
  unittab[u].mnr = -1;
  EXPECT_EQ(appermonth(u), 0);
}

TEST_F(Actionpoints, ArmyHasThePointsOfItsSlowestMember) {
  plaintemplate(19, "Leader");
  const int32_t c = newcom(1, 1, 0, 19);
  const int32_t tired = mover(20, 0, c);
  mover(21, MV_FAST, c);
  mover(22, MV_SLOW, c);
  unittab[tired].apused = 5;  // 3 per month, 5 used
  EXPECT_EQ(gaplwu(c), -2);
  EXPECT_EQ(comtab[c].aplcache, -2);
  unittab[tired].apused = 0;
  EXPECT_EQ(gaplwu(c), -2);  // cached until the cache is reset
  comtab[c].aplcache = APLNOTCACHED;
  EXPECT_EQ(gaplwu(c), 2);
  unittab[tired].apused = 5;
  unittab[tired].hp = 0;  // the dead do not slow the army
  comtab[c].aplcache = APLNOTCACHED;
  EXPECT_EQ(gaplwu(c), 2);
}

TEST_F(Actionpoints, ArmyPointsAreClamped) {
  const int32_t c = newcom(1, 1, 0, tmpl("Baron"));
  unittab[comtab[c].unr].apused = 200;
  EXPECT_EQ(gaplwu(c), -90);
  comtab[c].aplcache = APLNOTCACHED;
  unittab[comtab[c].unr].apused = -200;
  EXPECT_EQ(gaplwu(c), 90);
}

TEST_F(Actionpoints, BadOrFreeCommandersHaveNoPoints) {
  EXPECT_EQ(gaplwu(-1), 0);
  EXPECT_EQ(gaplwu(0), 0);
  const int32_t c = newcom(1, 1, 0, tmpl("Baron"));
  setcomunit(c, -1);
  EXPECT_EQ(gaplwu(c), 0);
  gapl(MAXCOMS - 1);
}

TEST_F(ActionpointsDeath, CommanderNumbersBeyondTheTableAreFatal) {
  EXPECT_DEATH(gaplwu(MAXCOMS), "gaplwu");
  EXPECT_DEATH(gapl(MAXCOMS), "gapl");
}
