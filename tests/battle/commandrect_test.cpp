// Ordering a block of the battleground under a commander.
#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "units/followers.h"
#include "units/unitstore.h"

namespace {

using CommandRect = batworld;

}  // namespace

TEST_F(CommandRect, TheBlockFollowsAndIsReleasedAgain) {
  const int32_t cnr = newcom(BATX, BATY, 0, body(1, 1));
  ASSERT_GE(cnr, 0);
  const int32_t other = newcom(BATX, BATY, 0, body(1, 1));
  ASSERT_GE(other, 0);
  stand(comtab[cnr].unr, 10, 10);
  const int32_t a = stand(soldier(0), 2, 2), b = stand(soldier(0), 4, 4), inside = stand(soldier(0), 3, 3);
  const int32_t enemy = stand(soldier(1), 3, 2), outside = stand(soldier(0), 5, 4);
  stand(comtab[other].unr, 2, 4);
  const int32_t before[] = {unittab[enemy].fol, unittab[outside].fol, unittab[comtab[other].unr].fol};
  // The block may be given from either corner.
  commandrect(cnr, b, a);
  for (int32_t u : {a, b, inside}) EXPECT_EQ(unittab[u].fol, cnr);
  EXPECT_EQ(unittab[enemy].fol, before[0]);
  EXPECT_EQ(unittab[outside].fol, before[1]);
  EXPECT_EQ(unittab[comtab[other].unr].fol, before[2]);
  // The first unit follows already: the whole block is released.
  commandrect(cnr, a, inside);
  for (int32_t u : {a, inside}) EXPECT_NE(unittab[u].fol, cnr);
  EXPECT_EQ(unittab[b].fol, cnr);
  // A unit off the grid spans nothing useful, and a bad commander nothing.
  commandrect(cnr, soldier(0), soldier(0));
  commandrect(-1, a, b);
  EXPECT_NE(unittab[a].fol, cnr);
}
