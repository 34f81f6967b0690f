// Whole automatic games: the new world with its computer players, their
// turns, the battles and every month's end, run twice from one seed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/switches.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gamelog.h"
#include "turn/gameloop.h"
#include "turn/victory.h"
#include "units/items.h"
#include "worldgen/mapsettings.h"

namespace {

// A whole default game takes minutes; the test plays the first months of
// one and then leaves slot 0 alone in it, which ends the game at once.
constexpr int32_t LASTMONTH = 2;

void endearly() {
  if (gameturn < LASTMONTH) return;
  for (int32_t p = 1; p < MAXHUMANSLOTS; p++)
    if (controller[p] >= 0) controller[p] = CTRL_DEAD;
}

TEST(WholeGame, OneSeedPlaysTheSameGameTwice) {
  testdirs dirs;
  workingfolder inside(dirs.root);  // the results go to the working folder
  snprintf(filepath_data, sizeof filepath_data, "%s", VRK5_TEST_DATA_DIR);
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", VRK5_TEST_DATA_DIR);
  usecompileditems();
  resetmods();
  // The game's end puts the class table back from its pristine copy, as
  // the program keeps it from start-up.
  memcpy(classorig, classtab, sizeof classorig);
  const std::string stats = dirs.root + "/autostats.txt";
  const std::string log = dirs.root + "/game.txt";
  std::string results[2], logs[2];
  for (int32_t run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    makeworld({});
    remove(stats.c_str());
    remove(log.c_str());
    readyautomaticgame();
    parseswitch(("--gamelog=" + log).c_str());
    updatestatisticshook = endearly;
    seedrnd(32);
    srand(32);
    testing::internal::CaptureStdout();
    start(0);
    testing::internal::GetCapturedStdout();
    updatestatisticshook = nullptr;
    autorun = 0;
    gamelogname[0] = 0;
    EXPECT_EQ(gamewinner, 0);
    EXPECT_EQ(gameturn, LASTMONTH);
    results[run] = readtestfile(stats);
    logs[run] = readtestfile(log);
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_FALSE(logs[0].empty());
  EXPECT_TRUE(results[1] == results[0]);
  EXPECT_TRUE(logs[1] == logs[0]);
  gamewinner = -1;
  gameturn = -1;
}

}  // namespace
