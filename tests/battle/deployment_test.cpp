// Both armies of a square put on the battleground: field columns, scores,
// the siege posts and courtyard, the besiegers' missile line, ships' decks,
// the logs and the reproducibility of the whole.
#include "battle/deployment.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/weapon.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/testdirs.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"

namespace {

// Test templates: 1 x 1 of each rank, and a 2 x 2 engine of the middle rank.
constexpr int32_t FRONT = 1920, MIDDLE = 1921, REAR = 1922, ENGINE = 1923;

// Fixture for putting armies on the grid. batworld supplies the units and tables; this class adds
// four templates and clears the battle flags that deployment branches on. They are globals, so
// both SetUp and TearDown clear them: a siege or sea flag left standing would send the next test's
// units to a courtyard or a deck instead of the field.
class Deployment : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(FRONT, "Test Swordsman");
    plaintemplate(MIDDLE, "Test Archer");
    plaintemplate(REAR, "Test Mage");
    plaintemplate(ENGINE, "Test Engine", 120, 120);
    // The middle templates keep the rank that plaintemplate gave them, so front, middle and rear
    // differ by rank alone where a test wants three kinds of unit.
    montab[FRONT].rank = 1;
    montab[REAR].rank = -1;
    // Raised by max and never lowered, so templates numbered above ENGINE stay in range.
    monlast = std::max(monlast, ENGINE);
    batsiege = batsea = battower = battowers = batambush = 0;
    batattships = batdefships = 0;
  }
  void TearDown() override {
    // Tests lean on this cleanup: SetupSidesLogs leaves its own checksum hook installed and
    // PreviewsDeployShipsAsUnits leaves viewarmyplayer at 1. Without the reset both would carry
    // over into the next test.
    debuglevel = 0;
    batsiege = batsea = battower = battowers = batambush = 0;
    viewarmyplayer = -1;
    setupcrchook = nullptr;
    batworld::TearDown();
  }
};

struct cell {
  int32_t col, row;
  bool operator==(const cell &o) const { return col == o.col && row == o.row; }
};

// Tests read a column of -1 as "not on the grid", which is how a unit left out of the deployment
// shows itself.
cell where(int32_t u) {
  cell c{-1, -1};
  findbatunit(u, c.col, c.row);
  return c;
}

// Runs f with the debug log on; the lines it printed that begin with the prefix.
std::string logged(const std::function<void()> &f, const std::string &prefix = "") {
  // gtest cannot nest stdout captures, so f must not call logged itself. The level is put back to
  // 0, not to an earlier value; a caller that had raised it would find it off afterwards.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  std::istringstream in(out);
  std::string line, kept;
  // rfind from position 0 can match only at the very start, so a prefix in the middle of a line
  // does not count. The empty prefix matches every line and keeps the whole output.
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) kept += line + "\n";
  return kept;
}

// A unit of the template for the player whose number leaves the remainder
// when divided by 8; the others made on the way wait on another square.
int32_t soldierwithnumber(int32_t player, int32_t mnr, int32_t remainder) {
  // Ends as soon as a number fits. A unit that does not fit stays alive in the store, so its
  // number remains taken and later calls move on to others; any eight consecutive numbers hold
  // each remainder once.
  for (;;) {
    const int32_t u = soldier(player, mnr);
    if (u % 8 == remainder) return u;
    // Off the battle's square the spare unit is no part of the army that setupside collects. Left
    // on BATX it would take a cell and add a score line of its own.
    unittab[u].x = BATX + 1;
  }
}

}  // namespace

// On a field 40 wide the middle is column 20. The defenders' front rank starts at 22 and the next
// rank goes one further right, to 23; the attackers' front rank starts at 16 and the next goes one
// further left, to 15. The two distances from the middle differ, 2 against 4, so one side's
// columns cannot be mirrored from the other's.
TEST_F(Deployment, FieldColumnsFromTheMiddle) {
  const struct {
    const char *what;
    int32_t player, side;
    int32_t frontcol, nextcol, facing;
  } cases[] = {
      {"defenders to the right, facing left", 1, 1, 22, 23, FACELEFT},
      {"attackers to the left, facing right", 0, 0, 16, 15, 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    std::vector<int32_t> swords, archers;
    for (int i = 0; i < 3; i++) swords.push_back(soldier(k.player, FRONT));
    for (int i = 0; i < 2; i++) archers.push_back(soldier(k.player, MIDDLE));
    setupside(k.player, BATX, BATY, k.side, -1);
    std::vector<int32_t> rows;
    for (int32_t u : swords) {
      EXPECT_EQ(where(u).col, k.frontcol);
      rows.push_back(where(u).row);
      EXPECT_EQ(batbytes(u)[BATFACING], k.facing);
    }
    // Three units of one rank fill the middle row 10 and one row on each side. Sorting keeps the
    // test from depending on which of the equal swordsmen came first.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int32_t>{9, 10, 11}));
    for (int32_t u : archers) EXPECT_EQ(where(u).col, k.nextcol);
    for (int32_t u : swords) unittab[u].x = BATX + 1;
    for (int32_t u : archers) unittab[u].x = BATX + 1;
  }
}

// A unit's cell is its leftmost column. The attackers' front column is 16, so a body two wide
// stands at 15 and covers 15 and 16: its right edge lines up with the narrow units instead of
// reaching past them towards the enemy.
TEST_F(Deployment, WideUnitsOfTheLeftSideEndOnTheCursor) {
  const int32_t u = soldier(0, body(2, 2));
  setupside(0, BATX, BATY, 0, -1);
  EXPECT_EQ(where(u), (cell{15, 10}));
}

// Pins the sums behind the order of placement. Hit points count double, so 10 give 20 and 4 give
// 8; armour adds 3 a point, so 5 give 15 more. A large shield with the plain shield bit also set
// adds 4, not 6. Front position adds 50. Rear position multiplies by -1.5: 20 gives -30, and 19
// gives -28.5, cut to -28. Clouds add 25 for each point above the first: poison 2 and disease 3
// add 25 and 50, making 95.
TEST_F(Deployment, Scores) {
  constexpr int32_t FX_POISONCLOUD = 115, FX_DISEASECLOUD = 187;
  const struct {
    const char *what;
    int32_t remainder;
    std::function<void(int32_t)> shape;
    int32_t score;
  } cases[] = {
      {"hit points", 1, [](int32_t) {}, 20},
      {"number 0 mod 8", 0, [](int32_t) {}, 19},
      {"number 2 mod 8", 2, [](int32_t) {}, 21},
      {"number 3 mod 8", 3, [](int32_t) {}, 20},
      {"number 4 mod 8", 4, [](int32_t) {}, 19},
      {"number 5 mod 8", 5, [](int32_t) {}, 21},
      {"number 6 mod 8", 6, [](int32_t) {}, 21},
      {"wounded", 1, [](int32_t u) { unittab[u].hp = 4; }, 8},
      {"a death wish counts full health twice", 1, [](int32_t u) { unittab[u].hp = 4; unittab[u].flags |= UST_DEATHWISH; }, 40},
      {"armour", 1, [](int32_t) { montab[MIDDLE].armor = 5; }, 35},
      {"a shield", 1, [](int32_t) { montab[MIDDLE].spec = SPEC_SHIELD; }, 22},
      {"a large shield", 1, [](int32_t) { montab[MIDDLE].spec = SPEC_LARGESHIELD | SPEC_SHIELD; }, 24},
      {"a magic shield", 1, [](int32_t) { montab[MIDDLE].spec = SPEC_MAGICSHIELD; }, 24},
      {"rear position", 1, [](int32_t) { montab[MIDDLE].spec = SPEC_REARPOS; }, -30},
      {"rear position truncates towards zero", 0, [](int32_t) { montab[MIDDLE].spec = SPEC_REARPOS; }, -28},
      {"front position", 1, [](int32_t) { montab[MIDDLE].spec = SPEC_FRONTPOS; }, 70},
      {"a weak poison cloud", 1, [](int32_t u) { setextraability(u, FX_POISONCLOUD, 1); }, 20},
      {"a poison cloud", 1, [](int32_t u) { setextraability(u, FX_POISONCLOUD, 2); }, 45},
      {"poison and disease clouds", 1, [](int32_t u) { setextraability(u, FX_POISONCLOUD, 2); setextraability(u, FX_DISEASECLOUD, 3); }, 95},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    // The shapes of some cases write to the shared template, so armour and specials are cleared
    // before each case; otherwise the armour of one case would raise the scores after it.
    montab[MIDDLE].armor = 0;
    montab[MIDDLE].spec = 0;
    // The remainder matters because the unit's number shifts the score by up to one point.
    // Remainder 1 shifts nothing, which is why the cases about other terms use it.
    const int32_t u = soldierwithnumber(1, MIDDLE, k.remainder);
    k.shape(u);
    // Comparing the whole filtered log, not searching in it, also proves that exactly one unit was
    // scored.
    const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); }, "setup:");
    EXPECT_EQ(log, "setup: " + std::string(unitname(u)) + "[" + std::to_string(u) + "] score " +
                       std::to_string(k.score) + "\n");
    // Sent off the square so that the next case finds its own unit alone.
    unittab[u].x = BATX + 1;
  }
}

// Remainders 1 and 3 both give a plain score of 20, so without spreading the two units would tie.
// The second is scored after the first and comes out at 18, which shows that the spread and not
// the unit's number changed it.
TEST_F(Deployment, SpreadTakesAnEarlierScoreWhenClose) {
  constexpr int32_t FX_SPREAD = 148;
  const int32_t first = soldierwithnumber(1, MIDDLE, 1);
  const int32_t second = soldierwithnumber(1, MIDDLE, 3);
  setextraability(second, FX_SPREAD, 1);
  // With one score before it the spreading unit draws nothing.
  const randstate before = rndstate();
  const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); }, "setup:");
  const randstate after = rndstate();
  // An unchanged generator position proves that no draw was made, not merely that a draw had no
  // effect.
  EXPECT_EQ(after.pos, before.pos);
  EXPECT_NE(log.find("[" + std::to_string(first) + "] score 20\n"), std::string::npos);
  EXPECT_NE(log.find("[" + std::to_string(second) + "] score 18\n"), std::string::npos);
  // The first keeps the front row; the spread one comes after it.
  EXPECT_EQ(where(first), (cell{22, 10}));
  // The second place in a column is the row above the middle, 9; row 11 would be filled third.
  EXPECT_EQ(where(second), (cell{22, 9}));
}

// By the sums in Scores, 20 hit points count about 40, while a single hit point with front
// position counts 2 + 50 = 52. The weak unit therefore takes the middle row first.
TEST_F(Deployment, FrontPositionBeatsHitPoints) {
  montab[MIDDLE].hp = 20;
  const int32_t heavy = soldier(1, MIDDLE);
  const int32_t weak = soldier(1, FRONT);
  // Both units need the same rank, or the rank would part them into different columns before their
  // scores were compared.
  montab[FRONT].rank = 0;
  montab[FRONT].spec = SPEC_FRONTPOS;
  unittab[weak].hp = 1;
  setupside(1, BATX, BATY, 1, -1);
  EXPECT_EQ(where(weak), (cell{22, 10}));
  EXPECT_EQ(where(heavy), (cell{22, 9}));
}

TEST_F(Deployment, ForcedPlacementAtTheEdge) {
  // No cell passes the sensibility test: the side walks to the edge and is
  // then placed from its start column on room to stand alone.
  for (int32_t c = 0; c < 40; c++)
    for (int32_t r = 0; r < BATROWS; r++) batcell(c, r)->flags |= BSQ_NODEPLOY;
  const int32_t a = soldier(1, FRONT), b = soldier(1, FRONT);
  const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); });
  // The walk begins at column 22 and gives up at 36, four columns short of the field's width of
  // 40. The line naming the failed unit must come directly before the one announcing forced
  // placement.
  EXPECT_NE(log.find("  setup " + std::string(unitname(a)) + " at 36 failed\nforce placement in effect\n"),
            std::string::npos);
  // The two units are alike, so the test asks which rows are taken, not who took which.
  std::vector<int32_t> rows{where(a).row, where(b).row};
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int32_t>{9, 10}));
  EXPECT_EQ(where(a).col, 22);
  EXPECT_EQ(where(b).col, 22);
}

// Overflow must not lose units: one that finds no room is logged, stays alive and keeps its place
// on the square, but has no cell on the grid.
TEST_F(Deployment, AnArmyLargerThanItsPlaceLeavesTheRestOut) {
  // Forty bodies of 3 x 3 do not fit the defenders' half of a field 40
  // wide, nor its courtyard in a siege, even when forced; the rear rank
  // still finds the room between them.
  for (int32_t siege : {0, 1}) {
    SCOPED_TRACE(siege ? "the courtyard of a siege" : "the open field");
    emptyfield(40);
    batsiege = siege;
    std::vector<int32_t> big, rear;
    for (int32_t i = 0; i < 40; i++) big.push_back(soldier(1, body(3, 3)));
    for (int32_t i = 0; i < 2; i++) rear.push_back(soldier(1, REAR));
    const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); });
    int32_t left = 0;
    for (int32_t u : big) {
      // A placed unit needs no further check here; the ones left over are counted and looked up in
      // the log by name.
      if (where(u).col >= 0) continue;
      left++;
      EXPECT_NE(log.find("  setup " + std::string(unitname(u)) + " found no room\n"), std::string::npos) << u;
      EXPECT_GE(unittab[u].hp, 1);
      EXPECT_EQ(unittab[u].x, BATX);
    }
    // Both bounds matter. None left over would mean the army was too small to test anything, and
    // forty left over would mean that nothing was placed at all.
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 40);
    // The rear units are deployed after forty bodies have crowded the place, and must still stand
    // in the defenders' half, from column 20 on.
    for (int32_t u : rear) EXPECT_GE(where(u).col, 20) << u;
    checkbattleground();
    for (int32_t u : big) unittab[u].x = BATX + 1;
    for (int32_t u : rear) unittab[u].x = BATX + 1;
  }
}

// An attacker below the front rank with a siege weapon that reaches goes to a missile line at
// column 10; the rest of the besiegers start at 13, three columns further back than in an open
// field. The 2 x 2 engine at 9,8 covers columns 9 and 10 and rows 8 and 9, so it ends on the line
// and leaves the middle row 10 free.
TEST_F(Deployment, MissileLineOfTheBesiegers) {
  batsiege = 1;
  const int32_t wnr = 1;
  // The cases overwrite a real entry of the weapon table, so it is saved here and put back at the
  // end. The checks between are EXPECT, which go on after a failure, so the restore is still
  // reached.
  const weapon saved = weapontab[wnr];
  auto engine = [&](int32_t mnr, int32_t range, int32_t rank) {
    montab[mnr].rank = static_cast<int16_t>(rank);
    montab[mnr].weapons[0] = {SIEGEWEAPONKIND, wnr, 1};
    weapontab[wnr].range = range;
  };
  const struct {
    const char *what;
    int32_t mnr, range, rank;
    bool nodeploynear;
    cell at;
    const char *log;
  } cases[] = {
      {"a catapult", MIDDLE, 20, 0, false, {10, 10}, "(siegeatt)"},
      {"a wide engine keeps off the middle rows", ENGINE, 20, 0, false, {9, 8}, "(siegeatt)"},
      {"a crowded line moves out a column", MIDDLE, 20, 0, true, {9, 10}, "(siegeatt) fits 0 (No one (u-1))"},
      {"out of reach of the line", MIDDLE, 30, 0, false, {13, 10}, "(field)"},
      {"a front-rank template", MIDDLE, 20, 1, false, {13, 10}, "(field)"},
      {"no siege weapon", MIDDLE, 0, 0, false, {13, 10}, "(field)"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsiege = 1;
    // Clears the siege weapon of an earlier case from the template; the case without a siege
    // weapon depends on it.
    memset(montab[k.mnr].weapons, 0, sizeof montab[k.mnr].weapons);
    if (k.range > 0) engine(k.mnr, k.range, k.rank);
    else montab[k.mnr].rank = static_cast<int16_t>(k.rank);
    // Barring column 10 from top to bottom forces the engine out to column 9. The log then reports
    // that it fits 0 with no unit named as the obstacle.
    if (k.nodeploynear)
      for (int32_t r = 0; r < BATROWS; r++) batcell(10, r)->flags |= BSQ_NODEPLOY;
    const int32_t u = soldier(0, k.mnr);
    const std::string log = logged([] { setupside(0, BATX, BATY, 0, -1); }, "  setup");
    EXPECT_EQ(where(u), k.at);
    EXPECT_NE(log.find(k.log), std::string::npos) << log;
    EXPECT_EQ(batbytes(u)[BATFACING], 1);
    unittab[u].x = BATX + 1;
    montab[k.mnr].rank = 0;
  }
  weapontab[wnr] = saved;
}

// Each case brings one defender and marks just the cells its class looks for, so the place and the
// log line together show which class took it. With nothing marked, units start in the courtyard at
// column 20, the middle of the field, not at the open field's 22.
TEST_F(Deployment, SiegeDefenceClasses) {
  constexpr int32_t FX_DEPLOYOUTSIDE = 193, FX_MIRRORAMMO = 116;
  auto flag = [](std::initializer_list<cell> cells, uint32_t f) {
    for (const cell &c : cells) batcell(c.col, c.row)->flags |= f;
  };
  const struct {
    const char *what;
    int32_t mnr;
    // Runs after emptyfield and after the unit is made, since it marks cells of the new grid and
    // sets abilities on that unit.
    std::function<void(int32_t)> shape;  // the unit and the battleground
    // The cell taken may differ from the one logged: sallying troops are logged at 17,10 and stand
    // at 17,15, so the two are given separately.
    cell at;
    const char *log;  // the class's line, empty for none
  } cases[] = {
      {"sallying troops", MIDDLE, [](int32_t u) { setextraability(u, FX_DEPLOYOUTSIDE, 1); }, {17, 15}, "at 17,10 (outside)"},
      {"guards log nothing", FRONT, [&](int32_t) { flag({{25, 4}}, BSQ_GUARD); }, {25, 4}, ""},
      {"the gateway", FRONT, [&](int32_t) { flag({{21, 12}}, BSQ_GATEWAY); }, {21, 12}, "at 21,12 (behind gates)"},
      {"mirror ammunition", MIDDLE, [&](int32_t u) { setextraability(u, FX_MIRRORAMMO, 1); flag({{24, 3}}, BSQ_EFFIGY); }, {24, 3}, "at 24,3 (effigy)"},
      {"an effigy", REAR, [&](int32_t u) { setextraability(u, FX_EFFIGY, 1); flag({{24, 3}}, BSQ_EFFIGY); }, {24, 3}, "at 24,3 (effigy)"},
      {"a catapult", ENGINE, [&](int32_t) { montab[ENGINE].move = MV_IMMOBILE; flag({{26, 6}, {27, 7}}, BSQ_CATAPULT); }, {26, 6}, "at 26,6 (catapults)"},
      {"mages inside", REAR, [&](int32_t) { flag({{30, 2}}, BSQ_INNER); }, {30, 2}, "at 30,2 (bment mages)"},
      {"archers on the battlements", MIDDLE, [&](int32_t) { flag({{19, 12}}, BSQ_COVER); }, {19, 12}, "at 19,12 (bment archers)"},
      {"a front-rank unit on a tower", FRONT, [&](int32_t) { battower = 1; flag({{18, 3}}, BSQ_COVER); }, {18, 3}, "at 18,3 (bment size1)"},
      {"front rank in the courtyard", FRONT, [](int32_t) {}, {20, 10}, "at 20,10 (ccm)"},
      {"middle rank in the courtyard", MIDDLE, [](int32_t) {}, {20, 10}, "at 20,10 (fcr)"},
      {"a sea creature in a preview", REAR, [](int32_t u) {
         viewarmyplayer = 1;
         setextraability(u, FX_SHIP, 1);
         montab[REAR].move = MV_NOLAND;
         for (int32_t c = 22; c < 40; c++)
           for (int32_t r = 0; r < BATROWS; r++) batcell(c, r)->ground = BGR_WATER;
       }, {22, 10}, "at 22,10 (ship)"},
      {"the rear rank", REAR, [](int32_t) {}, {20, 10}, "at 20,10 (rest)"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsiege = 1;
    battower = 0;
    viewarmyplayer = -1;
    // Shapes set move bits on the engine and rear templates. Reset here, or an engine made
    // immobile in one case would stay so in the cases after it.
    for (int32_t m : {FRONT, MIDDLE, REAR, ENGINE}) montab[m].move = 0;
    const int32_t u = soldier(1, k.mnr);
    k.shape(u);
    const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); }, "  setup");
    EXPECT_EQ(where(u), k.at);
    EXPECT_EQ(batbytes(u)[BATFACING], FACELEFT);
    // Equality with a single line shows that no second class tried the unit.
    if (k.log[0]) EXPECT_EQ(log, "  setup " + std::string(unitname(u)) + " " + k.log + "\n");
    else EXPECT_EQ(log, "");
    unittab[u].x = BATX + 1;
  }
}

TEST_F(Deployment, CourtyardRestFollowsTheEngines) {
  // A mobile unit after an immobile one starts a column further on.
  batsiege = 1;
  montab[REAR].move = MV_IMMOBILE;
  // 40 hit points give the immobile unit the higher score, so it is placed first and the rule
  // about those coming after it applies. It fills a single cell, so column 20 still has free rows;
  // the rule, not a lack of room, sends the mage to 21.
  montab[REAR].hp = 40;
  const int32_t engine = soldier(1, REAR);
  const int32_t mage = soldier(1, body(1, 2));
  montab[body(1, 2)].rank = -1;
  setupside(1, BATX, BATY, 1, -1);
  EXPECT_EQ(where(engine), (cell{20, 10}));
  EXPECT_EQ(where(mage), (cell{21, 10}));
}

// Deck and field start from the same columns, 22 and 16, so the cell alone cannot tell them apart;
// the class in the log does. The last case gives ships to the defenders while the attackers
// deploy, which shows that each side looks at its own count.
TEST_F(Deployment, ShipsDecks) {
  const struct {
    const char *what;
    int32_t player, side, attships, defships;
    uint64_t move;
    cell at;
    const char *log;
  } cases[] = {
      {"the defenders' deck", 1, 1, 0, 1, 0, {22, 10}, "(ship)"},
      {"the attackers' deck", 0, 0, 1, 0, 0, {16, 10}, "(ship)"},
      {"a swimmer takes to the water", 1, 1, 0, 1, MV_WATER, {22, 10}, "(field)"},
      {"a side without ships", 0, 0, 0, 1, 0, {16, 10}, "(field)"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsea = 1;
    batattships = k.attships;
    batdefships = k.defships;
    montab[MIDDLE].move = k.move;
    const int32_t u = soldier(k.player, MIDDLE);
    const std::string log = logged([&] { setupside(k.player, BATX, BATY, k.side, -1); }, "  setup");
    EXPECT_EQ(where(u), k.at);
    EXPECT_NE(log.find(k.log), std::string::npos) << log;
    unittab[u].x = BATX + 1;
  }
}

// Every case carries an item, with a move word of 0 where the template alone should decide. Swamp
// movement is the counterexample: an item that changes the move word does not by itself keep its
// bearer off the deck.
TEST_F(Deployment, DeckSwimmersKnownByTheirWholeMoveWord) {
  // Whether a unit keeps off the deck follows its full move word, items
  // and all, not its template's alone.
  const struct {
    const char *what;
    uint64_t templatemove, itemmove;
    const char *log;
  } cases[] = {
      {"a floater takes to the water", MV_FLOAT, 0, "(field)"},
      {"an item that lets it swim", 0, MV_WATER, "(field)"},
      {"an item of other ground", 0, MV_SWAMP, "(ship)"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsea = 1;
    batattships = 0;
    batdefships = 1;
    montab[MIDDLE].move = k.templatemove;
    const int32_t u = soldier(1, MIDDLE);
    unittab[u].items[2] = static_cast<int16_t>(makeitem(3, {}, 0, 0, 0, k.itemmove));
    const std::string log = logged([&] { setupside(1, BATX, BATY, 1, -1); }, "  setup");
    EXPECT_NE(log.find(k.log), std::string::npos) << log;
    unittab[u].x = BATX + 1;
  }
}

TEST_F(Deployment, PreviewsDeployShipsAsUnits) {
  const int32_t ship = soldier(1, MIDDLE);
  setextraability(ship, FX_SHIP, 1);
  // In a battle the ship is on the grid already; in a preview it is a unit.
  setupside(1, BATX, BATY, 1, -1);
  // No cell was given to it, so the second call starts with the ship still off the grid.
  EXPECT_EQ(where(ship).col, -1);
  viewarmyplayer = 1;
  setupside(1, BATX, BATY, 1, 1);
  EXPECT_EQ(where(ship), (cell{22, 10}));
}

TEST_F(Deployment, SetupSidesLogs) {
  const int32_t a = soldier(0, FRONT), d = soldier(1, FRONT);
  // peek is a copy, so drawing from it foretells the next number without moving the battle's own
  // generator. setupsides must then log that same number, cut to its last five digits.
  randstate peek = rndstate();
  const uint32_t next = rnddrawfrom(peek);
  std::string log = logged([] { setupsides(-1, BATX, BATY); });
  EXPECT_EQ(log.rfind("armydump 5,5:\n", 0), 0u) << log;
  const size_t rndline = log.find("rnd " + std::to_string(next % 100000) + "\n");
  // Defenders are deployed before attackers, and the generator line comes before both.
  const size_t defenders = log.find("setupside p1 (5,5) side1, seenby -1\n");
  const size_t attackers = log.find("setupside p0 (5,5) side0, seenby -1\n");
  ASSERT_NE(rndline, std::string::npos);
  EXPECT_LT(rndline, defenders);
  EXPECT_LT(defenders, attackers);
  EXPECT_EQ(log.find("after setup crc"), std::string::npos);
  EXPECT_EQ(where(a), (cell{16, 10}));
  EXPECT_EQ(where(d), (cell{22, 10}));

  emptyfield(40);
  // A made-up checksum that carries the coordinates: 5,5 gives 5 * 100 + 5 = 505, so the log
  // proves that the hook was called with the battle's square.
  setupcrchook = [](int32_t x, int32_t y) { return x * 100 + y; };
  log = logged([] { setupsides(-1, BATX, BATY); });
  EXPECT_NE(log.find("after setup crc 505\n"), std::string::npos);

  // The battle's own steps log the checksum of the battle as deployed.
  emptyfield(40);
  // The expected checksum is worked out after setupsides has returned, so it matches only if the
  // logged one was taken once both armies stood on the grid.
  installbattlemoves();
  log = logged([] { setupsides(-1, BATX, BATY); });
  EXPECT_NE(log.find("after setup crc " + std::to_string(static_cast<int32_t>(sqcrc(BATX, BATY))) + "\n"),
            std::string::npos);
  // The installed steps are global and this fixture's own TearDown does not clear them.
  batsteps = {};
}

// Without spreading units, two different seeds must give the same grid and the same cells, so
// neither depends on the generator's state. With spreading the cells may differ from the plain
// ones, and only the repeat from the same seed has to agree.
TEST_F(Deployment, SameSquareSameBattle) {
  testdirs dirs;
  constexpr int32_t FX_SPREAD = 148;
  std::vector<int32_t> units;
  for (int i = 0; i < 10; i++) units.push_back(soldier(i % 2, i % 3 == 0 ? FRONT : MIDDLE));
  // The grid's pieces and the armies' cells after building from a state.
  auto battle = [&](uint32_t seed) {
    seedrnd(seed);
    createbattleground(BATX, BATY, BATTLE_FIELD);
    // Recorded before setupsides, so it holds the terrain without the armies. Pieces are noted by
    // template and not by unit number, which may change from one building to the next.
    std::vector<int64_t> grid;
    for (int32_t i = 0; i < batwidth * BATROWS; i++) {
      const batsquare &s = battlefield[i];
      grid.push_back(s.terr >= 0 ? unittab[s.terr].mnr : -1);
      grid.push_back(s.flags);
      grid.push_back(s.ground);
    }
    setupsides(-1, BATX, BATY);
    std::vector<cell> at;
    for (int32_t u : units) at.push_back(where(u));
    return std::make_pair(grid, at);
  };
  const auto plain1 = battle(1), plain2 = battle(777777), plain1again = battle(1);
  EXPECT_EQ(plain1.first, plain2.first);
  EXPECT_EQ(plain1.second, plain2.second);
  EXPECT_EQ(plain1.second, plain1again.second);
  for (int32_t u : units) EXPECT_GE(where(u).col, 0);

  // Spreading draws from the battle's own seed: the same state, the same cells.
  for (int32_t u : units) setextraability(u, FX_SPREAD, 50);
  const auto spread1 = battle(1), spread1again = battle(1);
  // The grid is built before the armies deploy, so spreading must leave it as it was.
  EXPECT_EQ(spread1.first, plain1.first);
  EXPECT_EQ(spread1.second, spread1again.second);
}

// With every cell barred, each special place has its own way out. The full deck passes its unit on
// to the field, where it still ends at the usual 22,10; the full courtyard takes the unit anyway
// at its normal start.
TEST_F(Deployment, FallbacksWhenNoCellIsSensible) {
  const struct {
    const char *what;
    int32_t siege, sea;
    const char *log;  // the line that shows the fallback
    cell at;
  } cases[] = {
      {"a full deck sends the unit to the field", 0, 1, "at ship failed\n", {22, 10}},
      {"a full courtyard is filled again without the test", 1, 0, "at 20,10 (ccm)\n", {20, 10}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsiege = k.siege;
    batsea = k.sea;
    batdefships = k.sea;
    for (int32_t c = 0; c < 40; c++)
      for (int32_t r = 0; r < BATROWS; r++) batcell(c, r)->flags |= BSQ_NODEPLOY;
    const int32_t u = soldier(1, FRONT);
    const std::string log = logged([] { setupside(1, BATX, BATY, 1, -1); }, "  setup");
    EXPECT_NE(log.find(k.log), std::string::npos) << log;
    EXPECT_EQ(where(u), k.at);
    unittab[u].x = BATX + 1;
  }
}

TEST_F(Deployment, BothSidesAtOnceStandAsEachSideDeployedOnItsOwn) {
  // setupsides carries what the defenders' deployment learnt of the grid
  // into the attackers'; the attackers must stand as if it had not.
  testdirs dirs;
  constexpr int32_t POISONCLOUD = 115, DISEASECLOUD = 187;
  const struct {
    const char *what;
    int32_t side, id, value;  // clouds on every third unit of the side
    bool piece;               // a piece in a poison cloud where the attackers form up
  } cases[] = {
      {"no clouds", 0, 0, 0, false},
      {"defenders in poison", 1, POISONCLOUD, 3, false},
      {"attackers in disease", 0, DISEASECLOUD, 2, false},
      {"weak defenders' clouds", 1, DISEASECLOUD, 1, false},
      {"a poisonous piece", 0, 0, 0, true},
      {"a poisonous piece and defenders' clouds", 1, POISONCLOUD, 2, true},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<int32_t> units;
    // Twelve units a side, with all three ranks on both. Parity picks the side and the remainder
    // by three the template, so clouds fall on the front-rank units of the chosen side, four of
    // its twelve.
    for (int32_t i = 0; i < 24; i++) {
      const int32_t u = soldier(i % 2, i % 3 == 0 ? FRONT : i % 3 == 1 ? MIDDLE : REAR);
      if (k.id && i % 2 == k.side && i % 3 == 0) setextraability(u, k.id, k.value);
      units.push_back(u);
    }
    auto battle = [&](bool atonce) {
      seedrnd(2024);
      createbattleground(BATX, BATY, BATTLE_FIELD);
      // batwidth / 2 - 4 is the column where the attackers' front rank starts, 16 on a field of
      // 40, so the cloud touches the very cells they would choose.
      if (k.piece) setextraability(piece(WALKPIECE, batwidth / 2 - 4, DEPLOYMIDROW), POISONCLOUD, 3);
      if (atonce) {
        setupsides(-1, BATX, BATY);
      } else {
        // Defenders first, in the order setupsides uses, or the two ways could differ for that
        // reason alone.
        setupside(batdef, BATX, BATY, 1, -1);
        setupside(batatt, BATX, BATY, 0, -1);
      }
      std::vector<int32_t> at;
      for (int32_t u : units) {
        const cell c = where(u);
        at.push_back(c.col);
        at.push_back(c.row);
      }
      // A last draw compares the state of the generator: if one way had drawn more often than the
      // other, this number would betray it even with equal cells.
      at.push_back(rnd(1000000));
      return at;
    };
    EXPECT_EQ(battle(true), battle(false));
    // The dead take no part in the next case, whose army is made anew.
    for (int32_t u : units) unittab[u].hp = 0;
  }
}
