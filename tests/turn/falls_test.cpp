/*
 * Checks what becomes of units that have nothing to stand on: skyfalls() drops those in the sky to
 * the same place on the plane below, and drowning() kills those whose square cannot bear them. The
 * two are tied together by the UST_EXPOSED mark, which gives a flyer one month of grace before it
 * falls or drowns, and which clearexposure() takes away once the flyer is over land or carried.
 * The fixture's templates differ in how they move, how big they are or which ability they have.
 * The tests place them on painted squares, run one step of the month and read hit points,
 * positions and the messages to slot 0.
 */
#include "turn/falls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monthworldfixture.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// HALF has to come directly after SPLITTER, because a split body turns into the next template, and
// it is also the highest number, which SetUp stores in monlast.
constexpr int32_t WALKER = 1901, FLOATER = 1902, FLYER = 1903, SWIMMER = 1904, FERRY = 1905, GIANT = 1906,
                  FISH = 1907, LUNGFISH = 1908, SPLITTER = 1909, HALF = 1910;
constexpr int16_t TERR_BRIDGE = 48;

class Falls : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    monlast = HALF;
    plaintemplate(WALKER, "Test Walker");
    plaintemplate(FLOATER, "Test Floater");
    montab[FLOATER].move |= MV_FLOAT;
    plaintemplate(FLYER, "Test Flyer");
    montab[FLYER].move |= MV_FLYING;
    plaintemplate(SWIMMER, "Test Swimmer");
    montab[SWIMMER].move |= MV_WATER;
    plaintemplate(FERRY, "Test Ferry");
    montab[FERRY].move |= MV_WATER;
    // The ferry has two places, which decides who is saved in the transport test.
    montab[FERRY].fx[0] = {FX_TRANSPORT, 2};
    // The large size makes the giant fill more than one unit square, which keeps it off the ferry.
    plaintemplate(GIANT, "Test Giant", 120, 120);
    plaintemplate(FISH, "Test Fish");
    montab[FISH].move |= MV_NOLAND | MV_WATER;
    plaintemplate(LUNGFISH, "Test Lungfish");
    montab[LUNGFISH].move |= MV_NOLAND | MV_WATER;
    // Differs from the fish only in this ability, so it alone explains why the lungfish survives
    // on a plain.
    montab[LUNGFISH].fx[0] = {fxid("airbreather"), 1};
    // A blow takes at most a fifth of its body and splits the rest in two
    // halves of the next template.
    plaintemplate(SPLITTER, "Test Splitter");
    montab[SPLITTER].hp = 24;
    montab[SPLITTER].fx[0] = {fxid("split"), 20};
    plaintemplate(HALF, "Test Half");
    montab[HALF].hp = 24;
  }
  // A killed unit's record can still be read by its number, so the tests keep using the numbers
  // they got when placing units.
  static bool dead(int32_t u) { return unittab[u].hp <= 0; }
  static bool at(int32_t u, int32_t x, int32_t y) { return unittab[u].x == x && unittab[u].y == y; }
};

// The floater follows a commander who dies in the crash, and still it lands unhurt: each unit's
// own way of moving decides its fate.
TEST_F(Falls, WalkersCrashAloneAndFloatersLand) {
  const int32_t sx = px(PLANE_SKY, 4), y = 5, gx = px(PLANE_VELTMARK, 4);
  const int32_t c = putcom(sx, y, 0, WALKER);
  const int32_t cu = comtab[c].unr;
  const int32_t f1 = putunit(sx, y, 0, WALKER, c);
  const int32_t f2 = putunit(sx, y, 0, FLOATER, c);
  // One square of the sky is emptied, and the result is 1 although three units fall and two of
  // them die.
  EXPECT_EQ(skyfalls(), 1);
  for (const int32_t u : {cu, f1, f2}) {
    SCOPED_TRACE(u);
    EXPECT_TRUE(at(u, gx, y) || dead(u));
  }
  EXPECT_TRUE(dead(cu));
  EXPECT_TRUE(dead(f1));
  EXPECT_FALSE(dead(f2));
  EXPECT_TRUE(at(f2, gx, y));
  // The message names the terrain that was hit, so it is read from the ground square and not from
  // the sky. Its count leaves out the floater.
  const std::string want = std::string("2 units crashed into a ") + terraintab[squares[gx][y].terrain].name + ".";
  EXPECT_EQ(news(), std::vector<std::string>{want});
  EXPECT_EQ(titles(), std::vector<std::string>{"Unforeseen Casualties"});
}

// The first call only marks the flyers and leaves them in the sky; the second finds the mark and
// brings them down alive. A commander, a follower and a loose unit are all treated alike.
TEST_F(Falls, FlyersGetAMonthOfGrace) {
  const int32_t sx = px(PLANE_SKY, 6), y = 3, gx = px(PLANE_VELTMARK, 6);
  const int32_t c = putcom(sx, y, 0, FLYER);
  const int32_t cu = comtab[c].unr;
  const int32_t f = putunit(sx, y, 0, FLYER, c);
  const int32_t loose = putunit(sx, y, 0, FLYER);
  skyfalls();
  for (const int32_t u : {cu, f, loose}) {
    SCOPED_TRACE(u);
    EXPECT_TRUE(at(u, sx, y));
    EXPECT_TRUE(unittab[u].flags & UST_EXPOSED);
  }
  skyfalls();
  for (const int32_t u : {cu, f, loose}) {
    SCOPED_TRACE(u);
    EXPECT_TRUE(at(u, gx, y));
    EXPECT_FALSE(dead(u));
  }
  // The fall must not break up the army.
  EXPECT_EQ(unittab[f].fol, c);
  EXPECT_TRUE(news().empty());
}

TEST_F(Falls, ExposureClearsOnSafeGroundOrWhenCarried) {
  const int32_t x = px(PLANE_VELTMARK, 2), y = 2;
  paint(x + 1, y, 1, 1, TERR_LAKE);
  const struct {
    // dx picks the square: 0 is the dry one, 1 the lake beside it.
    const char *what;
    int32_t dx, mnr;
    bool ferry, cleared;
  } cases[] = {{"flyer on dry land", 0, FLYER, false, true},
               {"flyer over water", 1, FLYER, false, false},
               {"flyer over water by a ferry", 1, FLYER, true, true},
               {"giant over water by a ferry", 1, GIANT, true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    // The lake is painted anew for each row, after again() and before any unit is placed.
    paint(x + 1, y, 1, 1, TERR_LAKE);
    const int32_t u = putunit(x + c.dx, y, 0, c.mnr);
    if (c.ferry) putunit(x + c.dx, y, 0, FERRY);
    // The mark is set by hand, so the row depends on clearexposure() alone and not on an earlier
    // fall.
    unittab[u].flags |= UST_EXPOSED;
    clearexposure();
    EXPECT_EQ((unittab[u].flags & UST_EXPOSED) == 0, c.cleared);
  }
}

// The commander is placed after both walkers and yet gets the first of the two places. The first
// walker gets the second, which leaves none for the other. The giant, placed between the walkers,
// is passed over without using up a place.
TEST_F(Falls, TransportsCarryCommandersFirstAndOnlySmallUnits) {
  const int32_t x = px(PLANE_VELTMARK, 5), y = 5;
  paint(x, y, 1, 1, TERR_LAKE);
  ASSERT_TRUE(terraintab[TERR_LAKE].spec & TSPEC_WATER);
  const int32_t w1 = putunit(x, y, 0, WALKER);
  const int32_t giant = putunit(x, y, 0, GIANT);
  // The giant's part in this test depends on its size, so that is checked first.
  ASSERT_GT(unitsquares(giant), 1);
  const int32_t w2 = putunit(x, y, 0, WALKER);
  const int32_t c = putcom(x, y, 0, WALKER);
  const int32_t ferry = putunit(x, y, 0, FERRY);
  const int32_t swim = putunit(x, y, 0, SWIMMER);
  const int32_t fly = putunit(x, y, 0, FLYER);
  drowning();
  EXPECT_FALSE(dead(comtab[c].unr));  // carried first
  EXPECT_FALSE(dead(w1));             // the ferry's second place
  EXPECT_TRUE(dead(giant));           // never carried
  EXPECT_TRUE(dead(w2));              // no room left
  EXPECT_FALSE(dead(ferry));
  EXPECT_FALSE(dead(swim));
  EXPECT_FALSE(dead(fly));
  // An unmarked flyer over water is only marked this time; the table in the next test shows a
  // marked one drowning.
  EXPECT_TRUE(unittab[fly].flags & UST_EXPOSED);
  const std::string want = std::string("2 units drowned in a ") + terraintab[TERR_LAKE].name + ".";
  EXPECT_EQ(news(), std::vector<std::string>{want});
}

TEST_F(Falls, WhoDrownsWhere) {
  const struct {
    const char *what;
    // -1 leaves the square as the fixture made it, which the rows call a plain.
    int16_t terrain;
    bool flooded, exposed;
    int32_t mnr;
    bool drowns;
  } cases[] = {
      {"walker in a lake", TERR_LAKE, false, false, WALKER, true},
      {"walker on a flooded plain", -1, true, false, WALKER, true},
      {"walker on a bridge", TERR_BRIDGE, false, false, WALKER, false},
      {"walker on a frozen river", TERR_FROZENRIVER, false, false, WALKER, false},
      {"walker on a plain", -1, false, false, WALKER, false},
      {"floater in a lake", TERR_LAKE, false, false, FLOATER, false},
      {"marked flyer in a lake", TERR_LAKE, false, true, FLYER, true},
      {"fish on a plain", -1, false, false, FISH, true},
      {"fish on a bridge", TERR_BRIDGE, false, false, FISH, false},
      {"fish in a lake", TERR_LAKE, false, false, FISH, false},
      {"airbreathing fish on a plain", -1, false, false, LUNGFISH, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    const int32_t x = px(PLANE_VELTMARK, 3), y = 4;
    if (c.terrain >= 0) paint(x, y, 1, 1, c.terrain);
    // The flood is a flag on the square and the terrain below stays a plain, so drowning() has to
    // look at both.
    if (c.flooded) squares[x][y].spec |= SQ_FLOODED;
    const int32_t u = putunit(x, y, 0, c.mnr);
    if (c.exposed) unittab[u].flags |= UST_EXPOSED;
    drowning();
    EXPECT_EQ(dead(u), c.drowns);
    EXPECT_EQ(news().size(), c.drowns ? 1u : 0u);
  }
}

// The half that a drowning body splits off stands on the same water and
// drowns in its turn; the body itself has taken its blow.
TEST_F(Falls, TheHalfASplittingBodyLeavesDrownsToo) {
  const int32_t x = px(PLANE_VELTMARK, 3), y = 4;
  paint(x, y, 1, 1, TERR_LAKE);
  const int32_t u = putunit(x, y, 0, SPLITTER);
  drowning();
  int32_t living = 0;
  // The half split off is a new unit with an unknown number, so the whole unit table is searched
  // for the living on this square.
  for (int32_t v = 0; v <= unitlast; v++) living += !dead(v) && at(v, x, y);
  EXPECT_EQ(living, 1);
  EXPECT_EQ(unittab[u].mnr, HALF);
  // 24 less 4, the whole part of a fifth of 24.
  EXPECT_EQ(unittab[u].hp, 20);
  ASSERT_EQ(news().size(), 1u);
  // The message starts with the count, which takes in the struck body as well as the half that
  // drowned.
  EXPECT_EQ(news()[0].substr(0, news()[0].find(' ')), "2");
}

// Squares are visited row by row, each row from the west, so the losses are
// told in that order; squares with nobody on them or land that drowns no one
// tell nothing.
TEST_F(Falls, LossesAreToldRowByRow) {
  // The squares are listed out of order on purpose, and the four that lose units lose 1, 2, 3 and
  // 4, so a message in the wrong place shows by its count too.
  const int32_t x0 = px(PLANE_VELTMARK, 0);
  const struct {
    int32_t dx, y;
    int16_t terrain;
    int32_t mnr, count;
  } squaresat[] = {
      {9, 6, TERR_LAKE, WALKER, 4}, {2, 3, TERR_LAKE, WALKER, 2}, {7, 3, -1, FISH, 3},
      {5, 2, TERR_LAKE, WALKER, 1}, {4, 3, TERR_BRIDGE, WALKER, 5}, {1, 6, TERR_LAKE, FLOATER, 2},
  };
  for (const auto &q : squaresat) {
    if (q.terrain >= 0) paint(x0 + q.dx, q.y, 1, 1, q.terrain);
    for (int32_t k = 0; k < q.count; k++) putunit(x0 + q.dx, q.y, 0, q.mnr);
  }
  drowning();
  const struct {
    int32_t dx, y, count;
  } want[] = {{5, 2, 1}, {2, 3, 2}, {7, 3, 3}, {9, 6, 4}};
  // Collects the squares of slot 0's messages in the order they were sent, with x counted from the
  // plane's first column.
  std::vector<std::string> told;
  for (int32_t n = 0; n <= msglast; n++)
    if (messages[n].to == 0) told.push_back(std::to_string(messages[n].x - x0) + "," + std::to_string(messages[n].y));
  // Must hold before the loop, which uses the same index for the messages and the expected losses.
  ASSERT_EQ(told.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(told[k], std::to_string(want[k].dx) + "," + std::to_string(want[k].y));
    EXPECT_EQ(news()[k].substr(0, news()[k].find(' ')), std::to_string(want[k].count));
  }
}

}  // namespace
