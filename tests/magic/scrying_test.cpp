// Scrying and the reveals: how many squares a power reveals and to whom,
// the random walks of scattered reveals, whole-plane reveals, and the scry
// action with its price, action points and refusals.
#include <string>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/scrying.h"
#include "magic/targetchoice.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/vision.h"

namespace {

constexpr int32_t MATE = 3, STRANGER = 4;
constexpr int32_t PLANE2X = 60;  // the first column of the unit world's plane 2

class Scrying : public actionworld {
 protected:
  void SetUp() override {
    actionworld::SetUp();
    ally(HUMAN, MATE);
    controller[MATE] = CTRL_AI;
    setmonability(SCRYER, FX_SCRY, 15);
    setmonability(SCRYER, FX_SCRYCOST, 20);
  }
  // Squares of player p's knowledge at k.
  static int32_t countknown(int32_t p, int32_t k) {
    int32_t n = 0;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) n += squares[x][y].known[p] == k;
    return n;
  }
  // A scrying commander of the human on (5, 5) with gold.
  static int32_t scryer(int32_t gold) {
    playertab[HUMAN].res[RES_GOLD] = gold;
    return actor(5, 5, HUMAN, SCRYER);
  }
};

TEST_F(Scrying, PowerSetsTheRadiusOnTheCastersPlaneOnly) {
  const struct {
    int32_t power, x, y, squares;
  } cases[] = {
      {10, 10, 10, 5},   // the square and its four neighbours
      {15, 10, 10, 9},   // the 3 x 3 block: 1 + 1 <= 2.25
      {25, 10, 10, 21},  // 5 x 5 without its corners
      {25, 39, 10, 13},  // at the plane's east edge the next plane is left alone
      {25, 0, 0, 8},     // the corner of the map
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.power);
    clearsquares();
    scryreveal(HUMAN, c.x, c.y, KNOWN_MAGICAL, REVEAL_MAPONLY, static_cast<float>(c.power) * 0.1f);
    EXPECT_EQ(countknown(HUMAN, KNOWN_MAGICAL), c.squares);
    for (int32_t x = 40; x < 60; x++)
      for (int32_t y = 0; y < 20; y++) EXPECT_EQ(squares[x][y].known[HUMAN], 0);
  }
}

TEST_F(Scrying, KnowledgeBecomesExactlyKAndTeamMatesSeeIt) {
  square &sq = squares[10][10];
  sq.known[HUMAN] = KNOWN_MAGICAL;
  sq.known[MATE] = KNOWN_NEVER;
  squares[11][10].known[MATE] = KNOWN_MAGICAL;
  scryreveal(HUMAN, 10, 10, KNOWN_REMEMBERED, REVEAL_MAPONLY, 1.0f);
  EXPECT_EQ(sq.known[HUMAN], KNOWN_REMEMBERED);  // lowered to k
  EXPECT_EQ(sq.known[MATE], KNOWN_INVIEW);
  EXPECT_EQ(squares[11][10].known[MATE], KNOWN_MAGICAL);  // never lowered
  EXPECT_EQ(sq.known[STRANGER], KNOWN_NEVER);
  EXPECT_FLOAT_EQ(sq.flash, SCRY_FLASH);  // the human sees it blink

  // A computer player's reveal does not blink.
  clearsquares();
  scryreveal(MATE, 10, 10, KNOWN_MAGICAL, REVEAL_MAPONLY, 1.0f);
  EXPECT_EQ(sq.known[MATE], KNOWN_MAGICAL);
  EXPECT_EQ(sq.known[HUMAN], KNOWN_INVIEW);
  EXPECT_FLOAT_EQ(sq.flash, 0.0f);

  // A bad player or a square on no plane reveals nothing.
  clearsquares();
  scryreveal(-1, 10, 10, KNOWN_MAGICAL, REVEAL_MAPONLY, 3.0f);
  scryreveal(HUMAN, 500, 10, KNOWN_MAGICAL, REVEAL_MAPONLY, 3.0f);
  EXPECT_EQ(countknown(HUMAN, KNOWN_MAGICAL) + countknown(HUMAN, KNOWN_INVIEW), 0);
}

TEST_F(Scrying, ScatteredRevealsWalkWithTwoDrawsAStep) {
  const struct {
    int32_t n, steps, draws;
  } cases[] = {{4, 3, 24}, {5, 1, 10}, {3, 0, 0}, {0, 5, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n * 100 + c.steps);
    clearsquares();
    const randstate s = rndstate();
    scatterreveal(HUMAN, 20, 15, c.n, c.steps);
    EXPECT_EQ(drawssince(s), c.draws);
    EXPECT_EQ(squares[20][15].known[HUMAN], KNOWN_MAGICAL);  // the start square, last
    const int32_t revealed = countknown(HUMAN, KNOWN_MAGICAL);
    EXPECT_GE(revealed, 1);
    EXPECT_LE(revealed, c.n + 1);
  }
  // Squares on no plane are not scattered from.
  const randstate s = rndstate();
  scatterreveal(HUMAN, 500, 15, 4, 3);
  EXPECT_EQ(drawssince(s), 0);
}

TEST_F(Scrying, PlaneRevealsCountAndMarkTheSquaresOfTheRequirement) {
  paint(2, 2, 3, 2, TERR_FOREST);            // six forests on plane 0
  paint(PLANE2X + 1, 1, 2, 1, TERR_FOREST);  // two on plane 2
  const struct {
    int32_t p, plane, count, marked;
  } cases[] = {
      {-1, 0, 6, 0},  // only counted
      {-1, PLANES_ALL, 8, 0},
      {HUMAN, 2, 2, 2},
      {HUMAN, 0, 6, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plane * 100 + c.p);
    clearsquares();
    paint(2, 2, 3, 2, TERR_FOREST);
    paint(PLANE2X + 1, 1, 2, 1, TERR_FOREST);
    EXPECT_EQ(planereveal(c.p, c.plane, TERR_FOREST), c.count);
    EXPECT_EQ(countknown(HUMAN, KNOWN_REMEMBERED), c.marked);
    EXPECT_EQ(countknown(MATE, KNOWN_INVIEW), c.marked);
  }
  // Plane 1 is 20 rows high in a world of 30: "not a forest" holds for the
  // ten rows below it too, which are counted but lie on no plane to mark.
  clearsquares();
  EXPECT_EQ(planereveal(HUMAN, 1, TERR_FOREST + TREQ_NEGATE), 20 * 30);
  EXPECT_EQ(countknown(HUMAN, KNOWN_REMEMBERED), 20 * 20);
  EXPECT_EQ(countknown(MATE, KNOWN_INVIEW), 20 * 20);
}

TEST_F(Scrying, TheScryActionPaysRevealsAndUsesThreePoints) {
  const struct {
    const char *what;
    int32_t gold, cost, apused;
    bool battle;
    int32_t goldafter, apafter, revealed;
    const char *popup;
  } cases[] = {
      {"gold equal to the cost leaves none", 20, 20, 0, false, 0, 3, 9, ""},
      {"a cost of 0 tests no gold", 0, 0, 0, false, 0, 3, 9, ""},
      {"two of three points used", 30, 20, 2, false, 10, 5, 9, ""},
      {"too poor", 19, 20, 0, false, 19, 0, 0, "1000 Not enough money"},
      {"no points left", 50, 20, 3, false, 50, 3, 0, "1000 No action points left"},
      {"a battle on the square", 50, 20, 0, true, 50, 0, 0, "1000 Not possible at the moment"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    actionworld::SetUp();
    setmonability(SCRYER, FX_SCRY, 15);
    setmonability(SCRYER, FX_SCRYCOST, c.cost);
    const int32_t cnr = scryer(c.gold);
    const int32_t unr = comtab[cnr].unr;
    unittab[unr].apused = static_cast<int16_t>(c.apused);
    if (c.battle) squnits[5][5] = -1;
    scriptpicks({{PICK_SQUARE, 30, 20}});
    doscry(cnr);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.goldafter);
    EXPECT_EQ(unittab[unr].apused, c.apafter);
    EXPECT_EQ(countknown(HUMAN, KNOWN_MAGICAL), c.revealed);
    EXPECT_EQ(popups.empty() ? "" : popups[0], c.popup);
  }
}

TEST_F(Scrying, ThePickIsOnTheCommandersPlane) {
  const int32_t cnr = scryer(100);
  const int32_t unr = comtab[cnr].unr;
  // The chooser opens on the plane shown, mode 0, centred on the commander.
  scriptpicks({{PICK_SQUARE, 30, 20}});
  doscry(cnr);
  ASSERT_EQ(shownpages.size(), 1u);
  EXPECT_STREQ(shownpages[0].title, "Scry where?");
  EXPECT_GE(findpageitemin(shownpages[0], CHOOSEID_CANCEL), 0);

  // A square on another plane, picked while that plane is shown, costs nothing.
  clearsquares();
  unittab[unr].apused = 0;
  viewedplane = 2;
  scriptpicks({{PICK_SQUARE, PLANE2X + 5, 5}});
  doscry(cnr);
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 80);
  EXPECT_EQ(unittab[unr].apused, 0);
  EXPECT_EQ(countknown(HUMAN, KNOWN_MAGICAL), 0);

  // A cancelled choice changes nothing.
  viewedplane = 0;
  scriptpicks({});
  doscry(cnr);
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 80);
  EXPECT_EQ(unittab[unr].apused, 0);
}

TEST_F(Scrying, NoPowerOrNoOwnerDoesNothing) {
  const int32_t cnr = scryer(100);
  scriptpicks({{PICK_SQUARE, 30, 20}});
  setmonability(SCRYER, FX_SCRY, 0);
  doscry(cnr);
  unittab[comtab[cnr].unr].owner = -1;
  setmonability(SCRYER, FX_SCRY, 15);
  doscry(cnr);
  doscry(-1);
  EXPECT_TRUE(shownpages.empty());
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 100);
}

TEST_F(Scrying, TheScreenOffersScryAndLeavesWithoutAWindow) {
  const int32_t cnr = scryer(100);
  std::vector<actionpage> pages;
  static std::vector<int32_t> answers;
  static std::vector<actionpage> *seen;
  seen = &pages;
  answers = {SCRYID_SCRY, PAGEID_EXIT};
  runpagehook = [](const actionpage &page) {
    seen->push_back(page);
    const int32_t id = answers.front();
    answers.erase(answers.begin());
    return id;
  };
  scriptpicks({{PICK_SQUARE, 30, 20}});
  scryscreen(cnr);
  runpagehook = nullptr;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_STREQ(pages[0].title, "Scrying");
  const int32_t n = findpageitemin(pages[0], SCRYID_SCRY);
  ASSERT_GE(n, 0);
  EXPECT_STREQ(pages[0].items[n].tip, "(alt+s) Scry to reveal a part of the world map.");
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 80);  // the scry was made

  // Without a window the screen is left at once.
  scryscreen(cnr);
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 80);
}

}  // namespace
