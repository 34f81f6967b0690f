// Passing between planes: through the earth, to and from the Sky, tunnels.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/planetransit.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Checks when a unit may change plane by flying, passing through the earth or tunnelling. The six
// planes lie side by side on one x axis, ten columns each, so the same place on another plane
// differs only in x: (3, 3) in the main world lies under (23, 3) in the Sky. The tests overwrite
// terrain in squares and ask the same question again, so each expectation depends on the
// statements before it.
class Planetransit : public unitworld {
 protected:
  // Planes 0 to 5 of 10 x 10 squares each, in their fixed roles.
  void SetUp() override {
    unitworld::SetUp();
    makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_SKY}, {10, 10, TERR_PLAIN},
               {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  }
  // A commander on a square whose template moves as given.
  int32_t commanderat(int32_t x, int32_t y, uint64_t move) {
    plaintemplate(19, "Walker");
    // Every commander made here shares row 19, so a later call also changes how the earlier ones
    // move.
    montab[19].move = move;
    return newcom(x, y, 0, 19);
  }
};

constexpr int16_t TERR_OPENGROUND = TERR_DESERT;

TEST_F(Planetransit, FlyingToTheSkyAndBack) {
  const int32_t below = commanderat(3, 3, 0);
  EXPECT_EQ(flywayblocked(below, 1), 0);  // plane 2 holds Sky at the same place
  // Only the destination changes here, which shows that the way up depends on the terrain at (23,
  // 3).
  squares[23][3].terrain = TERR_PLAIN;
  EXPECT_EQ(flywayblocked(below, 1), 1);
  EXPECT_EQ(flywayblocked(below, -1), 1);
  EXPECT_EQ(flywayblocked(below, 0), 0);
  const int32_t above = commanderat(24, 4, 0);
  EXPECT_EQ(flywayblocked(above, -1), 0);
  // Leaving the Sky needs Sky terrain under the unit itself, even with (4, 4) below unchanged.
  squares[24][4].terrain = TERR_PLAIN;
  EXPECT_EQ(flywayblocked(above, -1), 1);
  const int32_t agartha = commanderat(33, 3, 0);
  EXPECT_EQ(flywayblocked(agartha, 1), 1);
  EXPECT_EQ(flywayblocked(agartha, 0), 0);
  EXPECT_EQ(flywayblocked(-1, 1), 0);
}

TEST_F(Planetransit, PassingThroughTheEarth) {
  const int32_t walker = commanderat(33, 3, 0);
  // Asked before the next commander is made, because that call gives the shared row MV_PASSWALL.
  EXPECT_EQ(canpassearth(walker, -1), 0);
  const int32_t agartha = commanderat(33, 3, MV_PASSWALL);
  EXPECT_EQ(canpassearth(agartha, -1), 1);
  EXPECT_EQ(canpassearth(agartha, 1), 0);
  // Going up needs a cave wall on the unit's own square; going down already worked from plain
  // ground.
  squares[33][3].terrain = TERR_CAVEWALL;
  EXPECT_EQ(canpassearth(agartha, 1), 1);
  EXPECT_EQ(canpassearth(agartha, 5), 1);
  const int32_t main = commanderat(3, 3, MV_PASSWALL);
  squares[3][3].terrain = TERR_CAVEWALL;
  EXPECT_EQ(canpassearth(main, 1), 0);
  EXPECT_EQ(canpassearth(main, -1), 1);
  const int32_t hades = commanderat(53, 3, MV_PASSWALL);
  EXPECT_EQ(canpassearth(hades, -1), 0);
}

TEST_F(Planetransit, DiggingDownNeedsOpenGround) {
  EXPECT_EQ(cantunnelsq(3, 3, -1), 1);
  squares[3][3].terrain = TERR_FOREST;
  EXPECT_EQ(cantunnelsq(3, 3, -1), 0);
  EXPECT_EQ(cantunnelsq(3, 3, 0), 1);
  // Direction 7 passes where 1 would be refused in the main world, so it is not treated as up.
  EXPECT_EQ(cantunnelsq(4, 4, 7), 1);
}

TEST_F(Planetransit, DiggingUpNeedsACaveWallNearAndOpenGroundAbove) {
  // From Agartha (plane 3) up to the main world (plane 0).
  EXPECT_EQ(cantunnelsq(35, 5, 1), 0);
  // A diagonal neighbour is near enough, and a moist cave wall counts.
  squares[36][6].terrain = TERR_MOISTCAVEWALL;
  EXPECT_EQ(cantunnelsq(35, 5, 1), 1);
  // (5, 5) is the square above (35, 5), three planes of ten columns back.
  squares[5][5].terrain = TERR_FOREST;
  EXPECT_EQ(cantunnelsq(35, 5, 1), 0);
  squares[5][5].terrain = TERR_OPENGROUND;
  EXPECT_EQ(cantunnelsq(35, 5, 1), 1);
  // Not upwards from the main world, the Celestial Plane, the Sky or Hades.
  for (int32_t x : {5, 15, 25, 55}) {
    SCOPED_TRACE(x);
    squares[x + 1][6].terrain = TERR_CAVEWALL;
    EXPECT_EQ(cantunnelsq(x, 5, 1), 0);
  }
}

TEST_F(Planetransit, NoTunnelFromAPortal) {
  squares[35][5].portal = 3;
  // With this wall the upward dig would otherwise succeed, so the portal alone causes the refusal.
  squares[36][6].terrain = TERR_CAVEWALL;
  EXPECT_EQ(cantunnelsq(35, 5, 1), 0);
  EXPECT_EQ(cantunnelsq(35, 5, -1), 0);
}

TEST_F(Planetransit, ArmiesTunnelWithATunneller) {
  const int32_t c = commanderat(3, 3, 0);
  EXPECT_EQ(cantunnel(c, 0), 0);
  plaintemplate(20, "Sapper");
  montab[20].move = MV_TUNNEL;
  // One tunneller under the commander is enough for the whole army.
  newunit(3, 3, 0, c, 20);
  EXPECT_EQ(cantunnel(c, 0), 1);
  EXPECT_EQ(cantunnel(c, -1), 1);
  squares[3][3].terrain = TERR_FOREST;
  EXPECT_EQ(cantunnel(c, -1), 0);
  EXPECT_EQ(cantunnel(-1, 0), 0);
}

TEST_F(Planetransit, OpenGroundIsExactlyTheEightGrounds) {
  // Plain, tundra, rock ground, frozen waste, infernal waste, ash field,
  // desert and savanna.
  const int32_t open[] = {0, 44, 47, 54, 55, 56, 117, 119};
  for (int32_t t = -1; t <= MAXTERRAINS; t++) {
    SCOPED_TRACE(t);
    // The comparison with a bool demands exactly 1 or 0, also for the out-of-range -1.
    EXPECT_EQ(isopenground(t), std::find(std::begin(open), std::end(open), t) != std::end(open));
  }
}
