// The results of an automatic game: the strength table, the forced end and
// the summary appended to "autostats.txt".
#include "turn/autoresults.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/resources.h"
#include "runtime/dirs.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "worldgen/mapsettings.h"

namespace {

constexpr int32_t BRUTE = 1900;
constexpr int32_t WARLORD = 1, SEER = 2;

// The fixture starts each test with every slot empty, classless and without a main commander, so
// only the slots a test fills through army() can take part. The winner, the month and the map's
// independent strength are globals, and TearDown puts them back for later tests.
class AutoResults : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = BRUTE;
    plaintemplate(BRUTE, "Test Brute");
    fixtureclass(WARLORD, "Warlord", {});
    fixtureclass(SEER, "Seer", {});
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = -1;
      // With no main commander the summary prints 'John Doe' and "no com", which
      // TheSummaryIsAppended relies on.
      playertab[p].maincom = -1;
      playertab[p].ailevel = 2;
      memset(playertab[p].res, 0, sizeof playertab[p].res);
    }
    resetincomecache();
    gamewinner = -1;
    // Saved before a test body can change the setting, since TheSummaryIsAppended overwrites it.
    wilder = mapsetup.indepstrength;
  }
  void TearDown() override {
    gamewinner = -1;
    gameturn = -1;
    // A wilder world doubles the chances of the month's events in the
    // tests that follow.
    mapsetup.indepstrength = wilder;
    unitworld::TearDown();
  }
  decltype(mapsetup.indepstrength) wilder = 0;
};

// Slot p plays with n brutes.
void army(int32_t p, int16_t ctrl, int16_t cl, int32_t n) {
  // The brutes stand on square (p, 1), so armies of different slots never share a square, and they
  // follow no commander.
  controller[p] = ctrl;
  playerclass[p] = cl;
  for (int32_t k = 0; k < n; k++) putunit(p, 1, p, BRUTE);
}

// Slot 2 is human and fields the most brutes, yet it is missing from the expected table, where
// only the two AI slots appear, the stronger first.
TEST_F(AutoResults, StrengthTableEveryTenthMonth) {
  army(1, CTRL_AI, WARLORD, 2);
  army(2, CTRL_HUMAN, SEER, 3);
  army(4, CTRL_AI, SEER, 1);
  // The strength of one unhurt brute is measured here, so the expected figures follow the strength
  // formula: slot 1 with two brutes must show exactly twice this number.
  const int32_t one = unitstrength(unitlast, -1, unittab[unitlast].hp);
  ASSERT_GT(one, 0);
  for (int32_t month : {10, 11}) {
    SCOPED_TRACE(month);
    gameturn = month;
    testing::internal::CaptureStdout();
    autorunmonth();
    const std::string out = testing::internal::GetCapturedStdout();
    // Stays empty for month 11, when nothing at all may be printed.
    char want[400] = "";
    if (month == 10)
      snprintf(want, sizeof want, "turn: 10 (%d %d)\n%20s %6d\n%20s %6d\n\n", unitlast, comlast, "Warlord", 2 * one,
               "Seer", one);
    EXPECT_EQ(out, want);
    EXPECT_EQ(gamewinner, -1);
  }
}

// From month 250 on, a game without a winner gets the strongest contender. Equal strength goes to
// the lower slot: two brutes each in slots 1 and 5 give slot 1.
TEST_F(AutoResults, TheForcedEndNamesTheStrongestContender) {
  const struct {
    const char *name;
    int32_t n1, n2, n5;
    int32_t month, winner;
  } cases[] = {
      {"before month 250", 1, 3, 2, 249, -1},
      {"the strongest", 1, 3, 2, 250, 2},
      {"after month 250", 1, 3, 2, 260, 2},
      {"equal strength: the lower slot", 2, 1, 2, 250, 1},
      {"nobody strong", 0, 0, 0, 250, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh world, or the brutes of earlier rows would add to the strengths and
    // the last winner would remain set.
    TearDown();
    SetUp();
    army(1, CTRL_AI, WARLORD, c.n1);
    army(2, CTRL_HUMAN, SEER, c.n2);
    army(5, CTRL_NETSELF, SEER, c.n5);
    // Nine brutes outnumber every other army, so a ranking that let this slot in would name 6 in
    // each row from month 250 on.
    army(6, CTRL_DORMANT, SEER, 9);  // no contender
    gameturn = c.month;
    testing::internal::CaptureStdout();
    autorunmonth();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gamewinner, c.winner);
  }
}

TEST_F(AutoResults, NoWinnerLeavesTheFileAlone) {
  testdirs dirs;
  workingfolder inside(dirs.root);  // the results go to the working folder
  const std::string path = dirs.root + "/autostats.txt";
  writetestfile(path, "earlier\n");
  // Neither number is a slot that plays: -1 means no winner yet and 999 lies far outside the slots
  // used here.
  for (int32_t w : {-1, 999}) {
    gamewinner = w;
    testing::internal::CaptureStdout();
    autorunresults();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "winner: unknown\n");
  }
  EXPECT_EQ(readtestfile(path), "earlier\n");
}

TEST_F(AutoResults, TheSummaryIsAppended) {
  testdirs dirs;
  workingfolder inside(dirs.root);  // the results go to the working folder
  const std::string path = dirs.root + "/autostats.txt";
  // The explicit length keeps the NUL in the middle: 15 letters and spaces, CR, LF, NUL, "kept"
  // and the literal's own terminator make 23 bytes. Appending must leave all of them as they were.
  const std::string earlier = std::string("an earlier game\r\n\0kept", 23);
  writetestfile(path, earlier);
  army(1, CTRL_AI, WARLORD, 1);
  army(2, CTRL_AI, SEER, 3);
  army(3, CTRL_HUMAN, WARLORD, 2);
  playertab[1].ailevel = 4;
  playertab[1].res[RES_GOLD] = 17;
  playertab[2].res[RES_RUBIES] = 3;
  gamewinner = 1;  // the stored winner, though not the strongest
  gameturn = 250;
  mapsetup.indepstrength = 2;  // a wilder world, whatever the command line said
  testing::internal::CaptureStdout();
  autorunresults();
  // Slot 2 ranks first, so slots 3 and 1 are second and third.
  char want[300];
  snprintf(want, sizeof want, "winner: Warlord\nsecond: Warlord\nthird: Warlord\nhighestunit %d (99000), highestcom %d (9990)\n",
           unitlast, comlast);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
  // Builds the resource lines expected for slot p from the live tables, so that the layout is
  // fixed here but the incomes are not. Resources 12 and 13 are printed between 5 and 6, not in
  // index order.
  auto block = [](int32_t p) {
    const int32_t *r = playertab[p].res;
    auto i = [p](int32_t k) { return playerincome(p, k); };
    char b[600];
    snprintf(b, sizeof b,
             "gold %d(+%d), iron %d(+%d), herbs %d(+%d), fungus %d(+%d)\n"
             "sacr %d(+%d), hands %d(+%d), relics %d(+%d), lf %d(+%d), weed %d(+%d)\n"
             "rubies %d(+%d), sapphires %d(+%d), diamonds %d(+%d), emeralds %d(+%d)\n",
             r[0], i(0), r[1], i(1), r[2], i(2), r[3], i(3), r[4], i(4), r[5], i(5), r[12], i(12), r[13], i(13), r[6],
             i(6), r[7], i(7), r[8], i(8), r[9], i(9), r[10], i(10));
    return std::string(b);
  };
  char head[400];
  snprintf(head, sizeof head,
           "#winner: Warlord\ngameturn 250, mapsize 40x30\nsociety: %s, wilder %d\n"
           "armysize: 1, coms: 0, ritualists: 0\nailevel 4, maincom 'John Doe', aiplan no com\n",
           societytab[mapsetup.society].name, 2);
  // Slot 1 is described twice, first as the stored winner and again as third by strength. The
  // closing unit list counts one brute, which is slot 1's army and not the two of slot 3.
  const std::string expected = earlier + head + block(1) + "#second: Warlord\n" + block(3) + "#third: Warlord\n" +
                               block(1) + "\n\n    1 Test Brute\n\n\n";
  EXPECT_EQ(readtestfile(path), expected);
}

TEST_F(AutoResults, CommandersAreNamedWithTheirUnitsNames) {
  // The main commander and the commander lines name a commander with its
  // unit's own name, such as a primal one's, not the bare template's.
  testdirs dirs;
  workingfolder inside(dirs.root);
  army(1, CTRL_AI, WARLORD, 1);
  const int32_t c = putcom(4, 4, 1, BRUTE);
  snprintf(comtab[c].name, COMNAME_SIZE, "Orm");
  unittab[comtab[c].unr].flags2 |= BONUS_PRIMAL;
  playertab[1].maincom = c;
  gamewinner = 1;
  gameturn = 250;
  testing::internal::CaptureStdout();
  autorunresults();
  testing::internal::GetCapturedStdout();
  const std::string out = readtestfile(dirs.root + "/autostats.txt");
  EXPECT_NE(out.find("maincom 'Orm the Primal Test Brute'"), std::string::npos) << out;
  // The leading line break and the trailing comma match only the commander's own line, as the main
  // commander's name above stands in quotes.
  EXPECT_NE(out.find("\nOrm the Primal Test Brute, "), std::string::npos) << out;
}

}  // namespace
