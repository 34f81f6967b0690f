// The game loop: which slots get a turn and a start of turn, the month
// changes, the team ends and the end of a game, with scripted turns.
#include "turn/gameloop.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/teams.h"
#include "movement/aiturn.h"
#include "movement/viewmove.h"
#include "net/savegame.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/switches.h"
#include "runtime/uihooks.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/messages.h"
#include "turn/victory.h"
#include "units/unitstore.h"
#include "world/sqowners.h"
#include "world/squares.h"

namespace {

constexpr int32_t LORD = 1900;
constexpr int16_t CASTLE = 30;  // a citadel for everybody
constexpr int32_t WARLORD = 1;
constexpr int32_t MAXTURNS = 2000;  // a runaway loop ends the test game

std::vector<std::string> events;
std::map<std::pair<int32_t, int32_t>, std::function<void()>> script;  // (month, slot) -> what the turn does
int32_t turns = 0;

std::string startedslots() {
  std::string s;
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (playertab[p].pflags & PFLAG_TURNSTARTED) s += (s.empty() ? "" : ",") + std::to_string(p);
  return s;
}

// Every commander of a slot that is not on p's side dies.
void killothers(int32_t p) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && unittab[u].hp > 0 && unittab[u].owner != p && !sameteam(unittab[u].owner, p)) killunit(u);
  }
}

// The commander of slot p dies.
void killcomof(int32_t p) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && unittab[u].hp > 0 && unittab[u].owner == p) killunit(u);
  }
}

void turn(int32_t p, const char *kind) {
  events.push_back(std::to_string(p) + " " + kind + " bt=" + startedslots());
  auto it = script.find({gameturn, p});
  if (it != script.end()) it->second();
  if (++turns > MAXTURNS) killothers(-1);
}

class Loop : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = LORD;
    plaintemplate(LORD, "Test Lord");
    fixtureclass(WARLORD, "Warlord", {});
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = -1;
      snprintf(playertab[p].name, PLAYERNAME_SIZE, "P%d", p);
      playertab[p].team = static_cast<int16_t>(100 + p);
      playertab[p].ailevel = 2;
      playertab[p].pflags = 0;
      playertab[p].trademode = 0;
      memset(playertab[p].res, 0, sizeof playertab[p].res);
    }
    autorun = commoncause = servermode = clientmode = ubr = 0;
    continuegame = 1;  // computer players alone play on
    resigned = 0;
    deletemsgs(-1);
    events.clear();
    script.clear();
    turns = 0;
    laddat = 1;
    curplayer = BETWEENMONTHS;
    gameturn = -1;
    season = 0;
    seasonleft = 3;
    aiturnhook = [](int32_t p) { turn(p, "ai"); };
    runhumanplayerhook = [](int32_t p) { turn(p, "human"); };
    updatestatisticshook = [] { events.push_back("month " + std::to_string(gameturn)); };
    boxmsghook = [](const char *, const char *text) {
      if (strstr(text, "'s turn")) events.push_back(std::string("box ") + text);
    };
  }
  void TearDown() override {
    aiturnhook = nullptr;
    runhumanplayerhook = nullptr;
    updatestatisticshook = nullptr;
    boxmsghook = nullptr;
    autorun = continuegame = commoncause = servermode = clientmode = ubr = laddat = 0;
    gameturn = -1;
    gamewinner = -1;
    curplayer = BETWEENMONTHS;
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

// Slot p plays with a citadel and a commander at (p, 0), on team t.
void enter(int32_t p, int16_t ctrl, int16_t team = 0, bool com = true) {
  controller[p] = ctrl;
  playerclass[p] = WARLORD;
  if (team > 0) playertab[p].team = team;
  paint(p, 0, 1, 1, CASTLE);
  setsqowner(p, 0, p);
  if (com) putcom(p, 0, p, LORD);
}

struct loopcase {
  const char *name;
  std::function<void()> setup;
  std::vector<std::string> expected;
};

TEST_F(Loop, SlotsByControllerAndTeam) {
  const std::vector<loopcase> cases = {
      {"the month changes before slot 0's first turn",
       [] {
         enter(0, CTRL_AI);
         enter(1, CTRL_AI);
         script[{1, 0}] = [] { killothers(0); };
       },
       {"month 0", "0 ai bt=0", "1 ai bt=0,1", "month 1", "0 ai bt=0"}},
      {"human team mates 2 and 5 start together",
       [] {
         enter(0, CTRL_AI);
         enter(2, CTRL_HUMAN, 1);
         enter(5, CTRL_HUMAN, 1);
         script[{0, 5}] = [] { killothers(5); };
       },
       {"month 0", "0 ai bt=0", "box P2's turn", "2 human bt=0,2,5", "box P5's turn", "5 human bt=0,2,5"}},
      {"computer team mates 3 and 4 start together, 6 on its own",
       [] {
         enter(0, CTRL_HUMAN);
         enter(3, CTRL_AI, 2);
         enter(4, CTRL_AI, 2);
         enter(6, CTRL_AI, 2);
         script[{0, 6}] = [] { killothers(6); };
       },
       {"month 0", "0 human bt=0", "3 ai bt=0,3,4", "4 ai bt=0,3,4", "6 ai bt=0,3,4,6"}},
      {"a computer starts its human team mate",
       [] {
         enter(0, CTRL_AI);
         enter(1, CTRL_AI, 1);
         enter(2, CTRL_HUMAN, 1);
         script[{0, 2}] = [] { killothers(2); };
       },
       {"month 0", "0 ai bt=0", "1 ai bt=0,1,2", "2 human bt=0,1,2"}},
      {"controllers 4 and 5 have no turn but end their team and lose their messages",
       [] {
         enter(0, CTRL_HUMAN);
         enter(3, CTRL_AI, 2);
         enter(4, CTRL_DORMANT, 2);
         enter(5, CTRL_NETSELF);
         enter(6, CTRL_AI);
         messages[0].to = 5;
         msglast = 0;
         script[{0, 3}] = [] {
           killcomof(4);
           events.push_back("c4=" + std::to_string(controller[4]));
         };
         script[{0, 6}] = [] {
           events.push_back("c4=" + std::to_string(controller[4]) + " m5=" + std::to_string(messages[0].to == 5 && msglast >= 0));
           killothers(6);
         };
       },
       {"month 0", "0 human bt=0", "3 ai bt=0,3,4", "c4=4", "6 ai bt=0,3,4,6", "c4=-4 m5=0"}},
      {"a defeated human plays one last turn; with battle reports the game ends after the next month change",
       [] {
         ubr = 1;
         enter(0, CTRL_AI);
         enter(2, CTRL_HUMAN);
         script[{0, 0}] = [] { killothers(0); };
         script[{1, 0}] = [] { events.push_back("c2=" + std::to_string(controller[2])); };
       },
       {"month 0", "0 ai bt=0", "2 human bt=0", "month 1", "0 ai bt=0", "c2=-4"}},
      {"a loaded game resumes at its slot without repeating its start of turn",
       [] {
         enter(0, CTRL_AI);
         enter(3, CTRL_HUMAN);
         enter(5, CTRL_HUMAN);
         playertab[0].pflags = playertab[3].pflags = PFLAG_TURNSTARTED;
         curplayer = 3;
         gameturn = 4;
         script[{6, 0}] = [] { killothers(0); };
       },
       {"3 human bt=0,3", "box P5's turn", "5 human bt=0,3,5", "month 5", "0 ai bt=0", "box P3's turn",
        "3 human bt=0,3", "box P5's turn", "5 human bt=0,3,5", "month 6", "0 ai bt=0"}},
  };
  for (const loopcase &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setup();
    start(0);
    EXPECT_EQ(events, c.expected);
    EXPECT_GE(gamewinner, 0);
  }
}

// With --times the work after each slot's turn is timed under its own label.
TEST_F(Loop, TheWorkAfterASlotIsTimedUnderItsLabel) {
  enter(0, CTRL_AI);
  enter(1, CTRL_AI);
  script[{1, 0}] = [] { killothers(0); };
  const std::string name = playertab[1].name;
  timingon = 1;
  testing::internal::CaptureStdout();
  start(0);
  const std::string out = testing::internal::GetCapturedStdout();
  timingon = 0;
  EXPECT_NE(out.find("afterstuff (" + name + "): "), std::string::npos) << out;
}

// A benchmark run ends with the first human turn it measures: nothing of
// the work after the turn is done.
TEST_F(Loop, ABenchmarkEndsWithTheHumanTurn) {
  enter(0, CTRL_AI);
  enter(1, CTRL_HUMAN);
  messages[0].to = 1;
  msglast = 0;
  benchmarkmode = 1;
  start(0);
  benchmarkmode = 0;
  EXPECT_EQ(events, (std::vector<std::string>{"month 0", "0 ai bt=0", "1 human bt=0,1"}));
  EXPECT_EQ(msglast, 0);
  EXPECT_EQ(messages[0].to, 1);
}

// An automatic game of three computer players runs to the forced end, and
// the same seeded game played again writes the same results and game log.
TEST_F(Loop, AutomaticGamesRepeatExactly) {
  testdirs dirs;
  workingfolder inside(dirs.root);  // the results go to the working folder
  const std::string stats = dirs.root + "/autostats.txt";
  const std::string log = dirs.root + "/game.txt";
  std::string results[2], logs[2];
  for (int32_t run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    TearDown();
    SetUp();
    autorun = 1;
    parseswitch(("--gamelog=" + log).c_str());
    enter(0, CTRL_AI);
    enter(1, CTRL_AI);
    enter(2, CTRL_AI);
    putunit(1, 0, 1, LORD, 1);
    seedrnd(4242);
    srand(4242);
    const std::string before = readtestfile(stats);
    testing::internal::CaptureStdout();
    start(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("turn: 250 ("), std::string::npos);
    EXPECT_NE(out.find("winner: Warlord\n"), std::string::npos);
    EXPECT_EQ(gamewinner, 1);
    results[run] = readtestfile(stats).substr(before.size());
    logs[run] = readtestfile(log);
    gamelogname[0] = 0;
  }
  EXPECT_EQ(results[0].rfind("#winner: Warlord\ngameturn 250, mapsize 40x30\n", 0), 0u);
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(logs[0].find("turn: 250, season "), std::string::npos);
  EXPECT_EQ(logs[1], logs[0]);
}

// The autosave of a human turn and the automatic mode's save at every slot
// put a new save in place only when it was written completely. A failed
// autosave tells the player once; the automatic mode goes on silently.
TEST_F(Loop, FailedSavesKeepTheLastGoodOne) {
  testdirs dirs;
  workingfolder inside(dirs.root);  // the automatic game's results go here
  const std::string old = "the last good save";
  const struct {
    const char *name;
    bool automatic, blocked;
    int32_t boxes;
  } cases[] = {
      {"an autosave", false, false, 0},
      {"a failed autosave, told once in two turns", false, true, 1},
      {"an automatic-mode save", true, false, 0},
      {"a failed automatic-mode save, told nowhere", true, true, 0},
  };
  static int32_t failboxes;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    failboxes = 0;
    boxmsghook = [](const char *, const char *text) {
      failboxes += strcmp(text, "Autosave failed. No space left?") == 0;
    };
    autosavefailed = 0;
    const std::string folder = c.automatic ? filepath_temp : filepath_savegames;
    const std::string name = c.automatic ? "autorunsave" : "autosave";
    writetestfile(folder + "/" + name, old);
    if (c.blocked) {
      // A folder that cannot be removed takes the hidden file's name, in
      // the place of the file an automatic game before kept there.
      std::filesystem::remove(folder + "/." + name);
      mkdir((folder + "/." + name).c_str(), 0700);
      writetestfile(folder + "/." + name + "/keep", "k");
    }
    autorun = c.automatic;
    autosave = 1;
    enter(0, c.automatic ? CTRL_AI : CTRL_HUMAN);
    enter(1, CTRL_AI);
    script[{c.automatic ? 0 : 1, 1}] = [] { killothers(1); };
    testing::internal::CaptureStdout();
    start(0);
    const std::string out = testing::internal::GetCapturedStdout();
    autosave = 0;
    EXPECT_EQ(gamewinner, 1);
    const auto humanturns = std::count_if(events.begin(), events.end(), [](const std::string &e) {
      return e.rfind("0 human", 0) == 0;
    });
    EXPECT_EQ(humanturns, c.automatic ? 0 : 2);
    EXPECT_EQ(failboxes, c.boxes);
    const std::string now = readtestfile(folder + "/" + name);
    if (c.blocked) {
      EXPECT_EQ(now, old);
      if (c.automatic) {
        EXPECT_EQ(out.find(name), std::string::npos);
      }
    } else {
      std::string magic(4, 0);
      for (int32_t i = 0; i < 4; i++) magic[i] = static_cast<char>(SAVEMAGIC >> (8 * i));
      EXPECT_EQ(now.substr(0, 4), magic);
      // The automatic mode keeps its hidden file for the next save.
      EXPECT_EQ(std::filesystem::exists(folder + "/." + name), c.automatic);
    }
  }
  autosavefailed = 0;
}

// Computer turns show a tip of the turn once the game is a year old, while
// the tips are on.
TEST_F(Loop, TipsFromTheSecondYear) {
  const struct {
    const char *name;
    int32_t month, tips;
    bool shown;
  } cases[] = {{"the first year", 10, 1, false}, {"the second year", 11, 1, true}, {"tips off", 11, 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    tiptext[0] = 0;
    tipshown = 0;
    showtips = c.tips;
    enter(0, CTRL_AI);
    enter(1, CTRL_AI);
    gameturn = c.month;  // the next month change begins month + 1
    script[{c.month + 1, 1}] = [] { killothers(1); };
    start(0);
    showtips = 1;
    EXPECT_EQ(std::string(tiptext).rfind("Tip of the turn:  ", 0) == 0, c.shown) << tiptext;
  }
}

// A step shown to the watching player in one computer turn leaves the next
// computer turn showing nothing until it shows a step of its own.
TEST_F(Loop, EachComputerTurnStartsWithNoStepShown) {
  enter(0, CTRL_AI);
  enter(1, CTRL_AI);
  int32_t seen = -1;
  script[{0, 0}] = [] { viewshown = 1; };
  script[{0, 1}] = [&seen] {
    seen = viewshown;
    killothers(1);
  };
  start(0);
  EXPECT_EQ(seen, 0);
  viewshown = 0;
}

}  // namespace
