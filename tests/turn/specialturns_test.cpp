// The own turns of the Hades, Inferno and Celestial slots.
#include "turn/specialturns.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/seals.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

namespace {

constexpr int32_t MONUMENT = 1900;
constexpr int32_t SX = 10, SY = 10;

class SpecialTurns : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    if (monlast < MONUMENT) monlast = MONUMENT;
    plaintemplate(MONUMENT, "Test Monument");
    // The same template serves as the monument that Hades needs and, in the tests of the other
    // planes, as a player's intruding army.
    setmonability(MONUMENT, FX_MONUMENT, 1);
  }
  // Spirits of Hades on the spawn square, which holds its army in place.
  void spirits(int32_t n, bool monument) {
    // The hold keeps the spirits from marching off during the turn, so those missing from the
    // square afterwards were spent.
    squares[SX][SY].spec |= SQ_HOLD;
    for (int32_t i = 0; i < n; i++) putunit(SX, SY, PL_HADES, tmpl("Dispossessed Spirit"));
    if (monument) putunit(SX, SY, PL_HADES, MONUMENT);
  }
};

TEST_F(SpecialTurns, HadesWithoutMonumentsOnlyMovesItsIndependents) {
  squares[SX][SY].spec |= SQ_HOLD;
  const int32_t spirit = putunit(SX, SY, 0, tmpl("Dispossessed Spirit"));
  runhadesplayer();
  EXPECT_EQ(unittab[spirit].owner, 0);
  // This adds only the monument. The spirit that stayed independent in the first run is the one
  // that changes sides in the second.
  spirits(0, true);
  runhadesplayer();
  EXPECT_EQ(unittab[spirit].owner, PL_HADES);
}

TEST_F(SpecialTurns, SpiritsGiveTheArmyTheirNumberAllows) {
  struct hadescase {
    int32_t spirits;
    int32_t seed;
    bool host;  // the large host of 30 spirits
  };
  // Thirty spirits become the host under each seed tried. Twenty-nine may be spent in lots of ten,
  // leaving 29, 19 or 9 depending on the draws, and nine are too few for any army.
  const hadescase cases[] = {{29, 1, false}, {29, 2, false}, {29, 3, false}, {29, 4, false}, {29, 5, false},
                             {30, 1, true},  {30, 2, true},  {30, 3, true},  {9, 1, false}};
  for (const hadescase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.spirits << " spirits, seed " << c.seed);
    SetUp();
    spirits(c.spirits, true);
    seedrnd(c.seed);
    runhadesplayer();
    const int32_t left = countnamedunits(SX, SY, "Dispossessed Spirit");
    if (c.host) {
      EXPECT_EQ(left, 0);
      EXPECT_GE(countnamedonplane(PLANE_VELTMARK, "Ghost Warrior"), 3);
    } else if (c.spirits < 10) {
      EXPECT_EQ(left, c.spirits);
    } else {
      EXPECT_TRUE(left == 29 || left == 19 || left == 9) << left;
      EXPECT_EQ(countnamedonplane(PLANE_VELTMARK, "Ghost Warrior"), 0);
    }
    TearDown();
  }
}

TEST_F(SpecialTurns, TwentyFiveSpiritsFailingTheFirstDrawMaySpendTen) {
  // A seed whose first draw misses 25 % and whose second hits 50 %.
  seedwhere([] { return rnd(100) >= 25 && rnd(100) < 50; });
  // Placing the units may draw random numbers too, so the matching state is saved first and put
  // back just before the spawn.
  const randstate s{randpos, randrot, randxor};
  spirits(25, true);
  randpos = s.pos;
  randrot = s.rot;
  randxor = s.xr;
  // The spawn is called directly, so no other part of the Hades turn can use up the chosen draws.
  // Ten of the 25 spirits pay for the Bane Lord, leaving 15.
  hadesspawn(SX, SY);
  EXPECT_EQ(countnamedunits(SX, SY, "Dispossessed Spirit"), 15);
  EXPECT_EQ(countnamedonplane(PLANE_VELTMARK, "Bane Lord"), 1);
}

TEST_F(SpecialTurns, TheCelestialHostWakesByPortalsOrIntruders) {
  struct celcase {
    const char *what;
    int32_t portals;
    bool intruder;
    int32_t active;
  };
  const celcase cases[] = {{"one portal, nobody", 1, false, 0},
                           {"two portals", 2, false, 1},
                           {"one portal and a player's army", 1, true, 1}};
  for (const celcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const plane &pl = planes[PLANE_CELESTIAL];
    // Both squares may carry the same number, 7, because what matters is how many portal squares
    // the plane has.
    for (int32_t i = 0; i < c.portals; i++) squares[pl.x0 + 2 + i][3].portal = 7;
    if (c.intruder) putunit(pl.x0 + 5, 5, 0, MONUMENT);
    runcelplayer();
    EXPECT_EQ(celestialactive, c.active);
    TearDown();
  }
}

TEST_F(SpecialTurns, AnInfernoWhoseOnlyPortalIsThePitLooksForIntruders) {
  struct infcase {
    const char *what;
    int16_t first, second;  // portal numbers on two squares of the plane, 0 none
    bool intruder;
    int32_t active;
  };
  // The pit by itself does not keep Inferno active, so a player's unit has to be found there. Any
  // other portal number is enough without one.
  const infcase cases[] = {{"only the pit, nobody", PORTAL_INFERNALPIT, 0, false, 0},
                           {"only the pit and a player's army", PORTAL_INFERNALPIT, 0, true, 1},
                           {"the pit and another portal", PORTAL_INFERNALPIT, 7, false, 1},
                           {"another portal alone", 7, 0, false, 1},
                           {"no portal, nobody", 0, 0, false, 0}};
  for (const infcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    makeallplanes(20, 15);
    const plane &pl = planes[PLANE_INFERNO];
    squares[pl.x0 + 2][3].portal = c.first;
    squares[pl.x0 + 4][3].portal = c.second;
    if (c.intruder) putunit(pl.x0 + 9, 9, 0, MONUMENT);
    // Inferno starts active, so a result of 0 shows that the turn itself switched it off.
    infernoactive = 1;
    runinfernoplayer();
    EXPECT_EQ(infernoactive, c.active);
    TearDown();
  }
  // The flag is a global and is cleared here even if a case failed and left it set.
  infernoactive = 0;
}

TEST_F(SpecialTurns, InfernalWasteOverFrozenWasteNeverGivesFrostFiends) {
  // Two squares of Frozen Waste, three of Infernal Waste, no Magma.
  paint(SX - 2, SY - 2, 2, 1, TERR_FROZENWASTE);
  paint(SX, SY + 2, 3, 1, TERR_INFERNALWASTE);
  for (int32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(seed);
    // The world is kept from seed to seed. Without this, the two Sinners left over would join the
    // next twelve and the remainder would no longer be 2.
    killnamedunits(-1, -1, -1, "Sinner", 1000);
    for (int32_t i = 0; i < 12; i++) putunit(SX, SY, PL_INFERNO, tmpl("Sinner"));
    // Seeding comes after the units are placed, so placing them cannot shift the draws of the
    // spawn.
    seedrnd(static_cast<uint32_t>(seed));
    infernospawn(SX, SY);
    EXPECT_EQ(countnamedunits(SX, SY, "Sinner"), 2);
    // The count runs over all seeds so far, so a single Frost Fiend would also fail the seeds
    // after it.
    EXPECT_EQ(countnamedonplane(PLANE_VELTMARK, "Frost Fiend"), 0);
  }
}

TEST_F(SpecialTurns, FrozenWasteGivesFrostFiendsOnceTheFirstDrawMisses) {
  paint(SX - 2, SY - 2, 2, 1, TERR_FROZENWASTE);
  // A first draw below 25 would take another branch, so the seed must miss it before Frozen Waste
  // can decide the result.
  seedwhere([] { return rnd(100) >= 25; });
  const randstate s{randpos, randrot, randxor};
  for (int32_t i = 0; i < 12; i++) putunit(SX, SY, PL_INFERNO, tmpl("Sinner"));
  randpos = s.pos;
  randrot = s.rot;
  randxor = s.xr;
  infernospawn(SX, SY);
  EXPECT_EQ(countnamedonplane(PLANE_VELTMARK, "Frost Fiend"), 1);
}

}  // namespace
