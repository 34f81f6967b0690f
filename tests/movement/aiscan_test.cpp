// The computer commanders' square questions: the class parameters summed in
// one pass and the square questions answered through the square unit index
// give what the table walks they stand in for give, on crowded squares of
// several players, with commanders, followers and the dead among them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "aiworld.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "movement/aiscan.h"
#include "support/unitfixture.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/squarequeries.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squareunits.h"

namespace {

constexpr int32_t TESTCLASS = 150;
constexpr int32_t FX_FIRST = 501, FX_SECOND = 502, FX_UNUSED = 503;  // ids the test templates carry
constexpr int32_t W = 4, H = 3;  // the crowded corner of the main plane
constexpr int32_t PLAYERS = 3;

class Aiscan : public aiworld {};

// Units and commanders of three players crowd the corner, with abilities of
// their templates, some following a commander, a few dead; player 1 has a
// class that carries the abilities too.
void crowd(uint32_t seed) {
  std::mt19937 gen(seed);
  auto pick = [&gen](int32_t n) { return static_cast<int32_t>(gen() % static_cast<uint32_t>(n)); };
  constexpr int32_t FIRSTROW = 10, ROWS = 8;
  for (int32_t m = FIRSTROW; m < FIRSTROW + ROWS; m++) {
    plaintemplate(m, "Scanned");
    setmonability(m, FX_FIRST, pick(4));
    setmonability(m, FX_SECOND, pick(3) - 1);
  }
  std::vector<int32_t> coms;
  for (int32_t k = 0; k < 5; k++) coms.push_back(putcom(pick(W), pick(H), pick(PLAYERS), FIRSTROW + pick(ROWS)));
  for (int32_t k = 0; k < 40; k++) {
    const int32_t leader = pick(3) == 0 ? coms[pick(static_cast<int32_t>(coms.size()))] : -1;
    const int32_t u = putunit(pick(W), pick(H), pick(PLAYERS), FIRSTROW + pick(ROWS), leader);
    if (pick(8) == 0) {
      unittab[u].hp = 0;
      updatesqarmy(unittab[u].x, unittab[u].y);
    }
  }
  fixtureclass(TESTCLASS, "Scanners", {{FX_FIRST, 2}, {FX_SECOND, 5}});
  playerclass[1] = TESTCLASS;
}

}  // namespace

TEST_F(Aiscan, ClassParametersInOnePassAreThoseOfOnePassEach) {
  crowd(46);
  struct keycase {
    const char *what;
    int32_t n;
    int32_t keys[AIFXKEYS];
    int32_t modes[AIFXKEYS];
  };
  const keycase cases[] = {
      {"one key, best", 1, {FX_FIRST}, {0}},
      {"one key, summed", 1, {FX_FIRST}, {1}},
      {"two keys, summed", 2, {FX_FIRST, FX_SECOND}, {1, 1}},
      {"mixed modes", 2, {FX_SECOND, FX_FIRST}, {1, 0}},
      {"four keys, one nobody has", 4, {FX_UNUSED, FX_SECOND, FX_FIRST, FX_SECOND}, {0, 0, 1, 1}},
  };
  for (const keycase &c : cases)
    for (int32_t p = -1; p <= PLAYERS; p++) {
      SCOPED_TRACE(std::string(c.what) + ", player " + std::to_string(p));
      int32_t v[AIFXKEYS] = {-7, -7, -7, -7};
      gpfxeach(p, c.n, c.keys, c.modes, v);
      for (int32_t k = 0; k < c.n; k++) EXPECT_EQ(v[k], gpfx(p, c.keys[k], c.modes[k])) << "key " << k;
      for (int32_t k = c.n; k < AIFXKEYS; k++) EXPECT_EQ(v[k], -7) << "key " << k << " is not asked for";
    }
  // The class alone counts for a player whose units lack the ability.
  const int32_t keys[1] = {FX_UNUSED}, modes[1] = {1};
  int32_t v[1];
  gpfxeach(1, 1, keys, modes, v);
  EXPECT_EQ(v[0], 0);
}

TEST_F(Aiscan, SquareQuestionsThroughTheIndexAreThoseOfTheTableWalk) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    fresh();
    crowd(seed);
    int32_t found = 0;
    // With the running index and, paused, through the walk of the table.
    for (const bool live : {true, false}) {
      SCOPED_TRACE(live ? "index" : "table walk");
      startliveindex();
      if (!live) pauseliveindex();
      for (int32_t x = -1; x <= W; x++)
        for (int32_t y = 0; y <= H; y++) {
          SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
          unledcount = -5;
          const int32_t want = unledstrength(x, y), wantcount = unledcount;
          unledcount = -5;
          EXPECT_EQ(aiunledstrength(x, y), want);
          EXPECT_EQ(unledcount, wantcount);
          if (wantcount > 0) found++;
          for (int32_t p = 0; p < PLAYERS; p++)
            for (const int32_t id : {FX_FIRST, FX_SECOND, FX_UNUSED})
              EXPECT_EQ(aisquarebest(p, x, y, id), sqability(p, x, y, id, 0)) << "player " << p << ", ability " << id;
        }
      if (!live) resumeliveindex();
      stopliveindex();
    }
    EXPECT_GT(found, 0);
  }
}
