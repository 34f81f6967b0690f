// The 19 resource kinds a price names: reading them, testing a price, paying
// and adding them (gems by random kinds, units by killing them on the square)
// and the cached monthly incomes.
#include <array>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/resources.h"
#include "magic/ritualcosts.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t P = 3, OTHER = 4;
constexpr int32_t GOBLIN = 10, EXPENDABLE = 11, KOBOLD = 12, BOTH = 13, PLAIN = 14, SAGE = 15;
constexpr int16_t VILLAGE = 18;
// Marks a row that leaves squnits as it is. The value must differ from -1, 0 and 1, which rows use
// as real overrides.
constexpr int16_t NOOVERRIDE = -99;

class Resources : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(GOBLIN, "Test Goblin");
    setmonability(GOBLIN, FX_GOBLIN, 1);
    plaintemplate(EXPENDABLE, "Test Expendable");
    setmonability(EXPENDABLE, FX_EXPENDABLE, 1);
    plaintemplate(KOBOLD, "Test Kobold");
    setmonability(KOBOLD, FX_KOBOLD, 1);
    plaintemplate(BOTH, "Test Kobold Expendable");
    setmonability(BOTH, FX_KOBOLD, 1);
    setmonability(BOTH, FX_EXPENDABLE, 1);
    plaintemplate(PLAIN, "Test Plain");
    plaintemplate(SAGE, "Test Sage");
    setmonability(SAGE, 518, 1);  // gathers gems
    ally(P, OTHER);  // sharing a square without a battle
    // Each kind gets its own amount, starting with 10 gold, so reading a wrong kind shows in the
    // result. The gems are then set apart to 2, 0, 3 and 1, which makes 6 of any kind.
    for (int32_t k = 0; k < STOCKKINDS; k++) playertab[P].res[k] = 10 + k;
    setgems({2, 0, 3, 1});
  }
  // Relies on the four gem kinds lying next to each other from RES_RUBIES on, as does gems().
  static void setgems(std::array<int32_t, GEMKINDS> g) {
    for (int32_t k = 0; k < GEMKINDS; k++) playertab[P].res[RES_RUBIES + k] = g[k];
  }
  static std::array<int32_t, GEMKINDS> gems() {
    std::array<int32_t, GEMKINDS> g;
    for (int32_t k = 0; k < GEMKINDS; k++) g[k] = playertab[P].res[RES_RUBIES + k];
    return g;
  }
  // On (5, 5): the player's two goblins, one expendable unit, two kobolds,
  // one unit that is both and one of neither; a dead goblin; another
  // player's goblin and kobold. On (6, 5) one more goblin of the player.
  static void army() {
    for (int32_t m : {GOBLIN, GOBLIN, EXPENDABLE, KOBOLD, KOBOLD, BOTH, PLAIN}) putunit(5, 5, P, m);
    // Only hp is changed, so the dead goblin keeps its slot and its square. A count that forgot to
    // test hp would find three goblins instead of two.
    unittab[putunit(5, 5, P, GOBLIN)].hp = 0;
    putunit(5, 5, OTHER, GOBLIN);
    putunit(5, 5, OTHER, KOBOLD);
    putunit(6, 5, P, GOBLIN);
  }
  static void clearunits() {
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
  }
};

TEST_F(Resources, WhatAPlayerCanSpend) {
  army();
  // The expendables are one expendable unit, two kobolds and the unit that is both, which counts
  // once: 4. A squnits of 0 is believed although units stand there, while -1 has them counted one
  // by one. getresource is given no square, so it answers 0 for units.
  const struct {
    const char *what;
    int32_t p, kind, x, y;
    int16_t squnits;
    int32_t amount, stock;  // resourceamount, getresource
  } cases[] = {
      {"gold", P, RES_GOLD, -1, -1, NOOVERRIDE, 10, 10},
      {"lifeforce", P, RES_LIFEFORCE, -1, -1, NOOVERRIDE, 23, 23},
      {"rubies", P, RES_RUBIES, -1, -1, NOOVERRIDE, 2, 2},
      {"gems of any kind", P, RES_ANYGEMS, -1, -1, NOOVERRIDE, 6, 6},
      {"expendable units and kobolds", P, RES_EXPENDABLES, 5, 5, NOOVERRIDE, 4, 0},
      {"goblins", P, RES_GOBLINS, 5, 5, NOOVERRIDE, 2, 0},
      {"another player's goblins", OTHER, RES_GOBLINS, 5, 5, NOOVERRIDE, 1, 0},
      {"goblins while a battle is pending", P, RES_GOBLINS, 5, 5, -1, 2, 0},
      {"a square counted empty", P, RES_GOBLINS, 5, 5, 0, 0, 0},
      {"an empty square", P, RES_EXPENDABLES, 7, 7, NOOVERRIDE, 0, 0},
      {"units anywhere are not on a square", P, RES_GOBLINS, -1, -1, NOOVERRIDE, 0, 0},
      {"west of the world", P, RES_GOBLINS, -1, 5, NOOVERRIDE, 0, 0},
      {"east of the scanned world", P, RES_GOBLINS, scanwidth, 5, NOOVERRIDE, 0, 0},
      {"south of the world", P, RES_GOBLINS, 5, worldh, NOOVERRIDE, 0, 0},
      {"humanoid corpses", P, RES_HUMANOIDCORPSES, 5, 5, NOOVERRIDE, 0, 0},
      {"corpses", P, RES_CORPSES, 5, 5, NOOVERRIDE, 0, 0},
      {"no kind 19", P, NCOSTKINDS, 5, 5, NOOVERRIDE, 0, 0},
      {"no kind -1", P, -1, 5, 5, NOOVERRIDE, 0, 0},
      {"slot 32", MAXPLAYERS, RES_GOLD, -1, -1, NOOVERRIDE, 0, 0},
      {"slot -1", -1, RES_GOLD, -1, -1, NOOVERRIDE, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one army, so the true count is kept and put back after each of them.
    const int16_t counted = squnits[5][5];
    if (c.squnits != NOOVERRIDE) squnits[5][5] = c.squnits;
    EXPECT_EQ(resourceamount(c.p, c.kind, c.x, c.y), c.amount);
    EXPECT_EQ(getresource(c.p, c.kind), c.stock);
    squnits[5][5] = counted;
  }
}

TEST_F(Resources, WhetherAPriceCanBePaid) {
  army();
  // A price of zero or less can be paid without a square, even in corpses, but the slot is tested
  // first: slot 32 fails even for nothing. A positive number of units is also held against
  // squnits, so with 1 recorded two goblins are refused although both are there. The -1 of a
  // pending battle sets no such limit.
  const struct {
    const char *what;
    int32_t p, kind, n, x, y;
    int16_t squnits;
    int32_t has;
  } cases[] = {
      {"nothing, anywhere", P, RES_GOBLINS, 0, -1, -1, NOOVERRIDE, 1},
      {"nothing of a corpse kind", P, RES_CORPSES, -3, 5, 5, NOOVERRIDE, 1},
      {"a goblin without a square", P, RES_GOBLINS, 1, -1, -1, NOOVERRIDE, 0},
      {"all the gold", P, RES_GOLD, 10, -1, -1, NOOVERRIDE, 1},
      {"more than the gold", P, RES_GOLD, 11, -1, -1, NOOVERRIDE, 0},
      {"all the gems", P, RES_ANYGEMS, 6, -1, -1, NOOVERRIDE, 1},
      {"more than the gems", P, RES_ANYGEMS, 7, -1, -1, NOOVERRIDE, 0},
      {"all the expendables", P, RES_EXPENDABLES, 4, 5, 5, NOOVERRIDE, 1},
      {"more than the expendables", P, RES_EXPENDABLES, 5, 5, 5, NOOVERRIDE, 0},
      {"both goblins", P, RES_GOBLINS, 2, 5, 5, NOOVERRIDE, 1},
      {"a square counting fewer units", P, RES_GOBLINS, 2, 5, 5, 1, 0},
      {"a pending battle", P, RES_GOBLINS, 2, 5, 5, -1, 1},
      {"a pending battle, too few goblins", P, RES_GOBLINS, 3, 5, 5, -1, 0},
      {"off the scanned world", P, RES_GOBLINS, 1, scanwidth, 5, NOOVERRIDE, 0},
      {"humanoid corpses", P, RES_HUMANOIDCORPSES, 1, 5, 5, NOOVERRIDE, 0},
      {"slot 32", MAXPLAYERS, RES_GOLD, 1, -1, -1, NOOVERRIDE, 0},
      {"slot 32, nothing", MAXPLAYERS, RES_GOLD, 0, -1, -1, NOOVERRIDE, 0},
      {"slot -1", -1, RES_GOLD, 1, -1, -1, NOOVERRIDE, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t counted = squnits[5][5];
    if (c.squnits != NOOVERRIDE) squnits[5][5] = c.squnits;
    EXPECT_EQ(hasresource(c.p, c.kind, c.n, c.x, c.y), c.has);
    squnits[5][5] = counted;
  }
}

TEST_F(Resources, StocksChangeAndStayAtZeroOrAbove) {
  army();
  // Stocks stop at both ends: 30 - 50 leaves 0, and INT32_MAX - 1 + 5 leaves INT32_MAX.
  const struct {
    const char *what;
    int32_t p, kind, n, x, y;
    int32_t before, after;  // of the kind's stock, or of gold for the other kinds
  } cases[] = {
      {"gold paid beyond the stock", P, RES_GOLD, -50, -1, -1, 30, 0},
      {"gold added", P, RES_GOLD, 5, -1, -1, 30, 35},
      {"all the lifeforce", P, RES_LIFEFORCE, -5, -1, -1, 5, 0},
      {"a stock does not wrap", P, RES_IRON, 5, -1, -1, INT32_MAX - 1, INT32_MAX},
      {"at a square the same", P, RES_TRADE, -3, 5, 5, 4, 1},
      {"humanoid corpses", P, RES_HUMANOIDCORPSES, -1, 5, 5, 30, 30},
      {"corpses", P, RES_CORPSES, -1, 5, 5, 30, 30},
      {"no kind 19", P, NCOSTKINDS, -1, 5, 5, 30, 30},
      {"slot 32", MAXPLAYERS, RES_GOLD, 5, -1, -1, 30, 30},
      {"slot -1", -1, RES_GOLD, 5, -1, -1, 30, 30},
  };
  for (const auto &c : cases) {
    for (bool atsquare : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (atsquare ? " (addresourceat)" : " (addresource)"));
      // Kinds without a stock of their own have the gold watched instead, so a stray write there
      // is noticed. The 7 given to the other player serves the same end for a wrong slot.
      const int32_t stock = c.kind >= 0 && c.kind < STOCKKINDS ? c.kind : RES_GOLD;
      playertab[P].res[stock] = c.before;
      playertab[OTHER].res[stock] = 7;
      // None of these rows may draw a random number or cost a unit, so both are noted before the
      // call and compared after it.
      const randstate before = rndstate();
      const int32_t units = countwithability(-1, -1, -1, FX_GOBLIN);
      if (atsquare) addresourceat(c.p, c.kind, c.n, c.x, c.y);
      else addresource(c.p, c.kind, c.n);
      EXPECT_EQ(playertab[P].res[stock], c.after);
      EXPECT_EQ(playertab[OTHER].res[stock], 7);
      EXPECT_EQ(drawssince(before), 0);
      EXPECT_EQ(countwithability(-1, -1, -1, FX_GOBLIN), units);
    }
  }
}

// The gems after a payment or a gift of n, and the picks it takes: each pick
// is a random gem kind; a payment stops when paid or after 5,000 picks.
std::array<int32_t, GEMKINDS> paygems(std::array<int32_t, GEMKINDS> g, int32_t n, int32_t &picks) {
  picks = 0;
  if (n > 0) {
    for (; picks < n; picks++) g[rnd(4)]++;
    return g;
  }
  // A pick that hits an empty kind uses up a draw but pays nothing. When more is owed than there
  // is, the search runs on to the limit: five asked of three gems takes all three and ends at
  // 5,000 picks.
  while (n < 0 && picks < 5000) {
    const int32_t k = rnd(4);
    picks++;
    if (g[k] > 0) {
      g[k]--;
      n++;
    }
  }
  return g;
}

TEST_F(Resources, GemsOfAnyKindByRandomKinds) {
  using gemset = std::array<int32_t, GEMKINDS>;
  // The number of picks is known in advance for gifts, one per gem, and for prices that cannot be
  // met. Where enough gems exist it depends on how often an empty kind is hit, so only the sum is
  // fixed.
  const struct {
    const char *what;
    gemset before;
    int32_t n;
    int32_t sum, picks;  // the gems after and the picks; -1 where the draws decide
  } cases[] = {
      {"three given", {2, 0, 3, 1}, 3, 9, 3},
      {"five asked of three", {2, 0, 0, 1}, -5, 0, 5000},
      {"none to pay with", {0, 0, 0, 0}, -2, 0, 5000},
      {"two of many rubies", {5, 0, 0, 0}, -2, 3, -1},
      {"one of each", {1, 1, 1, 1}, -4, 0, -1},
      {"nothing", {2, 0, 3, 1}, 0, 6, 0},
  };
  for (const auto &c : cases) {
    for (bool atsquare : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (atsquare ? " at a square" : ""));
      setgems(c.before);
      seedrnd(4242);
      const randstate before = rndstate();
      int32_t picks;
      const gemset expected = paygems(c.before, c.n, picks);
      // paygems has used up draws to work out the expected gems. Setting the state back lets the
      // tested code make the same draws, so the results agree only if it picks in the same order.
      setrndstate(before);
      if (atsquare) addresourceat(P, RES_ANYGEMS, c.n, 5, 5);
      else addresource(P, RES_ANYGEMS, c.n);
      EXPECT_EQ(gems(), expected);
      EXPECT_EQ(getresource(P, RES_ANYGEMS), c.sum);
      EXPECT_EQ(drawssince(before), picks);  // one draw a pick
      if (c.picks >= 0) {
        EXPECT_EQ(picks, c.picks);
      }
    }
  }
}

TEST_F(Resources, UnitsOnTheSquarePayByDying) {
  // Each digit is one unit, 1 for alive. Three expendables take the third unit, the true
  // expendable, and then the first two kobolds: 0001111111. Asking for nine takes all five on the
  // square and spares the goblins, the plain unit and the kobold next door.
  const struct {
    const char *what;
    int32_t kind, n, x, y;
    int16_t squnits;
    const char *alive;  // the units in the order they are made below
  } cases[] = {
      {"the expendable unit first, then kobolds", RES_EXPENDABLES, -3, 5, 5, NOOVERRIDE, "0001111111"},
      {"all the expendables and more", RES_EXPENDABLES, -9, 5, 5, NOOVERRIDE, "0000011111"},
      {"one goblin", RES_GOBLINS, -1, 5, 5, NOOVERRIDE, "1111110111"},
      {"goblins during a pending battle", RES_GOBLINS, -5, 5, 5, -1, "1111110011"},
      {"a gift of units does nothing", RES_EXPENDABLES, 3, 5, 5, NOOVERRIDE, "1111111111"},
      {"nothing without a square", RES_EXPENDABLES, -3, -1, -1, NOOVERRIDE, "1111111111"},
      {"nothing without a column", RES_GOBLINS, -3, -1, 5, NOOVERRIDE, "1111111111"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clearunits();
    // The player's kobold, kobold, expendable unit, kobold, kobold, a unit of
    // neither kind and two goblins on (5, 5); another player's goblin there;
    // the player's kobold on (6, 5).
    std::vector<int32_t> us;
    for (int32_t m : {KOBOLD, KOBOLD, EXPENDABLE, KOBOLD, KOBOLD, PLAIN, GOBLIN, GOBLIN})
      us.push_back(putunit(5, 5, P, m));
    us.push_back(putunit(5, 5, OTHER, GOBLIN));
    us.push_back(putunit(6, 5, P, KOBOLD));
    // Set after the units are placed, so that placing them cannot change the value under test.
    if (c.squnits != NOOVERRIDE) squnits[5][5] = c.squnits;
    addresourceat(P, c.kind, c.n, c.x, c.y);
    std::string alive;
    for (int32_t u : us) alive += unittab[u].hp > 0 ? '1' : '0';
    EXPECT_EQ(alive, c.alive);
    // The deaths must not disturb the override: a square marked -1 for a pending battle still
    // reads -1 after its goblins have paid.
    if (c.squnits != NOOVERRIDE) {
      EXPECT_EQ(squnits[5][5], c.squnits);
    }
  }
}

TEST_F(Resources, IncomesAreComputedOnceAndKeptUntilReset) {
  // Two villages side by side, of which the player owns only the first for now. Taking the second
  // later raises the true income while the cached one stays.
  paint(3, 3, 2, 1, VILLAGE);
  squares[3][3].owner = P;
  const int32_t gold = goldincome(P, nullptr, 0);
  ASSERT_GT(gold, 0);
  resetincomecache();
  EXPECT_EQ(playerincome(P, RES_GOLD), gold);
  EXPECT_EQ(playertab[P].incomecache[RES_GOLD], gold);
  squares[4][3].owner = P;  // the income grows, the cache keeps the first answer
  ASSERT_GT(goldincome(P, nullptr, 0), gold);
  EXPECT_EQ(playerincome(P, RES_GOLD), gold);
  // A planted value no computation produced: getting 77 back shows that a filled cache is returned
  // as it is. After the reset, -1 marks each entry as not yet computed, and iron is worked out
  // anew.
  playertab[P].incomecache[RES_IRON] = 77;
  EXPECT_EQ(playerincome(P, RES_IRON), 77);
  resetincomecache();
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    for (int32_t k = 0; k < STOCKKINDS; k++) ASSERT_EQ(playertab[p].incomecache[k], -1) << p << " " << k;
  EXPECT_EQ(playerincome(P, RES_GOLD), goldincome(P, nullptr, 0));
  EXPECT_EQ(playerincome(P, RES_IRON), ironincome(P));
}

TEST_F(Resources, GemIncomeIsTheFourGemKinds) {
  // The sage gathers the gems, which lie on three owned villages and cover three of the four
  // kinds. The sum must be above zero, or the comparison would prove nothing.
  putcom(3, 3, P, SAGE);
  paint(3, 3, 3, 1, VILLAGE);
  for (int32_t x = 3; x < 6; x++) squares[x][3].owner = P;
  squares[3][3].gems[0] = 2;
  squares[4][3].gems[2] = 3;
  squares[5][3].gems[3] = 1;
  resetincomecache();
  int32_t sum = 0;
  for (int32_t k = 0; k < GEMKINDS; k++) sum += gemincome(k, P);
  ASSERT_GT(sum, 0);
  EXPECT_EQ(playerincome(P, RES_ANYGEMS), sum);
  // Asking for gems of any kind also fills the cache of each single kind, not just the sum.
  for (int32_t k = 0; k < GEMKINDS; k++) EXPECT_EQ(playertab[P].incomecache[RES_RUBIES + k], gemincome(k, P));
  // Corpses and units have no monthly income, and kinds or slots out of range must answer 0 as
  // well.
  const struct {
    int32_t p, kind;
  } none[] = {{P, RES_HUMANOIDCORPSES}, {P, RES_EXPENDABLES}, {P, RES_CORPSES}, {P, RES_GOBLINS},
              {P, NCOSTKINDS},          {P, -1},              {-1, RES_GOLD},   {MAXPLAYERS, RES_GOLD}};
  for (const auto &c : none) {
    SCOPED_TRACE(testing::Message() << "slot " << c.p << " kind " << c.kind);
    EXPECT_EQ(playerincome(c.p, c.kind), 0);
  }
}

}  // namespace
