// Action points of units and of whole armies.
#include <algorithm>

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

// The army's points as a walk of the whole unit table finds them: the
// reference the follower lists must agree with.
static int32_t walkedarmypoints(int32_t cnr) {
  const com &c = comtab[cnr];
  int32_t left = unitapleft(c.unr);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (u == c.unr || unittab[u].hp <= 0 || unittab[u].fol != cnr) continue;
    left = std::min(left, unitapleft(u));
  }
  return std::clamp(left, -90, 90);
}

TEST_F(Actionpoints, ArmyPointsAgreeWithAWalkOfTheWholeTable) {
  // Armies mixed at random (a local generator, not the game's): members of
  // every speed and wear, some passed to another leader or left free, some
  // dead, and with cut the table's end put below the last members, whose
  // records still name their leader. The dead and those past the end are
  // worn out, so that counting one of them would slow its army.
  const struct {
    uint32_t seed;
    bool cut;
  } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, false}};
  const uint64_t speeds[] = {0, MV_SLOW, MV_FAST};
  constexpr int16_t WORNOUT = 9;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.seed);
    SetUp();
    uint32_t r = k.seed;
    auto draw = [&r](uint32_t n) {
      r = r * 1103515245u + 12345u;
      return static_cast<int32_t>((r >> 16) % n);
    };
    plaintemplate(19, "Leader");
    int32_t coms[4];
    for (int32_t &c : coms) c = newcom(1, 1, 0, 19);
    int32_t last = -1;
    for (int32_t i = 0; i < 60; i++) {
      const int32_t speed = draw(3);
      const int32_t u = mover(20 + speed, speeds[speed], coms[draw(4)]);
      unittab[u].apused = static_cast<int16_t>(draw(7) - 2);
      if (draw(8) == 0) {
        unittab[u].hp = 0;
        unittab[u].apused = WORNOUT;
      }
      if (draw(6) == 0) setunitfol(u, draw(3) == 0 ? FOL_NONE : coms[draw(4)]);
      last = u;
    }
    const int32_t keep = unitlast;
    if (k.cut) {
      for (int32_t u = last - 4; u <= last; u++) unittab[u].apused = WORNOUT;
      unitlast = last - 5;
    }
    for (const int32_t c : coms) {
      comtab[c].aplcache = APLNOTCACHED;
      EXPECT_EQ(gaplwu(c), walkedarmypoints(c));
    }
    unitlast = keep;
  }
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
