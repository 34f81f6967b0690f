/*
 * Checks the table of planes, the rectangles that lie side by side in one shared grid of squares.
 * Tests build a world with makeworld or addplane and then ask which plane a square is in, move
 * coordinates between planes, enlarge the last plane or sum abilities over a plane. Adding a plane
 * also updates worldw, worldh and scanwidth, so these are checked along with the table. Errors
 * that abort the program are tested in a child process, which leaves the world of the test itself
 * untouched.
 */
#include "worldgen/planes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t DEEPSEA = 68;

}  // namespace

TEST(Planes, EmptyTableHoldsNoSquare) {
  makeworld({});
  EXPECT_EQ(planelast, -1);
  EXPECT_EQ(worldw, 0);
  EXPECT_EQ(worldh, 0);
  EXPECT_EQ(getplane(0, 0), -1);
  EXPECT_EQ(getplane(10, 10), -1);
}

TEST(Planes, AddplaneAppendsSideBySide) {
  makeworld({});
  EXPECT_EQ(addplane("Veltmark", 100, 80), 0);
  EXPECT_EQ(planes[0].x0, 0);
  EXPECT_EQ(planes[0].y0, 0);
  EXPECT_EQ(addplane("Celestial Plane", 48, 48), 1);
  // A plane starts where the world ended before it, here column 100, and then widens the world to
  // 100 + 48 = 148.
  EXPECT_EQ(planes[1].x0, 100);
  EXPECT_STREQ(planes[1].name, "Celestial Plane");
  EXPECT_EQ(planes[1].tint, 0);
  EXPECT_EQ(planes[1].explored, 0);
  EXPECT_EQ(worldw, 148);
  EXPECT_EQ(worldh, 80);  // only grows
  EXPECT_EQ(scanwidth, 148);
}

TEST(Planes, NameIsCutTo31Characters) {
  makeworld({});
  addplane("A plane whose name is far too long to be kept whole", 10, 10);
  // The cut leaves room for the closing zero, so strlen still finds the end of the name.
  EXPECT_EQ(strlen(planes[0].name), 31u);
  EXPECT_EQ(strncmp(planes[0].name, "A plane whose name is far too l", 31), 0);
}

TEST(Planes, GetplaneTakesTheFirstRectangle) {
  makeworld({{100, 20, 0}, {48, 48, 0}});
  const struct {
    int32_t x, y, plane;
  } cases[] = {
      {0, 0, 0}, {99, 10, 0}, {100, 10, 1}, {147, 47, 1}, {148, 10, -1},
      {50, 20, -1},  // below plane 0's height but on the map
      {50, 19, 0},   {-1, 0, -1}, {0, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(getplane(c.x, c.y), c.plane);
  }
}

TEST(Planes, WorldWidthLimit) {
  makeworld({{850, 10, 0}});
  EXPECT_EQ(addplane("fits", 150, 10), 1);  // ends exactly at column 1000
  EXPECT_EQ(worldw, MAPW);
  makeworld({{850, 10, 0}});
  // 850 + 200 would end at column 1050, past the limit of 1000. The text is matched against what
  // the child process prints to stderr before it aborts.
  EXPECT_EXIT(addplane("wide", 200, 10), testing::KilledBySignal(SIGABRT), "world too wide");
  makeworld({{10, 10, 0}});
  EXPECT_EXIT(addplane("high", 10, 161), testing::KilledBySignal(SIGABRT), "world too high");
}

TEST(Planes, TwelfthPlaneIsRefused) {
  makeworld({});
  for (int32_t i = 0; i < MAXPLANES; i++) ASSERT_EQ(addplane("p", 10, 10), i);
  // Unlike a world that is too wide or high, a full table only gives -1, and the world keeps its
  // width of 11 x 10 = 110.
  EXPECT_EQ(addplane("one too many", 10, 10), -1);
  EXPECT_EQ(planelast, MAXPLANES - 1);
  EXPECT_EQ(worldw, 110);
}

TEST(Planes, ScanwidthStopsInFrontOfPlaneTen) {
  makeworld({});
  for (int32_t i = 0; i < 10; i++) addplane("p", 20, 10);
  EXPECT_EQ(scanwidth, 200);
  addplane("Veltmark2", 20, 10);
  EXPECT_EQ(worldw, 220);
  // Planes 0 to 9 fill 10 x 20 = 200 columns. Plane 10 widens the world but must not widen the
  // scanned part.
  EXPECT_EQ(scanwidth, 200);
}

TEST(Planes, PlaneCodes) {
  const struct {
    int32_t code, plane;
    bool in;
  } cases[] = {
      {PLANES_ALL, 7, true},  {PLANES_MAIN, 0, true},  {PLANES_MAIN, 1, false}, {PLANES_MAIN, 2, true},
      {PLANES_MAIN, 3, true}, {PLANES_MAIN, 4, false}, {5, 5, true},            {5, 4, false},
      {PLANES_MAIN, -1, false},
  };
  // A code is a plane number or one of the named sets. PLANES_MAIN takes in planes 0, 2 and 3 but
  // not 1 or 4, and plane -1, the answer for a square in no plane, is outside it.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.plane);
    EXPECT_EQ(planeincode(c.code, c.plane), c.in);
  }
}

// The target is smaller than the plane left behind. Positions are wrapped by its size of 48 and
// then kept at least 4 squares from its edge.
TEST(Planes, CoordtoplaneWrapsThenKeepsArrivalsOffTheEdges) {
  makeworld({{100, 80, 0}, {48, 48, 0}});
  int32_t x = 50, y = 30;
  coordtoplane(1, x, y);
  EXPECT_EQ(x, 100 + 4);  // relative 50 wraps to 2, then clamps to 4
  EXPECT_EQ(y, 30);
  x = 99;
  y = 79;
  coordtoplane(1, x, y);  // 99 -> 3 -> 4; 79 -> 31
  EXPECT_EQ(x, 104);
  EXPECT_EQ(y, 31);
}

// Between planes of the same size neither step applies, so even corner squares map one to one and
// the way back restores them.
TEST(Planes, CoordtoplaneKeepsTheSquareBetweenEqualPlanes) {
  makeworld({{30, 20, 0}, {30, 20, 0}});
  const int32_t rel[][2] = {{0, 0}, {29, 19}, {0, 19}, {13, 7}};
  for (const auto &r : rel) {
    SCOPED_TRACE(testing::Message() << r[0] << "," << r[1]);
    int32_t x = r[0], y = r[1];
    coordtoplane(1, x, y);
    EXPECT_EQ(x, 30 + r[0]);
    EXPECT_EQ(y, r[1]);
    coordtoplane(0, x, y);
    EXPECT_EQ(x, r[0]);
    EXPECT_EQ(y, r[1]);
  }
}

TEST(Planes, CoordtoplaneIntoALargerPlaneOnlyWraps) {
  makeworld({{20, 10, 0}, {40, 40, 0}});
  int32_t x = 1, y = 0;
  coordtoplane(1, x, y);
  // Column 1 of the plane stays column 1, giving 20 + 1. The margin of 4 is not applied here.
  EXPECT_EQ(x, 21);
  EXPECT_EQ(y, 0);
}

TEST(Planes, CoordtoplaneRefusals) {
  makeworld({{20, 10, 0}, {20, 10, 0}});
  const struct {
    int32_t q, x, y;
  } cases[] = {{11, 5, 5}, {-1, 5, 5}, {1, 45, 5}, {1, 5, 12}, {5, 5, 5}};  // the last: a plane not in use
  // Refused are plane numbers outside the table, a column past the world's 40, a row past its 10
  // and a plane that is not in use. Both coordinates become -1, so a caller can test either one.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.q << " " << c.x << "," << c.y);
    int32_t x = c.x, y = c.y;
    coordtoplane(c.q, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
  }
}

TEST(Planes, EnlargeplaneShiftsTheContentAndAddsABorder) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[0][0].terrain = TERR_FOREST;
  squares[0][0].ground = GR_SNOW;
  squares[0][0].temp = -5;
  squares[9][9].terrain = TERR_DESERT;
  // Two squares are added on each side, 10 + 2 + 2 = 14, and the content moves by (2, 2). Old (9,
  // 9) lands on (11, 11), and rows and columns 0, 1, 12 and 13 are border.
  enlargeplane(0, DEEPSEA);
  EXPECT_EQ(planes[0].w, 14);
  EXPECT_EQ(planes[0].h, 14);
  EXPECT_EQ(worldw, 14);
  EXPECT_EQ(worldh, 14);
  EXPECT_EQ(squares[0][0].terrain, DEEPSEA);
  EXPECT_EQ(squares[1][1].terrain, DEEPSEA);
  EXPECT_EQ(squares[2][2].terrain, TERR_FOREST);
  EXPECT_EQ(squares[2][2].ground, GR_SNOW);
  EXPECT_EQ(squares[2][2].temp, -5);
  EXPECT_EQ(squares[11][11].terrain, TERR_DESERT);
  EXPECT_EQ(squares[12][12].terrain, DEEPSEA);
  EXPECT_EQ(squares[13][2].terrain, DEEPSEA);
  EXPECT_EQ(squares[12][3].ground, 0);
  EXPECT_EQ(bgdirty[0], 1);  // the moved snow changed grounds
}

TEST(Planes, EnlargeplaneBorderTakesTemperatureFromInside) {
  makeworld({{10, 10, TERR_PLAIN}});
  // The value 10 * y + x names the square it came from, so the 22 below can only be old (2, 2) and
  // the 99 only old (9, 9).
  for (int32_t x = 0; x < 10; x++)
    for (int32_t y = 0; y < 10; y++) squares[x][y].temp = static_cast<int16_t>(10 * y + x);
  enlargeplane(0, TERR_VOID);
  // The border square (0, 0) looks first at (4, 4), which now holds old (2, 2).
  EXPECT_EQ(squares[0][0].temp, 22);
  // (13, 13) is rewritten first: (17, 17) is off the map and (9, 9) still
  // holds its old value.
  EXPECT_EQ(squares[13][13].temp, 99);
}

TEST(Planes, EnlargeplaneOnlyForTheLastPlane) {
  makeworld({{10, 10, 0}, {10, 10, 0}});
  // Plane 1 lies directly to the right, so growing plane 0 would run into its squares.
  EXPECT_EXIT(enlargeplane(0, 0), testing::KilledBySignal(SIGABRT), "elpl, only for last plane");
  EXPECT_EXIT(
      {
        makeworld({{997, 10, 0}});
        enlargeplane(0, 0);
      },
      testing::KilledBySignal(SIGABRT), "world too wide");
  // The world of 997 columns, which would have grown to 1001, existed only in the child process.
  // Here the two planes of 10 columns still stand.
  const int32_t w = worldw;
  enlargeplane(-1, 0);  // no plane: nothing
  EXPECT_EQ(worldw, w);
}

namespace {

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share one suite name.
class PlanesUnits : public unitworld {};

constexpr int32_t FX_TAINT = 479;

void unitwith(int32_t x, int32_t y, int32_t value) {
  const int32_t u = newunit(x, y, 3, -1, tmpl("Spearman"));
  // A fatal assertion leaves only this helper, not the test that called it, and it needs a
  // function returning void.
  ASSERT_GE(u, 0);
  setextraability(u, FX_TAINT, value);
}

}  // namespace

TEST_F(PlanesUnits, AbilitySumOverAPlane) {
  // Planes: 0 at columns 0..39, 1 at 40..59 (20 rows), 2 at 60..99.
  unitwith(5, 5, 1);
  unitwith(45, 5, 10);
  unitwith(65, 5, 100);
  unitwith(50, 25, 1000);  // below plane 1: on the map, in no plane
  const int32_t dead = newunit(6, 6, 3, -1, tmpl("Spearman"));
  setextraability(dead, FX_TAINT, 10000);
  // Set to dead only after the ability is given, so the unit still carries the 10000 and would
  // show in a sum that forgot to check hp.
  unittab[dead].hp = 0;
  const struct {
    int32_t plane, sum;
  } cases[] = {{PLANES_ALL, 1111}, {PLANES_MAIN, 101}, {0, 1}, {1, 10}, {2, 100}, {3, 0}, {-3, 0}};
  // Each unit has its own power of ten, so a wrong sum tells which unit was counted or missed.
  // PLANES_ALL includes the unit that stands in no plane, 1 + 10 + 100 + 1000, while PLANES_MAIN
  // adds only planes 0 and 2.
  for (const auto &c : cases) EXPECT_EQ(gplafx(c.plane, FX_TAINT), c.sum) << c.plane;
  EXPECT_EXIT(gplafx(11, FX_TAINT), testing::KilledBySignal(SIGABRT), "gplafx");
}
