// Picking targets: the range and plane rules of the square chooser, its
// plane buttons, the click rule of the map, the direction chooser and the
// random enemy.
#include <set>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/targetchoice.h"
#include "support/worldfixture.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"

namespace {

// Lays out ten planes side by side, each ten columns wide, so the plane of a square is x / 10. One
// known square per plane is enough for HUMAN to know that plane.
class TargetChoice : public actionworld {
 protected:
  void SetUp() override {
    actionworld::SetUp();
    makeallplanes(10, 10);  // plane p starts at column 10 p
    for (int32_t p = 0; p < 10; p++) squares[10 * p][0].known[HUMAN] = 1;
    // Called after the known flags change, here and again in the test that hides a plane.
    resetplaneknowledge();
  }
};

TEST_F(TargetChoice, RangesAreMeasuredInWholeSquares) {
  EXPECT_EQ(choosedistance(0, 0, 3, 4), 5);
  EXPECT_EQ(choosedistance(0, 0, 1, 1), 1);
  EXPECT_EQ(choosedistance(5, 5, 5, 5), 0);
  EXPECT_EQ(choosedistance(0, 0, 2, 2), 2);  // the root of 8, rounded down

  // The start is 4,4. A pick of 7,8 lies 3 and 4 squares away, a distance of 5, so range 5 allows
  // it and range 4 does not. Range 0 leaves the start square alone.
  const struct {
    int32_t range, x, y, result;
  } cases[] = {
      {0, 4, 4, CHOSEN},  {0, 5, 4, CHOOSE_OUTOFRANGE},  {1, 5, 5, CHOSEN},     {5, 7, 8, CHOSEN},
      {4, 7, 8, CHOOSE_OUTOFRANGE}, {9998, 9, 9, CHOSEN}, {9999, 9, 9, CHOSEN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.range * 1000 + c.x * 10 + c.y);
    scriptpicks({{PICK_SQUARE, c.x, c.y}});
    // 99 is no expected result, so the checks show that a refused pick writes -1 into both.
    int32_t x = 99, y = 99;
    EXPECT_EQ(chooselocation("Pick", x, y, PLANEMODE_SHOWN, 4, 4, c.range), c.result);
    EXPECT_EQ(x, c.result == CHOSEN ? c.x : -1);
    EXPECT_EQ(y, c.result == CHOSEN ? c.y : -1);
  }
}

// In these rows mode 0 stays on the start plane. Mode 1 links planes 0, 2 and 3 with one another,
// while 1 and 4 reach only themselves. Modes 2 and 3 allow other planes, but plane 10 is past the
// last one.
TEST_F(TargetChoice, PlaneModesAllowTheirPlanes) {
  const struct {
    int32_t mode, start, plane, allowed;
  } cases[] = {
      {0, 0, 0, 1}, {0, 0, 2, 0}, {0, 4, 4, 1}, {1, 0, 2, 1}, {1, 0, 3, 1}, {1, 2, 0, 1}, {1, 3, 2, 1},
      {1, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {1, 0, 4, 0}, {1, 4, 0, 0}, {1, 4, 1, 0}, {1, 4, 2, 0},
      {1, 4, 3, 0}, {1, 4, 4, 1}, {1, 5, 4, 0}, {2, 4, 0, 1}, {2, 0, 9, 1}, {3, 0, 7, 1}, {2, 0, 10, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.start * 10 + c.plane);
    EXPECT_EQ(planeallowed(c.mode, c.start, c.plane), c.allowed);
  }
}

TEST_F(TargetChoice, PlaneButtonsFromTheInfernoRefuseTheMainWorld) {
  // The chooser opens on the plane being viewed, which differs here from the plane of the start
  // square 0,0.
  viewedplane = PLANE_INFERNO;
  squares[10 * 6][0].known[HUMAN] = 0;  // nothing known of Aztlan
  resetplaneknowledge();
  // With no scripted pick the chooser is cancelled, after showing the one page examined below.
  scriptpicks({});
  int32_t x, y;
  EXPECT_EQ(chooselocation("Pick", x, y, PLANEMODE_LINKED, 0, 0, 9999), CHOOSE_CANCELLED);
  ASSERT_EQ(shownpages.size(), 1u);
  const actionpage &page = shownpages[0];
  EXPECT_EQ(page.attop, 1);
  // One icon per plane 0..9 in the order 1, 2, 0, 3..9.
  const int32_t order[] = {1, 2, 0, 3, 4, 5, 6, 7, 8, 9};
  for (int32_t k = 0; k < 10; k++) {
    const int32_t p = order[k];
    SCOPED_TRACE(p);
    const pageitem &it = page.items[k];
    // Three looks are possible: the plane on view, an unknown plane, and a known plane that cannot
    // be reached, which is dimmed. The last two have id 0 instead of a plane button's id.
    if (p == PLANE_INFERNO) {
      EXPECT_EQ(it.picture, PIC_PLANESHOWN + p);
    } else if (p == 6) {
      EXPECT_EQ(it.id, 0);
      EXPECT_STREQ(it.tip, "unknown plane");
    } else {
      EXPECT_EQ(it.id, 0);
      EXPECT_EQ(it.picture, PIC_PLANE + p);
      EXPECT_FLOAT_EQ(it.alpha, DIMMED_ALPHA);
      EXPECT_STREQ(it.tip, "This plane is currently unavailable");
    }
  }
}

TEST_F(TargetChoice, APlaneButtonSwitchesTheViewAndThePickMustLieOnIt) {
  // From the main world, mode 1 goes to the Sky and picks there.
  scriptpicks({{CHOOSEID_PLANE + 2, 0, 0}, {PICK_SQUARE, 25, 5}});
  int32_t x, y;
  EXPECT_EQ(chooselocation("Pick", x, y, PLANEMODE_LINKED, 0, 0, 9999), CHOSEN);
  EXPECT_EQ(viewedplane, 2);
  EXPECT_EQ(x, 25);
  // One page per scripted answer: the view switch does not end the choice but shows the page
  // again.
  ASSERT_EQ(shownpages.size(), 2u);
  EXPECT_GE(findpageitemin(shownpages[0], CHOOSEID_PLANE + 2), 0);
  EXPECT_EQ(findpageitemin(shownpages[0], CHOOSEID_PLANE + 1), -1);  // plane 1 is not offered from plane 0

  // A square on a plane not shown is refused; mode 0 keeps to the start plane.
  viewedplane = 0;
  scriptpicks({{PICK_SQUARE, 25, 5}});
  EXPECT_EQ(chooselocation("Pick", x, y, PLANEMODE_ALL, 0, 0, 9999), CHOOSE_BADPLANE);
  EXPECT_EQ(x, -1);
  // Column 75 lies on plane 7, so this pick is valid only after the button has switched the view.
  scriptpicks({{CHOOSEID_PLANE + 7, 0, 0}, {PICK_SQUARE, 75, 5}});
  EXPECT_EQ(chooselocation("Pick", x, y, PLANEMODE_ALL, 0, 0, 9999), CHOSEN);
  EXPECT_EQ(viewedplane, 7);
}

// The rows fit a sum of all movement, sideways and up or down, whatever its direction: the jitter
// adds up to 22 and still picks, the drag to 30 and does not. The time limit lies between 499 and
// 600 milliseconds.
TEST_F(TargetChoice, OnlyAQuickStillClickPicks) {
  const struct {
    const char *what;
    int32_t releasems;
    int32_t moves[3][2];
    int32_t picks;
  } cases[] = {
      {"a still click", 100, {{0, 0}, {0, 0}, {0, 0}}, 1},
      {"a click with jitter", 300, {{3, -4}, {-5, 2}, {4, 4}}, 1},
      {"24 pixels", 499, {{10, 0}, {0, -10}, {-4, 0}}, 1},
      {"a drag", 200, {{20, 0}, {0, 10}, {0, 0}}, 0},
      {"a long press", 600, {{0, 0}, {0, 0}, {0, 0}}, 0},
      {"a slow drag", 2000, {{40, 40}, {0, 0}, {0, 0}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    mapclick m{};
    mapclickpress(m, 1000);
    for (const auto &d : c.moves) mapclickmove(m, d[0], d[1]);
    EXPECT_EQ(mapclickrelease(m, 1000 + c.releasems), c.picks);
    // The first release uses up the press, whether or not it picked.
    EXPECT_EQ(mapclickrelease(m, 1000 + c.releasems), 0);  // a release without a press
  }
}

TEST_F(TargetChoice, DirectionsAndCancel) {
  scriptpicks({{DIR_WEST, 0, 0}});
  EXPECT_EQ(choosedirection(), DIR_WEST);
  ASSERT_EQ(shownpages.size(), 1u);
  EXPECT_STREQ(shownpages[0].title, "Target ritual where?");
  for (int32_t id : {DIR_UP, DIR_DOWN, DIR_NORTH, DIR_SOUTH, DIR_WEST, DIR_EAST, CHOOSEID_CANCEL})
    EXPECT_GE(findpageitemin(shownpages[0], id), 0) << id;

  // A map click is no direction; the page comes again.
  scriptpicks({{PICK_SQUARE, 3, 3}, {DIR_UP, 0, 0}});
  EXPECT_EQ(choosedirection(), DIR_UP);
  EXPECT_EQ(shownpages.size(), 2u);

  scriptpicks({});
  // An empty script cancels: the result is -1 and the log says so.
  EXPECT_EQ(logof(1, [] { EXPECT_EQ(choosedirection(), -1); }), "chooselocation canceled\n");
  // Without a window nothing is chosen.
  pickhook = nullptr;
  int32_t x, y;
  EXPECT_EQ(chooselocation("Pick", x, y, 0, 0, 0, 9999), CHOOSE_CANCELLED);
  EXPECT_EQ(choosedirection(), -1);
}

TEST_F(TargetChoice, RandomEnemiesArePlayingStrangers) {
  // Sixteen slots hold 0 or 1, the two kinds that play; the other codes must never be drawn.
  const int16_t controllers[MAXPLAYERS] = {0, 1, 1, 0, 2, 5, -1, -2, -3, -4, 1, 3, 4, 0, 1, 0,
                                           1, 0, 1, 0, 1, 0, 1, 0, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int32_t s = 0; s < MAXPLAYERS; s++) controller[s] = controllers[s];
  ally(1, 2);
  // 2 and 3 are allied only through 1, yet the checks below treat all three as one team.
  ally(1, 3);
  // Runs past the player table on purpose: such a p has no team, so all sixteen playing slots are
  // open to it.
  for (int32_t p = 0; p <= 40; p++) {
    SCOPED_TRACE(p);
    std::set<int32_t> seen;
    // If the slots come up evenly, the chance that 200 draws miss a given one of sixteen is about
    // 1 in 400,000.
    for (int32_t k = 0; k < 200; k++) {
      const int32_t s = randenemyplayer(p);
      ASSERT_GE(s, 0);
      EXPECT_TRUE(controller[s] == CTRL_HUMAN || controller[s] == CTRL_AI);
      if (p < MAXPLAYERS) {
        EXPECT_NE(s, p);
        EXPECT_FALSE(p >= 1 && p <= 3 && s >= 1 && s <= 3);
      }
      seen.insert(s);
    }
    // Every allowed slot comes up, p and its team mates never.
    int32_t expected = 16;
    if (p >= 1 && p <= 3) expected = 13;
    else if (p < MAXPLAYERS && (controller[p] == CTRL_HUMAN || controller[p] == CTRL_AI)) expected = 15;
    EXPECT_EQ(static_cast<int32_t>(seen.size()), expected);
  }
}

TEST_F(TargetChoice, NoEnemyAfterAThousandDraws) {
  for (int32_t s = 0; s < MAXPLAYERS; s++) controller[s] = CTRL_SPECIAL;
  // The one playing slot is the asker itself, so each draw for 7 is rejected until the search
  // gives up.
  controller[7] = CTRL_HUMAN;
  const randstate s = rndstate();
  EXPECT_EQ(randenemyplayer(7), -1);
  EXPECT_EQ(drawssince(s), 1000);
  // Slot 7 is an enemy to 8, so here the same search succeeds.
  EXPECT_EQ(randenemyplayer(8), 7);
}

}  // namespace
