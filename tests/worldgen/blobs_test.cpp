#include "worldgen/blobs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/worldterrains.h"

namespace {

int32_t count(int16_t t) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += squares[x][y].terrain == t;
  return n;
}

}  // namespace

TEST(Blobs, PaintsCountSquaresWithFlags) {
  makeworld({{30, 30, TERR_PLAIN}});
  seedrnd(31);
  specblob(15, 15, 40, 60, 7, TERR_DESERT, TERR_DESERT, SQ_EL, 0);
  EXPECT_EQ(count(TERR_DESERT), 7);
  for (int32_t x = 0; x < 30; x++)
    for (int32_t y = 0; y < 30; y++)
      EXPECT_EQ(squares[x][y].terrain == TERR_DESERT, (squares[x][y].spec & SQ_EL) != 0) << x << "," << y;
}

TEST(Blobs, TwoTerrainsShareTheBlob) {
  makeworld({{30, 30, TERR_PLAIN}});
  seedrnd(32);
  specblob(15, 15, SPECBLOB_RANDOMWALK, SPECBLOB_RANDOMWALK, 40, 5, 7, 0, 0);
  EXPECT_EQ(count(5) + count(7), 40);
  EXPECT_GT(count(5), 0);
  EXPECT_GT(count(7), 0);
}

TEST(Blobs, NeverPaintsWaterOrSites) {
  makeworld({{9, 9, TERR_SEA}});
  paint(3, 3, 3, 3, TERR_PLAIN);
  squares[4][4].terrain = 89;  // a site in the middle
  seedrnd(33);
  specblob(4, 4, 50, 50, 20, TERR_DESERT, TERR_DESERT, 0, 0);
  EXPECT_EQ(count(TERR_DESERT), 8);  // the eight plains around the site, then it gives up
  EXPECT_EQ(count(89), 1);
  EXPECT_EQ(count(TERR_SEA), 81 - 9);
}

TEST(Blobs, HotOnlyFindsButSparesCoolSquares) {
  makeworld({{20, 20, TERR_PLAIN}});
  seedrnd(34);
  const randstate s = rndstate();
  specblob(10, 10, SPECBLOB_RANDOMWALK, SPECBLOB_RANDOMWALK, 3, TERR_DESERT, TERR_DESERT, 0, 1);
  EXPECT_EQ(count(TERR_DESERT), 0);
  // Two numbers per step and at least one step per square, but no terrain draw.
  const int32_t draws = drawssince(s);
  EXPECT_GE(draws, 6);
  EXPECT_EQ(draws % 2, 0);
}

TEST(Blobs, GivingUpStopsTheWholeBlob) {
  makeworld({{9, 9, TERR_SEA}});
  seedrnd(35);
  const randstate s = rndstate();
  specblob(4, 4, SPECBLOB_RANDOMWALK, SPECBLOB_RANDOMWALK, 3, TERR_DESERT, TERR_DESERT, 0, 0);
  EXPECT_EQ(count(TERR_DESERT), 0);
  EXPECT_EQ(drawssince(s), 2 * SPECBLOB_MAXSTEPS);  // one walk, then no more numbers
}

TEST(Blobs, NothingForABadCentreOrCount) {
  makeworld({{9, 9, TERR_PLAIN}});
  seedrnd(36);
  const randstate s = rndstate();
  specblob(-1, 4, 50, 50, 3, TERR_DESERT, TERR_DESERT, 0, 0);
  specblob(4, -1, 50, 50, 3, TERR_DESERT, TERR_DESERT, 0, 0);
  specblob(4, 4, 50, 50, 0, TERR_DESERT, TERR_DESERT, 0, 0);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(count(TERR_DESERT), 0);
}

TEST(Blobs, TerrainBlobGrowsFromTheCentre) {
  for (uint32_t seed = 1; seed <= 5; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 30, TERR_SEA}});
    seedrnd(seed);
    terrblob(TERR_KELPFOREST, 15, 15, 6, TERR_SEA, 25);
    EXPECT_EQ(count(TERR_KELPFOREST), 6);
    EXPECT_EQ(squares[15][15].terrain, TERR_KELPFOREST);
  }
}

TEST(Blobs, TerrainBlobKeepsWithinItsDistanceAndPlane) {
  makeworld({{30, 30, TERR_SEA}, {30, 30, TERR_SEA}});
  seedrnd(37);
  terrblob(TERR_KELPFOREST, 28, 15, 80, TERR_SEA, 2);
  int32_t n = 0;
  for (int32_t x = 0; x < 60; x++)
    for (int32_t y = 0; y < 30; y++) {
      if (squares[x][y].terrain != TERR_KELPFOREST) continue;
      n++;
      EXPECT_LE(std::abs(x - 28), 2) << x << "," << y;
      EXPECT_LE(std::abs(y - 15), 2) << x << "," << y;
      EXPECT_LT(x, 30) << "crossed into the next plane";
    }
  EXPECT_GT(n, 10);
  EXPECT_LE(n, 20);  // the 5 x 5 box cut by the plane's edge
}

TEST(Blobs, TerrainBlobEdgeCases) {
  // Already its terrain: every placement lands on the centre, no walking.
  makeworld({{20, 20, TERR_PLAIN}});
  seedrnd(38);
  randstate s = rndstate();
  terrblob(TERR_PLAIN, 5, 5, 10, TERR_PLAIN, 3);
  EXPECT_EQ(drawssince(s), 0);
  // Distance 0: only the centre could qualify; each placement walks its 24
  // steps of two draws and gives up.
  s = rndstate();
  terrblob(TERR_KELPFOREST, 5, 5, 3, TERR_SEA, 0);
  EXPECT_EQ(drawssince(s), 3 * TERRBLOB_STEPS * 2);
  EXPECT_EQ(count(TERR_KELPFOREST), 0);
  // Size 0 does nothing.
  s = rndstate();
  terrblob(TERR_KELPFOREST, 5, 5, 0, TERR_PLAIN, 3);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(count(TERR_KELPFOREST), 0);
  // A centre outside every plane is clamped to the map's edge.
  terrblob(TERR_KELPFOREST, 500, 7, 1, TERR_PLAIN, 3);
  EXPECT_EQ(squares[19][7].terrain, TERR_KELPFOREST);
  // No such terrain: found but not written.
  terrblob(terrainlast + 1, 5, 5, 1, TERR_PLAIN, 3);
  EXPECT_EQ(squares[5][5].terrain, TERR_PLAIN);
}
