/*
 * Checks what the builders of the Celestial Plane and the Sky leave in the global squares array,
 * where a plane's own squares begin at column planes[p].x0. The first two tests only read the
 * world that usesharedworld supplies. The others lay out a small world with makeworld, change the
 * squares that matter, seed the generator and only then run createskyplane or createskyspecterr,
 * because these work from what is already on the map.
 */
#include "worldgen/celestial.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fullworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/raresquares.h"

namespace {

constexpr int16_t TERR_CLOUDCITY = 260;
constexpr int16_t TERR_CLOUDVILLAGE = 261;
constexpr int16_t TERR_CLOUDHAMLET = 262;

// The rectangle is half open: x0 = 3 and w = 6 cover columns 3 to 8. Nothing is clipped, so it
// must lie on the map.
int32_t countin(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t t) {
  int32_t n = 0;
  for (int32_t x = x0; x < x0 + w; x++)
    for (int32_t y = y0; y < y0 + h; y++) n += squares[x][y].terrain == t;
  return n;
}

}  // namespace

TEST(Celestial, TheDivineCastleStandsAtTheCentreBetweenMountains) {
  usesharedworld();
  const plane &pl = planes[PLANE_CELESTIAL];
  ASSERT_EQ(pl.w, CELESTIAL_SIZE);
  const int32_t cx = pl.x0 + 24, cy = 24;
  EXPECT_EQ(squares[cx][cy].terrain, TERR_DIVINECASTLE);
  EXPECT_EQ(squares[cx][cy - 1].terrain, TERR_MOUNTAINS);
  EXPECT_EQ(squares[cx][cy + 1].terrain, TERR_MOUNTAINS);
  EXPECT_GE(countonplane(PLANE_CELESTIAL, TERR_BRONZECASTLE), 1);
  // The island lies in the Void: its corners are Void, and the whole plane
  // is neutral in temperature.
  EXPECT_EQ(squares[pl.x0][0].terrain, TERR_VOID);
  EXPECT_EQ(squares[pl.x0 + pl.w - 1][pl.h - 1].terrain, TERR_VOID);
  int32_t gates = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++) {
      EXPECT_EQ(squares[x][y].temp, 25);
      // Both ends of this link carry the same positive number, and the other end lies on another
      // plane, so exactly one is expected here.
      if (squares[x][y].portal == PORTAL_CELESTIALGATE) {
        gates++;
        EXPECT_EQ(squares[x][y].terrain, TERR_GATEWAY);
      }
    }
  EXPECT_EQ(gates, 1);
}

TEST(Celestial, TheSkyLiesOverTheMainWorld) {
  usesharedworld();
  const plane &m = planes[PLANE_VELTMARK], &s = planes[PLANE_SKY];
  ASSERT_EQ(s.w, m.w);
  ASSERT_EQ(s.h, m.h);
  // Comparing the two results as booleans tests both directions: Void below needs Void above, and
  // land below must not have Void above it.
  for (int32_t x = 0; x < m.w; x++)
    for (int32_t y = 0; y < m.h; y++)
      EXPECT_EQ(squares[s.x0 + x][y].terrain == TERR_VOID, squares[m.x0 + x][y].terrain == TERR_VOID) << x << "," << y;
  EXPECT_GT(countonplane(PLANE_SKY, TERR_CLOUDS) + countonplane(PLANE_SKY, TERR_CLOUDFOREST), 0);
}

TEST(Celestial, NoCloudOverADesertSurvives) {
  for (uint32_t seed = 1; seed <= 2; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{40, 30, TERR_PLAIN}, {10, 10, TERR_VOID}});
    for (int32_t x = 0; x < 25; x++)
      for (int32_t y = 0; y < 30; y++) squares[x][y].ground = GR_SAND;
    seedrnd(seed);
    createskyplane();
    const int32_t x0 = planes[PLANE_SKY].x0;
    int32_t clouds = 0;
    for (int32_t x = 0; x < 40; x++)
      for (int32_t y = 0; y < 30; y++) {
        const int32_t t = squares[x0 + x][y].terrain;
        const bool cloud = t == TERR_CLOUDS || t == 305 || t == 306;
        if (x < 25) {
          EXPECT_FALSE(cloud) << x << "," << y;
        }
        // Cloud forest is accepted over the sand but still counts here. Without the total, the
        // check on the sandy columns would also pass for an empty sky.
        clouds += cloud || t == TERR_CLOUDFOREST;
      }
    EXPECT_GT(clouds, 0);
  }
}

namespace {

// A main world of plain with a beanstalk below a bank of clouds, and a
// second bank with no way down.
class skyworld : public ::testing::Test {
 protected:
  int32_t sx = 0;
  void SetUp() override {
    makeworld({{40, 24, TERR_PLAIN}, {10, 10, TERR_VOID}, {40, 24, TERR_SKY}});
    sx = planes[PLANE_SKY].x0;
    // Columns 3 to 8 and rows 3 to 8 of the Sky, so the beanstalk at (6, 6) comes out under this
    // bank. That works because both planes are 40 by 24.
    paint(sx + 3, 3, 6, 6, TERR_CLOUDS);    // over the beanstalk
    paint(sx + 32, 16, 5, 5, TERR_CLOUDS);  // far from every way up
    squares[6][6].terrain = 267;            // Beanstalk
    squares[30][3].terrain = 264;           // Rainbow, under open sky
    squares[4][21].terrain = 253;           // Mountain Spire
    villagechance = 1000;
    citychance = 1000;
    ruinchance = 0;
    deathsitechance = 0;
    towerchance = 0;
    seedrnd(12);
  }
};

}  // namespace

using Celestialsky = skyworld;

TEST_F(Celestialsky, TheWaysUpAreJoinedToTheSky) {
  createskyspecterr();
  // The same positive number on both squares makes the link work both ways. The other two links
  // are compared with this one, but not with each other.
  const int32_t beanstalk = squares[6][6].portal;
  EXPECT_GE(beanstalk, PORTAL_RANDOMFIRST);
  EXPECT_EQ(squares[sx + 6][6].portal, beanstalk);
  EXPECT_TRUE(squares[sx + 6][6].terrain == 268 || squares[sx + 6][6].terrain == 269);
  EXPECT_EQ(squares[sx + 30][3].terrain, 263);
  EXPECT_EQ(squares[sx + 30][3].portal, squares[30][3].portal);
  EXPECT_EQ(squares[sx + 4][21].terrain, 254);
  EXPECT_EQ(squares[sx + 4][21].portal, squares[4][21].portal);
  EXPECT_NE(squares[30][3].portal, beanstalk);
  EXPECT_NE(squares[4][21].portal, beanstalk);
}

TEST_F(Celestialsky, CloudCitiesStandOnlyWhereTheMainWorldCanBeReached) {
  createskyspecterr();
  // Every settlement square wants a city; only the bank above the beanstalk
  // can send armies down.
  EXPECT_GT(countin(sx + 3, 3, 6, 6, TERR_CLOUDCITY), 0);
  EXPECT_EQ(countin(sx + 32, 16, 5, 5, TERR_CLOUDCITY), 0);
  // Proves that the far bank was settled at all, so the zero above comes from the missing way down
  // and not from an empty bank.
  EXPECT_GT(countin(sx + 32, 16, 5, 5, TERR_CLOUDVILLAGE) + countin(sx + 32, 16, 5, 5, TERR_CLOUDHAMLET), 0);
}
