// The fight loop's round: the siege gates, held while the defenders can
// shoot back, with a fortified square counting for the defenders, and opened
// once they cannot; the hold they give the defenders' moves; the moves a
// unit's kind allows it each round; the square's enchantments acting
// every round; and how a battle begins and ends.
#include "battle/fightloop.h"

#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/roundactions.h"
#include "battle/wallsandmist.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/movetype.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

struct archers {
  int32_t total, ranged, longrange;
};
archers attshooters, defshooters;
int32_t heldinfirstround;

class FightLoop : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    fortterrain = sqterrain(BATX, BATY);
    ASSERT_GE(fortterrain, 0);
    savedfort = terraintab[fortterrain].fort;
    montab[body(1, 1)].hp = 5;
    debuglevel = 0;
    batsteps = {};
  }
  void TearDown() override {
    terraintab[fortterrain].fort = savedfort;
    batsteps = {};
    batsiege = 0;
    batgates = -1;
    batworld::TearDown();
  }
  int32_t fortterrain = -1, savedfort = 0;
};

TEST_F(FightLoop, HeldWhileTheDefendersOutshootTheAttackers) {
  constexpr int32_t FORTIFIED = 0x1000;
  const struct {
    const char *name;
    int32_t siege, charge, fort;
    archers att, def;
    int32_t held;
  } cases[] = {
      {"one defending archer holds them", 1, 10, 0, {0, 0, 0}, {1, 1, 0}, 1},
      {"no defending shooters", 1, 10, 0, {5, 5, 0}, {9, 0, 0}, 0},
      {"the fortified square alone holds them", 1, 10, FORTIFIED, {5, 5, 0}, {9, 0, 0}, 1},
      {"outshot and outnumbered", 1, 10, 0, {7, 7, 0}, {25, 2, 0}, 0},
      {"the fortification tips the score", 1, 10, FORTIFIED, {7, 7, 0}, {25, 2, 0}, 1},
      {"outshot but not outnumbered", 1, 10, 0, {7, 7, 0}, {24, 2, 0}, 1},
      {"long-range units count once", 1, 10, 0, {0, 0, 19}, {25, 0, 6}, 0},
      {"not a siege", 0, 10, FORTIFIED, {0, 0, 0}, {5, 5, 0}, 0},
      {"from the charge on", 1, 0, FORTIFIED, {0, 0, 0}, {5, 5, 0}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unitlast = -1;
    emptyfield(40);
    terraintab[fortterrain].fort = (savedfort & ~FORTIFIED) | c.fort;
    stand(soldier(0), 5, 5);
    stand(soldier(1), 30, 5);
    batsiege = c.siege;
    batcharge = c.charge;
    batstarve = 1;
    batgates = 0;
    attshooters = c.att;
    defshooters = c.def;
    heldinfirstround = -1;
    batsteps.sidearchers = [](int32_t player, int32_t &ranged, int32_t &longrange) {
      const archers &a = player == batdef ? defshooters : attshooters;
      ranged = a.ranged;
      longrange = a.longrange;
      return a.total;
    };
    batsteps.advanceunit = [](int32_t, int32_t gatesheld) {
      if (batround == 0 && heldinfirstround < 0) heldinfirstround = gatesheld;
    };
    fightthefight(BATX, BATY);
    EXPECT_EQ(heldinfirstround, c.held);
    EXPECT_EQ(batgates, c.held ? 0 : 1);
  }
}

std::vector<int32_t> heldbyround;  // the hold each round's first move was given
int32_t outshotuntil;              // the attackers outshoot the defenders before this round

TEST_F(FightLoop, TheHoldFollowsEachRoundsShooting) {
  // The defenders hold their half in every round in which the gates are
  // held, whether or not the square has gates to open, and again once the
  // attackers' shooters have fallen.
  const struct {
    const char *name;
    int32_t gates;     // at the start: 0 shut, -1 none
    int32_t outshotuntil;
    std::vector<int32_t> held;  // rounds 0, 1, 2 and 3
    int32_t gatesafter;
  } cases[] = {
      {"shut gates held throughout", 0, 0, {1, 1, 1, 1}, 0},
      {"gates opened and held again", 0, 2, {0, 0, 1, 1}, 1},
      {"a wall without gates held", -1, 0, {1, 1, 1, 1}, -1},
      {"a wall without gates held again", -1, 1, {0, 1, 1, 1}, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unitlast = -1;
    emptyfield(40);
    terraintab[fortterrain].fort = savedfort & ~0x1000;
    stand(soldier(0), 5, 5);
    stand(soldier(1), 30, 5);
    batsiege = 1;
    batcharge = 10;
    batstarve = 4;
    batgates = c.gates;
    outshotuntil = c.outshotuntil;
    batsteps.sidearchers = [](int32_t player, int32_t &ranged, int32_t &longrange) {
      const bool outshot = batround < outshotuntil;
      longrange = 0;
      if (player == batdef) {
        ranged = 2;
        return 25;
      }
      ranged = outshot ? 7 : 0;
      return ranged;
    };
    heldbyround.assign(4, -1);
    batsteps.advanceunit = [](int32_t, int32_t gatesheld) {
      if (batround >= 0 && batround < 4 && heldbyround[static_cast<size_t>(batround)] < 0)
        heldbyround[static_cast<size_t>(batround)] = gatesheld;
    };
    batsteps.ranks = [] {
      // The fight ends after round 3.
      if (batround > 3)
        for (int32_t u = 0; u <= unitlast; u++)
          if (unittab[u].owner == 1) unittab[u].hp = 0;
    };
    fightthefight(BATX, BATY);
    EXPECT_EQ(heldbyround, c.held);
    EXPECT_EQ(batgates, c.gatesafter);
  }
}

int32_t movesof[4];  // the moves of the unit under test in rounds 0 to 3

TEST_F(FightLoop, AUnitsKindSetsItsPaceInBattle) {
  // Fast kinds and hasted units move twice a round, slow kinds every second
  // or fourth round; an item's or a blessing's speed does not count here.
  constexpr int32_t GIFT = 1;  // an item that lends its bearer a pace
  const struct {
    const char *name;
    uint64_t kind, gift;
    uint64_t flags2;
    std::vector<int32_t> moves;  // in rounds 0, 1, 2 and 3
  } cases[] = {
      {"a plain kind", 0, 0, 0, {1, 1, 1, 1}},
      {"a fast kind", MV_FAST, 0, 0, {2, 2, 2, 2}},
      {"a kind fast in battle", MV_BATTLEFAST, 0, 0, {2, 2, 2, 2}},
      {"hasted", 0, 0, uint64_t{1} << 30, {2, 2, 2, 2}},  // the second status word's haste
      {"a slow kind", MV_BATTLESLOW, 0, 0, {0, 1, 0, 1}},
      {"a very slow kind", MV_BATTLESLOW2, 0, 0, {0, 0, 0, 1}},
      {"an item's speed", 0, MV_FAST | MV_BATTLEFAST, 0, {1, 1, 1, 1}},
      {"an item's slowness", 0, MV_BATTLESLOW2, 0, {1, 1, 1, 1}},
  };
  const itemdef saveditem = itemtab[GIFT];
  const uint64_t savedmove = montab[body(1, 1)].move;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    unitlast = -1;
    emptyfield(40);
    montab[body(1, 1)].move = c.kind;
    itemtab[GIFT].move = c.gift;
    const int32_t u = stand(soldier(0), 5, 5);
    stand(soldier(1, body(2, 2)), 30, 5);
    if (c.gift) unittab[u].items[0] = GIFT;
    unittab[u].flags2 |= c.flags2;
    batstarve = 9;
    for (int32_t &n : movesof) n = 0;
    batsteps.advanceunit = [](int32_t v, int32_t) {
      if (v == 0 && batround >= 0 && batround < 4) movesof[batround]++;
    };
    batsteps.ranks = [] {
      if (batround > 3)
        for (int32_t v = 0; v <= unitlast; v++)
          if (unittab[v].owner == 1) unittab[v].hp = 0;
    };
    ASSERT_EQ(u, 0);
    fightthefight(BATX, BATY);
    EXPECT_EQ(std::vector<int32_t>(movesof, movesof + 4), c.moves);
  }
  montab[body(1, 1)].move = savedmove;
  itemtab[GIFT] = saveditem;
}

std::vector<int32_t> cloudcounts;  // the clouds on the field at each asking of the walls

TEST_F(FightLoop, CloudsThinOutRoundByRound) {
  // The enchantments of the square act at the start of every round: the
  // clouds left on the field fade on a coin flip each, so none outlasts a
  // battle and its after-battle rounds.
  emptyfield(40);
  const int32_t att = stand(soldier(0), 2, 5);
  const int32_t def = stand(soldier(1), 37, 5);
  unittab[att].hp = unittab[def].hp = 5;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 15; c < 25; c++) batcell(c, r)->flags |= (r & 1) ? BSQ_DISEASE : BSQ_POISON;
  installbattlemoves();
  installbattleactions();
  // The walls are asked every round and every after-battle round; the field
  // is counted each time before they strike.
  cloudcounts.clear();
  batsteps.wallsandmist = [](int32_t aftermath) {
    int32_t n = 0;
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++) n += (batcell(c, r)->flags & (BSQ_POISON | BSQ_DISEASE)) != 0;
    cloudcounts.push_back(n);
    wallsandmist(aftermath);
  };
  seedrnd(9);
  fightthefight(BATX, BATY);
  ASSERT_GT(cloudcounts.size(), 20u);
  EXPECT_LT(cloudcounts.front(), 200);  // already thinned before the walls first strike
  EXPECT_GT(cloudcounts.front(), 0);
  EXPECT_EQ(cloudcounts.back(), 0);
  for (size_t i = 1; i < cloudcounts.size(); i++) EXPECT_LE(cloudcounts[i], cloudcounts[i - 1]) << i;
}

constexpr int32_t SLEEPER = 1940, REGENERATOR = 1941, SOLDIER = 1942, MINDLESSONE = 1943;
int32_t watchedunits[3];
uint64_t flagsinfirstround[3];
int32_t hpinfirstround[3];

// Before the first round the defenders' sleepers fall asleep and every
// regenerator stands whole; the attackers' sleepers stay awake.
TEST_F(FightLoop, TheBattleBeginsWithDefendersAsleepAndRegeneratorsWhole) {
  plaintemplate(SLEEPER, "Test Sleeper");
  plaintemplate(REGENERATOR, "Test Troll");
  for (int32_t m : {SLEEPER, REGENERATOR}) montab[m].mor = 10;
  montab[SLEEPER].hp = 5;
  giveability(SLEEPER, fxid("sleeper"), 100);
  montab[REGENERATOR].hp = 50;
  montab[REGENERATOR].spec |= SPEC_REGENERATION;
  if (monlast < REGENERATOR) monlast = REGENERATOR;
  watchedunits[0] = stand(soldier(1, SLEEPER), 30, 5);
  watchedunits[1] = stand(soldier(0, SLEEPER), 5, 5);
  watchedunits[2] = stand(soldier(1, REGENERATOR), 31, 7);
  unittab[watchedunits[2]].hp = 3;
  batsteps.ranks = [] {
    if (batround != FIRSTROUND) return;
    for (int32_t i = 0; i < 3; i++) {
      flagsinfirstround[i] = unittab[watchedunits[i]].flags;
      hpinfirstround[i] = unittab[watchedunits[i]].hp;
    }
  };
  batstarve = -12;
  fightthefight(BATX, BATY);
  EXPECT_TRUE(flagsinfirstround[0] & UST_ASLEEP);
  EXPECT_FALSE(flagsinfirstround[1] & UST_ASLEEP);
  EXPECT_EQ(hpinfirstround[2], 50);
}

// Sides that fall together leave no winner; the living of a winning side
// gain a point of experience, the mindless none.
TEST_F(FightLoop, TheBattleEndsWithItsWinnerAndItsExperience) {
  plaintemplate(SOLDIER, "Test Soldier");
  plaintemplate(MINDLESSONE, "Test Golem");
  montab[SOLDIER].hp = montab[MINDLESSONE].hp = 5;
  montab[SOLDIER].mor = 10;
  montab[MINDLESSONE].mor = 99;
  if (monlast < MINDLESSONE) monlast = MINDLESSONE;
  const int32_t a = stand(soldier(0, SOLDIER), 5, 5), d = stand(soldier(1, SOLDIER), 30, 5);
  unittab[a].hp = unittab[d].hp = 1;
  batstarve = -16;  // the first round's starvation fells both
  EXPECT_EQ(fightthefight(BATX, BATY), FIGHT_NOBODY);
  EXPECT_EQ(batwinner, FIGHT_NOBODY);

  emptyfield(40);
  batstarve = BATSTARVE;
  const int32_t living = stand(soldier(1, SOLDIER), 30, 5), golem = stand(soldier(1, MINDLESSONE), 31, 5);
  for (int32_t u : {living, golem}) {
    unittab[u].hp = 5000;
    unittab[u].xp = 7;
  }
  EXPECT_EQ(fightthefight(BATX, BATY), 1);
  EXPECT_EQ(unittab[living].xp, 8);
  EXPECT_EQ(unittab[golem].xp, 7);
}

}  // namespace
