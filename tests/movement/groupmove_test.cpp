// Group moves: commanders sharing a group id step together, and the group
// is repaired when members die or are left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "moveworld.h"
#include "movement/groupmove.h"
#include "movement/move.h"
#include "movement/viewmove.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/squares.h"

using GroupMove = moveworld;

namespace {

constexpr int16_t SEA = 27;
constexpr int32_t GROUP = 4242;

// Commanders of player 0 on (x, y), all in one group.
std::vector<int32_t> group(int32_t x, int32_t y, std::initializer_list<uint64_t> moves) {
  std::vector<int32_t> out;
  for (const uint64_t m : moves) {
    const int32_t c = mover(x, y, m);
    comtab[c].comid = GROUP;
    out.push_back(c);
  }
  return out;
}

bool at(int32_t cnr, int32_t x, int32_t y) { return unittab[own(cnr)].x == x && unittab[own(cnr)].y == y; }

// Every group id held by a commander other than c.
std::set<int32_t> otherids(int32_t c) {
  std::set<int32_t> ids;
  // Walks the whole commander table without asking who is alive, so an id still held by a dead
  // commander counts as taken.
  for (int32_t k = 0; k <= comlast; k++)
    if (k != c) ids.insert(comtab[k].comid);
  return ids;
}

}  // namespace

TEST_F(GroupMove, AGroupThatIsNotReadyStaysTogether) {
  struct readycase {
    const char *what;
    std::function<void(std::vector<int32_t> &)> spoil;
    int32_t x, y;  // the target
  };
  paint(8, 3, 1, 1, SEA);
  const readycase cases[] = {
      {"the second member is out of points",
       [](std::vector<int32_t> &g) { unittab[own(g[1])].apused = 3; }, 8, 6},
      {"a follower of the third has no points left",
       [](std::vector<int32_t> &g) { unittab[follower(g[2], 0)].apused = 3; }, 8, 6},
      {"the target is sea for walkers", [](std::vector<int32_t> &) {}, 8, 3},
      {"the target lies on no plane", [](std::vector<int32_t> &) {}, 7, worldh},
  };
  for (const readycase &c : cases) {
    SCOPED_TRACE(c.what);
    // Handing each commander its table index as id dissolves the previous case's group, whose
    // members would otherwise be counted into the new one under the same id.
    for (int32_t k = 0; k <= comlast; k++) comtab[k].comid = k;
    std::vector<int32_t> g = group(7, 4, {0, 0, 0});
    c.spoil(g);
    // One unready member, one tired follower or a bad target stops the whole group, not just the
    // member concerned.
    EXPECT_EQ(groupmove(GROUP, c.x, c.y), GROUPMOVE_NOTREADY);
    for (const int32_t m : g) {
      EXPECT_TRUE(at(m, 7, 4));
      EXPECT_EQ(comtab[m].comid, GROUP);
    }
    for (const int32_t m : g) unittab[own(m)].x = -1;  // out of the way of the next case
  }
}

TEST_F(GroupMove, ALoneMemberGetsItsOwnMoveAnswer) {
  // With a single member the answer is that commander's own, MOVE_STATIONARY, and not
  // GROUPMOVE_NOTREADY.
  const std::vector<int32_t> g = group(5, 5, {MV_STATIONARY});
  EXPECT_EQ(groupmove(GROUP, 6, 5), MOVE_STATIONARY);
  EXPECT_TRUE(at(g[0], 5, 5));
  EXPECT_EQ(logof(1, [] { EXPECT_EQ(groupmove(-3, 6, 5), GROUPMOVE_NEGGROUP); }), "groupmove: neg cgnr\n");
}

TEST_F(GroupMove, MembersStepTogetherAndForgetTheirOrders) {
  srand(5);
  // The stationary member sits third, between walkers, so the step has to go on past a member that
  // cannot take it.
  const std::vector<int32_t> g = group(5, 5, {0, 0, MV_STATIONARY, 0});
  for (const int32_t m : g) {
    comtab[m].repeat = 7;
    comtab[m].repeatarg = 9;
  }
  // The first destination is the very square stepped onto, so arriving clears it to -1. The second
  // lies further on and must survive the step.
  comtab[g[0]].destx = 6;
  comtab[g[0]].desty = 5;
  comtab[g[1]].destx = 9;
  comtab[g[1]].desty = 9;
  EXPECT_EQ(groupmove(GROUP, 6, 5), MOVE_DONE);
  for (const int32_t m : {g[0], g[1], g[3]}) {
    EXPECT_TRUE(at(m, 6, 5));
    EXPECT_EQ(comtab[m].comid, GROUP);
  }
  // The stationary member stays and goes its own way under a fresh id.
  EXPECT_TRUE(at(g[2], 5, 5));
  // The fresh id has to lie in 0 to MAXCOMID - 1 and be held by nobody else, or the member left
  // behind would join another group.
  EXPECT_NE(comtab[g[2]].comid, GROUP);
  EXPECT_GE(comtab[g[2]].comid, 0);
  EXPECT_LT(comtab[g[2]].comid, MAXCOMID);
  EXPECT_EQ(otherids(g[2]).count(comtab[g[2]].comid), 0u);
  for (const int32_t m : g) {
    SCOPED_TRACE(m);
    EXPECT_EQ(comtab[m].repeat, 0);
    EXPECT_EQ(comtab[m].repeatarg, 0);
  }
  EXPECT_EQ(comtab[g[0]].destx, -1) << "arrived";
  EXPECT_EQ(comtab[g[1]].destx, 9) << "still on its way";
}

TEST_F(GroupMove, RepairsDropOneDeadMemberEach) {
  const std::vector<int32_t> g = group(5, 5, {0, 0, 0, 0});
  unittab[own(g[1])].hp = 0;
  unittab[own(g[2])].hp = 0;
  struct repair {
    const char *what;
    std::vector<int32_t> want;  // the group ids after the repair
  };
  const repair steps[] = {
      {"the first dead member leaves", {GROUP, -1, GROUP, GROUP}},
      {"then the second", {GROUP, -1, -1, GROUP}},
      {"nothing more to repair", {GROUP, -1, -1, GROUP}},
  };
  // Each round repairs once and compares all four ids. Two deaths take two calls, a dropped member
  // gets -1, and the third call changes nothing.
  for (const repair &r : steps) {
    SCOPED_TRACE(r.what);
    fixcomgroup(GROUP);
    std::vector<int32_t> ids;
    for (const int32_t m : g) ids.push_back(comtab[m].comid);
    EXPECT_EQ(ids, r.want);
  }
  // The two dropped members hold -1 by now, so this id could match them. The living group must
  // come through untouched.
  fixcomgroup(-1);
  EXPECT_EQ(comtab[g[0]].comid, GROUP);
}

TEST_F(GroupMove, AMemberStandingApartSplitsOff) {
  srand(11);
  const std::vector<int32_t> g = group(5, 5, {0, 0, 0});
  unittab[own(g[0])].x = 9;  // the first member fixes the group's square
  fixcomgroup(GROUP);
  EXPECT_EQ(comtab[g[0]].comid, GROUP);
  // The lone member at (9, 5) keeps the id against two at (5, 5), because order in the table
  // decides and not number. Those two get different ids although they share a square, so they form
  // no new group.
  EXPECT_NE(comtab[g[1]].comid, GROUP);
  EXPECT_NE(comtab[g[2]].comid, GROUP);
  EXPECT_NE(comtab[g[1]].comid, comtab[g[2]].comid);
}

TEST_F(GroupMove, TheStepIsArmedForWatchingAndLeftArmed) {
  const std::vector<int32_t> g = group(5, 5, {0, 0});
  const int32_t savedwatch = watchplayer, saveddelay = movedelay;
  watchplayer = 0;
  movedelay = 300;
  // Stale values that arming must overwrite: the destination column goes from 3 to 6 and the
  // special mark from 1 back to 0.
  viewmove.view_destx = 3;
  viewmove.view_special = 1;
  EXPECT_EQ(groupmove(GROUP, 6, 6), MOVE_DONE);
  EXPECT_EQ(viewmove.view_unr, own(g[0]));
  EXPECT_EQ(viewmove.view_srcx, 5);
  EXPECT_EQ(viewmove.view_destx, 6);
  EXPECT_EQ(viewmove.view_desty, 6);
  EXPECT_EQ(viewmove.view_special, 0);
  EXPECT_EQ(viewmove.vd, 300);
  // The record stays armed after groupmove, so the test disarms it and then restores the two
  // globals it changed.
  disarmviewmove();
  watchplayer = savedwatch;
  movedelay = saveddelay;
}
