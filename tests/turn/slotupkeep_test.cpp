// The upkeep that follows a slot's turn.
#include "turn/slotupkeep.h"

#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "classes/shoplist.h"
#include "runtime/rng.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t APE = 1900, GIANT = 1901, PLAIN = 1902;

class SlotUpkeep : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    if (monlast < PLAIN) monlast = PLAIN;
    plaintemplate(APE, "Test Ape");
    plaintemplate(GIANT, "Test Giant");
    plaintemplate(PLAIN, "Test Plain");
    montab[GIANT].spec |= SPEC_SIZE2X2;
  }
};

TEST_F(SlotUpkeep, MonthsSinceOwnedAdvanceUpToAHundred) {
  struct agocase {
    int8_t before;
    bool owned;
    int8_t after;
  };
  const agocase cases[] = {{0, false, 1}, {99, false, 100}, {100, false, 100}, {-1, false, -1}, {57, true, 0},
                           {-1, true, 0}};
  for (const agocase &c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.before} << (c.owned ? " owned" : ""));
    squares[3][4].ownedago[2] = c.before;
    squares[3][4].owner = static_cast<int8_t>(c.owned ? 2 : PL_INDEPENDENTS);
    advanceownedago(2);
    EXPECT_EQ(squares[3][4].ownedago[2], c.after);
  }
}

TEST_F(SlotUpkeep, MonkeyCloaksCoverAsManyAsTheirValue) {
  struct cloakcase {
    const char *what;
    int32_t value;
    int32_t others;  // plain units of the owner on the square
    int32_t cloaked; // of the others
  };
  const cloakcase cases[] = {{"value 1 cloaks itself only", 1, 3, 0},
                             {"value 3 cloaks two more", 3, 3, 2},
                             {"value 9 cloaks everyone there", 9, 3, 3}};
  for (const cloakcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setmonability(APE, FX_MONKEYCLOAK, c.value);
    const int32_t ape = putunit(5, 5, 1, APE);
    int32_t n = 0;
    std::vector<int32_t> others;
    for (int32_t i = 0; i < c.others; i++) others.push_back(putunit(5, 5, 1, PLAIN));
    const int32_t stranger = putunit(5, 5, 2, PLAIN);
    const int32_t away = putunit(6, 5, 1, PLAIN);
    monkeycloaks(1);
    EXPECT_TRUE(unittab[ape].flags2 & BONUS_MONKEYCLOAK);
    for (int32_t o : others) n += (unittab[o].flags2 & BONUS_MONKEYCLOAK) ? 1 : 0;
    EXPECT_EQ(n, c.cloaked);
    EXPECT_FALSE(unittab[stranger].flags2 & BONUS_MONKEYCLOAK);
    EXPECT_FALSE(unittab[away].flags2 & BONUS_MONKEYCLOAK);
    TearDown();
  }
}

TEST_F(SlotUpkeep, TwoSquareUnitsAndVanaraAreNeverCloaked) {
  setmonability(APE, FX_MONKEYCLOAK, 9);
  setmonability(GIANT, FX_MONKEYCLOAK, 9);
  const int32_t giant = putunit(5, 5, 1, GIANT);
  const int32_t archer = putunit(5, 5, 1, tmpl("Vanara Archer"));
  const int32_t ape = putunit(5, 5, 1, APE);
  monkeycloaks(1);
  EXPECT_FALSE(unittab[giant].flags2 & BONUS_MONKEYCLOAK);
  EXPECT_FALSE(unittab[archer].flags2 & BONUS_MONKEYCLOAK);
  EXPECT_TRUE(unittab[ape].flags2 & BONUS_MONKEYCLOAK);
  // A cloak of an earlier turn does not outlive its giver.
  setmonability(APE, FX_MONKEYCLOAK, 0);
  setmonability(GIANT, FX_MONKEYCLOAK, 0);
  monkeycloaks(1);
  EXPECT_FALSE(unittab[ape].flags2 & BONUS_MONKEYCLOAK);
}

TEST_F(SlotUpkeep, AMarkedUnitOutsideHadesStaysAndLosesTheMark) {
  const int32_t u = putunit(7, 8, 1, PLAIN);
  const int32_t cnr = putcom(9, 8, 1, PLAIN);
  const int32_t other = putunit(7, 8, 2, PLAIN);
  unittab[u].flags2 |= BONUS_LEAVESHADES;
  unittab[comtab[cnr].unr].flags2 |= BONUS_LEAVESHADES;
  unittab[other].flags2 |= BONUS_LEAVESHADES;
  returnfromhades(1);
  EXPECT_EQ(unittab[u].x, 7);
  EXPECT_EQ(unittab[u].y, 8);
  EXPECT_FALSE(unittab[u].flags2 & BONUS_LEAVESHADES);
  EXPECT_EQ(unittab[comtab[cnr].unr].x, 9);
  EXPECT_FALSE(unittab[comtab[cnr].unr].flags2 & BONUS_LEAVESHADES);
  EXPECT_TRUE(unittab[other].flags2 & BONUS_LEAVESHADES);
}

TEST_F(SlotUpkeep, StandingOrdersBuyWhileTheyMay) {
  struct ordercase {
    const char *what;
    int32_t flags;
    int32_t gold;
    int32_t bought;
    int32_t goldleft;
  };
  const ordercase cases[] = {{"the square recruits once a month", 0, 35, 1, 25},
                             {"a repeatable entry buys while the gold lasts", SHOPFLAG_KEEPSRECRUITING, 35, 3, 5},
                             {"too little gold buys nothing", SHOPFLAG_KEEPSRECRUITING, 9, 0, 9}};
  // The shop and the orders are the player's; other tests find them as they were.
  const player saved = playertab[1];
  for (const ordercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    constexpr int32_t p = 1, x = 5, y = 5;
    squares[x][y].terrain = 9;  // a City
    squares[x][y].owner = p;
    squares[x][y].spec &= ~SQ_PURCHASE;
    player &pl = playertab[p];
    for (int32_t i = 0; i < AUTORECORDERS; i++) {
      pl.autorecsq[i][0] = pl.autorecsq[i][1] = 0;
      pl.autorecentry[i] = 0;
    }
    pl.autorecsq[17][0] = x;
    pl.autorecsq[17][1] = y;
    pl.autorecentry[17] = PLAIN;
    pl.nshop = 0;
    pl.shopmnr[0] = PLAIN;
    pl.shopnbr[0] = 1;
    for (int32_t k = 0; k < NCOSTKINDS; k++) pl.shopcost[0][k] = 0;
    pl.shopcost[0][0] = 10;
    pl.shopflags[0] = c.flags;
    pl.shopterr[0] = 0;
    pl.shoptext[0][0] = 0;
    pl.shopname[0][0] = 0;
    for (int32_t k = 0; k < STOCKKINDS; k++) pl.res[k] = 0;
    pl.res[0] = c.gold;
    seedrnd(3);
    autorecruit(p);
    EXPECT_EQ(countmonunits(x, y, PLAIN, p), c.bought);
    EXPECT_EQ(pl.res[0], c.goldleft);
    TearDown();
  }
  playertab[1] = saved;
}

}  // namespace
