// Whole battles fought with the attack and round action steps in the round:
// archers, casters, fliers, tramplers and burrowers fight it out, a battle
// fought with a display that draws nothing is the same battle as one not
// drawn, and a battle replays from its replay file line for line.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/batdisplay.h"
#include "battle/batfiles.h"
#include "battle/batlog.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/flyweapons.h"
#include "battle/roundactions.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "battle/weaponattack.h"
#include "classes/players.h"
#include "magic/blessings.h"
#include "movefield.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/batmapfile.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t WIZARD = 1949;

struct outcome {
  std::string checks;   // the checksum lines
  std::string battlelog;
  std::vector<uint8_t> units;
  int32_t attacks = 0;
};

class BattleActions : public movefield {
 protected:
  void SetUp() override {
    movefield::SetUp();
    plaintemplate(WIZARD, "Test Wizard");
    montab[WIZARD].rank = -1;
    montab[WIZARD].weapons[0] = {3, 1, 2};
    if (monlast < WIZARD) monlast = WIZARD;
    int32_t blade = 1;
    while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
    for (int32_t m : {FOOTMAN, SPEARMAN, FLYER, DIGGER, TRAMPLER}) montab[m].weapons[0] = {1, blade, 1};
  }
  void TearDown() override {
    batsteps = {};
    spellusefulhook = nullptr;
    ubr = 0;
    clearflyweps();
    movefield::TearDown();
  }
  void armies() {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, ARCHER, FLYER, DIGGER, TRAMPLER, WIZARD}) {
      soldier(0, m);
      soldier(1, m);
    }
    squnits[BATX][BATY] = -1;
    squares[BATX][BATY].attacker = 0;
    squares[BATX][BATY].defender = 1;
  }
  // The armies fight with the display step given (none: not drawn).
  outcome fight(void (*display)(int32_t)) {
    // Units learn their spells by chance as they are made.
    seedrnd(77);
    srand(13);
    armies();
    installbattlemoves();
    installbattleactions();
    batsteps.display = display;
    seedrnd(77);
    srand(13);
    return run([] { doallfights(); });
  }
  outcome run(void (*f)()) {
    clearbattlelog();
    debuglevel = 1;
    testing::internal::CaptureStdout();
    f();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    outcome o;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("warturn", 0) == 0 || line.rfind("  preeof", 0) == 0 || line.rfind("--- eof", 0) == 0)
        o.checks += line + "\n";
      if (line.rfind("unr ", 0) == 0 && line.find(" attack, init ") != std::string::npos) o.attacks++;
    }
    for (int32_t i = 0; i <= batloglast; i++) o.battlelog += std::string(batlog[i].text) + "\n";
    o.units.assign(reinterpret_cast<uint8_t *>(unittab), reinterpret_cast<uint8_t *>(unittab + unitlast + 1));
    return o;
  }
  // The armies fight as a human watches with battle reports on, which
  // writes the replay file; its bytes.
  outcome fightwithreports(std::string &file) {
    seedrnd(41);
    srand(19);
    armies();
    installbattlemoves();
    installbattleactions();
    controller[0] = CTRL_HUMAN;
    ubr = 1;
    seedrnd(41);
    srand(19);
    const outcome o = run([] { doallfights(); });
    file = readtestfile(std::string(filepath_temp) + "/tmp_cbat.vcr");
    return o;
  }
  // The battle fought again from a replay file of the bytes.
  outcome replayof(const std::string &file) {
    static std::string path;
    path = std::string(filepath_temp) + "/replay.vcr";
    writetestfile(path, file);
    return run([] { replayfight(path.c_str()); });
  }
};

// The bytes of a replay file of the battle of the two players' armies
// before its block of blessings and snow.
size_t beforegamestate(const std::string &file) { return file.size() - (16 + 2 * (4 + 8 * MAXBLESSFX)); }

TEST_F(BattleActions, UnitsFightItOutTheSameWayDrawnOrNot) {
  testdirs dirs;
  const outcome first = fight(nullptr), drawn = fight([](int32_t) {}), again = fight(nullptr);
  EXPECT_GT(first.attacks, 10);
  EXPECT_NE(first.battlelog.find("attacks with"), std::string::npos);
  EXPECT_NE(first.checks.find("--- eof fight fight"), std::string::npos);
  EXPECT_EQ(first.checks, again.checks);
  EXPECT_EQ(first.checks, drawn.checks);
  EXPECT_EQ(first.battlelog, drawn.battlelog);
  EXPECT_EQ(first.units, drawn.units);
  EXPECT_EQ(first.units, again.units);
  EXPECT_EQ(flyweplast, -1);
}

// A viewer of the battle: each frame and each drawing draws from the system
// generator, as the floating texts and sounds do, and the speed keys change
// the pace; after the given number of frames the viewer stops watching.
int32_t viewerframes = 0, viewerstops = -1;
void viewerframe(int32_t) {
  viewerframes++;
  const int32_t key = rand() % 3;
  if (key == 0) batpace = 400000;
  if (key == 1) batpace = 33333;
  if (viewerstops >= 0 && viewerframes >= viewerstops) {
    batpace = 0;
    batshow = 0;
  }
}

TEST_F(BattleActions, AWatchedBattleIsTheBattleNotWatched) {
  testdirs dirs;
  const outcome unwatched = fight(nullptr);
  const int16_t wascontroller = controller[0];
  const int32_t wasframetime = frametime;
  frametime = 1;
  battleframehook = viewerframe;
  drawflywephook = [](int32_t, float, float) { (void)rand(); };
  drawunitshook = [](float) { (void)rand(); };
  drawvisfxhook = [](int32_t, int32_t, int32_t) { (void)rand(); };
  const struct {
    const char *what;
    int32_t stops;
  } viewers[] = {{"watched to the end", -1}, {"watched for five frames", 5}};
  for (const auto &v : viewers) {
    SCOPED_TRACE(v.what);
    controller[0] = CTRL_HUMAN;
    viewerframes = 0;
    viewerstops = v.stops;
    const outcome watched = fight([](int32_t t) { drawunits(t); });
    controller[0] = wascontroller;
    EXPECT_GE(viewerframes, v.stops < 0 ? 100 : v.stops);
    EXPECT_EQ(watched.checks, unwatched.checks);
    EXPECT_EQ(watched.battlelog, unwatched.battlelog);
    EXPECT_EQ(watched.units, unwatched.units);
  }
  battleframehook = nullptr;
  drawflywephook = nullptr;
  drawunitshook = nullptr;
  drawvisfxhook = nullptr;
  frametime = wasframetime;
}

TEST_F(BattleActions, ABattleReplaysFromItsFile) {
  testdirs dirs;
  std::string file;
  const outcome original = fightwithreports(file);
  const outcome again = replayof(file);
  EXPECT_GT(original.attacks, 10);
  EXPECT_FALSE(original.checks.empty());
  EXPECT_EQ(again.checks, original.checks);
  EXPECT_EQ(again.attacks, original.attacks);
}

// A replay fights with the blessings the players held in the battle, not
// with those they hold when it is watched, and leaves them theirs. A file
// written before the blessings were kept replays with the players' own.
TEST_F(BattleActions, ABattleReplaysWithTheBlessingsItWasFoughtWith) {
  testdirs dirs;
  int32_t saved[2][MAXBLESSFX][2];
  for (int32_t p = 0; p < 2; p++) memcpy(saved[p], playertab[p].blessfx, sizeof saved[p]);
  for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, FLYER, DIGGER, TRAMPLER, WIZARD}) giveability(m, FX_BLESSABLE, 1);
  addblessfx(0, fxid("str"), 10, 10);
  std::string file;
  const outcome original = fightwithreports(file);

  // The blessing passes to the other side before the battle is watched.
  memcpy(playertab[0].blessfx, saved[0], sizeof saved[0]);
  addblessfx(1, fxid("str"), 10, 10);
  int32_t now[2][MAXBLESSFX][2];
  for (int32_t p = 0; p < 2; p++) memcpy(now[p], playertab[p].blessfx, sizeof now[p]);
  const outcome again = replayof(file);
  EXPECT_EQ(again.checks, original.checks);
  EXPECT_EQ(again.battlelog, original.battlelog);
  for (int32_t p = 0; p < 2; p++) EXPECT_EQ(memcmp(playertab[p].blessfx, now[p], sizeof now[p]), 0) << p;

  const size_t block = beforegamestate(file);
  int32_t mark;
  memcpy(&mark, file.data() + block, sizeof mark);
  ASSERT_EQ(mark, REPLAYBLESSMARK);
  const outcome older = replayof(file.substr(0, block));
  EXPECT_NE(older.checks, original.checks);
  for (int32_t p = 0; p < 2; p++) memcpy(playertab[p].blessfx, saved[p], sizeof saved[p]);
}

// The snow a battle was fought in is the snow of its replay, however the
// weather around the square has turned since (here the seals broke and the
// world warms).
TEST_F(BattleActions, ABattleReplaysInTheSnowItWasFoughtIn) {
  testdirs dirs;
  const int16_t savedseason = season;
  const int32_t savedseals = sealsbroken, savedmonths = apocalypsemonths;
  for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, FLYER, DIGGER, TRAMPLER, WIZARD}) montab[m].spec |= SPEC_COLDBLOOD;
  season = SEASON_WINTER;
  ASSERT_TRUE(issnowy(BATX, BATY));
  std::string file;
  const outcome original = fightwithreports(file);

  sealsbroken = 7;  // all of them
  apocalypsemonths = 200;
  ASSERT_FALSE(issnowy(BATX, BATY));
  const outcome again = replayof(file);
  EXPECT_EQ(again.checks, original.checks);
  EXPECT_EQ(again.battlelog, original.battlelog);
  EXPECT_FALSE(issnowy(BATX, BATY));

  // Without the block the replay is fought in the weather of now.
  const outcome older = replayof(file.substr(0, beforegamestate(file)));
  EXPECT_NE(older.checks, original.checks);
  season = savedseason;
  sealsbroken = savedseals;
  apocalypsemonths = savedmonths;
}

// The cave walls around the square choose its battle map, and a replay is
// fought on the map of its battle however the walls around have changed
// since (here the sea has made them moist).
TEST_F(BattleActions, ABattleReplaysOnTheMapItWasFoughtOn) {
  testdirs dirs;
  const int32_t tree = mn2n("Tree", 0);
  writetestfile(std::string(filepath_batmaps) + "/cavetunnel.vrkm",
                batmapbytes(8, tree, 40, 20, {{21, 6, static_cast<int16_t>(tree)}}, plaincells(0)));
  paint(BATX - 1, BATY - 1, 3, 1, TERR_CAVEWALL);
  paint(BATX - 1, BATY + 1, 1, 1, TERR_CAVEWALL);
  std::string file;
  const outcome original = fightwithreports(file);
  EXPECT_NE(original.battlelog.find("attacks with"), std::string::npos);

  paint(BATX - 1, BATY - 1, 3, 1, TERR_MOISTCAVEWALL);
  paint(BATX - 1, BATY + 1, 1, 1, TERR_MOISTCAVEWALL);
  const outcome again = replayof(file);
  EXPECT_EQ(again.checks, original.checks);
  EXPECT_EQ(again.battlelog, original.battlelog);
  EXPECT_EQ(batcavewalls(BATX, BATY), 0);

  const outcome older = replayof(file.substr(0, beforegamestate(file)));
  EXPECT_NE(older.checks, original.checks);
}

}  // namespace
