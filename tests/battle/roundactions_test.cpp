/*
 * Tests the steps of one battle round: planning each unit's attack slots, running the initiative
 * phases, and the passes for morale, auras, traps and item magic. A test alters the plain
 * templates of the RoundActions fixture, stands units on an emptied field, runs one pass and reads
 * the units' battle bytes, the cells, the battle log and the generator. Where a pass takes
 * shortcuts, its result is compared on seeded fields with a plainer reference kept here, such as
 * planningdistbefore or moralebefore. Field, tables and globals outlive a case, so cases have to
 * clear what they leave behind, and two runs that are compared must start from the same units and
 * generator state.
 */
#include "battle/roundactions.h"
#include "battle/turneffects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/doattack.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "battle/weapon.h"
#include "runtime/log.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/spelltab.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

// Template numbers that SetUp fills with plain templates. AWAKENER is the highest, which is why
// monlast is raised to it.
constexpr int32_t FIGHTER = 1925;
constexpr int32_t SCARECROW = 1926;
constexpr int32_t RELEASER = 1927;
constexpr int32_t OAK = 1928, THORN = 1929, TOADSTOOL = 1930, AWAKENER = 1931;
// The number shows up in the expected log lines, as in "test item 5 summons 2 units".
constexpr int32_t SUMMONITEM = 5;

// Looks for a line that equals the text as a whole, not one that merely contains it. An empty log
// has batloglast at -1, so the loop does not run and the answer is false.
bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

class RoundActions : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(FIGHTER, "Test Fighter");
    plaintemplate(SCARECROW, "Test Scarecrow");
    plaintemplate(RELEASER, "Test Releaser");
    plaintemplate(OAK, "Test Oak");
    plaintemplate(THORN, "Test Thorn");
    plaintemplate(TOADSTOOL, "Test Toadstool");
    plaintemplate(AWAKENER, "Test Awakener");
    if (monlast < AWAKENER) monlast = AWAKENER;
    // Players 0 and 1 get different teams and so are enemies. Tests that need an ally of player 0
    // give player 2 the same team themselves.
    playertab[0].team = 101;
    playertab[1].team = 102;
    clearbattlelog();
  }
  void TearDown() override {
    // Tests set these globals directly and leave them changed; they go back to 0 so that the next
    // test starts in battle round 0, outside a siege and outdoors.
    batround = 0;
    batsiege = 0;
    batindoors = 0;
    batworld::TearDown();
  }
};

// A usable slot has a code above 0, and a refused one has a negative code that names the reason,
// so the test pins which reason wins for each plan and not merely that the slot is refused.
TEST_F(RoundActions, SlotCodes) {
  struct slotcase {
    const char *what;
    int32_t round, siege, kind, cls, dist;
    bool closecombat, prevusable;
    int32_t prevkind;
    int32_t code;
  };
  // Distances are squared: 2 is a diagonal neighbour, 5 is two columns and one row away, which is
  // why melee works at 2 and fails with -1 at 5. The class of the slots chosen before is -1 for
  // none, and the cases pair 0 with melee, 1 with a bow and 2 with a spell.
  const slotcase cases[] = {
      {"melee in reach", 0, 0, 1, -1, 2, false, false, 0, 1},
      {"melee too far", 0, 0, 1, -1, 5, false, false, 0, -1},
      {"melee after a bow", 0, 0, 1, 1, 2, false, false, 0, -2},
      {"bow after melee", 0, 0, 2, 0, 9, false, false, 0, -3},
      {"bow with an enemy adjacent", 0, 0, 2, -1, 2, false, false, 0, -6},
      {"special after a spell", 0, 0, 8, 2, 1, false, false, 0, -7},
      {"spell after melee", 0, 0, 3, 0, 9, false, false, 0, -5},
      {"spell of a close-combat mind", 0, 0, 3, -1, 2, true, false, 0, -9},
      {"after a usable kind 17", 0, 0, 2, -1, 9, false, true, 17, -19},
      {"pre-battle weapon in battle", 0, 0, 10, -1, 9, false, false, 0, -10},
      {"pre-battle weapon first", FIRSTROUND, 0, 10, -1, 9, false, false, 0, 1},
      {"bow before the battle", FIRSTROUND, 0, 2, -1, 9, false, false, 0, -10},
      {"assassin of the attackers first", FIRSTROUND, 0, 12, -1, 9, false, false, 0, 1},
      {"siege weapon in a siege's early rounds", -5, 1, 13, -1, 9, false, false, 0, 1},
      {"siege weapon outside a siege", -5, 0, 13, -1, 9, false, false, 0, -14},
      {"siege weapon in battle", 0, 1, 13, -1, 9, false, false, 0, -13},
      {"bow in a siege's early rounds", -5, 1, 2, -1, 9, false, false, 0, -15},
  };
  for (const slotcase &c : cases) {
    SCOPED_TRACE(c.what);
    batround = c.round;
    batsiege = c.siege;
    // The braces set every field to zero first, so a field not assigned below, such as zapping, is
    // off in all cases.
    slotplan p{};
    p.kind = c.kind;
    p.weapon = 1;
    p.cls = c.cls;
    p.dist = c.dist;
    p.closecombat = c.closecombat;
    p.prevusable = c.prevusable;
    p.prevkind = c.prevkind;
    // With -1 no slot is being prepared, which keeps the rule for two-round spells out of these
    // cases.
    p.prepared = -1;
    p.slot = 1;
    p.attackerside = true;
    EXPECT_EQ(slotcode(p), c.code);
  }
}

// Action planning reads the nearest enemy's distance only up to two rings
// out: on seeded fields of bodies of every size, some of them overlapping,
// with and without the grid index, it agrees with the whole search wherever
// either comes that near, and elsewhere both find the enemy far.
TEST_F(RoundActions, PlanningDistanceAgreesWithTheWholeSearch) {
  const struct {
    const char *what;
    int32_t width, units;
    bool overlap, indexed;
  } cases[] = {
      {"a sparse field", 40, 12, false, false},
      {"a crowded field", 32, 90, false, false},
      {"a crowded field with its index", 32, 90, false, true},
      {"a wide field with its index", 120, 60, false, true},
      {"overlapping bodies", 32, 70, true, false},
      {"overlapping bodies with the index", 32, 70, true, true},
  };
  // Players 0 and 2 become allies, so an owner drawn from 0 to 2 gives two owners on one side and
  // one on the other.
  playertab[2].team = playertab[0].team;
  int32_t compared = 0, near = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      seedrnd(static_cast<uint32_t>(seed));
      // With both last indexes at -1 the tables count as empty, and the field does not inherit the
      // units of the one before.
      unitlast = comlast = -1;
      emptyfield(c.width);
      std::vector<int32_t> placed;
      for (int32_t i = 0; i < c.units; i++) {
        const int32_t u = soldier(rnd(3), body(1 + rnd(3), 1 + rnd(3)));
        const int32_t col = rnd(c.width), row = rnd(BATROWS);
        // For overlapping fields only the anchor cell has to be free, so large bodies may cover
        // each other. Otherwise the whole body must fit. A unit that finds no room is skipped and
        // not drawn again, so a field may hold fewer units than the case names.
        const bool fits = c.overlap ? batcell(col, row)->unit < 0 : unitfitsat(u, col, row) != 0;
        if (fits) placed.push_back(stand(u, col, row));
      }
      // The index is built once the units stand, and dropped again before the next field is made.
      if (c.indexed) indexbatunits();
      for (const int32_t u : placed) {
        int32_t whole = 0;
        nearestenemy(u, whole);
        const int32_t planned = planningdist(u);
        // Distances are squared, so 4 is an enemy two cells away in a straight line. One in a
        // corner of the second ring has 5 or 8 and falls to the other branch, where planning may
        // give either the exact distance or FAR.
        if (whole <= 4 || planned <= 4) {
          EXPECT_EQ(planned, whole) << "unit " << u;
          near++;
        } else {
          EXPECT_TRUE(planned == FAR || planned == whole) << "unit " << u << " " << planned << " " << whole;
        }
        compared++;
      }
      dropbatunits();
    }
  }
  // The fields put many units within reach of an enemy and many out of it.
  EXPECT_GT(near, compared / 10);
  EXPECT_LT(near, compared * 9 / 10);
  // An enemy whose body comes two columns near while an ally's body hides
  // it from the near rings is found by the whole search, and its distance
  // kept.
  unitlast = comlast = -1;
  emptyfield(40);
  // The enemy's body covers columns 16 to 18 and the ally's columns 17 and 18, so the enemy's
  // nearest column lies under the ally. From column 20 to 18 the gap is 2, and 2 * 2 gives the 4
  // expected below.
  const int32_t u = stand(soldier(0), 20, 10);
  stand(soldier(1, body(3, 3)), 16, 10);
  stand(soldier(0, body(2, 3)), 17, 10);
  int32_t whole = 0;
  nearestenemy(u, whole);
  EXPECT_EQ(whole, 4);
  EXPECT_EQ(planningdist(u), 4);
}

// The kinds 1, 2, 3 and 5 are refused while the unit zaps an item, and the kinds 4 and 6 go on as
// usual.
TEST_F(RoundActions, ZappingHoldsBackAllButTheFreeSlots) {
  slotplan p{};
  p.cls = -1;
  p.dist = 2;
  p.prepared = -1;
  p.zapping = true;
  p.weapon = 1;
  // At distance 2 a slot of kind 2 would be refused with -6, as SlotCodes shows. That it gets -21
  // here tells that zapping is judged before the nearness of an enemy.
  for (int32_t k : {1, 2, 3, 5}) {
    p.kind = k;
    EXPECT_EQ(slotcode(p), -21) << k;
  }
  for (int32_t k : {4, 6}) {
    p.kind = k;
    EXPECT_GT(slotcode(p), 0) << k;
  }
}

// A slot of kind 15 is usable if it is the very slot the unit has been preparing. Another slot of
// that kind is refused with -18.
TEST_F(RoundActions, TwoRoundSpellsKeepTheirSlot) {
  slotplan p{};
  p.cls = -1;
  p.dist = 9;
  p.kind = 15;
  p.weapon = 1;
  p.slot = 2;
  p.prepared = 2;
  EXPECT_GT(slotcode(p), 0);
  p.slot = 3;
  EXPECT_EQ(slotcode(p), -18);
  // Nothing is being prepared now, but a slot of this sort was already found this round, which is
  // enough to refuse a second with the same code.
  p.prepared = -1;
  p.singlefound = true;
  EXPECT_EQ(slotcode(p), -18);
}

TEST_F(RoundActions, TheShuffleDrawsOncePerEntry) {
  int32_t list[MAXBATTLELIST];
  for (int32_t n : {0, 1, 2, 7}) {
    SCOPED_TRACE(n);
    emptyfield(40);
    // The units alternate between the two sides, since the list of a phase takes in both.
    for (int32_t i = 0; i < n; i++) stand(soldier(i & 1), 3 + 2 * i, 4);
    const randstate s = rndstate();
    EXPECT_EQ(buildphaselist(list, MAXBATTLELIST), n);
    // A list of one entry has nothing to shuffle and draws nothing. Code that adds or saves a draw
    // here would shift the outcome of everything drawn later in the round.
    EXPECT_EQ(drawssince(s), n >= 2 ? n : 0);
  }
  // Burrowed units follow the ones on the grid, of both kinds, however
  // many lie among the others and next to each other, once each: one still
  // on the grid is listed there only.
  for (int32_t units = 2; units <= 14; units++) {
    SCOPED_TRACE(units);
    emptyfield(40);
    std::vector<int32_t> want;
    for (int32_t i = 0; i < units; i++) {
      const int32_t u = soldier(i & 1);
      // Entries 0, 3, 6 and so on stand on the grid and the rest are burrowed, so two burrowed
      // units follow each other between those on the grid. The parity of i picks the kind of
      // burrowing: unit 1 gets BURROWED1 and unit 2 BURROWED2.
      if (i % 3 != 0) unittab[u].x = i % 2 ? BURROWED1 : BURROWED2;
      else stand(u, 3 + 2 * (i % 15), 2 + 3 * (i / 15));
      want.push_back(u);
    }
    // This unit is on the grid and marked as burrowed at once. A list that simply joined both
    // groups would hold it twice, and the comparison below would fail.
    const int32_t onboth = stand(soldier(0), 3, 9);
    unittab[onboth].x = BURROWED2;
    want.push_back(onboth);
    const int32_t n = buildphaselist(list, MAXBATTLELIST);
    std::vector<int32_t> got(list, list + n);
    // The list comes back shuffled, so both sides are sorted and compared as sets that still show
    // duplicates.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The moles leave the battle, so that the next field starts with none.
    for (const int32_t u : want) unittab[u].x = -1;
  }
  // Burrowed units follow the ones on the grid.
  emptyfield(40);
  stand(soldier(0), 3, 3);
  const int32_t mole = soldier(1);
  unittab[mole].x = BURROWED1;
  ASSERT_EQ(buildphaselist(list, MAXBATTLELIST), 2);
  // Two entries may come out in either order, so only the presence of the burrowed unit is
  // checked.
  EXPECT_TRUE(list[0] == mole || list[1] == mole);
}

TEST_F(RoundActions, MoraleThresholds) {
  // The scarecrow frightens with fear 2 from next door; the roll is scripted
  // to 3, so v = 5.
  giveability(SCARECROW, fxid("fear"), 2);
  struct moralecase {
    int32_t morale;
    const char *line;
    uint64_t flag;
  };
  // With v = 5 the rule, written out in moralebefore, runs like this: a unit runs away if v - 1
  // exceeds its morale, and is afraid if v + 2 does. Morale 7 holds because 7 is not above 7,
  // morale 6 gives way to fear, and morale 3 breaks because 4 is above 3.
  const moralecase cases[] = {
      {7, nullptr, 0},
      {6, "Test Fighter is afraid", UST_AFRAID},
      {3, "Test Fighter runs away in fear", UST_PANICKED},
  };
  for (const moralecase &c : cases) {
    SCOPED_TRACE(c.morale);
    emptyfield(40);
    clearbattlelog();
    montab[FIGHTER].mor = static_cast<int16_t>(c.morale);
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    stand(soldier(1, SCARECROW), 11, 5);
    // The flags are cleared because a unit that is already panicked is passed over by the morale
    // pass.
    unittab[u].flags = 0;
    // The roll is 1 + rnd(7), so the draw has to be 2 for a roll of 3. The fighter's roll is the
    // only one, as the scarecrow meets nothing that frightens it.
    scriptdraws({{7, 2, 2}});
    battlemorale();
    EXPECT_EQ(unittab[u].flags & (UST_AFRAID | UST_PANICKED), c.flag);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    }
  }
}

TEST_F(RoundActions, TrapsSpareFliersAndTheDefenders) {
  struct trapcase {
    int32_t player;
    uint64_t move;
    bool sprung;
  };
  // Player 0 attacks and player 1 defends. A walking attacker springs the trap, while the
  // defender, a flier and a floating unit leave it set.
  const trapcase cases[] = {{0, 0, true}, {1, 0, false}, {0, MV_FLYING, false}, {0, MV_FLOAT, false}};
  for (const trapcase &c : cases) {
    SCOPED_TRACE(c.player * 100 + static_cast<int32_t>(c.move));
    emptyfield(40);
    clearbattlelog();
    montab[FIGHTER].move = c.move;
    // Template and unit both get 500 hit points, so that the unit is not at its end when the trap
    // strikes.
    montab[FIGHTER].hp = 500;
    const int32_t u = stand(soldier(c.player, FIGHTER), 10, 5);
    unittab[u].hp = 500;
    batcell(10, 5)->flags |= BSQ_DECAYTRAP;
    battletraps();
    // A sprung trap loses its flag, so it strikes once. A spared one has to keep it for the next
    // unit.
    EXPECT_EQ((batcell(10, 5)->flags & BSQ_DECAYTRAP) == 0, c.sprung);
    EXPECT_EQ(logged("Test Fighter triggered a decay trap"), c.sprung);
  }
}

TEST_F(RoundActions, PlanningSetsInitiativeByWeapon) {
  // Picks the first named weapon that shoots further than 5 cells and has an initiative of 0 or
  // more; a negative one would be clamped and would tell less about where the value came from.
  const int32_t bow = [] {
    for (int32_t w = 1; w < MAXWEAPONS && weapontab[w].trgrank != WEAPONEND; w++)
      if (weapontab[w].range > 5 && weapontab[w].name[0] && weapontab[w].init >= 0) return w;
    return 1;
  }();
  montab[FIGHTER].weapons[0] = {2, bow, 1};
  const int32_t u = stand(soldier(0, FIGHTER), 2, 5);
  // The enemy stands 28 columns away. One next to the unit would have the bow refused, and the
  // slot would get no initiative.
  stand(soldier(1, FIGHTER), 30, 5);
  planactions();
  const uint8_t *b = batbytes(u);
  // The weapon's initiative is limited to 0 to MAXINIT before it goes into the slot's byte. The
  // second slot holds no weapon and gets 0xff, which stands for no attack this round.
  EXPECT_EQ(b[BATINITIATIVE], std::clamp(weapontab[bow].init, 0, MAXINIT));
  EXPECT_EQ(b[BATINITIATIVE + 1], 0xff);
  EXPECT_EQ(b[BATZAPMARK], 0);
  // A panicked unit plans nothing.
  unittab[u].flags |= UST_PANICKED;
  // The first call left an initiative in the slot. Planning has to write 0xff over it, or the
  // panicked unit would still strike with the old value.
  planactions();
  EXPECT_EQ(b[BATINITIATIVE], 0xff);
}

TEST_F(RoundActions, SummoningCountForms) {
  struct countcase {
    const char *form;
    int32_t dice, sides, add;
    bool warned;
  };
  // A dice form without a suffix adds 1, and a suffix replaces that 1: "1d3" has add 1, "1d6+2"
  // has 2 and "3d4-1" has -1. Numbers and suffixes have a limited length, so "123" and "1d4-12"
  // count as 1 with a warning, while the unfinished "1d" gives 1 without one.
  const countcase cases[] = {
      {"3", 0, 0, 3, false},    {"12", 0, 0, 12, false},  {"c", 0, 0, COMMANDERCOUNT, false},
      {"1d3", 1, 3, 1, false},  {"2d10", 2, 10, 1, false}, {"1d6+2", 1, 6, 2, false},
      {"3d4-1", 3, 4, -1, false}, {"123", 0, 0, 1, true},   {"1d4-12", 0, 0, 1, true},
      {"1d", 0, 0, 1, false},   {"2x4", 0, 0, 1, true},
  };
  for (const countcase &c : cases) {
    SCOPED_TRACE(c.form);
    seedrnd(99);
    const randstate before = rndstate();
    // The expected count is rolled first, from the same state, and the generator is then rewound.
    // That way both the count and the state left by summoncount can be compared with those of the
    // dice function.
    const int32_t expected = c.dice > 0 ? rolldiceopenhalf(c.sides, c.dice) + c.add : c.add;
    const randstate rolled = rndstate();
    setrndstate(before);
    // The start values of -1 would show up in the checks if an output were left unwritten.
    int32_t dice = -1, sides = -1, add = -1;
    testing::internal::CaptureStderr();
    const int32_t count = summoncount(c.form, dice, sides, add);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count, expected);
    EXPECT_EQ(dice, c.dice);
    EXPECT_EQ(sides, c.sides);
    EXPECT_EQ(add, c.add);
    // Plain numbers draw nothing; dice draw as the open dice do.
    EXPECT_EQ(rndstate().pos, rolled.pos);
    EXPECT_EQ(rndstate().xr, rolled.xr);
    EXPECT_EQ(out.find("***** unknown noa: ") != std::string::npos, c.warned) << out;
  }
}

TEST_F(RoundActions, ItemsSummonInFrontOfTheirBearer) {
  struct summoncase {
    const char *what;
    int32_t mode, round, owner;
    const char *summons;
    int32_t placed;
    int32_t firstcol, lastcol;  // relative to the bearer's column
  };
  // Mode -1 summons in round 0 only, and mode 1 in each round from 0 on, but not in the rounds
  // below 0 before the battle. "2*Deer & Spearman" brings three units, two of one kind and one of
  // the other, and logs a line for each part.
  const summoncase cases[] = {
      {"at the start, attacker", -1, 0, 0, "2*Deer & Spearman", 3, 1, 3},
      {"at the start, defender", -1, 0, 1, "2*Deer & Spearman", 3, -3, -1},
      {"start-only item later", -1, 1, 0, "2*Deer", 0, 0, 0},
      {"every round", 1, 4, 0, "Deer", 1, 1, 3},
      {"every round not before the battle", 1, -3, 0, "Deer", 0, 0, 0},
      {"nothing to summon", -1, 0, 0, "", 0, 0, 0},
      {"an unknown name", -1, 0, 0, "2*No Such Beast", 0, 0, 0},
  };
  for (const summoncase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = c.round;
    makeitem(SUMMONITEM, {});
    itemtab[SUMMONITEM].combatsum = c.mode;
    snprintf(itemtab[SUMMONITEM].sumname, ITEMTEXT_SIZE, "%s", c.summons);
    const int32_t bearer = stand(soldier(c.owner, FIGHTER), 20, 9);
    unittab[bearer].items[0] = SUMMONITEM;
    // The enemy stands 18 columns ahead of the bearer, well clear of the cells that the summoned
    // units take.
    const int32_t foe = stand(soldier(1 - c.owner, FIGHTER), c.owner == 0 ? 38 : 2, 9);
    testing::internal::CaptureStderr();
    planactions();
    testing::internal::GetCapturedStderr();
    std::vector<int32_t> summoned;
    // Whatever is alive and is neither the bearer nor the enemy counts as summoned. This works
    // only because each case kills its units at the end, as unitlast is not set back here.
    for (int32_t u = 0; u <= unitlast; u++)
      if (u != bearer && u != foe && unittab[u].hp > 0) summoned.push_back(u);
    EXPECT_EQ(static_cast<int32_t>(summoned.size()), c.placed);
    int32_t deer = 0;
    for (int32_t u : summoned) {
      int32_t col, row;
      ASSERT_TRUE(findbatunit(u, col, row));
      // In front means rising columns for the attacker and falling ones for the defender: the
      // bearer in column 20 gets its units in 21 to 23 or in 17 to 19, at most one row off its
      // own.
      EXPECT_GE(col - 20, c.firstcol);
      EXPECT_LE(col - 20, c.lastcol);
      EXPECT_GE(row, 8);
      EXPECT_LE(row, 10);
      EXPECT_EQ(unittab[u].owner, c.owner);
      EXPECT_TRUE(unittab[u].flags & UST_TEMPORARY);
      EXPECT_EQ(unittab[u].fol, -1);
      deer += unittab[u].mnr == tmpl("Deer");
    }
    if (c.placed == 3) {
      EXPECT_EQ(deer, 2);
      EXPECT_TRUE(logged("test item 5 summons 2 units"));
      EXPECT_TRUE(logged("test item 5 summons 1 units"));
    }
    for (int32_t u = 0; u <= unitlast; u++) killunit(u);
  }
}

TEST_F(RoundActions, PlantsAwakenWithinReach) {
  // The value tells the two kinds apart: treekind 1 wakes as an animated tree and treekind 2 as an
  // animated bush.
  giveability(OAK, FX_TREEKIND, 1);
  giveability(THORN, FX_TREEKIND, 2);
  giveability(TOADSTOOL, FX_FUNGUS, 1);
  montab[OAK].hp = 100;
  // With 400 hit points no draw of rnd(200) could exceed them, so the bush shows the upper limit
  // of 150 at work.
  montab[THORN].hp = 400;
  const int32_t tree = mn2n("Animated Tree", 0), bush = mn2n("Animated Bush", 0),
                mushroom = mn2n("Animated Mushroom", 0);
  ASSERT_GE(tree, 0);
  ASSERT_GE(bush, 0);
  ASSERT_GE(mushroom, 0);
  struct awakecase {
    const char *what;
    int32_t trees, fungi, round, plant, distance;
    std::vector<drawwant> draws;
    int32_t becomes;  // -1 stays a plant
    int32_t drawn;
    int32_t burn = 0;  // the awakener's burning aura
  };
  // A tree or bush wakes when rnd(200) comes out above its threshold: the oak of 100 hit points
  // sleeps on at 100 and wakes at 101. The thresholds of the field's own tree and bush lie at 60
  // and 20. A fungus wakes without a draw, so code drawing for it would shift every later roll.
  const awakecase cases[] = {
      {"a tree wakes above its hit points", 2, 0, 0, OAK, 2, {{200, 101, 199}}, tree, 1},
      {"a tree sleeps on at its hit points", 2, 0, 0, OAK, 2, {{200, 0, 100}}, -1, 1},
      {"a sturdy bush wakes above 150", 2, 0, 0, THORN, 2, {{200, 151, 199}}, bush, 1},
      {"a sturdy bush sleeps on at 150", 2, 0, 0, THORN, 2, {{200, 150, 150}}, -1, 1},
      {"a tree out of reach", 2, 0, 0, OAK, 3, {}, -1, 0},
      {"no awakening before the battle", 2, 0, -1, OAK, 1, {}, -1, 0},
      {"a burning awakener wakes trees before the battle", 2, 0, -1, OAK, 1, {{200, 101, 199}}, tree, 1, 1},
      {"a fungus wakes without a draw", 0, 1, 0, TOADSTOOL, 1, {}, mushroom, 0},
      {"a tree is no fungus", 0, 3, 0, OAK, 1, {}, -1, 0},
      {"a fungus is no tree", 3, 0, 0, TOADSTOOL, 1, {}, -1, 0},
      // The battleground's own plants.
      {"a field tree", 1, 0, 0, tmpl("Tree"), 1, {{200, 61, 199}}, tree, 1},
      {"a field bush", 1, 0, 0, tmpl("Bush"), 1, {{200, 21, 199}}, bush, 1},
      {"a field mushroom", 0, 1, 0, tmpl("Large Mushroom"), 1, {}, mushroom, 0},
  };
  for (const awakecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batround = c.round;
    // The ability list is wiped for each case, since giveability adds to what is there and the
    // case before would otherwise lend its reach to this one.
    std::fill(std::begin(montab[AWAKENER].fx), std::end(montab[AWAKENER].fx), fxpair{0, 0});
    if (c.trees) giveability(AWAKENER, fxid("awakentrees"), c.trees);
    if (c.fungi) giveability(AWAKENER, fxid("awakenfungus"), c.fungi);
    if (c.burn) giveability(AWAKENER, fxid("combustionaura"), c.burn);
    const int32_t a = stand(soldier(0, AWAKENER), 10, 5);
    const int32_t p = piece(c.plant, 10 + c.distance, 5);
    // The plant is hurt by 7 points before it wakes, which makes it visible whether the damage is
    // carried over to the new template.
    unittab[p].hp = static_cast<int16_t>(getmaxhp(p) - 7);
    // Where no draw is expected the generator is merely put into a known state; the count of draws
    // is checked in either case.
    if (c.draws.empty()) seedrnd(3);
    else scriptdraws(c.draws);
    const randstate before = rndstate();
    battleauras();
    EXPECT_EQ(drawssince(before), c.drawn);
    // A plant that sleeps on remains terrain: it keeps its template and owner and stays in the
    // cell's terr field.
    if (c.becomes < 0) {
      EXPECT_EQ(unittab[p].mnr, c.plant);
      EXPECT_EQ(unittab[p].owner, PL_TERRAIN);
      EXPECT_EQ(batcell(10 + c.distance, 5)->terr, p);
    } else {
      EXPECT_EQ(unittab[p].mnr, c.becomes);
      EXPECT_EQ(unittab[p].owner, unittab[a].owner);
      EXPECT_TRUE(unittab[p].flags & UST_TEMPORARY);
      // The damage stays with it.
      EXPECT_EQ(unittab[p].hp, std::max(1, getmaxhp(p) - 7));
      // Waking moves the plant within its cell from terr to unit. Left in both, it would be
      // terrain and a fighter at once.
      EXPECT_EQ(batcell(10 + c.distance, 5)->terr, -1);
      EXPECT_EQ(batcell(10 + c.distance, 5)->unit, p);
    }
    killunit(p);
    killunit(a);
  }
}

TEST_F(RoundActions, ReleaseUnitsReachWithTheirRangeBonus) {
  int32_t shot = 1;
  // Looks for the first named weapon with a range of 2 to 4 that lacks the oneshot property. The
  // bound is tested first, so the table is not read past its end.
  while (shot < MAXWEAPONS && !(weapontab[shot].range >= 2 && weapontab[shot].range <= 4 &&
                                !(weapontab[shot].wspec & wspecbit("oneshot")) && weapontab[shot].name[0]))
    shot++;
  ASSERT_LT(shot, MAXWEAPONS);
  const int32_t r = weapontab[shot].range;
  montab[RELEASER].weapons[0] = {2, shot, 1};
  giveability(RELEASER, fxid("releasespell"), 1);
  struct releasecase {
    const char *what;
    int32_t bonus, offset, charges;
    const char *line;
    int32_t left;
  };
  // With a weapon of range 3 the far target stands 5 columns away: out of reach alone, within
  // reach with a bonus of 2. A planned attack takes one charge, from 2 to 1, while a target out of
  // range leaves both charges.
  const releasecase cases[] = {
      {"a target in reach", 0, r, 2, nullptr, 1},
      {"a target beyond the weapon's range", 0, r + 2, 2, "Test Releaser is out of range", 2},
      {"the range ability reaches it", 2, r + 2, 2, nullptr, 1},
      {"a range far beyond any template's", 1000000, r + 2, 2, nullptr, 1},
      {"no charges", 0, r, 0, "Test Releaser has no charges left", 0},
      // Nothing but its template: no count of charges at all.
      {"no charges kept", 0, r, -1, "Test Releaser has no charges left", 0},
  };
  // Also while the templates' masks answer which abilities a template lacks.
  for (const bool masked : {false, true}) {
    for (const releasecase &c : cases) {
      SCOPED_TRACE(masked ? "masked" : "unmasked");
      SCOPED_TRACE(c.what);
      emptyfield(40);
      clearbattlelog();
      batround = 0;
      // The second entry of the list is written directly, because the first holds the release
      // ability. Without a bonus the entry becomes 0, which removes what the case before put
      // there.
      montab[RELEASER].fx[1] = {c.bonus ? 199 : 0, c.bonus};
      const int32_t u = stand(soldier(0, RELEASER), 5, 5);
      // A count of -1 leaves the ability unset. Reading it then gives 0, and the unit is treated
      // like one whose charges are spent.
      if (c.charges >= 0) setextraability(u, FX_CHARGES, c.charges);
      const int32_t foe = stand(soldier(1, FIGHTER), 5 + c.offset, 5);
      // The lookup begins after the template has been changed and ends before the next case
      // changes it, since its masks tell which abilities a template lacks.
      if (masked) beginmonlookup();
      planactions();
      if (masked) endmonlookup();
      EXPECT_EQ(getextraability(u, FX_CHARGES), c.left);
      EXPECT_EQ(batbytes(u)[BATINITIATIVE] != 0xff, c.line == nullptr);
      if (c.line) {
        EXPECT_TRUE(logged(c.line));
      }
      killunit(u);
      killunit(foe);
    }
  }
}

// A unit that releases phantasms needs a charge to attack, but planning the
// attack spends none: its release weapon takes the phantasms it sets free.
TEST_F(RoundActions, PhantasmReleasersSpendNoChargeOnPlanning) {
  // The first weapon that reaches 1 cell and does more than 2 damage; the enemy is put right next
  // to the unit for it.
  int32_t blade = 1;
  while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
  ASSERT_LT(blade, MAXWEAPONS);
  montab[RELEASER].weapons[0] = {1, blade, 1};
  giveability(RELEASER, fxid("releasephant"), 1);
  const struct {
    int32_t charges;
    bool plans;
  } cases[] = {{2, true}, {1, true}, {0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.charges);
    emptyfield(40);
    clearbattlelog();
    batround = 0;
    const int32_t u = stand(soldier(0, RELEASER), 5, 5);
    setextraability(u, FX_CHARGES, c.charges);
    const int32_t foe = stand(soldier(1, FIGHTER), 6, 5);
    seedrnd(1);
    planactions();
    // The count has to be the same afterwards whether or not an attack was planned, unlike in the
    // test before, where planning took one.
    EXPECT_EQ(getextraability(u, FX_CHARGES), c.charges);
    EXPECT_EQ(batbytes(u)[BATINITIATIVE] != 0xff, c.plans);
    EXPECT_EQ(logged("Test Releaser has no charges left"), !c.plans);
    killunit(u);
    killunit(foe);
  }
}

TEST_F(RoundActions, FrighteningSquaresScareAllButTheDefenders) {
  // The square's threat is 1 and the roll is scripted to 3: v = 4 makes a
  // unit of morale 5 afraid.
  struct squarecase {
    const char *what;
    int32_t owner, col, row;
    bool afraid;
    int32_t drawn;
  };
  // The unit stands at 10, 5 and a square frightens if the squared gap is below 3: the neighbour
  // has 1, the diagonal one 2 and the square two columns away 4. With v = 4 the unit is afraid, as
  // 6 is above its morale of 5, but does not run, as 3 is not.
  const squarecase cases[] = {
      {"an attacker next to it", 0, 11, 5, true, 1},
      {"an attacker diagonally next to it", 0, 11, 6, true, 1},
      {"an attacker two cells away", 0, 12, 5, false, 0},
      {"a defender next to it", 1, 11, 5, false, 0},
      {"a third party next to it", 3, 11, 5, true, 1},
  };
  for (const squarecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    montab[FIGHTER].mor = 5;
    const int32_t u = stand(soldier(c.owner, FIGHTER), 10, 5);
    unittab[u].flags = 0;
    batcell(c.col, c.row)->flags |= BSQ_TORMENT2;
    // The draw is scripted for the spared units as well. They would become afraid if they rolled,
    // so both the flag and the count of 0 draws show that no roll was made.
    scriptdraws({{7, 2, 2}});
    const randstate before = rndstate();
    battlemorale();
    EXPECT_EQ(drawssince(before), c.drawn);
    EXPECT_EQ((unittab[u].flags & UST_AFRAID) != 0, c.afraid);
    EXPECT_EQ(logged("Test Fighter is afraid"), c.afraid);
    killunit(u);
  }
}

TEST_F(RoundActions, TheTrapTable) {
  const struct {
    uint32_t bit;
    const char *line;
  } traps[] = {
      {BSQ_GASTRAP, "Test Fighter triggered a gas trap"},   {BSQ_FIRETRAP, "Test Fighter triggered a fire trap"},
      {BSQ_COLDTRAP, "Test Fighter triggered a cold trap"}, {BSQ_SHOCKTRAP, "Test Fighter triggered a shock trap"},
      {BSQ_DECAYTRAP, "Test Fighter triggered a decay trap"},
  };
  montab[FIGHTER].hp = 500;
  for (const auto &t : traps) {
    SCOPED_TRACE(t.line);
    emptyfield(40);
    clearbattlelog();
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    // The unit has to be there for the check of its trap's line and for killunit, hence the high
    // hit points.
    unittab[u].hp = 500;
    batcell(10, 5)->flags |= t.bit;
    // A trap nobody stands on waits.
    batcell(20, 5)->flags |= t.bit;
    battletraps();
    EXPECT_EQ(batcell(10, 5)->flags & t.bit, 0u);
    EXPECT_EQ(batcell(20, 5)->flags & t.bit, t.bit);
    EXPECT_TRUE(logged(t.line));
    killunit(u);
  }
}

TEST_F(RoundActions, AurasBurnEnemiesAndConfuseAnyone) {
  struct auracase {
    const char *what;
    int32_t burn, confuse, round, owner, distance;
    uint64_t flags;
    int16_t morale;
    bool immolated, confused;
  };
  // Burning works before the battle too, and confusion alone does not, but an awakener with both
  // spreads both at round -5. The value of an aura is its reach in cells, so a value of 2 strikes
  // an enemy two columns away. Burning spares allies and confusion does not; a morale of 99 marks
  // the mindless.
  const auracase cases[] = {
      {"an enemy within reach burns", 1, 0, 0, 1, 1, 0, 10, true, false},
      {"an enemy out of reach", 1, 0, 0, 1, 2, 0, 10, false, false},
      {"a wider aura reaches further", 2, 0, 0, 1, 2, 0, 10, true, false},
      {"an ally does not burn", 1, 0, 0, 0, 1, 0, 10, false, false},
      {"a burning enemy is not lit again", 1, 0, 0, 1, 1, UST_BURNING, 10, false, false},
      {"burning before the battle", 1, 0, -5, 1, 1, 0, 10, true, false},
      {"an ally is confused", 0, 1, 0, 0, 1, 0, 10, false, true},
      {"no confusion before the battle", 0, 1, -5, 1, 1, 0, 10, false, false},
      {"a burning aura brings its confusion before the battle", 1, 1, -5, 1, 1, 0, 10, true, true},
      {"the mindless are not confused", 0, 1, 0, 1, 1, 0, 99, false, false},
      {"the confused are not struck again", 0, 1, 0, 1, 1, UST_CONFUSED, 10, false, false},
  };
  for (const auracase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = c.round;
    std::fill(std::begin(montab[AWAKENER].fx), std::end(montab[AWAKENER].fx), fxpair{0, 0});
    if (c.burn) giveability(AWAKENER, fxid("combustionaura"), c.burn);
    if (c.confuse) giveability(AWAKENER, fxid("confusionaura"), c.confuse);
    montab[FIGHTER].mor = c.morale;
    montab[FIGHTER].hp = 500;
    const int32_t a = stand(soldier(0, AWAKENER), 10, 5);
    const int32_t u = stand(soldier(c.owner, FIGHTER), 10 + c.distance, 5);
    unittab[u].hp = 500;
    // The case's flags replace whatever the unit was made with, so a unit starts burning or
    // confused only where the case asks for it.
    unittab[u].flags = c.flags;
    battleauras();
    EXPECT_EQ(logged("Test Fighter is being immolated by Test Awakener"), c.immolated);
    EXPECT_EQ(logged("Test Fighter is being struck by confusion"), c.confused);
    killunit(u);
    killunit(a);
  }
}

TEST_F(RoundActions, ZappingUsesTheItemSpell) {
  // The first spell with a weapon is taken, that is one whose wnr is not negative. The search
  // stops at the table's end mark, which the assertion then rules out.
  int32_t spell = 0;
  while (spelltab[spell].path != SPELLEND && spelltab[spell].wnr < 0) spell++;
  ASSERT_NE(spelltab[spell].path, SPELLEND);
  struct zapcase {
    const char *what;
    int32_t mode;
    const char *line;
    int32_t mark;
  };
  const zapcase cases[] = {
      {"an item spell to zap", 1, "Test Fighter zaps magic item", 1},
      {"no item spell", 0, "Test Fighter forgot to zap magic item", 0},
  };
  for (const zapcase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    makeitem(SUMMONITEM, {});
    itemtab[SUMMONITEM].combatspell = c.mode;
    snprintf(itemtab[SUMMONITEM].spellname, ITEMTEXT_SIZE, "%s", spelltab[spell].name);
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    unittab[u].items[0] = SUMMONITEM;
    const int32_t foe = stand(soldier(1, FIGHTER), 30, 5);
    // The mark is set by hand in place of the planning step, which lets the second case have a
    // unit that is to zap without an item spell to use.
    batbytes(u)[BATZAPMARK] = 1;
    batbytes(u)[BATROUNDMARK] = 0;
    testing::internal::CaptureStdout();
    zapitems();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(logged(c.line));
    // The zap mark is cleared in both cases, so the unit does not try again, but only a real zap
    // counts as an action on the round mark.
    EXPECT_EQ(batbytes(u)[BATZAPMARK], 0);
    EXPECT_EQ(batbytes(u)[BATROUNDMARK], c.mark);
    killunit(u);
    killunit(foe);
  }
}

TEST_F(RoundActions, SpellsOfTheWrongPlaceAreNotUseful) {
  int32_t seaspell = -1, cavespell = -1, summonspell = -1;
  // One walk over the table finds the first spell of each sort. A summoning weapon carries the
  // monster's name from position SUMMONNAMEAT on, so the length is checked before the pointer is
  // moved there, and the name must belong to a template.
  for (int32_t s = 0; spelltab[s].path != SPELLEND; s++) {
    const spelldef &d = spelltab[s];
    if (seaspell < 0 && (d.spec & SPELL_NOTATSEA)) seaspell = s;
    if (cavespell < 0 && (d.spec & SPELL_NOTUNDERGROUND)) cavespell = s;
    if (summonspell < 0 && d.wnr >= 0 && weapontab[d.wnr].dmgtype == DT_SUMMON &&
        strlen(weapontab[d.wnr].name) > SUMMONNAMEAT && mn2n(weapontab[d.wnr].name + SUMMONNAMEAT, 0) >= 0)
      summonspell = s;
  }
  // The table must hold a spell barred at sea and a summoning. A spell barred underground is
  // optional, and its part is skipped without one.
  ASSERT_GE(seaspell, 0);
  ASSERT_GE(summonspell, 0);
  const int32_t summoned = mn2n(weapontab[spelltab[summonspell].wnr].name + SUMMONNAMEAT, 0);
  const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
  // The place is switched back straight after each check, since the later ones would otherwise
  // fail for being at sea or underground.
  batsea = 1;
  EXPECT_EQ(spelluseful(u, seaspell, -1), 0);
  batsea = 0;
  if (cavespell >= 0) {
    batcaveplane = 1;
    EXPECT_EQ(spelluseful(u, cavespell, -1), 0);
    batcaveplane = 0;
  }
  // A summoning is useful until the battle runs out of its monster.
  battlesummons[summoned] = 0;
  EXPECT_EQ(spelluseful(u, summonspell, -1), 1);
  // A supply of -1 means that the battle has run out of this monster, while 0 does not.
  battlesummons[summoned] = -1;
  // The reason for the refusal is printed at level 1, which tells this refusal from one for
  // another cause.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(spelluseful(u, summonspell, -1), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(out.find("not useful, out of monsters"), std::string::npos) << out;
  battlesummons[summoned] = 0;
}

// The template a summoning brings is found once per initiative phase. Asked
// within a phase it is the template of the name, and a phase leaves nothing
// behind: the next ask looks the name up again.
TEST_F(RoundActions, SummonsAreFoundByNameWithinAPhaseAndAfresh) {
  int32_t spell = -1;
  for (int32_t s = 0; spell < 0 && spelltab[s].path != SPELLEND; s++) {
    const spelldef &d = spelltab[s];
    if (d.wnr >= 0 && weapontab[d.wnr].dmgtype == DT_SUMMON && strlen(weapontab[d.wnr].name) > SUMMONNAMEAT &&
        mn2n(weapontab[d.wnr].name + SUMMONNAMEAT, 0) >= 0)
      spell = s;
  }
  ASSERT_GE(spell, 0);
  const char *name = weapontab[spelltab[spell].wnr].name + SUMMONNAMEAT;
  const int32_t summoned = mn2n(name, 0);
  emptyfield(40);
  const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
  // The idle unit's release in phase 0 asks, with the battle's supply of
  // the template read afresh each time.
  static int32_t asker, spellasked, summonedasked, asked, answers[4];
  // The hook below captures nothing, so it gets its unit, spell and template through these static
  // variables, which are filled in before the phase runs.
  asker = u;
  spellasked = spell;
  summonedasked = summoned;
  asked = 0;
  const auto saved = batsteps.statusrelease;
  batsteps.statusrelease = [](int32_t v) {
    if (v != asker) return;
    // The supply changes between the asks while the template stays the same. The answers must
    // follow as 0, 1, 0, 1: the template may be remembered within the phase, but its supply may
    // not.
    for (const int32_t supply : {-1, 0, -1, 0}) {
      battlesummons[summonedasked] = supply;
      answers[asked++] = spelluseful(v, spellasked, -1);
    }
  };
  // No slot has an initiative and the round mark is 0, so phase 0 finds the unit idle and calls
  // the release hook for it.
  memset(batbytes(u) + BATINITIATIVE, 0xff, MAXMONATTACKS);
  batbytes(u)[BATROUNDMARK] = 0;
  initiativephase(0);
  // The hook is put back before the assertions, because a failed ASSERT leaves the test at once
  // and would leave the hook in place.
  batsteps.statusrelease = saved;
  ASSERT_EQ(asked, 4);
  EXPECT_EQ(answers[0], 0);
  EXPECT_EQ(answers[1], 1);
  EXPECT_EQ(answers[2], 0);
  EXPECT_EQ(answers[3], 1);
  // After the phase the name belongs to another template, whose supply
  // is spent: the ask sees it.
  snprintf(montab[OAK].name, MONNAME_SIZE, "%s", name);
  snprintf(montab[summoned].name, MONNAME_SIZE, "%s", "Test Renamed");
  const int32_t other = mn2n(name, 0);
  ASSERT_GE(other, 0);
  ASSERT_NE(other, summoned);
  // The two templates get opposite supplies, so the answer tells which one was looked up: 0 can
  // only come from the template that bears the name now.
  battlesummons[summoned] = 0;
  battlesummons[other] = -1;
  EXPECT_EQ(spelluseful(u, spell, -1), 0);
  battlesummons[other] = 0;
  EXPECT_EQ(spelluseful(u, spell, -1), 1);
}

TEST_F(RoundActions, ItemsCastTheirSpellsByMode) {
  int32_t spell = 0;
  while (spelltab[spell].path != SPELLEND && spelltab[spell].wnr < 0) spell++;
  ASSERT_NE(spelltab[spell].path, SPELLEND);
  const std::string name = spelltab[spell].name;
  struct castcase {
    const char *what;
    int32_t mode, round;
    bool known, casts;
  };
  // Mode -1 casts in round 0, mode 2 in each round from 0 on, and mode 1 is not cast by planning
  // at all. An unknown spell counts as cast here in the sense that its turn comes and the error
  // line is written.
  const castcase cases[] = {
      {"at the start", -1, 0, true, true},     {"start-only later", -1, 2, true, false},
      {"every round", 2, 3, true, true},       {"every round not before the battle", 2, -4, true, false},
      {"only on use", 1, 0, true, false},      {"an unknown spell", -1, 0, false, true},
  };
  for (const castcase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = c.round;
    makeitem(SUMMONITEM, {});
    itemtab[SUMMONITEM].combatspell = c.mode;
    snprintf(itemtab[SUMMONITEM].spellname, ITEMTEXT_SIZE, "%s", c.known ? name.c_str() : "No Such Spell");
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    unittab[u].items[0] = SUMMONITEM;
    const int32_t foe = stand(soldier(1, FIGHTER), 30, 5);
    // Two streams are watched: the chosen spell is printed to the standard output at level 1, and
    // an unknown name is reported on the standard error stream.
    debuglevel = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    planactions();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    // Each line must appear exactly when the case calls for it, so a spell that is cast in the
    // wrong round fails as well as one that is missing.
    EXPECT_EQ(out.find("itemautospell spl " + name + "\n") != std::string::npos, c.casts && c.known);
    EXPECT_EQ(err.find("*** iae: no spell called No Such Spell (test item 5)\n") != std::string::npos,
              c.casts && !c.known);
    killunit(u);
    killunit(foe);
  }
}

// The constants are row numbers of weapontab, used without a search by name. A row inserted or
// removed ahead of them would silently give an aura or a cloud another weapon, and the names catch
// that.
TEST_F(RoundActions, TheWeaponsStruckByNumberKeepTheirRows) {
  const struct {
    int32_t w;
    const char *name;
  } pinned[] = {{WPN_POISONCLOUD, "Poison Cloud"}, {WPN_FREEZE, "Freeze"},  {WPN_SHOCK, "Shock"},
                {WPN_FIRE, "Fire"},                {WPN_DANCE, "Hypnotizing Dance"},
                {WPN_IMMOLATIONAURA, "Immolation Aura"}, {WPN_CONFUSIONAURA, "Confusion Aura"},
                {WPN_DEPETRIFICATION, "Depetrification"}};
  for (const auto &p : pinned) EXPECT_STREQ(weapontab[p.w].name, p.name) << p.w;
  EXPECT_STREQ(weapontab[WPN_DECAY].name, "aff (mr)");
}

}  // namespace

namespace {

// The gap between two spans of cells, 0 where they overlap.
int32_t spansapart(int32_t lo, int32_t hi, int32_t vlo, int32_t vhi) { return std::max({0, vlo - hi, lo - vhi}); }

// The planning distance as it was worked out before the first ring was left
// out for units whose nearest enemy lies two rings off: any enemy anchored
// within the rings, then the rings outward from the first.
int32_t planningdistbefore(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return FAR;
  const int32_t w = unitwidth(u), h = unitheight(u);
  // A body grows from its anchor towards higher columns and rows, so one anchored further off on
  // the low side can still come near. With two rings, a body 3 wide anchored 4 columns before u
  // ends 2 columns from it: 2 + 3 - 1 = 4. On the high side the anchor is the near edge, and the
  // rings alone suffice.
  const int32_t reach = PLANRINGS + MAXBATFOOTPRINT - 1;
  const int32_t r0 = std::max(0, y - reach), r1 = std::min(BATROWS - 1, y + h - 1 + PLANRINGS);
  const int32_t c0 = std::max(0, x - reach), c1 = std::min(batwidth - 1, x + w - 1 + PLANRINGS);
  bool near = false;
  for (int32_t c = c0; c <= c1 && !near; c++)
    for (int32_t r = r0; r <= r1 && !near; r++) {
      // The grid lies column by column, so a cell's index is its column times BATROWS plus its
      // row.
      const int32_t v = battlefield[c * BATROWS + r].unit;
      if (v < 0 || v == u || allied(u, v)) continue;
      // Nearness is counted in rings here, that is the larger of the two gaps and not the squared
      // distance. Bodies that overlap have a gap of 0 and count as near.
      near = std::max(spansapart(x, x + w - 1, c, c + unitwidth(v) - 1),
                      spansapart(y, y + h - 1, r, r + unitheight(v) - 1)) <= PLANRINGS;
    }
  if (!near) return FAR;
  int32_t dist = FAR;
  // The rings are searched from the inside outwards, and the first that holds an enemy ends the
  // search with the distance it wrote into dist.
  for (int32_t ring = 1; ring <= PLANRINGS; ring++)
    if (nearestinring(u, x, y, dist, ring, 1) >= 0) return dist;
  // An enemy is near by its body, yet no ring showed it, for instance because another body covers
  // its cells. The whole search then gives the distance.
  nearestenemy(u, dist);
  return dist;
}

// Every placed unit's planning distance from rows kept for the pass against
// the reference, counting the units compared and those with an enemy near.
void expectplanningdists(const std::vector<int32_t> &placed, int32_t &near, int32_t &compared) {
  // The rows are read once for all the units, so nothing may move on the field until they are
  // dropped at the end.
  keepplanrows();
  for (const int32_t u : placed) {
    const int32_t before = planningdistbefore(u);
    EXPECT_EQ(planningdist(u), before) << "unit " << u << " of " << unittab[u].owner;
    // Adds 1 for a unit with an enemy near, as the reference gives FAR for the others. The callers
    // use both counts to check that their fields mix the two.
    near += before < FAR;
    compared++;
  }
  dropplanrows();
}

}  // namespace

TEST_F(RoundActions, PlanningDistanceAsTheRingsFromTheFirstFoundIt) {
  const struct {
    const char *what;
    int32_t width, units, owners;
    bool overlap, indexed;
  } cases[] = {
      {"a sparse field", 40, 12, 3, false, false},
      {"a crowded field", 32, 90, 3, false, false},
      {"a crowded field with its index", 32, 90, 3, false, true},
      {"two armies face to face", 24, 80, 2, false, true},
      {"overlapping bodies", 32, 70, 3, true, false},
      {"overlapping bodies with the index", 32, 70, 3, true, true},
  };
  // Player 2 is player 0's teammate, player 3 nobody's: allies that are
  // not of one owner and owners of no side.
  playertab[2].team = playertab[0].team;
  int32_t secondring = 0, compared = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t seed = 1; seed <= 16; seed++) {
      SCOPED_TRACE(seed);
      // The offset gives this test other fields than the seeds 1 to 12 of the planning test above.
      seedrnd(static_cast<uint32_t>(seed + 100));
      unitlast = comlast = -1;
      emptyfield(c.width);
      std::vector<int32_t> placed;
      for (int32_t i = 0; i < c.units; i++) {
        const int32_t u = soldier(rnd(c.owners), body(1 + rnd(3), 1 + rnd(3)));
        const int32_t col = rnd(c.width), row = rnd(BATROWS);
        const bool fits = c.overlap ? batcell(col, row)->unit < 0 : unitfitsat(u, col, row) != 0;
        if (fits) placed.push_back(stand(u, col, row));
      }
      if (c.indexed) indexbatunits();
      // The distances are asked here without keeping rows for the pass, unlike in
      // expectplanningdists, so this covers the search around the single unit.
      for (const int32_t u : placed) {
        const int32_t before = planningdistbefore(u);
        EXPECT_EQ(planningdist(u), before) << "unit " << u;
        // Squared distances within the first ring are at most 2, so 4 or more, short of FAR, means
        // that the nearest enemy is two rings off.
        if (before >= 4 && before < FAR) secondring++;
        compared++;
      }
      dropbatunits();
    }
  }
  // Many units have their nearest enemy two rings off.
  EXPECT_GT(secondring, compared / 20);
}

TEST_F(RoundActions, EachPhaseRunsTheSlotsOfItsInitiative) {
  // The slots' initiatives of one unit; 0xff is no attack this round, 11 is
  // held back for zapping, 0x83 differs from phase 3 in its top bit only.
  struct phasecase {
    const char *what;
    std::vector<std::pair<int32_t, uint8_t>> slots;
  };
  const phasecase cases[] = {
      {"no slot attacks", {}},
      {"the first slot", {{0, 3}}},
      {"the last slot of the first half", {{7, 3}}},
      {"the first slot of the second half", {{8, 3}}},
      {"the last slot in the last phase", {{15, 0}}},
      {"two slots in one phase, one in another", {{2, 10}, {9, 10}, {4, 5}}},
      {"a byte one bit from the phase", {{1, 0x83}, {12, 3}}},
      {"held back for zapping", {{5, INIT_ZAP}}},
      {"every slot", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10},
                      {11, 10}, {12, 1}, {13, 0}, {14, 2}, {15, 9}}},
  };
  for (const phasecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
    uint8_t *b = batbytes(u);
    // Each slot is first set to no attack, so that those the case does not name stay silent.
    memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
    for (const auto &[slot, init] : c.slots) b[BATINITIATIVE + slot] = init;
    b[BATROUNDMARK] = 0;
    // Each attack made counts on the round mark; phase 0 marks an idle unit
    // as done.
    int32_t made = 0;
    // The phases run downwards from 10 to 0, as the mark for an idle unit in phase 0 depends on
    // what the phases before it made. A slot held back at 11 matches none of them.
    for (int32_t phase = 10; phase >= 0; phase--) {
      SCOPED_TRACE(phase);
      int32_t want = 0;
      // The bytes are compared as whole values, so 0x83 does not count for phase 3. The count is
      // taken before the phase runs.
      for (int32_t s = 0; s < MAXMONATTACKS; s++) want += b[BATINITIATIVE + s] == phase ? 1 : 0;
      initiativephase(phase);
      made += want;
      // With slots at 10, 10 and 5 the mark goes to 2 in phase 10, to 3 in phase 5 and stays
      // there. With no attack at all it stays 0 until phase 0 sets it to 1.
      EXPECT_EQ(b[BATROUNDMARK], phase == 0 && made == 0 ? 1 : made);
    }
    killunit(u);
  }
}

TEST_F(RoundActions, ExhaustionWearsOnUnitsThatActed) {
  // In phase 0, after its slots, an exhausted unit that acted this round
  // loses a point on a draw below 50, shown in red while the battle is
  // drawn; the undead tire not, and a unit that did nothing rests instead.
  struct tiredcase {
    const char *what;
    uint64_t spec;
    uint8_t mark;
    std::vector<drawwant> draws;
    int32_t lost;
    int32_t drawn;
  };
  // The idle unit gets a scripted draw of 0, which would cost it a point if it were made. The
  // count of 0 draws shows that it is not even asked.
  const tiredcase cases[] = {
      // The blow draws once more for an affliction; 199 of 200 spares.
      {"a draw below 50 costs a point", 0, 1, {{100, 49, 49}, {200, 199, 199}}, 1, 2},
      {"a draw of 50 spares it", 0, 1, {{100, 50, 50}}, 0, 1},
      {"the undead do not tire", SPEC_UNDEAD, 1, {}, 0, 0},
      {"an idle unit does not tire", 0, 0, {{100, 0, 0}}, 0, 0},
  };
  for (const tiredcase &c : cases) {
    for (const uint8_t shown : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + (shown ? ", drawn" : ", undrawn"));
      emptyfield(40);
      clearbattlelog();
      clearbattletexts();
      batshow = shown;
      infight = 1;
      batview = {0, 0, 10, 0, 0, 0, 0};
      // The template's spec is kept and restored for each run, as the undead flag would otherwise
      // spare the units of the later cases too.
      const uint64_t spec = montab[FIGHTER].spec;
      montab[FIGHTER].spec |= c.spec;
      const int32_t u = stand(soldier(0, FIGHTER), 10, 5);
      unittab[u].flags |= UST_EXHAUSTED;
      const int32_t hp = unittab[u].hp;
      uint8_t *b = batbytes(u);
      memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
      // The mark stands for the actions of the phases before, so phase 0 can be run alone without
      // letting the unit attack.
      b[BATROUNDMARK] = c.mark;
      if (c.draws.empty()) seedrnd(5);
      else scriptdraws(c.draws);
      const randstate before = rndstate();
      initiativephase(0);
      // Drawn and undrawn battles must draw the same number of times, or showing a battle would
      // change how it ends.
      EXPECT_EQ(drawssince(before), c.drawn);
      EXPECT_EQ(unittab[u].hp, hp - c.lost);
      EXPECT_EQ(logged("Test Fighter takes 1 point of damage from exhaustion"), c.lost == 1);
      if (shown && c.lost == 1) {
        // An index of 0 means that exactly one text was added, and -1 below that there is none. A
        // green part of 0 fits the red of damage.
        ASSERT_EQ(floattextlast, 0);
        EXPECT_STREQ(floattext[0].text, "1");
        EXPECT_FLOAT_EQ(floattext[0].g, 0.0f);
      } else {
        EXPECT_EQ(floattextlast, -1);
      }
      montab[FIGHTER].spec = spec;
      killunit(u);
    }
  }
  batshow = 0;
  infight = 0;
  clearbattletexts();
}

TEST_F(RoundActions, AurasAndFearComeFromEverySource) {
  // Two units of one template: the first looked at holds the template's
  // abilities only, the second also those of the source. An enemy beside
  // each tells whose aura or fear reaches it.
  enum source { TEMPLATE, ITEM, EXTRA, BLESSING, UNREACHED, NONE };
  struct sourcecase {
    const char *what;
    source from;
    bool plain, sourced;  // whether the enemy of each unit is struck
  };
  // In the case UNREACHED the owner is blessed but neither unit carries the flag that lets a
  // blessing work on it, so nobody is struck.
  const sourcecase cases[] = {
      {"the template", TEMPLATE, true, true},
      {"an item", ITEM, false, true},
      {"an extra ability", EXTRA, false, true},
      {"a blessing of a blessable unit", BLESSING, false, true},
      {"a blessing that does not reach", UNREACHED, false, false},
      {"nothing", NONE, false, false},
  };
  const int32_t AURAITEM = 7;
  const struct {
    const char *ability;
    int32_t id;
    bool fear;
  } kinds[] = {{"combustionaura", fxid("combustionaura"), false}, {"fear", fxid("fear"), true}};
  // Also while the templates' masks answer which abilities a template lacks.
  for (const bool masked : {false, true}) {
    for (const auto &k : kinds)
      for (const sourcecase &c : cases) {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        SCOPED_TRACE(k.ability);
        SCOPED_TRACE(c.what);
        emptyfield(40);
        clearbattlelog();
        batround = 0;
        std::fill(std::begin(montab[AWAKENER].fx), std::end(montab[AWAKENER].fx), fxpair{0, 0});
        const int32_t id = k.id;
        if (c.from == TEMPLATE) giveability(AWAKENER, id, 1);
        // The item is made in every case, but only the ITEM case puts it into a unit's slot.
        makeitem(AURAITEM, {{id, 1}});
        // The blessing belongs to the player and not to a unit, so it survives killunit and has to
        // be removed by hand.
        playertab[1].blessfx[0][0] = 0;
        if (c.from == BLESSING || c.from == UNREACHED) bless(1, id, 1);
        montab[FIGHTER].hp = montab[SCARECROW].hp = 500;
        // With a morale of 1 any fear shows: the lowest v is 1 + 1 = 2, and 2 + 2 is above 1. A
        // higher roll makes the unit run instead, which is why the checks accept either flag.
        montab[FIGHTER].mor = montab[SCARECROW].mor = 1;
        // The unit with the template's abilities alone stands first. An answer remembered for the
        // template from this unit must not be used for the second one, which has more. They stand
        // 20 columns apart, so each enemy meets one of them only.
        const int32_t plain = stand(soldier(1, AWAKENER), 10, 5);
        const int32_t sourced = stand(soldier(1, AWAKENER), 30, 5);
        if (c.from == ITEM) unittab[sourced].items[0] = static_cast<int16_t>(AURAITEM);
        if (c.from == EXTRA) setextraability(sourced, id, 1);
        if (c.from == BLESSING) unittab[sourced].flags2 |= BONUS_BLESSABLE;
        // The two enemies have different templates, and thereby names, so the log lines tell which
        // of them was lit.
        const int32_t near1 = stand(soldier(0, SCARECROW), 11, 5);
        const int32_t near2 = stand(soldier(0, FIGHTER), 31, 5);
        for (const int32_t u : {near1, near2}) {
          unittab[u].hp = 500;
          unittab[u].flags = 0;
        }
        if (masked) beginmonlookup();
        if (k.fear) {
          battlemorale();
          EXPECT_EQ((unittab[near1].flags & (UST_AFRAID | UST_PANICKED)) != 0, c.plain);
          EXPECT_EQ((unittab[near2].flags & (UST_AFRAID | UST_PANICKED)) != 0, c.sourced);
        } else {
          battleauras();
          EXPECT_EQ(logged("Test Scarecrow is being immolated by Test Awakener"), c.plain);
          EXPECT_EQ(logged("Test Fighter is being immolated by Test Awakener"), c.sourced);
        }
        if (masked) endmonlookup();
        for (const int32_t u : {plain, sourced, near1, near2}) killunit(u);
        playertab[1].blessfx[0][0] = 0;
      }
  }
}

TEST_F(RoundActions, AuraValuesAreEachAbilityAsItIsAsked) {
  // The four values as the round asked them one by one before, kept here as
  // the reference for the one walk over a plain unit's template.
  constexpr int32_t burn = fxid("combustionaura"), confuse = fxid("confusionaura"), trees = fxid("awakentrees"),
                    fungi = fxid("awakenfungus"), other = fxid("fear");
  // Each value is asked for by itself with the general ability lookup, which takes in the
  // template, the items and the other sources.
  const auto asked = [](int32_t u) {
    const auto ab = [u](int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); };
    return aurapower{ab(burn), ab(confuse), ab(trees), ab(fungi)};
  };
  enum extra { NOTHING, ITEM, EXTRA, BLESSING, NOTEMPLATE };
  struct valuecase {
    const char *what;
    std::vector<fxpair> fx;  // the template's list
    extra more;
  };
  // The lists with repeated ids matter because a single walk over the template could easily add
  // the values up or let the last one win. The reference decides what is right here, so no
  // expected numbers are given.
  const valuecase cases[] = {
      {"none at all", {}, NOTHING},
      {"other abilities only", {{other, 3}, {fxid("varregen"), 5}}, NOTHING},
      {"all four in order", {{burn, 1}, {confuse, 2}, {trees, 3}, {fungi, 4}}, NOTHING},
      {"all four backwards among others", {{other, 9}, {fungi, 4}, {trees, 3}, {other, 1}, {confuse, 2}, {burn, 5}},
       NOTHING},
      {"the first of an id counts", {{burn, 2}, {trees, 1}, {burn, 7}, {trees, 6}}, NOTHING},
      {"a first value of 0 hides a later one", {{confuse, 0}, {confuse, 3}, {fungi, -2}}, NOTHING},
      {"an item adds", {{burn, 1}}, ITEM},
      {"an extra ability adds", {{trees, 1}}, EXTRA},
      {"a blessing of the owner", {{fungi, 2}}, BLESSING},
      {"no template", {{burn, 1}}, NOTEMPLATE},
  };
  const int32_t AURAITEM = 7;
  for (const valuecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    std::fill(std::begin(montab[AWAKENER].fx), std::end(montab[AWAKENER].fx), fxpair{0, 0});
    for (const fxpair &p : c.fx) giveability(AWAKENER, p.id, p.value);
    makeitem(AURAITEM, {{confuse, 2}, {burn, 1}});
    playertab[1].blessfx[0][0] = 0;
    if (c.more == BLESSING) bless(1, fungi, 3);
    const int32_t u = stand(soldier(1, AWAKENER), 10, 5);
    // The unit can be blessed in every case; whether a blessing reaches it depends on the owner
    // having one.
    unittab[u].flags2 |= BONUS_BLESSABLE;
    if (c.more == ITEM) unittab[u].items[0] = static_cast<int16_t>(AURAITEM);
    if (c.more == EXTRA) setextraability(u, trees, 4);
    // A unit without a template must not lead to a read of the template table at -1. The number is
    // put back below before the unit is killed.
    if (c.more == NOTEMPLATE) unittab[u].mnr = -1;
    const aurapower want = asked(u), got = unitauras(u);
    EXPECT_EQ(got.burn, want.burn);
    EXPECT_EQ(got.confuse, want.confuse);
    EXPECT_EQ(got.trees, want.trees);
    EXPECT_EQ(got.fungi, want.fungi);
    if (c.more == NOTEMPLATE) unittab[u].mnr = AWAKENER;
    killunit(u);
    playertab[1].blessfx[0][0] = 0;
  }
}

// With each owner's enemies read once, the planning distance is the one the
// rings and the whole search give: on seeded fields of every footprint,
// some overlapping, with teammates, owners of no team and units of no player.
TEST_F(RoundActions, PlanningDistanceFromKeptRowsAgrees) {
  const struct {
    const char *what;
    int32_t width, units;
    bool overlap, indexed;
  } cases[] = {
      {"a sparse field", 40, 12, false, false},
      {"a crowded field", 32, 90, false, true},
      {"a wide field", 120, 60, false, true},
      {"overlapping bodies", 32, 70, true, false},
  };
  playertab[2].team = playertab[0].team;
  // Besides the players there are PL_TERRAIN and -1, owners that stand for no player and so have
  // no team of their own.
  const int16_t owners[] = {0, 1, 2, 3, PL_TERRAIN, -1};
  int32_t near = 0, compared = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      seedrnd(static_cast<uint32_t>(seed + 300));
      unitlast = comlast = -1;
      emptyfield(c.width);
      std::vector<int32_t> placed;
      for (int32_t i = 0; i < c.units; i++) {
        const int32_t u = soldier(0, body(1 + rnd(3), 1 + rnd(3)));
        const int32_t col = rnd(c.width), row = rnd(BATROWS);
        const bool fits = c.overlap ? batcell(col, row)->unit < 0 : unitfitsat(u, col, row) != 0;
        if (!fits) continue;
        // A few odd owners among mostly two sides and a teammate.
        const int32_t pick = rnd(20);
        // Of 20 equally likely picks, 0 to 7 give player 0 and 8 to 15 player 1. The last four, 16
        // to 19, become the entries 2 to 5: the teammate, player 3, terrain and no owner. The
        // owner is set before the unit is stood on the field.
        unittab[u].owner = owners[pick < 8 ? 0 : pick < 16 ? 1 : pick - 14];
        placed.push_back(stand(u, col, row));
      }
      if (c.indexed) indexbatunits();
      expectplanningdists(placed, near, compared);
      dropbatunits();
    }
  }
  EXPECT_GT(near, compared / 10);
  EXPECT_LT(near, compared * 9 / 10);
  // Rows once read stand for the grid as it was until they are read again.
  unitlast = comlast = -1;
  emptyfield(40);
  const int32_t u = stand(soldier(1), 20, 10);
  const int32_t foe = stand(soldier(0), 30, 10);
  // The rows are read while the enemy is 10 columns away, so the distance is FAR.
  keepplanrows();
  EXPECT_EQ(planningdist(u), FAR);
  // The enemy moves next to the unit, but the rows still show it in column 30, so the answer
  // remains FAR until they are read anew. Whoever moves units during a pass has to read them
  // again.
  setbatunit(batcell(30, 10), -1);
  stand(foe, 21, 10);
  EXPECT_EQ(planningdist(u), FAR);
  keepplanrows();
  EXPECT_EQ(planningdist(u), 1);
  dropplanrows();
}

// A unit planned after an item brought its summons into the fight takes
// them into account, although a unit of its side was planned before them.
TEST_F(RoundActions, PlanningSeesWhatAnItemSummoned) {
  makeitem(SUMMONITEM, {});
  // Mode 1 summons in every round of the battle, and so in round 2 as well.
  itemtab[SUMMONITEM].combatsum = 1;
  snprintf(itemtab[SUMMONITEM].sumname, ITEMTEXT_SIZE, "%s", "3*Deer");
  // A blade that strikes only a unit next to its bearer.
  int32_t blade = 1;
  while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
  ASSERT_LT(blade, MAXWEAPONS);
  montab[FIGHTER].weapons[0] = {1, blade, 1};
  batround = 2;
  int32_t reached = 0, missed = 0;
  for (int32_t seed = 1; seed <= 24; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(static_cast<uint32_t>(seed));
    unitlast = comlast = -1;
    emptyfield(40);
    clearbattlelog();
    // The lookout is planned first and reads its side's enemies; the
    // bearer's deer land one to three columns ahead of it, where the
    // fighter, four columns off the bearer, may or may not meet them.
    stand(soldier(1, FIGHTER), 2, 0);
    // The bearer has a plain template without the blade. It is made between the two fighters, so
    // that its deer arrive after the lookout's turn and before the fighter's.
    const int32_t bearer = stand(soldier(0), 20, 9);
    unittab[bearer].items[0] = SUMMONITEM;
    const int32_t fighter = stand(soldier(1, FIGHTER), 24, 9);
    testing::internal::CaptureStderr();
    planactions();
    testing::internal::GetCapturedStderr();
    // The blade strikes up to a squared distance of 2. The deer land in columns 21 to 23 and rows
    // 8 to 10, so the fighter at 24, 9 has one in reach exactly if one came to column 23. Planning
    // moves nobody, so the reference can be asked afterwards.
    const bool inreach = planningdistbefore(fighter) <= 2;
    EXPECT_EQ(batbytes(fighter)[BATINITIATIVE] != 0xff, inreach);
    (inreach ? reached : missed)++;
  }
  // Both outcomes must occur among the 24 seeds; otherwise planning that ignored the deer, or took
  // them for granted, could pass.
  EXPECT_GT(reached, 0);
  EXPECT_GT(missed, 0);
}

// A phase in which no unit has a slot leaves everything as it was but the
// generator, which moves on by the draws of the phase's shuffle.
TEST_F(RoundActions, APhaseWithoutAttacksOnlyDraws) {
  for (int32_t n : {0, 1, 2, 9}) {
    for (int32_t phase : {10, 4, 1}) {
      SCOPED_TRACE(n);
      SCOPED_TRACE(phase);
      emptyfield(40);
      clearbattlelog();
      std::vector<int32_t> units;
      for (int32_t i = 0; i < n; i++) {
        const int32_t u = stand(soldier(i & 1, FIGHTER), 3 + 3 * i, 4 + (i % 3));
        uint8_t *b = batbytes(u);
        memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
        // Slots in the other phases only.
        b[BATINITIATIVE + i % MAXMONATTACKS] = static_cast<uint8_t>(phase == 10 ? 9 : phase + 1);
        // Phase 0 is not among the phases run, so this slot stays silent too. For unit 3 it
        // replaces the value just written.
        b[BATINITIATIVE + 3] = 0;
        b[BATROUNDMARK] = 0;
        units.push_back(u);
      }
      // The burrowed unit is listed beside those on the grid. With n = 0 it is alone and nothing
      // is drawn; with n = 1 there are two entries and two draws.
      const int32_t mole = soldier(0, FIGHTER);
      unittab[mole].x = BURROWED1;
      memset(batbytes(mole) + BATINITIATIVE, 0xff, MAXMONATTACKS);
      batbytes(mole)[BATROUNDMARK] = 0;
      units.push_back(mole);
      std::vector<unit> before(unittab, unittab + unitlast + 1);
      seedrnd(5);
      const randstate s = rndstate();
      initiativephase(phase);
      const int32_t listed = n + 1;
      EXPECT_EQ(drawssince(s), listed >= 2 ? listed : 0);
      // The state is compared with the one a known number of draws leads to, which also covers the
      // parts that a count of draws does not show.
      const randstate after = rndstate(), want = rndstateafter(s, listed >= 2 ? listed : 0);
      EXPECT_EQ(after.pos, want.pos);
      EXPECT_EQ(after.rot, want.rot);
      EXPECT_EQ(after.xr, want.xr);
      // The records are compared as raw bytes, so even a change to a field that no other check
      // looks at is noticed.
      EXPECT_EQ(memcmp(before.data(), unittab, before.size() * sizeof(unit)), 0);
      EXPECT_EQ(batloglast, -1);
      for (const int32_t u : units) killunit(u);
    }
  }
}

namespace {

// Two owners of one side, as the morale pass tells them.
bool onesideowners(int32_t a, int32_t b) {
  // Equal owners make one side only if the number is a player's. Two units of PL_TERRAIN or of
  // owner -1 are therefore not allies and may frighten each other.
  if (a == b) return a >= 0 && a < MAXPLAYERS;
  return sameteam(a, b);
}

// The morale pass as it looked at every cell around each unit before the
// frightening cells were marked and taken per owner: the reference.
void moralebefore() {
  // The order of this list is the order of the rolls, so the pass has to visit the units the same
  // way to draw alike.
  static int32_t anchors[MAXBATWIDTH * BATROWS];
  const int32_t anchorn = batunitcells(anchors);
  const auto fear = [](int32_t v) {
    int32_t f = unitability(v, fxid("fear"), FXSUM, nullptr, 0, nullptr);
    // A unit without the ability still has fear 1 if its monster flags hold bit 29.
    if (f == 0) f = (unitmonsterflags(v) & bit(29)) ? 1 : 0;
    return f;
  };
  for (int32_t i = 0; i < anchorn; i++) {
    // Undoes the index of a cell: the quotient by BATROWS is the column and the remainder the row.
    const int32_t c = anchors[i] / BATROWS, r = anchors[i] % BATROWS;
    const int32_t u = battlefield[anchors[i]].unit;
    if (unittab[u].flags & UST_PANICKED) continue;
    const int32_t owner = unittab[u].owner;
    const bool defender = owner == batdef || onesideowners(owner, batdef);
    const int32_t w = unitwidth(u), h = unitheight(u);
    int32_t threat = 0;
    for (int32_t cc = std::max(0, c - MORALEREACH); cc <= std::min(batwidth - 1, c + MORALEREACH); cc++)
      for (int32_t rr = std::max(0, r - MORALEREACH); rr <= std::min(BATROWS - 1, r + MORALEREACH); rr++) {
        const batsquare &sq = battlefield[cc * BATROWS + rr];
        // A tormenting cell is finished with here, so a unit standing in it frightens nobody
        // through this cell. For the defenders' side it counts for nothing.
        if (sq.flags & BSQ_TORMENT2) {
          if (defender) continue;
          // The gap to the unit's body, 0 beside or inside its span. A body 3 wide in column 10
          // covers 10 to 12, so a cell in column 13 is 1 away.
          const int32_t dx = cc < c ? c - cc : (cc >= c + w ? cc - (c + w - 1) : 0);
          const int32_t dy = rr < r ? r - rr : (rr >= r + h ? rr - (r + h - 1) : 0);
          if (dx * dx + dy * dy < 3) threat++;
          continue;
        }
        const int32_t v = sq.unit;
        if (v < 0 || v == u || onesideowners(unittab[v].owner, owner)) continue;
        const int32_t f = fear(v);
        // Fear f reaches a squared distance of f * (f + 1): 2 for fear 1, 6 for fear 2 and 12 for
        // fear 3. Several sources add up. The two units must also be on the same side of the wall.
        if (f != 0 && f * (f + 1) >= batdist(v, u) && samewallside(v, u) >= 1) threat += f;
      }
    // Without a threat there is no roll. The number of draws therefore depends on who is
    // threatened, and a missed or extra threat shifts all the later rolls.
    if (threat < 1) continue;
    int32_t roll = 1 + rnd(7);
    // A 7 rolls on: further draws are added up for as long as they are 6, and half the sum,
    // rounded down, joins the roll. Draws of 6 and 3 after the first 7 give 7 + 9 / 2 = 11.
    if (roll == 7) {
      int32_t sum = 0, last;
      do {
        last = rnd(7);
        sum += last;
      } while (last == 6);
      roll += sum / 2;
    }
    const int32_t v = roll + threat;
    const int32_t m = getmorale(u);
    // Running away is tested first, because a v that high meets the condition for being afraid
    // too.
    if (v - 1 > m) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s runs away in fear", fullunitname(u));
      unittab[u].flags |= UST_PANICKED;
    } else if (v + 2 > m) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s is afraid", fullunitname(u));
      unittab[u].flags |= UST_AFRAID;
    }
  }
}

}  // namespace

// On seeded fields of frightening units of both sides, a teammate, a third
// party and owners of no player slot, with walls of torment, the morale pass
// frightens whom the look at every cell frightened, drawing alike.
TEST_F(RoundActions, MoraleOfSeededFieldsAsTheWholeLookGaveIt) {
  giveability(SCARECROW, fxid("fear"), 2);
  giveability(AWAKENER, fxid("fear"), 1);
  // This template frightens through the flag and has no fear ability, which covers the second way
  // in the fear lookup.
  montab[OAK].spec |= bit(29);
  for (int32_t m : {FIGHTER, SCARECROW, AWAKENER, OAK}) montab[m].mor = 6;
  playertab[2].team = playertab[0].team;
  const int16_t owners[] = {0, 1, 2, 3, PL_TERRAIN, -1};
  const int32_t kinds[] = {FIGHTER, FIGHTER, FIGHTER, SCARECROW, AWAKENER, OAK};
  int32_t frightened = 0;
  for (int32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(static_cast<uint32_t>(seed + 500));
    unitlast = comlast = -1;
    emptyfield(48);
    clearbattlelog();
    for (int32_t i = 0; i < 70; i++) {
      // The unit is made before its place is drawn, so one that does not fit stays in the table
      // without standing on the field.
      const int32_t u = soldier(0, kinds[rnd(6)]);
      const int32_t col = rnd(48), row = rnd(BATROWS);
      if (!unitfitsat(u, col, row)) continue;
      const int32_t pick = rnd(20);
      unittab[u].owner = owners[pick < 8 ? 0 : pick < 16 ? 1 : pick - 14];
      // About one unit in eight starts panicked. It makes no roll, yet it can still frighten
      // others.
      unittab[u].flags = rnd(8) == 0 ? UST_PANICKED : 0;
      stand(u, col, row);
    }
    for (int32_t t = rnd(4); t > 0; t--) batcell(rnd(48), rnd(BATROWS))->flags |= BSQ_TORMENT2;
    // The units and the generator are kept before the reference runs. Units, log and generator are
    // all set back before battlemorale, as any of them left over would make the second run differ.
    const std::vector<unit> start(unittab, unittab + unitlast + 1);
    const randstate s = rndstate();
    moralebefore();
    const std::vector<unit> want(unittab, unittab + unitlast + 1);
    const randstate wanted = rndstate();
    std::vector<std::string> wantlog;
    for (int32_t i = 0; i <= batloglast; i++) wantlog.push_back(batlog[i].text);
    std::copy(start.begin(), start.end(), unittab);
    clearbattlelog();
    setrndstate(s);
    battlemorale();
    for (int32_t u = 0; u <= unitlast; u++) {
      EXPECT_EQ(unittab[u].flags, want[static_cast<size_t>(u)].flags) << "unit " << u;
      // Counts the units whose flags changed, so that the final check can rule out fields on which
      // nobody was frightened.
      frightened += unittab[u].flags != start[static_cast<size_t>(u)].flags;
    }
    EXPECT_EQ(rndstate().pos, wanted.pos);
    EXPECT_EQ(rndstate().rot, wanted.rot);
    EXPECT_EQ(rndstate().xr, wanted.xr);
    std::vector<std::string> log;
    for (int32_t i = 0; i <= batloglast; i++) log.push_back(batlog[i].text);
    EXPECT_EQ(log, wantlog);
  }
  EXPECT_GT(frightened, 20);
}

// A round's run of phases takes the list an idle phase found to the next
// phase, and lists afresh after a phase with attacks: on seeded fields of
// fighters, many of them killed in the phases, and a burrowed unit, the run
// leaves the units, the grid, the log and the generator as phases that each
// list afresh do.
TEST_F(RoundActions, APhaseRunAsPhasesListedAfresh) {
  int32_t blade = 1;
  while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
  ASSERT_LT(blade, MAXWEAPONS);
  montab[FIGHTER].weapons[0] = {1, blade, 1};
  batround = 2;
  // Everything a run of phases can change, kept by value, because the second run overwrites the
  // tables of the first.
  struct outcome {
    std::vector<unit> units;
    std::vector<batsquare> cells;
    std::vector<std::string> log;
    randstate rng;
  };
  // The field of a seed, the phases run with or without the kept list.
  const auto fight = [](int32_t seed, bool run) {
    seedrnd(static_cast<uint32_t>(seed + 900));
    unitlast = comlast = -1;
    emptyfield(32);
    clearbattlelog();
    for (int32_t i = 0; i < 60; i++) {
      const int32_t u = soldier(rnd(2), FIGHTER);
      const int32_t col = rnd(32), row = rnd(BATROWS);
      if (!unitfitsat(u, col, row)) continue;
      stand(u, col, row);
      // With 1 to 3 hit points many units fall to a single blow, so the list of units changes
      // while the phases run.
      unittab[u].hp = static_cast<int16_t>(1 + rnd(3));
      uint8_t *b = batbytes(u);
      memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
      // Few phases have slots, so that runs of idle phases come between.
      const int32_t phases[] = {9, 6, 5, 2, 0};
      // About two units in three get one slot. The phases 10, 8, 7, 4, 3 and 1 are idle, so a list
      // found in phase 8 is carried to 7 and a new one is needed after 6.
      if (rnd(3) != 0) b[BATINITIATIVE] = static_cast<uint8_t>(phases[rnd(5)]);
      b[BATROUNDMARK] = 0;
    }
    const int32_t mole = soldier(1, FIGHTER);
    unittab[mole].x = BURROWED1;
    memset(batbytes(mole) + BATINITIATIVE, 0xff, MAXMONATTACKS);
    batbytes(mole)[BATROUNDMARK] = 0;
    // The switch covers the whole run of phases and is turned off right after it, so that a later
    // phase run on its own does not take over an old list.
    batphaserun = run ? 1 : 0;
    for (int32_t phase = 10; phase >= 0; phase--) initiativephase(phase);
    batphaserun = 0;
    outcome o;
    o.units.assign(unittab, unittab + unitlast + 1);
    o.cells.assign(battlefield, battlefield + batwidth * BATROWS);
    for (int32_t i = 0; i <= batloglast; i++) o.log.push_back(batlog[i].text);
    o.rng = rndstate();
    return o;
  };
  int32_t killed = 0;
  for (int32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(seed);
    const outcome want = fight(seed, false), got = fight(seed, true);
    // The sizes are asserted first, since memcmp would otherwise read beyond the shorter of the
    // two.
    ASSERT_EQ(got.units.size(), want.units.size());
    EXPECT_EQ(memcmp(got.units.data(), want.units.data(), want.units.size() * sizeof(unit)), 0);
    // Kills are counted because a list carried on too long shows itself only if units on it have
    // died.
    for (const unit &u : want.units) killed += u.hp < 1 ? 1 : 0;
    ASSERT_EQ(got.cells.size(), want.cells.size());
    for (size_t i = 0; i < want.cells.size(); i++) {
      EXPECT_EQ(got.cells[i].unit, want.cells[i].unit) << "cell " << i;
      EXPECT_EQ(got.cells[i].flags, want.cells[i].flags) << "cell " << i;
    }
    EXPECT_EQ(got.log, want.log);
    EXPECT_EQ(got.rng.pos, want.rng.pos);
    EXPECT_EQ(got.rng.rot, want.rng.rot);
    EXPECT_EQ(got.rng.xr, want.rng.xr);
  }
  EXPECT_GT(killed, 12);
}

// Where little or nothing can frighten, the morale pass still frightens
// whom the look at every cell frightened, drawing alike: a field with no
// fear at all draws nothing.
TEST_F(RoundActions, MoraleOfQuietFieldsAsTheWholeLookGaveIt) {
  // Fear 3 reaches a squared distance of 12, so a single scarecrow can touch several units on the
  // crowded field.
  giveability(SCARECROW, fxid("fear"), 3);
  for (int32_t m : {FIGHTER, SCARECROW}) montab[m].mor = 4;
  const struct {
    const char *what;
    int32_t scarecrows, torments;
    bool draws;
  } cases[] = {
      {"nobody frightens", 0, 0, false},
      {"a wall of torment", 0, 2, true},
      {"one frightening unit", 1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t drawn = 0;
    for (int32_t seed = 1; seed <= 10; seed++) {
      SCOPED_TRACE(seed);
      seedrnd(static_cast<uint32_t>(seed + 700));
      unitlast = comlast = -1;
      emptyfield(40);
      clearbattlelog();
      for (int32_t i = 0; i < 50; i++) {
        // The first units made become the scarecrows. The very first one meets an empty field, so
        // in the last case the scarecrow finds room.
        const int32_t u = soldier(rnd(2), i < c.scarecrows ? SCARECROW : FIGHTER);
        const int32_t col = rnd(40), row = rnd(BATROWS);
        if (unitfitsat(u, col, row)) stand(u, col, row);
      }
      for (int32_t t = 0; t < c.torments; t++) batcell(rnd(40), rnd(BATROWS))->flags |= BSQ_TORMENT2;
      const std::vector<unit> start(unittab, unittab + unitlast + 1);
      const randstate s = rndstate();
      moralebefore();
      const std::vector<unit> want(unittab, unittab + unitlast + 1);
      const randstate wanted = rndstate();
      // The draws of the reference are counted before the generator is rewound. They are summed
      // over the ten seeds, as a single field may happen to frighten nobody.
      drawn += drawssince(s);
      std::copy(start.begin(), start.end(), unittab);
      setrndstate(s);
      battlemorale();
      for (int32_t u = 0; u <= unitlast; u++)
        EXPECT_EQ(unittab[u].flags, want[static_cast<size_t>(u)].flags) << "unit " << u;
      EXPECT_EQ(rndstate().pos, wanted.pos);
      EXPECT_EQ(rndstate().rot, wanted.rot);
      EXPECT_EQ(rndstate().xr, wanted.xr);
    }
    // For the field without fear this demands that not one of the ten seeds draws, and for the
    // others that at least one does.
    EXPECT_EQ(drawn > 0, c.draws);
  }
}

// While the index files the anchors by owner, each owner's enemies are read
// from the owners' rows: through moves, departures and returns, changes of
// owner and changes of team, every pass's planning distance is the one the
// rings and the whole search give.
TEST_F(RoundActions, PlanningDistanceFromOwnerRowsFollowsTheField) {
  playertab[2].team = playertab[0].team;
  const int16_t owners[] = {0, 1, 2, 3, PL_TERRAIN, -1};
  constexpr int32_t WIDTH = 36;
  int32_t near = 0, compared = 0;
  for (int32_t seed = 1; seed <= 8; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(static_cast<uint32_t>(seed + 1300));
    unitlast = comlast = -1;
    emptyfield(WIDTH);
    std::vector<int32_t> placed;
    for (int32_t i = 0; i < 60; i++) {
      const int32_t u = soldier(0, body(1 + rnd(3), 1 + rnd(3)));
      const int32_t col = rnd(WIDTH), row = rnd(BATROWS);
      if (!unitfitsat(u, col, row)) continue;
      const int32_t pick = rnd(20);
      unittab[u].owner = owners[pick < 8 ? 0 : pick < 16 ? 1 : pick - 14];
      placed.push_back(stand(u, col, row));
    }
    // The index is built after the owners have been set, since it files the anchors by owner.
    indexbatunits();
    for (int32_t step = 0; step < 30; step++) {
      SCOPED_TRACE(step);
      const int32_t u = placed[static_cast<size_t>(rnd(static_cast<int32_t>(placed.size())))];
      const int32_t to = rnd(WIDTH), torow = rnd(BATROWS);
      int32_t col, row;
      const bool standing = findbatunit(u, col, row) != 0;
      switch (rnd(4)) {
        case 0:  // a move
          if (!standing) break;
          // The unit is lifted off before its new place is tested, so that its own body does not
          // stand in the way. If it does not fit there, it goes back to its old cell.
          setbatunit(batcell(col, row), -1);
          if (unitfitsat(u, to, torow)) setbatunit(batcell(to, torow), u);
          else setbatunit(batcell(col, row), u);
          break;
        case 1:  // a new owner
          unittab[u].owner = owners[rnd(6)];
          // The index has to be told of a new owner, because the record was changed behind its
          // back and the anchor would stay filed under the old one.
          batownerchanged(u);
          break;
        case 2:  // a departure or a return
          if (standing) setbatunit(batcell(col, row), -1);
          else if (unitfitsat(u, to, torow)) setbatunit(batcell(to, torow), u);
          break;
        default:  // player 2 changes sides
          // A change of team needs no such call: the anchors are filed by owner, and who is an
          // enemy is worked out when the rows are read.
          playertab[2].team = playertab[2].team == playertab[0].team ? playertab[1].team : playertab[0].team;
          break;
      }
      // Makes sure that the owners' rows are in use at each step. Without this the comparison
      // could pass by way of the plain search.
      ASSERT_TRUE(batownersfiled());
      // Units that have left the field stay in the list and are expected to have the distance FAR.
      expectplanningdists(placed, near, compared);
    }
    dropbatunits();
  }
  EXPECT_GT(near, compared / 10);
  EXPECT_LT(near, compared * 9 / 10);
}

// A unit's attack slots are unitattack's answers slot by slot, up to the
// first without a kind or a weapon: for templates whose list ends early,
// holds a slot without a weapon or fills every slot, for units that carry
// nothing, wield a weapon item or carry something else.
TEST_F(RoundActions, AttackSlotsAreUnitattacksAnswers) {
  int32_t blade = 1, bow = 1;
  while (blade < MAXWEAPONS && !(weapontab[blade].range == 1 && weapontab[blade].dmg > 2)) blade++;
  while (bow < MAXWEAPONS && !(weapontab[bow].range >= 3 && weapontab[bow].dmg > 0)) bow++;
  ASSERT_LT(blade, MAXWEAPONS);
  ASSERT_LT(bow, MAXWEAPONS);
  // A second weapon for close combat, from a later row than the blade, so that a slot taken over
  // by the wielded item can be told from the template's own.
  int32_t other = blade + 1;
  while (other < MAXWEAPONS && !(weapontab[other].range == 1 && weapontab[other].dmg > 0)) other++;
  ASSERT_LT(other, MAXWEAPONS);
  const struct {
    const char *what;
    std::vector<monattack> slots;
  } layouts[] = {
      {"none at all", {}},
      {"melee, missile, the melee again", {{1, blade, 1}, {2, bow, 2}, {1, blade, 3}}},
      {"missile before melee", {{2, bow, 1}, {1, blade, 2}, {8, blade, 1}}},
      {"a slot without a weapon ends the list", {{1, blade, 1}, {2, -1, 2}, {1, blade, 3}}},
      {"a gap ends the list", {{1, blade, 1}, {0, bow, 2}, {1, blade, 3}}},
      {"a negative kind ends the list", {{2, bow, 1}, {-1, blade, 2}, {1, blade, 3}}},
      {"every slot filled", std::vector<monattack>(MAXMONATTACKS, monattack{1, blade, 2})},
  };
  // The template gets the item slots, so that the search below finds one that holds a weapon.
  montab[FIGHTER].spec |= SPEC_ALLITEMSLOTS;
  const int32_t u = soldier(0, FIGHTER);
  int32_t hand = 0;
  while (hand < UNITITEMS && slottype(u, hand) != IT_WEAPON) hand++;
  ASSERT_LT(hand, UNITITEMS);
  const int32_t wielded = makeitem(5, {}), trinket = makeitem(6, {{fxid("fear"), 1}});
  itemtab[wielded].type = IT_WEAPON;
  itemtab[wielded].wep = static_cast<int16_t>(other);
  int32_t filled = 0;
  for (const auto &l : layouts) {
    // Slots the layout does not fill have kind 0 afterwards, which ends the list.
    memset(montab[FIGHTER].weapons, 0, sizeof montab[FIGHTER].weapons);
    for (size_t i = 0; i < l.slots.size(); i++) montab[FIGHTER].weapons[i] = l.slots[i];
    for (const int32_t item : {-1, wielded, trinket}) {
      SCOPED_TRACE(std::string(l.what) + ", item " + std::to_string(item));
      for (int16_t &slot : unittab[u].items) slot = -1;
      // The weapon goes into the hand, and the trinket into the slot after it, wrapping round to
      // the first if the hand is the last. With -1 the unit carries nothing.
      if (item >= 0) unittab[u].items[item == wielded ? hand : (hand + 1) % UNITITEMS] = static_cast<int16_t>(item);
      int32_t wantkinds[MAXMONATTACKS], wantweapons[MAXMONATTACKS], want = 0;
      for (; want < MAXMONATTACKS; want++) {
        int64_t v;
        unitattack(u, want, wantkinds[want], wantweapons[want], v);
        // The list ends here even if usable slots follow: blade, no weapon, blade gives one slot
        // and not two.
        if (wantkinds[want] <= 0 || wantweapons[want] < 0) break;
      }
      int32_t kinds[MAXMONATTACKS], weapons[MAXMONATTACKS];
      const int32_t got = attackslots(u, kinds, weapons);
      // The counts are asserted before the slots are compared, since entries beyond the count were
      // not filled in.
      ASSERT_EQ(got, want);
      for (int32_t s = 0; s < got; s++) {
        EXPECT_EQ(kinds[s], wantkinds[s]) << "slot " << s;
        EXPECT_EQ(weapons[s], wantweapons[s]) << "slot " << s;
        // Counts the slots that hold the item's weapon, so that the final check can tell that
        // wielding had an effect at all.
        filled += weapons[s] == other;
      }
    }
  }
  // The wielded weapon took some melee slots.
  EXPECT_GT(filled, 0);
}
