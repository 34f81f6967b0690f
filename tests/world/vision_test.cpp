// Each player's knowledge of the map: sight from squares and units, far
// sight, the fog of war at the turn's start, reveals and disguised squares.
#include "world/vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t BODY = 1900;
constexpr int32_t EYE = 1901;  // a farsighted template
constexpr int16_t VILLAGE = 18;
constexpr int16_t WATCHTOWER = 72;
constexpr int16_t COLOSSUS = 94;  // visible from afar
constexpr int16_t BRIDGE = 48;
constexpr int16_t DISPERSINGCLOUDS = 306;

using grid = std::vector<std::string>;

// Plane 0 is 12 x 10 plain at columns 0..11, plane 1 6 x 6 plain at 12..17,
// plane 2 (the Sky) 12 x 10 at 18..29.
class Vision : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    makeworld({{12, 10, TERR_PLAIN}, {6, 6, TERR_PLAIN}, {12, 10, TERR_SKY}});
    plaintemplate(BODY, "Test Body");
    plaintemplate(EYE, "Test Eye");
    monlast = EYE;  // their abilities can be set
    setmonability(EYE, 146, 1);
    for (int16_t &c : controller) c = CTRL_AI;
  }
  void TearDown() override {
    updatedrawsqhook = nullptr;
    validategroundhook = nullptr;
    unitworld::TearDown();
  }
};

// The whole map in view of p's side.
void lookall(int32_t p) { updatevision(p, 0, 0, scanwidth - 1, worldh - 1); }

}  // namespace

TEST_F(Vision, AnOwnedSquareSeesItsNeighbours) {
  squares[5][5].owner = 0;
  updatevision(0, 5, 5, 5, 5);
  EXPECT_EQ(knowngrid(0, 2, 2, 7, 7),
            (grid{"0000000", "0000000", "0022200", "0022200", "0022200", "0000000", "0000000"}));
  EXPECT_EQ(knowngrid(1, 2, 2, 7, 7)[3], "0000000");
}

TEST_F(Vision, WaterBesideASourceLetsTheEyeTwoSquaresOut) {
  const struct {
    const char *what;
    int32_t wx, wy;
    grid seen;  // x 2..8, y 2..8
  } cases[] = {
      {"east", 6, 5, {"0000000", "0000000", "0022220", "0022220", "0022220", "0000000", "0000000"}},
      {"south-east", 6, 6, {"0000000", "0000000", "0022200", "0022200", "0022200", "0000020", "0000000"}},
      {"north", 5, 4, {"0000000", "0022200", "0022200", "0022200", "0022200", "0000000", "0000000"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    squares[5][5].owner = 0;
    squares[c.wx][c.wy].terrain = TERR_SEA;
    updatevision(0, 5, 5, 5, 5);
    EXPECT_EQ(knowngrid(0, 2, 2, 7, 7), c.seen);
  }
}

TEST_F(Vision, AnOwnedForestSeesOnlyItselfButAnArmyInItSeesAround) {
  paint(5, 5, 1, 1, TERR_FOREST);
  squares[5][5].owner = 0;
  lookall(0);
  EXPECT_EQ(knowngrid(0, 4, 4, 3, 3), (grid{"000", "020", "000"}));
  putunit(5, 5, 0, BODY);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 4, 4, 3, 3), (grid{"222", "222", "222"}));
}

TEST_F(Vision, SightStopsAtTheEdgeOfThePlane) {
  squares[11][5].owner = 0;
  paint(10, 0, 2, 10, TERR_SEA);  // water would carry the eye on
  putunit(11, 5, 0, EYE);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 9, 4, 5, 3), (grid{"22200", "22200", "22200"}));
}

TEST_F(Vision, ABlindArmyKnowsOnlyItsSquare) {
  const int32_t u = putunit(5, 5, 0, BODY);
  unittab[u].flags = UST_BLIND;
  squares[4][6].known[0] = 2;
  lookall(0);
  EXPECT_EQ(knowngrid(0, 3, 3, 5, 5), (grid{"00000", "01110", "01210", "02110", "00000"}));
  putunit(5, 5, 0, BODY);  // one seeing unit is enough
  lookall(0);
  EXPECT_EQ(knowngrid(0, 3, 3, 5, 5), (grid{"00000", "02220", "02220", "02220", "00000"}));
}

TEST_F(Vision, StrangeMistBlindsTheArmyInIt) {
  putunit(5, 5, 0, EYE);
  squares[5][5].spec |= SQ_MIST;
  lookall(0);
  EXPECT_EQ(knowngrid(0, 3, 3, 5, 5), (grid{"00000", "01110", "01210", "01110", "00000"}));
}

TEST_F(Vision, FarSightSeesTwoSquaresAround) {
  putunit(5, 5, 0, EYE);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 2, 2, 7, 7),
            (grid{"0000000", "0222220", "0222220", "0222220", "0222220", "0222220", "0000000"}));
}

TEST_F(Vision, AWatchTowerOfTheSideSeesFarForAnyArmy) {
  paint(5, 5, 1, 1, WATCHTOWER);
  putunit(5, 5, 0, BODY);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 3, 5, 5, 1), (grid{"02220"}));  // not ours: the army sees its neighbours
  squares[5][5].owner = 0;
  lookall(0);
  EXPECT_EQ(knowngrid(0, 3, 5, 5, 1), (grid{"22222"}));
}

TEST_F(Vision, SeaSightReachesThreeSquaresOverWater) {
  paint(0, 0, 12, 10, TERR_SEA);
  putcom(5, 5, 0, BODY);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 1, 1, 9, 9)[4], "002222200");
  setmonability(BODY, 1291, 1);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 1, 1, 9, 9),
            (grid{"000000000", "022222220", "022222220", "022222220", "022222220", "022222220", "022222220",
                  "022222220", "000000000"}));
  // Land stops the look out to sea.
  SetUp();
  paint(0, 0, 12, 10, TERR_SEA);
  paint(6, 5, 1, 1, TERR_PLAIN);
  setmonability(BODY, 1291, 1);
  putcom(5, 5, 0, BODY);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 5, 5, 4, 1), (grid{"2200"}));
  EXPECT_EQ(knowngrid(0, 5, 2, 4, 1), (grid{"2222"}));
}

TEST_F(Vision, AnArmyOnASquareHeldByStrangersSeesNothing) {
  plaintemplate(BODY + 2, "Test Spy");
  montab[BODY + 2].spec = SPEC_NOCOMBAT;
  putunit(5, 5, 0, BODY + 2);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 4, 5, 3, 1), (grid{"222"}));  // nobody holds the square: the spy looks around
  SetUp();
  plaintemplate(BODY + 2, "Test Spy");
  montab[BODY + 2].spec = SPEC_NOCOMBAT;
  putunit(5, 5, 1, BODY);
  putunit(5, 5, 0, BODY + 2);
  ASSERT_EQ(squares[5][5].defender, 1);
  ASSERT_GT(squnits[5][5], 0);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 4, 4, 3, 3), (grid{"000", "000", "000"}));
  // Where a battle is pending every side looks.
  putunit(5, 5, 0, BODY);
  ASSERT_EQ(squnits[5][5], -1);
  lookall(0);
  EXPECT_EQ(knowngrid(0, 4, 4, 3, 3), (grid{"222", "222", "222"}));
}

TEST_F(Vision, AlliesSeeForEachOther) {
  ally(0, 3);
  squares[5][5].owner = 3;
  putunit(9, 2, 3, BODY);
  updatevision(0, 0, 0, scanwidth - 1, worldh - 1);
  EXPECT_EQ(knowngrid(0, 4, 5, 3, 1), (grid{"222"}));
  EXPECT_EQ(knowngrid(3, 4, 5, 3, 1), (grid{"222"}));  // the ally's knowledge grows too
  EXPECT_EQ(squares[9][2].known[0], 2);
  EXPECT_EQ(squares[9][2].known[1], 0);
}

TEST_F(Vision, AFarVisibleSiteIsSeenFromThreeSquares) {
  const struct {
    int32_t villagex;
    bool mist;
    int8_t seen;
  } cases[] = {{5, false, 2}, {4, false, 0}, {5, true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "village at " << c.villagex << (c.mist ? " in mist" : ""));
    SetUp();
    paint(8, 5, 1, 1, COLOSSUS);
    paint(c.villagex, 5, 1, 1, VILLAGE);
    squares[c.villagex][5].owner = 0;
    if (c.mist) squares[8][5].spec |= SQ_MIST;
    lookall(0);
    EXPECT_EQ(squares[8][5].known[0], c.seen);
  }
}

TEST_F(Vision, OpenSkyInViewShowsTheLandBelowAsRemembered) {
  const int32_t sx = planes[2].x0;
  squares[sx + 3][4].known[0] = 2;
  squares[sx + 6][4].known[0] = 2;
  squares[sx + 6][4].terrain = TERR_PLAIN;
  squares[sx + 8][4].known[0] = 2;
  squares[sx + 8][4].terrain = DISPERSINGCLOUDS;
  squares[sx + 9][4].known[0] = 2;
  squares[sx + 9][4].spec |= SQ_MIST;
  updatevision(0, 0, 0, 11, 9);  // the rectangle does not reach the Sky
  EXPECT_EQ(squares[3][4].known[0], 0);
  updatevision(0, sx, 0, sx, 0);
  EXPECT_EQ(knowngrid(0, 3, 4, 7, 1), (grid{"1000010"}));
  squares[3][4].known[0] = 0;
  updatevision(0, 0, 0, 29, 9);
  EXPECT_EQ(squares[3][4].known[0], 1);  // remembered, never in view
  EXPECT_EQ(squares[3][4].known[1], 0);
}

TEST_F(Vision, TheTurnStartForgetsWhatIsOutOfView) {
  ally(0, 1);
  ally(0, 2);
  controller[0] = CTRL_HUMAN;
  controller[1] = CTRL_AI;
  controller[2] = CTRL_SPECIAL;  // not an active player: its knowledge stays its own
  squares[1][1].known[0] = 2;
  squares[2][1].known[0] = 3;
  squares[3][1].known[1] = 2;
  squares[4][1].known[2] = 2;
  squares[8][8].owner = 0;
  refreshvision(0);
  EXPECT_EQ(knowngrid(0, 1, 1, 4, 1), (grid{"1110"}));
  EXPECT_EQ(knowngrid(0, 7, 8, 3, 1), (grid{"222"}));
  EXPECT_EQ(squares[1][1].trueseen[0], 1);
  EXPECT_EQ(squares[4][1].trueseen[0], 0);
  EXPECT_EQ(squares[3][1].known[1], 2);  // the others keep theirs
}

TEST_F(Vision, RevealingAnArea) {
  revealarea(11, 5, 0, 1, 2);
  EXPECT_EQ(knowngrid(0, 10, 4, 3, 3), (grid{"220", "220", "220"}));
  squares[10][4].known[0] = 3;
  revealarea(11, 5, 0, 1, 1);  // it only raises
  EXPECT_EQ(squares[10][4].known[0], 3);
  revealarea(11, 5, -1, 1, 2);
  revealarea(11, 5, 32, 1, 2);
}

TEST_F(Vision, RevealingACircleOverwrites) {
  const struct {
    float r;
    grid seen;
  } cases[] = {
      {0.5f, {"22222", "22222", "22122", "22222", "22222"}},
      {1.0f, {"22222", "22122", "21112", "22122", "22222"}},
      {1.5f, {"22222", "21112", "21112", "21112", "22222"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.r);
    SetUp();
    for (int32_t x = 3; x <= 7; x++)
      for (int32_t y = 3; y <= 7; y++) squares[x][y].known[0] = 2;
    revealcircle(0, 5, 5, 1, c.r);
    EXPECT_EQ(knowngrid(0, 3, 3, 5, 5), c.seen);
  }
  SetUp();
  ally(2, 4);
  revealcircle(2, 5, 5, 3, 0.5f);
  EXPECT_EQ(squares[5][5].known[2], 3);
  EXPECT_EQ(squares[5][5].known[4], 3);
  EXPECT_EQ(squares[5][5].known[0], 0);
  revealcircle(-1, 11, 5, 1, 1.0f);
  for (int32_t q = 0; q < MAXPLAYERS; q++) EXPECT_EQ(squares[11][5].known[q], 1);
  EXPECT_EQ(squares[12][5].known[0], 0);  // the next plane is not revealed
}

TEST_F(Vision, RevealingTheMap) {
  squares[3][3].ownedago[1] = 4;
  revealmap(1, 1);
  EXPECT_EQ(squares[12][0].known[1], 2);
  EXPECT_EQ(squares[17][5].known[1], 2);
  EXPECT_EQ(squares[3][3].known[1], 0);
  EXPECT_EQ(squares[3][3].ownedago[1], 4);
  revealmap(1, -1);
  EXPECT_EQ(squares[3][3].known[1], 2);
  EXPECT_EQ(squares[3][3].ownedago[1], -1);
  EXPECT_EQ(squares[29][9].known[1], 2);
}

namespace {

int32_t drawcalls, groundcalls, lastground;
void countdraw(int32_t) { drawcalls++; }
void countground(int32_t, int32_t p) {
  groundcalls++;
  lastground = p;
}

}  // namespace

TEST_F(Vision, TheMapViewHearsOfItsViewersOnly) {
  updatedrawsqhook = countdraw;
  validategroundhook = countground;
  const struct {
    int32_t p;
    int16_t ctrl;
    int32_t calls;
  } cases[] = {{3, CTRL_HUMAN, 1}, {3, CTRL_LASTTURN, 1}, {3, CTRL_NETSELF, 1}, {3, CTRL_AI, 0},
               {3, CTRL_DEAD, 0}, {-1, CTRL_AI, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.ctrl);
    drawcalls = groundcalls = 0;
    lastground = 99;
    for (auto &g : groundstate) g[4] = 0;
    if (c.p >= 0) controller[c.p] = c.ctrl;
    updatevision(c.p, 5, 5, 4, 4);  // an empty rectangle still tells the map view
    EXPECT_EQ(drawcalls, c.calls);
    EXPECT_EQ(groundcalls, c.calls);
    if (c.calls) {
      EXPECT_EQ(lastground, c.p);
    }
    EXPECT_EQ(groundstate[c.p < 0 ? 7 : c.p][4], GROUNDSTALE);
    EXPECT_EQ(groundstate[c.p < 0 ? 7 : 8][4], c.p < 0 ? GROUNDSTALE : 0);
  }
}

TEST_F(Vision, DisguisedSquaresShowAFalseTerrain) {
  const struct {
    int16_t terrain, ground;
    int32_t shown;
  } cases[] = {
      {BRIDGE, 0, TERR_RIVER},           {281, 0, TERR_RIVER},       {12, 0, 12},
      {VILLAGE, 0, TERR_PLAIN},          {VILLAGE, 3, 119},          {VILLAGE, 2, TERR_JUNGLE},
      {TERR_FOREST, 0, TERR_FOREST},     {TERR_JUNGLE, 0, TERR_JUNGLE}, {79, 0, 69},
      {TERR_LAKE, 0, TERR_SEA},          {166, 0, TERR_DESERT},      {TERR_PLAIN, 4, TERR_DESERT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terrain);
    SetUp();
    paint(5, 5, 1, 1, c.terrain);
    squares[5][5].ground = c.ground;
    putench(ENCH_DISGUISE, 1, 5, 5);
    int32_t shown = -1;
    EXPECT_EQ(disguisedsq(0, 5, 5, &shown), 1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(disguisedsq(-1, 5, 5, nullptr), 1);
  }
}

TEST_F(Vision, WhoSeesThroughADisguise) {
  putench(ENCH_DISGUISE, 1, 5, 5);
  EXPECT_EQ(disguisedsq(1, 5, 5, nullptr), 0);  // its owner
  EXPECT_EQ(disguisedsq(0, 5, 6, nullptr), 0);  // no disguise there
  squares[5][5].known[0] = 3;
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 0);  // magical sight
  squares[5][5].known[0] = 2;
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 1);
  montab[BODY].spec = SPEC_SPIRITSIGHT;
  const int32_t seer = putunit(6, 6, 0, BODY);
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 0);  // spirit sight next to it
  squares[5][5].known[0] = 1;
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 1);  // only while in view
  killunit(seer);
  squares[5][5].owner = 0;
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 0);  // its own square
}

TEST_F(Vision, AnAllysDisguiseHoldsUntilAUnitStandsOnIt) {
  ally(0, 1);
  putench(ENCH_DISGUISE, 1, 5, 5);
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 1);
  putunit(5, 5, 1, BODY);
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 1);
  putunit(5, 5, 0, BODY);
  EXPECT_EQ(disguisedsq(0, 5, 5, nullptr), 0);
  EXPECT_EQ(disguisedsq(2, 5, 5, nullptr), 1);
}

TEST_F(Vision, TheTurnStartMarksSquaresSeenWithoutDisguise) {
  putench(ENCH_DISGUISE, 1, 5, 5);
  squares[5][5].known[0] = 1;
  squares[6][5].known[0] = 1;
  refreshvision(0);
  EXPECT_EQ(squares[5][5].trueseen[0], 0);
  EXPECT_EQ(squares[6][5].trueseen[0], 1);
}

// A look over the whole map walks it square by square, keeping the plane of
// the square before while the scan stays on it; it must see exactly what
// looking from every square on its own sees, on planes side by side and on
// planes that overlap, for one player, a team and the all-seeing.
TEST_F(Vision, AWholeMapLookSeesWhatEverySquareSeesAlone) {
  const int16_t terrains[] = {TERR_PLAIN, TERR_PLAIN, TERR_SEA, TERR_FOREST, VILLAGE, WATCHTOWER, COLOSSUS, BRIDGE};
  const struct {
    const char *what;
    int32_t plane1x0;  // where plane 1 starts; 20 lays it over the Sky, entered from the Sky's column before
    int32_t viewer;
    bool team;  // players 0 and 1 share a team
  } cases[] = {
      {"side by side, one player", 12, 0, false},  {"side by side, a team", 12, 0, true},
      {"side by side, all-seeing", 12, -1, false}, {"overlapping, one player", 20, 0, false},
      {"overlapping, a team", 20, 1, true},        {"overlapping, all-seeing", 20, -1, false},
  };
  auto knownall = [] {
    std::string s;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) s.append(reinterpret_cast<const char *>(squares[x][y].known), MAXPLAYERS);
    return s;
  };
  auto forget = [] {
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++)
        for (int8_t &k : squares[x][y].known) k = KNOWN_NEVER;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    planes[1].x0 = c.plane1x0;
    if (c.team) ally(0, 1);
    std::mt19937 gen(55);
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (sqterrain(x, y) < 0) continue;
        square &sq = squares[x][y];
        if (getplane(x, y) == PLANE_SKY) sq.terrain = gen() % 3 == 0 ? DISPERSINGCLOUDS : TERR_SKY;
        else sq.terrain = terrains[gen() % std::size(terrains)];
        const uint32_t owner = gen() % 8;
        sq.owner = static_cast<int8_t>(owner < 3 ? owner : PL_INDEPENDENTS);
        if (gen() % 10 == 0) sq.spec |= SQ_MIST;
        const uint32_t army = gen() % 6;
        if (army < 3) putunit(x, y, static_cast<int32_t>(army), gen() % 4 == 0 ? EYE : BODY);
      }
    forget();
    updatevision(c.viewer, 0, 0, scanwidth - 1, worldh - 1);
    const std::string whole = knownall();
    forget();
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++) updatevision(c.viewer, x, y, x, y);
    EXPECT_EQ(knownall(), whole);
    EXPECT_NE(whole, std::string(whole.size(), KNOWN_NEVER));
  }
}

// The look visits only the squares that can raise knowledge and passes over
// those whose reach is in view already; it must leave every player's
// knowledge and sightunit exactly as the walk over every square does, on
// seeded worlds of every kind of source, over the whole map and windows of
// it, from nothing known and from much already in view, and again after the
// look (when almost every reach is in view).
TEST_F(Vision, TheQuickLookLeavesWhatTheWalkOverEverySquareLeaves) {
  constexpr int32_t SEAEYE = 1902;  // sea sight
  const int16_t terrains[] = {TERR_PLAIN, TERR_PLAIN, TERR_SEA, TERR_FOREST, VILLAGE, WATCHTOWER, COLOSSUS, BRIDGE};
  const struct {
    const char *what;
    int32_t plane1x0;  // 20 lays plane 1 over the Sky
    int32_t viewer;
    bool team;
    int32_t x1, y1, x2, y2;  // the rectangle looked over
    int32_t inview;          // squares known in view beforehand, in 10ths
    int32_t seencols;        // columns from the left wholly in view beforehand,
    int32_t gap;             // but for every gap-th of them (0 none)
  } cases[] = {
      {"whole map, one player, nothing known", 12, 0, false, 0, 0, 99, 99, 0, 0, 0},
      {"whole map, one player, much in view", 12, 0, false, 0, 0, 99, 99, 8, 0, 0},
      {"whole map, one player, half of it in view", 12, 0, false, 0, 0, 99, 99, 3, 15, 0},
      {"whole map, one player, all in view", 12, 0, false, 0, 0, 99, 99, 0, 99, 0},
      {"whole map, a team", 12, 1, true, 0, 0, 99, 99, 5, 8, 0},
      {"whole map, all-seeing", 12, -1, false, 0, 0, 99, 99, 7, 10, 0},
      {"overlapping planes", 20, 0, false, 0, 0, 99, 99, 6, 22, 0},
      {"a window inside", 12, 0, false, 3, 2, 9, 7, 4, 6, 0},
      {"a window across planes", 12, 2, false, 10, 0, 20, 5, 9, 14, 0},
      {"one square", 12, 0, true, 6, 6, 6, 6, 3, 0, 0},
      {"a window at the far edge", 12, 1, false, 25, 6, 40, 20, 2, 27, 0},
      {"all in view but every seventh column", 12, 0, false, 0, 0, 99, 99, 0, 99, 7},
      {"a team, all in view but every sixth column", 12, 2, true, 0, 0, 99, 99, 0, 99, 6},
  };

  auto knownall = [] {
    std::string s;
    for (int32_t x = 0; x < MAPW; x++)
      for (int32_t y = 0; y < MAPH; y++) s.append(reinterpret_cast<const char *>(squares[x][y].known), MAXPLAYERS);
    return s;
  };
  auto setknown = [](const std::string &s) {
    size_t k = 0;
    for (int32_t x = 0; x < MAPW; x++)
      for (int32_t y = 0; y < MAPH; y++, k += MAXPLAYERS) memcpy(squares[x][y].known, s.data() + k, MAXPLAYERS);
  };
  // The first square and player whose knowledge differs, "" none.
  auto firstdifference = [](const std::string &a, const std::string &b) {
    for (size_t k = 0; k < a.size() && k < b.size(); k++)
      if (a[k] != b[k]) {
        const size_t sq = k / MAXPLAYERS;
        return std::to_string(sq / MAPH) + "," + std::to_string(sq % MAPH) + " player " +
               std::to_string(k % MAXPLAYERS) + ": " + std::to_string(a[k]) + " against " + std::to_string(b[k]);
      }
    return std::string(a.size() == b.size() ? "" : "sizes differ");
  };
  int32_t raised = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    plaintemplate(SEAEYE, "Test Sea Eye");
    monlast = SEAEYE;
    setmonability(SEAEYE, 1291, 1);
    planes[1].x0 = c.plane1x0;
    if (c.team) ally(1, 2);
    std::mt19937 gen(2055);
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (sqterrain(x, y) < 0) continue;
        square &sq = squares[x][y];
        if (getplane(x, y) == PLANE_SKY) sq.terrain = gen() % 3 == 0 ? DISPERSINGCLOUDS : TERR_SKY;
        else sq.terrain = terrains[gen() % std::size(terrains)];
        const uint32_t owner = gen() % 10;
        sq.owner = static_cast<int8_t>(owner < 3 ? owner : PL_INDEPENDENTS);
        if (gen() % 12 == 0) sq.spec |= SQ_MIST;
        for (int32_t p = 0; p < 3; p++)
          if (static_cast<int32_t>(gen() % 10) < c.inview) sq.known[p] = KNOWN_INVIEW;
        const uint32_t army = gen() % 8;
        if (army >= 3) continue;
        const int32_t p = static_cast<int32_t>(army), kind = static_cast<int32_t>(gen() % 6);
        const int32_t mnr = kind == 0 ? EYE : kind == 1 || gen() % 2 ? SEAEYE : BODY;
        const int32_t u = kind >= 2 ? comtab[putcom(x, y, p, mnr)].unr : putunit(x, y, p, mnr);
        if (gen() % 5 == 0) unittab[u].flags = UST_BLIND;
        if (gen() % 3 == 0) {
          const int32_t other = static_cast<int32_t>(gen() % 3);
          putunit(x, y, other, gen() % 2 ? SEAEYE : BODY);
        }
        // Armies of strangers and pending battles.
        const uint32_t held = gen() % 6;
        if (held == 0) sq.defender = static_cast<int16_t>(gen() % 3);
        if (held == 1) squnits[x][y] = -1;
      }
    for (int32_t x = 0; x < std::min(c.seencols, MAPW); x++)
      for (int32_t y = 0; y < MAPH; y++)
        for (int32_t p = 0; p < 3; p++)
          if (c.gap == 0 || x % c.gap != c.gap - 1) squares[x][y].known[p] = KNOWN_INVIEW;
    const std::string before = knownall();
    // Two looks in a row, each leaving the knowledge and sightunit.
    struct result {
      std::string once, twice;
      int32_t sightonce, sighttwice;
    };
    auto look = [&](bool walk) {
      result r;
      setknown(before);
      sightunit = -7;
      visionfullscan = walk;
      updatevision(c.viewer, c.x1, c.y1, c.x2, c.y2);
      r.once = knownall();
      r.sightonce = sightunit;
      updatevision(c.viewer, c.x1, c.y1, c.x2, c.y2);
      r.twice = knownall();
      r.sighttwice = sightunit;
      visionfullscan = false;
      return r;
    };
    const result walked = look(true), quick = look(false);
    if (walked.once != before) raised++;
    EXPECT_EQ(firstdifference(quick.once, walked.once), "");
    EXPECT_EQ(quick.sightonce, walked.sightonce);
    EXPECT_EQ(firstdifference(quick.twice, walked.twice), "");
    EXPECT_EQ(quick.sighttwice, walked.sighttwice);
  }
  // The worlds give the looks something to see.
  EXPECT_GE(raised, 8);
}

// A square whose nearer surroundings are all in view still raises what lies
// three squares out: the look may pass over a square only when nothing it
// could raise is out of view.
TEST_F(Vision, WhatLiesThreeSquaresOutIsSeenWhenAllNearerIsInView) {
  constexpr int32_t SEAEYE = 1902;
  const struct {
    const char *what;
    int16_t ground;
    int32_t mnr;
    bool colossus;  // a far-visible site three squares east
  } cases[] = {
      {"sea sight over water", TERR_SEA, SEAEYE, false},
      {"a far-visible site from an army", TERR_PLAIN, BODY, true},
      {"a far-visible site from an owned square", TERR_PLAIN, -1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    plaintemplate(SEAEYE, "Test Sea Eye");
    monlast = SEAEYE;
    setmonability(SEAEYE, 1291, 1);
    paint(0, 0, 12, 10, c.ground);
    if (c.colossus) paint(8, 5, 1, 1, COLOSSUS);
    if (c.mnr >= 0) putcom(5, 5, 0, c.mnr);
    else squares[5][5].owner = 0;
    for (int32_t x = 0; x < 12; x++)
      for (int32_t y = 0; y < 10; y++) squares[x][y].known[0] = x == 8 ? KNOWN_REMEMBERED : KNOWN_INVIEW;
    lookall(0);
    EXPECT_EQ(squares[8][5].known[0], KNOWN_INVIEW);
    EXPECT_EQ(squares[8][1].known[0], KNOWN_REMEMBERED);
  }
}

namespace {

// Every player's knowledge of every square of the grid, square by square.
std::string knowneverywhere() {
  std::string s;
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) s.append(reinterpret_cast<const char *>(squares[x][y].known), MAXPLAYERS);
  return s;
}

void setknowneverywhere(const std::string &s) {
  size_t k = 0;
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++, k += MAXPLAYERS) memcpy(squares[x][y].known, s.data() + k, MAXPLAYERS);
}

// The first square and player whose knowledge differs, "" none.
std::string firstknowndifference(const std::string &a, const std::string &b) {
  for (size_t k = 0; k < a.size() && k < b.size(); k++)
    if (a[k] != b[k]) {
      const size_t sq = k / MAXPLAYERS;
      return std::to_string(sq / MAPH) + "," + std::to_string(sq % MAPH) + " player " +
             std::to_string(k % MAXPLAYERS) + ": " + std::to_string(a[k]) + " against " + std::to_string(b[k]);
    }
  return std::string(a.size() == b.size() ? "" : "sizes differ");
}

}  // namespace

// Repeated casts look over the whole map again and again for one side, with
// the owners read from their compact grid and most of each army's
// neighbourhood in view from the look before. On seeded worlds whose armies
// see their neighbours already, some far, some blind, some in mist, some on
// watch towers or beside water, the looks with the owners held leave every
// player's knowledge and sightunit as the walk over every square does, also
// when owners change between the looks and when the squares' owners were
// written without their grid.
TEST_F(Vision, LooksWithTheOwnersHeldLeaveWhatTheWalkLeaves) {
  constexpr int32_t SEAEYE = 1902;  // sea sight
  const int16_t terrains[] = {TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_SEA, TERR_FOREST, WATCHTOWER, COLOSSUS, BRIDGE};
  const struct {
    const char *what;
    int32_t viewer;
    bool team;
    int32_t armies;   // squares with armies, in 10ths
    int32_t far;      // armies of farsighted units, in 10ths
    int32_t blind;    // blind units, in 10ths
    int32_t plain;    // squares of plain land, in 10ths (the rest of every kind)
    int32_t towers;   // armies on a watch tower of their own, in 10ths
    int32_t x1, x2;   // the columns looked over
  } cases[] = {
      {"sparse armies on plain land", 0, false, 2, 3, 2, 9, 0, 0, 99},
      {"sparse armies, every kind of land", 0, false, 2, 3, 2, 0, 0, 0, 99},
      {"crowded armies, many farsighted and blind", 1, false, 6, 6, 4, 5, 0, 0, 99},
      {"armies on watch towers", 0, false, 3, 2, 2, 9, 5, 0, 99},
      {"a team", 1, true, 3, 3, 2, 7, 1, 0, 99},
      {"all-seeing", -1, false, 3, 3, 2, 7, 1, 0, 99},
      {"a window of columns", 0, false, 3, 3, 2, 7, 1, 4, 21},
  };
  int32_t raised = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    plaintemplate(SEAEYE, "Test Sea Eye");
    monlast = SEAEYE;
    setmonability(SEAEYE, 1291, 1);
    if (c.team) ally(1, 2);
    std::mt19937 gen(5055);
    auto tenths = [&](int32_t n) { return static_cast<int32_t>(gen() % 10) < n; };
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++) {
        if (sqterrain(x, y) < 0) continue;
        square &sq = squares[x][y];
        if (getplane(x, y) == PLANE_SKY) sq.terrain = gen() % 3 == 0 ? DISPERSINGCLOUDS : TERR_SKY;
        else sq.terrain = tenths(c.plain) ? TERR_PLAIN : terrains[gen() % std::size(terrains)];
        // Written without the owners' grid: the hold must bring it in step.
        const uint32_t owner = gen() % 12;
        sq.owner = static_cast<int8_t>(owner < 3 ? owner : PL_INDEPENDENTS);
        if (gen() % 15 == 0) sq.spec |= SQ_MIST;
        if (!tenths(c.armies)) continue;
        const int32_t p = static_cast<int32_t>(gen() % 3);
        if (tenths(c.towers)) {
          sq.terrain = WATCHTOWER;
          sq.owner = static_cast<int8_t>(p);
        }
        const int32_t mnr = tenths(c.far) ? EYE : gen() % 3 == 0 ? SEAEYE : BODY;
        const int32_t u = gen() % 2 ? comtab[putcom(x, y, p, mnr)].unr : putunit(x, y, p, mnr);
        if (tenths(c.blind)) unittab[u].flags = UST_BLIND;
        if (gen() % 2) putunit(x, y, p, gen() % 2 ? SEAEYE : BODY);
        if (gen() % 8 == 0) sq.defender = static_cast<int16_t>(gen() % 3);
      }
    // What an earlier look left: every army and owned square sees its
    // neighbours, the rest is remembered.
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++)
        for (int32_t p = 0; p < 3; p++) {
          if (sqterrain(x, y) < 0) continue;
          squares[x][y].known[p] = KNOWN_REMEMBERED;
          for (int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, scanwidth - 1); i++)
            for (int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, worldh - 1); j++)
              if (squares[i][j].owner == p || (squnits[i][j] != 0 && firstownunitonsq(p, i, j) >= 0))
                squares[x][y].known[p] = KNOWN_INVIEW;
        }
    const std::string before = knowneverywhere();
    std::vector<int8_t> owners;
    for (int32_t x = 0; x < MAPW; x++)
      for (int32_t y = 0; y < MAPH; y++) owners.push_back(squares[x][y].owner);
    // Three looks, owners changing through their grid between them.
    struct result {
      std::vector<std::string> known;
      std::vector<int32_t> sight;
    };
    auto looks = [&](bool walk) {
      result r;
      setknowneverywhere(before);
      size_t k = 0;
      for (int32_t x = 0; x < MAPW; x++)
        for (int32_t y = 0; y < MAPH; y++) squares[x][y].owner = owners[k++];
      std::mt19937 changes(77);
      sightunit = -7;
      visionfullscan = walk;
      holdvisionowners();
      for (int32_t look = 0; look < 3; look++) {
        updatevision(c.viewer, c.x1, 0, c.x2, worldh - 1);
        r.known.push_back(knowneverywhere());
        r.sight.push_back(sightunit);
        for (int32_t n = 0; n < 6; n++) {
          const int32_t x = static_cast<int32_t>(changes() % scanwidth), y = static_cast<int32_t>(changes() % worldh);
          setsqowner(x, y, changes() % 2 ? static_cast<int32_t>(changes() % 3) : PL_INDEPENDENTS);
        }
      }
      releasevisionowners();
      visionfullscan = false;
      return r;
    };
    const result walked = looks(true), quick = looks(false);
    if (walked.known[0] != before) raised++;
    for (size_t look = 0; look < walked.known.size(); look++) {
      SCOPED_TRACE(look);
      EXPECT_EQ(firstknowndifference(quick.known[look], walked.known[look]), "");
      EXPECT_EQ(quick.sight[look], walked.sight[look]);
    }
  }
  // The worlds give the looks something to see.
  EXPECT_GE(raised, 5);
}
