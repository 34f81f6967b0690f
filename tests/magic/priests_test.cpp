// Priest ceremonies: their prices, tests and effects, the ranks of mastery,
// the blessing store of a player and the armies of a crusade and an
// inquisition.
#include "magic/priests.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "runtime/translate.h"
#include "magic/blessings.h"
#include "magic/ritualcosts.h"
#include "movement/wanderers.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// A terrain number. Tests set its population in terraintab and paint it under the priest, so the
// whole terrain entry is saved and restored by the fixture.
constexpr int16_t CITY = 9;
constexpr int16_t SPELLSLOT = 3;
// Player numbers. SetUp allies HUMAN with FRIEND only, which leaves FOE as a legal target for a
// crusade.
constexpr int32_t FOE = 3, FRIEND = 4;

// Puts one priest of the human player on his home square (5, 5) and gives him a foe and an ally.
// The ceremonies work on global tables, so SetUp copies what it is about to change and TearDown
// puts it back. Tests adjust the priest with priest() and his purse with stock(), then call
// costel() for level and prices or sum_priest() to hold a ceremony. Tests that call makeworld()
// must place their own priest again, because cnr and unr belong to the world of SetUp.
class Priests : public actionworld {
 protected:
  int32_t cnr = -1, unr = -1;
  terrain savedcity{};
  player savedplayers[2]{};
  std::array<int16_t, MAXPLAYERS> savedhomex{}, savedhomey{};
  void SetUp() override {
    actionworld::SetUp();
    // The copies must be taken before home() and the renaming of FOE below, or TearDown would
    // restore the changed values.
    savedcity = terraintab[CITY];
    savedplayers[0] = playertab[HUMAN];
    savedplayers[1] = playertab[FOE];
    savedhomex = homex;
    savedhomey = homey;
    priest(3, 0);
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    sealsbroken = 0;
    // -1 stands for no crusade. Player numbers start at 0, so 0 would not do.
    crusadetarget = -1;
    home();
    ally(HUMAN, FRIEND);
    snprintf(playertab[FOE].name, PLAYERNAME_SIZE, "Foe");
  }
  void TearDown() override {
    terraintab[CITY] = savedcity;
    playertab[HUMAN] = savedplayers[0];
    playertab[FOE] = savedplayers[1];
    homex = savedhomex;
    homey = savedhomey;
    sealsbroken = 0;
    crusadetarget = -1;
    actionworld::TearDown();
  }
  // The human's home square, (5, 5), held.
  static void home() {
    homex[HUMAN] = 5;
    homey[HUMAN] = 5;
    squares[5][5].owner = HUMAN;
  }
  // The test priests' level in Prayers and their class cost; they also cast
  // battle prayers of that level.
  static void priest(int32_t level, int32_t classcost) {
    // The battle prayer sits in a weapon slot and the ritual level in an ability. Both get the
    // same level here; the first test sets them apart to see which one counts.
    montab[SCRYER].weapons[0] = {SPELLSLOT, PRAYERPATH, level};
    setmonability(SCRYER, FX_PRIESTLEVEL, level);
    setmonability(SCRYER, FX_CLASSCOST, classcost);
  }
  // Also gives the unit its action points back, so the cases of a loop can use the same priest one
  // after another.
  void stock(int32_t gold, int32_t relics) {
    playertab[HUMAN].res[RES_GOLD] = gold;
    playertab[HUMAN].res[RES_RELICS] = relics;
    unittab[unr].apused = 0;
  }
};

// The priest level is the ritual path's: battle prayers neither make a
// priest nor raise one.
TEST_F(Priests, ThePriestLevelIsTheRitualPathsNotTheBattleSpells) {
  // Each row gives the two levels different values, so a result taken from the wrong one shows:
  // with 4 and 2 the answer must be 2.
  const struct {
    const char *what;
    int32_t spelllevel, ritlevel, want;
  } cases[] = {
    {"strong battle prayers, a lesser priest", 4, 2, 2},
    {"no battle prayers", 0, 3, 3},
    {"battle prayers alone", 3, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    montab[SCRYER].weapons[0] = {c.spelllevel > 0 ? SPELLSLOT : 1, PRAYERPATH, c.spelllevel};
    setmonability(SCRYER, FX_PRIESTLEVEL, c.ritlevel);
    EXPECT_EQ(costel(cnr), c.want);
  }
}

// costel() returns the level and, as a side effect, fills priestprices for that commander. The
// class cost is a percentage added to the price and rounded down: at 20, a seal goes from 50 to
// 60, while conversion stays at 3 because 3.6 loses its fraction. Level 4 lowers only the crusade
// and the inquisition, from 200 to 100 and from 250 to 150.
TEST_F(Priests, PricesFollowTheClassCostAndTheLevel) {
  const struct {
    int32_t classcost, level;
    int32_t convert, seal, favour, crusade, inquisition, devotion;
  } cases[] = {
      {0, 3, 3, 50, 25, 200, 250, 75},  {0, 4, 3, 50, 25, 100, 150, 75},
      {20, 3, 3, 60, 30, 240, 300, 90}, {20, 4, 3, 60, 30, 120, 180, 90},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.classcost) + " level " + std::to_string(c.level));
    priest(c.level, c.classcost);
    // This call has to come before the checks on priestprices, which hold the values of the latest
    // commander asked about.
    EXPECT_EQ(costel(cnr), c.level);
    EXPECT_EQ(priestprices.convert, c.convert);
    EXPECT_EQ(priestprices.sealbase, c.seal);
    EXPECT_EQ(priestprices.sealstep, c.seal);
    EXPECT_EQ(priestprices.favourbase, c.favour);
    EXPECT_EQ(priestprices.favourstep, c.favour);
    EXPECT_EQ(priestprices.crusade, c.crusade);
    EXPECT_EQ(priestprices.inquisition, c.inquisition);
    EXPECT_EQ(priestprices.devotion, c.devotion);
    for (int32_t m : priestprices.masterycharge) EXPECT_EQ(m, 1);
  }
  // A commander slot this test never fills gives level 0 and clears the prices too, so the 120 of
  // the last case does not linger.
  EXPECT_EQ(costel(MAXCOMS - 1), 0);
  EXPECT_EQ(priestprices.crusade, 0);
}

// The division comes first: 24 people make 4 full groups of five, at 3 gold each 12 gold.
// Multiplying first would give 14.
TEST_F(Priests, ConversionCostsGoldPerFivePeopleOnce) {
  terraintab[CITY].pop = 24;
  paint(5, 5, 1, 1, CITY);
  const struct {
    int32_t gold;
    bool done, converted;
  } cases[] = {{11, false, false}, {12, true, true}, {100, false, true}};  // the last: already converted
  // The rows share one world and depend on their order: the second converts the square, and the
  // third finds it converted and must take neither gold nor action points.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.gold);
    stock(c.gold, 0);
    sum_priest(CER_CONVERT, cnr, 0);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.done ? c.gold - 12 : c.gold);
    EXPECT_EQ(unittab[unr].apused, c.done ? 4 : 0);
    EXPECT_EQ((squares[5][5].spec & SQ_EL) != 0, c.converted);
  }
}

// The price is the base times one more than the number already done: the seventh seal costs 50 * 7
// = 350, the third favour 25 * 3 = 75, the fourth devotion 75 * 4 = 300. An eighth seal and a
// fifth devotion are refused however many relics there are.
TEST_F(Priests, SealsFavourAndDevotionCostRelicsThatRise) {
  const struct {
    const char *what;
    int32_t code, level, before, relics, paid;
  } cases[] = {
      {"first seal", CER_SEAL, 2, 0, 50, 50},
      {"seventh seal", CER_SEAL, 2, 6, 350, 350},
      {"eighth seal", CER_SEAL, 2, 7, 1000, 0},
      {"seal too poor", CER_SEAL, 2, 1, 99, 0},
      {"seal at level 1", CER_SEAL, 1, 0, 1000, 0},
      {"first favour", CER_FAVOUR, 2, 0, 25, 25},
      {"third favour", CER_FAVOUR, 2, 2, 75, 75},
      {"first devotion", CER_DEVOTION, 2, 0, 75, 75},
      {"fourth devotion", CER_DEVOTION, 2, 3, 300, 300},
      {"fifth devotion", CER_DEVOTION, 2, 4, 1000, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    priest(c.level, 0);
    stock(0, c.relics);
    // All three counters get the same start, whichever ceremony is held. The checks below then
    // prove that only the counter of that ceremony moves.
    sealsbroken = c.before;
    playertab[HUMAN].nbless = c.before;
    playertab[HUMAN].devotions = c.before;
    // An empty store leaves room for the effect a favour grants; the favours of earlier rows would
    // otherwise pile up in it.
    for (auto &b : playertab[HUMAN].blessfx) b[0] = b[1] = 0;
    sum_priest(c.code, cnr, 0);
    // A price of 0 in the table marks a refusal, which must cost no relics, no action point and no
    // count.
    const int32_t done = c.paid > 0 ? 1 : 0;
    EXPECT_EQ(playertab[HUMAN].res[RES_RELICS], c.relics - c.paid);
    EXPECT_EQ(unittab[unr].apused, done);
    EXPECT_EQ(sealsbroken, c.before + (c.code == CER_SEAL ? done : 0));
    EXPECT_EQ(playertab[HUMAN].nbless, c.before + (c.code == CER_FAVOUR ? done : 0));
    EXPECT_EQ(playertab[HUMAN].devotions, c.before + (c.code == CER_DEVOTION ? done : 0));
  }
}

// At most three cardinals and one pontiff may live at once. With two living cardinals the
// promotion makes the third and succeeds; with three it is refused.
TEST_F(Priests, RanksOfMasteryAreLimited) {
  const struct {
    const char *what, *from, *to;
    int32_t code, living;  // living units of the rank made, besides the priest
    int32_t gold;
    bool done;
  } cases[] = {
      {"arch bishop", "Bishop", "Arch Bishop", CER_ARCHBISHOP, 0, 100, true},
      {"too poor", "Bishop", "Arch Bishop", CER_ARCHBISHOP, 0, 99, false},
      {"not a bishop", "Cardinal", "Arch Bishop", CER_ARCHBISHOP, 0, 1000, false},
      {"third cardinal", "Arch Bishop", "Cardinal", CER_CARDINAL, 2, 250, true},
      {"fourth cardinal", "Arch Bishop", "Cardinal", CER_CARDINAL, 3, 1000, false},
      {"pontiff", "Cardinal", "Pontiff", CER_PONTIFF, 0, 600, true},
      {"second pontiff", "Cardinal", "Pontiff", CER_PONTIFF, 1, 1000, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world removes the clergy of the previous case, which would otherwise count towards
    // the limits.
    makeworld({{40, 30, 0}});
    const int32_t from = mn2n(c.from, 0), to = mn2n(c.to, 0);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    const int32_t p = actor(5, 5, HUMAN, from);
    const int32_t pu = comtab[p].unr;
    // These belong to FOE, so the limit is shown to count the whole world and not just the
    // caster's own clergy.
    for (int32_t n = 0; n < c.living; n++) putunit(9, 9, FOE, to);
    playertab[HUMAN].res[RES_GOLD] = c.gold;
    // Real templates are used here, not the adjusted SCRYER. One without a level in Prayers could
    // make the ceremony fail for a reason the case is not about.
    ASSERT_GE(costel(p), 1) << c.from << " has no level in Prayers";
    sum_priest(c.code, p, 0);
    // Promotion changes the template of the same unit, so the unit number taken before the
    // ceremony stays valid.
    EXPECT_EQ(unittab[pu].mnr, c.done ? to : from);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.done ? 0 : c.gold);
  }
}

TEST_F(Priests, CrusadesNeedAFoeAndNoGrandMaster) {
  // At level 4 a crusade costs 100 gold, exactly what each case gets, so a refusal is never for
  // want of money.
  priest(4, 0);
  const struct {
    const char *what;
    int32_t target;
    bool grandmaster, done;
  } cases[] = {
      {"an ally", FRIEND, false, false},
      {"nobody", -1, false, false},
      {"a foe", FOE, false, true},
      {"a foe while a grand master lives", FOE, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{40, 30, 0}});
    ally(HUMAN, FRIEND);
    home();
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    // He stands far from home and serves the foe: a living Grand Master anywhere bars a new
    // crusade, and the count at (5, 5) still tells whether another was raised.
    if (c.grandmaster) putunit(20, 20, FOE, mn2n("Grand Master", 0));
    stock(100, 0);
    crusadetarget = -1;
    sum_priest(CER_CRUSADE, cnr, c.target);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.done ? 0 : 100);
    EXPECT_EQ(crusadetarget, c.done ? c.target : -1);
    EXPECT_EQ(countnamedunits(5, 5, "Grand Master"), c.done ? 1 : 0);
  }
}

// What an army of a player on a square is made of, template by template.
std::string army(int32_t x, int32_t y) {
  // Lists the living units in store order with the commander field of each, so two equal strings
  // mean the same units in the same order. It does not look at the owner.
  std::string s;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y)
      s += std::string(montab[unittab[u].mnr].name) + "/" + std::to_string(unittab[u].fol) + ";";
  return s;
}

TEST_F(Priests, CrusadeAndInquisitionArmiesRepeatWithTheSeed) {
  for (int32_t which = 0; which < 2; which++) {
    SCOPED_TRACE(which ? "inquisition" : "crusade");
    std::string first, text;
    for (int32_t run = 0; run < 2; run++) {
      makeworld({{40, 30, 0}});
      home();
      // Makes the foe a human player so that the announcement addressed to him can be checked. The
      // fixture does not save this, hence the reset at the end.
      controller[FOE] = CTRL_HUMAN;
      for (message &m : messages) m.to = -1;
      // Seeded after the world is built, so that both runs enter the call with the same generator
      // state.
      seedrnd(77);
      if (which)
        callinquisition(HUMAN);
      else
        startcrusade(HUMAN, FOE);
      const std::string a = army(5, 5);
      if (run == 0) first = a;
      EXPECT_EQ(a, first);
      std::string got;
      for (const message &m : messages)
        if (m.to == FOE) got = std::string(m.title) + ": " + m.text;
      EXPECT_EQ(got, which ? "Inquisition: The inquisition has arrived in Veltmark."
                           : "Crusade: A crusade against Foe has started.");
    }
    // Two empty armies would also be equal, so the leader and a typical follower must appear.
    EXPECT_NE(first.find(which ? "High Inquisitor" : "Grand Master"), std::string::npos);
    EXPECT_NE(first.find(which ? "Temple Guard" : "Pikeneer"), std::string::npos);
  }
  controller[FOE] = CTRL_NONE;
  for (message &m : messages) m.to = -1;
}

// A crusade or an inquisition whose leader cannot be placed (here: a mod
// has renamed him) raises nobody, but draws its counts all the same.
TEST_F(Priests, ALeaderMissingStillDrawsTheArmysCounts) {
  auto openrolls = [](int32_t count, int32_t die) {
    for (int32_t i = 0; i < count; i++) rolldieopen(die);
  };
  for (int32_t which = 0; which < 2; which++) {
    SCOPED_TRACE(which ? "inquisition" : "crusade");
    makeworld({{40, 30, 0}});
    home();
    const int32_t leader = mn2n(which ? "High Inquisitor" : "Grand Master", 0);
    ASSERT_GE(leader, 0);
    char kept[MONNAME_SIZE];
    snprintf(kept, sizeof kept, "%s", montab[leader].name);
    snprintf(montab[leader].name, MONNAME_SIZE, "Nobody");
    // The draws the army's counts make, in their order.
    seedrnd(77);
    int32_t x = -1, y = -1;
    // The search for a place comes before the counts and starts from the same seed, so anything it
    // draws is part of the expected state. The place itself is not used.
    getfriendlylocation(HUMAN, 1, 0, 0, -1, -1, -1, -1, x, y);
    if (which) {
      rolldieopen(4);
      rolldieopenhalf(4);
      openrolls(3, 6);
      openrolls(4, 12);
    } else {
      openrolls(3, 6);
      openrolls(4, 8);
      openrolls(3, 8);
      rnd(100);
      rolldieopen(3);
      rolldieopen(3);
    }
    const randstate expected = rndstate();
    // The same seed again: the real call must end in the very state the rolls above led to.
    seedrnd(77);
    const int32_t last = unitlast;
    if (which)
      callinquisition(HUMAN);
    else
      startcrusade(HUMAN, FOE);
    snprintf(montab[leader].name, MONNAME_SIZE, "%s", kept);
    EXPECT_EQ(unitlast, last);
    EXPECT_TRUE(rndstate() == expected);
  }
  crusadetarget = -1;
  for (message &m : messages) m.to = -1;
}

TEST_F(Priests, TheBlessingStoreHoldsTwentyFourEffects) {
  player &pl = playertab[HUMAN];
  for (auto &b : pl.blessfx) b[0] = b[1] = 0;
  // Distinct effects fill the store in order, so effect 7 lands in entry 6, which is checked
  // below.
  for (int32_t id = 1; id <= MAXBLESSFX; id++) EXPECT_EQ(addblessfx(HUMAN, id, 1, 3), 1);
  EXPECT_EQ(addblessfx(HUMAN, 100, 1, 3), 0);
  // A full store refuses a new effect but still raises one it holds. 1 + 5 is cut to the limit of
  // 3; once at the limit, a further call changes nothing and returns 0.
  EXPECT_EQ(addblessfx(HUMAN, 7, 5, 3), 1);
  EXPECT_EQ(pl.blessfx[6][1], 3);
  EXPECT_EQ(addblessfx(HUMAN, 7, 1, 3), 0);
  EXPECT_EQ(addblessfx(HUMAN, 0, 1, 3), 0);
  EXPECT_EQ(addblessfx(HUMAN, 8, 0, 3), 0);
}

TEST_F(Priests, FixedBlessingsAddTheirPairOrDrawNothing) {
  player &pl = playertab[HUMAN];
  for (auto &b : pl.blessfx) b[0] = b[1] = 0;
  pl.nbless = 0;
  gainblessfx(HUMAN, 4, 1);
  EXPECT_EQ(pl.blessfx[0][0], 42);
  EXPECT_EQ(pl.blessfx[0][1], 1);
  EXPECT_EQ(pl.blessfx[1][0], 40);
  EXPECT_EQ(pl.blessfx[1][1], 1);
  // The pair counts as one blessing, although it fills two entries.
  EXPECT_EQ(pl.nbless, 1);
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back(), "2000 tattooed units will now receive more Strength & Morale");
  gainblessfx(HUMAN, 2, 0);
  EXPECT_EQ(pl.nbless, 2);
  // Taken after the first blessing of type 2, so only the repeated one is measured. With nothing
  // left to grant it must leave the generator and the count alone.
  const randstate s = rndstate();
  const std::string log = logof(1, [] { gainblessfx(HUMAN, 2, 1); });
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_NE(log.find("no legal blessfx found"), std::string::npos);
  EXPECT_EQ(pl.nbless, 2);
  EXPECT_NE(logof(1, [] { gainblessfx(HUMAN, 10, 1); }).find("*** no blessfx gained"), std::string::npos);
}

TEST_F(Priests, AnnouncementsNameTheEffects) {
  const struct {
    int32_t type, id, second;
    const char *text;
  } cases[] = {
      {0, 112, 0, "blessed units will now receive more Hit Points"},
      {1, 1253, 0, "blessed units will now receive Holy Vengeance"},
      {5, 126, 42, "tattooed units will now receive Fire Resistance & increased Strength"},
      {6, 129, 18, "tattooed units will now receive Poison Resistance & increased Magic Resistance"},
      {9, 114, 1228, "tattooed units will now receive Pierce and Slash Resistance"},
      {3, 1230, 0, "tattooed units will now be fast"},
      {2, 999, 0, "tattooed units have received an unknown effect"},
  };
  for (const auto &c : cases) {
    char text[160];
    blessingtext(text, sizeof text, c.type, c.id, c.second);
    EXPECT_STREQ(text, c.text);
  }
  // A mod's translations of the sentence and of the word reach the text.
  ASSERT_EQ(addtranslation("%s units will now be fast", "Die %s Einheiten sind nun schnell"), 0);
  ASSERT_EQ(addtranslation("tattooed", "tatowierten"), 0);
  char text[160];
  blessingtext(text, sizeof text, 3, 1230, 0);
  // The text is already built, and clearing here keeps the translations out of later tests.
  cleartranslations();
  EXPECT_STREQ(text, "Die tatowierten Einheiten sind nun schnell");
}

}  // namespace
