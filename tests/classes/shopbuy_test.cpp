// Buying from the shop: whether an entry can be bought on a square and why
// not, creating and converting the units bought, the marks a purchase leaves,
// and the pick among same-named templates.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "runtime/rng.h"
#include "shopworld.h"
#include "units/combat.h"
#include "units/finders.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"

namespace {

// Exercises canbuyshopentry and buyshopentry on a shop with a single entry, and randomvariant on
// its own. Tests write entry 0 straight into playertab, adjust its price, stock, terrain or
// conversion text, and read the outcome back from the unit, commander and square tables. The check
// and the purchase are separate: the first returns a BUY_ code, while the second neither takes the
// gold nor insists that the first said BUY_OK. These tables are shared, so loops over cases
// rebuild the world before each one.
constexpr int32_t P = SHOPPLAYER;
// VariantsShareTheirName overwrites the rows from TROOP upwards, and its last case lists the rows
// 10 to 19 as plain numbers, so moving TROOP means changing that list too.
constexpr int32_t TROOP = 10, RAW = 11, GOBLIN = 12, BETTER = 13;
// A shopterr of -93 refuses CASTLE and accepts PORT; the harbour cases depend on this difference.
constexpr int16_t CASTLE = 22, PORT = 79;
constexpr int32_t X = 5, Y = 5;
constexpr int32_t CELESTIALX = 45;  // a square of the fixture's second plane

class Shopbuy : public shopworld {
 protected:
  void SetUp() override {
    shopworld::SetUp();
    plaintemplate(TROOP, "Shop Troop");
    plaintemplate(RAW, "Shop Raw");
    plaintemplate(GOBLIN, "Shop Goblin");
    // Lets this unit count towards a price of kind 18, which is met by units on the square and not
    // by a stored resource.
    setmonability(GOBLIN, FX_GOBLIN, 1);
    plaintemplate(BETTER, "Shop Better");
    // Differs from the maximum of 10 that the conversion tests assume for RAW, so keeping the
    // damage can be told from keeping the hit points.
    montab[BETTER].hp = 30;
    ownsquare(P, X, Y, CASTLE);
  }
  // Entry 0 of the shop: n units of a template at a gold price.
  static player &entry(int32_t mnr, int32_t nbr, int32_t gold) {
    player &pl = playertab[P];
    // nshop is the index of the last entry, not a count: 0 means one entry, and entry 1 is already
    // out of range.
    pl.nshop = 0;
    memset(pl.shopcost[0], 0, sizeof pl.shopcost[0]);
    pl.shopmnr[0] = mnr;
    pl.shopnbr[0] = nbr;
    pl.shopcost[0][RES_GOLD] = gold;
    pl.shopflags[0] = 0;
    pl.shopterr[0] = 0;
    // A text put in shopname makes the purchase a commander of that name; one in shoptext makes it
    // convert units of that template name instead of creating new ones.
    pl.shopname[0][0] = pl.shoptext[0][0] = 0;
    return pl;
  }
};

TEST_F(Shopbuy, TheAnswersOfTheTest) {
  struct buycase {
    const char *label;
    std::function<void(player &)> setup;
    // With x and y at -1 only price and stock are judged, so an entry with terrain -93 still
    // passes.
    int32_t slot, n, x, y;
    int32_t answer;
  };
  auto none = [](player &) {};
  const buycase cases[] = {
      {"payable", [](player &pl) { pl.res[RES_GOLD] = 50; }, P, 0, X, Y, BUY_OK},
      {"gold short", [](player &pl) { pl.res[RES_GOLD] = 49; }, P, 0, X, Y, BUY_PRICE},
      {"negative slot", none, -1, 0, X, Y, BUY_BADENTRY},
      {"slot past the last", none, MAXPLAYERS, 0, X, Y, BUY_BADENTRY},
      {"negative entry", none, P, -1, X, Y, BUY_BADENTRY},
      {"last month's entry", none, P, 1, X, Y, BUY_BADENTRY},
      {"entry past the shop", none, P, MAXSHOPENTRIES, X, Y, BUY_BADENTRY},
      {"humanoid corpses", [](player &pl) { pl.shopcost[0][14] = 1; }, P, 0, X, Y, BUY_PRICE},
      {"corpses", [](player &pl) { pl.shopcost[0][17] = 1; }, P, 0, X, Y, BUY_PRICE},
      {"gems of three kinds",
       [](player &pl) {
         // Kind 15 is paid from several gem resources together: 1 + 1 + 1 covers a price of 3, but
         // not the 4 of the next case.
         pl.shopcost[0][15] = 3;
         pl.res[RES_RUBIES] = pl.res[RES_RUBIES + 1] = pl.res[RES_EMERALDS] = 1;
       },
       P, 0, X, Y, BUY_OK},
      {"gems short",
       [](player &pl) {
         pl.shopcost[0][15] = 4;
         pl.res[RES_RUBIES] = pl.res[RES_RUBIES + 1] = pl.res[RES_EMERALDS] = 1;
       },
       P, 0, X, Y, BUY_PRICE},
      {"goblins on the square",
       [](player &pl) {
         pl.shopcost[0][18] = 1;
         putunit(X, Y, P, GOBLIN);
       },
       P, 0, X, Y, BUY_OK},
      {"no goblins", [](player &pl) { pl.shopcost[0][18] = 1; }, P, 0, X, Y, BUY_PRICE},
      {"iron short", [](player &pl) { pl.shopcost[0][RES_IRON] = 1; }, P, 0, X, Y, BUY_PRICE},
      {"used up", [](player &pl) { pl.shopnbr[0] = 0; }, P, 0, X, Y, BUY_USEDUP},
      {"used up and unpaid",
       [](player &pl) {
         // Both faults are present, stock 0 and a price of 51 against 50 gold; the expected
         // BUY_PRICE fixes that price is judged before stock.
         pl.shopnbr[0] = 0;
         pl.shopcost[0][RES_GOLD] = 51;
       },
       P, 0, X, Y, BUY_PRICE},
      {"prices only", [](player &pl) { pl.shopterr[0] = -93; }, P, 0, -1, -1, BUY_OK},
      {"prices only, used up", [](player &pl) { pl.shopnbr[0] = 0; }, P, 0, -1, -1, BUY_USEDUP},
      {"not a harbour", [](player &pl) { pl.shopterr[0] = -93; }, P, 0, X, Y, BUY_TERRAIN},
      {"a harbour",
       [](player &pl) {
         pl.shopterr[0] = -93;
         ownsquare(P, X, Y, PORT);
       },
       P, 0, X, Y, BUY_OK},
      {"another plane", none, P, 0, CELESTIALX, Y, BUY_PLANE},
      {"the class's start plane", [](player &) { shopclass({{235, 1}}); }, P, 0, CELESTIALX, Y, BUY_OK},
      {"the first plane, whatever the start plane", [](player &) { shopclass({{235, 1}}); }, P, 0, X, Y, BUY_OK},
      {"a requirement leaves the plane free", [](player &pl) { pl.shopterr[0] = -105; }, P, 0, CELESTIALX, Y, BUY_OK},
      {"nothing to convert", [](player &pl) { strcpy(pl.shoptext[0], "Shop Raw"); }, P, 0, X, Y,
       BUY_NOTHINGTOCONVERT},
      {"fewer to convert",
       [](player &pl) {
         // The entry sells 2 and only one unit stands here; that gets its own answer, apart from
         // having none at all.
         strcpy(pl.shoptext[0], "Shop Raw");
         putunit(X, Y, P, RAW);
       },
       P, 0, X, Y, BUY_FEWERTOCONVERT},
      {"enough to convert",
       [](player &pl) {
         strcpy(pl.shoptext[0], "Shop Raw");
         for (int32_t i = 0; i < 2; i++) putunit(X, Y, P, RAW);
       },
       P, 0, X, Y, BUY_OK},
      {"conversion on another plane",
       [](player &pl) {
         // The same square answers BUY_PLANE for a plain entry; with units to convert, the plane
         // is no obstacle.
         strcpy(pl.shoptext[0], "Shop Raw");
         for (int32_t i = 0; i < 2; i++) putunit(CELESTIALX, Y, P, RAW);
       },
       P, 0, CELESTIALX, Y, BUY_OK},
      {"someone else's units to convert",
       [](player &pl) {
         strcpy(pl.shoptext[0], "Shop Raw");
         putunit(X, Y, P + 1, RAW);
       },
       P, 0, X, Y, BUY_NOTHINGTOCONVERT},
  };
  for (const buycase &c : cases) {
    SCOPED_TRACE(c.label);
    // The framework has already run SetUp once and will run TearDown after the loop, so calling
    // them in this order keeps the pairs matched. Without it, units, terrain and the class set by
    // one case would leak into the next.
    TearDown();
    SetUp();
    player &pl = entry(TROOP, 2, 50);
    pl.res[RES_GOLD] = 50;
    // Runs after the entry and the 50 gold are in place, so a case can override either.
    c.setup(pl);
    EXPECT_EQ(canbuyshopentry(c.slot, c.n, c.x, c.y), c.answer);
  }
}

TEST_F(Shopbuy, TroopsAreCreatedAndTheSquareMarked) {
  entry(TROOP, 3, 10);
  buyshopentry(P, 0, X, Y);
  EXPECT_EQ(countmonstersat(P, X, Y, "Shop Troop"), 3);
  EXPECT_EQ(squnits[X][Y], 3);
  EXPECT_TRUE(squares[X][Y].spec & SQ_PURCHASE);
  EXPECT_EQ(playertab[P].shopnbr[0], 3) << "an entry for more purchases stays";
  EXPECT_EQ(playertab[P].res[RES_GOLD], 0) << "the caller pays";
}

TEST_F(Shopbuy, OneOffEntriesAreUsedUpAndHiredOnesLeaveTheSquareFree) {
  player &pl = entry(TROOP, 2, 0);
  // The one-off flag drops the stock to 0 after the purchase, and the other flag keeps SQ_PURCHASE
  // off the square.
  pl.shopflags[0] = SHOPFLAG_ONEOFF | SHOPFLAG_KEEPSRECRUITING;
  buyshopentry(P, 0, X, Y);
  EXPECT_EQ(countmonstersat(P, X, Y, "Shop Troop"), 2);
  EXPECT_EQ(pl.shopnbr[0], 0);
  EXPECT_EQ(canbuyshopentry(P, 0, X, Y), BUY_USEDUP);
  EXPECT_FALSE(squares[X][Y].spec & SQ_PURCHASE);
  // With the stock at 0 a second call adds no units, so the count stays at 2.
  buyshopentry(P, 0, X, Y);
  EXPECT_EQ(countmonstersat(P, X, Y, "Shop Troop"), 2);
}

TEST_F(Shopbuy, CommandersAreNamed) {
  player &pl = entry(TROOP, 1, 0);
  strcpy(pl.shopname[0], "Aldric");
  buyshopentry(P, 0, X, Y);
  const int32_t c = findcom(P, X, Y, "Aldric");
  // A negative index means no commander was found; stopping here keeps it from indexing comtab.
  ASSERT_GE(c, 0);
  EXPECT_EQ(unittab[comtab[c].unr].mnr, TROOP);
}

TEST_F(Shopbuy, ConversionsKeepTheDamage) {
  player &pl = entry(BETTER, 4, 0);
  strcpy(pl.shoptext[0], "Shop Raw");
  const int32_t a = putunit(X, Y, P, RAW), b = putunit(X, Y, P, RAW);
  unittab[a].hp = 7;
  unittab[b].hp = 1;
  // The purchase still goes ahead after this answer and converts what there is: four rounds, two
  // units, so two rounds do nothing.
  ASSERT_EQ(canbuyshopentry(P, 0, X, Y), BUY_FEWERTOCONVERT);
  buyshopentry(P, 0, X, Y);
  EXPECT_EQ(unittab[a].mnr, BETTER);
  EXPECT_EQ(unittab[b].mnr, BETTER);
  // RAW had 7 of 10 hit points, so the 3 lost are taken off the new template's maximum; the other
  // unit had 1 and lost 9.
  EXPECT_EQ(unittab[a].hp, getmaxhp(a) - 3);
  EXPECT_EQ(unittab[b].hp, getmaxhp(b) - 9);
  EXPECT_EQ(squnits[X][Y], 2) << "the rounds without a unit make nothing";
}

TEST_F(Shopbuy, AConvertedUnitRisesToCommand) {
  player &pl = entry(BETTER, 1, 0);
  strcpy(pl.shoptext[0], "Shop Raw");
  strcpy(pl.shopname[0], "Berthold");
  const int32_t leader = putcom(X, Y, P, TROOP);
  const int32_t u = putunit(X, Y, P, RAW, leader);
  unittab[u].hp = 4;
  // Remembers the last unit slot, so the loop at the end can check that whatever was added behind
  // it is no longer alive.
  const int32_t before = unitlast;
  buyshopentry(P, 0, X, Y);
  const int32_t c = findcom(P, X, Y, "Berthold");
  ASSERT_GE(c, 0);
  EXPECT_EQ(comtab[c].unr, u);
  EXPECT_EQ(unittab[u].mnr, BETTER);
  // The unit followed the other commander; once it commands, that tie must be cut.
  EXPECT_EQ(unittab[u].fol, FOL_NONE);
  EXPECT_EQ(unittab[u].hp, getmaxhp(u) - 6);
  EXPECT_EQ(squnits[X][Y], 2) << "the commander's own unit was given up";
  for (int32_t v = before + 1; v <= unitlast; v++) EXPECT_LE(unittab[v].hp, 0) << v;
}

// The converted unit already has a commander record, which must go on pointing to the same unit,
// with no second unit left on the square.
TEST_F(Shopbuy, AConvertedCommanderKeepsCommanding) {
  player &pl = entry(BETTER, 1, 0);
  strcpy(pl.shoptext[0], "Shop Raw");
  strcpy(pl.shopname[0], "Berthold");
  const int32_t c = putcom(X, Y, P, RAW);
  const int32_t u = comtab[c].unr;
  unittab[u].hp = 1;
  buyshopentry(P, 0, X, Y);
  EXPECT_EQ(comtab[c].unr, u);
  EXPECT_EQ(unittab[u].mnr, BETTER);
  EXPECT_EQ(unittab[u].hp, getmaxhp(u) - 9);
  EXPECT_EQ(squnits[X][Y], 1);
}

TEST_F(Shopbuy, BadSlotsAndEntriesBuyNothing) {
  entry(TROOP, 2, 0);
  // Entry 1 looks complete, with a template and a stock of 5, but lies past nshop, so only the
  // range check can refuse it.
  playertab[P].shopmnr[1] = TROOP;
  playertab[P].shopnbr[1] = 5;  // last month's
  for (auto [slot, n] : {std::pair{P, 1}, {P, -1}, {P, MAXSHOPENTRIES}, {-1, 0}, {MAXPLAYERS, 0}}) {
    SCOPED_TRACE(std::to_string(slot) + " " + std::to_string(n));
    buyshopentry(slot, n, X, Y);
    EXPECT_EQ(squnits[X][Y], 0);
    EXPECT_FALSE(squares[X][Y].spec & SQ_PURCHASE);
  }
}

TEST_F(Shopbuy, VariantsShareTheirName) {
  struct variantcase {
    const char *label;
    int32_t rows;  // same-named rows from TROOP on
    std::set<int32_t> picks;
  };
  const variantcase cases[] = {
      {"a lone template", 1, {TROOP}},
      {"three variants", 3, {TROOP, TROOP + 1, TROOP + 2}},
      {"twelve, of which ten count", 12, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const variantcase &c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    for (int32_t m = TROOP; m < TROOP + c.rows; m++) plaintemplate(m, "Shop Variant");
    // The trailing space makes this a different name, so it ends the run and must not be picked.
    plaintemplate(TROOP + c.rows, "Shop Variant ");
    std::set<int32_t> picks;
    // With ten variants drawn evenly, the chance that 400 draws miss one is about 10 * 0.9^400,
    // far below one in a billion, so comparing whole sets is dependable.
    for (int32_t i = 0; i < 400; i++) picks.insert(randomvariant(TROOP));
    EXPECT_EQ(picks, c.picks);
  }
}

}  // namespace
