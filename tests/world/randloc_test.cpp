/*
 * Checks the searches that pick a random square by plane, terrain, neighbours, owner, distance or
 * kind. The tests lay a small world, usually seed the generator, and then check the result: 1 with
 * a square, or 0 with coordinates of -1. Many also check how far the generator moved, because a
 * search must use a fixed number of draws for the numbers after it to stay the same. For that they
 * save rndstate() before the search and compare afterwards. Planes lie side by side along x, so
 * plane 1 starts where plane 0 ends.
 */
#include "world/randloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t CITADEL = 23;
constexpr int16_t WALL = 51;
constexpr int16_t DESERT = 117;

}  // namespace

TEST(Randloc, FindsTheOnlySquareThatQualifies) {
  makeworld({{20, 10, TERR_PLAIN}, {20, 10, TERR_PLAIN}});
  // Plane 0 covers x 0 to 19 and plane 1 covers x 20 to 39, so this forest lies in plane 1, one
  // square among its 200.
  squares[25][7].terrain = TERR_FOREST;
  seedrnd(7);
  int32_t x, y;
  EXPECT_EQ(randloc(1, TERR_FOREST, x, y), 1);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(randloc(0, TERR_FOREST, x, y), 0);  // none in plane 0, after every try
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST(Randloc, DrawsXThenY) {
  makeworld({{20, 10, TERR_PLAIN}});
  seedrnd(11);
  const randstate s = rndstate();
  const int32_t ex = rnd(20), ey = rnd(10);
  // The expected square was drawn from the saved state. Going back to it lets the search draw the
  // same numbers again, so a search that drew y first would give a different square.
  setrndstate(s);
  int32_t x, y;
  ASSERT_EQ(randloc(0, TREQ_ANYWHERE, x, y), 1);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
  EXPECT_EQ(drawssince(s), 2);
}

TEST(Randloc, APlaneOneSquareWideDrawsOnlyY) {
  makeworld({{5, 10, TERR_PLAIN}, {1, 10, TERR_PLAIN}});
  seedrnd(3);
  const randstate s = rndstate();
  int32_t x, y;
  ASSERT_EQ(randloc(1, TREQ_ANYWHERE, x, y), 1);
  // Plane 1 is the single column after the five of plane 0, so x is known without a draw.
  EXPECT_EQ(x, 5);
  EXPECT_EQ(drawssince(s), 1);
}

TEST(Randloc, MainPlanesDrawTheirPlaneEachTry) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  seedrnd(5);
  for (int i = 0; i < 200; i++) {
    int32_t x, y;
    ASSERT_EQ(randloc(PLANES_MAIN, TREQ_ANYWHERE, x, y), 1);
    EXPECT_NE(getplane(x, y), 1);  // the Celestial Plane is not a main plane
  }
  // One try: the plane, then x and y.
  const randstate s = rndstate();
  int32_t x, y;
  randloc(PLANES_MAIN, TREQ_ANYWHERE, x, y);
  EXPECT_EQ(drawssince(s), 3);
}

TEST(Randloc, AnywhereStaysInTheScannedWorld) {
  makeworld({});
  for (int i = 0; i < 11; i++) addplane("p", 10, 10);
  // All eleven planes, x 0 to 109, get valid terrain, so terrain alone would not keep a pick away
  // from the squares at scanwidth and beyond.
  paint(0, 0, 110, 10, TERR_PLAIN);
  seedrnd(9);
  for (int i = 0; i < 300; i++) {
    int32_t x, y;
    ASSERT_EQ(randloc(-1, TREQ_ANYWHERE, x, y), 1);
    EXPECT_LT(x, scanwidth);
  }
}

// Where a plain search with every try made would stop on plane 0 of w x h
// squares: the square it picks ((-1, -1) none) and the generator's state.
template <typename F>
static void plainsearch(int32_t w, int32_t h, F fits, int32_t &x, int32_t &y, randstate &after) {
  // Set before the loop, so that running out of tries leaves (-1, -1).
  x = y = -1;
  for (int32_t i = 0; i < RANDLOC_TRIES; i++) {
    // Both numbers are drawn before the square is tested, x first, so a miss costs two draws just
    // like a hit.
    const int32_t cx = rnd(w), cy = rnd(h);
    if (fits(cx, cy)) {
      x = cx;
      y = cy;
      break;
    }
  }
  after = rndstate();
}

// Equal states give equal draws from here on. This is stricter than comparing the squares found,
// which could agree after different numbers of draws.
static bool samestate(const randstate &a, const randstate &b) {
  return a.pos == b.pos && a.rot == b.rot && a.xr == b.xr;
}

// After many misses a search asks each square once and then only looks up
// the answers: it must pick the square, after the draws, that making every
// try would.
TEST(Randloc, ALongSearchPicksAsEveryTryWould) {
  struct searchcase {
    const char *what;
    void (*lay)();                       // the forests of the 40 x 30 plain
    bool (*fits)(int32_t x, int32_t y);  // what the search looks for, written plainly
    int32_t (*search)(int32_t &x, int32_t &y);
  };
  const searchcase cases[] = {
      {"one of two forests",
       [] {
         squares[31][17].terrain = TERR_FOREST;
         squares[4][25].terrain = TERR_FOREST;
       },
       [](int32_t x, int32_t y) { return squares[x][y].terrain == TERR_FOREST; },
       [](int32_t &x, int32_t &y) { return randloc(0, TERR_FOREST, x, y); }},
      {"the one plain with three forests around",  // (31, 21)
       [] {
         // Forests at (30, 20) and (31, 20), with (30, 21) below, all touch (31, 21). Other plain
         // squares nearby touch two at most, so one square in 1,200 qualifies.
         paint(30, 20, 2, 1, TERR_FOREST);
         squares[30][21].terrain = TERR_FOREST;
       },
       [](int32_t x, int32_t y) {
         if (squares[x][y].terrain != TERR_PLAIN) return false;
         int32_t n = 0;
         // At the edge of the map i and j reach one square outside it, so the terrain is asked
         // through sqterrain instead of indexing squares with -1.
         for (int32_t i = x - 1; i <= x + 1; i++)
           for (int32_t j = y - 1; j <= y + 1; j++) n += sqterrain(i, j) == TERR_FOREST;
         return n == 3;
       },
       [](int32_t &x, int32_t &y) { return randlocnbors(0, TERR_PLAIN, TERR_FOREST, 3, 3, x, y); }},
  };
  for (const searchcase &c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case removes the forests that the case before it laid.
    makeworld({{40, 30, TERR_PLAIN}});
    c.lay();
    int32_t long_ = 0;
    for (uint32_t seed = 1; seed <= 30; seed++) {
      SCOPED_TRACE(seed);
      seedrnd(seed);
      const randstate s = rndstate();
      int32_t ex, ey;
      randstate expected;
      plainsearch(40, 30, c.fits, ex, ey, expected);
      // Each try takes two draws, so more than 600 draws means more than 300 tries.
      long_ += drawssince(s) > 2 * 300;  // past the tries made before the squares are asked
      // The plain search has moved the generator on; both searches must start from the same state
      // to be comparable.
      setrndstate(s);
      int32_t x, y;
      ASSERT_EQ(c.search(x, y), 1);
      EXPECT_EQ(x, ex);
      EXPECT_EQ(y, ey);
      EXPECT_TRUE(samestate(rndstate(), expected));
    }
    // Makes sure that the seeds really lead to long searches. With two forests in 1,200 squares,
    // about 60 percent of searches go past 300 tries, or some 18 of the 30 seeds.
    EXPECT_GT(long_, 10);
  }
}

// A search that cannot succeed moves the generator on by every try's draws.
TEST(Randloc, AFailedSearchMovesTheGeneratorByEveryTry) {
  // No plane has a forest, so every search below fails. Plane 1 is a single column, which gives a
  // case with one draw per try.
  makeworld({{40, 30, TERR_PLAIN}, {1, 30, TERR_PLAIN}, {40, 30, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
  seedrnd(4);
  const randstate s = rndstate();
  int32_t x, y;
  EXPECT_EQ(randloc(0, TERR_FOREST, x, y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_TRUE(samestate(rndstate(), rndstateafter(s, 2 * int64_t{RANDLOC_TRIES})));
  // The state is saved anew before each search, since each starts where the one before it left the
  // generator.
  const randstate s1 = rndstate();
  EXPECT_EQ(randloc(1, TERR_FOREST, x, y), 0);  // one square wide: y alone is drawn
  EXPECT_TRUE(samestate(rndstate(), rndstateafter(s1, RANDLOC_TRIES)));
  const randstate s2 = rndstate();
  // Plane 1 is not a main plane, so its missing x draw cannot lower the count of three per try.
  EXPECT_EQ(randloc(PLANES_MAIN, TERR_FOREST, x, y), 0);  // the plane, then x and y
  EXPECT_TRUE(samestate(rndstate(), rndstateafter(s2, 3 * int64_t{RANDLOC_TRIES})));
  const randstate s3 = rndstate();
  EXPECT_EQ(randlocnbors(0, TERR_PLAIN, TERR_FOREST, 1, 9, x, y), 0);
  EXPECT_TRUE(samestate(rndstate(), rndstateafter(s3, 2 * int64_t{RANDLOC_TRIES})));
}

TEST(Randloc, NeighbourCountBetweenBounds) {
  makeworld({{20, 20, TERR_PLAIN}});
  paint(5, 5, 3, 3, TERR_FOREST);  // the centre (6, 6) is the only forest with 9 forests around
  seedrnd(2);
  int32_t x, y;
  // The count includes the square itself, so 9 is the most there can be and the upper bound of 100
  // limits nothing.
  ASSERT_EQ(randlocnbors(0, TERR_FOREST, TERR_FOREST, 9, 100, x, y), 1);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 6);
  // A corner counts itself and three others. Squares in the middle of a side have 6, so exact
  // bounds of 4 leave only the corners.
  ASSERT_EQ(randlocnbors(0, TERR_FOREST, TERR_FOREST, 4, 4, x, y), 1);  // a corner of the patch
  EXPECT_TRUE((x == 5 || x == 7) && (y == 5 || y == 7));
  EXPECT_EQ(randlocnbors(0, TERR_FOREST, TERR_FOREST, 10, 100, x, y), 0);
  EXPECT_EQ(x, -1);
}

TEST(Randloc, ForeignCitadelSkipsOwnAndAllied) {
  makeworld({{3, 3, TERR_PLAIN}});  // small, so that 200 tries surely find the citadel
  squares[2][2].terrain = CITADEL;
  squares[2][2].owner = 3;
  seedrnd(4);
  int32_t x, y;
  EXPECT_EQ(randforeigncitadel(3, 0, x, y), 0);
  ally(3, 4);
  // The citadel still belongs to player 3, who is now an ally of 4, so it is no longer foreign to
  // 4.
  EXPECT_EQ(randforeigncitadel(4, 0, x, y), 0);
  EXPECT_EQ(randforeigncitadel(5, 0, x, y), 1);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(randforeigncitadel(-1, 0, x, y), 1);  // a player outside 0..31 sees every owner as foreign
  squares[2][2].owner = PL_INDEPENDENTS;
  EXPECT_EQ(randforeigncitadel(3, 0, x, y), 1);
}

TEST(Randloc, OwnedLocationsByPlaneAndRequirement) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  // With planes ten squares wide, x 3, 13 and 23 put one owned square in each of planes 0, 1 and
  // 2.
  squares[3][3].owner = 6;
  squares[13][3].owner = 6;
  squares[23][3].owner = 6;
  squares[23][3].terrain = TERR_FOREST;
  // Null pointers ask only whether such a square exists.
  EXPECT_EQ(randownedloc(6, -1, TREQ_ANYWHERE, nullptr, nullptr), 1);
  EXPECT_EQ(randownedloc(7, -1, TREQ_ANYWHERE, nullptr, nullptr), 0);
  int32_t x, y;
  EXPECT_EQ(randownedloc(6, 1, TREQ_ANYWHERE, &x, &y), 1);
  EXPECT_EQ(x, 13);
  // The main planes leave (3, 3) and (23, 3), and only the second is forest.
  EXPECT_EQ(randownedloc(6, PLANES_MAIN, TERR_FOREST, &x, &y), 1);
  EXPECT_EQ(x, 23);
  EXPECT_EQ(randownedloc(6, 0, TERR_FOREST, &x, &y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST(Randloc, OwnedLocationDrawsOnlyAmongSeveral) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[3][3].owner = 6;
  seedrnd(8);
  randstate s = rndstate();
  int32_t x, y;
  randownedloc(6, 0, TREQ_ANYWHERE, &x, &y);
  // A single candidate is taken without a draw; with two, below, choosing costs one.
  EXPECT_EQ(drawssince(s), 0);
  squares[4][4].owner = 6;
  s = rndstate();
  randownedloc(6, 0, TREQ_ANYWHERE, &x, &y);
  EXPECT_EQ(drawssince(s), 1);
  s = rndstate();
  randownedloc(6, 0, TREQ_ANYWHERE, nullptr, nullptr);
  // There are still two candidates, but without pointers to fill no square has to be chosen.
  EXPECT_EQ(drawssince(s), 0);
}

TEST(Randloc, OwnedLocationKeepsTheFirstThousand) {
  makeworld({{100, 20, TERR_PLAIN}});
  for (int32_t x = 0; x < 100; x++)
    for (int32_t y = 0; y < 20; y++) squares[x][y].owner = 2;
  seedrnd(1);
  for (int i = 0; i < 300; i++) {
    int32_t x, y;
    ASSERT_EQ(randownedloc(2, 0, TREQ_ANYWHERE, &x, &y), 1);
    // This holds only if the squares are gathered row by row. Gathered by columns, the first 1,000
    // would be x 0 to 49, with y up to 19.
    EXPECT_LT(y, 10);  // rows 0..9 hold the first 1,000 squares
  }
}

TEST(Randloc, NearLocationWithOneCandidateDrawsOnce) {
  makeworld({{20, 20, TERR_PLAIN}});
  squares[15][2].terrain = TERR_FOREST;
  seedrnd(6);
  const randstate s = rndstate();
  int32_t x, y;
  ASSERT_EQ(nearrandloc(0, TERR_FOREST, 0, 0, x, y), 1);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 2);
  // Unlike randownedloc, this search draws even when there is just one candidate.
  EXPECT_EQ(drawssince(s), 1);
  EXPECT_EQ(nearrandloc(0, DESERT, 0, 0, x, y), 0);
  EXPECT_EQ(x, -1);
}

TEST(Randloc, NearLocationPrefersTheNearest) {
  makeworld({{30, 30, TERR_FOREST}});
  seedrnd(12);
  int32_t near = 0;
  for (int i = 0; i < 200; i++) {
    int32_t x, y;
    ASSERT_EQ(nearrandloc(0, TERR_FOREST, 15, 15, x, y), 1);
    // The larger of the two offsets is the distance, so 1 or less means the 3 x 3 block around
    // (15, 15).
    if (std::max(std::abs(x - 15), std::abs(y - 15)) <= 1) near++;
  }
  // The nine nearest (distance 0 and 1) take about 1 - 0.7^9 of the picks.
  EXPECT_GT(near, 150);
}

TEST(Randloc, Kinds) {
  makeworld({{10, 10, TERR_PLAIN}});
  paint(0, 0, 10, 10, TERR_SEA);
  squares[4][4].terrain = WALL;
  squares[5][5].terrain = TERR_VOID;
  squares[6][6].terrain = TERR_PLAIN;
  seedrnd(3);
  int32_t x, y;
  ASSERT_EQ(randloc2(-1, RL2_DRYLAND, 0, 0, -1, -1, x, y), 1);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 6);
  // Flooding rules out the only dry square although its terrain is still plain.
  squares[6][6].spec |= SQ_FLOODED;
  EXPECT_EQ(randloc2(-1, RL2_DRYLAND, 0, 0, -1, -1, x, y), 0);
  EXPECT_EQ(x, -1);
  // Anything but walls and Void: the sea qualifies.
  ASSERT_EQ(randloc2(-1, RL2_PASSABLE, 0, 0, TERR_SEA, TERR_SEA, x, y), 1);
  EXPECT_EQ(squares[x][y].terrain, TERR_SEA);
  // The last two arguments narrow the search to those terrains but do not override the kind, which
  // refuses both.
  EXPECT_EQ(randloc2(-1, RL2_PASSABLE, 0, 0, WALL, TERR_VOID, x, y), 0);
  // RL2_ANY has no such rule, so the wall at (4, 4) can be found.
  ASSERT_EQ(randloc2(-1, RL2_ANY, 0, 0, WALL, WALL, x, y), 1);
  EXPECT_EQ(x, 4);
}

TEST(Randloc, KindsRespectUnitsPlaneAndStartRoom) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_SEA}});
  paint(0, 0, 10, 10, TERR_SEA);
  paint(3, 3, 2, 2, TERR_PLAIN);
  int32_t x, y;
  seedrnd(10);
  ASSERT_EQ(randloc2(0, RL2_DRYLAND, 0, 4, -1, -1, x, y), 1);  // only (3, 3) has room for four
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
  // The third argument decides whether units matter: the search above passed 0, while the next
  // passes 1 and must skip this occupied square.
  squnits[3][3] = 2;
  EXPECT_EQ(randloc2(0, RL2_DRYLAND, 1, 4, -1, -1, x, y), 0);
  EXPECT_EQ(randloc2(1, RL2_DRYLAND, 0, 0, -1, -1, x, y), 0);  // plane 1 is all sea
  squares[4][4].terrain = 89;  // a site that no start may take
  ASSERT_EQ(randloc2(0, RL2_DRYLAND, 1, 1, -1, -1, x, y), 1);
  // Of the four plain squares, (3, 3) is occupied and (4, 4) has become a barred site, which
  // leaves these two.
  EXPECT_TRUE((x == 4 && y == 3) || (x == 3 && y == 4));
}

TEST(Randloc, NearKindClampsToTheMap) {
  makeworld({{10, 10, TERR_SEA}});
  squares[0][0].terrain = TERR_PLAIN;
  seedrnd(13);
  // Here x and y are also input, the centre to search around, so they must be set. Around the
  // corner (0, 0), offsets can point off the map.
  int32_t x = 0, y = 0;
  ASSERT_EQ(randloc2(-1, RL2_NEAR, 0, 0, -1, -1, x, y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(Randloc, SquareWithoutTerrainIsFatal) {
  makeworld({{10, 10, TERR_PLAIN}});
  // Every square loses its terrain, so whichever one the search looks at first triggers the error.
  paint(0, 0, 10, 10, -1);
  int32_t x, y;
  // The call runs in a child process, so the abort does not end the test program. The signal and
  // the message on the error output must both match.
  EXPECT_EXIT(randloc2(-1, RL2_ANY, 0, 0, -1, -1, x, y), testing::KilledBySignal(SIGABRT), "rl2, bad t");
}
