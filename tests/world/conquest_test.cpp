// Conquest of squares: army owners, ownership and what changes hands with it.
#include "world/conquest.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t BODY = 1900;
constexpr int32_t BIG = 1901;
constexpr int32_t SPY = 1902;
constexpr int16_t VILLAGE = 18;

class Conquest : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = SPY;
    plaintemplate(BODY, "Test Body");
    plaintemplate(BIG, "Test Big");
    montab[BIG].hp = 40;
    plaintemplate(SPY, "Test Spy");
    montab[SPY].spec = SPEC_NOCOMBAT;
    makeitem(1, {});
    itemtab[1].type = IT_MISC;
    makeitem(2, {});
    itemtab[2].type = IT_MISC;
    itemlast = 2;
    for (int16_t &c : controller) c = CTRL_AI;
    paint(5, 5, 1, 1, VILLAGE);
    debuglevel = 0;
  }
  void TearDown() override {
    itemlast = -1;
    debuglevel = 0;
    unitworld::TearDown();
  }
};

// The units on (5, 5), each (owner, template), and the square settled.
void armies(std::initializer_list<std::pair<int32_t, int32_t>> units) {
  // The units join those already on the square, since nothing is cleared. checkconqsq runs once
  // after the last of them, so it judges the armies together and not in order of arrival.
  for (const auto &[owner, mnr] : units) putunit(5, 5, owner, mnr);
  checkconqsq(5, 5);
}

// Adds up matching slots over the whole unit table without looking at hp, so an item handed out
// twice shows as 2.
int32_t carried(int32_t item) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    for (int16_t i : unittab[u].items) n += i == item;
  return n;
}

}  // namespace

TEST_F(Conquest, WhoHoldsTheSquareAfterwards) {
  const struct {
    const char *what;
    int16_t terrain;
    int8_t owner;
    std::initializer_list<std::pair<int32_t, int32_t>> units;
    // The two can differ: 3's army on the plain of its ally 1 leaves the owner 1 but makes the
    // defender 3. A defender of -1 means that no army holds the square, as when only a spy stands
    // there.
    int32_t newowner, defender;
  } cases[] = {
      {"an army takes a village", VILLAGE, PL_INDEPENDENTS, {{2, BODY}}, 2, 2},
      {"an enemy takes it", VILLAGE, 1, {{4, BODY}}, 4, 4},
      {"the owner keeps it while it is there", VILLAGE, 1, {{1, BODY}, {3, BIG}}, 1, 1},
      {"an ally takes it when the owner is gone", VILLAGE, 1, {{3, BODY}}, 3, 3},
      {"an ally keeps its plain", TERR_PLAIN, 1, {{3, BODY}}, 1, 3},
      {"a plain is not worth owning", TERR_PLAIN, PL_INDEPENDENTS, {{2, BODY}}, PL_INDEPENDENTS, 2},
      {"an enemy's plain falls to nobody", TERR_PLAIN, 1, {{4, BODY}}, PL_INDEPENDENTS, 4},
      {"spies take nothing", VILLAGE, 1, {{4, SPY}}, 1, -1},
      {"a battle decides first", VILLAGE, PL_INDEPENDENTS, {{2, BODY}, {4, BODY}}, PL_INDEPENDENTS, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Runs the set-up again for each case, so that units and owners of one case do not reach the
    // next. The case's alliance, terrain and owner are therefore set after it.
    SetUp();
    ally(1, 3);
    paint(5, 5, 1, 1, c.terrain);
    squares[5][5].owner = c.owner;
    armies(c.units);
    EXPECT_EQ(squares[5][5].owner, c.newowner);
    EXPECT_EQ(squares[5][5].defender, c.defender);
  }
}

TEST_F(Conquest, TheStrongestArmyBecomesTheArmyOwner) {
  ally(1, 3);
  armies({{3, BODY}});
  squares[5][5].defender = 9;  // stale: not allied with the strongest
  checkconqsq(5, 5);
  EXPECT_EQ(squares[5][5].defender, 3);
  putunit(5, 5, 1, BIG);
  checkconqsq(5, 5);
  EXPECT_EQ(squares[5][5].defender, 3);  // an ally's bigger army leaves it
  EXPECT_EQ(squares[5][5].owner, 3);
}

TEST_F(Conquest, OnlySquaresWithUnitsInsideTheWorldAreSettled) {
  squares[5][5].owner = 1;
  squnits[5][5] = 0;
  checkconqsq(5, 5);
  EXPECT_EQ(squares[5][5].owner, 1);
  checkconqsq(-1, 5);
  checkconqsq(5, 999);
}

TEST_F(Conquest, ADormantPlayerWakesWhenItLosesASquare) {
  squares[5][5].owner = 6;
  controller[6] = CTRL_DORMANT;
  conqsq(5, 5, 6);
  EXPECT_EQ(controller[6], CTRL_DORMANT);  // its own army: nothing lost
  conqsq(5, 5, PL_INDEPENDENTS);
  EXPECT_EQ(controller[6], CTRL_DORMANT);  // the independents wake nobody
  // The call before conquered the village for the independents. Player 6 must own it again, or 2's
  // conquest would be no loss to 6.
  squares[5][5].owner = 6;
  conqsq(5, 5, 2);
  EXPECT_EQ(controller[6], CTRL_AI);
  EXPECT_EQ(squares[5][5].owner, 2);
}

TEST_F(Conquest, ASquareNobodyWantsIsLeftAlone) {
  paint(5, 5, 1, 1, TERR_PLAIN);
  squares[5][5].spec = SQ_COLDBASE;
  // At level 2 conqsq prints its steps, and the captured text shows that it turned back early. The
  // level returns to 0 before the checks, so the later calls print nothing extra.
  debuglevel = 2;
  testing::internal::CaptureStdout();
  conqsq(5, 5, 3);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(log, "conqsq Plain[5,5] by 3\nconqsq - not necessary\n");
  EXPECT_EQ(squares[5][5].defender, -1);
  // A flag or an item makes it worth the visit.
  squares[5][5].spec = SQ_COLDBASE | SQ_HOLD;
  conqsq(5, 5, 3);
  EXPECT_EQ(squares[5][5].defender, 3);
  EXPECT_EQ(squares[5][5].spec, SQ_COLDBASE);  // the hold flag is cleared
  EXPECT_EQ(squares[5][5].owner, PL_INDEPENDENTS);
}

TEST_F(Conquest, ConqueringForNobody) {
  squares[5][5].owner = 2;
  squares[5][5].defender = 2;
  // Here -1 stands for no conqueror: the village falls to the independents and loses its defender.
  conqsq(5, 5, -1);
  EXPECT_EQ(squares[5][5].owner, PL_INDEPENDENTS);
  EXPECT_EQ(squares[5][5].defender, -1);
  conqsq(-5, 5, 2);
  // 32 is refused as a player, so the village keeps its owner, whereas 2 would have taken it.
  conqsq(5, 5, 32);
  EXPECT_EQ(squares[5][5].owner, PL_INDEPENDENTS);
}

TEST_F(Conquest, ItemsOnTheSquareAreFoundOnce) {
  sqitems[5][5][0] = 1;
  sqitems[5][5][1] = 2;
  armies({{2, BODY}});
  EXPECT_EQ(carried(1), 1);
  EXPECT_EQ(carried(2), 1);
  EXPECT_EQ(sqitems[5][5][0], -1);
  // A second conquest finds the slots emptied, so each count stays at 1 instead of rising to 2.
  conqsq(5, 5, 2);
  EXPECT_EQ(carried(1), 1);
  EXPECT_EQ(carried(2), 1);
}

TEST_F(Conquest, TheIndependentsFindNoItems) {
  sqitems[5][5][0] = 1;
  armies({{PL_INDEPENDENTS, BODY}});
  EXPECT_EQ(carried(1), 0);
  EXPECT_EQ(sqitems[5][5][0], 1);
}

TEST_F(Conquest, TheEnemiesEnchantmentsFall) {
  ally(2, 3);
  const int32_t enemy = putench(7, 4, 5, 5);
  const int32_t friendly = putench(7, 3, 5, 5);
  const int32_t elsewhere = putench(7, 4, 6, 5);
  // A value other than -1 in each cache makes the reset visible. Player 17 has no part in this
  // conquest, so its -1 shows that outsiders' caches are dropped too.
  for (player &p : playertab) p.incomecache[0] = 10;
  squares[5][5].spec |= SQ_HOLD;
  conqsq(5, 5, 2);
  EXPECT_EQ(enchs[enemy].type, 0);
  EXPECT_EQ(enchs[friendly].type, 7);
  EXPECT_EQ(enchs[elsewhere].type, 7);
  EXPECT_TRUE(squares[5][5].spec & SQ_ENCHANTED);
  EXPECT_FALSE(squares[5][5].spec & SQ_HOLD);
  EXPECT_EQ(playertab[2].incomecache[0], -1);
  EXPECT_EQ(playertab[17].incomecache[0], -1);
  // Once the last one falls, the square is no longer enchanted.
  ally(2, 2);
  // Puts 3 on a team other than 2's, so its enchantment now counts as an enemy's. Player 2 already
  // holds the square, and conquering it again still fells the enchantment.
  playertab[3].team = 103;
  conqsq(5, 5, 2);
  EXPECT_EQ(enchs[friendly].type, 0);
  EXPECT_FALSE(squares[5][5].spec & SQ_ENCHANTED);
}
