// The game log: one block of standings a month, only for the slots that are
// or were players.
#include "turn/gamelog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/resources.h"
#include "runtime/settings.h"
#include "runtime/switches.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/setterrain.h"
#include "world/squares.h"

namespace {

// SetUp makes this row the value of monlast, and the tests place it both as commander and as plain
// unit.
constexpr int32_t LORD = 1900;
constexpr int32_t WARLORD = 1;
constexpr int16_t CASTLE = 30;

// Gives every slot the same class, the name P plus its number and an empty stock, but no
// controller. A test therefore switches a slot on by setting its controller alone, and the figures
// it expects start from zero.
class GameLog : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = LORD;
    plaintemplate(LORD, "Test Lord");
    fixtureclass(WARLORD, "Warlord", {});
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = WARLORD;
      snprintf(playertab[p].name, PLAYERNAME_SIZE, "P%d", p);
      memset(playertab[p].res, 0, sizeof playertab[p].res);
    }
    // An emptied entry reads -1, and the test of the kept incomes relies on that to see that the
    // log stored nothing.
    resetincomecache();
    clientmode = 0;
  }
  void TearDown() override {
    // An empty name switches the log off, so a later test does not write to a file in a folder
    // that belonged to this one.
    gamelogname[0] = 0;
    gameturn = -1;
    season = 0;
    clientmode = 0;
    unitworld::TearDown();
  }
};

TEST_F(GameLog, BlocksForPlayersOnly) {
  testdirs dirs;
  const std::string named = dirs.root + "/my log.txt";
  // The switch turns the space of the file name into an underscore: "my log.txt" is written as
  // "my_log.txt". The rest of the test reads that file, hence the ASSERT.
  parseswitch(("--gamelog=" + named).c_str());
  const std::string file = dirs.root + "/my_log.txt";
  ASSERT_EQ(std::string(gamelogname), file);
  // One slot for each controller kind tried. Only slots 0, 1, 3 and 4 get a line below; the last
  // turn and the dead are both written as "Dead".
  const int16_t ctrl[] = {CTRL_HUMAN, CTRL_AI, CTRL_SPECIAL, CTRL_LASTTURN, CTRL_DEAD, CTRL_NONE, CTRL_DORMANT,
                          CTRL_NETSELF, CTRL_OPEN};
  for (int32_t p = 0; p < 9; p++) controller[p] = ctrl[p];
  paint(0, 0, 1, 1, CASTLE);
  squares[0][0].owner = 0;
  // putcom gives an index into comtab, putunit a unit number, so only the commander needs the step
  // through unr.
  const int32_t lord = comtab[putcom(0, 0, 0, LORD)].unr;
  const int32_t guard = putunit(0, 0, 0, LORD);
  playertab[0].res[RES_GOLD] = 12;
  playertab[0].res[RES_WEED] = 3;
  playertab[0].res[RES_EMERALDS] = 4;
  gameturn = -1;
  season = 2;
  // Two calls with different turns show that a second block is added after the first and does not
  // replace it.
  updategamelog();
  gameturn = 0;
  updategamelog();
  const int32_t strength = unitstrength(lord, -1, unittab[lord].hp) + unitstrength(guard, -1, unittab[guard].hp);
  // Reads stock and incomes from the live tables, so the expected text must be built while the
  // world is still as the log saw it. The resources written as a plain 0 are those SetUp cleared
  // and this test leaves alone.
  auto line = [](int32_t p, const char *who, int32_t units, int32_t str, int32_t cits, int32_t coms) {
    const int32_t *r = playertab[p].res;
    char b[600];
    snprintf(b, sizeof b,
             "Player %d, Name P%d, %s, Class Warlord, Units %d, Army strength %d, Citadels %d, Commanders %d, "
             "Gold %d, Iron 0, Herbs 0, Weed %d, Sacrifices 0, Hands 0, Rubies 0, Sapphires 0, Diamonds 0, "
             "Emeralds %d, Gold inc %d, Iron inc %d, Trade %d\n",
             p, p, who, units, str, cits, coms, r[RES_GOLD], r[RES_WEED], r[RES_EMERALDS],
             goldincome(p, nullptr, 0), ironincome(p), tradeincome(p));
    return std::string(b);
  };
  const std::string players = line(0, "Human", 2, strength, 1, 1) + line(1, "AI", 0, 0, 0, 0) +
                              line(3, "Dead", 0, 0, 0, 0) + line(4, "Dead", 0, 0, 0, 0);
  EXPECT_EQ(readtestfile(file), "turn: -1, season 2\n" + players + "\nturn: 0, season 2\n" + players + "\n");
}

// The kept incomes are emptied only by some changes of the world: the log
// reads the incomes afresh and leaves the kept ones as they were, so that
// turning it on changes nothing the results read.
TEST_F(GameLog, IncomesAreReadAfreshAndTheKeptOnesLeftAlone) {
  testdirs dirs;
  const std::string file = dirs.root + "/log.txt";
  snprintf(gamelogname, PATH_SIZE, "%s", file.c_str());
  controller[0] = CTRL_AI;
  paint(0, 0, 3, 1, CASTLE);
  for (int32_t x = 0; x < 3; x++) squares[x][0].owner = 0;
  const int32_t castles = goldincome(0, nullptr, 0);
  // With no income at the start, the later change of terrain could not be told from no change.
  ASSERT_GT(castles, 0);
  updategamelog();
  // Neither the direct goldincome call nor the log may fill the kept entries. The playerincome
  // call further down is what fills the gold one.
  EXPECT_EQ(playertab[0].incomecache[RES_GOLD], -1);
  EXPECT_EQ(playertab[0].incomecache[RES_IRON], -1);
  EXPECT_EQ(playertab[0].incomecache[RES_TRADE], -1);
  // A kept income gone stale: the squares change without emptying it.
  EXPECT_EQ(playerincome(0, RES_GOLD), castles);
  for (int32_t x = 0; x < 3; x++) setterrain(x, 0, 0);
  // The fresh and the kept figure must differ, or the search below would pass whichever of them
  // the log wrote.
  ASSERT_NE(goldincome(0, nullptr, 0), castles);
  // The log appends, so the first block has to go for the text read back to hold the second call
  // alone.
  std::remove(file.c_str());
  updategamelog();
  const std::string block = readtestfile(file);
  char fresh[32];
  // The closing comma keeps a figure such as 3 from matching the start of 30.
  snprintf(fresh, sizeof fresh, "Gold inc %d,", goldincome(0, nullptr, 0));
  EXPECT_NE(block.find(fresh), std::string::npos) << block;
  EXPECT_EQ(playertab[0].incomecache[RES_GOLD], castles);
}

TEST_F(GameLog, AnUnopenableLogIsReportedAndTheGameGoesOn) {
  testdirs dirs;
  // The folder "missing" is never made, so opening the file for writing fails.
  snprintf(gamelogname, PATH_SIZE, "%s/missing/log.txt", dirs.root.c_str());
  controller[0] = CTRL_HUMAN;
  testing::internal::CaptureStderr();
  updategamelog();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open gamelog: " + std::string(gamelogname) + "\n");
}

TEST_F(GameLog, NothingWithoutANameOrInAClient) {
  testdirs dirs;
  controller[0] = CTRL_HUMAN;
  const std::string file = dirs.root + "/log.txt";
  snprintf(gamelogname, PATH_SIZE, "%s", file.c_str());
  // Each condition is tried alone: first a name in a client, then no name outside one. Slot 0 is
  // human, so a block would otherwise be due.
  clientmode = 1;
  updategamelog();
  clientmode = 0;
  gamelogname[0] = 0;
  updategamelog();
  EXPECT_EQ(readtestfile(file), "");
}

}  // namespace
