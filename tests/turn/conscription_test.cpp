// The Baron's yearly conscription and the Tithe of El.
#include "turn/conscription.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/aiturn.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/arrivals.h"
#include "turn/monthkeeperfixture.h"
#include "turn/startofturn.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"

namespace {

// Settlements a Baron counts, by number.
constexpr int16_t FARM = 5, HAMLET = 7, VILLAGE = 18;

// The tests work on slots 0 to 2 and on the shared pot eltithe. The pot is emptied before and
// after each test, because the tithe carries over what it cannot pay out.
class Conscription : public monthkeeper {
protected:
  void SetUp() override {
    monthkeeper::SetUp();
    eltithe = 0;
  }
  void TearDown() override {
    eltithe = 0;
    for (int32_t p = 0; p < 3; p++) {
      playerclass[p] = -1;
      homex[p] = homey[p] = -1;
      playertab[p].res[RES_GOLD] = 0;
      // Slot 0 keeps the controller it was given by the base fixture; the others may have been
      // switched on by rank().
      if (p > 0)
        controller[p] = CTRL_NONE;
    }
    monthkeeper::TearDown();
  }
  // Slot p serves El at a rank through one of its units.
  static void rank(int32_t p, int32_t r) {
    // A slot nobody controls is handed to the AI so that it takes part; a slot already in play is
    // left as it is.
    if (controller[p] < 0)
      controller[p] = CTRL_AI;
    setextraability(putunit(1 + p, 1, p, MW_SOLDIER), PFX_CHURCHRANK, r);
  }
};

// The first two rows hold the same land and differ only in who owns the home square, so losing the
// home alone brings the troops down from 2 Knights and 6 spearmen to none.
TEST_F(Conscription, TheBaronRaisesTroopsAtHome) {
  constexpr int32_t hx = 8, hy = 8;
  const struct {
    const char *name;
    int32_t homeowner;
    int32_t farms, hamlets, villages, vassals;
    int32_t knights, spearmen;
    const char *text;
    // Whether the report points at the home square. It does so even when the home is lost or
    // nobody is raised, but not for a Baron without any settlement.
    bool athome;
  } cases[] = {
      {"two farms, a hamlet and a village", 0, 2, 1, 1, 0, 2, 6,
       "This years conscription resulted in 2 Knights and 6 spearmen.", true},
      {"the home is lost", PL_INDEPENDENTS, 2, 1, 1, 0, 0, 0,
       "This years conscription resulted in 0 Knights and 0 spearmen.", true},
      {"more vassals than villages raise nobody", 0, 1, 0, 0, 1, 0, 0,
       "This years conscription resulted in 0 Knights and 0 spearmen.", true},
      {"no land at all", 0, 0, 0, 0, 0, 0, 0,
       "This years conscription resulted in 0 Knights and 0 spearmen.", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    playerclass[0] = CLASS_BARON;
    homex[0] = hx;
    homey[0] = hy;
    setsqowner(hx, hy, c.homeowner);
    int32_t x = 0;
    // Paints n settlements in row 12 and gives them to slot 0. The column x runs on from call to
    // call, so in the first row the farms take columns 0 and 1, the hamlet 2 and the village 3.
    auto own = [&x](int32_t n, int16_t t) {
      for (int32_t k = 0; k < n; k++, x++) {
        paint(x, 12, 1, 1, t);
        setsqowner(x, 12, 0);
      }
    };
    own(c.farms, FARM);
    own(c.hamlets, HAMLET);
    own(c.villages, VILLAGE);
    int32_t vassal = -1;
    if (c.vassals > 0) {
      // The vassal stands away from the home at (8, 8), so that the troops it raises can be
      // counted apart from the Baron's.
      vassal = putcom(3, 3, 0, MW_SOLDIER);
      setextraability(comtab[vassal].unr, FX_VASSAL, 1);
    }
    yearlyconscription();
    EXPECT_EQ(countnamedunits(hx, hy, "Knight"), c.knights);
    EXPECT_EQ(countnamedunits(hx, hy, "Spearman"), c.spearmen);
    EXPECT_EQ(news(), std::vector<std::string>{c.text});
    // Stops the test before msglast is used as an index when no message was sent.
    ASSERT_GE(msglast, 0);
    EXPECT_EQ(messages[msglast].x, c.athome ? hx : -1);
    // The vassal raises its own band even in the row where the Baron gets nobody, and the report
    // leaves that band out.
    if (vassal >= 0) {
      EXPECT_EQ(countnamedunits(3, 3, "Spearman"), 2);
      EXPECT_EQ(countnamedunits(3, 3, "Archer"), 2);
      EXPECT_EQ(countnamedunits(3, 3, "Knight"), 1);
    }
  }
}

// Slot 0 is both a Baron and a servant of El here, so either duty would show up in the news or in
// the pot if the month did not hold it back.
TEST_F(Conscription, NothingOutsideTheFirstMonthOfSummer) {
  playerclass[0] = CLASS_BARON;
  seasonleft = 2;
  eltithe = 50;
  rank(0, 1);
  yearlyconscription();
  tithe();
  EXPECT_TRUE(news().empty());
  EXPECT_EQ(eltithe, 50);
}

// A share grows with the rank: ranks 1, 1 and 2 add up to 4, so of 100 gold they get 25, 25 and
// 50. With no one to receive it, the pot is kept whole.
TEST_F(Conscription, TheTitheIsSharedByRank) {
  const struct {
    const char *name;
    std::vector<int32_t> ranks; // of slots 0, 1, 2; 0 none
    int32_t collected;
    std::vector<int32_t> gold;
    const char *text; // slot 0's message, empty none
    int32_t left;
  } cases[] = {
      {"the only Voice of El",
       {1},
       101,
       {101},
       "This year's contribution to El was 101 gold. As the only Voice of El "
       "you got the entire contribution.",
       0},
      {"two Voices and a higher rank",
       {1, 1, 2},
       100,
       {25, 25, 50},
       "This year's contribution to El was 100 gold. Your well deserved share "
       "was 25 gold.",
       0},
      {"nobody serves El", {0}, 100, {0}, "", 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    for (size_t p = 0; p < c.ranks.size(); p++)
      if (c.ranks[p] > 0)
        rank(static_cast<int32_t>(p), c.ranks[p]);
    eltithe = c.collected;
    tithe();
    for (size_t p = 0; p < c.gold.size(); p++)
      EXPECT_EQ(playertab[p].res[RES_GOLD], c.gold[p]) << p;
    // Only slot 0's messages are compared; the other slots are checked by their gold.
    EXPECT_EQ(news(), c.text[0] ? std::vector<std::string>{c.text}
                                : std::vector<std::string>{});
    EXPECT_EQ(eltithe, c.left);
  }
}

// A whole automatic game of a Baron and a Voice of El, played in this
// process from a fixed seed into the second summer.
class YearlyDuties : public unitworld {
protected:
  static constexpr int32_t LORD = 1900;
  static constexpr int16_t CASTLE = 30;
  void SetUp() override {
    unitworld::SetUp();
    monlast = LORD;
    plaintemplate(LORD, "Test Lord");
    fixtureclass(CLASS_BARON, "Baron", {});
    // The class carries the same church rank that rank() gives to single units in the tests above.
    fixtureclass(CLASS_VOICEOFEL, "Voice of El", {{PFX_CHURCHRANK, 1}});
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = -1;
      snprintf(playertab[p].name, PLAYERNAME_SIZE, "P%d", p);
      // Every slot gets a team number of its own, so no two of them start as allies.
      playertab[p].team = static_cast<int16_t>(100 + p);
      playertab[p].ailevel = 2;
      playertab[p].pflags = 0;
      memset(playertab[p].res, 0, sizeof playertab[p].res);
    }
    continuegame = 1;
    laddat = 1;
    curplayer = BETWEENMONTHS;
    gameturn = -1;
    season = SEASON_SUMMER;
    seasonleft = 3;
    eltithe = 0;
    deletemsgs(-1);
    // The Voice of El falls in the second summer, once the duties are done.
    aiturnhook = [](int32_t p) {
      // The hook acts once a month at most, in slot 0's turn, and lets the game run undisturbed
      // until month 14.
      if (p != 0 || gameturn < 14)
        return;
      // Goes through the commanders and kills each living one whose unit belongs to slot 1;
      // entries without a unit are skipped.
      for (int32_t c = 0; c <= comlast; c++) {
        const int32_t u = comtab[c].unr;
        if (u >= 0 && unittab[u].hp > 0 && unittab[u].owner == 1)
          killunit(u);
      }
    };
  }
  void TearDown() override {
    // The hook is global and would go on killing slot 1's commanders in later tests.
    aiturnhook = nullptr;
    autorun = continuegame = laddat = 0;
    debuglevel = 0;
    gameturn = -1;
    gamewinner = -1;
    curplayer = BETWEENMONTHS;
    eltithe = 0;
    deletemsgs(-1);
    unitworld::TearDown();
  }
  // Slot p plays class cl from a castle with a commander at (4 + 4p, 2).
  static void enter(int32_t p, int32_t cl) {
    controller[p] = CTRL_AI;
    playerclass[p] = static_cast<int16_t>(cl);
    const int32_t x = 4 + 4 * p;
    paint(x, 2, 1, 1, CASTLE);
    setsqowner(x, 2, p);
    homex[p] = static_cast<int16_t>(x);
    homey[p] = 2;
    putcom(x, 2, p, LORD);
  }
};

// Here the duties are reached through the whole month loop and not called directly, so the proof
// is in the lines the game prints while it runs.
TEST_F(YearlyDuties, AnAutomaticGameRaisesTroopsAndPaysTheTithe) {
  testdirs dirs;
  workingfolder inside(dirs.root); // the results go to the working folder
  autorun = 1;
  debuglevel = 1;
  enter(0, CLASS_BARON);
  enter(1, CLASS_VOICEOFEL);
  // Both the game's own generator and the C library's are seeded, since a draw from either could
  // change the course of the game.
  seedrnd(6262);
  srand(6262);
  const gamerules rules;  // battles are fought in full, as the program's are
  testing::internal::CaptureStdout();
  start(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("getconscription player 0 ("), std::string::npos);
  // Slot 1 is no Baron, so the conscription must pass it by.
  EXPECT_EQ(out.find("getconscription player 1 ("), std::string::npos);
  EXPECT_NE(out.find("gettithes el1, card0, "), std::string::npos);
  // TearDown leaves the home squares alone, so the two that enter() set are cleared here.
  homex[0] = homey[0] = homex[1] = homey[1] = -1;
}

} // namespace
