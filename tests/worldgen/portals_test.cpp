/*
 * Checks how portal numbers tie squares together: a positive number marks an entrance, a negative
 * one an exit that does not lead back. Most tests write numbers straight into the squares and then
 * count, follow, reveal or destroy the link. The creation tests also compare the random state
 * before and after, because the number of draws is part of what they fix. The fixture seeds the
 * generator anew for each test, so those draws repeat.
 */
#include "worldgen/portals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

namespace {

// Plane 0 of 20 x 10 squares and plane 1 of 10 x 10 beside it.
class Portals : public ::testing::Test {
 protected:
  void SetUp() override {
    makeworld({{20, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
    seedrnd(17);
  }
};

// The range is half open: its last number is PORTAL_RANDOMFIRST + PORTAL_RANDOMSPAN - 1.
bool israndom(int32_t n) { return n >= PORTAL_RANDOMFIRST && n < PORTAL_RANDOMFIRST + PORTAL_RANDOMSPAN; }

// The number the next newportalnumber will draw first.
int32_t nextdraw() {
  // Saving and restoring the seed makes this a mere look ahead; otherwise the draw would be used
  // up and the next link would get a different number.
  pushrandseed();
  const int32_t n = rnd(PORTAL_RANDOMSPAN) + PORTAL_RANDOMFIRST;
  poprandseed();
  return n;
}

}  // namespace

TEST_F(Portals, ANewLinkGetsAFreeRandomNumber) {
  // The last argument chooses the kind of link: 1 puts the same positive number on both squares, 0
  // makes it one way.
  createportal(1, 1, 25, 3, 1);
  const int32_t n = squares[1][1].portal;
  EXPECT_TRUE(israndom(n));
  EXPECT_EQ(squares[25][3].portal, n);
  // One way: the exit carries the negative number.
  createportal(2, 2, 26, 4, 0);
  const int32_t m = squares[2][2].portal;
  EXPECT_TRUE(israndom(m));
  EXPECT_NE(m, n);
  EXPECT_EQ(squares[26][4].portal, -m);
}

TEST_F(Portals, ANumberInUseIsDrawnAgain) {
  const int32_t taken = nextdraw();
  squares[5][5].portal = static_cast<int16_t>(-taken);  // an exit counts as a use
  const randstate before = rndstate();
  createportal(1, 1, 2, 2, 1);
  EXPECT_NE(squares[1][1].portal, taken);
  // The first draw gives the taken number and is rejected, the second is kept.
  EXPECT_EQ(drawssince(before), 2);
}

TEST_F(Portals, SquaresOutsideTheScannedWorldGetNothing) {
  const randstate before = rndstate();
  // The planes are 20 + 10 = 30 columns wide together, so column 40 is outside. The valid square
  // must stay empty too, or it would be an entrance leading nowhere.
  createportal(1, 1, 40, 3, 1);
  EXPECT_EQ(squares[1][1].portal, 0);
  EXPECT_EQ(drawssince(before), 1);  // the number is drawn all the same
  // Row worldh is the first one past the edge, as rows run from 0 to worldh - 1.
  linkhadesportal(1, 1, 3, worldh);
  EXPECT_EQ(squares[1][1].portal, 0);
  linkhadesportal(1, 1, 25, 3);
  // This link has a fixed number in place of a drawn one, and it is positive at both ends.
  EXPECT_EQ(squares[1][1].portal, PORTAL_KATABATIC);
  EXPECT_EQ(squares[25][3].portal, PORTAL_KATABATIC);
}

TEST_F(Portals, CountsTakeEntrancesOnly) {
  squares[1][1].portal = 2000;
  squares[22][1].portal = -2000;
  squares[3][3].portal = 21;
  squares[4][4].portal = 21;
  squares[4][4].owner = 3;
  squares[23][2].portal = 21;
  struct countcase {
    int32_t owner, plane, n, expected;
  } const cases[] = {
      {-1, -1, 0, 4}, {-1, -1, 2000, 1}, {-1, 0, 21, 2}, {-1, 1, 21, 1}, {3, -1, 0, 1}, {3, 1, 0, 0}, {-1, 1, 2000, 0},
  };
  for (const countcase &c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.plane) + " " + std::to_string(c.n));
    EXPECT_EQ(countportals(c.owner, c.plane, c.n), c.expected);
  }
}

TEST(Portalsto, EntrancesOfTheMainPlanesThatLeadToAPlane) {
  // Planes 0 to 3: the main world, the Celestial Plane, the Sky, Agartha.
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  squares[1][1].portal = 1500;   // main world -> Celestial
  squares[11][1].portal = 1500;
  squares[21][1].portal = 1600;  // Sky -> Celestial, one way
  squares[12][1].portal = -1600;
  squares[31][1].portal = 1700;  // Agartha -> main world
  squares[2][2].portal = 1700;
  squares[13][1].portal = 1800;  // Celestial -> Agartha
  squares[32][2].portal = -1800;
  // These are 1500 in the main world and 1600 in the Sky. The Celestial end of 1500 leads the
  // other way.
  EXPECT_EQ(countportalsto(PLANES_MAIN, PLANE_CELESTIAL), 2);
  EXPECT_EQ(countportalsto(PLANE_AGARTHA, PLANE_VELTMARK), 1);
  EXPECT_EQ(countportalsto(PLANE_CELESTIAL, PLANE_AGARTHA), 1);
  EXPECT_EQ(countportalsto(PLANE_SKY, PLANE_VELTMARK), 0);
  EXPECT_EQ(countportalsto(-1, -1), 6);
  // Two entrances in the main world, one in the Sky and one in Agartha. The two in the Celestial
  // Plane are not counted, so PLANES_MAIN does not include it.
  EXPECT_EQ(countportalsto(PLANES_MAIN, -1), 4);
}

TEST_F(Portals, ARandomExitIsAnotherSquareOfTheNumber) {
  int32_t x = 0, y = 0;
  squares[4][4].portal = 3000;
  // The square given last is the one being left and is never its own exit. With no other square of
  // the number the call returns 0 and sets both coordinates to -1.
  EXPECT_EQ(randportalexit(3000, &x, &y, 4, 4), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  // Either sign leads there.
  squares[25][6].portal = -3000;
  EXPECT_EQ(randportalexit(3000, &x, &y, 4, 4), 1);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 6);
  // Callers who only want to know whether an exit exists may pass null for the coordinates.
  EXPECT_EQ(randportalexit(3000, nullptr, nullptr, 4, 4), 1);
}

TEST_F(Portals, ARandomExitIsOneOfTheFirstHundredInColumnOrder) {
  // 150 squares carry the number: columns 0..14 of plane 0, ten rows each.
  for (int32_t x = 0; x < 15; x++)
    for (int32_t y = 0; y < 10; y++) squares[x][y].portal = 4000;
  for (uint32_t seed = 1; seed <= 300; seed++) {
    seedrnd(seed);
    int32_t x, y;
    ASSERT_EQ(randportalexit(4000, &x, &y, -1, -1), 1);
    // Ten squares to a column make the first hundred columns 0 to 9. A choice among all 150 would
    // soon land in columns 10 to 14.
    EXPECT_LT(x, 10) << seed;
  }
}

TEST_F(Portals, RevealingNeverLowersKnowledge) {
  squares[1][1].portal = 2500;
  squares[21][5].portal = -2500;
  squares[22][5].portal = 2500;
  squares[22][5].known[4] = 2;
  squares[3][3].portal = 2600;
  // Returns how many squares were newly revealed: two rise from 0 to 1, while the one already at 2
  // keeps its value and is not counted. A repeated call therefore gives 0.
  EXPECT_EQ(revealportal(4, 2500), 2);
  EXPECT_EQ(squares[1][1].known[4], 1);
  EXPECT_EQ(squares[21][5].known[4], 1);
  EXPECT_EQ(squares[22][5].known[4], 2);
  EXPECT_EQ(squares[3][3].known[4], 0);
  EXPECT_EQ(revealportal(4, 2500), 0);
  EXPECT_EQ(revealportal(-1, 2500), 0);
}

TEST_F(Portals, ComputerPlayersLearnWhereTheEntrancesTheySeeLead) {
  for (const int32_t p : {2, 5}) {
    squares[1][1].portal = 2700;
    squares[21][5].portal = -2700;
    squares[1][1].known[p] = 2;
  }
  // Both players see the same entrance, so the controller alone decides that player 2 learns the
  // exit and player 5 does not.
  controller[2] = CTRL_AI;
  controller[5] = CTRL_HUMAN;
  learnportalexits(2);
  learnportalexits(5);
  EXPECT_EQ(squares[21][5].known[2], 1);
  EXPECT_EQ(squares[21][5].known[5], 0);
  // An exit seen does not lead back.
  squares[1][1].known[2] = 0;
  squares[21][5].known[2] = 2;
  learnportalexits(2);
  EXPECT_EQ(squares[1][1].known[2], 0);
}

TEST_F(Portals, DestroyingAGatewayBreaksItsWholeLink) {
  squares[1][1].terrain = TERR_GATEWAY;
  squares[1][1].portal = 2000;
  squares[25][3].terrain = TERR_GATEWAY;
  squares[25][3].portal = 2000;
  // An exit on plain ground belongs to the link through the size of its number. It loses the
  // number but keeps its terrain.
  squares[5][5].portal = -2000;
  squares[6][6].portal = 2001;
  destroyportal(3, 1, 1);
  for (const auto &[x, y] : {std::pair{1, 1}, std::pair{25, 3}}) {
    EXPECT_EQ(squares[x][y].terrain, TERR_DESTROYEDGATEWAY);
    EXPECT_EQ(squares[x][y].portal, 0);
  }
  EXPECT_EQ(squares[5][5].terrain, TERR_PLAIN);
  EXPECT_EQ(squares[5][5].portal, 0);
  EXPECT_EQ(squares[6][6].portal, 2001);
}

TEST_F(Portals, APortalWithoutGatewayGoesWithItsLink) {
  squares[2][2].portal = -2100;
  squares[22][2].terrain = TERR_GATEWAY;
  squares[22][2].portal = 2100;
  // Starts from the exit, whose number is negative, and still has to find the gateway that carries
  // the positive one.
  destroyportal(3, 2, 2);
  EXPECT_EQ(squares[2][2].portal, 0);
  EXPECT_EQ(squares[2][2].terrain, TERR_PLAIN);
  EXPECT_EQ(squares[22][2].portal, 0);
  EXPECT_EQ(squares[22][2].terrain, TERR_DESTROYEDGATEWAY);
  // A square with neither gateway nor portal stays as it is.
  squares[7][7].terrain = TERR_FOREST;
  destroyportal(3, 7, 7);
  EXPECT_EQ(squares[7][7].terrain, TERR_FOREST);
  destroyportal(3, -1, 7);
}

// The news goes out once for every Gateway to Inferno of the link.
TEST_F(Portals, DestroyedGatewaysToInfernoAreNews) {
  for (const int32_t x : {1, 3, 24}) {
    squares[x][1].terrain = TERR_GATEWAYTOINFERNO;
    squares[x][1].portal = 2200;
  }
  // This ordinary gateway shares the link and is destroyed with it but makes no news, so four
  // squares change and three messages go out.
  squares[5][5].terrain = TERR_GATEWAY;
  squares[5][5].portal = 2200;
  // The broadcasts are read back from the log, and both output streams are captured to find them
  // there.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  destroyportal(3, 1, 1);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  debuglevel = 0;
  int32_t news = 0;
  // One broadcast per gateway; its copies to each slot log lines of their own.
  const std::string line = "msg to -2: 'The Gateway to Inferno has been destroyed by";
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) news++;
  EXPECT_EQ(news, 3);
  // The ordinary gateway stands on row 5, the other three on row 1.
  for (const int32_t x : {1, 3, 24, 5}) EXPECT_EQ(squares[x][x == 5 ? 5 : 1].terrain, TERR_DESTROYEDGATEWAY);
}

TEST_F(Portals, OnlyAPillarOfPowerIsRazed) {
  squares[4][4].terrain = 255;
  squares[5][4].terrain = TERR_FOREST;
  razepowersite(3, 4, 4);
  razepowersite(3, 5, 4);
  razepowersite(3, -1, 4);
  EXPECT_NE(squares[4][4].terrain, 255);
  EXPECT_EQ(squares[5][4].terrain, TERR_FOREST);
}
