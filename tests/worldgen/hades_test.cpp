/*
 * Checks how Hades, the Void and the Primal plane are derived from the planes made before them.
 * Some tests build small hand-made worlds, place a few sites and then run the special-site step,
 * so each expected square can be worked out by hand. The others read the shared generated world
 * and check rules that must hold over a whole plane. In the hand-made worlds the order matters:
 * the new plane is created first, the sites are written next, and the special-site function then
 * reads them.
 */
#include "worldgen/hades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "fullworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

// Covers the land conversion alone. A village gives TERR_PLAIN here, although the finished Hades
// shows a ghost village, because createhadesspecterr lays the ghosts of settlements over the
// converted land.
TEST(Hades, EveryMainWorldTerrainHasItsGhost) {
  makeworld({});
  struct ghostcase {
    int32_t main, hades;
  } const cases[] = {
      {TERR_PLAIN, TERR_SHADELAND},   {TERR_TUNDRA, TERR_SHADELAND},  {TERR_SAVANNA, TERR_SHADELAND},
      {TERR_VOID, TERR_VOID},         {TERR_RIVER, TERR_BLACKRIVER},  // water, but named first
      {TERR_IRONBOG, TERR_IRONBOG},   {TERR_SWAMP, TERR_SWAMP},       {TERR_JUNGLE, TERR_DESTROYEDJUNGLE},
      {TERR_DESERT, TERR_ASHWASTE},   {TERR_SEA, TERR_SEAOFTHEDEAD},  {TERR_LAKE, TERR_SEAOFTHEDEAD},
      {TERR_DEEPSEA, TERR_SEAOFTHEDEAD}, {TERR_FOREST, TERR_DEADFOREST}, {TERR_ANCIENTFOREST, TERR_DEADFOREST},
      {TERR_MOUNTAINS, TERR_MOUNTAINS}, {34, TERR_MOUNTAINS},          // the Gold Mine is a mountain
      {TERR_VILLAGE, TERR_PLAIN},     {TERR_HILLS, TERR_PLAIN},       {-1, TERR_PLAIN},
  };
  for (const ghostcase &c : cases) {
    SCOPED_TRACE(c.main);
    EXPECT_EQ(hadesterrain(c.main), c.hades);
  }
}

TEST(Hades, IsADeadMirrorOfTheMainWorld) {
  usesharedworld();
  const plane &m = planes[PLANE_VELTMARK], &h = planes[PLANE_HADES];
  // The loop below walks both planes with the main world's size, so a mismatch has to stop the
  // test before any square is compared.
  ASSERT_EQ(h.w, m.w);
  ASSERT_EQ(h.h, m.h);
  // The main world's settlements stand in Hades as ghosts at the same place;
  // only the citadel, the temple and the two gateways may stand in their way.
  const struct {
    int32_t main, ghost;
  } ghosts[] = {{TERR_FARM, TERR_GHOSTFARM},        {TERR_HAMLET, TERR_GHOSTHAMLET},
                {TERR_VILLAGE, TERR_GHOSTVILLAGE},  {TERR_TOWN, TERR_GHOSTTOWN},
                {TERR_CITY, TERR_CITYOFTHEDEAD},    {TERR_GUARDTOWER, TERR_DARKTOWER},
                {TERR_CASTLE, TERR_DARKCITADEL2},   {TERR_PORTWEST, TERR_GHOSTPORT},
                {TERR_CAPITOLIUM, TERR_GHOSTCAPITOLIUM}, {TERR_MOUNTAINS, TERR_MOUNTAINS},
                {TERR_PLAIN, TERR_SHADELAND},       {TERR_VOID, TERR_VOID}};
  int32_t seen = 0, other = 0;
  for (int32_t x = 0; x < m.w; x++)
    for (int32_t y = 0; y < m.h; y++)
      for (const auto &g : ghosts)
        if (squares[m.x0 + x][y].terrain == g.main) {
          // Squares are paired by their offset in the plane: a town at offset 7,3 needs
          // TERR_GHOSTTOWN at h.x0 + 7, 3. Terrains missing from the table are not compared.
          seen++;
          other += squares[h.x0 + x][y].terrain != g.ghost;
        }
  // Without enough compared squares the limit on mismatches would pass on an almost empty world.
  EXPECT_GT(seen, 500);
  // Four allows one lost ghost for each of the citadel, the temple and the two gateways.
  EXPECT_LE(other, 4);
  EXPECT_EQ(countonplane(PLANE_HADES, TERR_SHEOLTEMPLE), 1);
  EXPECT_EQ(countonplane(PLANE_HADES, TERR_CITADELOFTHEDEAD), 1);
}

namespace {

// Planes 0 to 5 of 12 x 10 squares, the main world plain.
void sixplanes() {
  makeworld({{12, 10, TERR_PLAIN}, {12, 10, TERR_VOID}, {12, 10, TERR_SKY}, {12, 10, TERR_CAVEWALL},
             {12, 10, TERR_CAVEWALL}});
  // Hades becomes plane 5, after the five planes listed above.
  createhades();
  // Seeding after createhades gives the site placement the same random start, however many numbers
  // the creation drew.
  seedrnd(4);
}

}  // namespace

// Three squares tell the cases apart. At 3,3 a cave in Agartha beats the village above it, at 5,5
// the cave is in the main world, and at 6,6 a village with no cave becomes an ordinary ghost.
TEST(Hades, KatabaticCavesJoinHadesAndAgarthaWins) {
  sixplanes();
  const int32_t ax = planes[PLANE_AGARTHA].x0, hx = planes[PLANE_HADES].x0;
  squares[3][3].terrain = TERR_VILLAGE;
  squares[ax + 3][3].terrain = TERR_KATABATIC;
  squares[5][5].terrain = TERR_KATABATIC;
  squares[6][6].terrain = TERR_VILLAGE;
  squares[8][2].terrain = TERR_KINGSCASTLE;
  createhadesspecterr();
  EXPECT_EQ(squares[hx + 3][3].terrain, TERR_KATABATIC);
  EXPECT_EQ(squares[hx + 3][3].portal, PORTAL_KATABATIC);
  EXPECT_EQ(squares[ax + 3][3].portal, PORTAL_KATABATIC);
  // The village only shares the position; the link runs between Agartha and Hades, so the main
  // world's square gets no portal.
  EXPECT_EQ(squares[3][3].portal, 0);
  EXPECT_EQ(squares[hx + 5][5].terrain, TERR_KATABATIC);
  EXPECT_EQ(squares[5][5].portal, PORTAL_KATABATIC);
  EXPECT_EQ(squares[hx + 5][5].portal, PORTAL_KATABATIC);
  EXPECT_EQ(squares[hx + 6][6].terrain, TERR_GHOSTVILLAGE);
  // The citadel stands below the King's Castle; the temple and the gateways
  // on Hades land.
  EXPECT_EQ(squares[hx + 8][2].terrain, TERR_CITADELOFTHEDEAD);
  EXPECT_EQ(countonplane(PLANE_HADES, TERR_SHEOLTEMPLE), 1);
  int32_t gates[2] = {0, 0};
  for (int32_t x = hx; x < hx + 12; x++)
    for (int32_t y = 0; y < 10; y++) {
      if (squares[x][y].terrain != TERR_GATEWAY) continue;
      // The two gateways share one terrain and differ only in their portal value, so each value is
      // counted separately.
      gates[0] += squares[x][y].portal == PORTAL_HADESGATE;
      gates[1] += squares[x][y].portal == PORTAL_HADESGATE2;
    }
  EXPECT_EQ(gates[0], 1);
  EXPECT_EQ(gates[1], 1);
}

namespace {

// Planes 0 to 9, the Void last; plane 8 holds a Nexus.
void tenplanes() {
  makeworld({{12, 10, TERR_PLAIN}, {12, 10, TERR_VOID}, {12, 10, TERR_SKY}, {12, 10, TERR_CAVEWALL},
             {12, 10, TERR_CAVEWALL}, {12, 10, TERR_SHADELAND}, {12, 10, TERR_PLAIN}, {12, 10, TERR_PLAIN},
             {12, 10, TERR_VOID}});
  // Appends the Void as plane 9, behind the nine planes listed above.
  createvoid();
  seedrnd(8);
}

}  // namespace

TEST(Hades, TheVoidLeadsBackToEveryVoidReturnSite) {
  tenplanes();
  // The loops below run to VOID_SIZE and would leave the plane if it were smaller.
  ASSERT_EQ(planes[PLANE_VOID].w, VOID_SIZE);
  ASSERT_EQ(planes[PLANE_VOID].h, VOID_SIZE);
  EXPECT_EQ(countonplane(PLANE_VOID, TERR_VOID), VOID_SIZE * VOID_SIZE);
  squares[2][2].terrain = TERR_PYRAMIDS;
  squares[9][7].terrain = TERR_PYRAMIDS;
  squares[planes[PLANE_SKY].x0 + 4][4].terrain = TERR_MYSTICALCOLUMN;
  const int32_t nx = planes[PLANE_ELEMENTAL].x0 + 6, ny = 5;
  squares[nx][ny].terrain = TERR_NEXUS;
  createvoidspecterr();
  // The outer end of a way holds the negated portal number, while its end in the Void holds the
  // positive one, which the count of ways below relies on.
  EXPECT_EQ(squares[2][2].portal, -PORTAL_VOIDRETURN);
  EXPECT_EQ(squares[9][7].portal, -PORTAL_VOIDRETURN);
  EXPECT_EQ(squares[planes[PLANE_SKY].x0 + 4][4].portal, -PORTAL_VOIDRETURN);
  EXPECT_EQ(squares[nx][ny].portal, -PORTAL_VOIDRETURN);
  EXPECT_EQ(countonplane(PLANE_VOID, TERR_PYRAMIDSBEYOND), 2);
  EXPECT_EQ(countonplane(PLANE_VOID, TERR_PILLARBEYOND), 1);
  EXPECT_EQ(countonplane(PLANE_VOID, TERR_GATEWAY), 1);
  EXPECT_EQ(countonplane(PLANE_VOID, TERR_CORKSCREW), 1);
  int32_t ways = 0;
  for (int32_t x = planes[PLANE_VOID].x0; x < planes[PLANE_VOID].x0 + VOID_SIZE; x++)
    for (int32_t y = 0; y < VOID_SIZE; y++) ways += squares[x][y].portal == PORTAL_VOIDRETURN;
  // Four sites were placed outside, so four ways lead back. The terrain counts above add up to
  // five squares, so terrain alone does not show which squares are ways back.
  EXPECT_EQ(ways, 4);
}

TEST(Hades, TheVoidKeepsOnlyItsOwnSites) {
  usesharedworld();
  const std::initializer_list<int32_t> voidsites = {TERR_VOID,        229, 258, 259, 250, TERR_PYRAMIDSBEYOND,
                                                    TERR_PILLARBEYOND, TERR_GATEWAY, TERR_CORKSCREW, 90, 91};
  int32_t colour = 0;
  for (int32_t x = planes[PLANE_VOID].x0; x < planes[PLANE_VOID].x0 + VOID_SIZE; x++)
    for (int32_t y = 0; y < VOID_SIZE; y++) {
      const int32_t t = squares[x][y].terrain;
      // A failure prints the terrain number that does not belong in the Void.
      EXPECT_NE(std::find(voidsites.begin(), voidsites.end(), t), voidsites.end()) << t;
      colour += t == 250;
    }
  // At most two Colors out of Space: one more only while at most one exists.
  EXPECT_LE(colour, 2);
}

TEST(Hades, ThePrimalPlaneMarksItsColdSquares) {
  usesharedworld();
  const plane &pl = planes[PLANE_PRIMAL];
  int32_t cold = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = 0; y < pl.h; y++) {
      const square &sq = squares[x][y];
      // Holds in both directions: a square at 25 must carry the mark and one at 26 must not.
      EXPECT_EQ((sq.spec & SQ_COLDBASE) != 0, sq.temp < 26) << x << "," << y;
      cold += (sq.spec & SQ_COLDBASE) != 0;
    }
  // Both kinds of square must occur, or the comparison above would have tested only one side of
  // the limit.
  EXPECT_GT(cold, 0);
  EXPECT_LT(cold, pl.w * pl.h);
}
