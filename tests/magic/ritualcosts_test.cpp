// What rituals cost: the percentage the rebates and surcharges make for a
// caster, the test and the payment in every cost kind, and the units a price
// is paid with: counting the expendable units, kobolds, ships and the units
// of an ability on a square, anywhere or of anybody, and killing the ones a
// payment takes.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/resources.h"
#include "magic/ritualcosts.h"
#include "magic/rituals.h"
#include "runtime/uihooks.h"
#include "support/ritualfixture.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t P = 2, OTHER = 5;
constexpr int32_t GOBLIN = 10, EXPENDABLE = 11, KOBOLD = 12, BOTH = 13, PLAIN = 14, UNWILLING = 15;
constexpr int32_t GOBLINCHARM = 7, NOGOBLINCHARM = 8;

// The templates separate the tests a count has to make: a positive ability, a value above 1, a
// kobold standing in as expendable, a unit that qualifies twice, no ability at all, and a negative
// value.
class RitualCosts : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(GOBLIN, "Test Goblin");
    setmonability(GOBLIN, FX_GOBLIN, 1);
    plaintemplate(EXPENDABLE, "Test Expendable");
    // A value of 2 still counts as one unit. The count of 3 expendables on (4, 4) has room for one
    // each from this template, the kobold and the unit that is both.
    setmonability(EXPENDABLE, FX_EXPENDABLE, 2);
    plaintemplate(KOBOLD, "Test Kobold");
    setmonability(KOBOLD, FX_KOBOLD, 1);
    plaintemplate(BOTH, "Test Kobold Expendable");
    setmonability(BOTH, FX_KOBOLD, 1);
    setmonability(BOTH, FX_EXPENDABLE, 1);
    plaintemplate(PLAIN, "Test Plain");
    plaintemplate(UNWILLING, "Test Unwilling");
    setmonability(UNWILLING, FX_GOBLIN, -1);
    makeitem(GOBLINCHARM, {{FX_GOBLIN, 1}});
    // Item values add to the template's own, so this charm brings a goblin to 1 - 1 = 0, which no
    // longer counts. GOBLINCHARM lifts a plain unit from 0 to 1, which does.
    makeitem(NOGOBLINCHARM, {{FX_GOBLIN, -1}});
    ally(P, OTHER);  // sharing a square without a battle
  }
  // On (4, 4): the player's goblin, expendable unit, kobold, a unit that is
  // both, a plain unit carrying a goblin charm, a goblin whose item cancels
  // it, a dead goblin and a unit of negative goblin value; another player's
  // goblin and kobold. On (6, 4): the player's goblin and kobold.
  static void army() {
    for (int32_t m : {GOBLIN, EXPENDABLE, KOBOLD, BOTH}) putunit(4, 4, P, m);
    unittab[putunit(4, 4, P, PLAIN)].items[0] = GOBLINCHARM;
    unittab[putunit(4, 4, P, GOBLIN)].items[0] = NOGOBLINCHARM;
    // The unit keeps its slot, owner and square with 0 hit points, so a count that forgot to test
    // hp would include it.
    unittab[putunit(4, 4, P, GOBLIN)].hp = 0;
    putunit(4, 4, P, UNWILLING);
    putunit(4, 4, OTHER, GOBLIN);
    putunit(4, 4, OTHER, KOBOLD);
    putunit(6, 4, P, GOBLIN);
    putunit(6, 4, P, KOBOLD);
  }
};

// On (4, 4) the player's expendables are the expendable unit, the kobold and the unit that is
// both, counted once: 3. The goblins are the plain one and the charm carrier: 2. Another player's
// goblin and kobold raise these to 4 and 3 for anybody, and the pair on (6, 4) adds one more to
// each count taken anywhere.
TEST_F(RitualCosts, CountingOnASquareAnywhereAndOfAnybody) {
  army();
  const struct {
    const char *what;
    // An owner of -1 stands for anybody and a square of (-1, -1) for anywhere. Both coordinates
    // must be -1 for that: (-1, 4) matches no unit at all.
    int32_t owner, x, y;
    int32_t expendables, goblins;
  } cases[] = {
      {"the player's on the square", P, 4, 4, 3, 2},
      {"anybody's on the square", -1, 4, 4, 4, 3},
      {"the player's anywhere", P, -1, -1, 4, 3},
      {"anybody's anywhere", -1, -1, -1, 5, 4},
      {"another square", P, 6, 4, 1, 1},
      {"an empty square", P, 5, 5, 0, 0},
      {"half a square code", P, -1, 4, 0, 0},
      {"a player without units", 7, 4, 4, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countexpendables(c.owner, c.x, c.y), c.expendables);
    EXPECT_EQ(countwithability(c.owner, c.x, c.y, FX_GOBLIN), c.goblins);
  }
}

TEST_F(RitualCosts, KillingTheLowestNumbersFirst) {
  const struct {
    const char *what;
    int32_t owner, x, y, ability, n;
    int32_t killed;
    // One digit per unit, 1 for alive. For two goblins "0101111" has positions 0 and 2 dead, the
    // first two goblins made, while the goblin at position 4 survives because the number asked is
    // used up.
    const char *alive;  // the units in the order they are made below
  } cases[] = {
      {"two goblins", P, 4, 4, FX_GOBLIN, 2, 2, "0101111"},
      {"more goblins than there are", P, 4, 4, FX_GOBLIN, 9, 3, "0101011"},
      {"anybody's goblins", -1, 4, 4, FX_GOBLIN, 9, 4, "0101001"},
      {"the player's goblins anywhere", P, -1, -1, FX_GOBLIN, 9, 4, "0101010"},
      {"expendable units", P, 4, 4, FX_EXPENDABLE, 9, 1, "1110111"},
      {"kobolds", P, 4, 4, FX_KOBOLD, 1, 1, "1011111"},
      {"none asked", P, 4, 4, FX_GOBLIN, 0, 0, "1111111"},
      {"a negative number", P, 4, 4, FX_GOBLIN, -3, 0, "1111111"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Survivors of the previous case would otherwise be counted and killed along with the new
    // units, and the number killed would come out too high.
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
    // The player's goblin, kobold, goblin, expendable kobold and goblin on
    // (4, 4); another player's goblin there; the player's goblin on (6, 4).
    std::vector<int32_t> us;
    for (int32_t m : {GOBLIN, KOBOLD, GOBLIN, BOTH, GOBLIN}) us.push_back(putunit(4, 4, P, m));
    us.push_back(putunit(4, 4, OTHER, GOBLIN));
    us.push_back(putunit(6, 4, P, GOBLIN));
    // Taken after the units are placed, so the check below compares the square's own unit count
    // before and after the killing.
    const int16_t counted = squnits[4][4];
    // Unlike countexpendables, this looks at the one ability it is given: asking for 9 expendable
    // units kills the unit that is both and spares the plain kobold. The result is the number
    // really killed, not the number asked, and 0 or less kills nobody.
    EXPECT_EQ(killwithability(c.owner, c.x, c.y, c.ability, c.n), c.killed);
    std::string alive;
    int32_t died = 0;
    for (size_t k = 0; k < us.size(); k++) {
      alive += unittab[us[k]].hp > 0 ? '1' : '0';
      // The first six units stand on (4, 4) and the seventh on (6, 4), so a death of the seventh
      // must not lower squnits[4][4].
      if (k < 6 && unittab[us[k]].hp <= 0) died++;
    }
    EXPECT_EQ(alive, c.alive);
    EXPECT_EQ(squnits[4][4], counted - died);
  }
}

}  // namespace

namespace {

constexpr int32_t PAYER = 3, STRANGER = 6;
// SHIP is the first of four template numbers, 25 to 28: the ship test adds the ship kind, 0 to 3,
// to it.
constexpr int32_t CASTER = 20, MARKED = 21, EXP = 22, KOB = 23, GOB = 24, SHIP = 25;
constexpr int32_t PATH = 504, OTHERPATH = 507;
constexpr int32_t RIT = 5;          // the ritual the tests price
constexpr int32_t PLANEMARK = 1297; // an ability that no rule reads
constexpr int32_t CX = 4, CY = 4;   // the caster's square, on plane 0

// Messages the hook received, in order. Shared by the tests of the fixture, so SetUp empties it,
// and tests that compare it case by case empty it again.
std::vector<std::string> shown;
void recordshown(int, const char *text) { shown.push_back(text); }

// A caster of level 3 in PATH on (CX, CY) of plain land, commander of PAYER,
// with RIT a ritual of its path; templates of units with a plane mark, of
// expendable units, kobolds, goblins and ships.
class RitualPrices : public unitworld {
 protected:
  // The payer starts with no stock and no earlier casts, so a test grants just what its price
  // needs and a repeat surcharge starts from zero.
  void SetUp() override {
    unitworld::SetUp();
    blankrituals(20);
    plaintemplate(CASTER, "Test Caster");
    setmonability(CASTER, PATH, 3);
    plaintemplate(MARKED, "Test Marked");
    setmonability(MARKED, PLANEMARK, 1);
    plaintemplate(EXP, "Test Expendable");
    setmonability(EXP, FX_EXPENDABLE, 1);
    plaintemplate(KOB, "Test Kobold");
    setmonability(KOB, FX_KOBOLD, 1);
    plaintemplate(GOB, "Test Goblin");
    setmonability(GOB, FX_GOBLIN, 1);
    plaintemplate(SHIP, "Test Ship");
    cnr = putcom(CX, CY, PAYER, CASTER);
    // Payments are asked for by commander number, but hit points, position and used action points
    // belong to the unit, so both numbers are kept.
    caster = comtab[cnr].unr;
    memset(playertab[PAYER].res, 0, sizeof playertab[PAYER].res);
    memset(playertab[PAYER].ritcast, 0, sizeof playertab[PAYER].ritcast);
    shown.clear();
    showmsghook = recordshown;
  }
  // The hook is cleared before the world goes down, so later tests do not record into this list.
  void TearDown() override {
    showmsghook = nullptr;
    unitworld::TearDown();
  }
  // Every unit but the caster leaves the world.
  void onlycaster() {
    // The caster has to survive because cnr still points at it; killing it would leave nobody to
    // pay in the next case.
    for (int32_t u = 0; u <= unitlast; u++)
      if (u != caster && unittab[u].hp > 0) killunit(u);
  }
  int32_t cnr = -1, caster = -1;
};
using RitualPricesDeath = RitualPrices;

// Multiplying and adding do not commute, which makes the order visible. With the level rebate and
// three earlier casts at 50, 100 is halved to 50 and then gains 150, giving 200; adding first
// would give 250 / 2 = 125. Results below zero stop at 0: class cost -150 would make -50, and a
// site with 250 % off would make -150.
TEST_F(RitualPrices, PercentageFollowsItsStepsInOrder) {
  struct step {
    const char *what;
    // Runs after the loop has restored the ritual, caster, terrain and cast count, so it states
    // just what differs from a plain price of 100 %.
    std::function<void()> setup;
    int32_t pct;
  };
  const step cases[] = {
      {"no rebate", [] {}, 100},
      {"level rebate at the caster's level or below", [] { rittab[RIT].fx[0] = {FX_REBATELVL, 3}; }, 50},
      {"level rebate above the caster's level", [] { rittab[RIT].fx[0] = {FX_REBATELVL, 4}; }, 100},
      {"level rebate, then a 20 % terrain rebate",
       [] {
         rittab[RIT].fx[0] = {FX_REBATETERR20, TERR_FOREST};
         rittab[RIT].fx[1] = {FX_REBATELVL, 2};
       },
       40},
      {"terrain rebate on another terrain", [] { rittab[RIT].fx[0] = {FX_REBATETERR20, 1}; }, 100},
      {"50 % terrain rebate", [] { rittab[RIT].fx[0] = {FX_REBATETERR50, TERR_FOREST}; }, 50},
      {"three earlier casts at 50 each",
       [] {
         rittab[RIT].fx[0] = {FX_REPEATSURCHARGE, 50};
         playertab[PAYER].ritcast[RIT] = 3;
       },
       250},
      {"the surcharge counts after the level rebate",
       [] {
         rittab[RIT].fx[0] = {FX_REPEATSURCHARGE, 50};
         rittab[RIT].fx[1] = {FX_REBATELVL, 1};
         playertab[PAYER].ritcast[RIT] = 3;
       },
       200},
      {"a surcharge never cast", [] { rittab[RIT].fx[0] = {FX_REPEATSURCHARGE, 50}; }, 100},
      {"class cost 50", [] { setmonability(CASTER, FX_CLASSCOST, 50); }, 150},
      {"class cost -150 makes it free", [] { setmonability(CASTER, FX_CLASSCOST, -150); }, 0},
      {"the caster's rebate kind, 25 %",
       [] {
         rittab[RIT].fx[0] = {FX_REBATEFX25, 7};
         setmonability(CASTER, FX_REBATE, 7);
       },
       75},
      {"another rebate kind",
       [] {
         rittab[RIT].fx[0] = {FX_REBATEFX25, 7};
         setmonability(CASTER, FX_REBATE, 8);
       },
       100},
      {"the caster's rebate kind, 50 %",
       [] {
         rittab[RIT].fx[0] = {FX_REBATEFX50, 7};
         setmonability(CASTER, FX_REBATE, 7);
       },
       50},
      {"10 % for the path", [] { setmonability(CASTER, FX_PATHREBATE10, PATH); }, 90},
      {"20 % for the path", [] { setmonability(CASTER, FX_PATHREBATE20, PATH); }, 80},
      {"30 % for the path", [] { setmonability(CASTER, FX_PATHREBATE30, PATH); }, 70},
      {"a rebate for another path", [] { setmonability(CASTER, FX_PATHREBATE30, OTHERPATH); }, 100},
      {"a site with 30 % off", [] { terraintab[TERR_FOREST].props[0] = {TPROP_RITREBATE, 30}; }, 70},
      {"a site with 250 % off is free", [] { terraintab[TERR_FOREST].props[0] = {TPROP_RITREBATE, 250}; }, 0},
      {"half price on the marked plane",
       [] {
         rittab[RIT].fx[0] = {FX_PLANEREBATE50, PLANEMARK};
         // The mark belongs to another player and stands far from the caster: being alive on the
         // caster's plane is enough, whoever owns it.
         putunit(30, 20, STRANGER, MARKED);
       },
       50},
      {"25 % off on the marked plane",
       [] {
         rittab[RIT].fx[0] = {FX_PLANEREBATE25, PLANEMARK};
         putunit(30, 20, STRANGER, MARKED);
       },
       75},
      {"free on the marked plane",
       [] {
         rittab[RIT].fx[0] = {FX_PLANEFREE, PLANEMARK};
         // The three earlier casts would add 150, but a free plane leaves the price at 0 all the
         // same, so the surcharge is not charged on top.
         rittab[RIT].fx[1] = {FX_REPEATSURCHARGE, 50};
         playertab[PAYER].ritcast[RIT] = 3;
         putunit(30, 20, STRANGER, MARKED);
       },
       0},
      {"the mark on another plane",
       [] {
         rittab[RIT].fx[0] = {FX_PLANEFREE, PLANEMARK};
         putunit(70, 20, STRANGER, MARKED);
       },
       100},
      {"a dead mark", [] {
         rittab[RIT].fx[0] = {FX_PLANEFREE, PLANEMARK};
         killunit(putunit(30, 20, STRANGER, MARKED));
       },
       100},
  };
  for (const step &c : cases) {
    SCOPED_TRACE(c.what);
    // Each piece of state that a setup can touch is rebuilt here, since the cases share the global
    // tables. Without the reset, a class cost, a site rebate or a living plane mark would leak
    // into the cases that follow.
    makeritual(RIT, "Priced", PATH, 1, {{RES_GOLD, 100}});
    plaintemplate(CASTER, "Test Caster");
    setmonability(CASTER, PATH, 3);
    paint(CX, CY, 1, 1, TERR_FOREST);
    memset(terraintab[TERR_FOREST].props, 0, sizeof terraintab[TERR_FOREST].props);
    playertab[PAYER].ritcast[RIT] = 0;
    onlycaster();
    c.setup();
    EXPECT_EQ(ritualcostpct(cnr, RIT), c.pct);
    // The price of 100 Gold follows the percentage.
    playertab[PAYER].res[RES_GOLD] = 1000;
    // A payer of -1 means the caster's owner. With a price of 100 the amount paid equals the
    // percentage: 250 % takes 250 and leaves 750, and 0 % still succeeds while leaving the 1000
    // untouched.
    EXPECT_EQ(payritual(-1, cnr, RIT, 100, 0), 1);
    EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 1000 - c.pct);
  }
}

TEST_F(RitualPrices, CastersOffTheMapPayTheFullPrice) {
  makeritual(RIT, "Priced", PATH, 1, {{RES_GOLD, 100}}, {{FX_REBATELVL, 1}});
  // Shows that the rebate works for a valid caster, so the 100 expected below comes from giving up
  // on the percentage and not from a missing rebate.
  EXPECT_EQ(ritualcostpct(cnr, RIT), 50);
  const struct {
    const char *what;
    std::function<void()> setup;
    int32_t c, r;
  } cases[] = {
      {"a negative ritual", [] {}, cnr, -1},
      {"a commander number past the last", [] {}, comlast + 1, RIT},
      {"a negative commander", [] {}, -1, RIT},
      {"a free commander slot", [this] { setcomunit(cnr, -1); }, cnr, RIT},
      {"a unit past the last", [this] { setcomunit(cnr, unitlast + 1); }, cnr, RIT},
      {"a unit right of the world", [this] { unittab[caster].x = static_cast<int32_t>(worldw); }, cnr, RIT},
      {"a unit below the world", [this] { unittab[caster].y = static_cast<int32_t>(worldh); }, cnr, RIT},
      {"a unit off the map", [this] { unittab[caster].x = -1; }, cnr, RIT},
      {"a square without terrain", [] { squares[CX][CY].terrain = -1; }, cnr, RIT},
      {"a unit without owner", [this] { unittab[caster].owner = -1; }, cnr, RIT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The whole unit is copied because the cases change its x, y or owner. The commander's link
    // and the square's terrain are not part of it and are put back separately below.
    const unit kept = unittab[caster];
    c.setup();
    EXPECT_EQ(ritualcostpct(c.c, c.r), 100);
    unittab[caster] = kept;
    setcomunit(cnr, caster);
    squares[CX][CY].terrain = TERR_PLAIN;
  }
}

// What the payer has of a kind, and how to give it n of them.
struct costkind {
  // One row per cost kind. The functions hide where the kind is kept, be it the player's stock,
  // corpses on a square or living units, so one loop can test them all.
  int32_t kind;
  std::function<void(int32_t)> give;
  std::function<int32_t()> have;
  // What canpayritual returns when the payer has too little: -2 for stock, gems and units, -3 for
  // humanoid corpses, -4 for corpses of any sort.
  int32_t shortresult;
  const char *text;  // the refusal shown, "" none
};

TEST_F(RitualPrices, EveryCostKindIsTestedAndPaid) {
  std::vector<costkind> kinds;
  // These rows leave the text empty although a refusal is shown: the loop builds it from resnames.
  for (int32_t k = 0; k < STOCKKINDS; k++)
    kinds.push_back({k, [k](int32_t n) { playertab[PAYER].res[k] = n; }, [k] { return playertab[PAYER].res[k]; }, -2,
                     ""});
  kinds.push_back({RES_HUMANOIDCORPSES,
                   [](int32_t n) {
                     // Split over two humanoid sorts, 3 and 3 for a price of 6, so payment has to
                     // draw on both. When one short there are 3 and 2, and the 9 animal corpses
                     // must not fill the gap.
                     squares[CX][CY].corpses[0] = static_cast<int16_t>(n - n / 2);
                     squares[CX][CY].corpses[6] = static_cast<int16_t>(n / 2);
                     squares[CX][CY].corpses[3] = 9;  // animals do not count
                   },
                   [] { return sqcorpses(CX, CY, -2); }, -3, ""});
  kinds.push_back({RES_ANYGEMS,
                   [](int32_t n) {
                     // Half rubies and half emeralds: neither alone covers the price of 6, so the
                     // test and the payment have to add gem kinds together.
                     playertab[PAYER].res[RES_RUBIES] = n / 2;
                     playertab[PAYER].res[RES_EMERALDS] = n - n / 2;
                   },
                   [] { return getresource(PAYER, RES_ANYGEMS); }, -2, "Not enough gems"});
  kinds.push_back({RES_EXPENDABLES,
                   [](int32_t n) {
                     // Alternates expendable units and kobolds, 3 of each for a price of 6, since
                     // either may pay.
                     for (int32_t k = 0; k < n; k++) putunit(CX, CY, PAYER, k % 2 ? KOB : EXP);
                     putunit(CX, CY, STRANGER, EXP);  // not the payer's
                     putunit(CX + 1, CY, PAYER, EXP);  // not on the caster's square
                   },
                   [] { return countexpendables(PAYER, CX, CY); }, -2, "Not enough expendable units here"});
  kinds.push_back({RES_CORPSES,
                   [](int32_t n) {
                     // One corpse is of a different sort, so the price of 6 is met by 5 + 1 and
                     // payment must go on to a second sort.
                     squares[CX][CY].corpses[3] = static_cast<int16_t>(n - 1);
                     squares[CX][CY].corpses[7] = 1;
                     squares[CX + 1][CY].corpses[3] = 9;  // another square's
                   },
                   [] { return sqcorpses(CX, CY, -1); }, -4, ""});
  kinds.push_back({RES_GOBLINS,
                   [](int32_t n) {
                     for (int32_t k = 0; k < n; k++) putunit(CX, CY, PAYER, GOB);
                     putunit(CX, CY, STRANGER, GOB);
                   },
                   [] { return countwithability(PAYER, CX, CY, FX_GOBLIN); }, -2, "Not enough goblins here"});
  constexpr int32_t PRICE = 6;
  for (const costkind &c : kinds) {
    for (int32_t enough : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (enough ? " enough" : " one short"));
      onlycaster();
      memset(playertab[PAYER].res, 0, sizeof playertab[PAYER].res);
      memset(squares[CX][CY].corpses, 0, sizeof squares[CX][CY].corpses);
      memset(squares[CX + 1][CY].corpses, 0, sizeof squares[CX + 1][CY].corpses);
      unittab[caster].apused = 0;
      shown.clear();
      makeritual(RIT, "Priced", PATH, 1, {{c.kind, PRICE}});
      c.give(enough ? PRICE : PRICE - 1);
      const int32_t before = c.have();
      // A single sum over what must stay untouched: the neighbouring square's corpses and
      // expendable units, and the stranger's units here. For the expendables row it is 1 + 1 = 2
      // before and after.
      const int32_t besides = sqcorpses(CX + 1, CY, -1) + countexpendables(PAYER, CX + 1, CY) +
                              countexpendables(STRANGER, CX, CY) + countwithability(STRANGER, CX, CY, FX_GOBLIN);
      // The last argument decides whether a refusal is shown. With 0 the result is the same but
      // nothing may reach the hook, which is why this call comes before the one with 1.
      EXPECT_EQ(canpayritual(PAYER, cnr, RIT, 100, 0), enough ? 1 : c.shortresult);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(canpayritual(-1, cnr, RIT, 100, 1), enough ? 1 : c.shortresult);
      std::string text = c.kind < STOCKKINDS ? std::string("Not enough ") + resnames[c.kind] : c.text;
      // Both corpse kinds have no text: they refuse through the return value alone.
      if (enough || text.empty()) EXPECT_TRUE(shown.empty());
      else EXPECT_EQ(shown, std::vector<std::string>{text});
      // Returns 1 when paid and 0 when refused, so it can be compared with enough itself. The
      // action point follows the same rule: a refused payment leaves apused at 0.
      EXPECT_EQ(payritual(-1, cnr, RIT, 100, 0), enough);
      EXPECT_EQ(c.have(), enough ? before - PRICE : before);
      EXPECT_EQ(unittab[caster].apused, enough);
      EXPECT_EQ(unittab[caster].hp, 10);
      // Other squares and strangers keep what they had.
      EXPECT_EQ(sqcorpses(CX + 1, CY, -1) + countexpendables(PAYER, CX + 1, CY) + countexpendables(STRANGER, CX, CY) +
                    countwithability(STRANGER, CX, CY, FX_GOBLIN),
                besides);
    }
  }
}

TEST_F(RitualPrices, KindsPastTheLastAreNeitherTestedNorPaid) {
  makeritual(RIT, "Priced", PATH, 1, {{RITCOSTKINDS, 5}, {RES_GOLD, 5}});
  // The stock is empty, so the -2 comes from the Gold entry: an unknown kind is passed over and
  // the list read on. Once there are 5 Gold, the payment succeeds.
  EXPECT_EQ(canpayritual(-1, cnr, RIT, 100, 1), -2);
  playertab[PAYER].res[RES_GOLD] = 5;
  EXPECT_EQ(payritual(-1, cnr, RIT, 100, 1), 1);
  EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 0);
  // A kind below 0 ends the list.
  makeritual(RIT, "Priced", PATH, 1, {{RES_GOLD, 5}, {-1, 0}, {RES_IRON, 5}});
  playertab[PAYER].res[RES_GOLD] = 5;
  // The payer has no Iron, so success shows that the entry after the -1 is never asked for.
  EXPECT_EQ(payritual(-1, cnr, RIT, 100, 1), 1);
  EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 0);
}

TEST_F(RitualPrices, ExpendableUnitsGoBeforeKobolds) {
  makeritual(RIT, "Priced", PATH, 1, {{RES_EXPENDABLES, 2}});
  // Made first, before the expendable units, so its survival shows that the ability is looked at
  // before the order in which units were made.
  const int32_t kobold = putunit(CX, CY, PAYER, KOB);
  const int32_t first = putunit(CX, CY, PAYER, EXP);
  const int32_t second = putunit(CX, CY, PAYER, EXP);
  EXPECT_EQ(payritual(-1, cnr, RIT, 100, 0), 1);
  EXPECT_GT(unittab[kobold].hp, 0);
  EXPECT_LE(unittab[first].hp, 0);
  EXPECT_LE(unittab[second].hp, 0);
  // With one expendable unit left, a kobold makes up the rest.
  const int32_t third = putunit(CX, CY, PAYER, EXP);
  EXPECT_EQ(payritual(-1, cnr, RIT, 100, 0), 1);
  EXPECT_LE(unittab[kobold].hp, 0);
  EXPECT_LE(unittab[third].hp, 0);
}

// Gold and corpses are sufficient and stand before the Iron that is one short. That they stay
// untouched shows the whole list is tested before anything is taken; paying entry by entry would
// lose the 10 Gold and 3 corpses.
TEST_F(RitualPrices, AShortfallPaysNothing) {
  makeritual(RIT, "Priced", PATH, 1, {{RES_GOLD, 10}, {RES_CORPSES, 3}, {RES_IRON, 10}});
  playertab[PAYER].res[RES_GOLD] = 10;
  playertab[PAYER].res[RES_IRON] = 9;
  squares[CX][CY].corpses[2] = 3;
  EXPECT_EQ(payritual(-1, cnr, RIT, 100, 1), 0);
  EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 10);
  EXPECT_EQ(squares[CX][CY].corpses[2], 3);
  EXPECT_EQ(unittab[caster].apused, 0);
  EXPECT_EQ(shown, std::vector<std::string>{"Not enough Iron"});
}

TEST_F(RitualPrices, AnotherPayerPaysFromItsOwnStock) {
  makeritual(RIT, "Priced", PATH, 1, {{RES_SACRIFICES, 4}});
  playertab[STRANGER].res[RES_SACRIFICES] = 4;
  // With -1 the caster's owner is asked, whose stock is empty. Naming STRANGER as payer below
  // charges that player for the same caster and ritual.
  EXPECT_EQ(canpayritual(-1, cnr, RIT, 100, 1), -2);
  EXPECT_EQ(shown, std::vector<std::string>{"Not enough Sacrifices"});
  EXPECT_EQ(payritual(STRANGER, cnr, RIT, 100, 0), 1);
  EXPECT_EQ(playertab[STRANGER].res[RES_SACRIFICES], 0);
}

// Power is a percentage applied to the amount when the ritual has FX_VARCOST: 30 at power 200 is
// 60, and at power 50 it is 15. Without the effect the price stays 30 at power 200.
TEST_F(RitualPrices, PowerCountsOnlyForVariableCosts) {
  const struct {
    const char *what;
    int64_t varcost;
    int32_t power, paid;
  } cases[] = {
      {"fixed cost at double power", 0, 200, 30},
      {"variable cost at double power", 1, 200, 60},
      {"variable cost at half power", 1, 50, 15},
      {"variable cost at normal power", 1, 100, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeritual(RIT, "Priced", PATH, 1, {{RES_HERBS, 30}}, {{FX_VARCOST, c.varcost}});
    // Case 0 stands for a ritual that lacks the effect, so the entry is blanked instead of being
    // left in place with the value 0.
    if (c.varcost == 0) rittab[RIT].fx[0] = {0, 0};
    playertab[PAYER].res[RES_HERBS] = 100;
    EXPECT_EQ(payritual(-1, cnr, RIT, c.power, 0), 1);
    EXPECT_EQ(playertab[PAYER].res[RES_HERBS], 100 - c.paid);
  }
}

// The caster is at level 3 and its class cost makes prices 150 %. A ritual bringing level 4 takes
// the fixed price of 7 for the first entry, without the 150 %, while Iron still costs 150. A
// ritual bringing level 3 raises nothing, so the fixed price is not used, and a price of 0 counts
// as none.
TEST_F(RitualPrices, LevelRaisingRitualsMayHaveAFixedFirstCost) {
  const struct {
    const char *what;
    int32_t levelup, price;
    int32_t gold, iron;  // paid
  } cases[] = {
      {"below the level it brings", 4, 7, 7, 150},
      {"at the level it brings", 3, 7, 150, 150},
      {"without a fixed price", 4, 0, 150, 150},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    plaintemplate(CASTER, "Test Caster");
    setmonability(CASTER, PATH, 3);
    setmonability(CASTER, FX_CLASSCOST, 50);
    setmonability(CASTER, FX_LEVELUPPRICE, c.price);
    makeritual(RIT, "Mastery", PATH, 3, {{RES_GOLD, 100}, {RES_IRON, 100}}, {{FX_LEVELUP, c.levelup}});
    playertab[PAYER].res[RES_GOLD] = playertab[PAYER].res[RES_IRON] = 1000;
    EXPECT_EQ(payritual(-1, cnr, RIT, 100, 0), 1);
    EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 1000 - c.gold);
    EXPECT_EQ(playertab[PAYER].res[RES_IRON], 1000 - c.iron);
  }
}

// The ritual has no cost entries, so the action point is the whole payment. A missing effect and
// an apcost of 1 both add one, and a negative apcost adds nothing. Where adding one would not give
// a valid count, as with INT16_MAX, or would leave -5 + 1 = -4, the result is 0.
TEST_F(RitualPrices, PerformingTakesAnActionPoint) {
  const struct {
    const char *what;
    int64_t apcost;
    int16_t before, after;
  } cases[] = {
      {"one more", 0, 2, 3},
      {"an apcost of 1 as well", 1, 0, 1},
      {"none for a negative apcost", -1, 2, 2},
      {"the largest count wraps to 0", 0, INT16_MAX, 0},
      {"a negative count", 0, -5, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeritual(RIT, "Free", PATH, 1, {}, {{FX_APCOST, c.apcost}});
    if (c.apcost == 0) rittab[RIT].fx[0] = {0, 0};
    unittab[caster].apused = c.before;
    // Points already used do not prevent a payment: even the largest count still gets 1 here.
    EXPECT_EQ(canpayritual(-1, cnr, RIT, 100, 1), 1);
    EXPECT_EQ(payritual(-1, cnr, RIT, 100, 1), 1);
    EXPECT_EQ(unittab[caster].apused, c.after);
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(RitualPrices, NoRitualOrNoCasterPaysNothing) {
  makeritual(RIT, "Priced", PATH, 1, {{RES_GOLD, 10}});
  playertab[PAYER].res[RES_GOLD] = 10;
  // Frees a commander slot within the table, to set an unused commander apart from a number out of
  // range.
  setcomunit(1, -1);
  const struct {
    const char *what;
    int32_t c, r, canpay;
  } cases[] = {
      {"ritual 0", cnr, 0, -1},
      {"a negative ritual", cnr, -3, -1},
      {"a negative commander", -1, RIT, -1},
      {"a free commander slot", 1, RIT, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The -1 means there is nothing to price, as opposed to the codes from -2 down for a shortage.
    // No message is shown for it, even though the last argument asks for one.
    EXPECT_EQ(canpayritual(-1, c.c, c.r, 100, 1), c.canpay);
    EXPECT_EQ(payritual(-1, c.c, c.r, 100, 1), 0);
  }
  EXPECT_EQ(playertab[PAYER].res[RES_GOLD], 10);
  EXPECT_TRUE(shown.empty());
}

TEST_F(RitualPricesDeath, RitualNumbersPastTheTableAreFatal) {
  // MAXRITUALS is the first number past the table. Negative numbers and 0 are refused quietly, but
  // this one aborts; the death test runs it in a child process, so the abort does not end the test
  // run.
  EXPECT_EXIT(canpayritual(-1, cnr, MAXRITUALS, 100, 0), testing::KilledBySignal(SIGABRT), "cpr: bad rnr");
  EXPECT_EXIT(payritual(-1, cnr, MAXRITUALS, 100, 0), testing::KilledBySignal(SIGABRT), "pr: bad rnr");
}

// The payer has one living ship of each kind 1 to 3, so the range 1 to 3 gives 3. Kind 2 alone
// gives 1, or 2 for anybody because of the stranger's, and the killed one is left out.
TEST_F(RitualPrices, ShipsCountByKind) {
  for (int32_t kind : {1, 2, 3, 0}) {
    const int32_t m = SHIP + kind;
    plaintemplate(m, "Test Ship");
    setmonability(m, fxid("ship"), kind);
    putunit(CX, CY, PAYER, m);
  }
  putunit(CX, CY, STRANGER, SHIP + 2);
  killunit(putunit(CX, CY, PAYER, SHIP + 2));
  const struct {
    int32_t owner, lo, hi, expected;
  } cases[] = {
      {PAYER, 1, 3, 3}, {PAYER, 2, 2, 1}, {-1, 2, 2, 2}, {PAYER, 0, 0, 2}, {PAYER, 4, 9, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " kinds " << c.lo << ".." << c.hi);
    EXPECT_EQ(countships(c.owner, CX, CY, c.lo, c.hi), c.expected);
  }
}

}  // namespace
