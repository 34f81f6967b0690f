// The computer player's turn: its boldness, its purchases with their squares,
// guards and fleet, its conversions and spawn boosters, the guards on its
// enchanted squares, its memory of army strengths and its trade; then whole
// turns of two players against each other, and their repeatability.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aiworld.h"
#include "battle/fights.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/shoplist.h"
#include "content/mods.h"
#include "movement/aiguards.h"
#include "movement/aiplayer.h"
#include "movement/aiturn.h"
#include "movement/pathfind.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squareunits.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t FORTIFIEDHOBURG = 1, CITY = 9, CASTLE = 22, CITADEL = 23, HUT = 28, PORT = 80, SACREDGROVE = 236;
constexpr int32_t FX_MINOSPAWN = fxid("minospawn");
constexpr int32_t FX_CENTSPAWN = fxid("centspawn");
constexpr int32_t FX_AIMAXSHOP = fxid("aimaxshop");
constexpr int32_t PATH_FIRE = 501;  // an ability id the leader needs
constexpr int32_t TESTCLASS = 150;

class Aiplayer : public aiworld {
 protected:
  void SetUp() override {
    aiworld::SetUp();
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      player &pl = playertab[p];
      memset(pl.res, 0, sizeof pl.res);
      // nshop is the number of the last entry, not a count, so -1 is an empty shop and offer can
      // raise it first and then fill the entry.
      pl.nshop = -1;
      pl.aisites = 0;
      pl.trademode = 0;
      pl.tradelevel = 1;
      homex[p] = homey[p] = -1;
    }
    controller[0] = controller[1] = CTRL_AI;
    // Month 5 lies after months 0 and 1, in which the first choice is forced, and before month 25,
    // from which ships are wanted. Tests of those rules set their own month.
    gameturn = 5;
  }
  void TearDown() override {
    // The month is a global that outlives the test, so it is put back before the base class takes
    // down the world.
    gameturn = -1;
    aiworld::TearDown();
  }
};

// Appends an offer to p's shop; its entry number.
int32_t offer(int32_t p, int32_t m, int32_t nbr, int32_t gold, int32_t flags, const char *name = "",
              const char *text = "") {
  player &pl = playertab[p];
  // The entry number is the raised nshop. A name makes the offer a commander, and a text names the
  // kind of unit the purchase converts; with both left empty the offer is plain troops. All costs
  // but gold are cleared, so that nothing left in the entry can make it dearer.
  const int32_t e = ++pl.nshop;
  pl.shopmnr[e] = m;
  pl.shopnbr[e] = nbr;
  memset(pl.shopcost[e], 0, sizeof pl.shopcost[e]);
  pl.shopcost[e][RES_GOLD] = gold;
  pl.shopflags[e] = flags;
  pl.shopterr[e] = 0;
  snprintf(pl.shopname[e], SHOPNAME_SIZE, "%s", name);
  snprintf(pl.shoptext[e], SHOPNAME_SIZE, "%s", text);
  return e;
}

// A citadel of p on (x, y).
void hold(int32_t p, int32_t x, int32_t y, int16_t t) {
  // t may be any terrain: the tests also hold cities, ports, huts, groves and plain squares this
  // way.
  squares[x][y].terrain = t;
  setsqowner(x, y, p);
}

// A template of its own with a long-range attack.
int32_t shootertemplate() {
  // armlong needs a unit to arm, so one is made for player 5 in the corner, and its template
  // number is kept. The unit is then killed and the square's army record brought up to date, so
  // that no stranger stays on the map while the template lives on.
  const int32_t u = troop(0, 0, 5);
  armlong(u);
  const int32_t m = unittab[u].mnr;
  killunit(u);
  updatesqarmy(0, 0);
  return m;
}

// Passing -1 for both x and y counts the units on the whole map.
int32_t unitsof(int32_t p, int32_t x, int32_t y, int32_t m) { return countmonunits(x, y, m, p); }

bool has(uint64_t flags, int32_t u) { return (unittab[u].flags & flags) != 0; }

// Lines of the log that start with the prefix.
std::string lineswith(const std::string &log, const std::string &prefix) {
  std::string out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    // rfind with position 0 can match only at the start of the line, so a prefix further inside a
    // line does not count. A last line without a newline gets one, which keeps the result
    // comparable with whole lines.
    if (line.rfind(prefix, 0) == 0) out += line + "\n";
    at = end + 1;
  }
  return out;
}

}  // namespace

TEST_F(Aiplayer, ThresholdsFollowTheBalanceOfStrength) {
  struct thresholdcase {
    const char *what;
    int32_t own, ally, enemy1, enemy2, special;  // units of equal strength
    int16_t enemy2controller;
    int16_t aisites;
    int32_t citadels;
    bool attackturn;
    int32_t want[3];
    const char *log;
  };
  // Read the wanted numbers as a base less two reductions. The base follows the ratio of
  // strengths: 175, 125, 125 at more than four to one, and 200, 150, 150 against a single enemy
  // otherwise, or against two when more than twice as strong. At just twice it is 200, 200, 175.
  // Being desperate takes 50 off each and an attack turn 25. In the last case 4 stands against 2,
  // so 200, 200, 175 less 75 gives 125, 125, 100.
  const thresholdcase cases[] = {
      {"no enemy strength", 3, 0, 0, 0, 0, CTRL_NONE, 0, 1, false, {175, 125, 125}, ""},
      {"more than four times the enemy", 5, 0, 1, 0, 0, CTRL_NONE, 0, 1, false, {175, 125, 125}, ""},
      {"a single enemy of a quarter", 4, 0, 1, 0, 0, CTRL_NONE, 0, 1, false, {200, 150, 150}, ""},
      {"a single stronger enemy", 1, 0, 3, 0, 0, CTRL_NONE, 0, 1, false, {200, 150, 150}, ""},
      {"two enemies, more than twice", 5, 0, 1, 1, 0, CTRL_AI, 0, 1, false, {200, 150, 150}, ""},
      {"two enemies, twice", 4, 0, 1, 1, 0, CTRL_HUMAN, 0, 1, false, {200, 200, 175}, ""},
      {"an ally's army counts as own", 2, 3, 1, 1, 0, CTRL_AI, 0, 1, false, {200, 150, 150}, ""},
      {"special slots do not count", 1, 0, 0, 0, 9, CTRL_NONE, 0, 1, false, {175, 125, 125}, ""},
      {"a slot no one plays does not count", 5, 0, 1, 9, 0, CTRL_SPECIAL, 0, 1, false, {175, 125, 125}, ""},
      {"desperate", 3, 0, 0, 0, 0, CTRL_NONE, 3, 1, false, {125, 75, 75}, "ailog: desperate 3 1\n"},
      {"two citadels left is not desperate", 3, 0, 0, 0, 0, CTRL_NONE, 3, 2, false, {175, 125, 125}, ""},
      {"attack turn", 3, 0, 0, 0, 0, CTRL_NONE, 0, 1, true, {150, 100, 100}, "ailog: attack turn\n"},
      {"desperate attack turn", 4, 0, 1, 1, 0, CTRL_AI, 5, 0, true, {125, 125, 100},
       "ailog: desperate 5 0\nailog: attack turn\n"},
  };
  for (const thresholdcase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    controller[0] = controller[1] = CTRL_AI;
    controller[2] = c.enemy2controller;
    controller[3] = CTRL_AI;
    ally(0, 3);
    // One template for all sides makes strength proportional to the number of units, so the counts
    // in the table can be read as ratios.
    const int32_t m = movetemplate(0);
    // Each player's units stand on a column of their own, so no two sides share a square.
    auto put = [&](int32_t p, int32_t n) {
      for (int32_t i = 0; i < n; i++) putunit(1 + p, 1, p, m);
    };
    put(0, c.own);
    put(3, c.ally);
    put(1, c.enemy1);
    put(2, c.enemy2);
    put(PL_INDEPENDENTS, c.special);
    playertab[0].aisites = c.aisites;
    // The generator is seeded so that the first rnd(100) falls on the wanted side of the attack
    // turn chance. This works only while setaithresholds makes that draw before any other.
    seedwhere([&] { return (rnd(100) < AIATTACKTURN_CHANCE) == c.attackturn; });
    const std::string log = logof(1, [&] { setaithresholds(0, c.citadels); });
    EXPECT_EQ(aithreshold[0], c.want[0]);
    EXPECT_EQ(aithreshold[1], c.want[1]);
    EXPECT_EQ(aithreshold[2], c.want[2]);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(Aiplayer, ReservesAndCensusOpenTheShopping) {
  struct censuscase {
    const char *what;
    int32_t goldparam, lategoldparam, month, gold;
    int32_t incomesquares;  // Cities p owns
    void (*army)(int32_t cnr);
    const char *log;
  };
  // onlyimp is 1 when the gold is below the reserve: 50 against 60 sets it, while 50 against 30 or
  // 0 against 0 does not. Parameter 206 gives the reserve, and 219 replaces it from month 50 on,
  // so months 49 and 50 stand on the two sides of that border.
  const censuscase cases[] = {
      {"the class reserve", 30, 0, 10, 50, 0, [](int32_t) {},
       "ailog: Buy troops, gold 50 (save 30) coms 1, melee 1, ranged 0, onlyimp 0\n"},
      {"short of gold", 60, 0, 10, 50, 0, [](int32_t) {},
       "ailog: Buy troops, gold 50 (save 60) coms 1, melee 1, ranged 0, onlyimp 1\n"},
      {"the late reserve before month 50", 30, 80, 49, 50, 0, [](int32_t) {},
       "ailog: Buy troops, gold 50 (save 30) coms 1, melee 1, ranged 0, onlyimp 0\n"},
      {"the late reserve from month 50", 30, 80, 50, 50, 0, [](int32_t) {},
       "ailog: Buy troops, gold 50 (save 80) coms 1, melee 1, ranged 0, onlyimp 1\n"},
      {"followers, shooters, guards and the fleet",
       0, 0, 10, 0, 0,
       [](int32_t c) {
         // The counts add up as follows. The first commander's own unit, the plain follower and
         // the second commander's own unit are the 3 melee units, and the armed follower is the 1
         // ranged unit. The guard and the fleet unit are left out, since neither is free to march.
         follower(c, 0);
         armlong(follower(c, 0));
         unittab[follower(c, 0)].flags |= UST_AIGUARD;
         unittab[follower(c, 0)].flags |= UST_SHIPCREW;
         mover(4, 4, 0);
       },
       "ailog: Buy troops, gold 0 (save 0) coms 2, melee 3, ranged 1, onlyimp 0\n"},
      {"a spawn booster is not counted", 0, 0, 10, 0, 0,
       [](int32_t) { comtab[mover(4, 4, 0)].plannedrit = -1; },
       "ailog: Buy troops, gold 0 (save 0) coms 1, melee 1, ranged 0, onlyimp 0\n"},
  };
  for (const censuscase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    fixtureclass(TESTCLASS, "Shoppers", {{206, c.goldparam}, {219, c.lategoldparam}});
    playerclass[0] = TESTCLASS;
    // The shop is emptied so that this case's offer is its only entry.
    playertab[0].nshop = -1;
    offer(0, movetemplate(0), 1, 10, 0);
    playertab[0].res[RES_GOLD] = c.gold;
    gameturn = c.month;
    c.army(mover(2, 2, 0));
    const std::string log = logof(1, [] { airecruit(0); });
    EXPECT_EQ(lineswith(log, "ailog: Buy"), c.log);
  }
  // A month's gold income counts tenfold, up to 250.
  fresh();
  fixtureclass(TESTCLASS, "Shoppers", {{206, 30}});
  playerclass[0] = TESTCLASS;
  offer(0, movetemplate(0), 1, 10, 0);
  for (int32_t x = 0; x < 3; x++) hold(0, x, 8, CITY);
  // The cities changed hands by a direct write, which the cached income knows nothing of; without
  // the reset the old figure could be read here and in airecruit.
  resetincomecache();
  const int32_t income = goldincome(0, nullptr, 0);
  // Ten times the income has to beat the class reserve of 30, or the case would show nothing: 3
  // would give just 30, while 4 gives 40. From 25 upward the limit of 250 takes hold. With no gold
  // at all, onlyimp must be 1.
  ASSERT_GT(income, 3);
  char want[128];
  snprintf(want, sizeof want, "ailog: Buy troops, gold 0 (save %d) coms 0, melee 0, ranged 0, onlyimp 1\n",
           std::min(std::max(30, 10 * income), 250));
  EXPECT_EQ(lineswith(logof(1, [] { airecruit(0); }), "ailog: Buy"), want);
}

TEST_F(Aiplayer, ShipsAreWantedFromMonth25UntilThePortsHoldEnough) {
  struct shipcase {
    const char *what;
    int32_t month;
    int32_t ships, transport, crew;  // on p's port
    bool onplain;                    // the ships wait on a square that is no port
    bool want;
    bool enemy = false;              // an enemy unit shares the port: a battle is pending
  };
  // Ships are wanted while fewer than ten places are free and fewer than six ships lie in the
  // ports. Free places are ships times transport less crew: 3 * 3 = 9 still asks for more, 2 * 5 =
  // 10 does not, and one crew member brings that back to 9. Five ships with one place each leave 5
  // free, yet a sixth ends the demand whatever the room.
  const shipcase cases[] = {
      {"before month 25", 24, 0, 0, 0, false, false},
      {"from month 25", 25, 0, 0, 0, false, true},
      {"nine places free", 25, 3, 3, 0, false, true},
      {"ten places free", 25, 2, 5, 0, false, false},
      {"the crew takes the places", 25, 2, 5, 1, false, true},
      {"five ships", 25, 5, 1, 0, false, true},
      {"six ships", 25, 6, 1, 0, false, false},
      {"ships away from the ports", 25, 6, 5, 0, true, true},
      {"six ships on a port where a battle is pending", 25, 6, 1, 0, false, false, true},
  };
  for (const shipcase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    gameturn = c.month;
    hold(0, 5, 5, PORT);
    // The port stays at column 5 either way. Ships at column 7 are therefore out of port and must
    // not count, even with 30 places between them.
    const int32_t x = c.onplain ? 7 : 5;
    for (int32_t i = 0; i < c.ships; i++) {
      const int32_t u = troop(x, 5, 0);
      setmonability(unittab[u].mnr, FX_TRANSPORT, c.transport);
    }
    for (int32_t i = 0; i < c.crew; i++) unittab[troop(x, 5, 0)].flags |= UST_SHIPCREW;
    if (c.enemy) troop(x, 5, 1);
    updatesqarmy(x, 5);
    if (c.enemy) {
      // With two sides on it the square has no army owner. This makes sure of that state, in which
      // a count that went by the army owner would miss the six ships and order more.
      ASSERT_EQ(squnits[x][5], -1);
    }
    EXPECT_EQ(aiwantships(0), c.want);
  }
}

TEST_F(Aiplayer, CommanderLimits) {
  struct limitcase {
    const char *what;
    aicensus n;
    int32_t gold;
    bool commander, marked, allowed;
  };
  // The first number of the census is the commanders, and the other two are added up as troops.
  // The cases come in pairs around a limit: 6 + 4 = 10 troops pass under a lone commander and 7 +
  // 4 = 11 do not, unless gold goes from 174 to 175. A third commander needs 60 troops, so 59
  // fails. With eight commanders 180 troops and 200 gold pass, while 179 troops or 199 gold do
  // not; the mark overrides both.
  const limitcase cases[] = {
      {"troops for a lone commander with a small army", {1, 6, 4}, 0, false, false, true},
      {"no troops for a lone commander with eleven", {1, 7, 4}, 174, false, false, false},
      {"troops with gold over 174", {1, 7, 4}, 175, false, false, true},
      {"troops for two commanders", {2, 40, 0}, 0, false, false, true},
      {"a first commander always", {0, 0, 0}, 0, true, false, true},
      {"a second commander always", {1, 0, 0}, 0, true, false, true},
      {"a third one needs sixty troops", {2, 59, 0}, 0, true, false, false},
      {"sixty troops", {2, 30, 30}, 0, true, false, true},
      {"or gold over 299", {2, 0, 0}, 300, true, false, true},
      {"or the mark", {2, 0, 0}, 0, true, true, true},
      {"eight commanders short of gold", {8, 500, 0}, 199, true, false, false},
      {"eight commanders, marked", {8, 0, 0}, 0, true, true, true},
      {"eight commanders with gold and an army", {8, 180, 0}, 200, true, false, true},
      {"eight commanders with gold, no army", {8, 179, 0}, 299, true, false, false},
  };
  for (const limitcase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(aicommanderallows(c.n, c.gold, c.commander, c.marked), c.allowed);
  }
}

TEST_F(Aiplayer, TheSquareChoiceHeedsHintsWallsAndLimits) {
  struct squarecase {
    const char *what;
    int32_t fx, value;
    int32_t leaderat;  // 0 the hut, 1 the citadel, -1 none
    int32_t leadervalue;
    int32_t atcitadel;  // units of the template already on the citadel
    // The citadel number is the total found there at the end, including the units put there
    // beforehand. In the case of two at most it is 2 with nothing bought.
    int32_t hut, citadel;  // units bought on each
  };
  // The hut has no walls and the citadel has, so a wall holder can go only to the citadel. A unit
  // that needs a leader goes only where a commander with enough of that ability stands: level 1
  // does not serve a demand for the second level, and nothing is bought anywhere. A limit of -1
  // bars the unit altogether.
  const squarecase cases[] = {
      {"a wall holder goes behind walls", FX_AIHOLD, 1, -1, 0, 0, 0, 1},
      {"a leader's magic at the hut", FX_AIREQ1, PATH_FIRE, 0, 1, 0, 1, 0},
      {"a second level at the citadel", FX_AIREQ2, PATH_FIRE, 1, 2, 0, 0, 1},
      {"a first level is not enough for the second", FX_AIREQ2, PATH_FIRE, 1, 1, 0, 0, 0},
      {"a third level", FX_AIREQ3, PATH_FIRE, 0, 3, 0, 1, 0},
      {"at most two on a square", FX_AIMAXSHOP, 2, -1, 0, 2, 1, 2},
      {"never bought", FX_AIMAXSHOP, -1, -1, 0, 0, 0, 0},
  };
  for (const squarecase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    hold(0, 3, 3, HUT);
    hold(0, 9, 3, CITADEL);
    playertab[0].res[RES_GOLD] = 1000;
    const int32_t m = movetemplate(0);
    setmonability(m, c.fx, c.value);
    // Two commanders, so that troops are bought whatever their numbers.
    const int32_t hutcom = mover(3, 3, 0), citcom = mover(9, 3, 0);
    // The ability goes to the template of the commander's own unit, and only on the square the
    // case names, so the purchase shows which square's leader was asked.
    if (c.leaderat >= 0) setmonability(unittab[own(c.leaderat == 0 ? hutcom : citcom)].mnr, PATH_FIRE, c.leadervalue);
    for (int32_t i = 0; i < c.atcitadel; i++) putunit(9, 3, 0, m);
    offer(0, m, 1, 10, SHOPFLAG_MARKED);
    airecruit(0);
    EXPECT_EQ(unitsof(0, 3, 3, m), c.hut);
    EXPECT_EQ(unitsof(0, 9, 3, m), c.citadel);
    // Each purchase marks its square and costs its price.
    EXPECT_EQ(playertab[0].res[RES_GOLD], 1000 - 10 * (c.hut + c.citadel - c.atcitadel));
  }
}

TEST_F(Aiplayer, GuardAndFleetMarksByGuardLevel) {
  struct guardcase {
    const char *what;
    int16_t terrain;
    bool home, immortal;
    int32_t boatroom;  // transport of a boat of p on the square, 0 none
    int32_t n;
    int32_t level;
    const char *guards;  // per unit: g guard, s fleet, - neither, ? a guard by a 50 % draw
  };
  // An open home, a walled city and a citadel give level 1, a walled home gives 2, and a castle
  // that is not the home gives 0. An immortal on the home square adds one. Level 1 brings only the
  // drawn guard, and only from five units on; level 2 makes the first unit a guard without a draw,
  // and larger purchases add more after the second.
  const guardcase cases[] = {
      {"plain", TERR_PLAIN, false, false, 0, 15, 0, "---------------"},
      {"a walled home", CASTLE, true, false, 0, 3, 2, "g--"},
      {"a walled home, four", CASTLE, true, false, 0, 4, 2, "g---"},
      {"an open home", TERR_PLAIN, true, false, 0, 5, 1, "-?---"},
      {"an open home, four", TERR_PLAIN, true, false, 0, 4, 1, "----"},
      {"a walled city", CITY, false, false, 0, 5, 1, "-?---"},
      {"a citadel with an iron gate", CITADEL, false, false, 0, 5, 1, "-?---"},
      {"a castle's wooden gate", CASTLE, false, false, 0, 5, 0, "-----"},
      {"a walled home, five", CASTLE, true, false, 0, 5, 2, "g?---"},
      {"a walled home, ten", CASTLE, true, false, 0, 10, 2, "g?gg------"},
      {"a walled home, fifteen", CASTLE, true, false, 0, 15, 2, "g?gggg---------"},
      {"an open home with an immortal, five", TERR_PLAIN, true, true, 0, 5, 2, "g?---"},
      {"a walled home with an immortal, five", CASTLE, true, true, 0, 5, 3, "g?g--"},
      {"a walled home with an immortal, fifteen", CASTLE, true, true, 0, 15, 3, "g?gggg---------"},
      {"room on a boat", CASTLE, true, false, 4, 10, 2, "ssgg------"},
  };
  for (const guardcase &c : cases) {
    SCOPED_TRACE(c.what);
    bool seen[2] = {false, false};
    fresh();
    const int32_t x = 5, y = 5;
    hold(0, x, y, c.terrain);
    if (c.home) homex[0] = x, homey[0] = y;
    if (c.immortal) montab[unittab[troop(x, y, 0)].mnr].spec |= SPEC_IMMORTAL;  // re-forms at home
    if (c.boatroom > 0) setmonability(unittab[troop(x, y, 0)].mnr, FX_TRANSPORT, c.boatroom);
    updatesqarmy(x, y);
    EXPECT_EQ(aiguardlevel(0, x, y), c.level);
    const int32_t m = shootertemplate();
    const int32_t e = offer(0, m, c.n, 0, 0);
    // A single seed shows one side of the draw, so patterns with a question mark run under twelve
    // seeds. The others must come out the same without any luck, and one run is enough.
    for (uint32_t seed = 1; seed <= (strchr(c.guards, '?') ? 12u : 1u); seed++) {
      // The bought units are taken to be those from here to the end of the table. If one went into
      // an earlier slot instead, the size check below would fail rather than compare the wrong
      // units.
      const int32_t first = unitlast + 1;
      seedrnd(seed);
      aibuyentry(0, e, x, y);
      std::string got;
      for (int32_t u = first; u <= unitlast; u++)
        got += has(UST_AIGUARD, u) ? 'g' : has(UST_SHIPCREW, u) ? 's' : '-';
      ASSERT_EQ(got.size(), strlen(c.guards));
      for (size_t i = 0; i < got.size(); i++) {
        // The index is the outcome itself: seen[0] records that the draw left the unit free,
        // seen[1] that it made a guard. Both must turn up over the seeds.
        if (c.guards[i] == '?') seen[got[i] == 'g'] = true;
        else EXPECT_EQ(got[i], c.guards[i]) << "unit " << i;
      }
      EXPECT_TRUE(got.find_first_not_of("gs-") == std::string::npos);
      // The square as it was for the next draw.
      for (int32_t u = first; u <= unitlast; u++) killunit(u);
      updatesqarmy(x, y);
      squares[x][y].spec &= ~SQ_PURCHASE;
    }
    // The draw decides both ways.
    if (strchr(c.guards, '?')) {
      EXPECT_TRUE(seen[0] && seen[1]);
    }
  }
}

TEST_F(Aiplayer, ShipsJoinTheFleet) {
  hold(0, 5, 5, PORT);
  const int32_t ship = movetemplate(MV_WATER);
  setmonability(ship, FX_TRANSPORT, 5);
  const int32_t e = offer(0, ship, 2, 0, 0);
  aibuyentry(0, e, 5, 5);
  ASSERT_EQ(unitsof(0, 5, 5, ship), 2);
  // The table holds nothing but the two ships, so the loop may run over all of it. The ships carry
  // the fleet mark themselves.
  for (int32_t u = 0; u <= unitlast; u++) EXPECT_TRUE(has(UST_SHIPCREW, u));
  // The ships' places take the troops bought after them, while three are free.
  const int32_t m = movetemplate(0);
  const int32_t first = unitlast + 1;
  aibuyentry(0, offer(0, m, 10, 0, 0), 5, 5);
  int32_t crew = 0;
  for (int32_t u = first; u <= unitlast; u++) crew += has(UST_SHIPCREW, u) ? 1 : 0;
  // Two ships with 5 places each give 10. Troops are taken while three or more places are free, so
  // the eighth finds 3 and goes aboard, and the ninth finds 2 and stays ashore. The marks on the
  // ships themselves take up no place.
  EXPECT_EQ(crew, 8);
}

TEST_F(Aiplayer, Conversions) {
  struct conversioncase {
    const char *what;
    bool commander;
    int32_t peasants;     // units of the converted kind on the square
    bool peasantleads;    // the first is a commander's own unit
    int32_t nbr;
    int32_t made;         // units of the new kind afterwards
    int32_t newcoms;      // commanders made
    bool paid;
  };
  // An offer of two with one peasant at hand converts that one and makes the other anew, so made
  // is still 2. Troops can be made from nothing, but an upgrade to commander needs a unit to
  // upgrade: without a peasant nothing is made and nothing is paid.
  const conversioncase cases[] = {
      {"troops converted", false, 3, false, 2, 2, 0, true},
      {"troops made when none is left to convert", false, 1, false, 2, 2, 0, true},
      {"a unit rises to command", true, 1, false, 1, 1, 1, true},
      {"a commander promoted in place", true, 1, true, 1, 1, 0, true},
      {"no unit to upgrade", true, 0, false, 1, 0, 0, false},
  };
  for (const conversioncase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    hold(0, 5, 5, CITADEL);
    const int32_t from = movetemplate(0), to = movetemplate(0);
    snprintf(montab[from].name, MONNAME_SIZE, "Peasant");
    snprintf(montab[to].name, MONNAME_SIZE, "Knight");
    montab[from].hp = 10;
    montab[to].hp = 30;
    const int32_t leader = mover(5, 5, 0);
    int32_t firstpeasant = -1;
    for (int32_t i = 0; i < c.peasants; i++) {
      // An ordinary peasant follows the leader from the start, so the check for fol -1 below shows
      // that the conversion cut the tie. The first peasant's number is kept because the conversion
      // has to change that very record, not replace it.
      const int32_t u = i == 0 && c.peasantleads ? own(putcom(5, 5, 0, from)) : putunit(5, 5, 0, from, leader);
      unittab[u].hp = 6;  // four points of damage
      if (i == 0) firstpeasant = u;
    }
    playertab[0].res[RES_GOLD] = 100;
    const int32_t e = offer(0, to, c.nbr, 40, 0, c.commander ? "Sir Test" : "", "Peasant");
    const int32_t comsbefore = comlast;
    const std::string log = logof(2, [&] { aibuyentry(0, e, 5, 5); });
    EXPECT_EQ(unitsof(0, 5, 5, to), c.made);
    EXPECT_EQ(comlast - comsbefore, c.newcoms);
    EXPECT_EQ(playertab[0].res[RES_GOLD], c.paid ? 60 : 100);
    // The recruitment is done on the square whatever came of it.
    EXPECT_NE(squares[5][5].spec & SQ_PURCHASE, 0u);
    if (c.commander) {
      // This line is written before a peasant is found: it is expected even in the case where
      // there is none.
      EXPECT_NE(log.find("upgrading from Peasant"), std::string::npos);
    }
    if (c.made > 0 && firstpeasant >= 0) {
      // The damage stays with the unit, and it leaves its leader.
      EXPECT_EQ(unittab[firstpeasant].mnr, to);
      // The new kind has 30 hit points and the peasant lacked 4 of its 10, so 30 - 4 = 26 are
      // left. Carrying over the 6 or healing the unit to 30 would both fail here.
      EXPECT_EQ(unittab[firstpeasant].hp, 26);
      EXPECT_EQ(unittab[firstpeasant].fol, -1);
    }
    if (c.newcoms == 1) {
      EXPECT_EQ(comtab[comlast].unr, firstpeasant);
      EXPECT_STREQ(comtab[comlast].name, "Sir Test");
      // The square holds the peasants and the leader, as before. Rising to command gives the unit
      // a commander record and must not add a second unit.
      EXPECT_EQ(countsqunits(0, 5, 5), c.peasants + 1);
    }
  }
}

TEST_F(Aiplayer, SpawnBoosters) {
  struct boostcase {
    const char *what;
    int16_t terrain;
    int32_t spawn;        // the new commander's minospawn
    int32_t oldspawn;     // a booster already on the grove, 0 none
    bool path, caster;    // the new commander has a magic path, a spell attack
    int32_t becomes;      // 1 always, 0 never, -1 by a draw
    bool oldstays;
    const char *log;
  };
  const char *boosted = "ailog: turn Sir Spawn the Minotaur Lord into spawnbooster at 5,5\n";
  // A commander whose plannedrit is -1 stays on the grove as a booster. A new one replaces an old
  // one only with a higher value: 3 releases the 2, while 2 against 2 or 3 changes nothing and
  // logs nothing. A magic path or a spell attack makes the new commander useful elsewhere, so a
  // draw decides.
  const boostcase cases[] = {
      {"on a grove", SACREDGROVE, 2, 0, false, false, 1, false, "ailog: removed 0 old spawnboosters at 5,5\n"},
      {"not on a grove", TERR_PLAIN, 2, 0, false, false, 0, false, ""},
      {"a better booster holds the grove", SACREDGROVE, 2, 3, false, false, 0, true, ""},
      {"an equal booster holds the grove", SACREDGROVE, 2, 2, false, false, 0, true, ""},
      {"a weaker booster is released", SACREDGROVE, 3, 2, false, false, 1, false,
       "ailog: removed 1 old spawnboosters at 5,5\n"},
      {"a mage may stay a commander", SACREDGROVE, 2, 0, true, false, -1, false,
       "ailog: removed 0 old spawnboosters at 5,5\n"},
      {"a caster may stay a commander", SACREDGROVE, 2, 0, false, true, -1, false,
       "ailog: removed 0 old spawnboosters at 5,5\n"},
  };
  for (const boostcase &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t boosters = 0;
    constexpr uint32_t SEEDS = 12;
    fresh();
    hold(0, 5, 5, c.terrain);
    int32_t old = -1;
    if (c.oldspawn > 0) {
      old = mover(5, 5, 0);
      setmonability(unittab[own(old)].mnr, FX_MINOSPAWN, c.oldspawn);
    }
    const int32_t m = movetemplate(0);
    snprintf(montab[m].name, MONNAME_SIZE, "Minotaur Lord");
    setmonability(m, FX_MINOSPAWN, c.spawn);
    // The value 5 is a trap: if it counted, the new commander would beat the old booster of 3 and
    // the grove would change hands in the third case.
    setmonability(m, FX_CENTSPAWN, 5);  // the first kind found counts
    if (c.path) setmonability(m, PATH_FIRE, 1);
    if (c.caster) montab[m].weapons[0] = monattack{3, PATH_FIRE, 1};
    const int32_t e = offer(0, m, 1, 0, 0, "Sir Spawn");
    for (uint32_t seed = 1; seed <= (c.becomes < 0 ? SEEDS : 1u); seed++) {
      // An earlier seed may have released the old booster, so its mark is set again before each
      // purchase.
      if (old >= 0) comtab[old].plannedrit = -1;
      seedrnd(seed);
      const std::string log = logof(1, [&] { aibuyentry(0, e, 5, 5); });
      // The commander just bought is the last in the table, and its plannedrit tells whether it
      // became a booster.
      const bool became = comtab[comlast].plannedrit == -1;
      boosters += became ? 1 : 0;
      if (c.becomes >= 0) {
        EXPECT_EQ(became, c.becomes == 1);
      }
      if (old >= 0) {
        EXPECT_EQ(comtab[old].plannedrit, c.oldstays ? -1 : 0);
      }
      EXPECT_EQ(lineswith(log, "ailog:"), became ? std::string(boosted) + c.log : std::string());
      // Without this the booster of one seed would still hold the grove under the next, and its
      // equal value would turn the later ones away.
      killunit(comtab[comlast].unr);
      updatesqarmy(5, 5);
    }
    if (c.becomes < 0) {
      EXPECT_GT(boosters, 0);
      EXPECT_LT(boosters, static_cast<int32_t>(SEEDS));
    }
  }
}

TEST_F(Aiplayer, ShopFlags) {
  struct flagcase {
    const char *what;
    int32_t flags;
    int32_t month;
    int32_t citadels;
    int32_t bought;      // units bought in the turn
    int32_t shopnbr;     // the entry's count afterwards
    bool marked;         // the square carries the recruitment mark
  };
  // A bought of -1 stands for more than one. Normally a purchase marks the square and ends its
  // recruiting, so one citadel yields one unit and two yield two. A one-off entry drops to a count
  // of 0 after the first purchase, so the second citadel gets nothing. Flag 4 leaves the mark off,
  // and the same square buys again and again.
  const flagcase cases[] = {
      {"one purchase per square", 0, 5, 1, 1, 1, true},
      {"one purchase on each square", 0, 5, 2, 2, 1, true},
      {"flag 1 is used up", SHOPFLAG_ONEOFF, 5, 2, 1, 0, true},
      {"flag 4 leaves the square free", SHOPFLAG_KEEPSRECRUITING | SHOPFLAG_MARKED, 5, 1, -1, 1, false},
      {"flag 16 never without flag 2", SHOPFLAG_AINEVER, 5, 1, 0, 1, false},
      {"flag 16 with flag 2", SHOPFLAG_AINEVER | SHOPFLAG_MARKED, 5, 1, 1, 1, true},
  };
  for (const flagcase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    gameturn = c.month;
    hold(0, 3, 3, CITADEL);
    if (c.citadels > 1) hold(0, 9, 3, CITADEL);
    // Two commanders lift the limit that a lone commander puts on troops, so only the flags decide
    // how many are bought. The second stands at (9, 3) even when there is no citadel.
    mover(3, 3, 0);
    mover(9, 3, 0);
    playertab[0].res[RES_GOLD] = 10000;
    const int32_t m = movetemplate(0);
    const int32_t e = offer(0, m, 1, 1, c.flags);
    airecruit(0);
    const int32_t bought = unitsof(0, -1, -1, m);
    if (c.bought >= 0) EXPECT_EQ(bought, c.bought);
    else EXPECT_GT(bought, 1);
    EXPECT_EQ(playertab[0].shopnbr[e], c.shopnbr);
    EXPECT_EQ((squares[3][3].spec & SQ_PURCHASE) != 0, c.marked);
  }
}

TEST_F(Aiplayer, TheFirstMonthsTryOnlyTheFirstChoice) {
  struct firstcase {
    const char *what;
    int32_t month;
    int32_t tried;  // tries of the flagged entry
  };
  // Each turn makes 100 tries. In months 0 and 1 all of them must go to the flagged entry, though
  // it is neither the first nor the last in the shop; from month 2 on the plain offers get a
  // share, so fewer than 100 are left for it.
  const firstcase cases[] = {{"month 0", 0, 100}, {"month 1", 1, 100}, {"month 2", 2, -1}};
  for (const firstcase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    gameturn = c.month;
    hold(0, 3, 3, CITADEL);
    const int32_t plainm = movetemplate(0), firstm = movetemplate(0);
    snprintf(montab[firstm].name, MONNAME_SIZE, "First Choice");
    offer(0, plainm, 1, 1, 0);
    offer(0, firstm, 1, 100000, SHOPFLAG_AIFIRSTMONTH);  // too dear: tried, never bought
    offer(0, plainm, 1, 1, 0);
    const std::string log = logof(3, [] { airecruit(0); });
    const std::string tries = lineswith(log, "ailog:  trying");
    int32_t n = 0, all = 0;
    for (size_t at = 0; (at = tries.find('\n', at)) != std::string::npos; at++) all++;
    // The search moves on by one character after a find, which counts each name once because the
    // name cannot overlap itself.
    for (size_t at = 0; (at = tries.find("First Choice", at)) != std::string::npos; at++) n++;
    EXPECT_EQ(all, 100);
    if (c.tried >= 0) EXPECT_EQ(n, c.tried);
    else EXPECT_LT(n, 100);
  }
}

// A player that has lost its citadels still tries its shop a hundred times,
// each try drawing its entry, and buys nowhere.
TEST_F(Aiplayer, WithoutACitadelEveryTryStillDrawsItsEntry) {
  fresh();
  playertab[0].res[RES_GOLD] = 1000;
  const int32_t m = movetemplate(0);
  offer(0, m, 1, 1, SHOPFLAG_MARKED);
  offer(0, m, 1, 1, SHOPFLAG_MARKED);
  // No square is held and no unit exists, so a changed unitlast would mean that something was made
  // without a place to put it.
  const int32_t units = unitlast;
  const std::string log = logof(3, [] { airecruit(0); });
  const std::string tries = lineswith(log, "ailog:  trying");
  int32_t all = 0;
  for (size_t at = 0; (at = tries.find('\n', at)) != std::string::npos; at++) all++;
  EXPECT_EQ(all, 100);
  EXPECT_EQ(lineswith(log, "ailog:  __buying"), "");
  EXPECT_EQ(unitlast, units);
}

TEST_F(Aiplayer, DefendersGuardEnchantedSquares) {
  struct defendcase {
    const char *what;
    int32_t enchtype, enchowner;
    int8_t known;
    int32_t defender;  // the square's army owner
    bool guarded;      // a guard of p stands there already
    bool made;
  };
  // A guard is made when all conditions meet: an enchantment of type 6, 9 or 11 that belongs to
  // the player, a square that is known at least from earlier, an army of the player on it, and no
  // guard there yet. Each failing case breaks just one of them.
  const defendcase cases[] = {
      {"a ward of type 6", 6, 0, 1, 0, false, true},
      {"type 9", 9, 0, 2, 0, false, true},
      {"type 11", 11, 0, 2, 0, false, true},
      {"type 7 needs no guard", 7, 0, 2, 0, false, false},
      {"another's enchantment", 6, 1, 2, 0, false, false},
      {"an unknown square", 6, 0, 0, 0, false, false},
      {"held by another army", 6, 0, 2, 1, false, false},
      {"already guarded", 6, 0, 2, 0, true, false},
  };
  for (const defendcase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const int32_t x = 6, y = 4;
    putench(c.enchtype, c.enchowner, x, y);
    squares[x][y].spec |= SQ_ENCHANTED;
    squares[x][y].known[0] = c.known;
    const int32_t u = troop(x, y, c.defender);
    // The player's own troop g stands on the square in all cases, so when the defender is foreign
    // it is the owner of the army, and not a lack of candidates, that prevents the guard.
    const int32_t g = troop(x, y, 0);
    if (c.guarded) unittab[g].flags |= UST_AIGUARD;
    updatesqarmy(x, y);
    const std::string log = logof(1, [] { aimakedefenders(0); });
    std::string want = "ailog: makedefenders\n";
    // The troops here have no long-range attack, so the guard comes from the second pass, and the
    // line reads (bad). Of the two equal units the later one, g, is taken.
    if (c.made) want += std::string("ailog:   creating aiguard at ") + sqname(x, y) + "\ncreateaiguard (bad): Mover\n";
    EXPECT_EQ(log, want);
    EXPECT_EQ(has(UST_AIGUARD, g), c.made || c.guarded);
    EXPECT_FALSE(c.defender != 0 && has(UST_AIGUARD, u));
  }
}

TEST_F(Aiplayer, StrengthMemory) {
  struct memorycase {
    const char *what;
    int8_t known;
    bool army;
    bool forget;  // the 5 % draw of a square out of view
    int32_t before;
    int32_t want;  // -2: the seen strength
    bool walls;    // shooters behind the walls of a citadel
  };
  // A known of 2 or 3 means in view, and the memory is overwritten, with 0 for an empty square. At
  // 1 the square was seen before: the old value stays, or turns to -1 when the 5 % draw says so.
  // At 0 it was never seen, and even a draw that would forget leaves the 7 in place.
  const memorycase cases[] = {
      {"in view with an army", 2, true, false, 7, -2, false},
      {"in view, empty", 2, false, false, 7, 0, false},
      {"magical sight", 3, true, false, -1, -2, false},
      {"shooters behind walls", 2, true, false, -1, -2, true},
      {"out of view, remembered", 1, true, false, 7, 7, false},
      {"out of view, forgotten", 1, true, true, 7, -1, false},
      {"never seen", 0, true, true, 7, 7, false},
  };
  for (const memorycase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const int32_t x = 4, y = 4;
    // Known squares out of view each take a draw. With all others set to 0, the seeded first draw
    // falls to the one square under test.
    for (int32_t i = 0; i < MAPW; i++)
      for (int32_t j = 0; j < MAPH; j++) squares[i][j].known[0] = 0;
    squares[x][y].known[0] = c.known;
    squares[x][y].laststr[0] = c.before;
    if (c.army) {
      sethp(troop(x, y, 1), 20);
      // A unit of a third player joins the army, so the remembered strength must cover all sides
      // on the square and not just one owner.
      putunit(x, y, 2, tmpl("Spearman"));
      if (c.walls) {
        squares[x][y].terrain = CITADEL;
        armlong(troop(x, y, 1));
      }
      updatesqarmy(x, y);
    }
    seedwhere([&] { return (rnd(100) < 5) == c.forget; });
    updatelaststr(0);
    // The square index finds the units a walk of the whole table finds.
    EXPECT_EQ(squares[x][y].laststr[0], c.want == -2 ? seenarmystrength(-1, x, y) : c.want);
    if (c.walls) {
      // The plain strengths of the living units are added up without regard to the walls. The
      // remembered strength must be greater, which shows that shooters behind the citadel's walls
      // count for more than their own strength.
      int32_t bare = 0;
      for (int32_t u = 0; u <= unitlast; u++)
        if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) bare += unitstrength(u, -1, unittab[u].hp);
      EXPECT_GT(squares[x][y].laststr[0], bare);
    }
    if (c.want == -2) {
      EXPECT_GT(squares[x][y].laststr[0], 0);
    }
  }
  updatelaststr(-1);  // no player: nothing, and no crash
}

TEST_F(Aiplayer, TradeChoice) {
  struct tradecase {
    const char *what;
    int32_t iron, gold, fungus, herbs;
    int32_t ironparam, fungusparam, herbsparam;
    int16_t before;
    bool coin;  // the 20 % draw for iron when very short
    int16_t mode, level;
  };
  // Mode 1 buys iron, 10 sells fungus and 8 sells herbs. Iron below 50, or below the class's need
  // in parameter 207, comes before any sale: 100 against a need of 150 still buys. A stock is sold
  // only above its limit, so 31 against 30 sells and 30 does not, and herbs win when both are
  // over. Level 2 needs more than 500 gold and a purchase; a sale stays at level 1.
  const tradecase cases[] = {
      {"nothing wanted", 100, 0, 0, 0, 0, 0, 0, 0, false, 0, 1},
      {"low iron", 49, 0, 0, 0, 0, 0, 0, 0, false, 1, 1},
      {"low iron, rich", 49, 501, 0, 0, 0, 0, 0, 0, false, 1, 2},
      {"rich but not buying", 100, 900, 0, 0, 0, 0, 0, 0, false, 0, 1},
      {"sell fungus", 100, 900, 31, 0, 0, 30, 0, 0, false, 10, 1},
      {"fungus at the limit", 100, 0, 30, 0, 0, 30, 0, 0, false, 0, 1},
      {"sell herbs after fungus", 100, 0, 31, 21, 0, 30, 20, 0, false, 8, 1},
      {"iron under the class's need", 100, 0, 31, 21, 150, 30, 20, 0, false, 1, 1},
      {"very low iron, lucky", 9, 0, 0, 0, 0, 0, 0, 0, true, 1, 1},
  };
  for (const tradecase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    fixtureclass(TESTCLASS, "Traders", {{207, c.ironparam}, {208, c.fungusparam}, {209, c.herbsparam}});
    playerclass[0] = TESTCLASS;
    player &pl = playertab[0];
    pl.res[RES_IRON] = c.iron;
    pl.res[RES_GOLD] = c.gold;
    pl.res[RES_FUNGUS] = c.fungus;
    pl.res[RES_HERBS] = c.herbs;
    pl.trademode = c.before;
    // The draw matters only when iron is very short, as in the last case; it is seeded for the
    // others as well so that they run under known conditions.
    seedwhere([&] { return (rnd(100) < 20) == c.coin; });
    aichoosetrade(0);
    EXPECT_EQ(pl.trademode, c.mode);
    EXPECT_EQ(pl.tradelevel, c.level);
  }
}

TEST_F(Aiplayer, AFullUnitTableStopsThePurchase) {
  hold(0, 5, 5, CITADEL);
  const int32_t m = movetemplate(0);
  // Every slot but two taken, far from the square.
  for (int32_t u = 0; u < MAXUNITS - 2; u++) {
    // The records are written directly because only their number matters. All stand on one square,
    // whose army record is brought up to date once at the end.
    unit &s = unittab[u];
    s.hp = 1;
    s.xp = 0;
    s.owner = 2;
    s.mnr = static_cast<int16_t>(m);
    setunitfol(s, -1);
    s.x = 30;
    s.y = 20;
  }
  // Slots 0 to MAXUNITS - 3 are filled, so MAXUNITS - 3 is the last used number and two slots stay
  // free.
  unitlast = MAXUNITS - 3;
  updatesqarmy(30, 20);
  playertab[0].res[RES_GOLD] = 100;
  const int32_t e = offer(0, m, 5, 40, 0);
  std::string log = logof(1, [&] { aibuyentry(0, e, 5, 5); });
  EXPECT_EQ(unitsof(0, 5, 5, m), 2);
  // The entry sells five units for 40 as a whole, so two of the five still cost the full price:
  // 100 - 40 = 60.
  EXPECT_EQ(playertab[0].res[RES_GOLD], 60);  // some were made: the price is paid
  EXPECT_NE(log.find("ailog: no room for more units, buying Mover stops after 2\n"), std::string::npos);
  // Nothing more can be made: nothing is charged, and the square is done.
  squares[5][5].spec = 0;
  // The mark was wiped just before, so finding it again below shows that a purchase that made
  // nothing set it. Otherwise the player could try the same hopeless square over and over.
  log = logof(1, [&] { aibuyentry(0, e, 5, 5); });
  EXPECT_EQ(unitsof(0, 5, 5, m), 2);
  EXPECT_EQ(playertab[0].res[RES_GOLD], 60);
  EXPECT_NE(log.find("ailog: no room for more units, buying Mover stops after 0\n"), std::string::npos);
  EXPECT_NE(squares[5][5].spec & SQ_PURCHASE, 0u);
  // A commander cannot be made either; no fatal error.
  const int32_t c = offer(0, m, 1, 40, SHOPFLAG_ONEOFF, "Sir Nobody");
  log = logof(1, [&] { aibuyentry(0, c, 5, 5); });
  EXPECT_EQ(playertab[0].res[RES_GOLD], 60);
  // The one-off offer is used up although no commander came of it, while the gold stays. An entry
  // left at 1 would be tried again.
  EXPECT_EQ(playertab[0].shopnbr[c], 0);
  EXPECT_NE(log.find("ailog: no room for another commander, buying Mover stops\n"), std::string::npos);
}

namespace {

constexpr int32_t STRONG = 0, WEAK = 1;
constexpr int32_t WEAKHOMEX = 16, WEAKHOMEY = 5;
constexpr int32_t DUELCLASS = 1;

// Two computer players of one class on the main plane, each at its citadel
// and knowing the plane; the strong one leads three times the weak one's
// army under one commander. The weak one holds a hut besides.
void setupduel() {
  hold(STRONG, 2, 5, CITADEL);
  hold(WEAK, WEAKHOMEX, WEAKHOMEY, CITADEL);
  hold(WEAK, 13, 9, HUT);
  for (const int32_t p : {STRONG, WEAK}) {
    playerclass[p] = DUELCLASS;
    controller[p] = CTRL_AI;
    playertab[p].res[RES_GOLD] = 200;
    playertab[p].res[RES_IRON] = 100;
    // The last value is the level of sight: 1 is known but out of view, so both players can plan
    // ways over the plane without seeing the other's armies from the start.
    know(p, 0, 0, 20, 12, 1);
  }
  homex[STRONG] = 2, homey[STRONG] = 5;
  homex[WEAK] = WEAKHOMEX, homey[WEAK] = WEAKHOMEY;
  const int32_t captain = tmpl("Captain"), spearman = tmpl("Spearman");
  const int32_t weak = putcom(WEAKHOMEX, WEAKHOMEY, WEAK, captain);
  for (int32_t i = 0; i < 10; i++) putunit(WEAKHOMEX, WEAKHOMEY, WEAK, spearman, weak);
  // The strong army grows by one spearman at a time until the measured strength is at least three
  // times the weak one's. Going by strength and not by a fixed number keeps the ratio right if the
  // units' values change.
  const int32_t strong = putcom(2, 5, STRONG, captain);
  while (comarmystrength(strong) < 3 * comarmystrength(weak)) putunit(2, 5, STRONG, spearman, strong);
}

// A month of the two players: fresh action points, their turns, the battles.
void duelmonth(int32_t month) {
  gameturn = month;
  // No game loop runs here, so what a new month renews is done by hand. Without it units that have
  // marched would have no action points left.
  for (int32_t u = 0; u <= unitlast; u++) unittab[u].apused = 0;
  // The cached action points were worked out from last month's state; left in place, they would
  // hide the fresh points just given.
  for (int32_t c = 0; c <= comlast; c++) comtab[c].aplcache = APLNOTCACHED;
  // The purchase marks go as well, or a square that bought once would stay closed for the rest of
  // the duel.
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) squares[x][y].spec &= ~SQ_PURCHASE;
  // The strong player always moves first, and the battles come only after both have moved. The
  // audited turns and the repeat runs rely on this fixed order.
  runaiplayer(STRONG);
  runaiplayer(WEAK);
  doallfights();
}

int32_t countof(const std::string &text, const std::string &what) {
  int32_t n = 0;
  // The search goes on behind each find, so overlapping matches count once. what must not be
  // empty, or the position would stop advancing and the loop would not end.
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) n++;
  return n;
}

// Where the units stand, how they fare and whom they follow, who owns the
// squares, and the game generator's state.
uint64_t worldchecksum() {
  uint64_t h = 1469598103934665603ull;
  // Each value is mixed into the result of all those before it, so the order of the loops is part
  // of the sum. The arithmetic is unsigned and wraps by definition.
  auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    for (const int64_t v : {int64_t{s.x}, int64_t{s.y}, int64_t{s.hp}, int64_t{s.fol}, int64_t{s.owner},
                            int64_t{s.mnr}, static_cast<int64_t>(s.flags)})
      mix(v);
  }
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) mix(squares[x][y].owner);
  for (const int32_t p : {STRONG, WEAK})
    for (int32_t k = 0; k < STOCKKINDS; k++) mix(playertab[p].res[k]);
  // The generator's state goes in too: a run that made one draw more or less differs here even
  // when units and squares still look the same.
  mix(randpos);
  mix(randrot);
  mix(randxor);
  return h;
}

}  // namespace

TEST_F(Aiplayer, TheStrongerPlayerGoesToConquerTheWeaker) {
  testdirs dirs;
  const gamerules rules;
  std::string falls;
  for (uint32_t seed = 1; seed <= 5; seed++) {
    SCOPED_TRACE(seed);
    fresh();
    setupduel();
    // Two generators are in use, the game's own and the C library's. Both have to be seeded for a
    // run to be repeatable.
    seedrnd(seed);
    srand(seed);
    int32_t fell = -1;
    const std::string log = logof(2, [&] {
      for (int32_t month = 0; month < 24; month++) {
        duelmonth(month);
        // Only the first month in which the citadel has changed hands is kept, looked at after
        // that month's battles. It stays at -1 if it never falls.
        if (fell < 0 && squares[WEAKHOMEX][WEAKHOMEY].owner == STRONG) fell = month;
      }
    });
    // The strong player plans conquests of the weak one's squares, and the
    // armies meet in battle.
    EXPECT_GT(countof(log, "ailog_move:   conquer "), 0);
    // Either side may be the attacker when the armies meet, so both forms of the line are counted.
    EXPECT_GT(countof(log, "doallfights att0 def1\n") + countof(log, "doallfights att1 def0\n"), 0);
    falls += std::to_string(fell) + " ";
  }
  // The months of the fall go into the test report for reading and are not checked, since a win
  // within 24 months is not guaranteed for all seeds.
  RecordProperty("homecitadelfalls", falls);
}

TEST_F(Aiplayer, TheSameSeedPlaysTheSameMonths) {
  testdirs dirs;
  const gamerules rules;
  struct outcome {
    std::string lines;
    uint64_t sum;
  };
  auto play = [&](uint32_t seed) {
    // The whole world is built anew, so the second run with seed 7 cannot inherit anything from
    // the first.
    fresh();
    setupduel();
    // A shop that keeps both players recruiting.
    const int32_t spearman = tmpl("Spearman"), crossbow = tmpl("Crossbowman");
    seedrnd(seed);
    srand(seed);
    std::string log = logof(2, [&] {
      for (int32_t month = 0; month < 30; month++) {
        for (const int32_t p : {STRONG, WEAK}) {
          // The shop is filled afresh each month, so the entries always have their full count and
          // the same numbers, and the 60 gold added below keeps purchases possible for all 30
          // months.
          playertab[p].nshop = -1;
          offer(p, spearman, 3, 20, 0);
          offer(p, crossbow, 2, 30, SHOPFLAG_MARKED);
          playertab[p].res[RES_GOLD] += 60;
        }
        duelmonth(month);
      }
    });
    outcome o;
    o.lines = lineswith(log, "ailog");
    o.sum = worldchecksum();
    return o;
  };
  const outcome a = play(7), b = play(7);
  // Two empty logs would be equal as well. These two checks make sure that the runs did buy and
  // move before they are compared.
  EXPECT_GT(countof(a.lines, "ailog:  __buying"), 0);
  EXPECT_GT(countof(a.lines, "ailog_move:"), 0);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.sum, b.sum);
  // Another seed plays otherwise.
  const outcome c = play(8);
  // If the seed had no effect, the comparison above would hold for the wrong reason; a different
  // seed must therefore give a different log.
  EXPECT_NE(a.lines, c.lines);
}

namespace {

// The square unit index through computer turns: each turn runs with the
// audit on, which checks every answer the index gives against the walk of
// the unit table, and after the turn every living unit must be chained on
// the square its record names. Or the index stays paused through the turn,
// and every square query walks the unit table as without it.
int32_t auditedturns = 0, unchainedafter = 0;

void auditedturn(int32_t p) {
  startliveindex();
  liveindexaudit = true;
  // The turn is called directly: runaiplayer would lead back to this hook.
  aiplayerturn(p);
  // The comparison with the unit table has to come before stopliveindex, while the index still
  // holds what the turn made of it.
  if (!liveindexagrees()) unchainedafter++;
  auditedturns++;
  liveindexaudit = false;
  stopliveindex();
}

void tablewalkturn(int32_t p) {
  // The index is paused only around the turn itself, so this run differs from the audited one in
  // how squares are looked up and in nothing else.
  pauseliveindex();
  aiplayerturn(p);
  resumeliveindex();
}

// Installs a computer turn for the life of the guard.
struct turnhook {
  explicit turnhook(void (*turn)(int32_t)) {
    auditedturns = unchainedafter = 0;
    liveindexmisses = 0;
    aiturnhook = turn;
  }
  // The destructor takes the hook out and switches the audit off even when a test leaves early. It
  // also clears liveindexmisses, so a test must read that count while the guard still lives.
  ~turnhook() {
    aiturnhook = nullptr;
    liveindexaudit = false;
    liveindexmisses = 0;
  }
  // Copies are barred because the end of a copy would remove the hook while the first guard still
  // needs it.
  turnhook(const turnhook &) = delete;
  turnhook &operator=(const turnhook &) = delete;
};

constexpr int32_t AUDITEDMONTHS = 3;  // months of the automatic game audited

void endafterauditedmonths() {
  if (gameturn < AUDITEDMONTHS) return;
  // Player 0 is spared and the others in play are declared dead, so that start comes to an end
  // after the audited months. Slots with a negative controller are left as they are.
  for (int32_t p = 1; p < MAXHUMANSLOTS; p++)
    if (controller[p] >= 0) controller[p] = CTRL_DEAD;
}

}  // namespace

// The duel's recruits, marches, battles and rituals, month after month: the
// index answers as the unit table does, so that the months play as they do
// with every square query walking the table.
TEST_F(Aiplayer, TheSquareIndexFollowsEveryChangeOfTheDuel) {
  testdirs dirs;
  const gamerules rules;
  struct outcome {
    std::string lines;
    uint64_t sum;
    int32_t turns, unchained, misses;
  };
  auto play = [&](uint32_t seed, void (*turn)(int32_t)) {
    fresh();
    setupduel();
    const int32_t spearman = tmpl("Spearman"), crossbow = tmpl("Crossbowman");
    seedrnd(seed);
    srand(seed);
    // The hook is installed after the set-up, so the counters cover the turns of the duel and
    // nothing before them.
    turnhook hook(turn);
    const std::string log = logof(2, [&] {
      for (int32_t month = 0; month < 20; month++) {
        for (const int32_t p : {STRONG, WEAK}) {
          playertab[p].nshop = -1;
          offer(p, spearman, 3, 20, 0);
          offer(p, crossbow, 2, 30, SHOPFLAG_MARKED);
          playertab[p].res[RES_GOLD] += 60;
        }
        duelmonth(month);
      }
    });
    // The returned outcome is built before hook is destroyed, so it still holds the real number of
    // misses; read after the function, the global would be 0.
    return outcome{lineswith(log, "ailog"), worldchecksum(), auditedturns, unchainedafter, liveindexmisses};
  };
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE(seed);
    const outcome indexed = play(seed, auditedturn), walked = play(seed, tablewalkturn);
    // Two players over 20 months make 40 turns. The exact number shows that every turn went
    // through the audit, without which zero misses would mean little.
    EXPECT_EQ(indexed.turns, 40);
    EXPECT_EQ(indexed.unchained, 0);
    EXPECT_EQ(indexed.misses, 0);
    EXPECT_GT(countof(indexed.lines, "ailog_move:"), 0);
    // An audit finds wrong answers only where it asks. Comparing log and checksum with the run
    // that walks the table also catches a difference in play that the audit did not see.
    EXPECT_EQ(indexed.lines, walked.lines);
    EXPECT_EQ(indexed.sum, walked.sum);
  }
}

// The first months of a default automatic game, with every class the new
// game draws, its shops, rituals and battles.
TEST(AiplayerGame, TheSquareIndexFollowsEveryChangeOfAnAutomaticGame) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  makeworld({});
  readyautomaticgame();
  // This hook is how the game gets stopped, so it has to be in place before start. It is a global
  // and must be removed at the end, or later games would be cut short too.
  updatestatisticshook = endafterauditedmonths;
  // The computer turns set the thresholds of the way searches; the tests
  // after this one search with the usual ones.
  int32_t thresholds[3];
  memcpy(thresholds, aithreshold, sizeof thresholds);
  seedrnd(46);
  srand(46);
  {
    // The game fights its battles in full, as the program's do.
    const gamerules rules;
    // The inner block ends the guard, and with it the audit and the special rules, before the
    // globals below are put back.
    turnhook hook(auditedturn);
    // The game prints to standard output while it runs. The text is captured to keep the test
    // report readable and then dropped; GetCapturedStdout is also what ends the capture.
    testing::internal::CaptureStdout();
    start(0);
    testing::internal::GetCapturedStdout();
    // More turns than months means that more than one computer player took part, or that a game of
    // this length was really played. The counts are checked inside the block because the guard's
    // end clears the misses.
    EXPECT_GT(auditedturns, AUDITEDMONTHS);
    EXPECT_EQ(unchainedafter, 0);
    EXPECT_EQ(liveindexmisses, 0);
  }
  updatestatisticshook = nullptr;
  // This test has no fixture to clean up after it, so the globals that the automatic game changed
  // are reset by hand for the tests that follow.
  autorun = 0;
  gamewinner = -1;
  gameturn = -1;
  memcpy(aithreshold, thresholds, sizeof thresholds);
}
