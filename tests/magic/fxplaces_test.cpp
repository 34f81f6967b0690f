// Ritual effects that choose squares, planes and players, reveal, move the
// caster, swap squares between planes and open portals.
#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "fxworld.h"
#include "magic/fxplaces.h"
#include "magic/targetchoice.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

namespace {

// Has to differ from 1000, for which FX_MAKEPORTAL lays a number from 1000 to 10999; a small
// number such as this one is laid as given.
constexpr int32_t MARK = 77;  // a portal number that marks the target square

// A chosen target is made visible by ending the list with FX_MAKEPORTAL, which writes a number on
// that square, and marked then finds it on the map. Where the choice is random, knowall and a
// single exception leave one square that fits. Plane 0 covers x from 0 to 39, plane 1 from 40 to
// 59 and plane 2 from 60 to 99.
class FxPlaces : public fxworld {
 protected:
  // The hook and the home squares are global, so they are cleared on both sides of each test. The
  // cases for an unset home and for nobody picked rely on these values.
  void SetUp() override {
    fxworld::SetUp();
    chooseplayerhook = nullptr;
    homex.fill(-1);
    homey.fill(-1);
  }
  void TearDown() override {
    chooseplayerhook = nullptr;
    homex.fill(-1);
    homey.fill(-1);
    fxworld::TearDown();
  }
  // The square carrying the portal number, (-1, -1) none.
  static std::pair<int32_t, int32_t> marked(int32_t n = MARK) {
    // Returns the first match in order of x, then y, so a test that casts again with the same
    // number has to wipe the old mark, or it may read the previous square.
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++)
        if (squares[x][y].portal == n) return {x, y};
    return {-1, -1};
  }
  static void knowall(int8_t k) {
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) squares[x][y].known[HUMAN] = k;
  }
};

TEST_F(FxPlaces, FailedChoicesEndTheCastWithTheirCode) {
  // x and y are the target square, but with FX_CHOOSEDIR x carries the direction. In the last case
  // (45, 25) lies in the columns of plane 1, which is 20 high, and so on no plane.
  struct failcase {
    const char *what;
    std::initializer_list<ritualeffect> fx;
    int32_t x, y;
    int32_t result;
    const char *line;
  } cases[] = {
      {"square off the map", {{FX_CHOOSETERRLOC, -1}}, -1, -1, -2, "ritual aborted due to no good target loc"},
      {"wrong terrain", {{FX_CHOOSETERRLOC, TERR_PYRAMIDS}}, 8, 8, -2, "ritual aborted due to no good target loc"},
      {"no mirror here", {{FX_CHOOSELOC, 3}}, 8, 8, -2, "ritual aborted due to no good target loc"},
      {"home unset", {{FX_RANDOMLOC, 5}}, 5, 5, -2, "ritual aborted due to no good target loc5"},
      {"no hostile commander", {{FX_RANDOMLOC, 3}}, 5, 5, -2, "ritual aborted due to no good target loc3"},
      {"no such terrain", {{FX_RANDTERRLOC, TERR_PYRAMIDS}}, 5, 5, -2,
       "ritual aborted due to no good target loc terr"},
      {"no new square", {{FX_RANDNEWLOC, TERR_PYRAMIDS}}, 5, 5, -2, "ritual aborted due to no good target loc terr"},
      {"no new square on the planes", {{FX_NEWLOCPLANES, TERR_PYRAMIDS}}, 5, 5, -2,
       "ritual aborted due to no good target loc terr"},
      {"no direction", {{FX_CHOOSEDIR, 0}}, 0, 5, -2, "ritual aborted due to no good target dir"},
      {"no such direction", {{FX_CHOOSEDIR, 0}, {FX_MOVEDIR, 0}}, 5, 5, -3, "ritual aborted due to no locdir 5"},
      {"no tunnel", {{FX_CHOOSEDIR, 0}, {FX_MOVEDIR, 0}}, DIR_UP, 5, -7, "ritual aborted due to no tunnel"},
      {"nobody picked", {{FX_TARGETPLAYER, 0}}, 5, 5, -2, "ritual aborted due to no target player"},
      {"no portal room", {{FX_PORTALROOM, TERR_PYRAMIDS}}, 5, 5, -2, "ritual aborted, no target loc found"},
      {"bad setplayer", {{FX_SETPLAYER, 32}}, 5, 5, -9, "*** bad setplayer 32 in Test Ritual"},
      {"bad planeswap dst", {{FX_PLANESWAP, 11}}, 5, 5, -9, "*** bad planeswap dst 11 in Test Ritual"},
      {"negative planeswap dst", {{FX_PLANESWAP, -1}}, 5, 5, -9, "*** bad planeswap dst -1 in Test Ritual"},
      {"planeswap off the planes", {{FX_CHOOSELOC, 0}, {FX_PLANESWAP, 2}}, 45, 25, -2, "*** bad planeswap src 45,25"},
  };
  for (const failcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = unittab[su].x;
    int32_t result = 0;
    const std::string log = logof(1, [&] { result = cast(c.fx, c.x, c.y); });
    EXPECT_EQ(result, c.result);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // A failed cast must leave nothing behind: it is not counted in ritcast, and the caster stays
    // where it was.
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], 0);
    EXPECT_EQ(unittab[su].x, before);
  }
}

TEST_F(FxPlaces, InteractiveChoiceOutOfRangeEndsWithMinus8AndCancelWithMinus2) {
  struct pickcase {
    const char *what;
    scriptedpick pick;
    int32_t result;
  } cases[] = {
      {"out of range", {PICK_SQUARE, 30, 20}, -8},
      {"cancelled", {CHOOSEID_CANCEL, 0, 0}, -2},
      {"in range", {PICK_SQUARE, 7, 6}, 1},
  };
  for (const pickcase &c : cases) {
    SCOPED_TRACE(c.what);
    scriptpicks({c.pick});
    memset(&squares[7][6].portal, 0, sizeof squares[7][6].portal);
    // The range is set before the choice it limits. From the caster at (5, 5) the square (7, 6) is
    // within 5, while (30, 20) is 25 columns away.
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {{FX_RITMAXRANGE, 5}, {FX_CHOOSELOC, 0}, {FX_MAKEPORTAL, MARK}});
    EXPECT_EQ(executeritual(su, FXRIT, RITXY_INTERACTIVE, RITXY_INTERACTIVE, 100, 0), c.result);
    if (c.result == 1) {
      EXPECT_EQ(squares[7][6].portal, MARK);
    }
  }
}

TEST_F(FxPlaces, RandomLocHomeAndHostileCommander) {
  homex[3] = 12;
  homey[3] = 9;
  EXPECT_EQ(cast({{FX_SETPLAYER, 3}, {FX_RANDOMLOC, 5}, {FX_MAKEPORTAL, MARK}}), 1);
  EXPECT_EQ(marked(), std::make_pair(12, 9));
  squares[12][9].portal = 0;

  // Only the unseen commander of a foreign side that stands on the plane is a target.
  ally(HUMAN, 2);
  // Each of the other commanders breaks one rule, so (31, 17) is the single valid target and the
  // random choice has a fixed outcome.
  actor(20, 10, 2, TROOP);                       // allied
  actor(22, 12, 1, TROOP);                       // seen
  squares[22][12].known[HUMAN] = KNOWN_INVIEW;
  actor(70, 5, 1, TROOP);                        // another plane
  actor(31, 17, 1, TROOP);                       // the one
  actor(33, 3, PL_INDEPENDENTS, TROOP);          // a special owner
  EXPECT_EQ(cast({{FX_RANDOMLOC, 3}, {FX_MAKEPORTAL, MARK}}), 1);
  EXPECT_EQ(marked(), std::make_pair(31, 17));
}

TEST_F(FxPlaces, RandNewLocDrawPhases) {
  struct phasecase {
    const char *what;
    int8_t others, special;
  } cases[] = {
      {"never seen first", KNOWN_REMEMBERED, KNOWN_NEVER},
      {"out of view after 29,999 draws", KNOWN_INVIEW, KNOWN_REMEMBERED},
  };
  for (const phasecase &c : cases) {
    SCOPED_TRACE(c.what);
    // One level of knowledge is laid over the whole map, then a single square gets the better one.
    // Plane 0 has 38 * 28 = 1064 inner squares, so 29,999 even draws would hit that square about
    // 28 times, which makes a miss very unlikely.
    knowall(c.others);
    squares[17][11].known[HUMAN] = c.special;
    squares[17][11].portal = 0;
    EXPECT_EQ(cast({{FX_RANDNEWLOC, -1}, {FX_MAKEPORTAL, MARK}}), 1);
    EXPECT_EQ(marked(), std::make_pair(17, 11));
  }
  // Anything strictly inside the plane at the end.
  knowall(KNOWN_INVIEW);
  squares[17][11].portal = 0;
  EXPECT_EQ(cast({{FX_RANDNEWLOC, -1}, {FX_MAKEPORTAL, MARK}}), 1);
  const auto [x, y] = marked();
  EXPECT_GE(x, 1);
  EXPECT_LE(x, 38);
  EXPECT_GE(y, 1);
  EXPECT_LE(y, 28);
}

TEST_F(FxPlaces, NewLocPlanesDrawPhases) {
  // Everything on the caster's plane is known: another plane opens from draw 19,999.
  knowall(KNOWN_REMEMBERED);
  // x = 70 lies on plane 2, so the search can get there once its draws on plane 0 have found
  // nothing unseen.
  squares[70][12].known[HUMAN] = KNOWN_NEVER;
  EXPECT_EQ(cast({{FX_NEWLOCPLANES, -1}, {FX_MAKEPORTAL, MARK}}), 1);
  EXPECT_EQ(marked(), std::make_pair(70, 12));
  squares[70][12].portal = 0;
  // Out of view is enough from draw 49,999 on.
  knowall(KNOWN_INVIEW);
  squares[50][8].known[HUMAN] = KNOWN_REMEMBERED;
  EXPECT_EQ(cast({{FX_NEWLOCPLANES, -1}, {FX_MAKEPORTAL, MARK}}), 1);
  EXPECT_EQ(marked(), std::make_pair(50, 8));
}

TEST_F(FxPlaces, PlaneLocMovesBetweenPlaneZeroAndThree) {
  makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}, {30, 30, TERR_PLAIN}});
  resetunits();
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_PLANELOC, -3}, {FX_MAKEPORTAL, MARK}}, 8, 9), 1);
  EXPECT_EQ(marked(), std::make_pair(planes[3].x0 + 8, 9));
  // The same value leads back from plane 3 to plane 0 with the offset kept, here x0 + 4 to 4. The
  // number differs from the first mark, which is still on the map.
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_PLANELOC, -3}, {FX_MAKEPORTAL, MARK + 1}}, planes[3].x0 + 4, 6), 1);
  EXPECT_EQ(marked(MARK + 1), std::make_pair(4, 6));
}

TEST_F(FxPlaces, SetPlaneMinusTwoFavoursPlaneZero) {
  int32_t count[3] = {};
  for (int32_t k = 0; k < 2000; k++) {
    const std::string log = logof(1, [&] { cast({{FX_SETPLANE, -2}}); });
    if (log.find("setplane to 4\n") != std::string::npos) count[0]++;
    else if (log.find("setplane to 5\n") != std::string::npos) count[1]++;
    else if (log.find("setplane to 0\n") != std::string::npos) count[2]++;
  }
  EXPECT_EQ(count[0] + count[1] + count[2], 2000);
  // 300 is 15 % of 2000, and 255 is 15 % of the 1700 left after that, as two tries made one after
  // the other would give. The margin of 60 is close to four standard deviations.
  EXPECT_NEAR(count[0], 300, 60);
  EXPECT_NEAR(count[1], 255, 60);
}

TEST_F(FxPlaces, PlaneSwapUnlessAnchored) {
  const int32_t t = TERR_PYRAMIDS;
  const uint64_t spec = terraintab[t].spec;
  struct swapcase {
    const char *what;
    bool anchor;
  } cases[] = {{"free", false}, {"anchored", true}};
  for (const swapcase &c : cases) {
    SCOPED_TRACE(c.what);
    // The anchoring flag belongs to the terrain, not to the square, so the shared table is changed
    // here and put back after the loop.
    terraintab[t].spec = c.anchor ? spec | TSPEC_ANCHORED : spec & ~TSPEC_ANCHORED;
    // Both planes are painted again, as a swap in the case before has moved squares between them.
    paint(0, 0, 40, 30, TERR_PLAIN);
    paint(60, 0, 40, 30, TERR_PLAIN);
    squares[12][7].terrain = t;
    const int32_t u = putunit(12, 7, 1, TROOP);
    popups.clear();
    batshow = 1;
    EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_PLANESWAP, 2}}, 12, 7), 1);
    batshow = 0;
    // A swap keeps the offset in the plane: x = 12 of plane 0 becomes 60 + 12 = 72. An anchored
    // square stays, and the cast still returns 1, so the pop-up is what tells the player.
    EXPECT_EQ(unittab[u].x, c.anchor ? 12 : planes[2].x0 + 12);
    EXPECT_EQ(unittab[u].y, 7);
    if (c.anchor) {
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(popups[0], "3000 An unknown forced prevented the planar swap from taking effect.");
    }
  }
  terraintab[t].spec = spec;
}

// A teleport of the target unit takes it alone, or with its followers, and
// never the others on its square.
TEST_F(FxPlaces, TeleportLocTakesTheTargetAloneOrWithItsFollowers) {
  struct telecase {
    const char *what;
    int64_t v;
    bool followermoves;
  } cases[] = {{"alone", 1, false}, {"with its followers", 3, true}};
  for (const telecase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    // The commander number as last argument makes this unit the caster's follower; the stranger of
    // the same kind and owner is put without one.
    const int32_t follower = putunit(5, 5, HUMAN, SCRYER, cnr);
    const int32_t stranger = putunit(5, 5, HUMAN, SCRYER);
    EXPECT_EQ(cast({{FX_CHOOSELOC, 1}, {FX_TELEPORTLOC, c.v}}, 8, 6), 1);
    EXPECT_EQ(unittab[su].x, 8);
    EXPECT_EQ(unittab[su].y, 6);
    EXPECT_EQ(unittab[follower].x == 8 && unittab[follower].y == 6, c.followermoves);
    EXPECT_EQ(unittab[stranger].x, 5);
    EXPECT_EQ(unittab[stranger].y, 5);
  }
}

TEST_F(FxPlaces, MoveDirTakesTheNeighbouringSquare) {
  struct dircase {
    int32_t dir, x, y;
  } cases[] = {{DIR_NORTH, 5, 4}, {DIR_SOUTH, 5, 6}, {DIR_WEST, 4, 5}, {DIR_EAST, 6, 5}};
  // The direction goes in through x. The step starts from the caster's square, and y grows to the
  // south.
  for (const dircase &c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(cast({{FX_CHOOSEDIR, 0}, {FX_MOVEDIR, 0}, {FX_MAKEPORTAL, MARK}}, c.dir, 0), 1);
    EXPECT_EQ(marked(), std::make_pair(c.x, c.y));
    squares[c.x][c.y].portal = 0;
  }
}

TEST_F(FxPlaces, MakePortalPairsSquaresAndRevealsItsNumber) {
  homex[HUMAN] = 14;
  homey[HUMAN] = 3;
  // 1000 asks for a number from the upper range, and the second FX_MAKEPORTAL of the cast lays the
  // same number as the first, which makes the two squares a pair. Without FX_SETPLAYER the home is
  // HUMAN's own.
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_MAKEPORTAL, 1000}, {FX_RANDOMLOC, 5}, {FX_MAKEPORTAL, 1000}}, 9, 9), 1);
  EXPECT_GE(squares[9][9].portal, 1000);
  EXPECT_LT(squares[9][9].portal, 11000);
  EXPECT_EQ(squares[14][3].portal, squares[9][9].portal);
  EXPECT_EQ(squares[9][9].known[HUMAN], KNOWN_INVIEW);

  squares[30][3].portal = 37;
  // A portal of -37 counts as an exit of 37 too, which makes the 2 in the pop-up.
  squares[70][5].portal = -37;
  squares[30][3].known[HUMAN] = squares[70][5].known[HUMAN] = 0;
  batshow = 1;
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_MAKEPORTAL, 37}}, 20, 20), 1);
  batshow = 0;
  EXPECT_EQ(squares[20][20].portal, 37);
  EXPECT_GE(squares[30][3].known[HUMAN], KNOWN_REMEMBERED);
  EXPECT_GE(squares[70][5].known[HUMAN], KNOWN_REMEMBERED);
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back(), "1000 2 unknown portal exit was sensed.");
}

TEST_F(FxPlaces, PortalRoomJoinsTheCasterWithANeighbourOfTheRoom) {
  squares[25][20].terrain = TERR_PYRAMIDS;
  EXPECT_EQ(cast({{FX_PORTALROOM, TERR_PYRAMIDS}, {FX_MAKEPORTAL, MARK}}), 1);
  const auto [x, y] = marked();
  EXPECT_LE(std::abs(x - 25), 1);
  EXPECT_LE(std::abs(y - 20), 1);
  EXPECT_FALSE(x == 25 && y == 20);
  // The number here differs from MARK, as marked scans from x = 0 and would have returned this
  // square first.
  EXPECT_NE(squares[5][5].portal, 0);
  EXPECT_EQ(squares[5][5].known[HUMAN], KNOWN_INVIEW);
}

TEST_F(FxPlaces, SightEffects) {
  knowall(KNOWN_NEVER);
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_SCRYLOC, 20}}, 20, 15), 1);
  EXPECT_EQ(squares[20][15].known[HUMAN], KNOWN_MAGICAL);
  // (30, 15) is ten columns away and stays unseen, so the value of 20 is no radius in squares.
  EXPECT_EQ(squares[30][15].known[HUMAN], KNOWN_NEVER);
  knowall(KNOWN_NEVER);
  EXPECT_EQ(cast({{FX_CHOOSELOC, 0}, {FX_SCRYLOC2, 20}}, 20, 15), 1);
  EXPECT_EQ(squares[20][15].known[HUMAN], KNOWN_REMEMBERED);
  knowall(KNOWN_NEVER);
  squares[33][4].terrain = squares[72][8].terrain = TERR_PYRAMIDS;
  EXPECT_EQ(cast({{FX_PLANESCRY, TERR_PYRAMIDS}}), 1);
  EXPECT_GE(squares[33][4].known[HUMAN], KNOWN_REMEMBERED);
  EXPECT_GE(squares[72][8].known[HUMAN], KNOWN_REMEMBERED);
}

TEST_F(FxPlaces, TargetPlayerAsksTheHuman) {
  // Any other title gets -1, so a wrong prompt picks nobody and the cast does not reach the home
  // of player 6.
  chooseplayerhook = [](const char *title) { return std::string(title) == "Target Player" ? 6 : -1; };
  homex[6] = 11;
  homey[6] = 12;
  EXPECT_EQ(cast({{FX_TARGETPLAYER, 0}, {FX_RANDOMLOC, 5}, {FX_MAKEPORTAL, MARK}}), 1);
  EXPECT_EQ(marked(), std::make_pair(11, 12));
}

TEST_F(FxPlaces, SameSeedSameSquares) {
  std::pair<int32_t, int32_t> first[2];
  for (auto &f : first) {
    seedrnd(777);
    // Laying a portal also reveals its square, so knowledge and portals are both reset for the
    // second run to start like the first.
    knowall(KNOWN_NEVER);
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) squares[x][y].portal = 0;
    EXPECT_EQ(cast({{FX_NEWLOCPLANES, -1}, {FX_MAKEPORTAL, MARK}}), 1);
    f = marked();
  }
  EXPECT_EQ(first[0], first[1]);
}

}  // namespace
