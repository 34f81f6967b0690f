// Where battle units go in their move of the round, and the counts and
// searches the decisions read.
#include "battle/advance.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "battle/hiteffects.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

using Advance = movefield;

// Makes a unit of the template for the player, puts its anchor on the cell and returns its number.
// The setups below end with this call for the mover, so that its number is what they hand back.
int32_t at(int32_t player, int32_t mnr, int32_t col, int32_t row) { return stand(soldier(player, mnr), col, row); }

// Marks cells as rock, which the movers below can't enter. Cases use it to close every way but the
// one whose choice they want to see.
void rocks(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
  for (const auto &c : cells) flag(c.first, c.second, BSQ_ROCK);
}

// One move and what must come of it. A wanted draw is the size of the draw and the lowest and
// highest result accepted, so {100, 50, 99} asks for a draw out of 100 that lands in the upper
// half. The cell reached is written as "col,row", or "off" when the unit no longer stands on the
// grid. Lines must appear in the debug log and absent ones must not; check gets the mover's number
// for whatever the log can't show.
struct movecase {
  const char *what;
  std::function<int32_t()> setup;  // the mover
  std::vector<drawwant> draws;     // none: the draws do not matter
  int32_t hold;
  const char *reached;
  std::vector<const char *> lines = {};
  std::vector<const char *> absent = {};
  std::function<void(int32_t)> check = nullptr;
};

// Plays each case on a fresh field of 40 columns. The battle globals are reset before the setup
// runs, so a setup may write batround or batambush itself and have the move see them. The log is
// added to each failed expectation, since it tells which branch was taken.
void runcases(const std::vector<movecase> &cases) {
  for (const movecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batround = 0;
    batambush = 0;
    // countranks clears the targets in the first round only, and the round here is 0, so a target
    // left by an earlier case would otherwise steer this one.
    std::fill(battarget, battarget + MAXUNITS, -1);
    // Numbering starts again at 0, which the expected lines rely on: with the enemy made first it
    // is unit 0 and the mover is unit 1, as in "Test Footman(1)".
    unitlast = -1;
    const int32_t u = c.setup();
    // Must follow the setup, as it counts the units that stand there, and the choice to advance
    // reads those counts. The draws are scripted only after it, right before the move, so that the
    // move is what uses them up.
    countranks();
    if (!c.draws.empty()) scriptdraws(c.draws);
    const std::string log = logof([&] { advanceunit(u, c.hold); });
    EXPECT_EQ(where(u), c.reached) << log;
    for (const char *l : c.lines) EXPECT_NE(log.find(l), std::string::npos) << l << "\n" << log;
    for (const char *l : c.absent) EXPECT_EQ(log.find(l), std::string::npos) << l << "\n" << log;
    if (c.check) c.check(u);
    batround = 0;
  }
}

// Uses the same cells and draws as the teleporter case in the big table below, which ends on
// 29,10. Here the unit must end on 6,10, one step from 5,10, so what differs is that the
// teleporting comes from an item and not from the unit's own kind.
TEST_F(Advance, OnlyATeleportingKindTeleports) {
  // The draws that land a front-rank teleporter beside its enemy leave a
  // footman whose item teleports on the map to walk.
  constexpr int32_t GIFT = 1;
  // The item table is global, so the entry is copied before the change and put back once the case
  // has run; otherwise later tests would find item 1 teleporting.
  const itemdef saved = itemtab[GIFT];
  itemtab[GIFT].move = MV_TELEPORT;
  runcases({{"a footman carrying a teleporting item walks",
             [] {
               at(1, FOOTMAN, 30, 10);
               const int32_t u = at(0, FOOTMAN, 5, 10);
               unittab[u].items[0] = GIFT;
               return u;
             },
             {{100, 10, 99}, {1, 0, 0}, {3, 0, 0}, {3, 1, 1}},
             0,
             "6,10",
             {"  advance dir 1,0"},
             {"fightmove to 29,10"}}});
  itemtab[GIFT] = saved;
}

// Targets are kept per unit number, apart from the unit itself, so a reused number could bring
// along the old unit's target. The test frees a slot, fills it again and reads the target.
TEST_F(Advance, AUnitMadeInAFallenUnitsSlotHasNoFixedTarget) {
  // A summoned unit that fell mid-battle leaves its slot to the next unit
  // made, and its fixed target must not pass on with the slot.
  installbattlemoves();
  emptyfield(40);
  unitlast = -1;
  const int32_t foe = stand(soldier(1, FOOTMAN), 30, 5);
  const int32_t summoned = newunit(BATX, BATY, 0, FOL_NONE, FOOTMAN);
  unittab[summoned].flags |= UST_TEMPORARY;
  stand(summoned, 5, 5);
  battarget[summoned] = foe;
  // The unit leaves the grid before it is killed, so no cell still names the slot when the next
  // unit takes it over.
  removefrombattlefield(summoned);
  killunit(summoned);
  const int32_t next = newunit(BATX, BATY, 0, FOL_NONE, SPEARMAN);
  // Without the reuse of the slot the next check would prove nothing, as a fresh slot would have
  // no target anyway; hence an ASSERT that stops the test here.
  ASSERT_EQ(next, summoned);
  EXPECT_EQ(battarget[next], -1);
  // The unit still holding its slot keeps its target.
  battarget[foe] = next;
  // Making one more unit must clear only the target of the slot it takes, not those of units still
  // in the fight.
  newunit(BATX, BATY, 0, FOL_NONE, SPEARMAN);
  EXPECT_EQ(battarget[foe], next);
}

// Walks through advanceunit one outcome at a time. The lambdas below don't place anything
// themselves: each returns a setup that runcases calls later, after it has emptied the field and
// reset the globals.
TEST_F(Advance, EveryBranchOfTheMove) {
  // Enemy and mover share a row with twenty columns between them, so with nothing in its way the
  // mover goes from 10,10 to 11,10. A flag that holds it back or sends it elsewhere shows at once
  // in the cell reached.
  const auto footman = [](uint64_t flags) {
    return [flags] {
      at(1, FOOTMAN, 30, 10);
      const int32_t u = at(0, FOOTMAN, 10, 10);
      unittab[u].flags |= flags;
      return u;
    };
  };
  // With no enemy on the field there is nothing to advance on, which leaves flight and the random
  // step. That step makes two draws of 3, column then row, each less 1: 1 and 2 mean 0,+1, so
  // 10,10 becomes 10,11. For an attacker a first column draw of 0, a step back, is drawn once
  // more, which is why its case scripts three draws and the defender's two.
  const auto lone = [](int32_t owner, int32_t col, int32_t row, uint64_t flags) {
    return [=] {
      const int32_t u = at(owner, FOOTMAN, col, row);
      unittab[u].flags |= flags;
      return u;
    };
  };
  // An ambushed side flees to the nearer long edge instead of back along its columns: from row 5
  // it goes up to 4, from row 12 down to 13, and from row 0 off the field. The flag is set inside
  // the setup because runcases clears it just before.
  const auto ambush = [](int32_t row) {
    return [row] {
      batambush = 1;
      const int32_t u = at(0, FOOTMAN, 10, row);
      unittab[u].flags |= UST_PANICKED;
      return u;
    };
  };
  // The unit is made but never stood on a cell; its x holds the burrow code instead of the battle
  // square. That is why staying under is reported as "off", and why surfacing is checked by x
  // being BATX again.
  const auto burrowed = [](int32_t code) {
    return [code] {
      at(1, FOOTMAN, 30, 10);
      const int32_t u = soldier(0, DIGGER);
      unittab[u].x = code;
      return u;
    };
  };
  // The column of the enemy and the round decide together. With the enemy at 14 the archer waits
  // in round 0 but goes forward in round 60, and with the enemy at 30 it goes forward in round 0
  // already.
  const auto archer = [](int32_t enemycol, int32_t round) {
    return [=] {
      batround = round;
      at(1, FOOTMAN, enemycol, 10);
      return at(0, ARCHER, 10, 10);
    };
  };
  // The archer is a defender on a covered cell with hold set to 1. It may shift left only when
  // 29,10 has cover too; otherwise it keeps the cover it has and stays on 30,10.
  const auto battlement = [](bool leftalso) {
    return [leftalso] {
      at(0, FOOTMAN, 5, 10);
      flag(30, 10, BSQ_COVER);
      if (leftalso) flag(29, 10, BSQ_COVER);
      return at(1, ARCHER, 30, 10);
    };
  };
  // The nearer enemy is one column ahead but eight rows up, so the mover is close without touching
  // anyone. From 19,8 the flanking step leads toward the middle rows, to 20,9. With a rock there
  // it tries 20,7, and with both blocked it slides sideways to 19,9. A draw of 75 or more skips
  // flanking and goes straight to 20,8.
  const auto flanker = [](std::initializer_list<std::pair<int32_t, int32_t>> blocked) {
    return [blocked] {
      at(1, FOOTMAN, 20, 0);
      at(1, FOOTMAN, 25, 19);
      rocks(blocked);
      return at(0, FOOTMAN, 19, 8);
    };
  };
  // One empty column lies between mover and enemy, so a single step brings them into contact. The
  // first choice is the diagonal 23,9; when that cell is deep water the unit takes 23,10 instead,
  // unless the battle is late and the draw is 90 or more.
  const auto killer = [](bool water, int32_t round) {
    return [=] {
      batround = round;
      at(1, FOOTMAN, 24, 10);
      if (water) batcell(23, 9)->ground = BGR_DEEP;
      return at(0, FOOTMAN, 22, 10);
    };
  };
  const auto notarget = [](int32_t u) { EXPECT_EQ(battarget[u], -1); };

  // Values follow the order of the fields in movecase, and trailing ones may be left out. An empty
  // {} in the place of the lines is needed wherever a case only gives absent lines or a check, or
  // those would be read as the lines.
  runcases({
      {"an asleep unit never moves", footman(UST_ASLEEP), {}, 0, "10,10", {}, {"advanceunit:"}},
      {"an exhausted unit rests on a low draw", footman(UST_EXHAUSTED), {{100, 0, 49}}, 0, "10,10", {},
       {"advanceunit:"}},
      {"an exhausted unit moves on a high draw", footman(UST_EXHAUSTED), {{100, 50, 99}}, 0, "11,10",
       {"advanceunit: Test Footman (batpos 10,10) 0", "  advance dir 1,0", "  moved 1"}},
      {"a panicked attacker at column 0 leaves", lone(0, 0, 10, UST_PANICKED), {}, 0, "off",
       {"Test Footman flees the battlefield"}, {"failing to flee"},
       [](int32_t u) { EXPECT_EQ(unittab[u].x, UNITX_FLED); }},
      {"a panicked defender at the last column leaves", lone(1, 39, 10, UST_PANICKED), {}, 0, "off",
       {"flees the battlefield"}},
      {"a panicked attacker falls back", lone(0, 10, 10, UST_PANICKED), {}, 0, "9,10", {"  moved 1"}},
      {"a panicked defender falls back", lone(1, 10, 10, UST_PANICKED), {}, 0, "11,10", {"  moved 1"}},
      {"an ambushed army flees upward from the top half", ambush(5), {}, 0, "10,4", {}},
      {"an ambushed army flees downward from the bottom half", ambush(12), {}, 0, "10,13", {}},
      {"an ambushed army leaves over the top edge", ambush(0), {}, 0, "off", {"flees the battlefield"}},
      {"a blocked flight costs a hit point",
       [] {
         // The rock stands right behind the mover, on the cell its flight would take. The step
         // fails, and the price is one hit point, from 10 down to 9.
         rocks({{9, 10}});
         const int32_t u = at(0, FOOTMAN, 10, 10);
         unittab[u].flags |= UST_PANICKED;
         return u;
       },
       {}, 0, "10,10", {"  moved 0", "takes 1 point of damage from failing to flee"}, {},
       [](int32_t u) { EXPECT_EQ(unittab[u].hp, 9); }},
      {"confusion sends it down a row", footman(UST_CONFUSED), {{100, 0, 74}, {100, 50, 99}, {3, 0, 0}}, 0, "10,11",
       {"  confused move"}},
      {"confusion sends it back a column", footman(UST_CONFUSED), {{100, 0, 74}, {100, 0, 49}, {3, 2, 2}}, 0,
       "9,10", {"  confused move"}},
      {"a confused unit keeps its head on a high draw", footman(UST_CONFUSED), {{100, 75, 99}}, 0, "11,10", {},
       {"confused move"}},
      {"a front-rank teleporter lands beside an enemy",
       [] {
         // The two draws of 3 pick the landing cell around the enemy, each less 1: 0 and 1 mean
         // -1,0, so from 30,10 the unit lands on 29,10. The surfacing burrower further down
         // reaches the same cell by the same two draws.
         at(1, FOOTMAN, 30, 10);
         return at(0, BLINKER, 5, 10);
       },
       {{100, 10, 99}, {1, 0, 0}, {3, 0, 0}, {3, 1, 1}}, 0, "29,10", {"fightmove to 29,10 (mode 1)"}},
      {"a teleporter that draws low walks",
       [] {
         at(1, FOOTMAN, 30, 10);
         return at(0, BLINKER, 5, 10);
       },
       {{100, 0, 9}}, 0, "6,10", {"  advance dir 1,0"}},
      {"a burrowed unit stays under", burrowed(BURROWED2), {{100, 0, 49}}, 0, "off", {"  stay burrowed"}, {},
       [](int32_t u) { EXPECT_EQ(unittab[u].x, BURROWED2); }},
      {"a burrowed unit surfaces beside an enemy", burrowed(BURROWED2),
       {{100, 50, 99}, {1, 0, 0}, {100, 5, 99}, {3, 0, 0}, {3, 1, 1}}, 0, "29,10", {"  unburrow", "tunnelmove-7"}, {},
       [](int32_t u) { EXPECT_EQ(unittab[u].x, BATX); }},
      {"a siege burrower stays under", burrowed(BURROWED1), {{100, 0, 49}}, 0, "off", {"  stay siegeburrowed"}},
      {"a tunneller burrows",
       [] {
         at(1, FOOTMAN, 30, 10);
         return at(0, DIGGER, 10, 10);
       },
       {{100, 0, 49}}, 0, "off", {"  unburrow", "Test Digger burrows"}, {},
       [](int32_t u) { EXPECT_EQ(unittab[u].x, BURROWED2); }},
      {"a flyer flies three columns",
       [] {
         at(1, FOOTMAN, 30, 10);
         return at(0, FLYER, 5, 10);
       },
       {}, 0, "8,10", {"  fly moved"}},
      {"an archer near the enemy waits for the charge", archer(14, 0), {}, 0, "10,10", {}, {"continue advancing"}},
      {"an archer far from the enemy advances", archer(30, 0), {}, 0, "11,10", {"  continue advancing"}},
      {"an archer advances after the charge", archer(14, 60), {}, 0, "11,10", {"  advance dir 1,0"}},
      {"a defender edges left along the battlement", battlement(true), {}, 1, "29,10", {"  moved 1"},
       {"advance dir"}},
      {"a defender at the battlement's end stays", battlement(false), {}, 1, "30,10", {}, {"continue advancing"}},
      {"a unit in contact stays",
       [] {
         at(1, FOOTMAN, 11, 10);
         return at(0, FOOTMAN, 10, 10);
       },
       {}, 0, "10,10", {}, {"continue advancing"}},
      {"a trampler pushes on through contact",
       [] {
         // The trampler is two cells wide, so from column 10 it covers 10 and 11 and already
         // touches the enemy at 12. A footman in contact would stay; this one moves on to 11.
         at(1, FOOTMAN, 12, 10);
         return at(0, TRAMPLER, 10, 10);
       },
       {}, 0, "11,10", {"  continue advancing", "Test Mammoth tramples"}},
      {"close to the enemy it flanks toward the middle", flanker({}), {{100, 0, 74}}, 0, "20,9",
       {"  advance dir 1,1"}},
      {"flanking the other way round a block", flanker({{20, 9}}), {{100, 0, 74}}, 0, "20,7",
       {"  advance dir 1,-1"}},
      {"flanking sideways when both ways are blocked", flanker({{20, 9}, {20, 7}}), {{100, 0, 74}}, 0, "19,9",
       {"  advance dir 0,1"}},
      {"close to the enemy a high draw goes straight", flanker({}), {{100, 75, 99}}, 0, "20,8",
       {"  advance dir 1,0"}},
      {"a defender far from the enemy steps straight",
       [] {
         at(0, FOOTMAN, 10, 8);
         return at(1, FOOTMAN, 21, 8);
       },
       {}, 0, "20,8", {"  advance dir -1,0"}},
      {"a killer move steps next to an enemy", killer(false, 0), {}, 0, "23,9",
       {"fightkillermove for Test Footman  1,-1 -> 23,9(ws0)", "Test Footman(1) got killer move 23,9"}},
      {"a killer move shuns deep water", killer(true, 0), {}, 0, "23,10", {"got killer move 23,10"}},
      {"late in the battle deep water is taken on a high draw", killer(true, 20), {{100, 90, 99}}, 0, "23,9",
       {"(ws1)"}},
      {"late in the battle deep water is shunned on a low draw", killer(true, 20), {{100, 0, 89}}, 0, "23,10", {}},
      {"a fixed target is followed by its path",
       [] {
         at(1, FOOTMAN, 30, 10);
         // Eight columns can be crossed in eight steps that begin diagonally just as well as
         // straight. The rocks close both diagonals, so the first step of the path is 1,0 whatever
         // order the search tries its directions in.
         rocks({{23, 9}, {23, 11}});
         return at(0, FOOTMAN, 22, 10);
       },
       {}, 0, "23,10", {"get fixed targ, unr 0", "pathfinding Test Footman(1) -> Test Footman = 1,0 (dist 8)"}, {},
       [](int32_t u) { EXPECT_EQ(battarget[u], 0); }},
      {"a flyer hops toward its target",
       [] {
         at(1, FOOTMAN, 30, 10);
         return at(0, FLYER, 22, 10);
       },
       {}, 0, "25,10", {"get fixed targ, unr 0"}, {"pathfinding"}},
      {"a target under the bottom edge is reached from above",
       [] {
         // A body two cells tall can't be anchored on row 19, as it would reach past the last row.
         // The path is therefore sought to 30,18, which covers rows 18 and 19 and lies two
         // diagonal steps from 28,16.
         at(1, FOOTMAN, 30, 19);
         return at(0, TRAMPLER, 28, 16);
       },
       {}, 0, "29,17", {"alternative path1 Test Mammoth(1) -> Test Footman (30,18) = 1,1 (dist 2)"},
       {"alternative path2"}},
      {"a tall unit tries the fourth way last",
       [] {
         at(1, TRAMPLER, 30, 10);
         // Each rock spoils one goal for a body of two by two. 31,11 lies under the target's own
         // place, 33,11 under a body at 32,10 and 33,8 under one at 32,8. A body at 32,9 covers
         // rows 9 and 10 of columns 32 and 33 and is free, so the fourth way succeeds: two
         // diagonal steps from 30,7, the first to 31,8.
         rocks({{31, 11}, {33, 11}, {33, 8}});
         return at(0, TRAMPLER, 30, 7);
       },
       {}, 0, "31,8",
       {"(dist -3)\n", "alternative path2 Test Mammoth(1) -> Test Mammoth (32,10) = 0,0 (dist -3)",
        "alternative path3 Test Mammoth(1) -> Test Mammoth (32,8) = 0,0 (dist -3)",
        "alternative path4 Test Mammoth(1) -> Test Mammoth (32,9) = 1,1 (dist 2)"},
       {"alternative path1"}},
      {"a walled-in target is dropped",
       [] {
         at(1, FOOTMAN, 30, 10);
         // All eight cells around the target are rock, so no path reaches it and the target must
         // be given up, not kept for the next round. The second draw is held at 20 or more because
         // 0 to 19 would start a random step and move the unit.
         rocks({{29, 9}, {30, 9}, {31, 9}, {29, 10}, {31, 10}, {29, 11}, {30, 11}, {31, 11}});
         return at(0, FOOTMAN, 22, 10);
       },
       {{1, 0, 0}, {100, 20, 99}}, 0, "22,10", {"= 0,0 (dist -4)", "alternative path2", "alternative path3"},
       {"alternative path1", "alternative path4"}, notarget},
      {"alone it takes a random step", lone(0, 10, 10, 0), {{100, 0, 19}, {3, 1, 1}, {3, 2, 2}}, 0, "10,11",
       {"fightmove to 10,11"}},
      {"a random step into deep water is not taken",
       [] {
         // The draws give the step 0,+1, onto the very cell made deep here. The step is dropped
         // and not drawn again, so the unit remains on 10,10.
         batcell(10, 11)->ground = BGR_DEEP;
         return at(0, FOOTMAN, 10, 10);
       },
       {{100, 0, 19}, {3, 1, 1}, {3, 2, 2}}, 0, "10,10", {}, {"fightmove"}},
      {"an attacker's random step may go either way", lone(0, 10, 10, 0), {{100, 0, 19}, {3, 0, 0}, {3, 0, 0}, {3, 1, 1}},
       0, "9,10", {}},
      {"a defender's random step from the left goes back", lone(1, 10, 10, 0), {{100, 0, 19}, {3, 0, 0}, {3, 1, 1}},
       0, "9,10", {}},
  });
}

TEST_F(Advance, StatesThatForbidMovingAndAnUnmovableBody) {
  const uint64_t states[] = {UST_ASLEEP, UST_PARALYZED, UST_STUNNED, UST_EARTHGRIP, UST_ENTANGLED, UST_ICE,
                             UST_TREE,   UST_GOLD,      UST_NET,     UST_PETRIFIED, UST_SHACKLED};
  for (uint64_t s : states) {
    SCOPED_TRACE(s);
    emptyfield(40);
    at(1, FOOTMAN, 30, 10);
    const int32_t u = at(0, FOOTMAN, 10, 10);
    unittab[u].flags |= s;
    countranks();
    // The state of the generator is kept to show that a unit held fast returns before making a
    // draw. A draw here would shift the results of all later ones in a battle fought from a fixed
    // seed.
    const randstate before = rndstate();
    advanceunit(u, 0);
    EXPECT_EQ(where(u), "10,10");
    EXPECT_EQ(drawssince(before), 0);
  }
  montab[FOOTMAN].move |= MV_IMMOBILE;
  emptyfield(40);
  const int32_t u = at(0, FOOTMAN, 10, 10);
  advanceunit(u, 0);
  EXPECT_EQ(where(u), "10,10");
}

// Ranks run from -1 in front to 1 in the rear, and both bounds belong to the range. For side 0 the
// front has the footman and the trampler, the middle the spearman, and the rear its own archer and
// the ally's. So -1..0 gives 3 and -1..1 gives 5, while the enemy, the dead footman and the
// immobile unit add nothing.
TEST_F(Advance, CruCountsMobileLivingUnitsByRank) {
  ally(0, 2);
  at(0, FOOTMAN, 1, 1);
  at(0, SPEARMAN, 2, 1);
  at(0, ARCHER, 3, 1);
  at(2, ARCHER, 4, 1);      // an ally's
  at(1, ARCHER, 5, 1);      // the enemy's
  at(0, TRAMPLER, 6, 1);    // large units count once
  const int32_t dead = at(0, FOOTMAN, 9, 1);
  unittab[dead].hp = 0;
  montab[BLINKER].move |= MV_IMMOBILE;
  at(0, BLINKER, 10, 1);
  const struct {
    int32_t low, high, want;
  } cases[] = {{-1, -1, 2}, {-1, 0, 3}, {-1, 1, 5}, {1, 1, 2}, {0, 0, 1}, {2, 5, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    std::string log = logof([&] { EXPECT_EQ(cru(0, c.low, c.high), c.want); });
    EXPECT_NE(log.find("cru: p0 " + std::to_string(c.low) + "-" + std::to_string(c.high) + " = " +
                       std::to_string(c.want)),
              std::string::npos);
  }
}

// An answer of 1 means go forward with the front; otherwise the unit's own rank comes back, 0 or
// -1 here. The two counts are written by hand in place of a call to countranks, which lets a case
// pair values freely.
TEST_F(Advance, AdvanceRank) {
  const struct {
    const char *what;
    int32_t mnr;
    int32_t attcount, attback;
    uint64_t flags2;
    int32_t want;
  } cases[] = {
      {"front rank advances", FOOTMAN, 5, 5, 0, 1},
      {"middle rank behind its front", SPEARMAN, 5, 5, 0, 0},
      {"rear rank behind its front", ARCHER, 5, 5, 0, -1},
      {"a middle rank alone advances", SPEARMAN, 0, 0, 0, 1},
      {"a rear rank with rear ranks left keeps its rank", ARCHER, 0, 1, 0, -1},
      {"a shooter alone keeps its rank", ARCHER, 0, 0, 0, -1},
      {"out of spells and stronger than the front line", SPEARMAN, 5, 5, FLAGS2_NOSPELL, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = at(0, c.mnr, 10, 10);
    unittab[u].flags2 = c.flags2;
    attcount = c.attcount;
    attbackcount = c.attback;
    EXPECT_EQ(advancerank(u), c.want);
  }
}

// inzoc asks whether an enemy with a zone touches the unit, and surrounded whether no cell around
// it is free. A wall piece counts for both, as the last row shows: friends and walls close the
// ring, and the walls alone make the zone answer 1.
TEST_F(Advance, ZoneOfControlAndSurrounded) {
  const struct {
    const char *what;
    std::vector<std::pair<int32_t, int32_t>> enemies, friends, walls;
    bool nozoc;
    int32_t zoc, surr;
  } cases[] = {
      {"nobody near", {}, {}, {}, false, 0, 0},
      {"an enemy on the diagonal", {{11, 11}}, {}, {}, false, 1, 0},
      {"an enemy two cells off", {{12, 10}}, {}, {}, false, 0, 0},
      {"an enemy without a zone", {{11, 10}}, {}, {}, true, 0, 0},
      {"friends all round", {}, {{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}, {}, false, 0,
       1},
      {"friends and walls all round",
       {},
       {{9, 9}, {10, 9}, {11, 9}, {9, 10}},
       {{11, 10}, {9, 11}, {10, 11}, {11, 11}},
       false,
       1,
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = at(0, FOOTMAN, 10, 10);
    for (const auto &e : c.enemies) at(1, c.nozoc ? ARCHER : FOOTMAN, e.first, e.second);
    // The flag belongs to the template, not to one unit, so it acts on the archers already placed.
    // It is taken off again at the end of the loop, before the next case.
    if (c.nozoc) montab[ARCHER].spec |= SPEC_NOZOC;
    for (const auto &f : c.friends) at(0, FOOTMAN, f.first, f.second);
    for (const auto &w : c.walls) piece(WALLPIECE, w.first, w.second);
    EXPECT_EQ(inzoc(u), c.zoc);
    EXPECT_EQ(surrounded(u), c.surr);
    montab[ARCHER].spec &= ~SPEC_NOZOC;
  }
  emptyfield(40);
  // A unit that was made but never placed has no ring to look at, and the two functions answer
  // differently: -1 for the zone, 0 for surrounded.
  const int32_t off = soldier(0, FOOTMAN);
  EXPECT_EQ(inzoc(off), -1);
  EXPECT_EQ(surrounded(off), 0);
  // At the edge only the cells on the grid count.
  const int32_t corner = at(0, FOOTMAN, 0, 0);
  at(0, FOOTMAN, 1, 0);
  at(0, FOOTMAN, 0, 1);
  at(0, FOOTMAN, 1, 1);
  EXPECT_EQ(surrounded(corner), 1);
}

// The three cells ahead count, here column 11 in the rows 9 to 11. At least two must be taken and
// at least one of those by an ally, so two walls alone don't block. At the top or bottom edge the
// cell beyond the grid counts as taken, and a single ally is then enough.
TEST_F(Advance, BlockedAhead) {
  const struct {
    const char *what;
    int32_t row;
    std::vector<std::pair<int32_t, int32_t>> allies, walls;
    int32_t want;
  } cases[] = {
      {"nothing ahead", 10, {}, {}, 0},
      {"one ally ahead", 10, {{11, 10}}, {}, 0},
      {"two allies ahead", 10, {{11, 9}, {11, 11}}, {}, 1},
      {"an ally and a wall", 10, {{11, 10}}, {{11, 11}}, 1},
      {"two walls and no ally", 10, {}, {{11, 9}, {11, 11}}, 0},
      {"an ally at the top edge", 0, {{11, 0}}, {}, 1},
      {"an ally at the bottom edge", 19, {{11, 18}}, {}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    at(0, FOOTMAN, 10, c.row);
    for (const auto &a : c.allies) at(0, FOOTMAN, a.first, a.second);
    for (const auto &w : c.walls) piece(WALLPIECE, w.first, w.second);
    EXPECT_EQ(blockedahead(0, 10, c.row, 1), c.want);
  }
  // Immobile and very slow allies do not count.
  emptyfield(40);
  at(0, FOOTMAN, 10, 10);
  montab[SPEARMAN].move |= MV_BATTLESLOW2;
  at(0, SPEARMAN, 11, 9);
  at(0, SPEARMAN, 11, 11);
  EXPECT_EQ(blockedahead(0, 10, 10, 1), 0);
}

// Distances are squared: an enemy at 12,12 is two columns and two rows away, 4 + 4 = 8, and one at
// 12,10 is at 4. When two are equally far, the left column of the ring is looked at before the
// right, so 8,10 wins over 12,10.
TEST_F(Advance, NearestEnemyRingByRing) {
  const struct {
    const char *what;
    std::vector<std::pair<int32_t, int32_t>> enemies;
    int32_t wantindex;  // into enemies, -1 none
    int32_t dist;
  } cases[] = {
      {"no enemy", {}, -1, FAR},
      {"the one in the nearer ring", {{15, 10}, {12, 12}}, 1, 8},
      {"the straight one before the diagonal in one ring", {{12, 12}, {12, 10}}, 1, 4},
      {"ties go to the first found", {{8, 10}, {12, 10}}, 0, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = at(0, FOOTMAN, 10, 10);
    std::vector<int32_t> es;
    for (const auto &e : c.enemies) es.push_back(at(1, FOOTMAN, e.first, e.second));
    int32_t d = 0;
    const int32_t got = nearestenemy(u, d);
    EXPECT_EQ(got, c.wantindex < 0 ? -1 : es[static_cast<size_t>(c.wantindex)]);
    EXPECT_EQ(d, c.dist);
  }
}

// Both enemies lie in ring 2 around 10,10, the gate at 4 and the guard at 8. With the last
// argument 1 the gate wins; with 0 it is passed over for the guard although it is nearer. A ring
// without an enemy returns -1 and sets the distance to FAR.
TEST_F(Advance, NearestInRingPassesOverGatesUnlessAll) {
  const int32_t u = at(0, FOOTMAN, 10, 10);
  giveability(ARCHER, FX_GATEWING, 1);
  const int32_t gate = at(1, ARCHER, 12, 10);
  const int32_t guard = at(1, FOOTMAN, 12, 12);
  int32_t d = 0;
  EXPECT_EQ(nearestinring(u, 10, 10, d, 2, 1), gate);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(nearestinring(u, 10, 10, d, 2, 0), guard);
  EXPECT_EQ(d, 8);
  EXPECT_EQ(nearestinring(u, 10, 10, d, 1, 1), -1);
  EXPECT_EQ(d, FAR);
  // A ring that reaches past the grid's corner looks only at its cells on it.
  const int32_t c = at(0, FOOTMAN, 0, 0);
  const int32_t e = at(1, FOOTMAN, 3, 0);
  EXPECT_EQ(nearestinring(c, 0, 0, d, 3, 1), e);
  EXPECT_EQ(d, 9);
}

// The result counts shooters and casters together, five for side 0, and the two outputs split off
// special kinds. The caster that still has its spells is the one in ranged, the spent one is not;
// the archer and the spearman with the long bow are in longrange and not in ranged as well.
TEST_F(Advance, SideArchers) {
  montab[SPEARMAN].weapons[0] = {2, longbow(), 1};  // middle rank: a long-range shooter
  montab[FOOTMAN].weapons[0] = {2, longbow(), 1};   // front rank: not counted
  at(0, ARCHER, 1, 1);
  montab[STINKER].weapons[0] = {3, 1, 1};           // a spell attack
  montab[STINKER].rank = 0;
  at(0, STINKER, 1, 2);
  const int32_t spent = at(0, STINKER, 1, 3);
  unittab[spent].flags2 |= FLAGS2_NOSPELL;
  at(0, SPEARMAN, 1, 4);
  at(0, FOOTMAN, 1, 5);
  at(1, SPEARMAN, 30, 5);
  int32_t ranged = -1, longrange = -1;
  EXPECT_EQ(sidearchers(0, ranged, longrange), 5);
  EXPECT_EQ(ranged, 1);
  EXPECT_EQ(longrange, 2);  // the archer and the spearman
  EXPECT_EQ(sidearchers(1, ranged, longrange), 1);
  EXPECT_EQ(ranged, 0);
  EXPECT_EQ(longrange, 1);
}

// The stranger at column 12 belongs to neither side, so it is left out of the counts but widens
// both spans. The defenders at 25 and 30 thus span 12 to 30, and the attackers at 3 and 7 span 3
// to 12.
TEST_F(Advance, CountRanksTakesSpansAndStartsWithoutTargets) {
  at(0, FOOTMAN, 3, 1);
  at(0, ARCHER, 7, 2);
  at(1, FOOTMAN, 30, 1);
  at(1, SPEARMAN, 25, 4);
  at(2, FOOTMAN, 12, 0);  // allied with nobody: on both spans
  battarget[5] = 3;
  batround = FIRSTROUND;
  countranks();
  EXPECT_EQ(battarget[5], -1);
  EXPECT_EQ(attcount, 2);
  EXPECT_EQ(attbackcount, 1);
  EXPECT_EQ(defcount, 2);
  EXPECT_EQ(defbackcount, 1);
  EXPECT_EQ(defminx, 12);
  EXPECT_EQ(defmaxx, 30);
  EXPECT_EQ(attminx, 3);
  EXPECT_EQ(attmaxx, 12);
  battarget[5] = 3;
  // In any round but the first the targets must outlive the count, or units would pick a new one
  // each round.
  batround = 0;
  countranks();
  EXPECT_EQ(battarget[5], 3);
}

TEST_F(Advance, FixedTargetsNearFirst) {
  const int32_t u = at(0, FOOTMAN, 10, 10);
  const int32_t far = at(1, FOOTMAN, 30, 10);
  EXPECT_EQ(getfixedtarg(u), far);
  const int32_t tempnear = at(1, FOOTMAN, 11, 10);
  unittab[tempnear].flags |= UST_TEMPORARY;
  // A temporary enemy is passed over at first, but nearer than the rest.
  EXPECT_EQ(getfixedtarg(u), tempnear);
  // This enemy is farther off than the temporary one, two columns against one, yet it is
  // preferred. The ordinary enemy twenty columns away was not, so being temporary only counts
  // against a unit while another enemy is near.
  const int32_t near = at(1, FOOTMAN, 12, 10);
  EXPECT_EQ(getfixedtarg(u), near);
  emptyfield(40);
  const int32_t alone = at(0, FOOTMAN, 10, 10);
  EXPECT_EQ(getfixedtarg(alone), -1);
}

}  // namespace

namespace {

// The ring tests as they were first written, one lookup per cell of the
// ring, kept as the reference of the faster ones.
bool referenceongrid(int32_t c, int32_t r) { return batcell(c, r) != nullptr; }

// A unit on the cell comes before a terrain piece there; a negative answer means that the cell
// holds neither.
int32_t referenceoccupant(int32_t c, int32_t r) {
  const int32_t v = getbatunit(c, r);
  return v >= 0 ? v : getbatterr(c, r, 0);
}

// Visits the frame one cell wide around a body of w by h, leaving out the body and cells off the
// grid. A body of one cell in the open has 8 such cells and one of two by two has 12; a single
// cell in a corner has 3.
template <typename F>
void referenceforring(int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  for (int32_t c = x - 1; c <= x + w; c++)
    for (int32_t r = y - 1; r <= y + h; r++) {
      if (c >= x && c < x + w && r >= y && r < y + h) continue;
      if (referenceongrid(c, r)) f(c, r);
    }
}

int32_t referenceinzoc(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return -1;
  int32_t found = 0;
  referenceforring(x, y, unitwidth(u), unitheight(u), [&](int32_t c, int32_t r) {
    const int32_t v = referenceoccupant(c, r);
    if (found || v < 0 || v == u || allied(u, v)) return;
    if (!(unitmonsterflags(v) & SPEC_NOZOC)) found = 1;
  });
  return found;
}

// Cells off the grid are never visited, so they can't count as open, and a unit in a corner is
// surrounded once its three neighbours are taken.
int32_t referencesurrounded(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return 0;
  int32_t open = 0;
  referenceforring(x, y, unitwidth(u), unitheight(u), [&](int32_t c, int32_t r) {
    if (referenceoccupant(c, r) < 0) open++;
  });
  return open == 0 ? 1 : 0;
}

// The enemy nearest by squared distance among those covering the cells of
// one ring, every cell of it asked in turn: the left and right columns top
// to bottom, then the bottom and the top row left to right between them.
int32_t referenceinring(int32_t u, int32_t col, int32_t row, int32_t &dist, int32_t ring, int32_t all) {
  const int32_t w = unitwidth(u), h = unitheight(u);
  // The ring is the border of the body's box grown by ring cells on every side. For one cell at
  // 10,10 and ring 2 it runs from 8 to 12 both ways; a wider or taller body pushes the right and
  // bottom sides out further.
  const int32_t left = col - ring, right = col + w - 1 + ring, top = row - ring, bottom = row + h - 1 + ring;
  int32_t ux, uy;
  const bool placed = findbatsquare(u, ux, uy) != 0;
  int32_t best = -1;
  dist = FAR;
  auto look = [&](int32_t c, int32_t r) {
    if (!referenceongrid(c, r)) return;
    const int32_t v = getbatunit(c, r);
    if (v < 0 || v == u || allied(u, v)) return;
    if (!all && ab(v, FX_GATEWING) > 0) return;
    int32_t vx, vy;
    if (!placed || !findbatsquare(v, vx, vy)) return;
    const int32_t vw = unitwidth(v), vh = unitheight(v);
    // The gap between the two bodies along the columns, 0 when they overlap there. A body one wide
    // at 10 and one two wide at 13 give max(0, 13 - 10, 10 - 14) = 3. The rows are handled alike,
    // so distance is measured between nearest edges and not between anchors.
    const int32_t gx = std::max({0, vx - (ux + w - 1), ux - (vx + vw - 1)});
    const int32_t gy = std::max({0, vy - (uy + h - 1), uy - (vy + vh - 1)});
    // Strictly less, so among equals the first one met is kept, which makes the order of the four
    // walks below part of the answer. A large enemy met again through another of its cells has the
    // same distance and changes nothing.
    if (gx * gx + gy * gy < dist) {
      dist = gx * gx + gy * gy;
      best = v;
    }
  };
  for (int32_t r = top; r <= bottom; r++) look(left, r);
  for (int32_t r = top; r <= bottom; r++) look(right, r);
  for (int32_t c = left + 1; c < right; c++) look(c, bottom);
  for (int32_t c = left + 1; c < right; c++) look(c, top);
  return best;
}

// The nearest enemy found ring by ring from the first ring outward.
int32_t referencenearest(int32_t u, int32_t &dist) {
  dist = FAR;
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return -1;
  for (int32_t ring = 1; ring < batwidth; ring++) {
    const int32_t v = referenceinring(u, x, y, dist, ring, 1);
    if (v >= 0) return v;
  }
  dist = FAR;
  return -1;
}

// The round's counts as six walks of cru, with their debug lines.
void referencecounts(int32_t counts[4]) {
  cru(batatt, -1, -1);
  counts[0] = cru(batatt, -1, 0);
  counts[1] = cru(batatt, -1, 1);
  cru(batdef, -1, -1);
  counts[2] = cru(batdef, -1, 0);
  counts[3] = cru(batdef, -1, 1);
}

// The columns each side's units span, taken as a walk of their own over
// every cell: any unit standing counts, of any rank, alive or not.
void referencespans(int32_t span[4]) {
  span[0] = span[2] = 9999;
  span[1] = span[3] = -1;
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      const int32_t u = batcell(c, r)->unit;
      if (u < 0) continue;
      if (!onsideof(u, batatt)) {
        span[0] = std::min(span[0], c);
        span[1] = std::max(span[1], c);
      }
      if (!onsideof(u, batdef)) {
        span[2] = std::min(span[2], c);
        span[3] = std::max(span[3], c);
      }
    }
}

}  // namespace

// Crowded fields of both sides, an ally and a stranger, bodies of every
// size, pieces, units without a zone, the dead and the immobile, thinned and
// shuffled between the looks as a fight would: the round's counts (and their
// debug lines), the sides' column spans and the zone and ring tests answer
// as the cell-by-cell walks.
TEST_F(Advance, CountsAndRingTestsAnswerAsTheWalksOfEveryCell) {
  ally(0, 2);
  const int32_t shapes[] = {FOOTMAN, SPEARMAN, ARCHER, TRAMPLER, GIANT, BLINKER};
  montab[SPEARMAN].spec |= SPEC_NOZOC;
  montab[BLINKER].move |= MV_IMMOBILE;
  // Footmen become gates so that the ring search gives different answers with all set to 0 and to
  // 1.
  giveability(FOOTMAN, FX_GATEWING, 1);
  int32_t zoc = 0, clear = 0, closed = 0, found = 0, inring = 0;
  for (uint32_t seed : {3u, 5u, 8u, 13u}) {
    // A fixed seed rebuilds the same crowd on each run, so a failure can be repeated from the seed
    // and pass in its trace.
    std::mt19937 gen(seed);
    emptyfield(MINBATWIDTH);
    unitlast = -1;
    for (int32_t i = 0; i < 24; i++)
      piece(gen() % 3 ? WALLPIECE : WALKPIECE, static_cast<int32_t>(gen() % MINBATWIDTH),
            static_cast<int32_t>(gen() % BATROWS));
    std::vector<int32_t> units;
    for (int32_t i = 0; i < 700; i++) {
      const int32_t u = soldier(static_cast<int32_t>(gen() % 4), shapes[gen() % 6]);
      const int32_t c = static_cast<int32_t>(gen() % MINBATWIDTH), r = static_cast<int32_t>(gen() % BATROWS);
      if (!unitfitsat(u, c, r)) continue;
      stand(u, c, r);
      // About one unit in nine is dead but still stands on its cell: it drops out of the counts by
      // rank while it still takes up room and widens the spans.
      if (gen() % 9 == 0) unittab[u].hp = 0;
      units.push_back(u);
    }
    for (int32_t pass = 0; pass < 3; pass++) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", pass " << pass);
      // The first pass runs without the index and the later two with it, so both ways of looking
      // up units are held against the same walks. The moves after that pass go through setbatunit
      // and must keep the index current.
      if (pass == 1) indexbatunits();
      int32_t want[4];
      const std::string wantlog = logof([&] { referencecounts(want); });
      const std::string log = logof([] { countranks(); });
      EXPECT_EQ(log, wantlog);
      EXPECT_EQ(attbackcount, want[0]);
      EXPECT_EQ(attcount, want[1]);
      EXPECT_EQ(defbackcount, want[2]);
      EXPECT_EQ(defcount, want[3]);
      int32_t spans[4];
      referencespans(spans);
      EXPECT_EQ(defminx, spans[0]);
      EXPECT_EQ(defmaxx, spans[1]);
      EXPECT_EQ(attminx, spans[2]);
      EXPECT_EQ(attmaxx, spans[3]);
      for (int32_t u : units) {
        SCOPED_TRACE(testing::Message() << "unit " << u << " at " << where(u));
        const int32_t z = referenceinzoc(u), s = referencesurrounded(u);
        ASSERT_EQ(inzoc(u), z);
        ASSERT_EQ(surrounded(u), s);
        int32_t d = 0, wantd = 0;
        const int32_t near = nearestenemy(u, d);
        ASSERT_EQ(near, referencenearest(u, wantd));
        ASSERT_EQ(d, wantd);
        found += near >= 0;
        int32_t x, y;
        // Units that have fallen off the grid are skipped only here, after their answers were
        // compared too, since the functions must also agree on a unit without a place.
        if (!findbatsquare(u, x, y)) continue;
        for (int32_t ring = 1; ring <= 4; ring++)
          for (int32_t all : {0, 1}) {
            const int32_t v = nearestinring(u, x, y, d, ring, all);
            ASSERT_EQ(v, referenceinring(u, x, y, wantd, ring, all)) << "ring " << ring << " all " << all;
            ASSERT_EQ(d, wantd);
            inring += v >= 0;
          }
        zoc += z == 1;
        clear += z == 0;
        closed += s;
      }
      // Some fall and some step aside before the next look.
      for (int32_t u : units) {
        int32_t c, r;
        if (!findbatunit(u, c, r)) continue;
        const uint32_t roll = gen() % 6;
        if (roll == 0) setbatunit(batcell(c, r), -1);
        if (roll == 1 && unitfitsat(u, c + 1, r)) {
          // The old cell is cleared before the new one is written, so the unit never has two
          // anchors.
          setbatunit(batcell(c, r), -1);
          setbatunit(batcell(c + 1, r), u);
        }
      }
    }
    dropbatunits();
  }
  montab[SPEARMAN].spec &= ~SPEC_NOZOC;
  montab[BLINKER].move &= ~MV_IMMOBILE;
  // Two functions that always said "nothing found" would agree as well. These floors make sure
  // that the random fields really brought up both zone answers, closed rings and enemies often
  // enough.
  EXPECT_GT(zoc, 100);
  EXPECT_GT(clear, 100);
  EXPECT_GT(closed, 10);
  EXPECT_GT(found, 100);
  EXPECT_GT(inring, 1000);
}

// Which rows of a span of columns a footprint may cover answers as the
// column-by-column lookup, at the field's edges and over anchors of every
// size.
TEST_F(Advance, CoverableRowsOfASpanAnswerAsEachColumn) {
  const int32_t shapes[] = {FOOTMAN, TRAMPLER, GIANT};
  for (uint32_t seed : {2u, 7u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 gen(seed);
    emptyfield(MINBATWIDTH);
    unitlast = -1;
    for (int32_t i = 0; i < 60; i++) {
      const int32_t u = soldier(static_cast<int32_t>(gen() % 2), shapes[gen() % 3]);
      const int32_t c = static_cast<int32_t>(gen() % MINBATWIDTH), r = static_cast<int32_t>(gen() % BATROWS);
      if (unitfitsat(u, c, r)) stand(u, c, r);
    }
    for (bool indexed : {false, true}) {
      // The whole sweep is done twice over the same units, first without the index and then with
      // it.
      if (indexed) indexbatunits();
      for (int32_t c0 = 0; c0 < MINBATWIDTH; c0 += 5)
        for (int32_t c1 : {c0, c0 + 1, c0 + 4, MINBATWIDTH - 1}) {
          if (c1 >= MINBATWIDTH) continue;
          uint32_t got[MINBATWIDTH];
          coverablespan(c0, c1, got);
          // The result starts at the span's first column, so column c is found at c - c0; for a
          // span 5..9 column 7 is entry 2.
          for (int32_t c = c0; c <= c1; c++) ASSERT_EQ(got[c - c0], batcoverablerows(c)) << c0 << ".." << c1 << " at " << c;
        }
    }
    dropbatunits();
  }
}

// The nearest-enemy search reads the anchors filed by owner while the index
// runs. Crowded fields of four players, two of them allied, a stranger of no
// player slot and units of the battlefield's owner, bodies of every size,
// the burrowed beneath them: between the looks units are charmed, switch
// sides, fall, step aside, burrow and come up, and teams are made and
// broken, and every unit still finds the enemy the ring-by-ring walk finds.
TEST_F(Advance, NearestEnemyFollowsChangesOfSideAsTheRingWalk) {
  const int32_t shapes[] = {FOOTMAN, SPEARMAN, ARCHER, TRAMPLER, GIANT};
  const int32_t owners[] = {0, 1, 2, 3, PL_TERRAIN, -1};
  int32_t found = 0, changed = 0, charmed = 0;
  for (uint32_t seed : {4u, 9u, 17u}) {
    std::mt19937 gen(seed);
    ally(0, 2);
    playertab[1].team = playertab[3].team = 0;
    emptyfield(2 * MINBATWIDTH);
    unitlast = -1;
    std::vector<int32_t> units;
    for (int32_t i = 0; i < 900; i++) {
      const int32_t u = soldier(static_cast<int32_t>(gen() % 4), shapes[gen() % 5]);
      const int32_t c = static_cast<int32_t>(gen() % (2 * MINBATWIDTH)), r = static_cast<int32_t>(gen() % BATROWS);
      if (!unitfitsat(u, c, r)) continue;
      // The owner may be written directly here because the units are not filed until indexbatunits
      // runs after the loop. Once the index runs, such a write has to be followed by
      // batownerchanged.
      unittab[u].owner = static_cast<int16_t>(owners[gen() % 6]);
      stand(u, c, r);
      units.push_back(u);
    }
    indexbatunits();
    for (int32_t pass = 0; pass < 6; pass++) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", pass " << pass);
      // Checked before each round of searches, so that a filing gone wrong is reported as such and
      // not as a puzzling wrong neighbour.
      ASSERT_TRUE(batownersfiled());
      ASSERT_TRUE(batunitsagree());
      for (int32_t u : units) {
        SCOPED_TRACE(testing::Message() << "unit " << u << " of " << unittab[u].owner << " at " << where(u));
        int32_t d = 0, wantd = 0;
        const int32_t near = nearestenemy(u, d);
        ASSERT_EQ(near, referencenearest(u, wantd));
        ASSERT_EQ(d, wantd);
        found += near >= 0;
      }
      for (int32_t u : units) {
        int32_t c, r;
        const bool on = findbatunit(u, c, r) != 0;
        const uint32_t roll = gen() % 16;
        if (on && roll == 0) {
          // Takes the side of a unit picked at random, with no batownerchanged after it, so
          // changeside must keep the filing by owner right by itself.
          changeside(u, units[gen() % units.size()], -1, 0);
          charmed++;
        } else if (on && roll == 1) {
          unittab[u].owner = static_cast<int16_t>(owners[gen() % 6]);
          batownerchanged(u);
          changed++;
        } else if (on && roll == 2) {
          setbatunit(batcell(c, r), -1);
          // Burrowing is two steps: off the grid, then the burrow code in x. Coming up undoes
          // both, and that code is also what tells a burrowed unit from others off the grid.
          unittab[u].x = BURROWED2;
        } else if (on && roll == 3 && unitfitsat(u, c - 1, r)) {
          setbatunit(batcell(c, r), -1);
          setbatunit(batcell(c - 1, r), u);
        } else if (!on && unittab[u].x == BURROWED2 && roll < 8) {
          const int32_t nc = static_cast<int32_t>(gen() % (2 * MINBATWIDTH)), nr = static_cast<int32_t>(gen() % BATROWS);
          if (unitfitsat(u, nc, nr)) {
            unittab[u].x = BATX;
            setbatunit(batcell(nc, nr), u);
          }
        }
      }
      // Teams change without any unit being told.
      if (pass == 2) ally(1, 3);
      // Takes player 0 out of its team, which ends the alliance with player 2. The same anchors
      // now count as enemies, so the search has to judge sides when asked and not when filed.
      if (pass == 4) playertab[0].team = 0;
    }
    dropbatunits();
  }
  EXPECT_GT(found, 1000);
  EXPECT_GT(changed, 50);
  EXPECT_GT(charmed, 50);
}

// An owner written behind the index's back leaves the anchor filed under
// the old owner: the audit tells, and the next round's start of the index
// files it afresh, after which the search answers as the walk again.
TEST_F(Advance, AnOwnerChangedUntoldIsCaughtAndFiledAfreshByTheNextRound) {
  emptyfield(MINBATWIDTH);
  unitlast = -1;
  const int32_t u = at(0, FOOTMAN, 4, 10);
  const int32_t friendly = at(0, FOOTMAN, 6, 10);
  const int32_t foe = at(1, FOOTMAN, 12, 10);
  indexbatunits();
  int32_t d = 0;
  EXPECT_EQ(nearestenemy(u, d), foe);
  // Written without batownerchanged on purpose. The audit must answer false, and no search is made
  // until the index has been built anew.
  unittab[friendly].owner = 1;
  EXPECT_FALSE(batunitsagree());
  indexbatunits();
  EXPECT_TRUE(batownersfiled());
  EXPECT_TRUE(batunitsagree());
  int32_t wantd = 0;
  // The former friend at column 6 is two columns from the searcher at 4, a distance of 4, and so
  // replaces the foe at 12, whose distance is 64.
  EXPECT_EQ(nearestenemy(u, d), friendly);
  EXPECT_EQ(referencenearest(u, wantd), friendly);
  EXPECT_EQ(d, wantd);
  dropbatunits();
}
