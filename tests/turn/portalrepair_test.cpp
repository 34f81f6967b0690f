/*
 * Runs the month-end work on portals and the Void against a small painted world. The portal pass
 * switches gateway terrain according to whether another square carries the same portal number, the
 * rift pass rolls for arrivals on the Void plane, and the last pass wipes what is known of that
 * plane and pushes units away from its rim. Tests prepare the global square and unit tables, fix
 * the random sequence where it matters, run one pass and read the tables back. Loops rely on
 * again() to drop what the previous case left there.
 */
#include "turn/portalrepair.h"

#include <gtest/gtest.h>

#include "monthworldfixture.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/placement.h"

namespace {

constexpr int32_t SANE = 1901;
// Gateway terrains: active, inactive, and two portal sites of other kinds.
constexpr int16_t GATEWAY = 204, INACTIVEGATEWAY = 321, INFERNALPIT = 205, GATEWAYTOINFERNO = 201;

class PortalRepair : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    monlast = SANE;
    plaintemplate(SANE, "Test Void Walker");
    // The drift test compares this template with MW_SOLDIER, so the effect has to be the reason it
    // stays put.
    montab[SANE].fx[0] = {fxid("voidsanity"), 1};
  }
};

TEST_F(PortalRepair, GatewaysFollowTheirPartners) {
  const struct {
    const char *what;
    int16_t terrain;
    bool partner;
    int16_t after;
  } cases[] = {
      {"lone gateway turns inactive", GATEWAY, false, INACTIVEGATEWAY},
      {"linked gateway stays active", GATEWAY, true, GATEWAY},
      {"inactive gateway with a partner turns active", INACTIVEGATEWAY, true, GATEWAY},
      {"lone inactive gateway stays", INACTIVEGATEWAY, false, INACTIVEGATEWAY},
      {"lone infernal pit keeps its terrain", INFERNALPIT, false, INFERNALPIT},
      {"linked gateway to inferno keeps its terrain", GATEWAYTOINFERNO, true, GATEWAYTOINFERNO},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    const int32_t x = px(PLANE_VELTMARK, 3), y = 3;
    paint(x, y, 1, 1, c.terrain);
    squares[x][y].portal = 17;
    // The partner lies on another plane and shares only the number 17. It is a plain GATEWAY even
    // when the square under test is GATEWAYTOINFERNO.
    if (c.partner) {
      const int32_t ox = px(PLANE_AGARTHA, 5);
      paint(ox, 6, 1, 1, GATEWAY);
      squares[ox][6].portal = 17;
    }
    fixportals();
    EXPECT_EQ(squares[x][y].terrain, c.after);
  }
}

TEST_F(PortalRepair, GatewayComesBackWhenItsPartnerIsRemade) {
  const int32_t a = px(PLANE_VELTMARK, 2), b = px(PLANE_INFERNO, 2);
  paint(a, 2, 1, 1, GATEWAY);
  squares[a][2].portal = 9;
  fixportals();
  EXPECT_EQ(squares[a][2].terrain, INACTIVEGATEWAY);
  paint(b, 2, 1, 1, GATEWAY);
  squares[b][2].portal = 9;
  fixportals();
  EXPECT_EQ(squares[a][2].terrain, GATEWAY);
  EXPECT_EQ(squares[b][2].terrain, GATEWAY);
}

TEST_F(PortalRepair, RiftsOnAVoidOfNoWidthDrawOnce) {
  // With no columns there is no square to roll for, which isolates the single draw made for the
  // month.
  planes[PLANE_VOID].w = 0;
  const randstate before = rndstate();
  voidrifts();
  EXPECT_EQ(drawssince(before), 1);
}

// An Ether Lord arrives first; only then are his warriors counted.
TEST_F(PortalRepair, AnEtherLordIsPlacedBeforeHisWarriorsAreCounted) {
  const plane &pl = planes[PLANE_VOID];
  const int32_t rx = pl.x0 + 7, ry = pl.y0 + 6;
  // The draws a lone Ether Lord takes to be placed.
  const randstate before = rndstate();
  // A rehearsal that measures the draws. again() then discards this lord before the real run.
  populate(pl.x0 + 1, pl.y0 + 1, "Ether Lord", 1, PL_INDEPENDENTS, -1);
  const int32_t lorddraws = drawssince(before);
  again();
  paint(rx, ry, 1, 1, TERR_COLOROUTOFSPACE);
  int32_t dx = 0, dy = 0;
  // Replays the expected draws in order: the month, the rift square, two offsets from -1 to 1,
  // then the pick. The early return matters, because a failed roll must draw nothing more.
  const auto rift = [&dx, &dy] {
    if (rnd(100) >= 50 || rnd(100) >= 15) return false;
    dx = rnd(3) - 1;
    dy = rnd(3) - 1;
    return rnd(7) == 5;
  };
  const uint32_t seed = seedwhere(rift);
  ASSERT_NE(seed, 0u);
  // Replaying the rift and skipping the lord's draws leaves the generator where the warriors are
  // rolled, giving 2 to 12. Counting them any earlier would use other draws.
  rift();
  skiprnd(lorddraws);
  const int32_t warriors = rnd(6) + rnd(6) + 2;
  seedrnd(seed);
  voidrifts();
  EXPECT_EQ(countnamedunits(rx + dx, ry + dy, "Ether Lord"), 1);
  EXPECT_EQ(countnamedunits(rx + dx, ry + dy, "Ether Warrior"), warriors);
}

TEST_F(PortalRepair, NobodyKnowsTheVoidNextMonth) {
  const plane &pl = planes[PLANE_VOID];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++) squares[x][y].known[0] = 2;
  putunit(pl.x0 + 7, 6, 0, MW_SOLDIER);
  updatevoid();
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++) ASSERT_EQ(squares[x][y].known[0], 0) << x << "," << y;
}

TEST_F(PortalRepair, ArmiesDriftAwayFromTheRim) {
  // The plane is 16 x 14: an army 4 squares from the rim is always pushed,
  // one 6 squares in only now and then.
  const struct {
    const char *what;
    int32_t dx, y, mnr;
    bool blocked;
    int32_t minmoved, maxmoved;
  } cases[] = {
      {"near the rim", 4, 7, MW_SOLDIER, false, 40, 40},
      {"near the rim with void sanity", 4, 7, SANE, false, 0, 0},
      {"near the rim, targets taken", 1, 1, MW_SOLDIER, true, 0, 0},
      {"in the middle", 7, 6, MW_SOLDIER, false, 2, 25},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t moved = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
      again();
      const plane &pl = planes[PLANE_VOID];
      // Fills the whole 6 x 4 block that pushed armies land in, so this army has nowhere to go in
      // any of the 40 runs.
      if (c.blocked)
        for (int32_t x = pl.x0 + 5; x <= pl.x0 + 10; x++)
          for (int32_t y = 5; y <= 8; y++) putunit(x, y, PL_INDEPENDENTS, MW_SOLDIER);
      const int32_t x = pl.x0 + c.dx;
      const int32_t u = putunit(x, c.y, 0, c.mnr);
      seedrnd(seed);
      updatevoid();
      if (unittab[u].x != x || unittab[u].y != c.y) {
        moved++;
        EXPECT_GE(unittab[u].x, pl.x0 + 5);
        EXPECT_LE(unittab[u].x, pl.x0 + 10);
        EXPECT_GE(unittab[u].y, 5);
        EXPECT_LE(unittab[u].y, 8);
      }
    }
    EXPECT_GE(moved, c.minmoved);
    EXPECT_LE(moved, c.maxmoved);
  }
}

}  // namespace
