#include "worldgen/agartha.h"

#include <gtest/gtest.h>

#include <string>

#include "fullworld.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/items.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

namespace {

constexpr int16_t TERR_DVALINSTATUE = 233;

// Planes 0 to 3 of 10 x 8 squares, Agartha solid wall.
int32_t fourplanes() {
  makeworld({{10, 8, TERR_PLAIN}, {10, 8, TERR_VOID}, {10, 8, TERR_SKY}, {10, 8, TERR_CAVEWALL}});
  return planes[PLANE_AGARTHA].x0;
}

}  // namespace

TEST(Agartha, LiesUnderTheMainWorldKeepingItsRings) {
  usesharedworld();
  const plane &m = planes[PLANE_VELTMARK], &a = planes[PLANE_AGARTHA];
  ASSERT_EQ(a.w, m.w);
  ASSERT_EQ(a.h, m.h);
  for (int32_t x = 0; x < m.w; x++)
    for (int32_t y = 0; y < m.h; y++) {
      // The deep sea and the Void stay what they are; under everything else lies rock.
      const int32_t above = squares[m.x0 + x][y].terrain, below = squares[a.x0 + x][y].terrain;
      EXPECT_EQ(below == TERR_DEEPSEA, above == TERR_DEEPSEA) << x << "," << y;
      EXPECT_EQ(below == TERR_VOID, above == TERR_VOID) << x << "," << y;
    }
  EXPECT_GT(countonplane(PLANE_AGARTHA, TERR_CAVEROCK) + countonplane(PLANE_AGARTHA, TERR_FUNGUSFOREST) +
                countonplane(PLANE_AGARTHA, TERR_CRYSTALFOREST),
            0);
  EXPECT_EQ(countonplane(PLANE_AGARTHA, TERR_GRANITECITADEL), 1);
}

TEST(Agartha, TheStatueOfDvalinGuardsItsTreasure) {
  usesharedworld();
  const plane &a = planes[PLANE_AGARTHA];
  int32_t statues = 0;
  for (int32_t x = a.x0; x < a.x0 + a.w; x++)
    for (int32_t y = 0; y < a.h; y++) {
      if (squares[x][y].terrain != TERR_DVALINSTATUE) continue;
      statues++;
      int32_t items = 0;
      for (int16_t item : sqitems[x][y]) items += item >= 0;
      EXPECT_GE(items, 2);
      EXPECT_LE(items, 6);
    }
  EXPECT_EQ(statues, 1);
}

// Two pits lead down from the main world, each onto open rock. A pit's tries
// find open rock below them in about half of the worlds, so the worlds of a
// few seeds are looked at until one has a pit.
TEST(Agartha, PitsLeadDownOntoRockGround) {
  int32_t pits = 0;
  for (uint32_t seed = SHAREDSEED; seed < SHAREDSEED + 4 && pits == 0; seed++) {
    SCOPED_TRACE(seed);
    makefullworld(SHAREDW, SHAREDH, seed);
    const plane &m = planes[PLANE_VELTMARK], &a = planes[PLANE_AGARTHA];
    int32_t here = 0;
    for (int32_t x = 0; x < m.w; x++)
      for (int32_t y = 0; y < m.h; y++) {
        const int32_t n = squares[m.x0 + x][y].portal;
        if (squares[m.x0 + x][y].terrain != TERR_PIT || n < PORTAL_RANDOMFIRST) continue;
        here++;
        EXPECT_EQ(squares[a.x0 + x][y].portal, n);
        EXPECT_EQ(squares[a.x0 + x][y].terrain, TERR_ROCKGROUND);
      }
    EXPECT_LE(here, AGARTHA_PITS);
    pits += here;
  }
  EXPECT_GE(pits, 1);
}

TEST(Agartha, DiagonalGapsBetweenWallsAreWalledUp) {
  // 3 x 3 blocks of rock (r), wall (#) and the statue (s) inside solid wall,
  // before and after the fix; the passes go row by row, so the first square
  // of a gap in row order is the one walled up.
  struct gapcase {
    const char *before[3], *after[3];
  } const cases[] = {
      {{"rrr", "rr#", "r#r"}, {"rrr", "r##", "r#r"}},  // east and south wall, south-east open
      {{"rrr", "#rr", "r#r"}, {"rrr", "##r", "r#r"}},  // west and south
      {{"r#r", "#rr", "rrr"}, {"##r", "#rr", "rrr"}},  // the corner's east and south close first
      {{"r#r", "rr#", "rrr"}, {"r##", "rr#", "rrr"}},  // the corner's west and south
      {{"rrr", "rrr", "rrr"}, {"rrr", "rrr", "rrr"}},  // no walls near
      {{"rrr", "rr#", "r##"}, {"rrr", "rr#", "r##"}},  // the diagonal is wall too
      {{"srr", "rr#", "r#r"}, {"srr", "rr#", "r##"}},  // beside the statue the way stays open
  };
  for (const gapcase &c : cases) {
    SCOPED_TRACE(std::string(c.before[0]) + "/" + c.before[1] + "/" + c.before[2]);
    const int32_t x0 = fourplanes();
    auto terrainof = [](char k) -> int16_t {
      return k == 'r' ? TERR_ROCKGROUND : k == 's' ? TERR_DVALINSTATUE : TERR_CAVEWALL;
    };
    for (int32_t j = 0; j < 3; j++)
      for (int32_t i = 0; i < 3; i++) squares[x0 + 3 + i][2 + j].terrain = terrainof(c.before[j][i]);
    diagonalfix();
    for (int32_t j = 0; j < 3; j++)
      for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(squares[x0 + 3 + i][2 + j].terrain, terrainof(c.after[j][i])) << i << "," << j;
  }
}

TEST(Agartha, SitesSpreadOnlyOverCavernRock) {
  const int32_t x0 = fourplanes();
  paint(x0 + 3, 2, 3, 3, TERR_CAVEROCK);
  squares[x0 + 5][4].terrain = TERR_ROCKGROUND;
  squares[x0 + 4][3].terrain = TERR_FUNGUSFOREST;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    seedrnd(seed);
    spreadsite(x0 + 4, 3);
  }
  EXPECT_EQ(squares[x0 + 5][4].terrain, TERR_ROCKGROUND);
  int32_t grown = 0;
  for (int32_t x = x0 + 3; x <= x0 + 5; x++)
    for (int32_t y = 2; y <= 4; y++) grown += squares[x][y].terrain == TERR_FUNGUSFOREST;
  EXPECT_EQ(grown, 8);  // every cavern square around it
  // Nothing spreads from off the map.
  spreadsite(-5, -5);
}

TEST(Agartha, AWorldWithAKatabaticCaveGetsNoOther) {
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 24, TERR_PLAIN}, {10, 10, TERR_VOID}, {30, 24, TERR_SKY}});
    countitems();
    paint(0, 0, 30, 2, TERR_DEEPSEA);
    squares[12][12].terrain = TERR_KATABATIC;
    seedrnd(seed);
    createagartha();
    EXPECT_EQ(countonplane(PLANE_AGARTHA, TERR_KATABATIC), 0);
    EXPECT_EQ(countonplane(PLANE_AGARTHA, TERR_DVALINSTATUE), 1);
  }
}
