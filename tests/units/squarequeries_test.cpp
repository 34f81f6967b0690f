// Queries about the units on a square and the friendly locations of players.
#include "units/squarequeries.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// A plain template has 10 hit points, BIG gets 30 and SPY 99. The spy is the heaviest on purpose:
// if its SPEC_NOCOMBAT were not honoured, it would win the comparisons below.
constexpr int32_t BODY = 1900;
constexpr int32_t BIG = 1901;
constexpr int32_t SPY = 1902;

class Sqqueries : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = SPY;
    plaintemplate(BODY, "Test Body");
    plaintemplate(BIG, "Test Big");
    montab[BIG].hp = 30;
    plaintemplate(SPY, "Test Spy");
    montab[SPY].spec = SPEC_NOCOMBAT;
    montab[SPY].hp = 99;
    // -1 stands for no home. The arrays are global, so they are cleared before a test and again in
    // TearDown, and a home set by one test does not reach the next.
    homex.fill(-1);
    homey.fill(-1);
  }
  void TearDown() override {
    homex.fill(-1);
    homey.fill(-1);
    unitworld::TearDown();
  }
};
using SqqueriesDeath = Sqqueries;

}  // namespace

// Owners are compared by the sum of their hit points: two bodies make 20 and lose to one BIG with
// 30. In the row where spies add nothing, players 3 and 4 tie at 10 and the lower number wins,
// while a counted spy would lift player 4 to 109.
TEST_F(Sqqueries, TheStrongestOwnerOfASquare) {
  const struct {
    const char *what;
    std::initializer_list<std::pair<int32_t, int32_t>> units;  // owner, template
    int32_t strongest;
  } cases[] = {
      {"nobody", {}, -1},
      {"only spies", {{3, SPY}, {4, SPY}}, -1},
      {"only player 31", {{PL_TERRAIN, BIG}}, -1},
      {"more hit points win", {{3, BODY}, {3, BODY}, {4, BIG}}, 4},
      {"a tie goes to the lower number", {{7, BODY}, {7, BODY}, {5, BODY}, {5, BODY}}, 5},
      {"spies add nothing", {{3, BODY}, {4, BODY}, {4, SPY}}, 3},
      {"the independents", {{24, BIG}, {2, BODY}}, 24},
      {"the empire", {{30, BODY}}, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The world is set up afresh for each row, since units left from the row before would still
    // stand on (4, 4) and join the sums.
    SetUp();
    for (const auto &[owner, mnr] : c.units) putunit(4, 4, owner, mnr);
    EXPECT_EQ(strongestowner(4, 4), c.strongest);
  }
  SetUp();
  // A unit with 0 hit points no longer counts. Alive, player 6 would win with 30 against 10; dead,
  // it leaves the square to player 8 and its own sum is 0.
  const int32_t dead = putunit(4, 4, 6, BIG);
  putunit(4, 4, 8, BODY);
  unittab[dead].hp = 0;
  EXPECT_EQ(strongestowner(4, 4), 8);
  EXPECT_EQ(ownermaxhp(8, 4, 4), 10);
  EXPECT_EQ(ownermaxhp(6, 4, 4), 0);
  EXPECT_EQ(ownermaxhp(-1, 4, 4), 0);
}

// Spies do count here, so player 1 has two units. For -1 the sum is 2 + 1 = 3, and the terrain
// player's unit shows up only when that player is asked for by number. The unit on (2, 3) must not
// leak in.
TEST_F(Sqqueries, CountsOfUnitsOnASquare) {
  putunit(2, 2, 1, BODY);
  putunit(2, 2, 1, SPY);
  putunit(2, 2, 3, BODY);
  putunit(2, 2, PL_TERRAIN, BODY);
  putunit(2, 3, 1, BODY);
  EXPECT_EQ(countsqunits(1, 2, 2), 2);
  EXPECT_EQ(countsqunits(-1, 2, 2), 3);  // player 31 is never counted
  EXPECT_EQ(countsqunits(PL_TERRAIN, 2, 2), 1);
  EXPECT_EQ(countsqunits(2, 2, 2), 0);
}

TEST_F(Sqqueries, EveryoneStationed) {
  // An empty square passes because no unit there contradicts the claim, while a square off the map
  // gives 0.
  EXPECT_EQ(allunitsstationed(5, 5), 1);  // nobody there
  montab[BIG].move = MV_STATIONARY;
  putunit(5, 5, 24, BIG);
  EXPECT_EQ(allunitsstationed(5, 5), 1);
  const int32_t u = putunit(5, 5, 24, BODY);
  EXPECT_EQ(allunitsstationed(5, 5), 0);
  unittab[u].flags |= UST_ROOTED;  // held in place
  EXPECT_EQ(allunitsstationed(5, 5), 1);
  EXPECT_EQ(allunitsstationed(-1, 5), 0);
}

TEST_F(SqqueriesDeath, AStationTestOfAUnitWithoutTemplateIsFatal) {
  const int32_t u = putunit(5, 5, 24, BODY);
  unittab[u].mnr = -1;
  EXPECT_DEATH(allunitsstationed(5, 5), "isst");
}

// Only units without a commander are summed, whoever owns them: c and its follower drop out, a and
// b remain. The hit points passed on are the current ones, so b is scored at 7 and not at its
// template's 30.
TEST_F(Sqqueries, TheStrengthOfUnledUnits) {
  const int32_t c = putcom(6, 6, 0, BIG);
  putunit(6, 6, 0, BIG, c);
  const int32_t a = putunit(6, 6, 0, BODY);
  const int32_t b = putunit(6, 6, 2, BIG);
  unittab[b].hp = 7;
  putunit(6, 7, 0, BODY);
  // The stale 99 shows that the call sets unledcount itself and does not add to it. An empty
  // square must bring it back to 0 as well.
  unledcount = 99;
  EXPECT_EQ(unledstrength(6, 6), unitstrength(a, -1, unittab[a].hp) + unitstrength(b, -1, 7));
  EXPECT_EQ(unledcount, 2);
  EXPECT_EQ(unledstrength(9, 9), 0);
  EXPECT_EQ(unledcount, 0);
  EXPECT_EQ(unledstrength(-1, 9), 0);
}

TEST_F(SqqueriesDeath, AFollowerOfNoCommanderIsFatalInTheStrengthSum) {
  const int32_t u = putunit(6, 6, 0, BODY);
  setunitfol(u, MAXCOMS);
  EXPECT_DEATH(unledstrength(6, 6), "gfol");
}

TEST_F(Sqqueries, RandomUnitsOfATemplate) {
  EXPECT_EQ(randomunitofmon(-1, BODY), -1);
  const int32_t a = putunit(3, 3, 1, BODY);
  putunit(planes[1].x0 + 3, 25, 1, BODY);  // below plane 1: in no plane
  // With a single candidate the answer needs no random draw, so the generator's state must be the
  // same after the call.
  const randstate before = rndstate();
  EXPECT_EQ(randomunitofmon(-1, BODY), a);
  EXPECT_EQ(drawssince(before), 0);
  const int32_t b = putunit(3, 4, 2, BODY);
  putunit(3, 4, 2, BIG);
  EXPECT_EQ(randomunitofmon(2, BODY), b);
  EXPECT_EQ(randomunitofmon(1, -1), a);
  bool seen[2] = {};
  // Each pass must return a or b, and the comparison serves as the index: 0 for a, 1 for b. Forty
  // passes leave hardly a chance that one of two evenly drawn units never turns up.
  for (int32_t k = 0; k < 40; k++) {
    const int32_t u = randomunitofmon(-1, BODY);
    ASSERT_TRUE(u == a || u == b);
    seen[u == b] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// The last two arguments are an inclusive range for the ability's value: 9 is accepted by 5 to 9,
// while 4 is not. Name, owner and range must all hold for the same unit. The ranges are chosen to
// leave one candidate at most, so the results do not depend on chance.
TEST_F(Sqqueries, RandomNamedUnitsInARange) {
  const int32_t a = putunit(3, 3, 1, BODY);
  const int32_t b = putunit(3, 3, 1, BIG);
  setextraability(a, 160, 4);
  setextraability(b, 160, 9);
  EXPECT_EQ(randomnamedunitinrange(-1, "Test Big", 0, 0, 0), b);
  EXPECT_EQ(randomnamedunitinrange(-1, "test big", 0, 0, 0), -1);  // exact names
  EXPECT_EQ(randomnamedunitinrange(-1, "", 160, 3, 5), a);
  EXPECT_EQ(randomnamedunitinrange(1, "", 160, 5, 9), b);
  EXPECT_EQ(randomnamedunitinrange(1, "Test Body", 160, 5, 9), -1);
  EXPECT_EQ(randomnamedunitinrange(2, "", 0, 0, 0), -1);
}

TEST_F(Sqqueries, AFriendlyLocationAtHome) {
  int32_t x = 0, y = 0;
  homex[3] = 7;
  homey[3] = 8;
  squares[7][8].owner = 3;
  const randstate before = rndstate();
  // An owned home answers at once, without a draw. An invalid player fails and gets -1 in both
  // coordinates, unlike a search that runs out of tries.
  EXPECT_EQ(getfriendlylocation(3, 1, 0, 0, -1, -1, -1, -1, x, y), 1);
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(getfriendlylocation(-1, 1, 0, 0, -1, -1, -1, -1, x, y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST_F(Sqqueries, AFriendlyLocationThePlayerSees) {
  // Only (10, 10) is seen; the tries draw until they meet it.
  squares[10][10].known[2] = 2;
  int32_t x, y;
  EXPECT_EQ(getfriendlylocation(2, 1, 0, 0, -1, -1, -1, -1, x, y), 1);  // no home: a random square
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  const struct {
    const char *what;
    void (*spoil)();
  } spoilers[] = {
      {"owned by another", [] { squares[10][10].owner = 5; }},
      {"water", [] { squares[10][10].terrain = TERR_SEA; }},
      {"flooded", [] { squares[10][10].spec |= SQ_FLOODED; }},
      {"void", [] { squares[10][10].terrain = TERR_VOID; }},
      {"a battle", [] { squnits[10][10] = -1; }},
      {"another's army", [] { putunit(10, 10, 4, BODY); }},
  };
  // Two squares are seen and the first is spoiled in one way per row, so the search has to settle
  // on (11, 10). Both have y = 10, which is why x alone tells them apart.
  for (const auto &s : spoilers) {
    SCOPED_TRACE(s.what);
    SetUp();
    squares[10][10].known[2] = 2;
    squares[11][10].known[2] = 2;
    s.spoil();
    EXPECT_EQ(getfriendlylocation(2, 0, 0, 0, -1, -1, -1, -1, x, y), 1);
    EXPECT_EQ(x, 11);
  }
}

TEST_F(Sqqueries, AFriendlyLocationWithFlagsAndTerrains) {
  int32_t x, y;
  squares[10][10].known[2] = 2;
  squares[11][10].known[2] = 2;
  squares[12][10].known[2] = 2;
  squares[12][10].spec |= SQ_STARTAREA | SQ_ACTIVE;
  squares[11][10].terrain = TERR_FOREST;
  EXPECT_EQ(getfriendlylocation(2, 0, 0, SQ_STARTAREA, -1, -1, -1, -1, x, y), 1);
  EXPECT_EQ(x, 12);
  // The four terrain arguments are alternatives, and one match in whatever position is enough. The
  // other three numbers here match no square of the test.
  EXPECT_EQ(getfriendlylocation(2, 0, 0, 0, 99, 98, TERR_FOREST, 97, x, y), 1);
  EXPECT_EQ(x, 11);
  putunit(11, 10, 2, BODY);
  EXPECT_EQ(getfriendlylocation(2, 0, 0, 0, TERR_FOREST, -1, -1, -1, x, y), 1);  // its own army may stand there
  EXPECT_EQ(x, 11);
  EXPECT_EQ(getfriendlylocation(2, 0, 1, 0, TERR_FOREST, TERR_PLAIN, -1, -1, x, y), 1);  // but not when empty is asked
  EXPECT_NE(x, 11);
}

TEST_F(Sqqueries, AFriendlyLocationUnseenAfterEnoughTries) {
  // Nothing is seen: the search takes an unseen square once the seen tries are used up.
  int32_t x, y;
  // The bounds keep the result off the border: on the 40 x 30 map x lies in 1 to 38 and y in 1 to
  // 28.
  EXPECT_EQ(getfriendlylocation(2, 0, 0, 0, -1, -1, -1, -1, x, y), 1);
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 39);
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 29);
}

TEST_F(Sqqueries, AFriendlyLocationCanFail) {
  paint(0, 0, 40, 30, TERR_SEA);
  int32_t x, y;
  // The failure message is expected with debuglevel at 1. The level is global, so it goes back to
  // 0 afterwards.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(getfriendlylocation(2, 0, 0, 0, -1, -1, -1, -1, x, y), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getfriendlylocation failed\n");
  debuglevel = 0;
  EXPECT_GT(x, 0);  // the last square drawn
  EXPECT_LT(x, 39);
}
