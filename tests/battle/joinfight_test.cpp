// Units joining a running fight.
#include "battle/joinfight.h"

#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/freecells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"

using JoinFight = batworld;

namespace {

// Fills the columns with units of player 2, who fights on neither side.
void crowd(int32_t from, int32_t to) {
  // Both ends count: crowd(18, 22) fills five whole columns.
  for (int32_t c = from; c <= to; c++)
    for (int32_t r = 0; r < BATROWS; r++) stand(soldier(2), c, r);
}

// The answer -999 lies below every mincol of the cases, so a unit left off the field fails the
// lower bound check instead of passing for one in column 0.
int32_t columnof(int32_t u) {
  int32_t c, r;
  return findbatunit(u, c, r) ? c : -999;
}

}  // namespace

TEST_F(JoinFight, EachSideDriftsTowardsItsOwnEdge) {
  const auto crowdedmiddle = [] { crowd(18, 22); };
  // Obstacles left of a full column send an attacker back to its start
  // until it may step right, to the only free column.
  const auto wallbehind = [] {
    // Columns 0 to 18 stay empty too, so ending in column 21 shows that the blocked column 19 was
    // not passed.
    crowd(20, 20);
    crowd(22, 39);
    for (int32_t r = 0; r < BATROWS; r++) batcell(19, r)->flags = BSQ_BLOCKED;
  };
  const struct {
    const char *what;
    int32_t owner;
    void (*setup)();
    int32_t mincol, maxcol;
  } cases[] = {
      {"an attacker drifts left", 0, crowdedmiddle, 0, 17},
      {"a defender drifts right", 1, crowdedmiddle, 23, 39},
      {"a third party drifts right", 3, crowdedmiddle, 23, 39},
      {"an attacker before obstacles turns back", 0, wallbehind, 21, 21},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The field is emptied first, since setup stands its units and sets its flags on it. With 40
    // columns the last one is 39.
    emptyfield(40);
    c.setup();
    const int32_t u = soldier(c.owner);
    putintofight(u, 20, 10, STAND_EMPTY);
    EXPECT_GE(columnof(u), c.mincol);
    EXPECT_LE(columnof(u), c.maxcol);
    checkbattleground();
  }
}

TEST_F(JoinFight, AFreeRequestedCellIsTakenAtOnce) {
  const struct {
    const char *what;
    int32_t col, row, endcol, endrow;
  } cases[] = {
      {"inside", 7, 8, 7, 8},
      {"before the first column and row", -1, -1, 0, 0},
      {"past the last column and row", 99, 25, 39, 19},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = soldier(0);
    const randstate before = rndstate();
    putintofight(u, c.col, c.row, STAND_NEW);
    int32_t col, row;
    ASSERT_EQ(findbatunit(u, col, row), 1);
    // A request off the field is pulled to the nearest edge: 99, 25 ends in 39, 19.
    EXPECT_EQ(col, c.endcol);
    EXPECT_EQ(row, c.endrow);
    // A free cell needs no search, so the generator must stand where it stood before the call.
    EXPECT_EQ(rndstate().pos, before.pos);
  }
}

TEST_F(JoinFight, AUnitOnTheFieldStaysWhereItIs) {
  const int32_t u = stand(soldier(0), 5, 5);
  unittab[u].owner = 1;  // it changed sides
  // Joining sets this mark back to 0, as the next test shows, so its survival tells that nothing
  // was reset.
  batbytes(u)[BATROUNDMARK] = 1;
  putintofight(u, 30, 3, STAND_EMPTY);
  EXPECT_EQ(columnof(u), 5);
  EXPECT_EQ(batbytes(u)[BATROUNDMARK], 1);
  // A unit number below 0 is passed over and leaves the requested cell empty.
  putintofight(-1, 3, 3, STAND_NEW);
  EXPECT_EQ(getbatunit(3, 3), -1);
}

TEST_F(JoinFight, AJoiningUnitStartsTheRoundAfresh) {
  const int32_t u = soldier(0);
  uint8_t *b = batbytes(u);
  b[BATROUNDMARK] = 1;
  // The first and the last of the 16 slots get values, so that a reset of only some of them shows.
  b[BATINITIATIVE] = 3;
  b[BATINITIATIVE + 15] = 7;
  b[BATFACING] = FACELEFT;
  putintofight(u, 4, 4, STAND_NEW);
  EXPECT_EQ(b[BATROUNDMARK], 0);
  for (int32_t i = 0; i < 16; i++) EXPECT_EQ(b[BATINITIATIVE + i], 0xff) << i;
  EXPECT_EQ(b[BATFACING], FACELEFT);
}

TEST_F(JoinFight, TheSameStateFindsTheSameCell) {
  crowd(15, 25);
  const int32_t a = soldier(1), b = soldier(1);
  const randstate before = rndstate();
  putintofight(a, 20, 10, STAND_EMPTY);
  int32_t ca, ra;
  ASSERT_EQ(findbatunit(a, ca, ra), 1);
  // The first unit gives its cell back and the generator is rewound, so the second, of the same
  // owner, meets the same field and the same state.
  batcell(ca, ra)->unit = -1;
  setrndstate(before);
  putintofight(b, 20, 10, STAND_EMPTY);
  int32_t cb, rb;
  ASSERT_EQ(findbatunit(b, cb, rb), 1);
  EXPECT_EQ(cb, ca);
  EXPECT_EQ(rb, ra);
}

TEST_F(JoinFight, AFullFieldLeavesTheUnitOut) {
  emptyfield(MINBATWIDTH);
  crowd(0, MINBATWIDTH - 1);
  const int32_t u = soldier(0);
  batround = 12;
  // Level 1 is set for this one call, so that the failure line is printed and can be captured.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  putintofight(u, 10, 10, STAND_EMPTY);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(columnof(u), -999);
  EXPECT_NE(log.find(std::string("*** putintofight failed for ") + unitname(u) + " (round 12)(" + sqname(BATX, BATY) +
                     ")\n"),
            std::string::npos)
      << log;
}

TEST_F(JoinFight, EtherealGatesSideBySideDoNotTakeEachOthersCellForEver) {
  // Wall pieces of the defenders that pass obstacles (made ethereal): each
  // may stand on the other's cell, and a gate pushed aside is put back where
  // it was met.
  const int32_t a = soldier(1, WALLPIECE), b = soldier(1, WALLPIECE), c = soldier(1, WALLPIECE);
  for (int32_t u : {a, b, c}) unittab[u].flags2 |= BONUS_ETHEREAL;
  ASSERT_TRUE(passesobstacles(a));
  stand(b, 10, 10);
  stand(c, 10, 11);
  // The unit met on 10, 10 has to give way and may land on the third one's cell, which then has to
  // look for a place in turn. That the call returns at all shows that the pushing ends.
  displacehere(a, 10, 10);
  for (int32_t u : {a, b, c}) EXPECT_NE(columnof(u), -999) << u;
  EXPECT_EQ(getbatunit(10, 10), a);
  checkbattleground();
}
