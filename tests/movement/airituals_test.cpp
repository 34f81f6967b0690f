// Rituals of computer commanders: the apprentice, plan and always stages
// with the log line of every refusal and acceptance, the power a plan is cast
// at, the resources spared within a turn, and the square, ritual, target and
// closest-terrain tests on fixture worlds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "aiworld.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "movement/airituals.h"
#include "runtime/rng.h"
#include "support/ritualfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "worldgen/planes.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int32_t PATH = 501;  // the first magic path
constexpr int32_t RIT = 3;     // the ritual row of most tests
constexpr int32_t RITLAST = 20;
// FOREST's number is also spelled out in expected log text such as "closest treq 2 = 12", so
// changing it here means changing those strings too.
constexpr int16_t FOREST = 2, MOUNTAINS = 12, SEA = 27, DESERT = 117, SWAMP = 107;
// A ritual with this effect is refused as pointless on the worlds the tests build, and the rows
// named "pointless" in three stages rely on that.
constexpr int32_t FX_RAISEDEAD_ = fxid("raisedead");
constexpr int32_t FX_NOTERRREQ_ = 1030;  // the target square must not meet this requirement
constexpr int32_t BADKIND = 25;           // a cost kind only a mod could name

// Each test starts with an empty ritual table, no spared resources, no taint and two players
// without stock, income or cast counts. Table-driven tests call fresh() and blankrituals() again
// for each row, so that one row's casts, plans and terrain do not reach the next.
class Airituals : public aiworld {
 protected:
  void SetUp() override {
    aiworld::SetUp();
    blankrituals(RITLAST);
    // The spared kinds are global state shared by commanders, so they are cleared both before and
    // after a test. A leftover mark on gold would turn an expected acceptance into "saving res 0".
    clearaisaveres();
    taintleft = 0;
    // Players 0 and 1 alone are reset here. A test that gives another player stock or cast counts
    // has to set up and clear that state itself.
    for (int32_t p = 0; p < 2; p++) {
      memset(playertab[p].ritcast, 0, sizeof playertab[p].ritcast);
      memset(playertab[p].res, 0, sizeof playertab[p].res);
      for (int32_t &k : playertab[p].incomecache) k = 0;
      // Distances in the far-from-home rows of BadSquares are measured from (2, 2), which is also
      // where most casters stand.
      homex[p] = 2;
      homey[p] = 2;
    }
    // Player 0 knows the 20 by 12 block from (0, 0). Terrain and target searches skip squares the
    // player does not know, so without this the forests painted by the tests would not be found.
    know(0, 0, 0, 20, 12);
  }
  void TearDown() override {
    clearaisaveres();
    taintleft = 0;
    aiworld::TearDown();
  }
};

// A commander of player p on (x, y) at the level in the first path, strong
// enough to count as an army, knowing the rituals.
int32_t caster(int32_t x, int32_t y, int32_t level, std::initializer_list<int16_t> rits, int32_t p = 0,
               uint64_t move = 0) {
  const int32_t c = mover(x, y, move, p);
  sethp(own(c), 50);
  // The level goes to the monster row of the commander's unit, not to the unit itself, so units
  // sharing that row share the level. A level of 0 leaves the row as it is.
  if (level > 0) setmonability(unittab[own(c)].mnr, PATH, level);
  int32_t k = 0;
  for (int16_t r : rits) comtab[c].rituals[k++] = r;
  // The zero ends the list of known rituals. With an empty list it lands in slot 0 and the
  // commander knows none.
  comtab[c].rituals[k] = 0;
  return c;
}

// The test ritual of row RIT: path PATH, level 1 unless said otherwise.
int32_t testritual(std::initializer_list<ritcost> costs, std::initializer_list<ritualeffect> fx, int32_t level = 1,
                   int32_t terr = -1) {
  makeritual(RIT, "Test Rite", PATH, level, costs, fx);
  // A terrain of -1 stands for no requirement: the log then reports "closest treq -1 = 0", which
  // means the caster is already in place.
  rittab[RIT].terr = terr;
  return RIT;
}

// Stock and income are set apart because they are tested apart: planning compares the cost with
// the income first, while a payment takes from the stock. The income is written straight into the
// cache, so it need not match the land the player holds.
void setgold(int32_t p, int32_t stock, int32_t income) {
  playertab[p].res[RES_GOLD] = stock;
  playertab[p].incomecache[RES_GOLD] = income;
}

// The decision lines of a log, each with its line end.
std::vector<std::string> ailines(const std::string &log) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    // A last line without a line end is still taken: end becomes the last character, and the step
    // past it ends the loop.
    if (end == std::string::npos) end = log.size() - 1;
    std::string line = log.substr(at, end - at + 1);
    // Both tests match at the start of the line only. Dropping the other log output makes decision
    // lines neighbours, so a test can look for two or three of them as one string.
    if (line.rfind("ailog:", 0) == 0 || line.rfind("  AIr done", 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

// The lines still carry their line ends, so nothing is put between them and expected text can span
// several lines.
std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l;
  return s;
}

// The decision lines of one call of airituals at debug level 2.
std::string runlog(int32_t c) { return joined(ailines(logof(2, [c] { airituals(c); }))); }

// Seeds so that the call's first draw is anything and the draws of more
// hold; more draws in the order the call makes them.
void seedafter(const std::function<bool()> &more) {
  // seedwhere returns 0 when no seed fits, and a found seed is left in force for the call that
  // follows. The ASSERT leaves only this helper, not the test that called it, so a failed search
  // is reported but the test runs on.
  ASSERT_NE(seedwhere([&] {
              rnd(100);
              return more();
            }),
            0u);
}

// The plan draw of the call lets a commander without a plan choose one.
bool planning() { return rnd(100) < 80; }

// The draws of every one of the five evaluation passes hold.
std::function<bool()> everypass(const std::function<bool()> &pass) {
  // The predicate is captured by value, because the returned function is used after the argument
  // is gone. It must make the same draws as one evaluation pass, or the later passes fall out of
  // step with the call.
  return [pass] {
    // A refusal has to hold in all five passes: if a single pass got other draws, the ritual could
    // be accepted there and the commander would end up with a plan.
    for (int32_t i = 0; i < 5; i++)
      if (!pass()) return false;
    return true;
  };
}

}  // namespace

TEST_F(Airituals, NothingWhileTaintLastsOrWithoutRituals) {
  struct tcase {
    const char *name;
    int32_t taint;
    bool knows;
  } cases[] = {{"taint", 3, true}, {"no rituals", 0, false}};
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    // With a spam chance of 100 and an always value of 999 this ritual would be cast if the call
    // got that far, so silence shows that the early exit worked.
    testritual({}, {{FX_AIAPPRSPAM, 100}, {FX_AIALWAYS, 999}});
    const int32_t c = caster(2, 2, 1, {});
    // The ritual is written into slot 0 of a list made empty, so the two rows differ only in what
    // the commander knows and in the taint.
    if (k.knows) comtab[c].rituals[0] = RIT;
    const int32_t f = follower(c, 0);
    taintleft = k.taint;
    seedafter([] { return true; });
    // The state is taken after seeding, so drawssince counts only what airituals draws. Leaving
    // early without a draw keeps the random sequence of later code unchanged.
    const randstate before = rndstate();
    // Level 3 is used here instead of runlog's 2, so that even the more detailed log is shown to
    // hold no decision line.
    const std::string log = logof(3, [c] { airituals(c); });
    EXPECT_EQ(ailines(log).size(), 0u) << log;
    EXPECT_EQ(drawssince(before), 0);
    EXPECT_EQ(comtab[c].plannedrit, 0);
    EXPECT_EQ(unittab[f].fol, c);
    EXPECT_EQ(playertab[0].ritcast[RIT], 0);
  }
}

TEST_F(Airituals, NoActionPointsLeft) {
  testritual({}, {});
  const int32_t c = caster(2, 2, 2, {RIT});
  // Nine used points leave too few for a ritual, and the call stops at its "no mayspec" line.
  unittab[own(c)].apused = 9;
  const std::string log = runlog(c);
  EXPECT_NE(log.find("ailog: "), std::string::npos);
  EXPECT_NE(log.find(" no mayspec (apleft "), std::string::npos) << log;
  // A single decision line also proves that the closing "AIr done" line is missing, since ailines
  // would have kept it. The call returns at once instead of passing through the later stages.
  EXPECT_EQ(ailines(logof(2, [c] { airituals(c); })).size(), 1u);
}

// An apprentice's tests: each refusal, in order, with its line, and the cast.
TEST_F(Airituals, ApprenticeStage) {
  // Every row is refused by one test and passes those before it, so the rows also fix the order of
  // the tests. The level 2 ritual fails against a level 1 caster, and the "poor" row fails because
  // the fixture leaves the stock at 0 against a cost of 100.
  struct tcase {
    const char *name;
    std::vector<ritcost> costs;
    std::vector<ritualeffect> fx;
    int32_t level;
    const char *line;
  } cases[] = {
      {"above its level", {}, {}, 2, "ailog: apprspam ritual: Test Rite\nailog:   cannot cast ritual\n"},
      {"pointless", {}, {{FX_RAISEDEAD_, 1}}, 1, "ailog: apprspam ritual: Test Rite\nailog:   pointless ritual\n"},
      {"not here", {}, {{FX_NOTERRREQ_, -1}}, 1,
       "ailog: apprspam ritual: Test Rite\nailog:   cannot cast ritual right here\n"},
      {"bad square", {}, {{FX_AIWHERE, 2}}, 1,
       "ailog: apprspam ritual: Test Rite\nailog:   bad time for ritual right now\n"},
      {"too strong", {}, {{FX_AIWEAKONLY, 1}}, 1, "ailog: apprspam ritual: Test Rite\nailog:   ai bad ritual\n"},
      {"no target", {}, {{FX_AITARG, 1}}, 1, "ailog: apprspam ritual: Test Rite\nailog:   no good targ loc\n"},
      {"poor", {{RES_GOLD, 100}}, {}, 1, "ailog: apprspam ritual: Test Rite\nailog:   failed to pay\n"},
      {"cast", {}, {}, 1, "ailog: apprspam ritual: Test Rite\nailog: apprspam ritual 'Test Rite' executed\n"},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    makeritual(RIT, "Test Rite", PATH, k.level, {}, {});
    for (size_t i = 0; i < k.costs.size(); i++) {
      rittab[RIT].cost[i][0] = k.costs[i].kind;
      rittab[RIT].cost[i][1] = k.costs[i].amount;
      // The -1 closes the cost list after the entry just written, and the next round overwrites it
      // if there is another cost.
      rittab[RIT].cost[i + 1][0] = -1;
    }
    // A chance of 100 makes the apprentice draw succeed whatever the seed. The row's own effects
    // start at slot 1, so they do not replace it.
    rittab[RIT].fx[0] = {FX_AIAPPRSPAM, 100};
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i + 1] = k.fx[i];
    const int32_t c = caster(2, 2, 1, {RIT});
    const int32_t f = follower(c, 0);
    // Keep the caster out of the plan stage: it always draws the same ritual.
    seedafter([] { return true; });
    const std::string log = runlog(c);
    // The apprentice stage has to be the first to log, ahead of any plan or always line.
    EXPECT_EQ(log.rfind("ailog: apprspam ritual: Test Rite\n", 0), 0u) << log;
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
    const bool cast = std::string(k.name) == "cast";
    // A cast by an apprentice releases its follower, which then has -1 as its commander. A refusal
    // leaves the army as it was. The always stage differs here and keeps the army even after a
    // cast.
    EXPECT_EQ(unittab[f].fol, cast ? -1 : c);
    EXPECT_EQ(playertab[0].ritcast[RIT] > 0, cast);
  }
}

// Not an apprentice: a second level, or a simulacrum.
TEST_F(Airituals, OnlyApprenticesSpamRituals) {
  // Both rows have a spam chance of 100, so only the failed apprentice test can keep the stage out
  // of the log. The simulacrum has the right level and is shut out by its flag alone.
  struct tcase {
    const char *name;
    int32_t level;
    bool simulacrum;
  } cases[] = {{"level 2", 2, false}, {"simulacrum", 1, true}};
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {{FX_AIAPPRSPAM, 100}, {FX_AIALWAYS, 50}});
    const int32_t c = caster(2, 2, k.level, {RIT});
    if (k.simulacrum) unittab[own(c)].flags2 |= BONUS_SIMULACRUM;
    const std::string log = runlog(c);
    EXPECT_EQ(log.find("apprspam"), std::string::npos) << log;
  }
}

// The chance of an apprentice ritual is one draw for all fifty tries.
TEST_F(Airituals, ApprenticeChanceIsOneDraw) {
  for (int32_t want : {0, 1}) {
    SCOPED_TRACE(want);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {{FX_AIAPPRSPAM, 40}, {FX_AIALWAYS, 50}});
    const int32_t c = caster(2, 2, 1, {RIT});
    // The search looks at the very first draw, since for an apprentice that is the one compared
    // with the chance. If each of the fifty tries drew anew, the row wanting no cast would fail:
    // at 40 in 100, fifty misses in a row are next to impossible.
    ASSERT_NE(seedwhere([want] { return (rnd(100) < 40) == (want == 1); }), 0u);
    const std::string log = runlog(c);
    EXPECT_EQ(log.find("ailog: apprspam ritual 'Test Rite' executed\n") != std::string::npos, want == 1) << log;
  }
}

// The plan evaluation: each refusal with its line; the ritual of a refused
// pass stays unplanned.
TEST_F(Airituals, PlanRefusals) {
  // A row describes one ritual, the gold of player 0, the draws of the evaluation and any extra
  // world setup. Its line must appear in the log, and the commander must end the call without a
  // plan.
  struct tcase {
    const char *name;
    std::vector<ritcost> costs;
    std::vector<ritualeffect> fx;
    int32_t level;
    int32_t terr;
    int32_t stock, income;
    std::function<bool()> draws;  // after the plan draw
    std::function<void(int32_t c)> setup;
    const char *line;
  };
  const auto none = [] { return true; };
  const auto nothing = [](int32_t) {};
  // The terrain rows measure from the caster at (2, 2). A forest at x 14 is 12 away and too far
  // for an ordinary plan, yet the same 12 is accepted in PlanAcceptance once the resource trigger
  // chose the ritual. At x 18 the distance is 16, which is refused even then. No known forest
  // gives 9999.
  const tcase cases[] = {
      {"low income", {{RES_GOLD, 500}}, {}, 1, -1, 100, 10, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  too low income (500 vs 10)\n"},
      {"spared", {{RES_GOLD, 100}}, {}, 1, -1, 1000, 100, none, [](int32_t) { aisaveres[RES_GOLD] = 1; },
       "ailog:  evaluate new plan: Test Rite\nailog:  saving res 0\n"},
      {"second cost", {{RES_GOLD, 10}, {RES_IRON, 100}}, {}, 1, -1, 100, 10, none,
       [](int32_t) { playertab[0].incomecache[RES_IRON] = 5; },
       "ailog:  evaluate new plan: Test Rite\nailog:  too low income (100 vs 5)\n"},
      {"never", {}, {{FX_AIALWAYS, 50}}, 1, -1, 0, 0, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  never plan this\n"},
      {"rare", {}, {{FX_AIRARE, 10}}, 1, -1, 0, 0, everypass([] { return rnd(100) > 10; }), nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  rare 10\n"},
      {"plane", {}, {{FX_AIONLYPLANE, 3}}, 1, -1, 0, 0, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  plane 3\n"},
      {"nosimul", {}, {{FX_AINOSIMUL, 1}}, 1, -1, 0, 0, none,
       [](int32_t) {
         // The second ritual has another number but the same name, and a second commander plans
         // it. That is enough for the refusal, because plans are compared by name.
         makeritual(RIT + 1, "Test Rite", PATH, 1);
         comtab[caster(9, 9, 1, {})].plannedrit = RIT + 1;
       },
       "ailog:  evaluate new plan: Test Rite\nailog:  nosimul 1\n"},
      {"newrit rare", {}, {{FX_NEWRIT, 1}}, 1, -1, 0, 0, everypass([] { return rnd(100) <= 74; }), nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  rare newrit\n"},
      {"newrit poor", {{RES_GOLD, 10}}, {{FX_NEWRIT, 2}}, 1, -1, 999, 10, everypass([] { return rnd(100) <= 74; }), nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  rare newrit\n"},
      {"not master", {{RES_GOLD, 10}}, {{FX_NEWRIT, 2}}, 1, -1, 999, 10,
       everypass([] { return rnd(100) > 74 && rnd(100) < 75; }), [](int32_t) { caster(9, 9, 3, {}); },
       "ailog:  evaluate new plan: Test Rite\nailog:  newrit, not master\n"},
      {"pointless", {}, {{FX_RAISEDEAD_, 1}}, 1, -1, 0, 0, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  pointless\n"},
      {"aibad", {}, {{FX_AIWEAKONLY, 1}}, 1, -1, 0, 0, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  aibad\n"},
      {"cannot cast", {}, {}, 3, -1, 0, 0, none, nothing,
       "ailog:  evaluate new plan: Test Rite\nailog:  cannot cast\n"},
      {"terrain nowhere", {}, {}, 1, FOREST, 0, 0, none, nothing,
       "ailog:  closest treq 2 = 9999\nailog:  treq really too far away 9999\n"},
      {"terrain far", {}, {}, 1, FOREST, 0, 0, none, [](int32_t) { paint(14, 2, 1, 1, FOREST); },
       "ailog:  closest treq 2 = 12\nailog:  treq too far away 12\n"},
      {"terrain too far even when triggered", {{RES_GOLD, 10}}, {{FX_AIRESTRIG, 50}}, 1, FOREST, 100, 10, none,
       [](int32_t) { paint(18, 2, 1, 1, FOREST); },
       "ailog:  rit selected due to restrig\nailog:  evaluate new plan: Test Rite\nailog:  closest treq 2 = 16\n"
       "ailog:  treq really too far away 16\n"},
      {"bad location", {}, {{FX_AIWHERE, 2}}, 1, -1, 0, 0, none, nothing,
       "ailog:  closest treq -1 = 0\nailog:   bad location for ritual probably\n"},
      {"not there", {}, {{FX_NOTERRREQ_, -1}}, 1, -1, 0, 0, none, nothing,
       "ailog:  closest treq -1 = 0\nailog:  cannot cast on closest treq -1\n"},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, k.level, k.terr);
    for (size_t i = 0; i < k.costs.size(); i++) {
      rittab[RIT].cost[i][0] = k.costs[i].kind;
      rittab[RIT].cost[i][1] = k.costs[i].amount;
      rittab[RIT].cost[i + 1][0] = -1;
    }
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i] = k.fx[i];
    setgold(0, k.stock, k.income);
    // Level 2 keeps the caster out of the apprentice stage, and it is still below the level 3 of
    // the "cannot cast" row.
    const int32_t c = caster(2, 2, 2, {RIT});
    // The setup comes after the gold and the caster, so it can override both, and before the
    // seeding, so that nothing it does can use up the draws chosen for the call.
    k.setup(c);
    // In order, the draws are the ignored first one, the plan draw, which must be below 80 to
    // start an evaluation, and then those of the row.
    seedafter([&] { return planning() && k.draws(); });
    const std::string log = runlog(c);
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
    EXPECT_EQ(log.find("has plan"), std::string::npos) << log;
    EXPECT_EQ(comtab[c].plannedrit, 0);
  }
}

// Plans that are accepted: in the first pass, or after a first pass that
// asked for the cost in store; a triggered plan may walk further.
TEST_F(Airituals, PlanAcceptance) {
  // The expected lines end in "Ala the " because the unit's name follows there. Having them in one
  // string shows that no other decision line comes between the accepted pass and the plan.
  struct tcase {
    const char *name;
    int32_t cost, stock, income;
    std::vector<ritualeffect> fx;
    int32_t forestx;
    const char *lines;
  } cases[] = {
      {"at once", 0, 0, 0, {}, -1,
       "ailog:  evaluate new plan: Test Rite\nailog:  closest treq 2 = 0\nailog: Ala the "},
      {"store next pass", 100, 50, 100, {}, -1,
       "ailog:  evaluate new plan: Test Rite\nailog:  too low store of this res (0)\n"
       "ailog:  evaluate new plan: Test Rite\nailog:  closest treq 2 = 0\nailog: Ala the "},
      {"triggered far", 10, 100, 10, {{FX_AIRESTRIG, 50}}, 14,
       "ailog:  rit selected due to restrig\nailog:  evaluate new plan: Test Rite\n"
       "ailog:  closest treq 2 = 12\nailog: Ala the "},
      {"always 999 is planned", 0, 0, 0, {{FX_AIALWAYS, 999}}, -1,
       "ailog:  evaluate new plan: Test Rite\nailog:  closest treq 2 = 0\nailog: Ala the "},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, 1, FOREST);
    if (k.cost) {
      rittab[RIT].cost[0][0] = RES_GOLD;
      rittab[RIT].cost[0][1] = k.cost;
      rittab[RIT].cost[1][0] = -1;
    }
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i] = k.fx[i];
    setgold(0, k.stock, k.income);
    const int32_t c = caster(2, 2, 2, {RIT});
    snprintf(comtab[c].name, sizeof comtab[c].name, "Ala");
    // A forestx of -1 puts the forest under the caster, for a distance of 0. The triggered row
    // paints it at x 14 instead, 12 squares away.
    if (k.forestx >= 0) paint(k.forestx, 2, 1, 1, FOREST);
    else paint(2, 2, 1, 1, FOREST);
    seedafter(planning);
    const std::string log = runlog(c);
    EXPECT_NE(log.find(k.lines), std::string::npos) << log;
    EXPECT_NE(log.find(" has plan: Test Rite\n"), std::string::npos) << log;
  }
}

// A pass that accepts ends the evaluation; the plan stays when the caster is
// not yet where the ritual works.
TEST_F(Airituals, PlanOutlivesTheCall) {
  testritual({}, {}, 1, FOREST);
  const int32_t c = caster(2, 2, 2, {RIT});
  // The forest is 3 squares off: near enough for the plan to be accepted, but the caster on (2, 2)
  // does not stand on it. The same call therefore makes the plan and finds that it cannot be cast
  // yet.
  paint(5, 2, 1, 1, FOREST);
  seedafter(planning);
  const std::string log = runlog(c);
  EXPECT_NE(log.find(" has plan: Test Rite\nailog:   cannot cast ritual right now\n"), std::string::npos) << log;
  EXPECT_EQ(comtab[c].plannedrit, RIT);
  // No second plan is chosen while one stands.
  const std::string again = runlog(c);
  // The generator is not seeded again for this second call, because a standing plan rules out an
  // evaluation whatever is drawn.
  EXPECT_EQ(again.find("evaluate new plan"), std::string::npos) << again;
}

// Executing a standing plan: what scraps it, what keeps it for later, and
// what casts it.
TEST_F(Airituals, PlanExecution) {
  struct tcase {
    const char *name;
    std::vector<ritualeffect> fx;
    int32_t level, terr;
    int32_t cost, stock;
    std::function<bool()> draws;  // after the first draw of the call
    const char *line;
    int32_t plan;  // afterwards: 0 scrapped or cast, else kept
  };
  // With a plan standing, the second draw decides whether the call checks that the ritual can be
  // cast anywhere at all. Above 24 that check is skipped, so the forest ritual of "not now" keeps
  // its plan, while "nowhere", with a draw of 24 or less, loses the same one.
  const auto late = [] { return rnd(100) > 24; };
  const tcase cases[] = {
      {"cannot cast", {}, 3, -1, 0, 0, late, "ailog:   cannot cast ritual, scrapping plan\n", 0},
      {"pointless", {{FX_RAISEDEAD_, 1}}, 1, -1, 0, 0, late, "ailog:   pointless ritual, scrapping plan\n", 0},
      {"ai bad", {{FX_AIWEAKONLY, 1}}, 1, -1, 0, 0, late, "ailog:   ai bad ritual, scrapping plan\n", 0},
      {"nowhere", {}, 1, FOREST, 0, 0, [] { return rnd(100) <= 24; },
       "ailog:   cannot cast ritual anywhere, scrapping plan\n", 0},
      {"not now", {}, 1, FOREST, 0, 0, late, "ailog:   cannot cast ritual right now\n", RIT},
      {"bad time", {{FX_AIWHERE, 2}}, 1, -1, 0, 0, late, "ailog:   bad time for ritual right now\n", RIT},
      {"no target", {{FX_AITARG, 1}}, 1, -1, 0, 0, late, "ailog:   no good targ loc\n", RIT},
      {"poor", {}, 1, -1, 500, 300, late, "ailog:   failed to pay for ritual\nailog:   save res 0\n", RIT},
      {"cast", {}, 1, -1, 100, 300, late, "ailog: ritual executed\n", 0},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, k.level, k.terr);
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i] = k.fx[i];
    if (k.cost) {
      rittab[RIT].cost[0][0] = RES_GOLD;
      rittab[RIT].cost[0][1] = k.cost;
      rittab[RIT].cost[1][0] = -1;
    }
    setgold(0, k.stock, 1000);
    const int32_t c = caster(2, 2, 2, {RIT});
    snprintf(comtab[c].name, sizeof comtab[c].name, "Ala");
    // The plan is set by hand, so the evaluation is skipped and even rituals it would refuse reach
    // the execution.
    comtab[c].plannedrit = RIT;
    seedafter(k.draws);
    const std::string log = runlog(c);
    // The unit's name is looked up instead of written out, and joining head and line demands that
    // the outcome comes directly after the "has plan" line.
    const std::string head = "ailog: Ala the " + std::string(unitname(own(c))) + " has plan: Test Rite\n";
    EXPECT_NE(log.find(head + k.line), std::string::npos) << log;
    EXPECT_EQ(comtab[c].plannedrit, k.plan);
    // Only the failed payment marks gold as spared. The row after it expects 0 again, so the mark
    // must not outlive the row.
    EXPECT_EQ(aisaveres[RES_GOLD], std::string(k.name) == "poor" ? 1 : 0);
    EXPECT_EQ(playertab[0].ritcast[RIT], std::string(k.name) == "cast" ? 1 : 0);
    if (std::string(k.name) == "cast") {
      // The price is 100 out of 300, which also shows that a ritual without a variable cost is
      // paid at its plain price.
      EXPECT_EQ(playertab[0].res[RES_GOLD], 200);
    }
  }
}

// The power of a planned cast from its default control and its variable
// cost, seen in the price it pays.
TEST_F(Airituals, PlanPaymentPercentage) {
  // If either value is 0 the cast is paid at 100 percent. The other rows fix single results
  // between 50 and 400, such as 50 with 10 giving 110.
  struct tcase {
    int32_t a, b, pct;
  } cases[] = {{0, 0, 100}, {0, 50, 100}, {50, 0, 100},  {50, 10, 110}, {25, 500, 400},
               {3, 5, 105}, {200, 80, 50}, {201, 500, 50}, {400, 1, 50}};
  for (const tcase &k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << "/" << k.b);
    fresh();
    blankrituals(RITLAST);
    testritual({{RES_GOLD, 1000}}, {{FX_DEFCTRL, k.a}, {FX_VARCOST, k.b}});
    // The dearest row pays 400 percent of 1000, which is 4000, so a stock of 10000 keeps every row
    // from failing for lack of gold.
    setgold(0, 10000, 1000);
    const int32_t c = caster(2, 2, 2, {RIT});
    comtab[c].plannedrit = RIT;
    seedafter([] { return rnd(100) > 24; });
    const std::string log = runlog(c);
    EXPECT_NE(log.find("ailog: ritual executed\n"), std::string::npos) << log;
    // A cost of 1000 makes one percent worth 10 gold. At 110 percent the price is 1100 and 8900
    // remain.
    EXPECT_EQ(playertab[0].res[RES_GOLD], 10000 - 10 * k.pct);
  }
}

// A failed payment spares the short kind for every commander of the turn,
// until the next turn begins.
TEST_F(Airituals, SparedResourcesAreSharedWithinATurn) {
  testritual({{RES_GOLD, 500}}, {});
  // The stock of 300 cannot pay the 500, so commander a fails. The income of 600 is above the
  // cost, so b is not turned away for low income before the spared kinds are looked at.
  setgold(0, 300, 600);
  const int32_t a = caster(2, 2, 2, {RIT});
  const int32_t b = caster(4, 4, 2, {RIT});
  comtab[a].plannedrit = RIT;
  seedafter([] { return rnd(100) > 24; });
  std::string log = runlog(a);
  ASSERT_NE(log.find("ailog:   save res 0\n"), std::string::npos) << log;
  // Gold is the ritual's only cost, so it has to be the only kind marked.
  for (int32_t k = 0; k < RITCOSTKINDS; k++) EXPECT_EQ(aisaveres[k], k == RES_GOLD ? 1 : 0) << k;

  seedafter(planning);
  log = runlog(b);
  EXPECT_NE(log.find("ailog:  evaluate new plan: Test Rite\nailog:  saving res 0\n"), std::string::npos) << log;
  EXPECT_EQ(comtab[b].plannedrit, 0);

  // This stands in for the start of the next turn. Nothing else about b or the gold has changed,
  // so the mark alone had blocked the plan.
  clearaisaveres();
  seedafter(planning);
  log = runlog(b);
  EXPECT_EQ(log.find("saving res"), std::string::npos) << log;
  // The stock is still short of the cost, but that only puts the plan off to a later pass. The
  // failed payment that may follow keeps the plan too.
  EXPECT_EQ(comtab[b].plannedrit, RIT);
}

// Always rituals: the same chain as an apprentice's, the army stays.
TEST_F(Airituals, AlwaysStage) {
  // Each line is the refusal or cast expected from the always stage, with the announcing line
  // directly before it.
  struct tcase {
    const char *name;
    std::vector<ritualeffect> fx;
    int32_t cost;
    const char *line;
  } cases[] = {
      {"pointless", {{FX_RAISEDEAD_, 1}}, 0, "ailog: always ritual: Test Rite\nailog:   pointless ritual\n"},
      {"bad square", {{FX_AIWHERE, 2}}, 0, "ailog: always ritual: Test Rite\nailog:   bad time for ritual right now\n"},
      {"poor", {}, 100, "ailog: always ritual: Test Rite\nailog:   failed to pay\n"},
      {"cast", {}, 0, "ailog: always ritual: Test Rite\nailog: always ritual 'Test Rite' executed\n"},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, 1);
    // A value of 100 passes the always draw for any seed. As it is not 999, the ritual also cannot
    // be planned, so a cast here can come from no other stage.
    rittab[RIT].fx[0] = {FX_AIALWAYS, 100};
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i + 1] = k.fx[i];
    if (k.cost) {
      rittab[RIT].cost[0][0] = RES_GOLD;
      rittab[RIT].cost[0][1] = k.cost;
      rittab[RIT].cost[1][0] = -1;
    }
    // At level 2 the caster is no apprentice, so the first stage does not interfere.
    const int32_t c = caster(2, 2, 2, {RIT});
    const int32_t f = follower(c, 0);
    seedafter([] { return true; });
    const std::string log = runlog(c);
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
    EXPECT_EQ(log.find("has plan"), std::string::npos) << log;
    // The follower stays in all rows, the cast one included, where an apprentice's cast would have
    // set it free.
    EXPECT_EQ(unittab[f].fol, c);
    EXPECT_EQ(playertab[0].ritcast[RIT] > 0, std::string(k.name) == "cast");
    // The closing line is logged after refusals as well, so a failed always ritual does not cut
    // the call short.
    EXPECT_NE(log.find("  AIr done\n"), std::string::npos) << log;
  }
}

// An always chance below 999 is one draw per call, and keeps the ritual
// from being planned.
TEST_F(Airituals, AlwaysChanceIsOneDraw) {
  for (bool below : {false, true}) {
    SCOPED_TRACE(below);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {{FX_AIALWAYS, 50}});
    const int32_t c = caster(2, 2, 2, {RIT});
    // The call draws: its first draw, the plan draw, then the always draw.
    ASSERT_NE(seedwhere([below] {
                rnd(100);
                // The plan draw must succeed so that the evaluation runs and logs "never plan
                // this". That refusal draws nothing itself, which makes the next draw the always
                // draw.
                if (rnd(100) >= 80) return false;
                return (rnd(100) < 50) == below;
              }),
              0u);
    const std::string log = runlog(c);
    EXPECT_NE(log.find("ailog:  never plan this\n"), std::string::npos) << log;
    // The seed puts the third draw on the wanted side of 50, so the ritual is cast in one round of
    // the loop and not in the other.
    EXPECT_EQ(log.find("ailog: always ritual 'Test Rite' executed\n") != std::string::npos, below) << log;
  }
}

// Rituals of mods that name unknown cost kinds, or that the table lost.
TEST_F(Airituals, ModRitualsOutsideTheTables) {
  // A cost kind beyond the known ones: never planned.
  testritual({{BADKIND, 5}}, {});
  // The caster is used for all three parts of the test, so its plan is set or checked anew in each
  // of them.
  const int32_t c = caster(2, 2, 2, {RIT});
  snprintf(comtab[c].name, sizeof comtab[c].name, "Ala");
  seedafter(planning);
  std::string log = runlog(c);
  EXPECT_NE(log.find("ailog:  evaluate new plan: Test Rite\nailog:  unknown cost kind\n"), std::string::npos) << log;
  EXPECT_EQ(comtab[c].plannedrit, 0);

  // Its failed payment marks nothing.
  testritual({{RES_GOLD, 500}, {BADKIND, 5}}, {});
  // Gold is short by 200 in this part, so a ritual of known kinds would have marked it as spared.
  // The unknown kind beside it keeps the whole list from being marked.
  setgold(0, 300, 1000);
  comtab[c].plannedrit = RIT;
  seedafter([] { return rnd(100) > 24; });
  log = runlog(c);
  EXPECT_NE(log.find("ailog:   failed to pay for ritual\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("save res"), std::string::npos) << log;
  for (int32_t k = 0; k < RITCOSTKINDS; k++) EXPECT_EQ(aisaveres[k], 0) << k;

  // A plan beyond the table is scrapped before it is named.
  comtab[c].plannedrit = static_cast<int16_t>(ritlast + 3);
  // No seed is chosen for this call, as the bounds test comes before anything that depends on a
  // draw.
  log = runlog(c);
  EXPECT_NE(log.find("ailog:   cannot cast ritual, scrapping plan\n"), std::string::npos) << log;
  // Printing the plan's name would mean reading a row past the end of the table, so the "has plan"
  // line must be missing.
  EXPECT_EQ(log.find("has plan"), std::string::npos) << log;
  EXPECT_EQ(comtab[c].plannedrit, 0);
}

// One commander at a time: another's plan counts by name, but not a plan
// beyond the table.
TEST_F(Airituals, NoSimultaneousPlans) {
  // The commander under test knows only RIT. What varies is the plan of a second commander and
  // whether that one is alive.
  struct tcase {
    const char *name;
    int32_t otherplan;  // relative to ritlast when above 100
    bool otheralive;
    bool refused;
  } cases[] = {{"same name", RIT + 1, true, true},
               {"dead planner", RIT + 1, false, false},
               {"beyond the table", 1000, true, false},
               {"other name", RIT + 2, true, false}};
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {{FX_AINOSIMUL, 1}});
    // RIT and RIT + 1 share a name but not a number, and RIT + 2 has a name of its own. Only a
    // comparison by name gives the results of the first and last rows.
    makeritual(RIT + 1, "Test Rite", PATH, 1);
    makeritual(RIT + 2, "Other Rite", PATH, 1);
    const int32_t c = caster(2, 2, 2, {RIT});
    const int32_t o = caster(9, 9, 1, {});
    comtab[o].plannedrit = static_cast<int16_t>(k.otherplan == 1000 ? ritlast + 5 : k.otherplan);
    // A planner with no hit points left no longer counts, so its plan does not block the living
    // commander.
    if (!k.otheralive) unittab[own(o)].hp = 0;
    seedafter(planning);
    const std::string log = runlog(c);
    EXPECT_EQ(log.find("ailog:  nosimul 1\n") != std::string::npos, k.refused) << log;
    // With no costs and no terrain to reach, the nosimul test is the only thing that can stop the
    // plan, so a plan appears exactly when that line does not.
    EXPECT_EQ(log.find(" has plan: Test Rite\n") != std::string::npos, !k.refused) << log;
  }
}

TEST_F(Airituals, SameSeedSameDecisions) {
  // The five rituals between them use the apprentice, plan and always stages, with costs, targets,
  // terrain and rarity. Commander a is an apprentice at level 1, b is not, and both draw on the
  // same gold.
  auto build = [this] {
    fresh();
    blankrituals(RITLAST);
    makeritual(1, "Spark", PATH, 1, {{RES_GOLD, 20}}, {{FX_AIAPPRSPAM, 60}, {FX_AITARG, 0}});
    makeritual(2, "Grove Song", PATH, 1, {}, {{FX_AIWHERE, 1}});
    rittab[2].terr = FOREST;
    makeritual(3, "Storm", PATH, 2, {{RES_GOLD, 200}}, {{FX_AIALWAYS, 40}, {FX_AITARGSTR, 10}});
    makeritual(4, "Rare Wonder", PATH, 1, {{RES_GOLD, 50}}, {{FX_AIRARE, 30}, {FX_NEWRIT, 2}});
    makeritual(5, "Tithe", PATH, 1, {{RES_GOLD, 40}}, {{FX_AIRESTRIG, 100}, {FX_DEFCTRL, 50}, {FX_VARCOST, 20}});
    paint(6, 4, 2, 2, FOREST);
    setgold(0, 130, 60);
    const int32_t a = caster(2, 2, 1, {1, 2, 3, 4, 5});
    const int32_t b = caster(10, 6, 2, {2, 3, 4, 5});
    follower(a, 0);
    return std::vector<int32_t>{a, b};
  };
  // Each run builds the world from scratch and seeds afterwards, so draws made while building
  // cannot shift the sequence. Seeding first would tie the result to the way the fixtures are
  // built.
  auto play = [&] {
    const std::vector<int32_t> cs = build();
    seedrnd(4242);
    std::string log;
    for (int32_t round = 0; round < 4; round++) {
      for (int32_t c : cs) {
        // The points are given back before each round, since a commander who has used them up
        // would log only the "no mayspec" line.
        unittab[own(c)].apused = 0;
        log += runlog(c);
      }
    }
    return log;
  };
  const std::string first = play();
  const std::string second = play();
  // Two empty logs would also be equal, so the first one must hold a fair number of decisions for
  // the comparison to mean anything.
  EXPECT_GT(ailines(first).size(), 10u);
  EXPECT_EQ(first, second);
}

// Coordinates of -1 stand for the square of the caster itself. The draws are those made by the
// square test alone, which is called directly and not through airituals.
TEST_F(Airituals, BadSquares) {
  struct tcase {
    const char *name;
    std::vector<ritualeffect> fx;
    int32_t terr;      // of the ritual
    uint64_t move;     // of the caster
    int16_t paintt;    // painted on the square tested, -1 plain
    int32_t x, y;      // the square tested
    std::function<void()> setup;
    std::function<bool()> draws;
    int32_t bad;
  };
  const auto none = [] {};
  const auto nodraws = [] { return true; };
  // Terrain distances count diagonals as one step: from (5, 5) a forest at (6, 6) is beside and
  // one at (7, 3) is two off. Distance from home is a straight line cut to a whole number, so (6,
  // 2) is 4 from (2, 2) and fails a demand of 5. A ritual that itself needs sea or sky is allowed
  // there even for a walker.
  const tcase cases[] = {
      {"plain", {}, -1, 0, -1, 5, 5, none, nodraws, 0},
      {"own square", {}, -1, 0, SEA, -1, -1, [] { paint(2, 2, 1, 1, SEA); }, nodraws, 1},
      {"walker on sea", {}, -1, 0, SEA, 5, 5, none, nodraws, 1},
      {"walker on sea for the sea", {}, SEA, 0, SEA, 5, 5, none, nodraws, 0},
      {"swimmer on sea", {}, -1, MV_WATER, SEA, 5, 5, none, nodraws, 0},
      {"flyer on sea", {}, -1, MV_FLYING, SEA, 5, 5, none, nodraws, 1},
      {"flying floater on sea", {}, -1, MV_FLYING | MV_FLOAT, SEA, 5, 5, none, nodraws, 0},
      {"walker in the sky", {}, -1, 0, TERR_SKY, 5, 5, none, nodraws, 1},
      {"walker in the sky for the sky", {}, TERR_SKY, 0, TERR_SKY, 5, 5, none, nodraws, 0},
      {"swimmer in the sky", {}, -1, MV_WATER, TERR_SKY, 5, 5, none, nodraws, 1},
      {"flying floater in the sky", {}, -1, MV_FLYING | MV_FLOAT, TERR_SKY, 5, 5, none, nodraws, 0},
      {"wild on forest", {{FX_AIWHERE, 1}}, -1, 0, FOREST, 5, 5, none, nodraws, 0},
      {"wild on mountains", {{FX_AIWHERE, 1}}, -1, 0, MOUNTAINS, 5, 5, none, nodraws, 0},
      {"wild on swamp", {{FX_AIWHERE, 1}}, -1, 0, SWAMP, 5, 5, none, nodraws, 0},
      {"wild on desert, lucky", {{FX_AIWHERE, 1}}, -1, 0, DESERT, 5, 5, none, [] { return rnd(100) < 25; }, 0},
      {"wild on desert", {{FX_AIWHERE, 1}}, -1, 0, DESERT, 5, 5, none, [] { return rnd(100) >= 25; }, 1},
      {"wild on tundra, lucky", {{FX_AIWHERE, 1}}, -1, 0, TERR_TUNDRA, 5, 5, none, [] { return rnd(100) >= 90; }, 0},
      {"wild on tundra", {{FX_AIWHERE, 1}}, -1, 0, TERR_TUNDRA, 5, 5, none, [] { return rnd(100) < 90; }, 1},
      {"wild on plain (terrain 0)", {{FX_AIWHERE, 1}}, -1, 0, -1, 5, 5, none, nodraws, 1},
      {"walled on plain", {{FX_AIWHERE, 2}}, -1, 0, -1, 5, 5, none, nodraws, 1},
      {"not on forest", {{FX_AINOTERR, FOREST}}, -1, 0, FOREST, 5, 5, none, nodraws, 1},
      {"not on forest, plain", {{FX_AINOTERR, FOREST}}, -1, 0, -1, 5, 5, none, nodraws, 0},
      {"no forest beside", {{FX_AINOTERR1, FOREST}}, -1, 0, -1, 5, 5, [] { paint(6, 6, 1, 1, FOREST); }, nodraws, 1},
      {"forest two off", {{FX_AINOTERR1, FOREST}}, -1, 0, -1, 5, 5, [] { paint(7, 5, 1, 1, FOREST); }, nodraws, 0},
      {"no forest within 2", {{FX_AINOTERR2, FOREST}}, -1, 0, -1, 5, 5, [] { paint(7, 3, 1, 1, FOREST); }, nodraws,
       1},
      {"forest three off", {{FX_AINOTERR2, FOREST}}, -1, 0, -1, 5, 5, [] { paint(8, 5, 1, 1, FOREST); }, nodraws, 0},
      {"no forest within 3", {{FX_AINOTERR3, FOREST}}, -1, 0, -1, 5, 5, [] { paint(8, 5, 1, 1, FOREST); }, nodraws,
       1},
      {"forest four off", {{FX_AINOTERR3, FOREST}}, -1, 0, -1, 5, 5, [] { paint(9, 5, 1, 1, FOREST); }, nodraws, 0},
      {"near home", {{FX_AIFARHOME, 5}}, -1, 0, -1, 5, 5, none, nodraws, 1},  // sqrt 18 = 4
      {"far enough", {{FX_AIFARHOME, 5}}, -1, 0, -1, 5, 6, none, nodraws, 0},  // sqrt 25 = 5
      {"far in a line", {{FX_AIFARHOME, 5}}, -1, 0, -1, 6, 2, none, nodraws, 1},
      {"no foreign guild", {{FX_AIGUILDFOE, 1}}, -1, 0, -1, 5, 5, none, nodraws, 1},
      {"own guild", {{FX_AIGUILDFOE, 1}}, -1, 0, -1, 5, 5, [] { putench(ENCH_FIRSTGUILD, 0, 5, 5); }, nodraws, 1},
      {"foreign guild", {{FX_AIGUILDFOE, 1}}, -1, 0, -1, 5, 5, [] { putench(ENCH_FIRSTGUILD, 1, 5, 5); }, nodraws,
       0},
      {"allied guild", {{FX_AIGUILDFOE, 1}}, -1, 0, -1, 5, 5,
       [] {
         // The alliance turns the other player's guild from a foreign one, which the ritual wants,
         // into one that does not count.
         ally(0, 1);
         putench(ENCH_FIRSTGUILD, 1, 5, 5);
       },
       nodraws, 1},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, 1, k.terr);
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i] = k.fx[i];
    const int32_t c = caster(2, 2, 2, {RIT}, 0, k.move);
    // The -1 row has no square to paint by coordinates, so its setup paints (2, 2) under the
    // caster instead.
    if (k.paintt >= 0 && k.x >= 0) paint(k.x, k.y, 1, 1, k.paintt);
    k.setup();
    // No first draw is thrown away here, unlike in seedafter: the first draw of aibadritualsq is
    // already the one that decides.
    ASSERT_NE(seedwhere(k.draws), 0u);
    EXPECT_EQ(aibadritualsq(c, RIT, k.x, k.y), k.bad);
  }
}

// Walled squares: a citadel, or a walled square yielding gold.
TEST_F(Airituals, WalledSquares) {
  // The terrain numbers are looked up by their flags, so the test follows the terrain table
  // instead of fixed rows. A value of -1 means that none was found.
  int16_t citadel = -1, walledpoor = -1;
  // Row 0 is skipped, and an empty name or the name "end" marks the end of the used rows.
  for (int16_t t = 1; t < MAXTERRAINS && terraintab[t].name[0] && strcmp(terraintab[t].name, "end") != 0; t++) {
    const bool walls = terraintab[t].fort & WALL_WALLS;
    if (!walls) continue;
    if (citadel < 0 && (terraintab[t].spec & TSPEC_CITADEL)) citadel = t;
    if (walledpoor < 0 && !(terraintab[t].spec & TSPEC_CITADEL) && terraintab[t].gold < 1) walledpoor = t;
  }
  // A citadel is required, whereas a walled terrain without gold is optional and its check is left
  // out if the table has none.
  ASSERT_GE(citadel, 0);
  testritual({}, {{FX_AIWHERE, 2}});
  const int32_t c = caster(2, 2, 2, {RIT});
  paint(5, 5, 1, 1, citadel);
  EXPECT_EQ(aibadritualsq(c, RIT, 5, 5), 0);
  if (walledpoor >= 0) {
    paint(6, 5, 1, 1, walledpoor);
    // The terrain's own gold is below 1, but the square test goes by the income of the square. The
    // expected value is therefore worked out with sqincome: below 1 is bad, 1 or more is fine.
    EXPECT_EQ(aibadritualsq(c, RIT, 6, 5), sqincome(0, 6, 5, RES_GOLD) < 1 ? 1 : 0) << terraintab[walledpoor].name;
  }
}

// The cast limit is reached at equality: with a limit of 2, two casts refuse the ritual and one
// does not. A caster that cannot move is refused a ritual whose terrain is not under it, while a
// mobile one may still walk there.
TEST_F(Airituals, BadRituals) {
  struct tcase {
    const char *name;
    std::vector<ritualeffect> fx;
    int32_t terr;
    uint64_t move;
    int16_t under;  // the caster's terrain, -1 plain
    int16_t ritcast;
    int32_t r;      // 0: the test ritual
    int32_t bad;
  } cases[] = {
      {"plain", {}, -1, 0, -1, 0, 0, 0},
      {"too strong", {{FX_AIWEAKONLY, 1}}, -1, 0, -1, 0, 0, 1},
      {"weak enough", {{FX_AIWEAKONLY, 100000}}, -1, 0, -1, 0, 0, 0},
      {"cast enough", {{FX_AIMAXCAST, 2}}, -1, 0, -1, 2, 0, 1},
      {"cast once", {{FX_AIMAXCAST, 2}}, -1, 0, -1, 1, 0, 0},
      {"immobile away", {}, FOREST, MV_IMMOBILE, -1, 0, 0, 1},
      {"immobile there", {}, FOREST, MV_IMMOBILE, FOREST, 0, 0, 0},
      {"mobile away", {}, FOREST, 0, -1, 0, 0, 0},
      {"ritual 0", {}, -1, 0, -1, 0, -1, 1},
      {"beyond the table", {}, -1, 0, -1, 0, RITLAST + 2, 1},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    testritual({}, {}, 1, k.terr);
    for (size_t i = 0; i < k.fx.size(); i++) rittab[RIT].fx[i] = k.fx[i];
    if (k.under >= 0) paint(2, 2, 1, 1, k.under);
    const int32_t c = caster(2, 2, 2, {RIT}, 0, k.move);
    playertab[0].ritcast[RIT] = k.ritcast;
    // The field has three meanings: 0 picks the test ritual, a negative number picks ritual 0,
    // which must be refused, and a positive one is used as the row number itself.
    const int32_t r = k.r == 0 ? RIT : k.r < 0 ? 0 : k.r;
    EXPECT_EQ(aibadritual(c, r), k.bad);
  }
  // Commander numbers on either side of the table count as a bad ritual, so a caller gets a
  // refusal and not a read outside the table.
  EXPECT_EQ(aibadritual(-1, RIT), 1);
  EXPECT_EQ(aibadritual(comlast + 1, RIT), 1);
  EXPECT_EQ(aibadritualsq(-1, RIT, 5, 5), 1);
}

// The output coordinates give the verdict: a found target is written there, and -1 in both means
// that none fits.
TEST_F(Airituals, Targets) {
  struct tcase {
    const char *name;
    int32_t kind, minstr;
    std::function<void()> setup;
    int32_t x, y;  // the one square that fits; -1 none; -2 any square
  };
  const auto enemyat = [](int32_t x, int32_t y, int32_t p) {
    // Three units of 40 hit points make up the army. The square's army record has to be updated
    // afterwards so that it agrees with the units just placed.
    for (int32_t k = 0; k < 3; k++) sethp(troop(x, y, p), 40);
    updatesqarmy(x, y);
  };
  // The corpse rows show two limits. The square must be seen now, with a known value of 2, and not
  // just remembered. Five corpses of one kind are enough, while 2 and 2 of different kinds are
  // not. Independents and allies are no targets for the enemy army kind.
  const tcase cases[] = {
      {"enemy army", 1, 0, [&] { enemyat(10, 5, 1); }, 10, 5},
      {"enemy army unknown", 1, 0,
       [&] {
         enemyat(10, 5, 1);
         squares[10][5].known[0] = 0;
       },
       -1, -1},
      {"allied army", 1, 0,
       [&] {
         ally(0, 1);
         enemyat(10, 5, 1);
       },
       -1, -1},
      {"independents", 1, 0, [&] { enemyat(10, 5, PL_INDEPENDENTS); }, -1, -1},
      {"enemy army weak", 1, 100000, [&] { enemyat(10, 5, 1); }, -1, -1},
      {"enemy army strong enough", 1, -3, [&] { enemyat(10, 5, 1); }, 10, 5},
      {"corpses by an enemy seen", 2, 0,
       [&] {
         enemyat(10, 5, 1);
         squares[10][5].corpses[0] = 5;
         squares[10][5].known[0] = 2;
       },
       10, 5},
      {"corpses by an enemy remembered", 2, 0,
       [&] {
         enemyat(10, 5, 1);
         squares[10][5].corpses[0] = 5;
       },
       -1, -1},
      {"too few corpses", 2, 0,
       [&] {
         enemyat(10, 5, 1);
         squares[10][5].corpses[0] = 2;
         squares[10][5].corpses[3] = 2;
         squares[10][5].known[0] = 2;
       },
       -1, -1},
      {"anywhere", 0, 0, [] {}, -2, -2},
      {"anywhere strong", 0, 100000, [] {}, -1, -1},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    blankrituals(RITLAST);
    // The strength demand must stay in slot 1, since the row with -3 overwrites its value there
    // once the army exists.
    testritual({}, {{FX_AITARG, k.kind}, {FX_AITARGSTR, k.minstr}});
    const int32_t c = caster(2, 2, 2, {RIT});
    k.setup();
    // -3: exactly the strength of the army at (10, 5).
    if (k.minstr == -3) rittab[RIT].fx[1].value = armystrength(-1, 10, 5, 0);
    seedrnd(99);
    // The value -7 is never an expected answer, so a call that leaves the outputs untouched fails
    // even in the rows that expect -1.
    int32_t tx = -7, ty = -7;
    airitualtarget(c, RIT, &tx, &ty);
    if (k.x == -2) {
      ASSERT_TRUE(onmap(tx, ty));
      // The chosen square is random, so only its plane can be checked, and 0, 2 and 3 are the ones
      // accepted.
      const int32_t plane = getplane(tx, ty);
      EXPECT_TRUE(plane == 0 || plane == 2 || plane == 3) << plane;
    } else {
      EXPECT_EQ(tx, k.x);
      EXPECT_EQ(ty, k.y);
    }
  }
}

// The distance is the longer of the two side lengths: from (5, 5) to (9, 6) it is 4. Ties go to
// the lower y: (9, 6) wins over (8, 9), also 4 away, and (8, 2) over the two forests at y 8.
TEST_F(Airituals, ClosestTerrain) {
  struct tcase {
    const char *name;
    std::vector<std::pair<int32_t, int32_t>> forests;
    std::vector<std::pair<int32_t, int32_t>> unknown;
    int32_t x, y;
    int32_t dist, ox, oy;
  } cases[] = {
      {"here", {{5, 5}, {6, 5}}, {}, 5, 5, 0, 5, 5},
      {"none", {}, {}, 5, 5, AINOTREQ, -1, -1},
      {"nearest by the longer side", {{9, 6}, {8, 9}}, {}, 5, 5, 4, 9, 6},
      {"first of equals", {{8, 8}, {2, 8}, {8, 2}}, {}, 5, 5, 3, 8, 2},
      {"unknown squares do not count", {{6, 6}, {9, 9}}, {{6, 6}}, 5, 5, 4, 9, 9},
      {"the edge rows and columns are not scanned", {{0, 5}, {5, 0}, {5, 11}, {-1, 5}}, {}, 5, 5, AINOTREQ, -1, -1},
      {"just inside the edge", {{1, 1}, {18, 10}}, {}, 5, 5, 4, 1, 1},
  };
  for (const tcase &k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    // Column -1 stands for the last scanned column.
    for (const auto &[x, y] : k.forests) {
      const int32_t col = x < 0 ? scanwidth - 1 : x;
      paint(col, y, 1, 1, FOREST);
      // The square is made known one by one because the last scanned column need not lie in the
      // block the fixture marks. Otherwise the edge row could pass merely because the square was
      // unknown.
      know(0, col, y, 1, 1);
    }
    // This has to follow the loop above, which would mark the same squares as known again.
    for (const auto &[x, y] : k.unknown) squares[x][y].known[0] = 0;
    int32_t ox = -7, oy = -7;
    EXPECT_EQ(closesttreq(FOREST, k.x, k.y, 0, &ox, &oy), k.dist);
    EXPECT_EQ(ox, k.ox);
    EXPECT_EQ(oy, k.oy);
    // Both output pointers may be null when only the distance is wanted, and the distance must not
    // change because of it.
    EXPECT_EQ(closesttreq(FOREST, k.x, k.y, 0, nullptr, nullptr), k.dist);
  }
  // Another player's knowledge is its own.
  paint(9, 9, 1, 1, FOREST);
  // The world of the last row is still standing, with forests at (1, 1) and (18, 10) as well.
  // Player 1 knows none of them, so the search finds nothing.
  EXPECT_EQ(closesttreq(FOREST, 5, 5, 1, nullptr, nullptr), AINOTREQ);
  know(1, 9, 9, 1, 1);
  // Once player 1 knows (9, 9) the distance is 4 from (5, 5). The forest at (1, 1) is just as near
  // but stays unknown to that player.
  EXPECT_EQ(closesttreq(FOREST, 5, 5, 1, nullptr, nullptr), 4);
}
