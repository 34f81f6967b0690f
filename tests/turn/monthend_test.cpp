// The month's end: its steps in their fixed order, the size factor, the
// start-of-turn marks and the action points of the new month.
#include "turn/monthend.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t WALKER = 1900, RUNNER = 1901, CRAWLER = 1902, BOTH = 1903;

class MonthEnd : public unitworld {
 protected:
  // With every controller at CTRL_NONE nobody is in play, so the month's end has no player to
  // count out. The speed flags are added to the plain templates' own movement bits, which stay as
  // they were.
  void SetUp() override {
    unitworld::SetUp();
    monlast = BOTH;
    plaintemplate(WALKER, "Test Walker");
    plaintemplate(RUNNER, "Test Runner");
    montab[RUNNER].move |= MV_FAST;
    plaintemplate(CRAWLER, "Test Crawler");
    montab[CRAWLER].move |= MV_SLOW;
    plaintemplate(BOTH, "Test Both");
    montab[BOTH].move |= MV_FAST | MV_SLOW;
    for (int32_t p = 0; p < MAXPLAYERS; p++) controller[p] = CTRL_NONE;
    gameturn = 1;
    deletemsgs(-1);
  }
  // Resets the log level here as well, so a test that stops early does not leave the log switched
  // on for the next one.
  void TearDown() override {
    debuglevel = 0;
    gameturn = -1;
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

TEST_F(MonthEnd, StepsRunInTheirOrder) {
  debuglevel = 2;
  testing::internal::CaptureStdout();
  aftergameturn();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  std::vector<std::string> labels;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("agt check [");
    // The searched text is 11 characters long, and the 12 also takes off the closing bracket: "agt
    // check [miasma]" has 18 characters, which leaves 6 for the label. The bracket must therefore
    // end the line.
    if (at != std::string::npos) labels.push_back(line.substr(at + 11, line.size() - at - 12));
  }
  const std::vector<std::string> want = {"agt",         "agt shufvoid1", "agt shufvoid2", "agt mid",
                                         "miasma",      "conscr",        "tithe",         "runhatreds",
                                         "respawnvoid1", "respawnvoid2", "updatevoid",    "overpop",
                                         "cae",         "exit agt"};
  // Comparing the whole list makes a missing, repeated or swapped step fail alike.
  EXPECT_EQ(labels, want);
}

// The widths sit on both sides of each limit: 67 still gives 10, 68 to 75 give 8, and 76 and above
// give 5.
TEST_F(MonthEnd, SizeFactorByTheMainWorldsWidth) {
  const struct {
    int32_t w, factor;
  } cases[] = {{40, 10}, {67, 10}, {68, 8}, {75, 8}, {76, 5}, {100, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(sizefactorof(c.w), c.factor);
  }
  aftergameturn();
  EXPECT_EQ(sizefactor, 10);  // the fixture's main world is 40 squares wide
}

// A plain unit recovers 3 points, a fast one 4 and a slow one 2, never going below 0: 5 used
// becomes 2, 1 or 3. A unit both fast and slow recovers as a fast one.
TEST_F(MonthEnd, TheNewMonthClearsTheMarksAndRestoresActionPoints) {
  for (int32_t p = 0; p < MAXPLAYERS; p++) playertab[p].pflags = PFLAG_TURNSTARTED | 1;
  const struct {
    int32_t mnr;
    int16_t used, left;
  } cases[] = {{WALKER, 5, 2}, {WALKER, 2, 0}, {RUNNER, 5, 1}, {CRAWLER, 1, 0}, {CRAWLER, 5, 3}, {BOTH, 5, 1}};
  std::vector<int32_t> units;
  for (const auto &c : cases) {
    const int32_t u = putunit(5, 5, 0, c.mnr);
    unittab[u].apused = c.used;
    units.push_back(u);
  }
  const int32_t dead = putunit(6, 6, 0, WALKER);
  unittab[dead].apused = 5;
  // A unit without hit points must be passed over, so its 5 used points stay.
  unittab[dead].hp = 0;
  clearturnflags();
  recoveractionpoints();
  // Only the start-of-turn mark may go; the other bit set above has to survive.
  for (int32_t p = 0; p < MAXPLAYERS; p++) EXPECT_EQ(playertab[p].pflags, 1) << p;
  for (size_t k = 0; k < units.size(); k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(unittab[units[k]].apused, cases[k].left);
  }
  EXPECT_EQ(unittab[dead].apused, 5);
}

// From the second month on the month's end freezes and thaws the land; the
// first month of winter leaves mild spots in the main world first.
TEST_F(MonthEnd, TemperatureFromTheSecondMonth) {
  constexpr int16_t SHALLOWSEA = 69, FROZENSEA = 346;
  const struct {
    const char *name;
    int32_t month;
    int16_t season, left;
    bool frozen, mild;
  } cases[] = {
      {"the first month", 0, SEASON_SUMMER, 3, false, false},
      {"a later month", 1, SEASON_SUMMER, 3, true, false},
      // The season turns before the temperature changes: the last month of
      // autumn ends in the first of winter.
      {"the first month of winter", 1, SEASON_AUTUMN, 1, true, true},
      {"later in winter", 1, SEASON_WINTER, 3, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh world, or ice and mild spots from the case before would be counted
    // again. The framework's own TearDown then matches the last SetUp made here.
    TearDown();
    SetUp();
    seedrnd(5);
    gameturn = c.month;
    season = c.season;
    seasonleft = c.left;
    paint(3, 3, 1, 1, SHALLOWSEA);
    // The same cold is laid in every case, so only the month decides whether the sea freezes.
    squares[3][3].temp = -80;
    aftergameturn();
    EXPECT_EQ(squares[3][3].terrain, c.frozen ? FROZENSEA : SHALLOWSEA);
    int32_t mild = 0, other = 0;
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        // The count relies on an exact match, with the same integer rounding as the expression
        // below. Any other modifier that is not zero, or a faded one outside the main world, lands
        // in other and fails the test.
        const int16_t m = squares[x][y].tempmod;
        // What a mild spot lent the square fades by the month's end.
        if (m == MILDSPOT_TEMP * 66 / 100 && getplane(x, y) == PLANE_VELTMARK) mild++;
        else if (m != 0) other++;
      }
    EXPECT_EQ(mild > 0, c.mild);
    EXPECT_EQ(other, 0);
  }
  // TearDown does not touch the season, so it is put back by hand for the tests that follow.
  season = 0;
  seasonleft = 3;
}

}  // namespace
