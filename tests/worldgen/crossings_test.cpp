/*
 * Tests where placecrossings turns water into fords, bridges and tower bridges, and in what
 * proportions. The tests go from a single square on a 7 by 7 map, through eight planes of straight
 * rivers, to whole random worlds. Each lays its water first, seeds with seedworld, runs
 * placecrossings and then reads the terrain back from squares. Two tests also change the global
 * fordchance and put it back to 25, so that later tests don't inherit their value.
 */
#include "worldgen/crossings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "genworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

namespace {

bool iscrossing(int32_t t) {
  for (const crossingkinds &k : {CROSS_NORTHSOUTH, CROSS_WESTEAST})
    if (t == k.ford || t == k.towerbridge || t == k.bridge) return true;
  return false;
}

// Tells the two directions apart, which iscrossing does not. A crossing for a river running
// north-south needs its banks to the west and east, and the other kind needs them to the north and
// south.
bool ofkind(int32_t t, const crossingkinds &k) { return t == k.ford || t == k.towerbridge || t == k.bridge; }

// One water square at (3, 3) of a 7 x 7 plain and what surrounds it.
struct squarecase {
  const char *what;
  void (*paint)();
  const crossingkinds *kinds;  // the crossings it may get; nullptr none ever
};

}  // namespace

TEST(Crossings, OnlyWaterBetweenTwoOppositeBanksIsCrossed) {
  const squarecase cases[] = {
      {"river running north-south", [] { paint(3, 0, 1, 7, TERR_RIVER); }, &CROSS_NORTHSOUTH},
      {"river running west-east", [] { paint(0, 3, 7, 1, TERR_RIVER); }, &CROSS_WESTEAST},
      {"shallow strait", [] { paint(3, 0, 1, 7, TERR_SHALLOWSEA); }, &CROSS_NORTHSOUTH},
      {"sea of the dead", [] { paint(0, 3, 7, 1, TERR_SEAOFTHEDEAD); }, &CROSS_WESTEAST},
      {"frozen river between open water",
       [] {
         // The order matters: the river is painted over the whole column first, then its middle
         // square is frozen. The squares above and below stay open water, so the ice has banks on
         // one pair of sides only.
         paint(3, 0, 1, 7, TERR_RIVER);
         paint(3, 3, 1, 1, TERR_FROZENRIVER);
       },
       &CROSS_NORTHSOUTH},
      {"frozen river whose ice is a bank", [] { paint(3, 0, 1, 7, TERR_FROZENRIVER); }, nullptr},
      {"pond with land all round", [] { paint(3, 3, 1, 1, TERR_RIVER); }, nullptr},
      {"deep sea channel", [] { paint(3, 0, 1, 7, TERR_DEEPSEA); }, nullptr},
      {"lake channel", [] { paint(3, 0, 1, 7, TERR_LAKE); }, nullptr},
      {"flooded east bank",
       [] {
         paint(3, 0, 1, 7, TERR_RIVER);
         squares[4][3].spec |= SQ_FLOODED;
       },
       nullptr},
      {"bridge on the west bank",
       [] {
         paint(3, 0, 1, 7, TERR_RIVER);
         paint(2, 3, 1, 1, CROSS_NORTHSOUTH.bridge);
       },
       nullptr},
      {"tower bridge on the south bank",
       [] {
         paint(0, 3, 7, 1, TERR_RIVER);
         paint(3, 4, 1, 1, CROSS_WESTEAST.towerbridge);
       },
       nullptr},
  };
  for (const squarecase &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t crossed = 0;
    makeworld({{7, 7, TERR_PLAIN}});
    // A crossing is a matter of chance, so one seed proves little. Even at one in six per seed, 60
    // misses in a row would have a chance of about 1 in 56,000, while a square that must stay
    // water gets 60 tries at going wrong.
    for (uint32_t seed = 1; seed <= 60; seed++) {
      // The map is made once per case, so both terrain and spec are reset for each seed. A
      // crossing or a flooded bit left from the previous round would otherwise change which
      // squares count as banks.
      paint(0, 0, 7, 7, TERR_PLAIN);
      for (int32_t x = 0; x < 7; x++)
        for (int32_t y = 0; y < 7; y++) squares[x][y].spec = 0;
      c.paint();
      const int16_t before = squares[3][3].terrain;
      seedworld(seed);
      placecrossings();
      const int16_t t = squares[3][3].terrain;
      if (t == before) continue;
      crossed++;
      // This has to be an ASSERT: it leaves the test before the next line dereferences a null
      // kinds pointer.
      ASSERT_NE(c.kinds, nullptr) << "became " << t;
      EXPECT_TRUE(ofkind(t, *c.kinds)) << t;
    }
    if (c.kinds) {
      EXPECT_GT(crossed, 0);
    }
  }
}

TEST(Crossings, EachPlaneCrossesItsOwnWay) {
  // Eight planes, each with three rivers running north-south.
  constexpr int32_t W = 13, H = 40;
  // With W = 13 these columns leave at least two columns of plain on both sides of each river, so
  // the rivers never share a bank square with the plane next door.
  const int32_t columns[] = {2, 6, 10};
  for (const uint16_t ford : {uint16_t{0}, uint16_t{100}, uint16_t{25}}) {
    SCOPED_TRACE(testing::Message() << "fordchance " << ford);
    makeworld({{W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN},
               {W, H, TERR_PLAIN}});
    for (int32_t p = 0; p <= planelast; p++)
      for (const int32_t c : columns) paint(planes[p].x0 + c, 0, 1, H, TERR_RIVER);
    seedworld(5);
    fordchance = ford;
    placecrossings();
    // Put back straight after the placing, because the ASSERT_TRUE below can leave the test early
    // and would otherwise leave the changed value behind.
    fordchance = 25;
    for (int32_t p = 0; p <= planelast; p++) {
      SCOPED_TRACE(testing::Message() << "plane " << p);
      int32_t fords = 0, towers = 0, bridges = 0, water = 0;
      for (const int32_t c : columns) {
        const int32_t x = planes[p].x0 + c;
        // The first and last rows are left out here and must stay River, as checked after the
        // loop. Stopping at H - 2 also keeps the look at y + 1 on the map.
        for (int32_t y = 1; y <= H - 2; y++) {
          const int16_t t = squares[x][y].terrain;
          if (t == TERR_RIVER) {
            water++;
            continue;
          }
          ASSERT_TRUE(ofkind(t, CROSS_NORTHSOUTH)) << t << " at " << y;
          // A crossing is a bank for the next square down, which is
          // therefore never crossed.
          EXPECT_EQ(squares[x][y + 1].terrain, TERR_RIVER) << y;
          fords += t == CROSS_NORTHSOUTH.ford;
          towers += t == CROSS_NORTHSOUTH.towerbridge;
          bridges += t == CROSS_NORTHSOUTH.bridge;
        }
        EXPECT_EQ(squares[x][0].terrain, TERR_RIVER);
        EXPECT_EQ(squares[x][H - 1].terrain, TERR_RIVER);
      }
      const int32_t crossings = fords + towers + bridges;
      // About a fifth of the squares that fit, fewer for the squares a
      // crossing just above takes out.
      EXPECT_GE(crossings * 100, 8 * (crossings + water));
      EXPECT_LE(crossings * 100, 28 * (crossings + water));
      // These planes come before the tests on ford because their chances do not depend on
      // fordchance. Even with it at 0, Aztlan has only fords and the Celestial and Primal Planes
      // still have some.
      if (p == PLANE_AZTLAN) {
        EXPECT_EQ(fords, crossings);
      } else if (p == PLANE_CELESTIAL || p == PLANE_PRIMAL) {
        EXPECT_EQ(towers, 0);
        EXPECT_GT(fords, 0);
        EXPECT_GT(bridges, 0);
      } else if (ford == 100) {
        EXPECT_EQ(fords, crossings);
      } else if (ford == 0) {
        EXPECT_EQ(fords, 0);
        EXPECT_GT(bridges, towers);
      } else {
        EXPECT_GT(bridges, fords);
      }
    }
  }
}

TEST(Crossings, PlaneChancesFollowThePlane) {
  struct planecase {
    int32_t plane, ford, tower;
  };
  // Differs from the usual 25, so the rows expecting 12 show that the value is taken from the
  // global at the time of the call. Plane -1 falls under the same rule.
  fordchance = 12;
  const planecase cases[] = {
      {-1, 12, 20}, {PLANE_VELTMARK, 12, 20}, {PLANE_CELESTIAL, 50, 0}, {PLANE_SKY, 12, 20},
      {PLANE_AZTLAN, 100, 0}, {PLANE_PRIMAL, 50, 0}, {PLANE_VOID, 12, 20},
  };
  for (const planecase &c : cases) {
    SCOPED_TRACE(c.plane);
    // Starting at -1, which no row expects, shows up an output that crossingchances leaves unset.
    int32_t ford = -1, tower = -1;
    crossingchances(c.plane, ford, tower);
    EXPECT_EQ(ford, c.ford);
    EXPECT_EQ(tower, c.tower);
  }
  fordchance = 25;
}

// On random main worlds every crossing laid stands between banks on two
// opposite sides.
TEST(Crossings, WholeWorldsKeepTheRule) {
  struct worldcase {
    int32_t w, h;
    uint32_t seed;
  };
  const worldcase cases[] = {{40, 28, 3}, {60, 44, 4}};
  for (const worldcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    makeworld({});
    mapsetup.society = SOC_DARKAGES;
    setworldparams(SOC_DARKAGES);
    seedworld(c.seed);
    worldw = c.w;
    worldh = c.h;
    createrandommap();
    // Crossings that are on the map before placecrossings runs are set aside, so that only the
    // ones it adds are judged.
    std::set<std::pair<int32_t, int32_t>> before;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++)
        if (iscrossing(squares[x][y].terrain)) before.insert({x, y});
    placecrossings();
    int32_t made = 0;
    // The outermost squares are skipped because the bank check reads a neighbour on each side.
    for (int32_t x = 1; x < worldw - 1; x++)
      for (int32_t y = 1; y < worldh - 1; y++) {
        const int16_t t = squares[x][y].terrain;
        if (!iscrossing(t) || before.count({x, y})) continue;
        made++;
        auto dry = [](int32_t sx, int32_t sy) {
          return !terrainhas(squares[sx][sy].terrain, TSPEC_WATER) && !(squares[sx][sy].spec & SQ_FLOODED);
        };
        if (ofkind(t, CROSS_NORTHSOUTH)) {
          EXPECT_TRUE(dry(x - 1, y) && dry(x + 1, y)) << x << "," << y;
        } else {
          EXPECT_TRUE(dry(x, y - 1) && dry(x, y + 1)) << x << "," << y;
        }
      }
    // Without this, a world in which nothing was crossed would pass.
    EXPECT_GT(made, 0);
  }
}
