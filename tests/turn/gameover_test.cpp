// The Game Over screen's rules: who views the end, the winner's text and the
// victory tune.
#include "turn/gameover.h"

#include <string>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/sound.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/victory.h"

namespace {

// The -99 start values match no expected result, so a field the hook did not set shows up as a
// failure.
struct shownpage {
  int32_t winner = -99, viewer = -99, tune = -99;
  std::string text;
  int32_t calls = 0;
};
// The hook lambda captures nothing and hands over what it was given through this global.
shownpage page;

class GameOver : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // The classes whose tunes are tested start without parameters, so each falls back to its
    // built-in tune unless a test gives it one.
    for (int32_t cl : {1, 5, 15, 16, 19, 27, 28, 29, 30}) fixtureclass(cl, "Tuneless", {});
    page = shownpage{};
    gameoverpagehook = nullptr;
  }
  void TearDown() override {
    gameoverpagehook = nullptr;
    unitworld::TearDown();
  }
};

// Each row names a rule that applies only when those before it find nobody. In the fourth row slot
// 24 is human but out of range, so computer slot 5 is taken and turned human.
TEST_F(GameOver, TheViewingSlot) {
  const struct {
    const char *what;
    std::initializer_list<std::pair<int32_t, int16_t>> slots;
    int32_t viewer;
    int16_t after;
  } cases[] = {
      {"the first human", {{0, CTRL_AI}, {2, CTRL_LASTTURN}, {3, CTRL_HUMAN}, {5, CTRL_HUMAN}}, 3, CTRL_HUMAN},
      {"else the first on his last turn", {{0, CTRL_AI}, {2, CTRL_LASTTURN}, {4, CTRL_LASTTURN}}, 2, CTRL_LASTTURN},
      {"else the first computer player, who becomes human", {{1, CTRL_DEAD}, {4, CTRL_AI}}, 4, CTRL_HUMAN},
      {"only slots 0..23 count", {{5, CTRL_AI}, {24, CTRL_HUMAN}}, 5, CTRL_HUMAN},
      {"else slot 0", {{0, CTRL_DEAD}, {3, CTRL_NETSELF}}, 0, CTRL_DEAD},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the slots of the row before, which could otherwise supply an earlier viewer.
    for (int16_t &ctrl : controller) ctrl = CTRL_NONE;
    for (const auto &[slot, ctrl] : c.slots) controller[slot] = ctrl;
    EXPECT_EQ(gameoverviewer(), c.viewer);
    gameoverscreen(WINNER_NOBODY);  // without the page it returns at once
    EXPECT_EQ(controller[c.viewer], c.after);
  }
}

// Slot 3 stays on team 7. With slot 2 on team 1 the winner stands alone and is named; with slot 2
// on team 7 the team is named instead. Class 15 gives tune 15 + 124 = 139, the same as in the
// class table below.
TEST_F(GameOver, TheWinnersText) {
  const struct {
    const char *what;
    int32_t winner;
    const char *name;
    int16_t team2, team25;  // the teams of slot 2 and slot 25; slot 3 plays on team 7
    std::string text;
    int32_t tune;
  } cases[] = {
      {"everyone defeated", WINNER_NOBODY, "Dara", 1, 2, "Everyone was defeated", TUNE_DEFEAT},
      {"a player", 2, "Dara", 1, 2, "Dara has won", 15 + 124},
      {"a player without a name", 2, "", 1, 2, "Player 2 has won", 15 + 124},
      {"a team", 2, "Dara", 7, 2, "Team 7 has won", 15 + 124},
      {"a team whose last slot plays no class", 25, "Dara", 7, 7, "Team 7 has won", TUNE_DEFEAT},
      {"an unknown winner", -1, "Dara", 1, 2, "Unknown player has won", TUNE_DEFEAT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    controller[2] = controller[3] = CTRL_HUMAN;
    playertab[3].team = 7;
    playertab[2].team = c.team2;
    playertab[25].team = c.team25;
    snprintf(playertab[2].name, PLAYERNAME_SIZE, "%s", c.name);
    playerclass[2] = 15;
    playerclass[25] = 15;
    char text[GAMEOVERTEXT_SIZE];
    // A start value no row expects shows whether gameovertext really wrote the tune.
    int32_t tune = -99;
    gameovertext(c.winner, text, sizeof text, &tune);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(tune, c.tune);
    // The page gets the same.
    gameoverpagehook = [](int32_t winner, int32_t viewer, const char *shown, int32_t t) {
      page = {winner, viewer, t, shown, page.calls + 1};
    };
    // Starting over for each row lets the count of calls be checked as exactly one.
    page = shownpage{};
    gameoverscreen(c.winner);
    EXPECT_EQ(page.calls, 1);
    EXPECT_EQ(page.winner, c.winner);
    // The viewer is the lowest human slot, 2, whoever has won, even for a winner of -1.
    EXPECT_EQ(page.viewer, 2);
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(page.tune, c.tune);
    gameoverpagehook = nullptr;
  }
}

// Classes 1, 15 and 5 without a tune of their own get class + 124, so 5 gives 129; 16, 19 and 27
// to 30 have tunes off that line, and class 0 gives -1. A positive parameter 244 wins over this,
// while -3 is ignored and class 5 gives 129 again.
TEST_F(GameOver, VictoryTunesByClass) {
  const struct {
    int32_t cl;
    int32_t own;  // class parameter 244, 0 none
    int32_t tune;
  } cases[] = {
      {0, 0, -1},   {1, 0, 125},  {15, 0, 139}, {16, 0, 150}, {19, 0, 140},
      {27, 0, 148}, {28, 0, 151}, {29, 0, 149}, {30, 0, 150}, {5, 60, 60},
      {5, 161, 161}, {5, -3, 129},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cl);
    // Rows with 0 keep the class as SetUp built it; the parameter is left out, not set to zero.
    if (c.own) fixtureclass(c.cl, "Tuned", {{244, c.own}});
    EXPECT_EQ(classtune(c.cl), c.tune);
  }
  // A tune above the highest sample in use is no tune of the class.
  fixtureclass(5, "Tuned", {{244, lastsample + 1}});
  // One past lastsample falls back to 5 + 124, and the next check shows that lastsample itself is
  // still accepted, so the limit is inclusive.
  EXPECT_EQ(classtune(5), 129);
  fixtureclass(5, "Tuned", {{244, lastsample}});
  EXPECT_EQ(classtune(5), lastsample);
}

}  // namespace
