// Battles resolved on a fixture world: the sides, the parking of everyone
// else, the fight loop's rounds and winner, the battle files, and a battle
// fought again from its replay file.
#include "battle/fights.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batfiles.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "net/records.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "support/testdirs.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/overpopulation.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"

namespace {

constexpr int32_t TOUGH = 1930, FIRSTSHAPE = 1931, SECONDSHAPE = 1932, COPY = 1933, PAWN = 1934;

class Fights : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(TOUGH, "Test Guard");
    plaintemplate(FIRSTSHAPE, "Test Werebeast");
    plaintemplate(SECONDSHAPE, "Test Werebeast Beast");
    plaintemplate(COPY, "Test Guard");
    plaintemplate(PAWN, "Test Pawn");
    for (int32_t m : {TOUGH, FIRSTSHAPE, SECONDSHAPE, COPY, PAWN}) {
      montab[m].hp = 30;
      montab[m].mor = 10;
    }
    giveability(SECONDSHAPE, fxid("secondshape"), 1);
    montab[PAWN].spec |= SPEC_UNIMPORTANT;
    if (monlast < PAWN) monlast = PAWN;
    debuglevel = 0;
    ubr = 0;
    batsteps = {};
  }
  void TearDown() override {
    batsteps = {};
    ubr = 0;
    debuglevel = 0;
    batworld::TearDown();
  }
};

// Runs f with the debug log on; the lines that begin with one of the prefixes.
std::string logged(const std::function<void()> &f, std::initializer_list<const char *> prefixes) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  std::istringstream in(out);
  std::string line, kept;
  while (std::getline(in, line))
    for (const char *p : prefixes)
      if (line.rfind(p, 0) == 0) {
        kept += line + "\n";
        break;
      }
  return kept;
}

// A battle pending on the battle square between two armies of n each.
void pendingbattle(int32_t n, int32_t att = 0, int32_t def = 1) {
  for (int32_t i = 0; i < n; i++) {
    soldier(def, TOUGH);
    soldier(att, i % 2 ? FIRSTSHAPE : TOUGH);
  }
  squnits[BATX][BATY] = -1;
  squares[BATX][BATY].attacker = static_cast<int16_t>(att);
  squares[BATX][BATY].defender = static_cast<int16_t>(def);
}

std::vector<uint8_t> stored(int32_t u) {
  recwriter w;
  putunit(u, w);
  return w.data;
}

bool exists(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

TEST_F(Fights, ABattleIsFoughtOutAndEveryoneElseComesBackUnchanged) {
  testdirs dirs;
  pendingbattle(4);
  std::vector<int32_t> bystanders;
  for (int i = 0; i < 3; i++) bystanders.push_back(putunit(8, 8, 2, TOUGH));
  bystanders.push_back(putunit(BATX, BATY + 1, 0, TOUGH));  // the attacker's, next door
  std::vector<std::vector<uint8_t>> before;
  for (int32_t u : bystanders) before.push_back(stored(u));

  srand(5);
  const std::string log = logged(doallfights, {"doallfights att", "--- eof", "aftermath", "charmaftermath"});
  EXPECT_NE(log.find("doallfights att0 def1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("--- eof fight fight"), std::string::npos) << log;
  EXPECT_GE(squnits[BATX][BATY], 0);
  EXPECT_EQ(batx, -1);
  EXPECT_GE(battleid, 1);
  EXPECT_EQ(participation[0], PARTICIPATION_ATTACKER);
  EXPECT_EQ(participation[1], PARTICIPATION_DEFENDER);
  for (size_t i = 0; i < bystanders.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored(bystanders[i]), before[i]);
  }
  EXPECT_TRUE(exists(std::string(filepath_temp) + "/tmp_np"));
  // Reports are off: no battle files.
  EXPECT_FALSE(exists(std::string(filepath_temp) + "/tmp_cbat.vcr"));
}

// The rounds hold the world's weather still; once the battle is over, a
// new second sun warms its square at the next question, as it does outside
// any hold.
TEST_F(Fights, TheWeatherIsLetGoWhenTheBattleEnds) {
  testdirs dirs;
  pendingbattle(2);
  srand(5);
  doallfights();
  const int32_t before = sqtemp(BATX, BATY);
  putench(ENCH_SECONDSUN, -1, BATX, BATY);
  EXPECT_EQ(sqtemp(BATX, BATY), before + 50);
}

TEST_F(Fights, ASquareThatNoBattleSettlesIsLeftPendingAfterABoundedNumberOfBattles) {
  testdirs dirs;
  pendingbattle(2);
  // Every battle stops at once, so both armies stay and the square stays
  // contested however often it is fought.
  batsteps.morale = [] { batstop = 1; };
  srand(7);
  const std::string log = logged(doallfights, {"doallfights att"});
  size_t battles = 0;
  for (size_t at = log.find("doallfights att0 def1\n"); at != std::string::npos;
       at = log.find("doallfights att0 def1\n", at + 1))
    battles++;
  EXPECT_EQ(battles, 16u) << log;
  EXPECT_LT(squnits[BATX][BATY], 0);
  EXPECT_EQ(batx, -1);
  batstop = 0;
}

// The sweep finds the pending battles wherever they stand in a column: at
// its ends, side by side and apart, and in several columns, and fights
// them column by column, top to bottom.
TEST_F(Fights, PendingBattlesAreFoughtInSweepOrder) {
  ASSERT_GE(worldh, 8);
  const int32_t last = worldh - 1;
  const struct {
    const char *name;
    std::vector<std::pair<int32_t, int32_t>> squares;  // in sweep order
  } cases[] = {
      {"the first square", {{0, 0}}},
      {"the last row", {{3, last}}},
      {"neighbours across four rows", {{2, 3}, {2, 4}}},
      {"one column, far apart", {{6, 1}, {6, last - 1}}},
      {"several columns", {{1, last}, {4, 2}, {4, 5}, {7, 0}}},
  };
  // Every battle stops at once and the square stays contested: each is
  // fought the bounded number of times, the next one after it.
  batsteps.morale = [] { batstop = 1; };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testdirs dirs;
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    for (const auto &[x, y] : c.squares) {
      putunit(x, y, 0, TOUGH);
      putunit(x, y, 1, TOUGH);
      squnits[x][y] = -1;
      squares[x][y].attacker = 0;
      squares[x][y].defender = 1;
    }
    srand(9);
    const std::string log = logged(doallfights, {"charmaftermath"});
    std::vector<std::pair<int32_t, int32_t>> fought;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      int32_t x = -1, y = -1;
      ASSERT_EQ(sscanf(line.c_str(), "charmaftermath %d,%d", &x, &y), 2) << line;
      if (fought.empty() || fought.back() != std::make_pair(x, y)) fought.emplace_back(x, y);
    }
    EXPECT_EQ(fought, c.squares) << log;
    for (const auto &[x, y] : c.squares) {
      EXPECT_LT(squnits[x][y], 0);
      squnits[x][y] = 0;
    }
  }
  batstop = 0;
}

TEST_F(Fights, StrandedUnitsShareTheFateOfTheirSide) {
  // A ship standing in port outside a sea battle never reaches the
  // battleground; the fight is decided without it and it is lost when its
  // side does not hold the square, so the square is settled in one battle.
  constexpr int32_t SHIP = 1935;
  plaintemplate(SHIP, "Test Ship");
  montab[SHIP].hp = 30;
  montab[SHIP].mor = 10;
  montab[SHIP].move |= MV_NOLAND;
  giveability(SHIP, fxid("ship"), 1);
  if (monlast < SHIP) monlast = SHIP;
  const struct {
    const char *name;
    int32_t attguards, attships, defguards, defships;
    int32_t holder;            // the square's defender afterwards
    int32_t attleft, defleft;  // living units of each side afterwards
  } cases[] = {
      {"a lone ship in port is lost with the square", 2, 0, 0, 1, 0, 2, 0},
      {"a ship that attacks an army is lost", 0, 1, 2, 0, 1, 0, 2},
      {"the winner keeps its own ship", 2, 1, 0, 1, 0, 3, 0},
      {"ships alone leave the square to the defender", 0, 1, 0, 2, 1, 0, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testdirs dirs;
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    for (int32_t i = 0; i < c.attguards; i++) soldier(0, TOUGH);
    for (int32_t i = 0; i < c.attships; i++) soldier(0, SHIP);
    for (int32_t i = 0; i < c.defguards; i++) soldier(1, TOUGH);
    for (int32_t i = 0; i < c.defships; i++) soldier(1, SHIP);
    squnits[BATX][BATY] = -1;
    squares[BATX][BATY].attacker = 0;
    squares[BATX][BATY].defender = 1;
    srand(3);
    const std::string log = logged(doallfights, {"doallfights att"});
    size_t battles = 0;
    for (size_t at = log.find("doallfights att0 def1\n"); at != std::string::npos;
         at = log.find("doallfights att0 def1\n", at + 1))
      battles++;
    EXPECT_EQ(battles, 1u) << log;
    EXPECT_GE(squnits[BATX][BATY], 0);
    EXPECT_EQ(squares[BATX][BATY].defender, c.holder);
    int32_t left[2] = {0, 0};
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp >= 1 && unittab[u].x == BATX && unittab[u].y == BATY && unittab[u].owner <= 1)
        left[unittab[u].owner]++;
    EXPECT_EQ(left[0], c.attleft);
    EXPECT_EQ(left[1], c.defleft);
  }
}

TEST_F(Fights, HiddenUnitsOfTheLosersThatSurviveTheBlowComeBackToTheSquare) {
  // Burrowed and fled units of the winner's side come back; the losers' are
  // struck down, and a loser that survives the blow by its own body (it
  // splits, or lives again) comes back too rather than staying alive where
  // only a fight can reach it.
  constexpr int32_t SPLITTER = 1936, UNDYING = 1938;
  for (int32_t m : {SPLITTER, SPLITTER + 1, UNDYING}) {
    plaintemplate(m, "Test Ooze");
    montab[m].hp = 30;
  }
  giveability(SPLITTER, fxid("split"), 50);
  giveability(UNDYING, FX_LIVESAGAIN, 1);
  if (monlast < UNDYING) monlast = UNDYING;
  const struct {
    const char *what;
    int32_t owner, mnr, hidden;
    bool back;
  } cases[] = {
      {"a burrowed winner", 0, TOUGH, BURROWED1, true},
      {"a fled winner", 0, TOUGH, UNITX_FLED, true},
      {"a fled loser", 1, TOUGH, UNITX_FLED, false},
      {"a burrowed loser", 1, TOUGH, BURROWED1, false},
      {"a burrowed loser that splits", 1, SPLITTER, BURROWED1, true},
      {"a fled loser that lives again", 1, UNDYING, UNITX_FLED, true},
  };
  std::vector<int32_t> units;
  for (const auto &c : cases) {
    const int32_t u = soldier(c.owner, c.mnr);
    unittab[u].x = c.hidden;
    units.push_back(u);
  }
  returnunits(BATX, BATY, 0);
  for (size_t i = 0; i < units.size(); i++) {
    SCOPED_TRACE(cases[i].what);
    const unit &u = unittab[units[i]];
    if (cases[i].back) {
      EXPECT_GE(u.hp, 1);
      EXPECT_EQ(u.x, BATX);
      EXPECT_EQ(u.y, BATY);
    } else {
      EXPECT_LT(u.hp, 1);
    }
  }
}

// Both sides fall while a third player's unit, parked during the fight,
// stands on the square: once it is back that player holds the square and
// takes the spoils and the fallen's items.
TEST_F(Fights, TheHolderAfterTheBattleTakesTheSpoilsAndTheItems) {
  testdirs dirs;
  for (int32_t p = 0; p < 3; p++) playertab[p].team = static_cast<int16_t>(100 + p);
  soldier(0, TOUGH);
  const int32_t d = soldier(1, TOUGH);
  putunit(BATX, BATY, 2, TOUGH);
  unittab[d].items[0] = static_cast<int16_t>(makeitem(5, {}));
  squnits[BATX][BATY] = -1;
  squares[BATX][BATY].attacker = 0;
  squares[BATX][BATY].defender = 1;
  playertab[2].res[0] = 0;
  batsteps.morale = [] {
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].x == BATX && unittab[u].y == BATY && unittab[u].hp >= 1 && unittab[u].owner <= 1)
        unittab[u].hp = 0;
    batloot[0] = 50;
  };
  srand(5);
  const std::string handedover = logged(doallfights, {"founditem, "});
  EXPECT_EQ(squares[BATX][BATY].defender, 2);
  EXPECT_EQ(playertab[2].res[0], 50);
  EXPECT_EQ(unittab[d].items[0], -1);
  EXPECT_NE(handedover.find("founditem, test item 5"), std::string::npos);
}

TEST_F(Fights, ASquareOfOneTeamIsSettledWithoutABattle) {
  testdirs dirs;
  ally(0, 1);
  pendingbattle(2);
  squares[BATX][BATY].attacker = -1;
  const std::string log = logged(doallfights, {"doallfights att", "--- fight"});
  EXPECT_EQ(log.find("--- fight"), std::string::npos) << log;
  EXPECT_NE(log.find("doallfights att-1 def1 sameteam0\n"), std::string::npos) << log;
  EXPECT_GE(squnits[BATX][BATY], 0);
  EXPECT_EQ(squares[BATX][BATY].attacker, -1);
  EXPECT_FALSE(exists(std::string(filepath_temp) + "/tmp_np"));
}

TEST_F(Fights, TheSameStateAndSeedFightTheSameBattle) {
  testdirs dirs;
  auto once = [&]() {
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    pendingbattle(5);
    seedrnd(99);
    srand(11);
    const std::string log = logged(doallfights, {"warturn", "  preeof", "--- eof", "Fightwinner"});
    return std::make_pair(log, std::vector<uint8_t>(reinterpret_cast<uint8_t *>(unittab),
                                                    reinterpret_cast<uint8_t *>(unittab + unitlast + 1)));
  };
  const auto first = once(), second = once();
  EXPECT_FALSE(first.first.empty());
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

TEST_F(Fights, StarvationGrowsByOneEachRound) {
  montab[TOUGH].hp = 30000;
  const int32_t a = stand(soldier(0, TOUGH), 5, 5);
  stand(soldier(1, TOUGH), 30, 5);
  batstarve = 100;
  static std::map<int32_t, int32_t> hpat;
  static int32_t watched;
  hpat.clear();
  watched = a;
  batsteps.turneffects = [](int32_t u, int32_t round) {
    if (u == watched && round == 0) hpat[batround] = unittab[u].hp;
    return 0;
  };
  batround = 0;
  fightthefight(BATX, BATY);
  ASSERT_TRUE(hpat.count(100) && hpat.count(101) && hpat.count(103));
  EXPECT_EQ(hpat[100], 30000);
  EXPECT_EQ(hpat[101], 30000 - 1);
  EXPECT_EQ(hpat[102], 30000 - 1 - 2);
  EXPECT_EQ(hpat[103], 30000 - 1 - 2 - 3);
}

// Units that live again however often they fall, one on each side, would
// fight for ever: once starvation has had every round it needs, the battle
// ends undecided and goes on to its aftermath.
TEST_F(Fights, ABattleOfUnitsThatAlwaysLiveAgainEndsUndecided) {
  constexpr int32_t LIVESAGAIN = 407;
  const int32_t a = stand(soldier(0, TOUGH), 5, 5);
  const int32_t d = stand(soldier(1, TOUGH), 30, 5);
  setextraability(a, LIVESAGAIN, 1);
  setextraability(d, LIVESAGAIN, 1);
  batstarve = 100;
  batround = 0;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(fightthefight(BATX, BATY), FIGHT_UNDECIDED);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(out.find("  no winner after round " + std::to_string(100 + STARVEDROUNDS) + "\n"), std::string::npos);
  EXPECT_NE(out.find("  preeof turn effects"), std::string::npos);
  EXPECT_EQ(batwinner, -1);
  EXPECT_GE(unittab[a].hp, 1);
  EXPECT_GE(unittab[d].hp, 1);
}

// Every unit's effects add to the round's showing time, which runs for at
// most the pace: a slow pace over many shown effects stays within it.
TEST_F(Fights, ShownEffectsRunForAtMostThePace) {
  stand(soldier(0, TOUGH), 5, 5);
  stand(soldier(1, TOUGH), 30, 5);
  batstarve = 5;
  batpace = 1600000;
  static std::vector<int32_t> slices;
  slices.clear();
  batsteps.turneffects = [](int32_t, int32_t) { return 1500000000; };
  batsteps.display = [](int32_t ms) { slices.push_back(ms); };
  fightthefight(BATX, BATY);
  batsteps.display = nullptr;
  batpace = 0;
  ASSERT_FALSE(slices.empty());
  EXPECT_GE(*std::min_element(slices.begin(), slices.end()), 0);
}

TEST_F(Fights, TheWinnerTestIgnoresUnimportantUnits) {
  const struct {
    const char *name;
    std::vector<std::pair<int32_t, int32_t>> units;  // owner, template
    int32_t expect;
  } cases[] = {
      {"nobody", {}, FIGHT_NOBODY},
      {"two sides", {{0, TOUGH}, {1, TOUGH}}, FIGHT_UNDECIDED},
      {"one side", {{1, TOUGH}, {1, FIRSTSHAPE}}, 1},
      {"a pawn left alone", {{0, PAWN}, {1, TOUGH}}, 1},
      {"only pawns", {{0, PAWN}, {1, PAWN}}, FIGHT_NOBODY},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    memset(unittab, 0, sizeof unittab);
    unitlast = -1;
    emptyfield(40);
    int32_t col = 2;
    for (const auto &[owner, mnr] : c.units) stand(soldier(owner, mnr), col++, 3);
    EXPECT_EQ(winnertest(), c.expect);
  }
}

TEST_F(Fights, AlliesWinTogether) {
  ally(1, 2);
  stand(soldier(1, TOUGH), 2, 2);
  stand(soldier(2, TOUGH), 3, 2);
  EXPECT_EQ(winnertest(), 1);
}

TEST_F(Fights, CrcFollowsUnitsAndCells) {
  const int32_t a = stand(soldier(0, TOUGH), 4, 4);
  const uint32_t base = sqcrc(BATX, BATY);
  EXPECT_EQ(sqcrc(BATX, BATY), base);
  unittab[a].hp--;
  EXPECT_NE(sqcrc(BATX, BATY), base);
  unittab[a].hp++;
  batcell(4, 4)->unit = -1;
  stand(a, 5, 4);
  EXPECT_NE(sqcrc(BATX, BATY), base);
  // With no grid only the units count, and a negative column has none.
  batwidth = 0;
  EXPECT_EQ(sqcrc(-1, BATY), 0u);
}

TEST_F(Fights, StatisticsCountFirstShapesAndLowestNames) {
  testdirs dirs;
  const int32_t g = soldier(0, TOUGH);
  const int32_t c = soldier(0, COPY);
  soldier(1, SECONDSHAPE);
  const int32_t dead = soldier(1, FIRSTSHAPE);
  const int32_t temp = soldier(1, PAWN);
  unittab[g].bat[BATKILLS] = 2;
  unittab[c].bat[BATKILLS] = 1;
  unittab[dead].hp = 0;
  unittab[dead].bat[BATKILLS] = 4;
  unittab[temp].flags |= UST_TEMPORARY;
  batatt = 1;
  const std::string path = std::string(filepath_temp) + "/stats.vcrs";
  ASSERT_EQ(savepartstats(path.c_str()), 1);
  const std::string file = readtestfile(path);
  // Magic, version, one record per side and the end.
  ASSERT_EQ(file.size(), 8u + 16 + 16 + 2);

  static int32_t l0[STATSTEMPLATES], k0[STATSTEMPLATES], l1[STATSTEMPLATES], k1[STATSTEMPLATES];
  static int32_t c0[STATSTEMPLATES], c1[STATSTEMPLATES];
  ASSERT_EQ(loadpartstats(path.c_str(), l0, k0, l1, k1, c0, c1), 0);
  EXPECT_EQ(l0[TOUGH], 2);  // the copy counts under the lower template of its name
  EXPECT_EQ(k0[TOUGH], 3);
  EXPECT_EQ(l0[COPY], 0);
  EXPECT_EQ(l1[FIRSTSHAPE], 1);  // the second shape counts as the first
  EXPECT_EQ(k1[FIRSTSHAPE], 4);
  EXPECT_EQ(l1[PAWN], 0);

  const struct {
    const char *name;
    std::string bytes;
    int32_t result;
    int32_t living;  // l0[TOUGH] afterwards
  } cases[] = {
      {"cut before the terminator", file.substr(0, file.size() - 2), 0, 2},
      {"cut inside a record", file.substr(0, 8 + 6), 0, 0},
      {"bad magic", "\x01\x02\x03\x04" + file.substr(4), -1, 0},
      {"too new", file.substr(0, 4) + std::string("\x02\0\0\0", 4) + file.substr(8), -1, 0},
      {"template out of range", file.substr(0, 10) + std::string("\x88\x13", 2) + file.substr(12), -1, 0},
      {"too short for a magic", file.substr(0, 3), -1, 0},
  };
  for (const auto &cs : cases) {
    SCOPED_TRACE(cs.name);
    writetestfile(path, cs.bytes);
    l0[TOUGH] = 77;
    EXPECT_EQ(loadpartstats(path.c_str(), l0, k0, l1, k1, nullptr, nullptr), cs.result);
    EXPECT_EQ(l0[TOUGH], cs.living);
  }
}

class Replays : public Fights {
 protected:
  // A watched battle with reports on: the replay and statistics files are
  // written to the temp folder.
  std::string fightwithreports() {
    pendingbattle(4);
    controller[0] = CTRL_HUMAN;
    ubr = 1;
    seedrnd(31);
    srand(17);
    return logged(doallfights, {"warturn", "  preeof", "--- eof"});
  }
};

TEST_F(Replays, AReplayFightsTheSameBattle) {
  testdirs dirs;
  const std::string original = fightwithreports();
  const std::string tmp = filepath_temp;
  ASSERT_TRUE(exists(tmp + "/tmp_cbat.vcr"));
  EXPECT_TRUE(exists(tmp + "/tmp_befbat.vcrs"));
  EXPECT_TRUE(exists(tmp + "/tmp_aftbat.vcrs"));
  const std::string replay = tmp + "/replay.vcr";
  writetestfile(replay, readtestfile(tmp + "/tmp_cbat.vcr"));
  char why[64] = "";
  EXPECT_EQ(checkreplay(replay.c_str(), why, sizeof why), 0) << why;

  const int32_t last = unitlast;
  std::vector<uint8_t> world;
  for (int32_t u = 0; u <= unitlast; u++) {
    const std::vector<uint8_t> r = stored(u);
    world.insert(world.end(), r.begin(), r.end());
  }
  // The replay is drawn at the setting's pace even when no battle has been
  // drawn before it, as on a client.
  static int32_t firstframe;
  firstframe = -1;
  batpace = 0;
  batsteps.display = [](int32_t ms) {
    if (firstframe < 0) firstframe = ms;
  };
  const std::string again = logged([&] { replayfight(replay.c_str()); }, {"warturn", "  preeof", "--- eof"});
  batsteps.display = nullptr;
  EXPECT_EQ(firstframe, 2 * pacefor(defbatspeed));
  EXPECT_EQ(batpace, 0);
  EXPECT_FALSE(original.empty());
  EXPECT_EQ(again, original);
  EXPECT_FALSE(exists(replay));
  // The world is back as it was.
  EXPECT_EQ(unitlast, last);
  std::vector<uint8_t> after;
  for (int32_t u = 0; u <= unitlast; u++) {
    const std::vector<uint8_t> r = stored(u);
    after.insert(after.end(), r.begin(), r.end());
  }
  EXPECT_EQ(after, world);
  EXPECT_EQ(batx, -1);
}

// In a game under way the fighters' numbers lie among those of units on
// other squares and of released slots. The units a battle makes (here the
// halves of bodies that split) take the lowest free slots of the emptied
// table, which the replay, knowing only the fighters, finds the same however
// the world has changed since.
TEST_F(Replays, ABattleAmongOtherUnitsAndReleasedSlotsReplaysTheSame) {
  testdirs dirs;
  constexpr int32_t SPLITTER = 1936;
  for (int32_t m : {SPLITTER, SPLITTER + 1}) {
    plaintemplate(m, "Test Ooze");
    montab[m].hp = 30;
    montab[m].mor = 10;
  }
  giveability(SPLITTER, fxid("split"), 1);
  if (monlast < SPLITTER + 1) monlast = SPLITTER + 1;
  // A unit dies and its slot is released for anyone.
  const auto release = [](int32_t u) {
    killunit(u);
    releaseunitrecord(u);
  };
  std::vector<int32_t> others;
  for (int32_t i = 0; i < 6; i++) {
    others.push_back(putunit(BATX + 1, BATY, 3, TOUGH));
    soldier(1, TOUGH);
    soldier(0, SPLITTER);
    if (i % 2) release(putunit(BATX + 2, BATY, 3, TOUGH));
  }
  squnits[BATX][BATY] = -1;
  squares[BATX][BATY].attacker = 0;
  squares[BATX][BATY].defender = 1;
  std::vector<std::vector<uint8_t>> othersbefore;
  for (int32_t u : others) othersbefore.push_back(stored(u));
  controller[0] = CTRL_HUMAN;
  ubr = 1;
  seedrnd(31);
  srand(17);
  const std::string original = logged(doallfights, {"warturn", "  preeof", "--- eof", "bt"});
  ASSERT_NE(original.find("splits into two"), std::string::npos);
  for (size_t i = 0; i < others.size(); i++) EXPECT_EQ(stored(others[i]), othersbefore[i]);

  // The world goes on: the lowest unit of the table dies and its slot is
  // released before the battle is watched again.
  release(others[0]);

  const std::string tmp = filepath_temp;
  const std::string replay = tmp + "/replay.vcr";
  writetestfile(replay, readtestfile(tmp + "/tmp_cbat.vcr"));
  const std::string again = logged([&] { replayfight(replay.c_str()); }, {"warturn", "  preeof", "--- eof", "bt"});
  EXPECT_EQ(again, original);
}

TEST_F(Replays, ABadReplayFileIsRefusedBeforeAnythingIsParked) {
  testdirs dirs;
  fightwithreports();
  const std::string tmp = filepath_temp;
  const std::string good = readtestfile(tmp + "/tmp_cbat.vcr");
  ASSERT_GT(good.size(), 40u);
  auto with = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const size_t units = 22;
  // The blessings of the two sides' players, the snow and the cave walls
  // end the file.
  const size_t player = 4 + 8 * MAXBLESSFX;
  const size_t blessings = good.size() - (16 + 2 * player);
  const struct {
    const char *name;
    std::string bytes;
    const char *field;
  } cases[] = {
      {"magic", with(0, std::string("\0\0\0\0", 4)), "magic"},
      {"version", with(4, std::string("\x01\0\0\0", 4)), "version"},
      {"seed", with(8, std::string("\xa0\x86\x01\0", 4)), "seed"},
      {"same sides", with(12, std::string("\x01\0\x01\0", 4)), "sides"},
      {"attacker beyond the slots", with(12, std::string("\x20\0", 2)), "sides"},
      {"the pieces' owner as a side", with(14, std::string("\x1f\0", 2)), "sides"},
      {"column outside the world", with(16, std::string("\xe8\x03", 2)), "square"},
      {"season", with(20, std::string("\x04\0", 2)), "season"},
      {"unit number", with(units, std::string("\xff\xff\xff\x7f", 4)), "unit number"},
      {"unit owner", with(units + 4 + 234, std::string("\x20\0", 2)), "unit owner"},
      {"commander beyond the table", with(units + 4 + 16, std::string("\x06\x27\0\0", 4)), "unit commander"},
      {"item beyond the table", with(units + 4 + 212 + 14, std::string("\xe8\x03", 2)), "unit items"},
      {"extra ability beyond its bound",
       with(units + 4 + 238, std::string("\x01\0\0\0\0\0\0\0\x41\x42\x0f\0", 12)), "unit extra abilities"},
      {"list ended by -1", with(units, std::string("\xff\xff\xff\xff", 4)), "unit list end"},
      {"cut inside the units", good.substr(0, units + 100), "unit record"},
      {"cut inside the square", good.substr(0, blessings - 60), ""},
      {"blessings marker", with(blessings, std::string("\0\0\0\0", 4)), "blessings"},
      {"blessed player beyond the slots", with(blessings + 4, std::string("\x20\0\0\0", 4)), "blessings"},
      {"blessed players out of order", with(blessings + 4 + player, std::string("\0\0\0\0", 4)), "blessings"},
      {"negative ability id", with(blessings + 8, std::string("\xff\xff\xff\xff", 4)), "blessings"},
      {"blessing past any cap", with(blessings + 12, std::string("\xff\xff\xff\x7f", 4)), "blessings"},
      {"cut inside the blessings", good.substr(0, good.size() - 10), "blessings"},
      {"snow neither 0 nor 1", with(good.size() - 8, std::string("\x02\0\0\0", 4)), "snow"},
      {"cut before the snow", good.substr(0, good.size() - 6), "snow"},
      {"more cave walls than squares around", with(good.size() - 4, std::string("\x0a\0\0\0", 4)), "cave walls"},
      {"cut before the cave walls", good.substr(0, good.size() - 2), "cave walls"},
  };
  const int32_t last = unitlast;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp + "/bad.vcr";
    writetestfile(path, c.bytes);
    char why[64] = "";
    EXPECT_LT(checkreplay(path.c_str(), why, sizeof why), 0);
    if (c.field[0]) {
      EXPECT_STREQ(why, c.field);
    }
    EXPECT_EQ(replayfight(path.c_str()), REPLAYREFUSED);
    EXPECT_EQ(unitlast, last);
  }
}

// Sides that have become allies since the battle cannot fight it again: the
// replay is refused before anything is parked.
TEST_F(Replays, AReplayOfSidesNowAlliedIsRefused) {
  testdirs dirs;
  fightwithreports();
  const std::string replay = std::string(filepath_temp) + "/replay.vcr";
  writetestfile(replay, readtestfile(std::string(filepath_temp) + "/tmp_cbat.vcr"));
  ally(0, 1);
  const int32_t last = unitlast;
  char why[64] = "";
  EXPECT_LT(checkreplay(replay.c_str(), why, sizeof why), 0);
  EXPECT_STREQ(why, "sides");
  EXPECT_EQ(replayfight(replay.c_str()), REPLAYREFUSED);
  EXPECT_EQ(unitlast, last);
}

// A main commander who fell in the battle falls again in its replay, but the
// player who watches keeps the main commander the game has given him since,
// here one who took the fallen one's commander number.
TEST_F(Replays, AReplayLeavesThePlayersAsTheyAre) {
  testdirs dirs;
  const int32_t savedmain = playertab[0].maincom;
  const int32_t c = putcom(BATX, BATY, 0, body(1, 1));
  playertab[0].maincom = c;
  fightwithreports();
  ASSERT_EQ(playertab[0].maincom, -1);  // the commander fell
  playertab[0].maincom = c;
  const std::vector<player> before(playertab, playertab + MAXPLAYERS);
  const std::string replay = std::string(filepath_temp) + "/replay.vcr";
  writetestfile(replay, readtestfile(std::string(filepath_temp) + "/tmp_cbat.vcr"));
  replayfight(replay.c_str());
  EXPECT_EQ(playertab[0].maincom, c);
  EXPECT_EQ(memcmp(before.data(), playertab, sizeof playertab), 0);
  playertab[0].maincom = savedmain;
}

TEST_F(Replays, ReportsCarryTheBattleFiles) {
  testdirs dirs;
  fightwithreports();
  int32_t found = 0;
  for (int32_t m = 0; m <= msglast; m++) {
    const message &ms = messages[m];
    if (ms.to != 0 || ms.type != MSG_BATTLE || ms.extra != battleid) continue;
    found++;
    EXPECT_STREQ(ms.title, "Battle Report");
    for (int32_t k = 0; k < MSGATTACHMENTS; k++) EXPECT_GT(ms.attlen[k], 0) << k;
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
