// Exploration by computer commanders: the squares an exploring army refuses,
// old targets kept or dropped, and the near, portal, further and far searches
// with fixed seeds.
#include <gtest/gtest.h>

#include "aiworld.h"
#include "movement/aiexplore.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Aiexplore = aiworld;

namespace {

// Terrain numbers for paint(). Some tests also change the movement cost of one of them in
// terraintab, so that distances come out as round numbers.
constexpr int16_t FOREST = 2, SEA = 27, MAGMARIVER = 52, MAGMA = 53, DEEPSEA = 68, FROZENRIVER = 75;
constexpr int16_t FLAMES = 198, CLOUDS = 306;
constexpr int32_t FX_FIRERES = fxid("fireres");

// The explorer: player 0 at (5, 5) with all of Veltmark known but the squares
// a test opens up again.
int32_t explorer(uint64_t move = 0) {
  // Marks all of Veltmark as known, so a test must open its unexplored squares after this call and
  // not before.
  know(0, 0, 0, 20, 12);
  waysure = 1;
  return mover(5, 5, move);
}

// A seed after which the first draw of rnd(100) is at least min.
void seedfirst(int32_t min) {
  // Tries seeds from 1 upward. peekdraws() shows the coming draws without using them up, so on
  // return the generator still stands before the draw that was tested. min must be at most 99, or
  // no seed fits and the loop does not end.
  for (uint32_t s = 1;; s++) {
    seedrnd(s);
    if (peekdraws({100})[0] >= min) return;
  }
}

}  // namespace

// The movement is passed to refusesquare() separately from the commander, whose own unit here just
// walks. The table pairs cases on both sides of each rule: sky and clouds need flying and floating
// together, water needs swimming or floating, and fire needs a resistance of 100, with 99 still
// refused.
TEST_F(Aiexplore, SquaresAnExplorerRefuses) {
  const uint64_t FL = MV_FLYING, FT = MV_FLOAT, W = MV_WATER;
  struct refusecase {
    const char *what;
    int16_t terrain;  // at (6, 5); -1 none
    // The movement bits passed in, which stand for those of the whole army.
    uint64_t mt;
    int32_t fireres;
    int32_t refused;
  };
  const refusecase cases[] = {
      {"plain", TERR_PLAIN, 0, 0, 0},
      {"no terrain", -1, FL | FT | W, 0, 1},
      {"sky, walking", TERR_SKY, 0, 0, 1},
      {"sky, flying", TERR_SKY, FL, 0, 1},
      {"sky, floating", TERR_SKY, FT, 0, 1},
      {"sky, flying and floating", TERR_SKY, FL | FT, 0, 0},
      {"clouds, flying", CLOUDS, FL, 0, 1},
      {"clouds, flying and floating", CLOUDS, FL | FT, 0, 0},
      {"sea, walking", SEA, 0, 0, 1},
      {"sea, swimming", SEA, W, 0, 0},
      {"sea, floating", SEA, FT, 0, 0},
      {"deep sea of Veltmark, swimming", DEEPSEA, W, 0, 0},
      {"ice, walking", FROZENRIVER, 0, 0, 1},
      {"ice, swimming", FROZENRIVER, W, 0, 0},
      {"ice, floating", FROZENRIVER, FT, 0, 0},
      {"cave wall, flying", TERR_CAVEWALL, FL | FT | W, 0, 1},
      {"moist cave wall", TERR_MOISTCAVEWALL, FL | FT | W, 0, 1},
      {"magma", MAGMA, 0, 99, 1},
      {"magma, fireproof", MAGMA, 0, 100, 0},
      {"magma river", MAGMARIVER, 0, 0, 1},
      {"flames", FLAMES, 0, 0, 1},
      {"flames, fireproof", FLAMES, 0, 100, 0},
      {"the Void from outside", TERR_VOID, FL | FT, 0, 1},
  };
  for (const refusecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    paint(6, 5, 1, 1, k.terrain);
    const int32_t c = mover(5, 5, 0);
    setmonability(unittab[own(c)].mnr, FX_FIRERES, k.fireres);
    EXPECT_EQ(refusesquare(c, k.mt, 6, 5), k.refused);
  }
  fresh();
  const int32_t c = mover(5, 5, 0);
  // Squares off the map are refused before anything is looked up: -1 lies just outside on one
  // side, worldh on the other.
  EXPECT_EQ(refusesquare(c, 0, -1, 5), 1);
  EXPECT_EQ(refusesquare(c, 0, 5, worldh), 1);
  // The square is plain, but the flood makes it count as water: closed to walkers, open to
  // swimmers.
  squares[6][5].spec |= SQ_FLOODED;
  EXPECT_EQ(refusesquare(c, 0, 6, 5), 1);
  EXPECT_EQ(refusesquare(c, MV_WATER, 6, 5), 0);
  // Agartha's deep sea is no place to explore, however the army swims.
  EXPECT_EQ(refusesquare(c, MV_WATER | MV_FLOAT, planex(PLANE_AGARTHA) + 2, 2), 1);
  // Within the Void the Void is open.
  const int32_t lost = mover(planex(PLANE_VOID) + 3, 3, 0);
  EXPECT_EQ(refusesquare(lost, 0, planex(PLANE_VOID) + 4, 3), 0);
  // Where the commander stands is read from its unit. Without a unit it no longer counts as being
  // inside the Void, and the same square is refused.
  setcomunit(lost, -1);
  EXPECT_EQ(refusesquare(lost, 0, planex(PLANE_VOID) + 4, 3), 1);
}

// The old target is three steps away, so it scores 40 - 3 = 37 and is returned at once. The second
// unexplored square, at (5, 7), is even nearer and would tempt a search; that no random number is
// drawn shows that no search took place.
TEST_F(Aiexplore, ANearOldTargetIsKeptWithoutASearch) {
  const int32_t c = explorer();
  squares[8][5].known[0] = 0;
  squares[5][7].known[0] = 0;
  complan[c][PLAN_KIND] = 2;
  comexplorex[c] = 8;
  comexplorey[c] = 5;
  const randstate before = rndstate();
  int32_t x, y, got = 0;
  const std::string log = logof(2, [&] { got = explorescore(c, x, y); });
  EXPECT_EQ(got, 40 - 3);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(log, std::string("ailog_move:   exploration for ") + fullcomname(c) +
                     " (comstr 10)\n"
                     "ailog_move:   cont old exploration to 8,5 (score 37)\n");
  // Far exploration keeps it the same way.
  EXPECT_EQ(farexplore(c, 10, x, y), 37);
  EXPECT_EQ(x, 8);
}

// Each case breaks one condition for keeping an old target. The log must not mention the old
// exploration, and the nearby search must start from a best score of 0, with nothing carried over.
TEST_F(Aiexplore, OldTargetsThatAreKnownOrNoPlanAreDropped) {
  struct oldcase {
    const char *what;
    int16_t plan;
    int32_t tx, ty;
    bool known;
  };
  const oldcase cases[] = {
      {"explored meanwhile", 2, 8, 5, true},
      {"not exploring", 1, 8, 5, false},
      {"on the map's edge", 2, 0, 5, false},
  };
  for (const oldcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = explorer();
    // explorer() has just marked the square as known, so this sets the state the case asks for. On
    // the edge, x = 0, the square is refused as a target even though it is unexplored.
    squares[k.tx][k.ty].known[0] = k.known ? 1 : 0;
    complan[c][PLAN_KIND] = k.plan;
    comexplorex[c] = static_cast<int16_t>(k.tx);
    comexplorey[c] = static_cast<int16_t>(k.ty);
    int32_t x, y;
    const std::string log = logof(2, [&] { explorescore(c, x, y); });
    EXPECT_EQ(log.find("old exploration"), std::string::npos);
    EXPECT_NE(log.find("exploration nearby (bestscore 0)"), std::string::npos);
  }
}

// Five steps of four points make 20, so the old target scores 40 - 20 = 20. That is too far to be
// kept without a search: it becomes the score to beat, and it wins here because no other square is
// unexplored.
TEST_F(Aiexplore, AFarOldTargetIsKeptUnlessBeaten) {
  const int32_t c = explorer();
  // Forest costing four points a step: the old target is 20 points away.
  terraintab[FOREST].apcost = 4;
  paint(0, 0, 20, 12, FOREST);
  squares[10][5].known[0] = 0;
  complan[c][PLAN_KIND] = 2;
  comexplorex[c] = 10;
  comexplorey[c] = 5;
  int32_t x, y, got = 0;
  const std::string log = logof(2, [&] { got = explorescore(c, x, y); });
  EXPECT_EQ(got, 40 - 20);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
  EXPECT_NE(log.find("ailog_move:   maybe cont old exploration to 10,5 (score 20)\n"), std::string::npos);
  EXPECT_NE(log.find("ailog_move:   new exploration to Forest[10,5] (score 20)\n"), std::string::npos);
  int32_t fx, fy;
  EXPECT_EQ(farexplore(c, 10, fx, fy), 20);
  EXPECT_EQ(fx, 10);
  // A nearer unexplored square beats it.
  squares[6][5].known[0] = 0;
  // A nearby square is considered when its first draw reaches 75; this seed makes sure that (6, 5)
  // is not passed over by chance.
  seedfirst(75);
  EXPECT_GT(explorescore(c, x, y), 20);
  EXPECT_EQ(x, 6);
}

// The square is two steps away and scores 40 plus a draw of 10, less five points per step. With a
// draw of 4 that is 40 + 4 - 10 = 34; on water a third of it, rounded down to 11.
TEST_F(Aiexplore, NearbySquares) {
  struct nearcase {
    const char *what;
    int16_t terrain;
    uint64_t move;
    bool aimed;
  };
  const nearcase cases[] = {
      {"plain", TERR_PLAIN, 0, false},
      {"water, swimming", SEA, MV_WATER, false},
      {"another commander aims next to it", TERR_PLAIN, 0, true},
  };
  for (const nearcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    // Sea costs the same as plain here, so the distance is two in each case.
    terraintab[SEA].apcost = 1;
    paint(7, 5, 1, 1, k.terrain);
    const int32_t c = explorer(k.move);
    squares[7][5].known[0] = 0;
    if (k.aimed) {
      const int32_t other = mover(15, 10, 0);
      // The other commander's target (8, 6) touches (7, 5) at a corner. That is close enough for
      // the square to be left to it, and nothing is found.
      comexplorex[other] = 8;
      comexplorey[other] = 6;
    }
    seedfirst(75);
    // The first draw decides whether the square is considered, the second is its bonus. Peeking
    // leaves both for explorescore() to draw again.
    const int32_t r = peekdraws({100, 10})[1];
    int32_t s = 40 + r - 5 * 2;
    if (k.terrain == SEA) s /= 3;
    int32_t x, y;
    const int32_t got = explorescore(c, x, y);
    EXPECT_EQ(got, k.aimed ? 0 : s);
    EXPECT_EQ(x, k.aimed ? -1 : 7);
  }
}

TEST_F(Aiexplore, NearbySquaresAreSampled) {
  const int32_t c = explorer();
  squares[7][5].known[0] = 0;
  // A first draw below 75 passes the square over; the search further away
  // then meets it again and passes it over below 90.
  for (uint32_t seed = 1;; seed++) {
    seedrnd(seed);
    const std::vector<int32_t> d = peekdraws({100, 100});
    if (d[0] < 75 && d[1] < 90) break;
  }
  int32_t x, y;
  EXPECT_EQ(explorescore(c, x, y), 0);
  EXPECT_EQ(x, -1);
}

// The target is eight steps away, beyond the nearby search, and scores 20 plus a draw of 10, less
// one per step. Deep sea needs a further draw of at least 75 and yields a third, rounded up: with
// a draw of 5, 20 + 5 - 8 = 17 becomes (17 + 2) / 3 = 6.
TEST_F(Aiexplore, FurtherAwaySquares) {
  for (const int16_t t : {TERR_PLAIN, DEEPSEA}) {
    SCOPED_TRACE(t);
    fresh();
    terraintab[DEEPSEA].apcost = 1;
    paint(13, 5, 1, 1, t);
    const int32_t c = explorer(MV_WATER);
    squares[13][5].known[0] = 0;
    seedfirst(90);
    // Everything near is known and draws nothing, so the first number already belongs to the
    // search further away. The third is used for deep sea alone.
    const std::vector<int32_t> d = peekdraws({100, 10, 100});
    int32_t s = 20 + d[1] - 8;
    bool taken = true;
    if (t == DEEPSEA) {
      taken = d[2] >= 75;
      s = (s + 2) / 3;
    }
    int32_t x, y;
    const int32_t got = explorescore(c, x, y);
    EXPECT_EQ(got, taken ? s : 0);
    EXPECT_EQ(x, taken ? 13 : -1);
  }
}

// Veltmark is fully known, so anything found has to lie beyond the portal. The squares around an
// exit in Hades can be explored; those in the Void are refused to an army outside it, and the
// search comes back with 0 and -1.
TEST_F(Aiexplore, ThroughPortals) {
  for (const int32_t exitplane : {PLANE_HADES, PLANE_VOID}) {
    SCOPED_TRACE(exitplane);
    fresh();
    const int32_t c = explorer();
    const int32_t ex = planex(exitplane) + 4, ey = 4;
    // The same number on both squares links them. The near end is two steps from the explorer,
    // which is the 2 taken off the score below.
    squares[7][5].portal = 1;
    squares[ex][ey].portal = 1;
    int32_t x, y, got = 0;
    const std::string log = logof(2, [&] { got = explorescore(c, x, y); });
    if (exitplane == PLANE_VOID) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(x, -1);
      continue;
    }
    // The first try lands within two squares of the exit: base 40..59, less
    // the portal's two squares of distance.
    EXPECT_GE(got, 40 - 2);
    EXPECT_LE(got, 59 - 2);
    EXPECT_EQ(getplane(x, y), exitplane);
    EXPECT_LE(std::abs(x - ex), 2);
    EXPECT_LE(std::abs(y - ey), 2);
    EXPECT_NE(log.find("ailog_move:   through portal Plain[7,5] to Plain["), std::string::npos);
    EXPECT_NE(log.find(", dist 4 (q 0)\n"), std::string::npos) << log;
  }
}

TEST_F(Aiexplore, FarExplorationPicksAnUnexploredSquare) {
  const int32_t c = explorer();
  int32_t x, y;
  // Everything known: nothing to find.
  std::string log = logof(2, [&] { EXPECT_EQ(farexplore(c, 10, x, y), 0); });
  EXPECT_EQ(x, -1);
  EXPECT_NE(log.find("ailog_move:   new farexploration to -1,-1 (score 0) dist -999\n"), std::string::npos);
  // Nothing known but its own square: some square, scored by its way.
  know(0, 0, 0, scanwidth, worldh, 0);
  squares[5][5].known[0] = 1;
  seedrnd(77);
  const int32_t got = farexplore(c, 10, x, y);
  ASSERT_GE(x, 0);
  EXPECT_EQ(squares[x][y].known[0], 0);
  EXPECT_FALSE(x == 5 && y == 5);
  int32_t dx, dy;
  // Measures the way again on its own, with the same strength of 10, to check the score against
  // the path search: 40 less the length of the way.
  const int32_t way = waytogo2(c, 5, 5, x, y, 10, &dx, &dy);
  EXPECT_GT(way, 0);
  EXPECT_EQ(got, 40 - way);
  // The same seed picks the same square.
  int32_t x2, y2;
  // The first search has moved the generator on, so it must be seeded again to repeat the choice.
  seedrnd(77);
  EXPECT_EQ(farexplore(c, 10, x2, y2), got);
  EXPECT_EQ(x2, x);
  EXPECT_EQ(y2, y);
  // A commander without a unit explores nothing.
  setcomunit(c, -1);
  EXPECT_EQ(farexplore(c, 10, x, y), 0);
}
