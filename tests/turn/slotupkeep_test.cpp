// The upkeep that follows a slot's turn.
#include "turn/slotupkeep.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "magic/ritualcosts.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t APE = 1900, GIANT = 1901, PLAIN = 1902, EXPENDABLE = 1903, KOBOLD = 1904, GOBLIN = 1905;

class SlotUpkeep : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // monlast is only ever raised here, so templates already in use above PLAIN stay within the
    // table.
    if (monlast < PLAIN) monlast = PLAIN;
    plaintemplate(APE, "Test Ape");
    plaintemplate(GIANT, "Test Giant");
    plaintemplate(PLAIN, "Test Plain");
    // Apart from its name, this bit is all that sets the giant off from the other plain templates,
    // so the cloak test can blame its size alone.
    montab[GIANT].spec |= SPEC_SIZE2X2;
  }
};

TEST_F(SlotUpkeep, MonthsSinceOwnedAdvanceUpToAHundred) {
  struct agocase {
    int8_t before;
    bool owned;
    int8_t after;
  };
  // A count of -1 means the slot has not owned the square, and it stays there until it does. Other
  // counts rise by one and stop at 100, while owning the square sets the count to 0 whatever it
  // was, as with 57 and -1.
  const agocase cases[] = {{0, false, 1}, {99, false, 100}, {100, false, 100}, {-1, false, -1}, {57, true, 0},
                           {-1, true, 0}};
  for (const agocase &c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.before} << (c.owned ? " owned" : ""));
    squares[3][4].ownedago[2] = c.before;
    setsqowner(3, 4, c.owned ? 2 : PL_INDEPENDENTS);
    advanceownedago(2);
    EXPECT_EQ(squares[3][4].ownedago[2], c.after);
  }
}

TEST_F(SlotUpkeep, MonthsSinceOwnedAdvanceOnEverySquareAsItsRecordSays) {
  // Every square of every plane drawn at random (a local generator, not the
  // game's), then each count checked against the rule read from the square
  // record itself, for the first, a middle and the last slot.
  for (const int32_t p : {0, 2, MAXPLAYERS - 1}) {
    SCOPED_TRACE(p);
    uint32_t r = static_cast<uint32_t>(p) + 7;
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // result is taken from the upper bits because the low bits of such a generator repeat quickly.
    auto draw = [&r](int32_t n) {
      r = r * 1103515245u + 12345u;
      return static_cast<int32_t>((r >> 16) % static_cast<uint32_t>(n));
    };
    // Static storage keeps a whole map of counts off the stack. Leftovers from the previous slot
    // do no harm, since each square within the world is written again before it is read.
    static int8_t before[MAPW][MAPH];
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        // About a quarter of the squares go to p and a quarter to the independents. The rest get a
        // random slot, which may be p again.
        const int32_t pick = draw(4);
        setsqowner(x, y, pick == 0 ? p : pick == 1 ? PL_INDEPENDENTS : draw(MAXPLAYERS));
        // The range is -2 to 100, so it covers counts below zero, the step up to the cap and the
        // cap itself.
        squares[x][y].ownedago[p] = static_cast<int8_t>(draw(103) - 2);
        before[x][y] = squares[x][y].ownedago[p];
      }
    advanceownedago(p);
    int32_t wrong = 0;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        // Ageing is applied first and ownership overrides it: 57 becomes 58, then 0 if p owns the
        // square. A negative count changes only through ownership.
        int8_t want = before[x][y];
        if (want >= 0 && want < OWNEDAGO_MAX) want++;
        if (squares[x][y].owner == p) want = 0;
        // Mismatches are totalled so that a broken rule gives one failure per slot instead of one
        // for each square.
        if (squares[x][y].ownedago[p] != want) wrong++;
      }
    EXPECT_EQ(wrong, 0);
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
    // Each case builds its own world by hand, in addition to the calls GoogleTest makes around the
    // test. SetUp and TearDown must therefore bear being run twice in a row.
    SetUp();
    // This has to follow SetUp, which writes the ape's template anew.
    setmonability(APE, FX_MONKEYCLOAK, c.value);
    const int32_t ape = putunit(5, 5, 1, APE);
    int32_t n = 0;
    std::vector<int32_t> others;
    for (int32_t i = 0; i < c.others; i++) others.push_back(putunit(5, 5, 1, PLAIN));
    // These two differ from the others only in owner and in square. With value 9 there is cloak to
    // spare, so they stay bare because of those differences and not for lack of room.
    const int32_t stranger = putunit(5, 5, 2, PLAIN);
    const int32_t away = putunit(6, 5, 1, PLAIN);
    monkeycloaks(1);
    EXPECT_TRUE(unittab[ape].flags2 & BONUS_MONKEYCLOAK);
    // Only the number of cloaked units is checked, not which of them were chosen. The ape uses up
    // one of its own value, so value 3 leaves two for the others.
    for (int32_t o : others) n += (unittab[o].flags2 & BONUS_MONKEYCLOAK) ? 1 : 0;
    EXPECT_EQ(n, c.cloaked);
    EXPECT_FALSE(unittab[stranger].flags2 & BONUS_MONKEYCLOAK);
    EXPECT_FALSE(unittab[away].flags2 & BONUS_MONKEYCLOAK);
    TearDown();
  }
}

TEST_F(SlotUpkeep, TwoSquareUnitsAndVanaraAreNeverCloaked) {
  setmonability(APE, FX_MONKEYCLOAK, 9);
  // Value 9 exceeds the three units on the square, so a missing cloak cannot come from the supply
  // running out. The giant gives a cloak too, yet gets none itself.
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
  // A loose unit and a commander are both marked, so each way of handling a mark is covered. The
  // third unit belongs to slot 2 and must keep its mark, because only slot 1 is processed.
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

// A standing order of player p for the shop's entry 0, which sells one PLAIN
// on the city (x, y) at the costs given, with nothing in stock.
void standingorder(int32_t p, int32_t x, int32_t y, int32_t flags,
                   std::initializer_list<std::pair<int32_t, int32_t>> costs) {
  squares[x][y].terrain = 9;  // a City
  squares[x][y].owner = static_cast<int8_t>(p);
  squares[x][y].spec &= ~SQ_PURCHASE;
  player &pl = playertab[p];
  // Blanking the other orders leaves number 17 as the only one. It sits behind empty entries, so
  // the search must pass over those instead of stopping at the first.
  for (int32_t i = 0; i < AUTORECORDERS; i++) {
    pl.autorecsq[i][0] = pl.autorecsq[i][1] = 0;
    pl.autorecentry[i] = 0;
  }
  pl.autorecsq[17][0] = static_cast<int16_t>(x);
  pl.autorecsq[17][1] = static_cast<int16_t>(y);
  // The order names the template to buy and not its position in the shop, which is 0.
  pl.autorecentry[17] = PLAIN;
  pl.nshop = 0;
  pl.shopmnr[0] = PLAIN;
  pl.shopnbr[0] = 1;
  // Kinds missing from the caller's list must cost nothing, or a price left from earlier could
  // block the purchase.
  for (int32_t k = 0; k < NCOSTKINDS; k++) pl.shopcost[0][k] = 0;
  for (const auto &[kind, n] : costs) pl.shopcost[0][kind] = n;
  pl.shopflags[0] = flags;
  pl.shopterr[0] = 0;
  pl.shoptext[0][0] = 0;
  pl.shopname[0][0] = 0;
  // The stock is emptied last, so callers have to hand out gold or gems after this function
  // returns.
  for (int32_t k = 0; k < STOCKKINDS; k++) pl.res[k] = 0;
}

TEST_F(SlotUpkeep, StandingOrdersBuyWhileTheyMay) {
  struct ordercase {
    const char *what;
    int32_t flags;
    int32_t gold;
    int32_t bought;
    int32_t goldleft;
  };
  // At 10 gold apiece, 35 gold buys three and leaves 5 if the entry repeats. Without the flag it
  // buys one and leaves 25, and 9 gold stays untouched.
  const ordercase cases[] = {{"the square recruits once a month", 0, 35, 1, 25},
                             {"a repeatable entry buys while the gold lasts", SHOPFLAG_KEEPSRECRUITING, 35, 3, 5},
                             {"too little gold buys nothing", SHOPFLAG_KEEPSRECRUITING, 9, 0, 9}};
  // The shop and the orders are the player's; other tests find them as they were.
  const player saved = playertab[1];
  for (const ordercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    constexpr int32_t p = 1, x = 5, y = 5;
    standingorder(p, x, y, c.flags, {{0, 10}});
    player &pl = playertab[p];
    pl.res[0] = c.gold;
    seedrnd(3);
    autorecruit(p);
    EXPECT_EQ(countmonunits(x, y, PLAIN, p), c.bought);
    EXPECT_EQ(pl.res[0], c.goldleft);
    TearDown();
  }
  // The checks in the loop do not abort the test, so the player is put back even when one of them
  // fails.
  playertab[1] = saved;
}

// Gems of any kind, expendable units (kobolds when those run out) and
// goblins on the square pay their part of the price.
TEST_F(SlotUpkeep, StandingOrdersPayInGemsAndUnits) {
  struct paycase {
    const char *what;
    int32_t kind;
    int32_t cost;
    int32_t gems;          // rubies and sapphires each
    int32_t expendables, kobolds, goblins;
    int32_t bought;
    int32_t gemsleft, expendablesleft, koboldsleft, goblinsleft;
  };
  // Two rubies and two sapphires make four gems: a price of 3 leaves one, and a price of 5 takes
  // none at all. With one expendable and three kobolds, a price of 2 takes the expendable and one
  // kobold, leaving two.
  const paycase cases[] = {
      {"gems of any kind", COST_ANYGEMS, 3, 2, 0, 0, 0, 1, 1, 0, 0, 0},
      {"too few gems", COST_ANYGEMS, 5, 2, 0, 0, 0, 0, 4, 0, 0, 0},
      {"expendables before kobolds", COST_EXPENDABLE, 2, 0, 1, 3, 0, 1, 0, 0, 2, 0},
      {"expendables alone when enough", COST_EXPENDABLE, 2, 0, 3, 3, 0, 1, 0, 1, 3, 0},
      {"goblins", COST_GOBLINS, 2, 0, 0, 0, 3, 1, 0, 0, 0, 1},
      {"too few goblins", COST_GOBLINS, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1},
  };
  const player saved = playertab[1];
  for (const paycase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // SetUp raises monlast only as far as PLAIN, so the three extra slots need their own raise,
    // templates and abilities in each case.
    if (monlast < GOBLIN) monlast = GOBLIN;
    plaintemplate(EXPENDABLE, "Test Expendable");
    plaintemplate(KOBOLD, "Test Kobold");
    plaintemplate(GOBLIN, "Test Goblin");
    setmonability(EXPENDABLE, FX_EXPENDABLE, 1);
    setmonability(KOBOLD, FX_KOBOLD, 1);
    setmonability(GOBLIN, FX_GOBLIN, 1);
    constexpr int32_t p = 1, x = 5, y = 5;
    // Without the repeat flag one purchase is the limit, so what remains shows exactly one price:
    // three goblins less 2 leaves one.
    standingorder(p, x, y, 0, {{c.kind, c.cost}});
    player &pl = playertab[p];
    pl.res[RES_RUBIES] = pl.res[RES_SAPPHIRES] = c.gems;
    for (int32_t i = 0; i < c.expendables; i++) putunit(x, y, p, EXPENDABLE);
    for (int32_t i = 0; i < c.kobolds; i++) putunit(x, y, p, KOBOLD);
    for (int32_t i = 0; i < c.goblins; i++) putunit(x, y, p, GOBLIN);
    // Another player's goblin and kobold on the square never pay.
    putunit(x, y, 2, GOBLIN);
    putunit(x, y, 2, KOBOLD);
    seedrnd(3);
    autorecruit(p);
    EXPECT_EQ(countmonunits(x, y, PLAIN, p), c.bought);
    int32_t gems = 0;
    // The price may be met from different kinds of gem, so only their sum is compared.
    for (int32_t k = RES_RUBIES; k <= RES_EMERALDS; k++) gems += pl.res[k];
    EXPECT_EQ(gems, c.gemsleft);
    EXPECT_EQ(countmonunits(x, y, EXPENDABLE, p), c.expendablesleft);
    EXPECT_EQ(countmonunits(x, y, KOBOLD, p), c.koboldsleft);
    EXPECT_EQ(countmonunits(x, y, GOBLIN, p), c.goblinsleft);
    // In the last case the player has one goblin and the price is 2. This one would make up the
    // difference if owners were ignored.
    EXPECT_EQ(countmonunits(x, y, GOBLIN, 2), 1);
    EXPECT_EQ(countmonunits(x, y, KOBOLD, 2), 1);
    TearDown();
  }
  playertab[1] = saved;
}

// In Hades a marked commander goes back to the main world with its marked
// followers; the unmarked stay behind on their own, and a marked unit
// without a commander is carried over by itself.
TEST_F(SlotUpkeep, MarkedUnitsLeaveHades) {
  // The planes are laid out anew here, so plane positions must be read after this call.
  makeallplanes(20, 15);
  const int32_t hx = planes[PLANE_HADES].x0 + 4, hy = 6;
  const int32_t cnr = putcom(hx, hy, 1, PLAIN);
  const int32_t own = comtab[cnr].unr;
  const int32_t marked = putunit(hx, hy, 1, PLAIN, cnr);
  const int32_t unmarked = putunit(hx, hy, 1, PLAIN, cnr);
  const int32_t alone = putunit(hx + 3, hy + 2, 1, PLAIN);
  const int32_t stranger = putunit(hx, hy, 2, PLAIN);
  for (int32_t u : {own, marked, alone, stranger}) unittab[u].flags2 |= BONUS_LEAVESHADES;
  returnfromhades(1);
  struct where {
    const char *what;
    int32_t unr;
    int32_t x, y;
    int32_t fol;
    bool mark;
  };
  // Units keep their place relative to the plane: column 4 of Hades becomes column 4 of the main
  // world, and the lone unit goes from offset 7 to column 7. A follower that moves along keeps its
  // commander, while the one left behind loses the link.
  const where expected[] = {{"the commander", own, 4, hy, FOL_NONE, false},
                            {"its marked follower", marked, 4, hy, cnr, false},
                            {"its unmarked follower", unmarked, hx, hy, FOL_NONE, false},
                            {"a marked unit alone", alone, 7, hy + 2, FOL_NONE, false},
                            {"another player's unit", stranger, hx, hy, FOL_NONE, true}};
  for (const where &e : expected) {
    SCOPED_TRACE(e.what);
    const unit &u = unittab[e.unr];
    EXPECT_EQ(u.x, e.x);
    EXPECT_EQ(u.y, e.y);
    EXPECT_EQ(u.fol, e.fol);
    EXPECT_EQ((u.flags2 & BONUS_LEAVESHADES) != 0, e.mark);
  }
}

}  // namespace

// The checkpoints around the upkeep run at the run's debug level: from
// level 1 they check the units too and cut a link to another owner's
// commander.
TEST_F(SlotUpkeep, TheCheckpointsRunAtTheDebugLevel) {
  const int32_t saved = debuglevel;
  for (const int32_t level : {0, 1}) {
    SCOPED_TRACE(level);
    // Each level gets a fresh pair, because the link under test may have been cut in the round
    // before.
    const int32_t u = putunit(7, 8, 0, PLAIN);
    const int32_t cnr = putcom(7, 8, 1, PLAIN);
    // The link is written straight into the record to tie a unit of slot 0 to a commander of slot
    // 1.
    unittab[u].fol = cnr;
    debuglevel = level;
    slotupkeep(0);
    // The old level returns before the check, so it is back in place whatever the result.
    debuglevel = saved;
    EXPECT_EQ(unittab[u].fol, level > 0 ? -1 : cnr);
  }
}
