#include "worldgen/inferno.h"

#include <gtest/gtest.h>

#include <vector>

#include "fullworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

namespace {

class Inferno : public ::testing::Test {
 protected:
  void SetUp() override { usesharedworld(); }
  const plane &pl = planes[PLANE_INFERNO];
  int32_t terrainat(int32_t rx, int32_t ry) const { return squares[pl.x0 + rx][pl.y0 + ry].terrain; }
};

bool channel(int32_t t) { return t == 52 || t == 53 || t == 66 || t == 69; }

}  // namespace

// Inferno is the main world's size plus a border: Void on its two outer
// rings and solid rock along its former first and last rows.
TEST_F(Inferno, LiesInAVoidBorderFourSquaresLargerThanTheMainWorld) {
  ASSERT_EQ(pl.w, planes[PLANE_VELTMARK].w + 4);
  ASSERT_EQ(pl.h, planes[PLANE_VELTMARK].h + 4);
  for (int32_t rx = 0; rx < pl.w; rx++)
    for (int32_t ry = 0; ry < pl.h; ry++) {
      const bool ring = rx < 2 || ry < 2 || rx >= pl.w - 2 || ry >= pl.h - 2;
      if (ring) {
        EXPECT_EQ(terrainat(rx, ry), TERR_VOID) << rx << "," << ry;
      } else {
        EXPECT_NE(terrainat(rx, ry), TERR_VOID) << rx << "," << ry;
      }
    }
  for (int32_t rx = 2; rx < pl.w - 2; rx++) {
    EXPECT_EQ(terrainat(rx, 2), TERR_CAVEWALL) << rx;
    EXPECT_EQ(terrainat(rx, pl.h - 3), TERR_CAVEWALL) << rx;
  }
}

TEST_F(Inferno, HoldsItsCitadelsItsCitiesAndThePit) {
  for (int32_t t = 60; t <= 64; t++) EXPECT_GE(countonplane(PLANE_INFERNO, t), 1) << t;
  EXPECT_EQ(squares[infernochamberx][infernochambery].terrain, 62);  // Abaddon's, in the first chamber
  EXPECT_GE(countonplane(PLANE_INFERNO, 58), 1);                     // City of Sinners
  EXPECT_EQ(countonplane(PLANE_INFERNO, TERR_INFERNALPIT), 1);
  // The Infernal Capitolium with its districts east, south and south-east.
  int32_t capitals = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++) {
      if (squares[x][y].terrain == TERR_INFERNALPIT) {
        EXPECT_EQ(squares[x][y].portal, PORTAL_INFERNALPIT);
      }
      if (squares[x][y].terrain != 140) continue;
      capitals++;
      EXPECT_EQ(squares[x + 1][y].terrain, 141);
      EXPECT_EQ(squares[x][y + 1].terrain, 142);
      EXPECT_EQ(squares[x + 1][y + 1].terrain, 143);
    }
  EXPECT_EQ(capitals, 1);
}

// A bridge carries a way across a channel: land on both of its ends.
TEST_F(Inferno, BridgesStandBetweenLand) {
  int32_t bridges = 0;
  for (int32_t rx = 1; rx < pl.w - 1; rx++)
    for (int32_t ry = 1; ry < pl.h - 1; ry++) {
      const int32_t t = terrainat(rx, ry);
      if (t != 168 && t != 169) continue;
      bridges++;
      const int32_t a = t == 168 ? terrainat(rx - 1, ry) : terrainat(rx, ry - 1);
      const int32_t b = t == 168 ? terrainat(rx + 1, ry) : terrainat(rx, ry + 1);
      EXPECT_FALSE(channel(a) || a == TERR_CAVEWALL) << rx << "," << ry;
      EXPECT_FALSE(channel(b) || b == TERR_CAVEWALL) << rx << "," << ry;
    }
  EXPECT_GT(bridges + countonplane(PLANE_INFERNO, 52) + countonplane(PLANE_INFERNO, 53), 0);
}

TEST_F(Inferno, HasItsThreeZonesAndAshChambers) {
  for (const int32_t t : {TERR_FROZENWASTE, TERR_INFERNALWASTE, TERR_ASHFIELD, TERR_ROCKGROUND, TERR_MAGMA})
    EXPECT_GT(countonplane(PLANE_INFERNO, t), 10) << t;
}

// Each chamber digs to its nearest one unless an earlier chamber's tunnel
// already reached it, whichever chamber is nearest to it.
TEST(InfernoTunnels, AChamberAlreadyReachedDigsNone) {
  struct tunnelcase {
    std::vector<int32_t> xs, ys;
    std::vector<int32_t> tunnelto;
  };
  const tunnelcase cases[] = {
      // A row: the second is reached by the first, the fourth by the third.
      {{0, 10, 19, 27}, {0, 0, 0, 0}, {1, -1, 3, -1}},
      // A pair dug once, from the first.
      {{3, 5}, {4, 4}, {1, -1}},
      // A tie goes to the first chamber; one nobody reached digs, even to a
      // chamber that has dug already.
      {{4, 0, 8, 30}, {0, 0, 0, 0}, {1, -1, 0, 2}},
      // A lone chamber has nowhere to dig.
      {{7}, {7}, {-1}},
  };
  for (const tunnelcase &c : cases) {
    std::vector<int32_t> got(c.xs.size(), -2);
    chambertunnels(c.xs.data(), c.ys.data(), static_cast<int32_t>(c.xs.size()), got.data());
    EXPECT_EQ(got, c.tunnelto) << c.xs.size() << " chambers";
  }
}
