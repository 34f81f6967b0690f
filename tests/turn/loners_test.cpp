// Loners and strays: a loner tries three times; a player's stupid units
// wander, but not beside a wanderer, and never in the independents' slots.
#include "turn/loners.h"

#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/independents.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

namespace {

constexpr int32_t FOOL = 1900, WANDERER = 1901;

class Strays : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    if (monlast < WANDERER) monlast = WANDERER;
    plaintemplate(FOOL, "Test Fool");
    plaintemplate(WANDERER, "Test Wanderer");
    montab[FOOL].move |= MV_STUPID | MV_STRAY;
    setmonability(WANDERER, 1209, 1);
  }
};

TEST_F(Strays, StupidUnitsStrayOnlyWhereTheyMay) {
  struct straycase {
    const char *what;
    int32_t owner;
    bool wanderer;
    bool moves;  // some seed moves them
  };
  const straycase cases[] = {{"a player's fools stray", 2, false, true},
                             {"not beside a wanderer", 2, true, false},
                             {"the independents' fools stay", PL_INDEPENDENTS, false, false}};
  for (const straycase &c : cases) {
    SCOPED_TRACE(c.what);
    bool moved = false;
    for (uint32_t seed = 1; seed <= 10; seed++) {
      SetUp();
      const int32_t fool = putunit(10, 10, c.owner, FOOL);
      if (c.wanderer) putcom(10, 10, c.owner, WANDERER);
      seedrnd(seed);
      movestrays(c.owner);
      if (unittab[fool].x != 10 || unittab[fool].y != 10) moved = true;
      TearDown();
    }
    EXPECT_EQ(moved, c.moves);
  }
}

// A loner that finds no step tries twice more in the same pass: on an
// island it makes three full rounds of draws, and only loners of the slot
// draw at all.
TEST_F(Strays, ALonerTriesThreeTimes) {
  constexpr int32_t LONER = 1902;
  struct lonercase {
    const char *what;
    int32_t owner;
    bool loner;
    int32_t rounds;
  };
  const lonercase cases[] = {{"a loner of the slot", 2, true, 3},
                             {"a loner of another slot", 3, true, 0},
                             {"no loner", 2, false, 0}};
  for (const lonercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    monlast = LONER;
    plaintemplate(LONER, "Test Loner");
    if (c.loner) montab[LONER].move |= MV_LONER;
    paint(7, 7, 3, 3, TERR_SEA);
    squares[8][8].terrain = TERR_PLAIN;
    const int32_t u = putunit(8, 8, c.owner, LONER);
    const randstate s = rndstate();
    lonermove(u);
    const int32_t round = drawssince(s);
    ASSERT_GT(round, 0);
    setrndstate(s);
    moveloners(2);
    EXPECT_EQ(drawssince(s), c.rounds * round);
    EXPECT_EQ(unittab[u].x, 8);
    EXPECT_EQ(unittab[u].y, 8);
    TearDown();
  }
}

// What the loners' pass leaves behind: where every unit stands with its
// health, each square's army marks and owner, and the generator's state.
static std::vector<int32_t> lonersoutcome() {
  std::vector<int32_t> v;
  for (int32_t u = 0; u <= unitlast; u++) v.insert(v.end(), {unittab[u].x, unittab[u].y, unittab[u].hp});
  for (int32_t x = 0; x < 40; x++)
    for (int32_t y = 0; y < 30; y++)
      v.insert(v.end(), {squares[x][y].defender, squares[x][y].attacker, squnits[x][y], squares[x][y].owner});
  const randstate r = rndstate();
  v.insert(v.end(), {r.pos, r.rot, static_cast<int32_t>(r.xr)});
  return v;
}

// Loners of two slots among other armies and owned land: a loner leader with
// followers, lone loners side by side, strangers next to them. Each slot's
// first unit is no loner, so the pass meets its first loner further on.
static void lonerscrowd(int32_t loner, int32_t soldier) {
  for (int32_t x = 4; x < 16; x++)
    for (int32_t y = 4; y < 12; y++) squares[x][y].owner = static_cast<int16_t>((x + y) % 3 == 0 ? 3 : -1);
  putunit(5, 10, 2, soldier);
  putunit(13, 9, 4, soldier);
  const int32_t lead = comtab[putcom(6, 6, 2, loner)].unr;
  putunit(6, 6, 2, soldier, unittab[lead].fol);
  putunit(6, 6, 2, loner, unittab[lead].fol);
  for (int32_t k = 0; k < 6; k++) putunit(8 + k % 3, 7 + k / 3, k % 2 == 0 ? 2 : 4, loner);
  for (int32_t k = 0; k < 5; k++) putunit(7 + k, 9 - k % 2, 3, soldier);
  putunit(12, 6, 4, soldier);
}

// The loners' pass reads each square's units through the running index; the
// same seeds give the same steps, battles and conquests as a pass that walks
// the whole unit table, and the index never answers otherwise than the table.
TEST_F(Strays, LonersStepAsTheTableWalkLetsThem) {
  constexpr int32_t LONER = 1902, SOLDIER = 1903;
  int32_t moved = 0;
  for (uint32_t seed = 1; seed <= 8; seed++) {
    for (const int32_t p : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " slot " << p);
      std::vector<int32_t> outcome[2];
      for (int32_t indexed = 0; indexed < 2; indexed++) {
        SetUp();
        monlast = SOLDIER;
        plaintemplate(LONER, "Test Loner");
        plaintemplate(SOLDIER, "Test Soldier");
        montab[LONER].move |= MV_LONER;
        lonerscrowd(LONER, SOLDIER);
        seedrnd(seed);
        if (indexed) {
          std::vector<int32_t> before;
          for (int32_t u = 0; u <= unitlast; u++) before.insert(before.end(), {unittab[u].x, unittab[u].y});
          liveindexaudit = true;
          liveindexmisses = 0;
          moveloners(p);
          EXPECT_EQ(liveindexmisses, 0);
          liveindexaudit = false;
          std::vector<int32_t> after;
          for (int32_t u = 0; u <= unitlast; u++) after.insert(after.end(), {unittab[u].x, unittab[u].y});
          moved += after != before;
        } else {
          // Paused, every square query walks the unit table.
          pauseliveindex();
          moveloners(p);
          resumeliveindex();
        }
        outcome[indexed] = lonersoutcome();
        TearDown();
      }
      EXPECT_EQ(outcome[0], outcome[1]);
    }
  }
  // Most seeds move somebody, so the comparison is not of idle worlds.
  EXPECT_GE(moved, 12);
}

}  // namespace
