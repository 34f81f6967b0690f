// Strength scores of units and armies.
#include <cstring>

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"

using Strength = unitworld;
using StrengthDeath = unitworld;

constexpr int32_t MELEE = 10, SHOOTER = 11;
constexpr int32_t TESTWEAPON = 1190, TESTBOW = 1191;  // rows past the built-in weapons

// A weapon row of the test: damage, area, damage type, follow-up.
static void testweapon(int32_t w, int64_t dmg, int32_t aoe, int32_t dmgtype = DT_NONE, int32_t next = -1,
                       int32_t range = 1) {
  weapon &x = weapontab[w];
  // The whole row is cleared first, so wspec and nextdmg from an earlier case do not carry over.
  // Callers must therefore set those two after this call.
  memset(&x, 0, sizeof x);
  snprintf(x.name, sizeof x.name, "Test Weapon %d", w);
  x.dmg = dmg;
  x.aoe = aoe;
  x.dmgtype = dmgtype;
  x.next = next;
  x.range = range;
}

// A melee template of 10 hit points with one attack of count 1.
static void meleetemplate() {
  // Setting the template up again also drops abilities and attributes given to it before, which
  // lets a test return to a known state. It scores 16: 10 for its hit points, 1 for the count and
  // 5 for the damage.
  plaintemplate(MELEE, "Footman");
  testweapon(TESTWEAPON, 5, 1);
  montab[MELEE].weapons[0] = {1, TESTWEAPON, 1};
}

// Every score starts with 10 for the hit points. An area of 1005 is read as 5, giving 5 x 5 = 25,
// and 1050 is held to 10. Fear halves the count of 3 to 1 in whole numbers. The bonus shot gives
// (1 + 7) x 5 / 4 = 10, and a single attack adds no more than 75.
TEST_F(Strength, UnitScores) {
  meleetemplate();
  const struct {
    const char *what;
    int64_t kind, count;
    int64_t dmg;
    int32_t aoe, dmgtype, next;
    uint64_t wspec;
    int32_t score;
  } cases[] = {
      {"plain attack", 1, 1, 5, 1, DT_NONE, -1, 0, 16},
      {"area from the code", 1, 1, 5, 1005, DT_NONE, -1, 0, 10 + 1 + 25},
      {"area at most 10", 1, 1, 1, 1050, DT_NONE, -1, 0, 10 + 1 + 10},
      {"armour-piercing", 1, 1, 5, 1, DT_NONE, -1, wspecbit("an"), 10 + 3 + 5},
      {"no strength", 1, 3, 5, 1, DT_NONE, -1, wspecbit("nostr"), 10 + 5},
      {"fear halves", 1, 3, 5, 1, DT_FEAR, -1, 0, 10 + 1 + 5},
      {"an effect", 1, 3, 5, 1, DT_CHARM, -1, 0, 10 + 5 + 5},
      {"follow-up", 1, 1, 5, 1, DT_NONE, 7, 0, 10 + 6 + 3},
      {"shockwave follow-up", 1, 1, 5, 1, DT_NONE, 819, 0, 10 + 6 + 20},
      {"drain", 1, 1, 5, 1, DT_NONE, -1, wspecbit("drain"), 10 + 6 + 6},
      {"bonus shot", 5, 1, 7, 1, DT_NONE, -1, 0, 10 + 8 * 5 / 4},
      {"special melee", 8, 1, 5, 1, DT_NONE, -1, 0, 10},
      {"capped damage", 1, 1, 99, 1, DT_NONE, -1, 0, 10 + 75},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    testweapon(TESTWEAPON, c.dmg, c.aoe, c.dmgtype, c.next);
    weapontab[TESTWEAPON].wspec = c.wspec;
    montab[MELEE].weapons[0] = {c.kind, TESTWEAPON, c.count};
    // Each row is scored twice, once from the template alone with no unit and once through a unit
    // that supplies the template. Both ways must agree while the unit has no states, items or
    // armour.
    EXPECT_EQ(unitstrength(-1, MELEE, 10), c.score);
    const int32_t u = newunit(3, 3, 0, -1, MELEE);
    EXPECT_EQ(unitstrength(u, -1, 10), c.score);
  }
}

TEST_F(Strength, BurningFollowUpsAndAreas) {
  meleetemplate();
  testweapon(TESTWEAPON, 5, 3, DT_NONE, 35);
  // This has to follow testweapon, which zeroes the row. The area share is 45 / 2 = 22 in whole
  // numbers, so the total is 63.
  weapontab[TESTWEAPON].nextdmg = 30;
  // a = 1 + 5 x 3 = 16; f = 15, plus area 3 x 15 / 2 = 22.
  EXPECT_EQ(unitstrength(-1, MELEE, 10), 10 + 16 + 15 + 22);
}

TEST_F(Strength, SpellsByPathAndLevel) {
  meleetemplate();
  const struct {
    int64_t path, level;
    int32_t value;
  } cases[] = {{29, 1, 25}, {29, 2, 60}, {29, 5, 150}, {12, 1, 18}, {59, 3, 112}, {18, 2, 30}, {29, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << "/" << c.level);
    // For attack kind 3 the second number is a spell path and the third a level, not a weapon row
    // and a count. The value does not simply grow with the level: path 29 gives 25, 60 and 150 at
    // levels 1, 2 and 5. Level 0 adds nothing.
    montab[MELEE].weapons[0] = {3, c.path, c.level};
    EXPECT_EQ(unitstrength(-1, MELEE, 10), 10 + c.value);
  }
}

TEST_F(Strength, BodiesAndStates) {
  meleetemplate();
  montab[MELEE].weapons[0] = {};
  setmonability(MELEE, fxid("ship"), 1);
  // A ship scores 1 whatever its hit points. The template is then set up anew, since the ability
  // would spoil the scores that follow.
  EXPECT_EQ(unitstrength(-1, MELEE, 10), 1);
  meleetemplate();
  montab[MELEE].weapons[0] = {};
  montab[MELEE].armor = 2;
  const int32_t u = newunit(3, 3, 0, -1, MELEE);
  // Armour counts only when a real unit is scored: the same template gives 18 through the unit and
  // 10 on its own.
  EXPECT_EQ(unitstrength(u, -1, 10), 18);
  EXPECT_EQ(unitstrength(-1, MELEE, 10), 10);
  // The flags are assigned and not combined, so each state is measured alone against 18: the curse
  // takes off 2, blindness halves, and a lost eye costs nothing.
  unittab[u].flags = UST_CURSED;
  EXPECT_EQ(unitstrength(u, -1, 10), 18 - 2);
  unittab[u].flags = UST_BLIND;
  EXPECT_EQ(unitstrength(u, -1, 10), 9);
  unittab[u].flags = UST_LOSTEYE;
  EXPECT_EQ(unitstrength(u, -1, 10), 18);
  unittab[u].flags = 0;
  montab[MELEE].spec = SPEC_ETHEREAL | SPEC_REGENERATION;
  // The order of the whole-number steps matters: 18 x 140 / 100 is cut to 25 before it is tripled
  // to 75.
  EXPECT_EQ(unitstrength(u, -1, 10), 18 * 140 / 100 * 3);
  montab[MELEE].spec = SPEC_INVUL;
  EXPECT_EQ(unitstrength(u, -1, 10), 218);
  // From here on abilities pile up on the template: 218 + 100 + 5 = 323, and awe adds a seventh of
  // that, 46, for 369.
  setmonability(MELEE, fxid("fear"), 2);
  setmonability(MELEE, fxid("fireaura"), 5);
  EXPECT_EQ(unitstrength(u, -1, 10), 218 + 100 + 5);
  setmonability(MELEE, fxid("awe"), 1);
  EXPECT_EQ(unitstrength(u, -1, 10), 323 + 323 / 7);
  EXPECT_EQ(unitstrength(u, -1, 500), MAXUNITSTRENGTH);
  EXPECT_EQ(unitstrength(u, -1, 0), 0);
  EXPECT_EQ(unitstrength(-1, -1, 10), 0);
}

// Armour far beyond any template's, which a unit's extra abilities may
// bring (a replay's are checked only to a million): the score stays within
// its bounds.
TEST_F(Strength, ArmourBeyondAnyTemplatesKeepsTheScoreInItsBounds) {
  constexpr int32_t PROTECTION = 27;  // armour added
  meleetemplate();
  const int32_t u = newunit(3, 3, 0, -1, MELEE);
  setextraability(u, PROTECTION, 1000000);
  EXPECT_EQ(unitstrength(u, -1, 100), MAXUNITSTRENGTH);
  // The new value replaces the first one. Were they added, the armour would be 0 and the 100 hit
  // points would still score.
  setextraability(u, PROTECTION, -1000000);
  EXPECT_EQ(unitstrength(u, -1, 100), 0);
}

TEST_F(Strength, ArmiesByRangedSupport) {
  meleetemplate();
  plaintemplate(SHOOTER, "Archer");
  testweapon(TESTBOW, 3, 1, DT_PIERCE, -1, 12);
  montab[SHOOTER].weapons[0] = {2, TESTBOW, 1};
  // Ten melee units: 40 %.
  for (int32_t i = 0; i < 10; i++) newunit(3, 3, 0, -1, MELEE);
  // The ten units give 10 x 16 = 160, of which 40 % is 64. Player -1 stands for all owners.
  EXPECT_EQ(armystrength(0, 3, 3, 0), 160 * 40 / 100);
  EXPECT_EQ(armystrength(-1, 3, 3, 0), 160 * 40 / 100);
  EXPECT_EQ(armystrength(1, 3, 3, 0), 0);
  // Four melee units and one archer: 80 %.
  for (int32_t i = 0; i < 4; i++) newunit(5, 5, 0, -1, MELEE);
  newunit(5, 5, 0, -1, SHOOTER);
  // The archer is the newest unit, so unitlast names it. Its score is asked for and not written
  // out, which keeps this test independent of how bows are rated.
  const int32_t archer = unitstrength(unitlast, -1, 10);
  EXPECT_EQ(armystrength(0, 5, 5, 0), (64 + archer) * 80 / 100);
  // The last argument set to 1 adds 10 to the sum before the percentage is taken, so it is scaled
  // as well.
  EXPECT_EQ(armystrength(0, 5, 5, 1), (64 + archer + 10) * 80 / 100);
  // Allies count, and an empty square scores nothing.
  ally(0, 2);
  EXPECT_EQ(armystrength(2, 5, 5, 0), (64 + archer) * 80 / 100);
  EXPECT_EQ(armystrength(0, 7, 7, 0), 0);
  EXPECT_EQ(armystrength(0, -1, 7, 0), 0);
}

TEST_F(Strength, WhatAViewerSees) {
  meleetemplate();
  for (int32_t i = 0; i < 3; i++) newunit(3, 3, 1, -1, MELEE);
  // Viewer 0 sees none of the three units and gets 0. Their owner, and -1 for no particular
  // viewer, get the full 3 x 16 = 48, without a cut for lacking ranged support.
  EXPECT_EQ(seenarmystrength(0, 3, 3), 0);
  EXPECT_EQ(seenarmystrength(1, 3, 3), 48);
  EXPECT_EQ(seenarmystrength(-1, 3, 3), 48);
  EXPECT_EQ(seenarmystrength(1, -1, 3), 0);
}

TEST_F(Strength, CommanderArmies) {
  meleetemplate();
  plaintemplate(SHOOTER, "Flyer");
  montab[SHOOTER].move = MV_FLYING;
  const int32_t c = newcom(3, 3, 0, MELEE);
  newunit(3, 3, 0, c, MELEE);
  const int32_t flyer = newunit(3, 3, 0, c, SHOOTER);
  const int32_t dead = newunit(3, 3, 0, c, MELEE);
  unittab[dead].hp = 0;
  // The commander's own unit counts with its followers, and the dead follower does not. Asked by
  // flying movement, the sum loses one of the two melee scores of 16.
  EXPECT_EQ(comarmystrength(c), 16 + 16 + unitstrength(flyer, -1, 10));
  EXPECT_EQ(comarmystrengthbymove(c, MV_FLYING), 16 + unitstrength(flyer, -1, 10));
  EXPECT_EQ(comarmystrength(-1), 0);
}

TEST_F(Strength, BattlegroundSize) {
  meleetemplate();
  plaintemplate(SHOOTER, "Siege Tower");
  montab[SHOOTER].move = MV_IMMOBILE;
  montab[SHOOTER].spec = SPEC_SIZE2X2;
  newunit(3, 3, 0, -1, MELEE);
  newunit(3, 3, 0, -1, SHOOTER);
  newunit(3, 3, 1, -1, MELEE);
  // Player 0 gets 14: the footman takes 1, the tower 4, and a further 2 x 4 + 1 are added. For all
  // owners the result is 15, the footman of player 1 being the difference.
  EXPECT_EQ(armysize(0, 3, 3), 1 + 4 + 2 * 4 + 1);
  EXPECT_EQ(armysize(-1, 3, 3), 1 + 4 + 9 + 1);
}

TEST_F(StrengthDeath, AFollowerOfNoCommanderIsFatal) {
  meleetemplate();
  const int32_t c = newcom(3, 3, 0, MELEE);
  const int32_t u = newunit(3, 3, 0, -1, MELEE);
  setunitfol(u, MAXCOMS);
  EXPECT_DEATH(comarmystrength(c), "gfol");
  // EXPECT_DEATH runs its call in a child process, so this process goes on with its tables intact.
  // The follower is mended first, so that the next deaths come from the missing template and not
  // from the commander check.
  setunitfol(u, -1);
  unittab[u].mnr = -1;
  EXPECT_DEATH(seenarmystrength(0, 3, 3), "ms bad mnr");
  EXPECT_DEATH(armysize(0, 3, 3), "isim");
}
