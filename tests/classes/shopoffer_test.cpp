// Offers of recruitment records: the month's chance from temples, libraries,
// villages, missing mages, the computer player's level, human recruits,
// priests, unique lines and limiters, the refusals of duplicates and of
// offers no citadel could serve, the chain of records, prices and the
// announcement. The roll is scripted, so each case pins the chance exactly:
// a roll one below it makes the offer, a roll equal to it does not.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "runtime/log.h"
#include "shopworld.h"
#include "turn/messages.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t P = SHOPPLAYER;
constexpr int32_t OFFERED = 10, BOOSTER = 11, FORM1 = 12, FORM2 = 13, MAGE = 14, PRIEST = 15;
constexpr int16_t CASTLE = 22, VILLAGE = 348;

class Shopoffer : public shopworld {
 protected:
  void SetUp() override {
    shopworld::SetUp();
    templates();
  }
  static void templates() {
    plaintemplate(OFFERED, "Shop Offered");
    plaintemplate(BOOSTER, "Shop Booster");
    plaintemplate(FORM1, "Shop Form One");
    plaintemplate(FORM2, "Shop Form Two");
    plaintemplate(MAGE, "Shop Mage");
    setmonability(MAGE, 518, 1);
    plaintemplate(PRIEST, "Shop Priest");
    setmonability(PRIEST, 525, 3);
    // The offered template's mastery line leads on to both forms.
    setmonability(OFFERED, 811, FORM1 - OFFERED);
    // The value of 811 is a distance in rows, not a row: 10 + 2 reaches FORM1 at 12, and 12 + 1
    // reaches FORM2 at 13. A unit of FORM2 thus belongs to the offered template's line.
    setmonability(FORM1, 811, FORM2 - FORM1);
  }
  // Rebuilds the world between the cases of one test. TearDown has to come first: SetUp saves the
  // controllers and classes it finds, and a second SetUp without it would save the fixture's
  // values over the ones to be restored.
  void fresh() {
    TearDown();
    SetUp();
  }
};

// One record with the world it meets. A chance of 0 stands for an offer that no roll can bring,
// and then gold is unused.
struct offercase {
  const char *label;
  recruitrec r;
  std::function<void()> setup;
  int32_t temples, libraries;
  int32_t chance;  // the month's chance the case expects
  int32_t gold;    // the price of the offer
};

TEST_F(Shopoffer, TheRollMeetsTheMonthsChance) {
  const char *name = "Shop Offered";
  auto none = [] {};
  // The gain per temple or library level grows with the record's own chance: two temples lift 5 to
  // 11 and 10 to 18, that is 3 and 4 each; four library levels lift 3 to 11 and 10 to 22, 2 and 3
  // each. With no mage commanding, kind 0x8 triples the chance: 5 becomes 15 and 3 becomes 9.
  const offercase cases[] = {
      {"temple 5, two temples", makerec(name, 5, 5, 50, 0, 0, 0x20), none, 2, 0, 11, 50},
      {"temple 10, two temples", makerec(name, 10, 5, 50, 0, 0, 0x20), none, 2, 0, 18, 50},
      {"library 3, four levels", makerec(name, 3, 5, 50, 0, 0, 0x40), none, 0, 4, 11, 50},
      {"library 10, four levels", makerec(name, 10, 5, 50, 0, 0, 0x40), none, 0, 4, 22, 50},
      {"villages 5, two owned", makerec(name, 5, 5, 50, 0, 0, 0x40000),
       [] {
         ownsquare(P, 1, 1, VILLAGE);
         ownsquare(P, 2, 1, VILLAGE);
         // The third village belongs to another player and must not count: two villages at 2 each
         // lift 5 to 9.
         ownsquare(P + 1, 3, 1, VILLAGE);
       },
       0, 0, 9, 50},
      {"no mage rises 5 by 10", makerec(name, 5, 5, 50, 0, 0, 0x8), none, 0, 0, 15, 50},
      {"no mage rises 3 by 6", makerec(name, 3, 5, 50, 0, 0, 0x8), none, 0, 0, 9, 50},
      {"a mage commands", makerec(name, 5, 5, 50, 0, 0, 0x8), [] { putcom(4, 4, P, MAGE); }, 0, 0, 5, 50},
      {"another player's mage", makerec(name, 5, 5, 50, 0, 0, 0x8), [] { putcom(4, 4, P + 1, MAGE); }, 0, 0, 15,
       50},
      {"computer level 5 adds 3", makerec(name, 20, 5, 50, 0, 0, 0),
       [] {
         controller[P] = CTRL_AI;
         playertab[P].ailevel = 5;
       },
       0, 0, 23, 50},
      {"computer level 1 adds nothing", makerec(name, 20, 5, 50, 0, 0, 0),
       [] {
         controller[P] = CTRL_AI;
         playertab[P].ailevel = 1;
       },
       0, 0, 20, 50},
      {"computer level 5 leaves 100", makerec(name, 100, 5, 50, 0, 0, 0),
       [] {
         controller[P] = CTRL_AI;
         playertab[P].ailevel = 5;
       },
       0, 0, 100, 50},
      {"humancost 200 doubles the price", makerec(name, 20, 5, 50, 0, 0, 0x80000),
       [] { shopclass({{242, 200}}); }, 0, 0, 20, 100},
      {"humancost 999 removes it", makerec(name, 100, 5, 50, 0, 0, 0x80000), [] { shopclass({{242, 999}}); }, 0,
       0, 0, 0},
      {"humancost on another record", makerec(name, 20, 5, 50, 0, 0, 0), [] { shopclass({{242, 999}}); }, 0, 0, 20,
       50},
      {"priest 2 wanted, class level 1", makerec(name, 30, 5, 50, 0, 0, 0x80), [] { shopclass({{525, 1}}); }, 0, 0,
       0, 0},
      {"priest 2 wanted, class level 2", makerec(name, 30, 5, 50, 0, 0, 0x80), [] { shopclass({{525, 2}}); }, 0, 0,
       30, 50},
      {"priest 3 wanted, class level 2", makerec(name, 30, 5, 50, 0, 0, 0x100), [] { shopclass({{525, 2}}); }, 0,
       0, 0, 0},
      {"priest 3 wanted, a priest unit", makerec(name, 30, 5, 50, 0, 0, 0x100), [] { putunit(4, 4, P, PRIEST); },
       0, 0, 30, 50},
      {"unique line, nothing held", makerec(name, 30, 1, 50, 0, 0, 0x100000), none, 0, 0, 30, 50},
      {"unique line, the monster held", makerec(name, 30, 1, 50, 0, 0, 0x100000),
       [] { putunit(4, 4, P, OFFERED); }, 0, 0, 0, 0},
      {"unique line, its last form held", makerec(name, 30, 1, 50, 0, 0, 0x100000),
       [] { putunit(4, 4, P, FORM2); }, 0, 0, 0, 0},
      {"unique line, held by another", makerec(name, 30, 1, 50, 0, 0, 0x100000),
       [] { putunit(4, 4, P + 1, FORM2); }, 0, 0, 30, 50},
      {"booster on 5, two held", makerec(name, 5, 5, 50, 0, 0, 0, -1, {"$Shop Booster"}),
       [] {
         // Each living booster adds 2 to a chance of 5 and, in the next case, 3 to a chance of 10,
         // giving 9 and 16. In the case after that the only booster has no hit points and the
         // chance stays at 2.
         putunit(4, 4, P, BOOSTER);
         putunit(4, 4, P, BOOSTER);
       },
       0, 0, 9, 50},
      {"booster on 10, two held", makerec(name, 10, 5, 50, 0, 0, 0, -1, {"$Shop Booster"}),
       [] {
         putunit(4, 4, P, BOOSTER);
         putunit(4, 4, P, BOOSTER);
       },
       0, 0, 16, 50},
      {"booster on 2, one dead", makerec(name, 2, 5, 50, 0, 0, 0, -1, {"$Shop Booster"}),
       [] { unittab[putunit(4, 4, P, BOOSTER)].hp = 0; }, 0, 0, 2, 50},
      {"required, none held", makerec(name, 30, 5, 50, 0, 0, 0, -1, {"+Shop Booster", "+Shop Mage"}), none, 0, 0, 0,
       0},
      {"required, the second held", makerec(name, 30, 5, 50, 0, 0, 0, -1, {"+Shop Booster", "+Shop Mage"}),
       [] { putunit(4, 4, P, MAGE); }, 0, 0, 30, 50},
      {"excluded, held", makerec(name, 30, 5, 50, 0, 0, 0, -1, {"-Shop Booster"}), [] { putunit(4, 4, P, BOOSTER); },
       0, 0, 0, 0},
      {"excluded, not held", makerec(name, 30, 5, 50, 0, 0, 0, -1, {"-Shop Booster"}), none, 0, 0, 30, 50},
      {"duplicate in the shop", makerec(name, 30, 5, 50, 0, 0, 0),
       [] { addtoshop(5, "Shop Offered", 1, 0, 0, 0, P, 0, nullptr, 0, ""); }, 0, 0, 0, 0},
      {"same monster, other count", makerec(name, 30, 5, 50, 0, 0, 0),
       [] { addtoshop(4, "Shop Offered", 1, 0, 0, 0, P, 0, nullptr, 0, ""); }, 0, 0, 30, 50},
      {"same monster, other place", makerec(name, 30, 5, 50, 0, 0, 0, -93),
       [] { addtoshop(5, "Shop Offered", 1, 0, 0, 0, P, 0, nullptr, -86, ""); }, 0, 0, 30, 50},
      {"fresh water wanted, no citadel", makerec(name, 30, 5, 50, 0, 0, 0, -102),
       [] { ownsquare(P, 6, 5, TERR_LAKE); }, 0, 0, 0, 0},
      {"fresh water wanted, a castle by a lake", makerec(name, 30, 5, 50, 0, 0, 0, -102),
       [] {
         ownsquare(P, 5, 5, CASTLE);
         // The lake is a neighbour of the castle, not its own square, and only its terrain is set.
         // The case before owns a lake but no citadel and is refused.
         squares[6][5].terrain = TERR_LAKE;
       },
       0, 0, 30, 50},
      {"rubies wanted, none under the castle", makerec(name, 30, 5, 50, 0, 0, 0x1000),
       [] { ownsquare(P, 5, 5, CASTLE); }, 0, 0, 0, 0},
      {"rubies wanted, under the castle", makerec(name, 30, 5, 50, 0, 0, 0x1000),
       [] {
         ownsquare(P, 5, 5, CASTLE);
         // The gem lies on the castle's own square; the same castle without it is refused in the
         // case before.
         squares[5][5].gems[0] = 1;
       },
       0, 0, 30, 50},
  };
  for (const offercase &c : cases) {
    SCOPED_TRACE(c.label);
    // A roll below the chance makes the offer; one at the chance does not.
    for (int32_t roll : {c.chance - 1, c.chance}) {
      // rnd(100) gives 0 to 99. A chance of 0 drops roll -1 and tests just the refusal at 0; a
      // chance of 100 drops roll 100 and tests just the offer at 99.
      if (roll < 0 || roll > 99) continue;
      // Each roll needs its own world: an offer left in the shop would turn the next one into a
      // duplicate.
      fresh();
      c.setup();
      // Not always -1: the duplicate cases put an entry into the shop during setup.
      const int32_t before = playertab[P].nshop;
      // Set last before the call, because any draw in between would use up the scripted roll.
      scriptroll(100, roll);
      processshopdata(P, c.r, c.temples, c.libraries, 0);
      const bool offered = roll < c.chance;
      SCOPED_TRACE("roll " + std::to_string(roll));
      ASSERT_EQ(playertab[P].nshop, offered ? before + 1 : before);
      // The flag records how this roll went, which is what a following record of chance -1 goes
      // by.
      EXPECT_EQ(shopchainflag, offered ? 1 : 0);
      if (!offered) continue;
      const int32_t n = playertab[P].nshop;
      EXPECT_STREQ(montab[playertab[P].shopmnr[n]].name, c.r.name);
      EXPECT_EQ(playertab[P].shopcost[n][0], c.gold);
      EXPECT_EQ(playertab[P].shopflags[n], c.r.kind);
    }
  }
}

TEST_F(Shopoffer, ThePlaceOfTheOffer) {
  struct placecase {
    const char *label;
    int32_t kind, recterr, defterr;
    std::function<void()> setup;
    int32_t terr;
  };
  auto none = [] {};
  // The record's place wins, then the caller's default, and only when neither is given (-1 and 0)
  // do the kind bits decide. Where several bits are set, one wins: 0x800, 0x400 and 0x10000
  // together give -61, without 0x800 it is -60, and 0x10000 alone gives -86.
  const placecase cases[] = {
      {"the record's own", 0x800, -93, 0, none, -93},
      {"the caller's default", 0x800, -1, -44, none, -44},
      {"a forge", 0x800 | 0x400 | 0x10000, -1, 0, none, -61},
      {"not a forest citadel", 0x400 | 0x10000, -1, 0, none, -60},
      {"sapphires under the castle", 0x2000 | 0x8000 | 0x10000, -1, 0,
       [] {
         ownsquare(P, 5, 5, CASTLE);
         squares[5][5].gems[1] = 1;
       },
       -82},
      {"owned emeralds widen", 0x8000 | 0x20000, -1, 0,
       [] {
         ownsquare(P, 5, 5, CASTLE);
         squares[5][5].gems[3] = 1;
       },
       -91},
      {"not the sky", 0x10000, -1, 0, none, -86},
      {"anywhere", 0, -1, 0, none, 0},
  };
  for (const placecase &c : cases) {
    SCOPED_TRACE(c.label);
    fresh();
    c.setup();
    // Chance 100 lies above every roll of 0 to 99, so no roll needs scripting.
    processshopdata(P, makerec("Shop Offered", 100, 5, 50, 0, 0, c.kind, c.recterr), 0, 0, c.defterr);
    ASSERT_EQ(playertab[P].nshop, 0);
    EXPECT_EQ(playertab[P].shopterr[0], c.terr);
  }
}

TEST_F(Shopoffer, ConversionsAndCommanders) {
  processshopdata(P, makerec("Shop Offered", 100, 4, 50, 0, 10, 0, -1, {"=Shop Booster"}), 0, 0, 0);
  // A record count of -1 asks for a commander: the shop holds 1 of it, with a name of its own in
  // shopname. The stored count has to differ from -1, which marks items in the shop.
  processshopdata(P, makerec("Shop Mage", 100, -1, 40, 0, 0, 0x5), 0, 0, 0);
  const player &pl = playertab[P];
  ASSERT_EQ(pl.nshop, 1);
  // The limiter's leading = is dropped and the rest kept as the entry's text.
  EXPECT_STREQ(pl.shoptext[0], "Shop Booster");
  EXPECT_EQ(pl.shopcost[0][1], 10);
  EXPECT_EQ(pl.shopnbr[1], 1);
  EXPECT_STRNE(pl.shopname[1], "");
  EXPECT_EQ(pl.shopflags[1], 0x5);
}

TEST_F(Shopoffer, AChainedRecordFollowsTheOneBefore) {
  const recruitrec lead = makerec("Shop Offered", 20, 2, 25, 0, 0, 0x5);
  const recruitrec chained = makerec("Shop Booster", -1, 2, 25, 0, 0, 0x5);
  for (int32_t roll : {19, 20}) {
    SCOPED_TRACE("roll " + std::to_string(roll));
    fresh();
    scriptroll(100, roll);
    processshopdata(P, lead, 0, 0, 0);
    // At roll 20 the lead is refused and leaves the flag clear, so the chained record falls with
    // it; at 19 both enter.
    processshopdata(P, chained, 0, 0, 0);
    EXPECT_EQ(shopnames(P), roll < 20 ? std::vector<std::string>({"Shop Offered", "Shop Booster"})
                                      : std::vector<std::string>());
  }
  // The flag carries from whatever call came before, whoever made it.
  fresh();
  shopchainflag = 1;
  processshopdata(P, chained, 0, 0, 0);
  EXPECT_EQ(shopnames(P), std::vector<std::string>({"Shop Booster"}));
}

TEST_F(Shopoffer, ADuplicateIsLogged) {
  // Monster, count and place match the record below, which is what makes a duplicate; the earlier
  // cases show that another count or place does not.
  addtoshop(5, "Shop Offered", 1, 0, 0, 2, P, 0, nullptr, 0, "");
  debuglevel = 1;
  testing::internal::CaptureStdout();
  processshopdata(P, makerec("Shop Offered", 100, 5, 50, 0, 0, 0), 0, 0, 0);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(log, "shop: dup 0 5*Shop Offered (terr 0, spec 0x5)\n");
  EXPECT_EQ(playertab[P].nshop, 0);
}

TEST_F(Shopoffer, OffersUpToChance40AreAnnounced) {
  struct announcecase {
    int32_t chance;
    bool announced;
  };
  // 40 and 41 sit on either side of the limit; -1 falls under it, so chained offers are announced
  // too.
  for (const announcecase c : {announcecase{40, true}, {41, false}, {100, false}, {-1, true}}) {
    SCOPED_TRACE("chance " + std::to_string(c.chance));
    fresh();
    // Needed by the -1 case, which depends on the flag to be offered at all.
    shopchainflag = 1;
    scriptroll(100, 0);
    processshopdata(P, makerec("Shop Offered", c.chance, 5, 50, 0, 0, 0), 0, 0, 0);
    // The offer is made in all four cases, so only the message differs.
    ASSERT_EQ(playertab[P].nshop, 0);
    EXPECT_EQ(messagesto(P, "Recruitment Offer").size(), c.announced ? 1u : 0u);
  }
}

TEST_F(Shopoffer, MagicMonsters) {
  EXPECT_EQ(ismagicmon(MAGE), 1);
  EXPECT_EQ(ismagicmon(PRIEST), 1);
  EXPECT_EQ(ismagicmon(BOOSTER), 0);
  EXPECT_EQ(ismagicmon(-1), 0);
  setmonability(BOOSTER, 548, 0);
  EXPECT_EQ(ismagicmon(BOOSTER), 0) << "a path of level 0 is none";
}

}  // namespace
