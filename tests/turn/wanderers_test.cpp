// Wandering commanders: resting, staying home while their plane sleeps,
// teleporting alone, and leaving the path search as they found it.
#include "turn/wanderers.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "movement/wanderers.h"
#include "support/unitfixture.h"
#include "turn/specialturns.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t WANDERER = 1900, ANIMAL = 1901;

class Wanderers : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    if (monlast < ANIMAL) monlast = ANIMAL;
    plaintemplate(WANDERER, "Test Wanderer");
    plaintemplate(ANIMAL, "Test Animal");
    montab[ANIMAL].spec = SPEC_ANIMAL;
    // Gathering animals shows that the wanderer had its turn.
    setmonability(WANDERER, fxid("pickupanimals"), 1);
  }
  // A wanderer of the owner on (x, y) with a free animal beside it.
  int32_t wanderer(int32_t owner, int32_t x, int32_t y, int32_t &animal) {
    const int32_t cnr = putcom(x, y, owner, WANDERER);
    animal = putunit(x, y, owner, ANIMAL);
    return cnr;
  }
};

TEST_F(Wanderers, KindsFollowTheOwner) {
  struct kindcase {
    int32_t owner;
    int32_t id;
  };
  const kindcase cases[] = {{PL_INDEPENDENTS, 1210}, {PL_HADES, 1212}, {PL_INFERNO, 1211}, {PL_CELESTIAL, 1213}};
  for (const kindcase &c : cases) {
    SCOPED_TRACE(c.owner);
    SetUp();
    setmonability(WANDERER, 1209, 4);
    const int32_t u = putunit(5, 5, c.owner, WANDERER);
    EXPECT_EQ(wanderkind(u, c.owner), 4);
    setmonability(WANDERER, c.id, 9);
    EXPECT_EQ(wanderkind(u, c.owner), 9);
    EXPECT_EQ(wanderkind(u, 3), 4);
    TearDown();
  }
}

TEST_F(Wanderers, ARestingWandererCountsItsMonths) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, FX_WANDERRESTMONTHS, 2);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  const int32_t own = comtab[cnr].unr;
  for (int32_t turn = 1; turn <= 2; turn++) {
    SCOPED_TRACE(turn);
    movewanderers(3);
    EXPECT_EQ(getextraability(own, FX_WANDERRESTCOUNT), turn);
    EXPECT_EQ(unittab[animal].fol, FOL_NONE);
  }
  movewanderers(3);
  EXPECT_EQ(getextraability(own, FX_WANDERRESTCOUNT), 2);
  EXPECT_EQ(unittab[animal].fol, cnr);
}

TEST_F(Wanderers, ARestingWandererWithoutAFreeSlotNeverMoves) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, FX_WANDERRESTMONTHS, 1);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  unit &u = unittab[comtab[cnr].unr];
  for (int32_t i = 0; i < MAXUFX; i++) {
    u.ufx[i] = static_cast<int16_t>(66 + i);
    u.ufxval[i] = 1;
  }
  for (int32_t turn = 0; turn < 3; turn++) movewanderers(3);
  EXPECT_EQ(getextraability(comtab[cnr].unr, FX_WANDERRESTCOUNT), 0);
  EXPECT_EQ(unittab[animal].fol, FOL_NONE);
}

TEST_F(Wanderers, TheCelestialHostSleepsOnlyInItsPlane) {
  setmonability(WANDERER, 1213, 1);
  const int32_t cx = planes[PLANE_CELESTIAL].x0 + 3;
  struct celcase {
    const char *what;
    int32_t x;
    int32_t active;
    bool turn;
  };
  const celcase cases[] = {{"home, asleep", cx, 0, false},
                           {"home, awake", cx, 1, true},
                           {"abroad, asleep", 5, 0, true}};
  for (const celcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setmonability(WANDERER, 1213, 1);
    celestialactive = c.active;
    int32_t animal = -1;
    const int32_t cnr = wanderer(PL_CELESTIAL, c.x, 5, animal);
    movewanderers(PL_CELESTIAL);
    EXPECT_EQ(unittab[animal].fol == cnr, c.turn);
    TearDown();
  }
  celestialactive = 0;
}

TEST_F(Wanderers, ATeleportingWandererArrivesAlone) {
  setmonability(WANDERER, 1209, 1);
  setmonability(WANDERER, fxid("maptele"), 1);
  int32_t animal = -1;
  const int32_t cnr = wanderer(3, 5, 5, animal);
  comexplorex[cnr] = 20;
  comexplorey[cnr] = 12;
  movewanderers(3);
  const unit &u = unittab[comtab[cnr].unr];
  EXPECT_EQ(u.x, 20);
  EXPECT_EQ(u.y, 12);
  EXPECT_EQ(unittab[animal].x, 5);
  EXPECT_EQ(unittab[animal].fol, FOL_NONE);
  EXPECT_EQ(comexplorex[cnr], -1);
}

TEST_F(Wanderers, ThePathSearchIsLeftAsFound) {
  setmonability(WANDERER, 1209, 2);
  int32_t animal = -1;
  wanderer(3, 5, 5, animal);
  movewanderers(3);
  EXPECT_EQ(maxseas, 0);
  EXPECT_EQ(maxskys, 0);
  EXPECT_EQ(wayavoidclass, 0);
  EXPECT_EQ(waytargetx, -1);
  EXPECT_EQ(waytargety, -1);
}

}  // namespace
