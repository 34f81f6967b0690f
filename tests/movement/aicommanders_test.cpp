// The computer player's commanders: which commanders are planned and how
// often, the plan chosen by score, the ends of the march, planning the same
// commander again, the item pass, the spell refresh and the items used, and
// the same lines for the same seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "aiworld.h"
#include "classes/players.h"
#include "magic/scrolls.h"
#include "movement/aicommanders.h"
#include "movement/aiturn.h"
#include "movement/complan.h"
#include "movement/pathfind.h"
#include "movement/stepsafety.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Aicommanders = aiworld;

namespace {

// These are terrain numbers handed to paint(). A test paints its special square after
// ownveltmark() has set up the plain around it.
constexpr int16_t CITADEL = 23, TRADINGPOST = 74, PORT = 79;
constexpr int32_t FX_BURNFOREST = fxid("burnforest");
constexpr int32_t FX_AIGOLDRALLY = fxid("aigoldrally");
// The item number that makeitem() fills for the item test, and the value then looked for in the
// commander's item slot.
constexpr int32_t POTION = 7;

// A commander of player p on (x, y) with a name of its own, moving as given.
int32_t named(const char *name, int32_t x, int32_t y, uint64_t move = 0, int32_t p = 0) {
  // mover() returns the commander's number, not its unit's; own(c) leads from there to the unit.
  // The name is cut to the size of the field. Giving each commander a different name is what lets
  // a test pick its lines out of a log shared by several commanders.
  const int32_t c = mover(x, y, move, p);
  snprintf(comtab[c].name, sizeof comtab[c].name, "%s", name);
  return c;
}

// Sets the commander exploring toward (x, y), a square its player has not
// explored; such a plan carries on without a new search while its way is short.
void exploring(int32_t c, int32_t x, int32_t y) {
  // The plan is written straight into the planner's tables, so the commander has to exist already.
  complan[c][PLAN_KIND] = PLAN_EXPLORE;
  comexplorex[c] = static_cast<int16_t>(x);
  comexplorey[c] = static_cast<int16_t>(y);
  // The owner is read from the commander's own unit, so this works for either player. Call it
  // after know() or ownveltmark(), which would mark the square as known again and leave the plan
  // with an explored target.
  squares[x][y].known[unittab[own(c)].owner] = 0;
}

// The whole of Veltmark known to and owned by player p: nothing there to
// conquer or explore.
void ownveltmark(int32_t p) {
  // Veltmark is the block of 20 by 12 squares at the map's origin. Tests that want a foreign or
  // unexplored square in it must change that square after this call.
  know(p, 0, 0, 20, 12);
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++) squares[x][y].owner = static_cast<int16_t>(p);
}

// Runs one whole pass over the commanders of player p and returns what it logged. The pass works
// on the real tables, so positions, plans and counters can be checked afterwards.
std::string movelog(int32_t p) {
  return logof(2, [p] { moveallcomputercommanders(p); });
}

// Matches anywhere in the log, even inside a longer line. Where the end of a line matters, the
// callers put the newline into the text they look for.
bool has(const std::string &log, const std::string &line) { return log.find(line) != std::string::npos; }

// Counts the places where the text starts. The search resumes one character after the last hit, so
// overlapping matches count too: "aa" occurs twice in "aaa". The text must not be empty.
int32_t count(const std::string &log, const std::string &line) {
  int32_t n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) n++;
  return n;
}

// Just the head of the planning line. The log carries on with further figures, such as ", coms
// 10", which most tests leave open by matching this part alone.
std::string plans(int32_t c) { return std::string("ailog_move: Make new plans for ") + fullcomname(c); }

// The log without the lines of the consistency checkpoints.
std::string withoutchecks(const std::string &log) {
  // Goes through the log line by line and copies the lines that do not start with the checkpoint
  // mark, so that the remainder can be compared as a whole.
  std::string out;
  size_t from = 0;
  while (from < log.size()) {
    size_t end = log.find('\n', from);
    // Moves the end past the newline, so that a kept line keeps its line break. A last line
    // without one ends at the end of the log, which also ends the loop.
    end = end == std::string::npos ? log.size() : end + 1;
    if (log.compare(from, 4, "bc [") != 0) out += log.substr(from, end - from);
    from = end;
  }
  return out;
}

// Looks at the commander's own unit; followers may stand elsewhere without changing the answer.
bool at(int32_t c, int32_t x, int32_t y) { return unittab[own(c)].x == x && unittab[own(c)].y == y; }

}  // namespace

// Each case puts one commander that must be passed over next to an ordinary leader of player 0.
// The leader's log line shows that the pass did reach the commanders, so the silence about the
// other one means something.
TEST_F(Aicommanders, OnlyThePlayersOwnLeadersArePlanned) {
  // Bits for the traits that movement flags cannot express; they are applied once both commanders
  // exist.
  enum : uint32_t { FOLLOWS = 1, BOOSTER = 2, OTHERPLAYER = 4 };
  struct skipcase {
    const char *what;
    uint64_t move;
    uint32_t how;
    const char *line;  // logged for it instead of a plan, or nullptr
  };
  const skipcase cases[] = {
      {"a commander following another", 0, FOLLOWS, nullptr},
      {"a stupid one", MV_STUPID, 0, nullptr},
      {"a loner", MV_LONER, 0, nullptr},
      {"one of the stupid group", bit(62), 0, nullptr},
      {"a spawn booster", 0, BOOSTER, "spawnboosting"},
      {"another player's", 0, OTHERPLAYER, nullptr},
  };
  for (const skipcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    const int32_t c = named("Skipped", 2, 5, k.move, (k.how & OTHERPLAYER) ? 1 : 0);
    // A plan ready to be carried on: if the commander were planned by mistake, it would march off
    // toward (5, 5), and the checks on its place and plan below would fail.
    exploring(c, 5, 5);
    // A leader of player 0 that cannot move this month.
    const int32_t leader = named("Leader", 2, 5);
    // All three action points are spent, so the leader is visited and dismissed with "apleft 0"
    // without moving or planning.
    unittab[own(leader)].apused = 3;
    if (k.how & FOLLOWS) setunitfol(own(c), leader);
    if (k.how & BOOSTER) comtab[c].plannedrit = PLANNEDRIT_BOOSTER;
    const std::string log = movelog(0);
    EXPECT_FALSE(has(log, plans(c))) << log;
    EXPECT_FALSE(has(log, "computerspec Skipped")) << log;
    EXPECT_TRUE(has(log, std::string("ailog_move: ") + fullcomname(leader) + " may not spec, next (apleft 0)"));
    if (k.line) {
      EXPECT_TRUE(has(log, std::string("ailog_move: ") + fullcomname(c) + " " + k.line)) << log;
    }
    // The skipped commander is untouched: same square, same plan and target, and no planning
    // counted.
    EXPECT_TRUE(at(c, 2, 5));
    EXPECT_EQ(complan[c][PLAN_KIND], PLAN_EXPLORE);
    EXPECT_EQ(comexplorex[c], 5);
    EXPECT_EQ(compasses(c), 0);
  }
}

// A stationary commander spends no action points, so running out of them cannot end its planning;
// the limit of four does. With one point left it is still planned four times, with none left not
// at all.
TEST_F(Aicommanders, AStationaryCommanderIsPlannedFourTimesAtMost) {
  struct stillcase {
    const char *what;
    // Points already used out of three: 2 leaves one, 3 leaves none.
    int16_t apused;
    int32_t plannings;
  };
  const stillcase cases[] = {
      {"with its action points", 0, 4},
      {"with one action point", 2, 4},
      {"without action points", 3, 0},
  };
  for (const stillcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    ownveltmark(0);
    const int32_t c = named("Rooted", 4, 4, MV_STATIONARY);
    unittab[own(c)].apused = k.apused;
    // A count left from an earlier turn does not hold the commander back.
    compasses(c) = 4;
    const std::string log = movelog(0);
    const std::string name = fullcomname(c);
    EXPECT_EQ(count(log, "ailog_move: " + name + " is stationary, no move plans"), k.plannings) << log;
    // The limit is reported once, after the fourth planning; a commander without points gets the
    // other message instead and never reaches the limit.
    EXPECT_EQ(count(log, "ailog_move: " + name + " has moved too many times, next"), k.plannings == 4 ? 1 : 0);
    EXPECT_EQ(count(log, "ailog_move: " + name + " may not spec, next (apleft 0)"), k.plannings == 0 ? 1 : 0);
    EXPECT_FALSE(has(log, plans(c)));
    EXPECT_EQ(compasses(c), k.plannings);
  }
}

// With all of Veltmark owned and known there is nothing to score, so what happens depends on the
// plan left from before. An exploration of another square is still marched to its end; the other
// plans give way to a rest.
TEST_F(Aicommanders, ACommanderWithNothingToDoRests) {
  struct restcase {
    const char *what;
    int16_t plan;
    // The commander stands on (4, 4), so 4 aims at its own square and 6 at a square two diagonal
    // steps away.
    int16_t target;  // the square (target, target)
    bool rests;
  };
  const restcase cases[] = {
      {"no plan", PLAN_REST, 6, true},
      {"a plan to go somewhere", PLAN_GOTO, 6, true},
      // An exploration nothing beats keeps its target, though explored meanwhile.
      {"an exploration", PLAN_EXPLORE, 6, false},
      {"an exploration of its own square", PLAN_EXPLORE, 4, true},
  };
  for (const restcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    ownveltmark(0);
    const int32_t c = named("Idle", 4, 4);
    complan[c][PLAN_KIND] = k.plan;
    comexplorex[c] = comexplorey[c] = k.target;
    const std::string log = movelog(0);
    EXPECT_TRUE(has(log, plans(c) + ", coms 10\n")) << log;
    // The first planning rests or marches; an arrival rests in the next.
    const size_t rest = log.find("ailog_move:   resting\n"), march = log.find("moveit");
    EXPECT_NE(rest, std::string::npos) << log;
    EXPECT_EQ(rest < march, k.rests) << log;
    EXPECT_TRUE(has(log, "ailog_move:   new farexploration to -1,-1 (score 0) dist -999\n")) << log;
    // The march to (6, 6) takes two of the three points. The point left over allows a second
    // planning, which finds nothing and rests.
    EXPECT_EQ(compasses(c), k.rests ? 1 : 2);
    if (k.rests) {
      EXPECT_FALSE(has(log, "moveit"));
      EXPECT_TRUE(at(c, 4, 4));
      EXPECT_EQ(complan[c][PLAN_KIND], PLAN_REST);
      // An exploration that has reached its own square keeps that square as its target, while the
      // other two plans have their targets cleared to -1.
      EXPECT_EQ(comexplorex[c], k.plan == PLAN_EXPLORE ? 4 : -1);
    } else {
      EXPECT_TRUE(at(c, 6, 6)) << log;
      EXPECT_EQ(comlasttargx(c), 6);
    }
  }
}

// Sets up one or two attractions for a commander on (2, 5) and checks both the scorer's log line
// and the plan kept in the tables. The two mixed cases differ only in the health of the troops,
// 100 against 12, which is enough to turn the choice from the troops to the trading post.
TEST_F(Aicommanders, ThePlanWithTheBestScoreIsFollowed) {
  enum : uint32_t { TROOPS = 1, WEAKTROOPS = 2, POST = 4, UNKNOWN = 8 };
  struct plancase {
    const char *what;
    uint32_t how;
    int16_t plan;
    int32_t tx, ty;    // the target; -1: unexplored squares
    const char *line;  // the scorer's line of the winner
  };
  const plancase cases[] = {
      {"troops to rally", TROOPS, PLAN_GOTO, 9, 3, "ailog_move:   rally at dist"},
      {"a trading post to take", POST, PLAN_GOTO, 9, 7, "ailog_move:   conquer Trading Post"},
      {"strong troops before a trading post", TROOPS | POST, PLAN_GOTO, 9, 3, "ailog_move:   rally at dist"},
      {"a trading post before weak troops", WEAKTROOPS | POST, PLAN_GOTO, 9, 7, "ailog_move:   conquer Trading Post"},
      {"nothing known", UNKNOWN, PLAN_EXPLORE, -1, -1, "ailog_move:   new exploration to"},
  };
  for (const plancase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    if (!(k.how & UNKNOWN)) ownveltmark(0);
    const int32_t c = named("Planner", 2, 5);
    if (k.how & (TROOPS | WEAKTROOPS)) {
      // The four units get their health before updatesqarmy() runs, so that the square's army
      // figures are worked out from the final values.
      for (int32_t n = 0; n < 4; n++) sethp(troop(9, 3, 0), (k.how & TROOPS) ? 100 : 12);
      updatesqarmy(9, 3);
    }
    if (k.how & POST) {
      paint(9, 7, 1, 1, TRADINGPOST);
      // ownveltmark() gave this square to player 0 too. It has to change hands afterwards, or
      // there would be nothing to conquer.
      squares[9][7].owner = PL_INDEPENDENTS;
    }
    const std::string log = movelog(0);
    EXPECT_TRUE(has(log, k.line)) << log;
    // Exploring is weighed only when nothing scores 50, far away only below 10.
    EXPECT_EQ(has(log, "ailog_move:   exploration for"), k.plan == PLAN_EXPLORE) << log;
    EXPECT_FALSE(has(log, "farexploration")) << log;
    // Explorations nearby end within the turn and make way for the next.
    if (k.tx >= 0) {
      EXPECT_EQ(complan[c][PLAN_KIND], k.plan) << log;
      EXPECT_EQ(compasses(c), 1);
      EXPECT_EQ(comlasttargx(c), k.tx);
      EXPECT_EQ(comlasttargy(c), k.ty);
      EXPECT_EQ(comexplorex[c], comlasttargx(c));
      EXPECT_EQ(comexplorey[c], comlasttargy(c));
    }
    // Three points of plain: three steps toward the target, the last one
    // taken from the square recorded.
    EXPECT_EQ(unittab[own(c)].apused, 3);
    EXPECT_EQ(count(log, "ailog_move:   moved from Plain to Plain"), 3) << log;
    const int32_t fx = comstepfromx(c), fy = comstepfromy(c);
    // The larger of the two coordinate differences is the distance in steps with diagonals
    // allowed. It is 1 when the recorded square is the one just before the commander's present
    // place.
    EXPECT_EQ(std::max(std::abs(fx - unittab[own(c)].x), std::abs(fy - unittab[own(c)].y)), 1);
  }
}

// The rival's square is three steps of plain from the striker, exactly its three action points, so
// an attack that is chosen also arrives within the turn. Two units of 100 face either two of 30,
// 200 against 60, or two of 100.
TEST_F(Aicommanders, AStrongerArmyMarchesOnARivalsSquare) {
  struct rivalcase {
    const char *what;
    int16_t rivalhp;  // of each of the rival's two units
    bool attacks;
  };
  const rivalcase cases[] = {
      {"a rival a third as strong", 30, true},
      {"a rival as strong", 100, false},
  };
  for (const rivalcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    ownveltmark(0);
    // Player 1 counts as a computer player for the length of this test; the line after the loop
    // sets the controller back.
    controller[1] = CTRL_AI;
    paint(9, 5, 1, 1, TRADINGPOST);
    squares[9][5].owner = 1;
    squares[9][5].laststr[0] = -1;
    const int32_t c = named("Striker", 6, 5);
    sethp(own(c), 100);
    sethp(follower(c, 0), 100);
    for (int32_t n = 0; n < 2; n++) sethp(troop(9, 5, 1), k.rivalhp);
    // Needed after the health is set, as the strength of the rival's army on the square depends on
    // it.
    updatesqarmy(9, 5);
    const std::string log = movelog(0);
    EXPECT_EQ(has(log, "(loc 9,5)\n"), k.attacks) << log;
    // Stepping onto the rival's army leaves a battle for the battle engine.
    EXPECT_EQ(squnits[9][5] < 0, k.attacks) << log;
    EXPECT_EQ(at(c, 9, 5), k.attacks);
    if (k.attacks) {
      // The battle's attacker is recorded as a player number, here player 0.
      EXPECT_EQ(squares[9][5].attacker, 0);
    }
  }
  controller[1] = CTRL_NONE;
}

// Gives the commander an exploration whose first step fails, each time for a different reason: the
// step is judged dangerous, the move itself is refused, or no way is found any more. In each case
// it stays on (2, 5), its plan turns to rest, and it is not planned a second time although its
// points are unspent.
TEST_F(Aicommanders, TheMarchEndsWhereTheStepCannotBeTaken) {
  enum endkind { DANGER, REFUSED, NOWAY };
  struct endcase {
    const char *what;
    endkind kind;
    const char *line;
    int32_t moves;  // steps taken before the end
  };
  const endcase cases[] = {
      {"a forest the army would set alight", DANGER, "ailog_move: aborted dangerous move\n", 0},
      {"a portal to a square the player does not know", REFUSED, "ailog_move: computer is trying to cheat: -9\n", 0},
      {"a sea the troops picked up cannot cross", NOWAY, "ailog_move:   moveit (", 0},
  };
  for (const endcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    int32_t c = -1, tx = 6, ty = 5;
    if (k.kind == DANGER) {
      // The strip fills column 3 over all twelve rows. A step changes the column by at most one,
      // so there is no way east on Veltmark that avoids it; the sea below works the same way.
      paint(3, 0, 1, 12, TERR_FOREST);
      c = named("Burner", 2, 5);
      setmonability(unittab[own(c)].mnr, FX_BURNFOREST, 100);
    } else if (k.kind == REFUSED) {
      const int32_t ex = planex(PLANE_HADES) + 2;
      c = named("Gatewalker", 2, 5);
      // Two squares with the same portal number form a pair. The target lies one square beyond the
      // far end, so the way leads through the portal, and the player has not explored the square
      // where it comes out.
      squares[2][5].portal = 1;
      squares[ex][2].portal = 1;
      tx = ex + 1;
      ty = 2;
    } else {
      paint(3, 0, 1, 12, TERR_SEA);
      // The commander could fly over the sea by itself, but the two units on its square cannot.
      // Once it has picked them up, the army has to move as they do and the target is out of
      // reach.
      c = named("Flyer", 2, 5, MV_FLYING);
      troop(2, 5, 0);
      troop(2, 5, 0);
      updatesqarmy(2, 5);
    }
    // Comes last, after the commander and the ground are in place, because it marks the target as
    // unexplored for the commander's player.
    exploring(c, tx, ty);
    const std::string log = movelog(0);
    EXPECT_TRUE(has(log, k.line)) << log;
    if (k.kind == NOWAY) {
      // The "moveit" line is logged for marches in general; the negative distance is what shows
      // that no way was found.
      EXPECT_TRUE(has(log, ") dist -")) << log;
    }
    EXPECT_TRUE(at(c, 2, 5));
    EXPECT_EQ(complan[c][PLAN_KIND], PLAN_REST);
    // The target is remembered even though the march failed, so later code can tell where the
    // commander was heading.
    EXPECT_EQ(comlasttargx(c), tx);
    EXPECT_EQ(comlasttargy(c), ty);
    EXPECT_EQ(compasses(c), 1);
    EXPECT_FALSE(has(log, "run same com again"));
    // A step that was tried and failed still records the square it started from. Without a way no
    // step is tried, so nothing is expected of the record then.
    if (k.kind != NOWAY) {
      EXPECT_EQ(comstepfromx(c), 2);
      EXPECT_EQ(comstepfromy(c), 5);
    }
  }
}

// A step costs one of three points: after one step two are left and the commander is planned
// again, after three none are. A gold rallier that ends on a citadel stays there despite the
// points left, though neither the ability nor the citadel alone holds it back.
TEST_F(Aicommanders, ACommanderThatArrivesWithPointsLeftIsPlannedAgain) {
  enum : uint32_t { GOLDRALLY = 1, ONCITADEL = 2, FAR = 4 };
  struct againcase {
    const char *what;
    uint32_t how;
    bool again;
  };
  const againcase cases[] = {
      {"one step away", 0, true},
      {"on a citadel", ONCITADEL, true},
      {"a gold rallier on plain", GOLDRALLY, true},
      {"a gold rallier on a citadel", GOLDRALLY | ONCITADEL, false},
      {"three steps away", FAR, false},
  };
  for (const againcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    ownveltmark(0);
    // From (2, 5), column 3 is one step away and column 5 is three.
    const int32_t tx = (k.how & FAR) ? 5 : 3;
    if (k.how & ONCITADEL) paint(tx, 5, 1, 1, CITADEL);
    const int32_t c = named("Arriver", 2, 5);
    // The ability belongs to the monster type, not to the single unit, so other units of the same
    // type would have it as well.
    if (k.how & GOLDRALLY) setmonability(unittab[own(c)].mnr, FX_AIGOLDRALLY, 1);
    exploring(c, tx, 5);
    const std::string log = movelog(0);
    EXPECT_TRUE(at(c, tx, 5)) << log;
    EXPECT_EQ(comlasttargx(c), tx);
    EXPECT_EQ(count(log, "ailog_move:   run same com again\n"), k.again ? 1 : 0) << log;
    EXPECT_EQ(count(log, plans(c)), k.again ? 2 : 1);
    EXPECT_EQ(compasses(c), k.again ? 2 : 1);
    // The plan ends at rest either way: by the arrival itself when the points are gone, or by the
    // second planning, which finds nothing to do.
    EXPECT_EQ(complan[c][PLAN_KIND], PLAN_REST);
  }
}

// A player can own units without having a commander. The parts of the turn that do not depend on
// commanders must still run, and the log is compared whole to show that nothing else does.
TEST_F(Aicommanders, WithoutCommandersOnlyTheItemPassAndTheSpellsRun) {
  const int32_t a = troop(5, 5, 0), b = troop(5, 5, 0), other = troop(8, 8, 1), dead = troop(9, 9, 0);
  updatesqarmy(5, 5);
  updatesqarmy(8, 8);
  unittab[dead].hp = 0;
  // The 5 is a marker in the first spell slot: where it survives, the refresh left the unit alone.
  for (int32_t u : {a, b, other, dead}) unittab[u].memspells[0] = 5;
  playertab[0].res[RES_GOLD] = 321;
  // Zeroed so that the values of 3 at the end can only come from this pass.
  maxseas = maxskys = 0;
  // Two units of player 0 share a square: the item pass handles it with this seed.
  ASSERT_NE(seedwhere([] { return rnd(100) < 25; }), 0u);
  const std::string log = withoutchecks(movelog(0));
  EXPECT_EQ(log,
            "----- moveallcomputercommanders 0 -----\n"
            "ai: redistributing at 5,5\n"
            "ailog_move: ----- Run all commanders ----- (gold 321)\n");
  // Units that know no spells memorise none; other players' and dead units
  // keep what they had.
  EXPECT_EQ(unittab[a].memspells[0], -1);
  EXPECT_EQ(unittab[b].memspells[0], -1);
  EXPECT_EQ(unittab[other].memspells[0], 5);
  EXPECT_EQ(unittab[dead].memspells[0], 5);
  EXPECT_EQ(maxseas, 3);
  EXPECT_EQ(maxskys, 3);
}

// The same potion in the same slot is drunk or kept depending on the commander's state alone.
// Nothing else on the map asks for attention.
TEST_F(Aicommanders, ACommanderUsesTheItemsWorthUsingNow) {
  struct itemcase {
    const char *what;
    uint64_t status;
    bool used;
  };
  const itemcase cases[] = {
      {"a cure for a blind commander", UST_BLIND, true},
      {"a cure for a healthy commander", 0, false},
  };
  for (const itemcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    ownveltmark(0);
    makeitem(POTION, {{FX_CONSUMABLE, 1}, {FX_CUREAFF, 100}});
    // The item number must lie within the used part of the item table. The bound is raised where
    // needed and never lowered.
    if (itemlast < POTION) itemlast = POTION;
    const int32_t c = named("Drinker", 4, 4);
    unittab[own(c)].items[3] = POTION;
    unittab[own(c)].flags |= k.status;
    movelog(0);
    // A used consumable leaves its slot empty, which is -1. The check after it holds in both
    // cases: the blindness is cured, or was never there.
    EXPECT_EQ(unittab[own(c)].items[3], k.used ? -1 : POTION);
    EXPECT_EQ(unittab[own(c)].flags & UST_BLIND, 0u);
  }
}

// The ship starts without a leader. In a port the commander takes it over and becomes ship crew;
// on plain the same two units on one square stay apart.
TEST_F(Aicommanders, ACommanderInAPortWithBoatsBecomesTheirCaptain) {
  struct portcase {
    const char *what;
    int16_t terrain;
    bool captain;
  };
  const portcase cases[] = {
      {"in a port", PORT, true},
      {"on plain", TERR_PLAIN, false},
  };
  for (const portcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    waysure = 1;
    ownveltmark(0);
    paint(4, 4, 1, 1, k.terrain);
    const int32_t c = named("Sailor", 4, 4);
    const int32_t ship = troop(4, 4, 0, MV_WATER);
    // This value of 3 is the "boats 3" expected in the log line.
    setmonability(unittab[ship].mnr, FX_TRANSPORT, 3);
    updatesqarmy(4, 4);
    // Gives the commander a short march, so that the rally on the way, which a captain leaves out,
    // has an occasion to happen.
    exploring(c, 5, 4);
    const std::string log = movelog(0);
    const std::string name = fullcomname(c);
    EXPECT_EQ(has(log, "aiship: " + name + " is a captain, boats 3, sailors 1\n"), k.captain) << log;
    EXPECT_EQ((unittab[own(c)].flags & UST_SHIPCREW) != 0, k.captain);
    // A unit's fol holds the number of the commander it follows, or -1 for none.
    EXPECT_EQ(unittab[ship].fol, k.captain ? c : -1);
    // A captain's crew is its fleet: it rallies nobody on the way.
    EXPECT_EQ(has(log, "ailog: " + name + " is a sailor, no rally (ship)\n"), k.captain) << log;
  }
}

// Builds a class with at most one parameter, gives it to player 0 and reads the interests that the
// pass derives from it. Fungus takes the parameter's value as it is; the iron reserve becomes a
// yes or no, with 40 still a no and 41 a yes.
TEST_F(Aicommanders, ThePlayersInterestsComeFromItsClass) {
  struct interestcase {
    const char *what;
    int32_t param;
    int32_t value;
    int32_t fungus, ironlover;
  };
  const interestcase cases[] = {
      {"no parameters", 0, 0, 0, 0},
      {"fungus worth 30", 212, 30, 30, 0},
      {"an iron reserve of 41", 205, 41, 0, 1},
      {"an iron reserve of 40", 205, 40, 0, 0},
  };
  for (const interestcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    // The case without parameters needs an empty list, not an entry with number 0.
    if (k.param) fixtureclass(150, "Testers", {{k.param, k.value}});
    else fixtureclass(150, "Testers", {});
    playerclass[0] = 150;
    movelog(0);
    EXPECT_EQ(aiinterest.fungus, k.fungus);
    EXPECT_EQ(aiinterest.ironlover, k.ironlover);
    EXPECT_EQ(aiinterest.sacrifices, 0);
    EXPECT_EQ(aiinterest.gems, 0);
  }
}

namespace {

// Two computer players' armies on Veltmark, a few turns of their commanders
// from a seed: every log line and the state the moves leave.
std::string turnsfrom(uint32_t seed) {
  // The seed is set before anything is placed, so draws made during the setup repeat as well. The
  // caller has to supply a fresh world each time, because the armies are added to whatever is
  // there.
  seedrnd(seed);
  // Player 0 knows columns 0 to 7 and player 1 columns 12 to 19. The four columns between them,
  // with the trading post and the citadel, are open to exploration by both.
  know(0, 0, 0, 8, 12);
  know(1, 12, 0, 8, 12);
  for (int32_t x = 0; x < 8; x++)
    for (int32_t y = 0; y < 12; y++) squares[x][y].owner = 0;
  paint(10, 4, 1, 1, TRADINGPOST);
  paint(9, 9, 1, 1, CITADEL);
  const int32_t a = named("Ana", 2, 3), b = named("Bo", 3, 8), z = named("Zed", 16, 6, 0, 1);
  for (int32_t n = 0; n < 3; n++) sethp(troop(5, 2, 0), 40);
  updatesqarmy(5, 2);
  follower(z, 0);
  std::string out;
  for (int32_t turn = 0; turn < 4; turn++) {
    for (int32_t p = 0; p < 2; p++) out += movelog(p);
    // No month passes here, so the action points are given back by hand; otherwise the later turns
    // would find the commanders without points. unitlast is itself a valid index.
    for (int32_t u = 0; u <= unitlast; u++) unittab[u].apused = 0;
  }
  char state[200];
  for (int32_t c : {a, b, z}) {
    snprintf(state, sizeof state, "%d at %d,%d plan %d %d,%d from %d,%d\n", c, unittab[own(c)].x,
             unittab[own(c)].y, complan[c][PLAN_KIND], comexplorex[c], comexplorey[c], comstepfromx(c),
             comstepfromy(c));
    out += state;
  }
  // Units without a commander are listed too, so a difference in who was rallied shows even where
  // the log lines agree.
  for (int32_t u = 0; u <= unitlast; u++) {
    snprintf(state, sizeof state, "u%d %d,%d fol %d\n", u, unittab[u].x, unittab[u].y, unittab[u].fol);
    out += state;
  }
  return out;
}

}  // namespace

// Plays the same four turns twice from equal worlds and compares the results as one text. Any
// state that leaks from the first run into the second, or any draw outside the seeded generator
// that affects a move, would show up as a difference.
TEST_F(Aicommanders, TheSameSeedGivesTheSameLines) {
  const std::string first = turnsfrom(4242);
  fresh();
  const std::string second = turnsfrom(4242);
  EXPECT_EQ(first, second);
  // Two empty logs would be equal as well, so these two checks make sure that commanders were
  // planned and did move.
  EXPECT_TRUE(has(first, "ailog_move:   moved from")) << first;
  EXPECT_TRUE(has(first, "ailog_move: Make new plans for Ana")) << first;
}
