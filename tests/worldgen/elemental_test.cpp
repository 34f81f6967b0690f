/*
 * Checks the Elemental Planes in two ways. The first two tests read the shared full world, looking
 * for fixed squares around the Nexus and for the four regions and their citadels. The fixture
 * tests build eight small planes and then the Elemental Planes, put sites on the upper planes and
 * run createelementalspecterr, which links those sites to gates. A link shows in the portal field:
 * a positive number is an entrance and its negative is an exit only.
 */
#include "worldgen/elemental.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fullworld.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

TEST(Elemental, TheNexusAndItsGatewaysStandAtTheirSquares) {
  usesharedworld();
  const plane &pl = planes[PLANE_ELEMENTAL];
  ASSERT_EQ(pl.w, ELEMENTAL_SIZE);
  ASSERT_EQ(pl.h, ELEMENTAL_SIZE);
  // Positions are relative to the plane's corner, and portal 0 means no link. Two squares with the
  // same positive number lead to each other, as (31, 31) and (20, 20) do with PORTAL_NEXUSFIRE.
  // PORTAL_NEXUSCENTRE stands here only once because its other end is on the Primal Plane.
  struct fixedsquare {
    int32_t rx, ry;
    int16_t terrain;
    int16_t portal;
  } const squaresof[] = {
      {32, 32, TERR_NEXUS, -PORTAL_VOIDRETURN},  // the Void's way out arrives here
      {31, 31, TERR_GATEWAY, PORTAL_NEXUSFIRE},  {33, 31, TERR_GATEWAY, PORTAL_NEXUSAIR},
      {31, 33, TERR_GATEWAY, PORTAL_NEXUSEARTH}, {33, 33, TERR_GATEWAY, PORTAL_NEXUSWATER},
      {20, 20, TERR_GATEWAY, PORTAL_NEXUSFIRE},  {44, 20, TERR_GATEWAY, PORTAL_NEXUSAIR},
      {20, 44, TERR_GATEWAY, PORTAL_NEXUSEARTH}, {44, 44, TERR_GATEWAY, PORTAL_NEXUSWATER},
      {33, 32, TERR_ASHFIELD, 0},                {31, 32, TERR_ASHFIELD, 0},
      {32, 33, TERR_ASHFIELD, 0},                {32, 31, TERR_ASHFIELD, 0},
      {34, 32, TERR_GATEWAY, PORTAL_VAULT},      {37, 32, TERR_GATEWAY, PORTAL_VAULT},
      {38, 32, TERR_ASHFIELD, 0},                {39, 32, 322, 0},  // the Eternal Vault
      {30, 32, TERR_GATEWAY, PORTAL_BAALPRISON}, {27, 32, TERR_GATEWAY, PORTAL_BAALPRISON},
      {26, 32, TERR_DARKCITADEL, 0},             {25, 32, 320, 0},  // the Prison of Ba'al
      {32, 34, TERR_GATEWAY, PORTAL_NEXUSCENTRE}, {32, 30, TERR_INACTIVEGATEWAY, 0},
  };
  for (const fixedsquare &f : squaresof) {
    SCOPED_TRACE(std::to_string(f.rx) + "," + std::to_string(f.ry));
    EXPECT_EQ(squares[pl.x0 + f.rx][pl.y0 + f.ry].terrain, f.terrain);
    EXPECT_EQ(squares[pl.x0 + f.rx][pl.y0 + f.ry].portal, f.portal);
  }
}

TEST(Elemental, FourRegionsOfTheirElementsLieAroundTheNexus) {
  usesharedworld();
  const plane &pl = planes[PLANE_ELEMENTAL];
  // Each region's quarter holds mostly its own element.
  struct region {
    // The top left square of a quarter of 32 by 32, relative to the plane. Four of them cover the
    // 64 by 64 squares without overlap.
    int32_t rx, ry;
    std::initializer_list<int32_t> terrains;
  } const regions[] = {
      {0, 0, {TERR_FLAMES, TERR_MAGMA, TERR_PERPETUALERUPTION, 212, 213, 214}},
      {32, 0, {TERR_CLOUDS, TERR_CLOUDFOREST, TERR_THUNDERCLOUD, 215, 216, 217}},
      {0, 32, {TERR_CAVEWALL, TERR_ROCKGROUND, TERR_CRYSTALFOREST, TERR_GIANTGEODE, 174, 175, 176, 177, 179, 186, 187, 210, 211}},
      {32, 32, {TERR_DEEPSEA, TERR_FROZENWASTE, 335, 218, 219, 220, TERR_FIMBULFORTRESS}},
  };
  for (const region &r : regions) {
    SCOPED_TRACE(std::to_string(r.rx) + "," + std::to_string(r.ry));
    int32_t own = 0;
    for (int32_t x = pl.x0 + r.rx; x < pl.x0 + r.rx + 32; x++)
      for (int32_t y = r.ry; y < r.ry + 32; y++)
        for (const int32_t t : r.terrains) own += squares[x][y].terrain == t;
    EXPECT_GE(own, ELEMENTAL_REGIONSIZE * 3 / 4);
  }
  // The threshold above could miss a citadel that is lost or doubled, so each of these is counted
  // over the whole plane and must be there exactly once.
  for (const int32_t citadel : {139, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220})
    EXPECT_EQ(countonplane(PLANE_ELEMENTAL, citadel), 1) << citadel;
}

namespace {

// Planes 0 to 7 of 12 x 10 squares, then the Elemental Planes.
class Elementalgates : public ::testing::Test {
 protected:
  // The list fills planes 0 to 7 in order, which makes the plane added by createelementalplane
  // number 8. Seeding comes first so that each call builds the same planes.
  void SetUp() override {
    makeworld({{12, 10, TERR_PLAIN}, {12, 10, TERR_VOID}, {12, 10, TERR_SKY}, {12, 10, TERR_CAVEWALL},
               {12, 10, TERR_CAVEWALL}, {12, 10, TERR_SHADELAND}, {12, 10, TERR_PLAIN}, {12, 10, TERR_PLAIN}});
    seedrnd(21);
    createelementalplane();
  }
  // The Gateways of the Elemental Planes carrying n.
  static int32_t gateways(int32_t n) {
    const plane &pl = planes[PLANE_ELEMENTAL];
    int32_t count = 0;
    // Only Gateway squares with exactly n count. An exit carrying -n is left out, and so is a site
    // such as a volcano that carries the number itself.
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = 0; y < pl.h; y++) count += squares[x][y].terrain == TERR_GATEWAY && squares[x][y].portal == n;
    return count;
  }
};

}  // namespace

TEST_F(Elementalgates, SitesOfTheUpperPlanesOpenTheirElementsGates) {
  squares[2][2].terrain = TERR_VOLCANO;
  squares[5][5].terrain = TERR_VOLCANO;
  squares[7][7].terrain = 221;  // Coral Towers
  squares[planes[PLANE_AGARTHA].x0 + 3][3].terrain = TERR_GRANITECITADEL;
  squares[planes[PLANE_SKY].x0 + 4][4].terrain = 111;  // Palace of the Mountain Lord
  createelementalspecterr();
  // Every volcano shares the fire gates' number: any of them leads to any.
  EXPECT_EQ(squares[2][2].portal, PORTAL_FIREGATE);
  EXPECT_EQ(squares[5][5].portal, PORTAL_FIREGATE);
  EXPECT_GE(gateways(PORTAL_FIREGATE), 1);
  EXPECT_EQ(squares[7][7].portal, PORTAL_WATERGATE);
  EXPECT_EQ(gateways(PORTAL_WATERGATE), 1);
  EXPECT_EQ(squares[planes[PLANE_AGARTHA].x0 + 3][3].portal, PORTAL_EARTHGATE);
  EXPECT_EQ(squares[planes[PLANE_SKY].x0 + 4][4].portal, PORTAL_EARTHGATE);
  EXPECT_GE(gateways(PORTAL_EARTHGATE), 1);
  // No site painted above belongs to air. The zero shows that a gate opens because of a site and
  // is not simply placed for each element.
  EXPECT_EQ(gateways(PORTAL_AIRGATE), 0);
}

// The Skull Cave's gate into Hades is sought among clouds, which Hades has
// none of; where a plane has clouds, the gate leads one way only.
TEST_F(Elementalgates, AnInactiveGateLeadsOneWayIntoItsPlane) {
  squares[8][2].terrain = TERR_SKULLCAVE;
  createelementalspecterr();
  EXPECT_EQ(squares[8][2].portal, 0);
  // Builds the world afresh, since the first run has already worked on it. The sites and clouds
  // must be painted again after this call and before createelementalspecterr.
  SetUp();
  squares[8][2].terrain = TERR_SKULLCAVE;
  paint(planes[PLANE_HADES].x0 + 2, 2, 3, 3, TERR_CLOUDS);
  createelementalspecterr();
  const int32_t n = squares[8][2].portal;
  EXPECT_GE(n, PORTAL_RANDOMFIRST);
  int32_t exits = 0;
  for (int32_t x = planes[PLANE_HADES].x0 + 2; x < planes[PLANE_HADES].x0 + 5; x++)
    for (int32_t y = 2; y < 5; y++)
      if (squares[x][y].portal == -n) {
        exits++;
        EXPECT_EQ(squares[x][y].terrain, TERR_INACTIVEGATEWAY);
      }
  EXPECT_EQ(exits, 1);
}
