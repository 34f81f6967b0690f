// Ways across the world grid: costs, first steps and refusals of a
// commander's search, the classes of squares it may use, portals both ways,
// the retry without sea and sky, and the priced way of a bare move type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "classes/players.h"
#include "magic/enchant.h"
#include "mapview/shownunit.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/strength.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t MOVER = 10;  // template row of the test armies
constexpr int32_t GUARD = 11;  // template row of the armies in the way
constexpr int16_t TERR_VOLCANO = 102;   // four action points
constexpr int16_t TERR_LABYRINTH = 100; // always nine

// The unit world (plane 0 40 x 30, plane 1 at column 40 20 x 20, plane 2 at
// column 60 40 x 30, all plain) with the searches' switches at rest.
class Pathfind : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    waysure = 1;
    wayonlyknown = 0;
    wayavoidclass = 0;
    maxseas = maxskys = 0;
    waytargetx = waytargety = -1;
    setmtwaycache(0);
  }
  void TearDown() override {
    waysure = wayonlyknown = wayavoidclass = maxseas = maxskys = 0;
    setmtwaycache(0);
    unitworld::TearDown();
  }
};

// A commander of player p on (x, y) whose army moves by the given bits.
int32_t army(int32_t x, int32_t y, uint64_t move = 0, int32_t p = 0) {
  plaintemplate(MOVER, "Mover");
  montab[MOVER].move = move;
  return putcom(x, y, p, MOVER);
}

// An army of n guards of player p on (x, y).
void guards(int32_t x, int32_t y, int32_t p, int32_t n) {
  plaintemplate(GUARD, "Guard");
  for (int32_t i = 0; i < n; i++) putunit(x, y, p, GUARD);
}

void seeall(int32_t p, int8_t level) {
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) squares[x][y].known[p] = level;
}

struct way {
  int32_t ap, dx, dy, seas, skys;
};

way search(int32_t cnr, int32_t bx, int32_t by, int32_t comstr = 999999) {
  const unit &u = unittab[comtab[cnr].unr];
  way w{};
  w.ap = waytogo(cnr, u.x, u.y, bx, by, comstr, &w.dx, &w.dy, &w.seas, 1, &w.skys, 1);
  return w;
}

bool onpath(int32_t x, int32_t y) {
  for (int32_t i = 0; i < waypathlen; i++)
    if (waypathx[i] == x && waypathy[i] == y) return true;
  return false;
}

}  // namespace

TEST_F(Pathfind, CostsAndFirstSteps) {
  // A forest column across the way costs two points to enter.
  paint(20, 0, 1, 30, TERR_FOREST);
  const int32_t c = army(5, 5);
  const struct {
    int32_t bx, by, ap, dx, dy, cost, pathlen;
  } cases[] = {
      {10, 5, 5, 1, 0, 5000, 5},   // straight east
      {8, 8, 3, 1, 1, 3003, 3},    // diagonals keep their markers in the cost only
      {5, 2, 3, 0, -1, 3000, 3},   // straight north
      {2, 5, 3, -1, 0, 3000, 3},   // straight west
      {5, 5, 0, 0, 0, 0, 0},       // the own square
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.bx << "," << k.by);
    const way w = search(c, k.bx, k.by);
    EXPECT_EQ(w.ap, k.ap);
    EXPECT_EQ(w.dx, k.dx);
    EXPECT_EQ(w.dy, k.dy);
    EXPECT_EQ(waypathlen, k.pathlen);
    if (k.pathlen > 0) {
      EXPECT_EQ(waycost[k.bx][k.by], k.cost);
      EXPECT_EQ(waypathx[0], k.bx);  // the path list starts at the target
      EXPECT_EQ(waypathy[0], k.by);
    }
  }
  // Through the forest: sixteen steps, one of them two points.
  const way w = search(c, 21, 5);
  EXPECT_EQ(w.ap, 17);
  EXPECT_EQ(waycost[21][5], 17000);
}

TEST_F(Pathfind, RefusalCodes) {
  const int32_t c = army(5, 5);
  paint(30, 5, 1, 1, TERR_CAVEWALL);
  // A plain square walled in on every side.
  paint(24, 19, 3, 3, TERR_CAVEWALL);
  paint(25, 20, 1, 1, TERR_PLAIN);
  const struct {
    const char *what;
    int32_t ax, ay, bx, by, result;
  } cases[] = {
      {"start off the grid", -1, 5, 8, 8, -1},
      {"target beyond the scanned columns", 5, 5, scanwidth, 5, -1},
      {"target below the world", 5, 5, 5, worldh, -1},
      {"a wall as target", 5, 5, 30, 5, -2},
      {"another plane without portals", 5, 5, 45, 5, -5},
      {"a square nothing reaches", 5, 5, 25, 20, -3},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    int32_t dx = 7, dy = 7, seas = 7, skys = 7;
    EXPECT_EQ(waytogo(c, k.ax, k.ay, k.bx, k.by, 999999, &dx, &dy, &seas, 1, &skys, 1), k.result);
    EXPECT_EQ(waytogo2(c, k.ax, k.ay, k.bx, k.by, 999999, &dx, &dy), k.result);
  }
}

TEST_F(Pathfind, EmptyBandsAreCountedNotSkipped) {
  // A corridor through rock with one dear square in it: a four-point square
  // leaves three bands empty, the nine-point Labyrinth eight, and five empty
  // bands in a row end the search.
  paint(0, 0, 40, 30, TERR_CAVEWALL);
  paint(1, 5, 6, 1, TERR_PLAIN);
  const int32_t c = army(1, 5);
  const struct {
    int16_t middle;
    int32_t ap;
  } cases[] = {{TERR_VOLCANO, 7}, {TERR_LABYRINTH, -3}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.middle);
    paint(3, 5, 1, 1, k.middle);
    EXPECT_EQ(search(c, 5, 5).ap, k.ap);
    EXPECT_EQ(mtway(0, 1, 5, 5, 5, 100), k.ap < 0 ? -1 : k.ap);
  }
}

TEST_F(Pathfind, TunnellersPriceWallsAhead) {
  paint(0, 0, 40, 30, TERR_CAVEWALL);
  paint(5, 5, 1, 1, TERR_PLAIN);
  paint(8, 5, 1, 1, TERR_PLAIN);
  EXPECT_EQ(search(army(5, 5), 8, 5).ap, -3);
  const int32_t digger = army(5, 5, MV_TUNNEL);
  const way w = search(digger, 8, 5);
  EXPECT_EQ(w.ap, 11);  // two walls at five points and the plain square
  EXPECT_EQ(w.dx, 1);
  EXPECT_EQ(w.dy, 0);
}

TEST_F(Pathfind, StrengthLimits) {
  const struct {
    int32_t comstr, other, computer, human;
  } cases[] = {
      {-1, -1, 0, 0}, {999999, 999999, 999999, 999999}, {400, 185, 185, 213}, {10, 0, 0, 0}, {0, 0, 0, 0},
  };
  const int32_t c = army(5, 5);
  for (const auto &k : cases) {
    SCOPED_TRACE(k.comstr);
    search(c, 8, 8, k.comstr);
    EXPECT_EQ(waylimit[WAYLIM_OTHER], k.other);
    EXPECT_EQ(waylimit[WAYLIM_COMPUTER], k.computer);
    EXPECT_EQ(waylimit[WAYLIM_HUMAN], k.human);
  }
  aithreshold[WAYLIM_HUMAN] = 0;
  search(c, 8, 8, 400);
  EXPECT_EQ(waylimit[WAYLIM_HUMAN], 0);
  aithreshold[WAYLIM_HUMAN] = 175;
}

TEST_F(Pathfind, SquareClasses) {
  const int32_t c = army(5, 5);
  seeall(0, 2);
  ally(0, 3);
  paint(30, 5, 1, 1, TERR_CAVEWALL);
  guards(10, 5, 1, 1);  // a computer player's
  guards(10, 6, 2, 1);  // a human's
  guards(10, 7, 25, 1); // the independents'
  guards(10, 8, 3, 1);  // an ally's
  guards(10, 9, 0, 1);  // the mover's own
  controller[1] = CTRL_AI;
  controller[2] = CTRL_HUMAN;
  controller[3] = CTRL_HUMAN;
  resetdrawcache();
  const int32_t s = seenarmystrength(1, 10, 5);
  ASSERT_GT(s, 0);
  const struct {
    const char *what;
    int32_t x, y, limit, known, onlyknown, avoid, target, result;
  } cases[] = {
      {"off the map", -1, 5, 0, 2, 0, 0, 0, -1},
      {"a wall", 30, 5, 0, 2, 0, 0, 0, -2},
      {"unknown, only known squares", 12, 12, 0, 0, 1, 0, 0, -3},
      {"unknown, every square", 12, 12, 0, 0, 0, 0, 0, 1},
      {"empty", 12, 12, 0, 2, 0, 0, 0, 1},
      {"own army", 10, 9, 0, 2, 0, 0, 0, 1},
      {"allied army", 10, 8, 0, 2, 0, 0, 0, 1},
      {"computer, stronger", 10, 5, s - 1, 2, 0, 0, 0, -8},
      {"computer, as strong", 10, 5, s, 2, 0, 0, 0, 1},
      {"human, stronger", 10, 6, s - 1, 2, 0, 0, 0, -7},
      {"human, as strong", 10, 6, s, 2, 0, 0, 0, 1},
      {"independents, stronger", 10, 7, s - 1, 2, 0, 0, 0, -9},
      {"the exempt target", 10, 5, s - 1, 2, 0, 0, 1, 1},
      {"avoided class", 10, 6, 999999, 2, 0, 1, 0, -6},
      {"no limit", 10, 5, 999999, 2, 0, 0, 0, 1},
      {"cautious, out of view", 10, 5, -1, 1, 0, 0, 0, 1},
      {"cautious, in view", 10, 5, -1, 2, 0, 0, 0, -8},
  };
  playerclass[2] = 21;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    waylimit[WAYLIM_OTHER] = waylimit[WAYLIM_COMPUTER] = waylimit[WAYLIM_HUMAN] = k.limit;
    if (k.limit == -1) waylimit[WAYLIM_COMPUTER] = waylimit[WAYLIM_HUMAN] = 0;
    if (k.x >= 0) squares[k.x][k.y].known[0] = static_cast<int8_t>(k.known);
    wayonlyknown = k.onlyknown;
    wayavoidclass = k.avoid;
    waytargetx = k.target ? k.x : -1;
    waytargety = k.target ? k.y : -1;
    EXPECT_EQ(waysqclass(c, k.x, k.y, 0), k.result);
    if (k.x >= 0) squares[k.x][k.y].known[0] = 2;
  }
}

TEST_F(Pathfind, StrongArmiesAreWalkedAround) {
  const int32_t c = army(5, 5);
  seeall(0, 2);
  guards(7, 5, 1, 20);
  controller[1] = CTRL_AI;
  resetdrawcache();
  const int32_t s = seenarmystrength(1, 7, 5);
  // Bold enough: straight through.
  way w = search(c, 9, 5, 999999);
  EXPECT_EQ(w.ap, 4);
  EXPECT_TRUE(onpath(7, 5));
  // Too weak: around it, at the price of two diagonal markers only.
  w = search(c, 9, 5, 100);
  ASSERT_LT(waylimit[WAYLIM_COMPUTER], s);
  EXPECT_EQ(w.ap, 4);
  EXPECT_EQ(waycost[9][5], 4002);
  EXPECT_FALSE(onpath(7, 5));
  // As a target it is refused, unless it is the exempt target.
  EXPECT_EQ(search(c, 7, 5, 100).ap, -2);
  waytargetx = 7;
  waytargety = 5;
  EXPECT_EQ(search(c, 7, 5, 100).ap, 2);
  // Out of view, the cautious search does not fear it.
  waytargetx = waytargety = -1;
  squares[7][5].known[0] = 1;
  EXPECT_EQ(search(c, 7, 5, -1).ap, 2);
  squares[7][5].known[0] = 2;
  EXPECT_EQ(search(c, 7, 5, -1).ap, -2);
}

TEST_F(Pathfind, PortalsBothWays) {
  // Plane 0 (10,10) and plane 1 (45,5) are linked.
  squares[10][10].portal = 7;
  squares[45][5].portal = 7;
  seeall(0, 1);
  const struct {
    const char *what;
    int32_t ax, ay, bx, by, ap, dx, dy;
  } cases[] = {
      {"walk to the portal, then on", 8, 10, 48, 5, 6, 1, 0},
      {"enter the portal on the start square", 10, 10, 48, 5, 4, 35, -5},
      {"back the other way", 47, 5, 12, 10, 5, -1, 0},
      {"start on the exit", 45, 5, 10, 10, 1, -35, 5},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    const int32_t c = army(k.ax, k.ay);
    const way w = search(c, k.bx, k.by);
    EXPECT_EQ(w.ap, k.ap);
    EXPECT_EQ(w.dx, k.dx);
    EXPECT_EQ(w.dy, k.dy);
  }
  // Knowing only what the owner knows: an unknown portal is no way.
  wayonlyknown = 1;
  squares[10][10].known[0] = 0;
  EXPECT_EQ(search(army(8, 10), 48, 5).ap, -5);
  squares[10][10].known[0] = 1;
  EXPECT_EQ(search(army(8, 10), 48, 5).ap, 6);
}

TEST_F(Pathfind, OneWayPortalsAreTracedBack) {
  seeall(0, 1);
  // The entrance lies on plane 0, the exit on plane 1 is only arrived at.
  squares[20][10].portal = 8;
  squares[45][5].portal = -8;
  const int32_t c = army(5, 10);
  way w = search(c, 48, 5);
  EXPECT_EQ(w.ap, 19);
  EXPECT_EQ(w.dx, 1);
  EXPECT_EQ(w.dy, 0);
  // There is no way back.
  EXPECT_EQ(search(army(47, 5), 5, 10).ap, -5);

  // At the exit, another exit of the same number close behind the start is
  // no way back: the trace goes on from the entrance.
  squares[4][10].portal = -8;
  w = search(c, 48, 5);
  EXPECT_EQ(w.ap, 19);
  EXPECT_TRUE(onpath(20, 10));
  squares[4][10].portal = 0;

  // With only known squares, the trace leads back only through an entrance
  // the owner knows: not through the unknown one the army stands on.
  wayonlyknown = 1;
  squares[4][10].portal = 8;
  squares[4][10].known[0] = 0;
  w = search(army(4, 10), 48, 5);
  EXPECT_EQ(w.ap, 20);
  EXPECT_EQ(w.dx, 1);
  EXPECT_EQ(w.dy, 0);
}

// A wall right ahead of the army: round it north or south costs the same.
static int32_t forkedway() {
  paint(6, 4, 1, 3, TERR_CAVEWALL);
  return army(5, 5);
}

TEST_F(Pathfind, SureWaysDrawNothing) {
  const int32_t c = forkedway();
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    const randstate before = rndstate();
    const way w = search(c, 7, 5);
    EXPECT_EQ(w.ap, 4);
    EXPECT_EQ(w.dx, 0);
    EXPECT_EQ(w.dy, -1);
    EXPECT_EQ(drawssince(before), 0);
  }
}

TEST_F(Pathfind, UnsureWaysDrawTheirTies) {
  waysure = 0;
  const int32_t c = forkedway();
  std::set<std::pair<int32_t, int32_t>> steps;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    const randstate before = rndstate();
    const way first = search(c, 7, 5);
    const int32_t draws = drawssince(before);
    EXPECT_GT(draws, 0);
    seedrnd(seed);
    const way again = search(c, 7, 5);
    EXPECT_EQ(again.dx, first.dx);
    EXPECT_EQ(again.dy, first.dy);
    EXPECT_EQ(drawssince(before), draws);
    EXPECT_EQ(first.ap, 4);
    steps.insert({first.dx, first.dy});
  }
  EXPECT_EQ(steps, (std::set<std::pair<int32_t, int32_t>>{{0, -1}, {0, 1}}));
}

// Boats of player 0 on the sea squares of row 5, for walkers to board.
static void boats(int32_t x, int32_t n) {
  plaintemplate(GUARD, "Boat");
  montab[GUARD].fx[0] = {FX_TRANSPORT, 5};
  for (int32_t i = 0; i < n; i++) putunit(x + i, 5, 0, GUARD);
}

TEST_F(Pathfind, SeaAndSkyRetry) {
  // A band four squares wide across plane 0, with a land bridge at its
  // south end or without; walkers cross the sea on boats, flyers the sky.
  const struct {
    const char *what;
    int16_t band;
    int32_t maxsea, maxsky, bridge, ap, dx, dy;
  } cases[] = {
      {"sea, no limit", TERR_SEA, 0, 0, 1, 7, 1, 0},
      {"sea within the limit", TERR_SEA, 4, 0, 1, 7, 1, 0},
      {"sea too long, round by land", TERR_SEA, 3, 0, 1, 43, 0, 1},
      {"sea too long, no land way", TERR_SEA, 3, 0, 0, 7, 1, 0},
      {"sky too long, round by land", TERR_SKY, 0, 3, 1, 43, 0, 1},
      {"sky within the limit", TERR_SKY, 0, 4, 1, 7, 1, 0},
      {"sky too long, no land way", TERR_SKY, 0, 3, 0, 7, 1, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    makeworld({{40, 30, TERR_PLAIN}});
    paint(10, 0, 4, k.bridge ? 25 : 30, k.band);
    maxseas = k.maxsea;
    maxskys = k.maxsky;
    const int32_t c = army(8, 5, k.band == TERR_SKY ? MV_FLYING : 0);
    if (k.band == TERR_SEA) boats(10, 4);
    int32_t dx = 0, dy = 0;
    EXPECT_EQ(waytogo2(c, 8, 5, 15, 5, 999999, &dx, &dy), k.ap);
    EXPECT_EQ(dx, k.dx);
    EXPECT_EQ(dy, k.dy);
  }
  // The runs themselves: four squares of each at most in a row.
  const struct {
    int16_t band;
    int32_t seas, skys;
  } runs[] = {{TERR_SEA, 4, 0}, {TERR_SKY, 0, 4}};
  for (const auto &k : runs) {
    SCOPED_TRACE(k.band);
    makeworld({{40, 30, TERR_PLAIN}});
    paint(10, 0, 4, 30, k.band);
    const int32_t c = army(8, 5, k.band == TERR_SKY ? MV_FLYING : 0);
    if (k.band == TERR_SEA) boats(10, 4);
    const way w = search(c, 15, 5);
    EXPECT_EQ(w.ap, 7);
    EXPECT_EQ(w.seas, k.seas);
    EXPECT_EQ(w.skys, k.skys);
  }
}

TEST_F(Pathfind, BareMoveTypes) {
  paint(20, 0, 2, 30, TERR_SEA);
  paint(5, 20, 1, 1, TERR_VOID);
  paint(0, 21, 40, 1, TERR_CAVEWALL);
  squares[3][3].portal = 9;
  squares[70][3].portal = 9;
  const struct {
    const char *what;
    uint64_t mt;
    int32_t ax, ay, bx, by, maxap, result;
  } cases[] = {
      {"walking", 0, 5, 5, 10, 5, 100, 5},
      {"diagonal markers dropped", 0, 5, 5, 8, 8, 100, 3},
      {"the own square", 0, 5, 5, 5, 5, 100, 0},
      {"water bars walkers", 0, 15, 5, 25, 5, 100, -1},
      {"swimmers cross", MV_WATER, 15, 5, 25, 5, 100, 10},
      {"flyers cross", MV_FLYING, 15, 5, 25, 5, 100, 10},
      {"void outside the Void", 0, 5, 19, 5, 20, 100, -1},
      {"walls", MV_FLYING, 5, 19, 5, 22, 100, -1},
      {"through a portal", 0, 5, 3, 72, 3, 100, 5},
      {"within the limit", 0, 5, 5, 19, 5, 14, 14},
      {"beyond the limit", 0, 5, 5, 19, 5, 12, -1},
      {"start on no plane", 0, 45, 25, 5, 5, 100, -1},
      {"target on no plane", 0, 5, 5, 45, 25, 100, -1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(mtway(k.mt, k.ax, k.ay, k.bx, k.by, k.maxap), k.result);
  }
}

TEST_F(Pathfind, BareMoveTypeCache) {
  paint(20, 0, 2, 30, TERR_SEA);
  EXPECT_EQ(mtway(MV_FLYING, 15, 5, 25, 5, 100), 10);
  EXPECT_EQ(mtway(0, 15, 5, 25, 5, 100), -1);
  // With the cache on, the first answer for the squares stands, whatever
  // the move type or limit; no way is an answer too.
  setmtwaycache(1);
  EXPECT_EQ(mtway(MV_FLYING, 15, 5, 25, 5, 100), 10);
  EXPECT_EQ(mtway(0, 15, 5, 25, 5, 1), 10);
  EXPECT_EQ(mtway(0, 15, 6, 25, 6, 100), -1);
  EXPECT_EQ(mtway(MV_FLYING, 15, 6, 25, 6, 100), -1);
  EXPECT_EQ(mtwaycachelast, 1);
  // A full cache keeps what it has and stores nothing more.
  mtwaycachelast = MTWAYCACHEMAX - 1;
  EXPECT_EQ(mtway(MV_FLYING, 15, 7, 25, 7, 100), 10);
  EXPECT_EQ(mtwaycachelast, MTWAYCACHEMAX - 1);
  // Switching it on again empties it.
  setmtwaycache(1);
  EXPECT_EQ(mtwaycachelast, -1);
  EXPECT_EQ(mtway(0, 15, 5, 25, 5, 100), -1);
}

namespace {

int32_t refcost[MAPW][MAPH];

bool refsamerect(int32_t p, int32_t x, int32_t y) {
  if (p < 0) return getplane(x, y) < 0;
  return x >= planes[p].x0 && x < planes[p].x0 + planes[p].w && y >= 0 && y < planes[p].h;
}

// The flood as a plain scan of the reached rectangle, band after band, for
// comparison: its costs and its draws are what the search must give.
void scanflood(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  for (auto &col : refcost)
    for (int32_t &c : col) c = -1;
  refcost[ax][ay] = 0;
  int32_t x0 = ax, x1 = ax, y0 = ay, y1 = ay, empty = 0;
  const int32_t tunnel = 0;
  waycachecom = cnr;
  memset(wayclasscache, 0, sizeof wayclasscache);
  waycachemt = static_cast<int64_t>(armymovetype(cnr));
  waycachestamp = waylimit[WAYLIM_OTHER];
  auto grow = [&](int32_t x, int32_t y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  for (int32_t w = 0;; w += 1000) {
    int32_t expanded = 0;
    for (int32_t x = x0; x <= x1; x++)
      for (int32_t y = y0; y <= y1; y++) {
        const int32_t c = refcost[x][y];
        if (c < w || c >= w + 1000) continue;
        expanded++;
        const int32_t pl = getplane(x, y);
        for (int32_t nx = x - 1; nx <= x + 1; nx++)
          for (int32_t ny = y - 1; ny <= y + 1; ny++) {
            if ((nx == x && ny == y) || !refsamerect(pl, nx, ny)) continue;
            int32_t m = mayentersquare(cnr, nx, ny, tunnel);
            if (nx != x && ny != y && m < 99000) m++;
            m = std::max(m, 1000);
            if (m < 99000 && waysqclass(cnr, nx, ny, tunnel) >= 1 &&
                (refcost[nx][ny] == -1 || refcost[nx][ny] > c + m)) {
              refcost[nx][ny] = c + m;
              grow(nx, ny);
            }
          }
        if (squares[x][y].portal < 1) continue;
        for (int32_t ex = 0; ex < scanwidth; ex++)
          for (int32_t ey = 0; ey < worldh; ey++)
            if ((ex != x || ey != y) && std::abs(squares[ex][ey].portal) == squares[x][y].portal &&
                waysqclass(cnr, ex, ey, tunnel) >= 1 && (refcost[ex][ey] == -1 || refcost[ex][ey] > c + 1000)) {
              refcost[ex][ey] = c + 1000;
              grow(ex, ey);
            }
      }
    if (refcost[bx][by] >= 0) break;
    empty = expanded ? 0 : empty + 1;
    if (w > 4999000 || empty >= 5) break;
  }
  waycachecom = -1;
  waycachemt = -1;
  waycachestamp = -1;
}

}  // namespace

TEST_F(Pathfind, FloodEqualsTheBandScan) {
  // Six planes, so that one is Hades, whose squares draw a discount for a
  // striding army; rough random terrain, a few portals, several targets.
  const int16_t kinds[] = {TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_FOREST, 12, TERR_SEA, TERR_CAVEWALL,
                           TERR_VOLCANO, TERR_LABYRINTH};
  int32_t compared = 0, drawn = 0, found = 0, throughportal = 0;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 20, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
               {10, 10, TERR_PLAIN}, {30, 20, TERR_PLAIN}});
    seedrnd(seed);
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++)
        if (getplane(x, y) >= 0) squares[x][y].terrain = kinds[rnd(9)];
    const int32_t hx = planes[PLANE_HADES].x0;
    for (int32_t n = 1; n <= 3; n++) {
      squares[rnd(30)][rnd(20)].portal = static_cast<int16_t>(n);
      squares[hx + rnd(30)][rnd(20)].portal = static_cast<int16_t>(rnd(2) ? n : -n);
    }
    paint(2, 2, 1, 1, TERR_PLAIN);
    const int32_t c = army(2, 2);
    unittab[comtab[c].unr].flags2 |= bit(25);
    const int32_t targets[][2] = {{25, 15}, {hx + 20, 10}, {hx + 2, 18}, {28, 1}};
    for (const auto &t : targets) {
      SCOPED_TRACE(testing::Message() << t[0] << "," << t[1]);
      paint(t[0], t[1], 1, 1, TERR_PLAIN);
      const randstate start = rndstate();
      way w = search(c, t[0], t[1]);
      const randstate after = rndstate();
      if (w.ap == -2 || w.ap == -5) continue;
      const int32_t draws = drawssince(start);
      setrndstate(start);
      scanflood(c, 2, 2, t[0], t[1]);
      EXPECT_EQ(after.pos, rndstate().pos);
      EXPECT_EQ(after.rot, rndstate().rot);
      EXPECT_EQ(after.xr, rndstate().xr);
      int32_t differ = 0;
      for (int32_t x = 0; x < MAPW; x++)
        for (int32_t y = 0; y < MAPH; y++) differ += waycost[x][y] != refcost[x][y];
      EXPECT_EQ(differ, 0);
      const int32_t cost = refcost[t[0]][t[1]];
      EXPECT_EQ(w.ap >= 0, cost >= 0 && cost <= 998999);
      if (w.ap >= 0) {
        EXPECT_EQ(w.ap, cost / 1000);
      }
      compared++;
      drawn += draws > 0;
      found += w.ap >= 0;
      throughportal += w.ap >= 0 && getplane(t[0], t[1]) == PLANE_HADES;
    }
  }
  // The worlds must exercise what is compared.
  EXPECT_GE(compared, 12);
  EXPECT_GE(drawn, 3);
  EXPECT_GE(found, 6);
  EXPECT_GE(throughportal, 3);
}

// Snow that far sites bring (cold sites, seasons turned round, second suns)
// prices the flood's squares as a square-by-square look at the temperature
// does.
TEST_F(Pathfind, SnowFromSitesPricesAsTheBandScan) {
  constexpr int16_t FIMBULFORTRESS = 139;  // spreads cold
  constexpr int16_t IDYLL = 122;           // turns the seasons round
  const int16_t oldseason = season;
  int32_t compared = 0, snowy = 0;
  for (uint32_t seed = 1; seed <= 4; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{40, 100, TERR_PLAIN}});
    seedrnd(seed);
    season = static_cast<int16_t>(seed % 4);
    for (int32_t x = 0; x < 40; x++)
      for (int32_t y = 0; y < 100; y++) squares[x][y].temp = static_cast<int16_t>(20 + rnd(40));
    for (int32_t i = 0; i < 12; i++) squares[rnd(40)][rnd(100)].terrain = i % 3 ? FIMBULFORTRESS : IDYLL;
    putench(ENCH_SECONDSUN, -1, rnd(40), rnd(100));
    for (int32_t x = 0; x < 40; x++)
      for (int32_t y = 0; y < 100; y++) snowy += issnowy(x, y) == 1;
    paint(2, 2, 1, 1, TERR_PLAIN);
    const int32_t c = army(2, 2);
    const int32_t targets[][2] = {{37, 97}, {20, 70}, {5, 60}};
    for (const auto &t : targets) {
      SCOPED_TRACE(testing::Message() << t[0] << "," << t[1]);
      paint(t[0], t[1], 1, 1, TERR_PLAIN);
      const way w = search(c, t[0], t[1]);
      scanflood(c, 2, 2, t[0], t[1]);
      int32_t differ = 0;
      for (int32_t x = 0; x < MAPW; x++)
        for (int32_t y = 0; y < MAPH; y++) differ += waycost[x][y] != refcost[x][y];
      EXPECT_EQ(differ, 0);
      EXPECT_EQ(w.ap, refcost[t[0]][t[1]] / 1000);
      compared++;
    }
  }
  season = oldseason;
  // The worlds must have snow for the sites to matter.
  EXPECT_EQ(compared, 12);
  EXPECT_GE(snowy, 100);
}

namespace {

// A search's whole answer: its result, first step, runs, path, the state of
// the generator after it and the cost grid it leaves.
struct fullway {
  int32_t ap, dx, dy, seas, skys;
  std::vector<int32_t> path;
  randstate after;
  std::vector<int32_t> costs;
  bool operator==(const fullway &o) const {
    return ap == o.ap && dx == o.dx && dy == o.dy && seas == o.seas && skys == o.skys && path == o.path &&
           after.pos == o.after.pos && after.rot == o.after.rot && after.xr == o.after.xr && costs == o.costs;
  }
};

fullway fullsearch(int32_t cnr, int32_t bx, int32_t by, int32_t comstr = 999999) {
  fullway f{};
  const unit &u = unittab[comtab[cnr].unr];
  f.ap = waytogo(cnr, u.x, u.y, bx, by, comstr, &f.dx, &f.dy, &f.seas, 1, &f.skys, 1);
  for (int32_t i = 0; i < waypathlen; i++) f.path.push_back(waypathx[i] * 1000 + waypathy[i]);
  f.after = rndstate();
  for (int32_t x = 0; x < scanwidth; x++) f.costs.insert(f.costs.end(), waycost[x], waycost[x] + worldh);
  return f;
}

// Rough random land with water, walls and portals on a main world and
// Hades, armies of other players in the way, and one army to search for.
int32_t randomworld(uint32_t seed) {
  makeworld({{40, 30, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
  seedrnd(seed);
  const int16_t kinds[] = {TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_FOREST, 12, TERR_SEA, TERR_CAVEWALL,
                           TERR_VOLCANO};
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (getplane(x, y) >= 0) squares[x][y].terrain = kinds[rnd(9)];
  const int32_t hx = planes[PLANE_HADES].x0;
  for (int32_t n = 1; n <= 3; n++) {
    squares[rnd(40)][rnd(30)].portal = static_cast<int16_t>(n);
    squares[hx + rnd(40)][rnd(30)].portal = static_cast<int16_t>(rnd(2) ? n : -n);
  }
  for (int32_t i = 0; i < 12; i++) {
    const int32_t x = rnd(40), y = rnd(30);
    paint(x, y, 1, 1, TERR_PLAIN);
    guards(x, y, 1 + rnd(3), 1 + rnd(4));
  }
  paint(2, 2, 1, 1, TERR_PLAIN);
  return army(2, 2);
}

}  // namespace

// Many random pairs on random worlds: the flood of every search is the band
// scan's, with every draw in its place, whatever the squares' classes.
TEST_F(Pathfind, RandomPairsFloodAsTheBandScan) {
  waysure = 0;
  int32_t compared = 0, found = 0;
  for (uint32_t seed = 11; seed <= 14; seed++) {
    SCOPED_TRACE(seed);
    const int32_t c = randomworld(seed);
    for (int32_t i = 0; i < 25; i++) {
      const int32_t bx = rnd(2) ? rnd(40) : planes[PLANE_HADES].x0 + rnd(40), by = rnd(30);
      const int32_t comstr = rnd(2) ? 999999 : 50 + rnd(400);
      SCOPED_TRACE(testing::Message() << bx << "," << by << " comstr " << comstr);
      const randstate start = rndstate();
      const fullway w = fullsearch(c, bx, by, comstr);
      if (w.ap == -2 || w.ap == -5 || w.ap == -1 || (bx == 2 && by == 2)) continue;
      setrndstate(start);
      scanflood(c, 2, 2, bx, by);
      int32_t differ = 0;
      for (int32_t x = 0; x < scanwidth; x++)
        for (int32_t y = 0; y < worldh; y++) differ += w.costs[x * worldh + y] != refcost[x][y];
      EXPECT_EQ(differ, 0);
      compared++;
      found += w.ap >= 0;
    }
  }
  EXPECT_GE(compared, 60);
  EXPECT_GE(found, 30);
}

// A search vouched to follow the same search on an unchanged world answers
// as a fresh one would, draws and all.
TEST_F(Pathfind, ASearchAgainAnswersAsAFreshOne) {
  waysure = 0;
  int32_t compared = 0, tied = 0;
  for (uint32_t seed = 21; seed <= 23; seed++) {
    SCOPED_TRACE(seed);
    const int32_t c = randomworld(seed);
    for (int32_t i = 0; i < 20; i++) {
      const int32_t bx = rnd(2) ? rnd(40) : planes[PLANE_HADES].x0 + rnd(40), by = rnd(30);
      const int32_t comstr = rnd(2) ? 999999 : 50 + rnd(400);
      SCOPED_TRACE(testing::Message() << bx << "," << by << " comstr " << comstr);
      const randstate start = rndstate();
      fullsearch(c, bx, by, comstr);
      const randstate mid = rndstate();
      const fullway fresh = fullsearch(c, bx, by, comstr);
      setrndstate(start);
      fullsearch(c, bx, by, comstr);
      wayfloodagain();
      const fullway again = fullsearch(c, bx, by, comstr);
      EXPECT_TRUE(fresh == again);
      compared++;
      tied += drawssince(mid) > 0;
    }
  }
  EXPECT_EQ(compared, 60);
  EXPECT_GE(tied, 10);  // traces that drew for their ties
}

// The flood is taken again only for the same search after one whose pricing
// drew nothing: a vouched search for another target, or after a flood that
// drew, floods the world as it is.
TEST_F(Pathfind, OnlyTheSameUndrawnFloodIsTakenAgain) {
  struct againcase {
    const char *what;
    bool strider;  // prices Hades with draws
    int32_t otherx;  // another target's column, -1 the same target
    bool taken;
  };
  const againcase cases[] = {{"the same search", false, -1, true},
                             {"another target", false, 30, false},
                             {"a flood that drew", true, -1, false}};
  for (const againcase &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    waysure = 0;
    makeworld({{40, 30, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
               {10, 10, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
    const int32_t hx = planes[PLANE_HADES].x0;
    squares[3][3].portal = 1;
    squares[hx + 3][3].portal = 1;
    const int32_t c = army(2, 2);
    if (k.strider) unittab[comtab[c].unr].flags2 |= bit(25);
    const int32_t bx = hx + 25, by = 20;
    const fullway first = fullsearch(c, bx, by);
    ASSERT_GE(first.ap, 0);
    // A wall across Hades that the vouched search is not told of.
    paint(hx + 15, 0, 1, 29, TERR_CAVEWALL);
    const int32_t tx = k.otherx >= 0 ? hx + k.otherx : bx;
    const randstate s = rndstate();
    wayfloodagain();
    const fullway again = fullsearch(c, tx, by);
    setrndstate(s);
    const fullway fresh = fullsearch(c, tx, by);
    if (k.taken) {
      EXPECT_TRUE(again.costs == first.costs);
      EXPECT_FALSE(again.costs == fresh.costs);
    } else {
      EXPECT_TRUE(again == fresh);
    }
    TearDown();
  }
}

namespace {

// A bare move type's search with its answer, the generator after it and the
// cost grid it leaves.
fullway fullmtway(uint64_t mt, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  fullway f{};
  f.ap = mtway(mt, ax, ay, bx, by, 500);
  f.after = rndstate();
  for (int32_t x = 0; x < scanwidth; x++) f.costs.insert(f.costs.end(), waycost[x], waycost[x] + worldh);
  return f;
}

// The search once untraced and once with every check logged (which keeps
// the scan's order), from the same state of the generator.
template <class Search>
std::pair<fullway, fullway> untracedandtraced(Search search) {
  const randstate start = rndstate();
  const int32_t oldlevel = debuglevel;
  const fullway untraced = search();
  setrndstate(start);
  testing::internal::CaptureStdout();
  debuglevel = 3;
  const fullway traced = search();
  debuglevel = oldlevel;
  testing::internal::GetCapturedStdout();
  return {untraced, traced};
}

}  // namespace

// A search whose pricing draws nothing floods in any order; it must answer
// exactly as the flood in the scan's order does, for armies of every kind of
// movement, with strength limits, and for bare move types.
TEST_F(Pathfind, UntracedFloodsAnswerAsTracedOnes) {
  struct ordercase {
    const char *what;
    uint64_t move;
    bool limited;  // a strength limit that walks around some armies
    bool bare;     // the bare move type's search
  };
  const ordercase cases[] = {{"walker", 0, false, false},
                             {"walker with a limit", 0, true, false},
                             {"swimmer", MV_WATER, false, false},
                             {"flyer", MV_FLYING, true, false},
                             {"wall passer", MV_PASSWALL, false, false},
                             {"bare walker", 0, false, true},
                             {"bare flyer", MV_FLYING, false, true},
                             {"bare ship", MV_SHIPMOVE, false, true}};
  waysure = 0;
  int32_t compared = 0, found = 0, tied = 0;
  for (const ordercase &k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t seed = 31; seed <= 33; seed++) {
      SCOPED_TRACE(seed);
      const int32_t c = randomworld(seed);
      montab[unittab[comtab[c].unr].mnr].move = k.move;
      for (int32_t i = 0; i < 8; i++) {
        const int32_t bx = rnd(2) ? rnd(40) : planes[PLANE_HADES].x0 + rnd(40), by = rnd(30);
        const int32_t comstr = k.limited ? 50 + rnd(400) : 999999;
        SCOPED_TRACE(testing::Message() << bx << "," << by << " comstr " << comstr);
        const randstate start = rndstate();
        const auto [untraced, traced] = untracedandtraced([&] {
          return k.bare ? fullmtway(k.move, 2, 2, bx, by) : fullsearch(c, bx, by, comstr);
        });
        EXPECT_TRUE(untraced == traced);
        compared++;
        found += untraced.ap >= 0;
        tied += drawssince(start) > 0;
      }
    }
  }
  EXPECT_EQ(compared, 192);
  EXPECT_GE(found, 60);
  EXPECT_GE(tied, 20);  // traces that drew for their ties
}

// While a pass holds the portals' index, searches answer as they do with the
// portals read anew for each; once the holds are released, a portal made
// afterwards is found.
TEST_F(Pathfind, HeldPortalsAnswerAsPortalsReadAnew) {
  const int32_t holdcounts[] = {0, 1, 2};
  waysure = 0;
  for (const int32_t holds : holdcounts) {
    SCOPED_TRACE(testing::Message() << holds << " holds");
    const int32_t c = randomworld(41);
    const int32_t hx = planes[PLANE_HADES].x0;
    struct target {
      int32_t x, y;
    };
    std::vector<target> targets;
    for (int32_t i = 0; i < 10; i++) targets.push_back({rnd(2) ? rnd(40) : hx + rnd(40), rnd(30)});
    const randstate start = rndstate();
    std::vector<fullway> fresh;
    for (const target &t : targets) fresh.push_back(fullsearch(c, t.x, t.y));
    setrndstate(start);
    for (int32_t h = 0; h < holds; h++) holdportalindex();
    int32_t throughportal = 0;
    for (size_t i = 0; i < targets.size(); i++) {
      SCOPED_TRACE(testing::Message() << targets[i].x << "," << targets[i].y);
      const fullway held = fullsearch(c, targets[i].x, targets[i].y);
      EXPECT_TRUE(held == fresh[i]);
      throughportal += held.ap >= 0 && targets[i].x >= hx;
    }
    EXPECT_GE(throughportal, 2);
    for (int32_t h = 0; h < holds; h++) releaseportalindex();
    // A Hades square walled in on every side, reached by a new portal only.
    paint(hx + 30, 20, 3, 3, TERR_CAVEWALL);
    paint(hx + 31, 21, 1, 1, TERR_PLAIN);
    squares[hx + 31][21].portal = 9;
    squares[3][3].portal = 9;
    paint(3, 3, 1, 1, TERR_PLAIN);
    EXPECT_GE(search(c, hx + 31, 21).ap, 0);
  }
}
