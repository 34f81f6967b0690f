// The start of a slot's turn: incomes by controller and AI level, the trade
// orders and the tithe of El.
#include "turn/startofturn.h"

#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/resources.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/vision.h"

namespace {

constexpr int32_t LORD = 1900, HERBALIST = 1901;
constexpr int32_t FX_USESHERBS = 505;
constexpr int16_t FARM = 5, VILLAGE = 18;

class StartOfTurn : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = HERBALIST;
    plaintemplate(LORD, "Test Lord");
    plaintemplate(HERBALIST, "Test Herbalist");
    setmonability(HERBALIST, FX_USESHERBS, 1);
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playertab[p].ailevel = 2;
      playertab[p].trademode = 0;
      playertab[p].tradelevel = 1;
      playertab[p].pflags = 0;
      memset(playertab[p].res, 0, sizeof playertab[p].res);
    }
    resetincomecache();
    gameturn = 0;
    season = 1;
    bumperharvest = droughtleft = eviltimesleft = fungusyear = elementalleft = 0;
    eltithe = 0;
    deletemsgs(-1);
  }
  void TearDown() override {
    gameturn = -1;
    season = 0;
    eltithe = 0;
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

void own(int32_t p, int32_t x, int32_t y, int16_t t) {
  paint(x, y, 1, 1, t);
  setsqowner(x, y, p);
}

TEST_F(StartOfTurn, IncomesByControllerAndLevel) {
  const struct {
    const char *name;
    int16_t ctrl, level;
    bool herbs;
    int32_t goldpct, herbspct;
  } cases[] = {
      {"a human", CTRL_HUMAN, 2, false, 100, 0},
      {"a human using herbs", CTRL_HUMAN, 2, true, 100, 100},
      {"level 1", CTRL_AI, 1, false, 75, 0},
      {"level 1 using herbs", CTRL_AI, 1, true, 75, 75},
      {"level 2 using herbs", CTRL_AI, 2, true, 100, 100},
      {"level 7", CTRL_AI, 7, false, 233, 0},
      {"level 7 using herbs", CTRL_AI, 7, true, 200, 266},
      {"level 10", CTRL_AI, 10, false, 400, 0},
      {"level 10 using herbs", CTRL_AI, 10, true, 325, 475},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const int32_t p = 3;
    controller[p] = c.ctrl;
    playertab[p].ailevel = c.level;
    for (int32_t x = 0; x < 3; x++) own(p, 10 + x, 5, VILLAGE);
    for (int32_t x = 0; x < 3; x++) own(p, 10 + x, 6, FARM);
    putcom(10, 5, p, c.herbs ? HERBALIST : LORD);
    const int32_t gold = goldincome(p, nullptr, 0), herbs = herbsincome(p);
    const int32_t trade = tradeincome(p);
    ASSERT_GT(gold, 0);
    ASSERT_EQ(herbs, c.herbs ? 3 : 0);
    beforeturn(p, 0);
    EXPECT_EQ(playertab[p].res[RES_GOLD], (c.goldpct * gold + 50) / 100);
    EXPECT_EQ(playertab[p].res[RES_HERBS], (c.herbspct * herbs + 50) / 100);
    EXPECT_EQ(playertab[p].res[RES_TRADE], (c.goldpct * trade + 50) / 100);
  }
}

TEST_F(StartOfTurn, ThreeAtThreeQuartersGivesTwo) {
  controller[3] = CTRL_AI;
  playertab[3].ailevel = 1;
  for (int32_t x = 0; x < 3; x++) own(3, 10 + x, 6, FARM);
  putcom(10, 6, 3, HERBALIST);
  ASSERT_EQ(herbsincome(3), 3);
  beforeturn(3, 0);
  EXPECT_EQ(playertab[3].res[RES_HERBS], 2);
}

TEST_F(StartOfTurn, TradeOrders) {
  const struct {
    const char *name;
    int16_t type, level;
    int32_t trade, gold, kind, stock;
    int32_t wantgold, wantstock, wanttrade;
  } cases[] = {
      {"buying iron", 1, 1, 5, 100, RES_IRON, 0, 95, 5, 0},
      {"buying iron with too little gold", 1, 1, 5, 3, RES_IRON, 0, 0, 3, 2},
      {"buying iron without gold", 1, 1, 5, 0, RES_IRON, 0, 0, 0, 5},
      {"buying iron at overprice: twice the goods at four times the gold", 1, 2, 5, 100, RES_IRON, 0, 80, 10, 0},
      {"selling herbs", 8, 1, 5, 0, RES_HERBS, 7, 3, 0, 0},
      {"selling herbs at underprice: four times the goods, the gold at half price", 8, 2, 5, 0, RES_HERBS, 150, 8, 110, 0},
      {"selling relics", 22, 1, 3, 0, RES_RELICS, 4, 3, 3, 2},
      {"buying sacrifices", 3, 1, 4, 100, RES_SACRIFICES, 0, 96, 2, 2},
      {"no trade", 0, 1, 5, 100, RES_IRON, 0, 100, 0, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    player &pl = playertab[3];
    memset(pl.res, 0, sizeof pl.res);
    pl.trademode = c.type;
    pl.tradelevel = c.level;
    pl.res[RES_TRADE] = c.trade;
    pl.res[RES_GOLD] = c.gold;
    pl.res[c.kind] = c.stock;
    trade(3);
    EXPECT_EQ(pl.res[RES_GOLD], c.wantgold);
    EXPECT_EQ(pl.res[c.kind], c.wantstock);
    EXPECT_EQ(pl.res[RES_TRADE], c.wanttrade);
  }
}

TEST_F(StartOfTurn, TradeInGems) {
  player &pl = playertab[3];
  pl.trademode = TRADE_BUYGEMS;
  pl.res[RES_TRADE] = 4;
  pl.res[RES_GOLD] = 100;
  trade(3);
  EXPECT_EQ(pl.res[RES_GOLD], 96);
  int32_t kinds = 0, total = 0;
  for (int32_t k = RES_RUBIES; k <= RES_EMERALDS; k++) {
    kinds += pl.res[k] > 0;
    total += pl.res[k];
  }
  EXPECT_EQ(kinds, 1);
  EXPECT_EQ(total, 2);

  memset(pl.res, 0, sizeof pl.res);
  pl.trademode = TRADE_SELLGEMS;
  pl.res[RES_TRADE] = 6;
  pl.res[RES_RUBIES] = 1;
  pl.res[RES_SAPPHIRES] = 1;
  pl.res[RES_DIAMONDS] = 5;
  trade(3);
  EXPECT_EQ(pl.res[RES_GOLD], 6);
  EXPECT_EQ(pl.res[RES_RUBIES], 0);
  EXPECT_EQ(pl.res[RES_SAPPHIRES], 0);
  EXPECT_EQ(pl.res[RES_DIAMONDS], 4);
  EXPECT_EQ(pl.res[RES_TRADE], 3);
}

// The dead that the lifeforce's desolation raises stand among the player's
// units when the gold of the same start of turn is summed.
TEST_F(StartOfTurn, TheDeadRaisedByDesolationCountForTheGold) {
  constexpr int32_t USESLIFEFORCE = 548, CITY = 9, PYRAMID = 256;
  const int32_t ghoul = tmpl("Ghoul");
  setmonability(ghoul, fxid("gold"), 7);
  setmonability(LORD, USESLIFEFORCE, 1);
  const int32_t p = 3;
  controller[p] = CTRL_AI;
  paint(8, 8, 5, 5, CITY);
  own(p, 10, 10, PYRAMID);
  own(p, 14, 10, VILLAGE);
  putcom(14, 10, p, LORD);
  const int32_t before = goldincome(p, nullptr, 0);
  seedrnd(7);
  beforeturn(p, 0);
  int32_t ghouls = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr == ghoul && unittab[u].owner == p) ghouls++;
  ASSERT_GT(ghouls, 0);
  EXPECT_EQ(goldincome(p, nullptr, 0), before + 7 * ghouls);
  EXPECT_EQ(playertab[p].res[RES_GOLD], before + 7 * ghouls);
}

TEST_F(StartOfTurn, TheTitheOfElSparesTheCelestials) {
  for (int32_t p : {28, 29}) {
    SCOPED_TRACE(p);
    eltithe = 0;
    controller[p] = CTRL_SPECIAL;
    own(p, 20, p - 20, VILLAGE);
    squares[20][p - 20].spec |= SQ_EL;
    int32_t tithe = 0;
    goldincome(p, &tithe, 0);
    ASSERT_GT(tithe, 0);
    beforeturn(p, 0);
    EXPECT_EQ(eltithe, p == 29 ? 0 : tithe);
    EXPECT_EQ(playertab[p].res[RES_GOLD], 0);
  }
}

// The start of a turn marks again the squares that enchantments lie on, and
// a player's turn rebuilds its shop; a special owner has none.
TEST_F(StartOfTurn, EnchantmentMarksAndTheShopAreRebuilt) {
  // A classless computer player's shop is built anew with the ship alone.
  const struct {
    const char *name;
    int32_t p;
    int16_t ctrl;
    int32_t nshop;
  } cases[] = {{"a computer player", 3, CTRL_AI, 0}, {"a special owner", 28, CTRL_SPECIAL, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    controller[c.p] = c.ctrl;
    squares[7][7].spec |= SQ_ENCHANTED;  // a mark without an enchantment
    putench(5, c.p, 8, 8);
    squares[8][8].spec &= ~SQ_ENCHANTED;  // an enchantment without its mark
    playertab[c.p].nshop = 4;
    beforeturn(c.p, 0);
    EXPECT_EQ(squares[7][7].spec & SQ_ENCHANTED, 0u);
    EXPECT_EQ(squares[8][8].spec & SQ_ENCHANTED, SQ_ENCHANTED);
    EXPECT_EQ(playertab[c.p].nshop, c.nshop);
  }
}

// Computer and special players learn every end of a portal whose positive
// end they see in view; ends they know already keep what they know, and a
// human player learns nothing.
TEST_F(StartOfTurn, SeenPortalsTeachWhereTheyLead) {
  struct end {
    int32_t x, y;
    int16_t portal;
    int8_t known;   // before the turn
    int8_t learnt;  // after a computer or special player's turn
  };
  const end ends[] = {
      // Seen in view: the far ends of either sign become known.
      {2, 2, 5, KNOWN_INVIEW, KNOWN_INVIEW},
      {30, 20, -5, KNOWN_NEVER, KNOWN_REMEMBERED},
      {31, 21, 5, KNOWN_NEVER, KNOWN_REMEMBERED},
      {32, 22, 5, KNOWN_REMEMBERED, KNOWN_REMEMBERED},
      // Seen by magic, the largest number.
      {3, 3, INT16_MAX, KNOWN_MAGICAL, KNOWN_MAGICAL},
      {33, 23, -INT16_MAX, KNOWN_NEVER, KNOWN_REMEMBERED},
      // Only remembered: nothing learnt.
      {4, 4, 6, KNOWN_REMEMBERED, KNOWN_REMEMBERED},
      {34, 24, 6, KNOWN_NEVER, KNOWN_NEVER},
      // A negative end in view teaches nothing, nor does the lowest number.
      {5, 5, -7, KNOWN_INVIEW, KNOWN_INVIEW},
      {35, 25, 7, KNOWN_NEVER, KNOWN_NEVER},
      {6, 6, INT16_MIN, KNOWN_INVIEW, KNOWN_INVIEW},
      {36, 26, INT16_MIN, KNOWN_NEVER, KNOWN_NEVER},
  };
  const struct {
    const char *name;
    int32_t p;
    int16_t ctrl;
    bool learns;
  } players[] = {{"a computer player", 3, CTRL_AI, true},
                 {"a special owner", 28, CTRL_SPECIAL, true},
                 {"a human player", 1, CTRL_HUMAN, false}};
  for (const auto &pl : players) {
    SCOPED_TRACE(pl.name);
    TearDown();
    SetUp();
    controller[pl.p] = pl.ctrl;
    for (const end &e : ends) {
      squares[e.x][e.y].portal = e.portal;
      squares[e.x][e.y].known[pl.p] = e.known;
    }
    beforeturn(pl.p, 0);
    for (const end &e : ends) {
      // The turn's own look around may forget what is out of view; what
      // was never known stays so unless learnt.
      if (e.known != KNOWN_NEVER) continue;
      SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
      EXPECT_EQ(squares[e.x][e.y].known[pl.p], pl.learns ? e.learnt : KNOWN_NEVER);
    }
  }
}

TEST_F(StartOfTurn, BadSlotsAndLevelsAreFatal) {
  EXPECT_DEATH(beforeturn(32, 0), "bt: bad p");
  controller[3] = CTRL_AI;
  playertab[3].ailevel = 0;
  EXPECT_DEATH(beforeturn(3, 0), "bt bad ail");
  playertab[3].ailevel = 11;
  EXPECT_DEATH(beforeturn(3, 0), "bt bad ail");
}

}  // namespace
