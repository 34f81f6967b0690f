// A siege behind walls and a gate, and a battle of ships at sea: each fought
// twice from the same seed, or with a display that draws nothing, is the same
// battle to the last unit and generator value, and each replays from its
// replay file with the same checksum lines.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/batfiles.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/flyweapons.h"
#include "battle/roundactions.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "movefield.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/batmapfile.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t CASTER = 1949;
// The battle square's terrain, reshaped into a fortress or the sea.
constexpr int16_t SITE = TERR_PLAIN;
constexpr int32_t WALLS = 0x200, WOODENGATE = 0x400, CITADELMAP = 8;

struct outcome {
  std::string checks;  // the checksum lines
  std::string battlelog;
  std::vector<uint8_t> units;
  randstate after{};
  int32_t attacks = 0;
  int32_t siege = -1, sea = -1;
};

struct battlekind {
  const char *what;
  uint64_t terrspec;
  int32_t fort;
  int32_t ships;  // units of each side that bring a ship
};

const battlekind kinds[] = {
    {"a siege", 0, WALLS | WOODENGATE | CITADELMAP, 0},
    {"a sea battle", TSPEC_WATER, 0, 2},
};

class SiegeSea : public movefield {
 protected:
  testdirs dirs;
  terrain saved{};
  void SetUp() override {
    movefield::SetUp();
    saved = terraintab[SITE];
    plaintemplate(CASTER, "Test Wizard");
    montab[CASTER].rank = -1;
    montab[CASTER].weapons[0] = {3, 1, 2};
    if (monlast < CASTER) monlast = CASTER;
    int32_t blade = 1;
    while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
    for (int32_t m : {FOOTMAN, SPEARMAN, FLYER}) montab[m].weapons[0] = {1, blade, 1};
    // A fortress map: a stone wall down the middle with a wooden gate.
    const int32_t wall = mn2n("Stone Wall", 0), gate = mn2n("Wooden Gate", 0), tree = mn2n("Tree", 0);
    std::vector<batmapstruct> structs;
    for (int16_t r = 0; r < BATROWS; r++)
      if (r != 9) structs.push_back({20, r, static_cast<int16_t>(wall)});
    structs.push_back({20, 9, static_cast<int16_t>(gate)});
    writetestfile(std::string(filepath_batmaps) + "/citadel.vrkm",
                  batmapbytes(8, tree, 40, 20, structs, plaincells(0)));
  }
  void TearDown() override {
    terraintab[SITE] = saved;
    // The kind of the last battle stays with the battle state; later tests
    // expect a field.
    batsea = batsiege = batindoors = batambush = batcaveplane = 0;
    batsteps = {};
    spellusefulhook = nullptr;
    ubr = 0;
    clearflyweps();
    movefield::TearDown();
  }
  static void armies(const battlekind &k) {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    terraintab[SITE].spec = k.terrspec;
    terraintab[SITE].fort = k.fort;
    for (int32_t side = 0; side < 2; side++) {
      int32_t n = 0;
      for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, ARCHER, FLYER, CASTER}) {
        const int32_t u = soldier(side, m);
        if (n++ < k.ships) setextraability(u, FX_SHIP, 1);
      }
    }
    squnits[BATX][BATY] = -1;
    squares[BATX][BATY].attacker = 0;
    squares[BATX][BATY].defender = 1;
  }
  // The armies set up from the seeds, the round's steps installed.
  static void prepare(const battlekind &k, uint32_t seed, uint32_t sysseed) {
    // Units learn their spells by chance as they are made.
    seedrnd(seed);
    srand(sysseed);
    armies(k);
    installbattlemoves();
    installbattleactions();
    batsteps.display = nullptr;
    seedrnd(seed);
    srand(sysseed);
  }
  static outcome run(void (*f)()) {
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
      const size_t at = line.find(", siege ");
      if (line.rfind("calculatefort", 0) == 0 && at != std::string::npos) o.siege = atoi(line.c_str() + at + 8);
      if (line.rfind("createboats: no sea", 0) == 0) o.sea = 0;
      else if (line.rfind("createboats: ", 0) == 0) o.sea = 1;
    }
    for (int32_t i = 0; i <= batloglast; i++) o.battlelog += std::string(batlog[i].text) + "\n";
    o.units.assign(reinterpret_cast<uint8_t *>(unittab), reinterpret_cast<uint8_t *>(unittab + unitlast + 1));
    o.after = rndstate();
    return o;
  }
};

TEST_F(SiegeSea, FoughtTwiceFromOneSeedTheBattleIsTheSame) {
  for (const battlekind &k : kinds) {
    SCOPED_TRACE(k.what);
    prepare(k, 77, 13);
    const outcome first = run([] { doallfights(); });
    prepare(k, 77, 13);
    const outcome again = run([] { doallfights(); });
    // A display that draws nothing does not change the battle.
    prepare(k, 77, 13);
    batsteps.display = [](int32_t) {};
    const outcome drawn = run([] { doallfights(); });
    EXPECT_EQ(first.siege, k.fort != 0 ? 1 : 0);
    EXPECT_EQ(first.sea, k.terrspec != 0 ? 1 : 0);
    EXPECT_GT(first.attacks, 10);
    EXPECT_NE(first.checks.find("--- eof fight fight"), std::string::npos);
    EXPECT_EQ(first.checks, again.checks);
    EXPECT_EQ(first.battlelog, again.battlelog);
    EXPECT_EQ(first.units, again.units);
    EXPECT_EQ(first.after.pos, again.after.pos);
    EXPECT_EQ(first.after.rot, again.after.rot);
    EXPECT_EQ(first.after.xr, again.after.xr);
    EXPECT_EQ(first.checks, drawn.checks);
    EXPECT_EQ(first.battlelog, drawn.battlelog);
    EXPECT_EQ(first.units, drawn.units);
    EXPECT_EQ(flyweplast, -1);
  }
}

TEST_F(SiegeSea, TheBattleReplaysFromItsFile) {
  const int16_t ctrl = controller[0];
  for (const battlekind &k : kinds) {
    SCOPED_TRACE(k.what);
    prepare(k, 41, 19);
    controller[0] = CTRL_HUMAN;
    ubr = 1;
    const outcome original = run([] { doallfights(); });
    const std::string tmp = filepath_temp;
    const std::string replay = tmp + "/replay.vcr";
    writetestfile(replay, readtestfile(tmp + "/tmp_cbat.vcr"));
    char why[64] = "";
    ASSERT_EQ(checkreplay(replay.c_str(), why, sizeof why), 0) << why;
    static std::string path;
    path = replay;
    const outcome again = run([] { replayfight(path.c_str()); });
    EXPECT_GT(original.attacks, 10);
    EXPECT_NE(original.checks.find("--- eof fight fight"), std::string::npos);
    EXPECT_EQ(again.checks, original.checks);
    EXPECT_EQ(again.attacks, original.attacks);
    EXPECT_EQ(again.siege, original.siege);
    EXPECT_EQ(again.sea, original.sea);
    ubr = 0;
  }
  controller[0] = ctrl;
}

}  // namespace
