// Whole automatic games: the new world with its computer players, their
// turns, the battles and every month's end, run twice from one seed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/fights.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "net/savegame.h"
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
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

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
  // The games fight their battles in full, as the program's do.
  const gamerules rules;
  for (int32_t run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    makeworld({});
    remove(stats.c_str());
    remove(log.c_str());
    readyautomaticgame();
    parseswitch(("--gamelog=" + log).c_str());
    updatestatisticshook = endearly;
    seedrnd(35);
    srand(35);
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

// The game's save at the start and at every month's end of a short game,
// each hashed: what a new game of the seed must repeat whatever was played
// before it in the program.
constexpr int32_t SHORTGAMEMONTHS = 1;
std::string savepath;
std::vector<uint64_t> savehashes;

void hashsave() {
  ASSERT_EQ(savegame(savepath.c_str(), "month"), 1);
  uint64_t h = 1469598103934665603ull;
  for (const char c : readtestfile(savepath)) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  savehashes.push_back(h);
  remove(savepath.c_str());
  if (gameturn < SHORTGAMEMONTHS) return;
  for (int32_t p = 1; p < MAXHUMANSLOTS; p++)
    if (controller[p] >= 0) controller[p] = CTRL_DEAD;
}

std::vector<uint64_t> playshortgame(uint32_t seed) {
  savehashes.clear();
  makeworld({});
  readyautomaticgame();
  updatestatisticshook = hashsave;
  playseededgame(seed);
  updatestatisticshook = nullptr;
  return savehashes;
}

// A game ends with its last battle's field, its commanders' records and
// its year's running tithe still in the tables; the next new game of the
// program starts from none of them.
TEST(WholeGame, AGameBeforeLeavesNoTraceInTheNextGameOfASeed) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  snprintf(filepath_data, sizeof filepath_data, "%s", VRK5_TEST_DATA_DIR);
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", VRK5_TEST_DATA_DIR);
  usecompileditems();
  resetmods();
  memcpy(classorig, classtab, sizeof classorig);
  savepath = dirs.root + "/monthsave";
  const std::vector<uint64_t> first = playshortgame(1);
  ASSERT_EQ(first.size(), static_cast<size_t>(SHORTGAMEMONTHS + 2));
  const uint32_t before[] = {2, 1};
  for (const uint32_t other : before) {
    SCOPED_TRACE(other);
    playshortgame(other);
    EXPECT_TRUE(playshortgame(1) == first);
  }
  gamewinner = -1;
  gameturn = -1;
}

constexpr int32_t BATTLEARMY = 12;  // units on each side of the battle between the games

// An open land square of the main plane that nobody stands on.
bool freefield(int32_t &x, int32_t &y) {
  const plane &pl = planes[PLANE_VELTMARK];
  for (x = pl.x0 + 1; x < pl.x0 + pl.w - 1; x++)
    for (y = pl.y0 + 1; y < pl.y0 + pl.h - 1; y++) {
      const int32_t t = sqterrain(x, y);
      if (t < 0 || terrainhas(t, TSPEC_WATER | TSPEC_MOUNTAIN) || sqfort(x, y) != 0) continue;
      if (squnits[x][y] == 0 && !(squares[x][y].spec & SQ_AMBUSH)) return true;
    }
  return false;
}

// Slot 0 attacks the independents on an open square of the world the last
// game left, with spearmen, archers and casters on each side, and the battle
// is fought as the month's battles are; the units left alive on the square.
int32_t fightbattle() {
  int32_t x = -1, y = -1;
  if (!freefield(x, y)) {
    ADD_FAILURE() << "no open square for the battle";
    return -1;
  }
  const int32_t kinds[] = {tmpl("Spearman"), tmpl("Archer"), tmpl("Hedge Wizard")};
  seedrnd(5);
  srand(5);
  for (const int32_t side : {PL_INDEPENDENTS, 0})
    for (int32_t i = 0; i < BATTLEARMY; i++) newunit(x, y, side, -1, kinds[i % 3]);
  squares[x][y].defender = PL_INDEPENDENTS;
  squares[x][y].attacker = 0;
  squnits[x][y] = -1;
  doallfights();
  int32_t alive = 0;
  for (int32_t u = 0; u <= unitlast; u++) alive += unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y;
  EXPECT_GE(squnits[x][y], 0);
  return alive;
}

// A battle fought in full keeps answers through its rounds (ways across the
// field, room to stand, targets, the units on hold) and leaves its field,
// log and scratch tables behind; none of it may reach the next new game.
TEST(WholeGame, ABattleBeforeLeavesNoTraceInTheNextGameOfASeed) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  const gamerules rules;
  savepath = dirs.root + "/monthsave";
  const std::vector<uint64_t> first = playshortgame(1);
  ASSERT_EQ(first.size(), static_cast<size_t>(SHORTGAMEMONTHS + 2));
  const int32_t alive = fightbattle();
  // The battle was fought: some fell, some stand.
  EXPECT_GT(alive, 0);
  EXPECT_LT(alive, 2 * BATTLEARMY);
  EXPECT_TRUE(playshortgame(1) == first);
  gamewinner = -1;
  gameturn = -1;
}

}  // namespace
