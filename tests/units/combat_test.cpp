// Combat values computed from the unit, its template, items and states.
#include <string>

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Combat = unitworld;
using CombatDeath = unitworld;

constexpr int32_t SOLDIER = 10;

static int32_t soldier(int32_t x = 3, int32_t y = 3, int32_t owner = 0) {
  // The template is set up anew with each call, so tests make their changes to montab[SOLDIER]
  // after it. All soldiers share the row, and a change reaches those already made.
  plaintemplate(SOLDIER, "Soldier");
  return newunit(x, y, owner, -1, SOLDIER);
}

// The template has 10 hit points. The two wounds take 2 each, down to 6, and primal raises those 6
// to 9. Experience of 120 gives 3 more and 200 gives 5.
TEST_F(Combat, MaximumHitPoints) {
  const struct {
    const char *what;
    uint64_t status, bonus;
    int16_t xp;
    int32_t hp;
  } cases[] = {
      {"plain", 0, 0, 0, 10},
      {"chest wound", UST_CHESTWOUND, 0, 0, 8},
      {"both wounds", UST_CHESTWOUND | UST_NEVERHEAL, 0, 0, 6},
      {"wounded primal", UST_CHESTWOUND | UST_NEVERHEAL, BONUS_PRIMAL, 0, 9},
      {"veteran", 0, 0, 200, 15},
      {"third step", 0, 0, 120, 13},
      {"champion", 0, BONUS_CHAMPION, 0, 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = soldier();
    unittab[u].flags = c.status;
    unittab[u].flags2 = c.bonus;
    unittab[u].xp = c.xp;
    EXPECT_EQ(getmaxhp(u), c.hp);
  }
  const int32_t u = soldier();
  setextraability(u, 112, 3);
  EXPECT_EQ(getmaxhp(u), 10 + 3 + 1);
  // A loss of 50 would take the sum far below zero, but a unit that exists keeps at least 1. Only
  // a missing unit has 0.
  setextraability(u, 20, -50);
  EXPECT_EQ(getmaxhp(u), 1);
  EXPECT_EQ(getmaxhp(-1), 0);
}

// Ice protection adds to the armour on a snowy square only, and a unit
// without it gets nothing from the snow.
TEST_F(Combat, IceProtectionCountsOnSnowOnly) {
  const struct {
    const char *what;
    int16_t ground, temp;
    int32_t iceprot, armor;
  } cases[] = {
      {"protected on snow", GR_SNOW, 40, 4, 3 + 4},
      {"protected on hot grass", GR_GRASS, 60, 4, 3},
      {"unprotected on snow", GR_SNOW, 40, 0, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = soldier();
    montab[SOLDIER].armor = 3;
    // Ground and temperature are written in each round because all the soldiers stand on the same
    // square of the same world.
    squares[3][3].ground = c.ground;
    squares[3][3].temp = c.temp;
    if (c.iceprot != 0) setextraability(u, fxid("iceprot"), c.iceprot);
    EXPECT_EQ(getarmor(u), c.armor);
  }
}

TEST_F(Combat, ArmourMoraleAndMagicResistance) {
  const int32_t u = soldier();
  montab[SOLDIER].armor = 3;
  EXPECT_EQ(getarmor(u), 3);
  // Ability 19 does not add to the template's armour: 3 and 5 give 5, not 8.
  setextraability(u, 19, 5);
  EXPECT_EQ(getarmor(u), 5);
  unittab[u].flags = UST_GOLD | UST_ICE;
  unittab[u].flags2 = BONUS_ARMOR1;
  // Of the 9, 5 come from the ability, 1 from the bonus word and 3 from the two states, which is
  // why 6 is left when the states are cleared. Ability 27 does add, so its 2 then lead to 8.
  EXPECT_EQ(getarmor(u), 9);
  unittab[u].flags = 0;
  EXPECT_EQ(getarmor(u), 6);
  setextraability(u, 27, 2);
  EXPECT_EQ(getarmor(u), 8);
  EXPECT_EQ(getarmor(unitlast + 1), 0);

  unittab[u].flags2 = BONUS_MR2 | BONUS_PRIMAL;
  unittab[u].flags = UST_FEEBLEMINDED;
  unittab[u].xp = 200;
  EXPECT_EQ(getmagicres(u), 5 + 1 + 2 - 2 + 3);
  // The changes from experience, bonuses and feeblemindedness come to 4 in all, so -20 would end
  // at -16. The result is held at 1.
  montab[SOLDIER].mr = -20;
  EXPECT_EQ(getmagicres(u), 1);
}

TEST_F(Combat, MoraleOfLeadersStatesAndPlaces) {
  plaintemplate(11, "Captain");
  setmonability(11, fxid("leadership"), 3);
  const int32_t c = newcom(3, 3, 0, 11);
  const int32_t u = soldier();
  EXPECT_EQ(getmorale(u), 10);
  // The link takes the commander's number, not that of its unit. The captain's leadership of 3
  // then lifts the soldier from 10 to 13.
  setunitfol(u, c);
  EXPECT_EQ(getmorale(u), 13);
  unittab[u].xp = 120;
  unittab[u].flags = UST_BATTLEFRIGHT;
  EXPECT_EQ(getmorale(u), 13 + 2 - 2);
  // Setting flags2 leaves experience and fright in force, so champion is counted on top of them
  // and the total is 23.
  unittab[u].flags2 = BONUS_CHAMPION;
  EXPECT_EQ(getmorale(u), 13 + 2 - 2 + 10);
  // A mindless unit keeps its 99 whatever happens.
  montab[SOLDIER].mor = 99;
  EXPECT_EQ(getmorale(u), 99);
  EXPECT_EQ(getmorale(unitlast + 1), 0);
}

// The first frightful terrain is looked up in the table, and its own value gives the expected
// loss, so the test does not depend on a certain row. Without such a terrain it is skipped. Class
// 14 for the owner takes the loss away again.
TEST_F(Combat, FrightfulPlacesShakeAllButTrollsAndGoblins) {
  int32_t scary = -1;
  for (int32_t t = 0; t <= terrainlast && scary < 0; t++)
    if (terrainprop(t, TPROP_SCARY) > 0) scary = t;
  if (scary < 0) GTEST_SKIP() << "no frightful terrain in the table";
  paint(3, 3, 1, 1, static_cast<int16_t>(scary));
  const int32_t u = soldier();
  const int32_t fear = static_cast<int32_t>(terrainprop(scary, TPROP_SCARY));
  EXPECT_EQ(getmorale(u), 10 - fear);
  playerclass[0] = 14;
  EXPECT_EQ(getmorale(u), 10);
}

// Fright moves a commander's unit from row 0 to -1, but leaves a common soldier at 0. A soldier
// whose template stands at 1 is pulled back to 0 by it.
TEST_F(Combat, RankAndFright) {
  plaintemplate(11, "Captain");
  const int32_t c = newcom(3, 3, 0, 11);
  const int32_t u = soldier();
  const int32_t own = comtab[c].unr;
  EXPECT_EQ(getrank(u), 0);
  unittab[u].flags = UST_BATTLEFRIGHT;
  unittab[own].flags = UST_BATTLEFRIGHT;
  EXPECT_EQ(getrank(u), 0);
  EXPECT_EQ(getrank(own), -1);
  montab[SOLDIER].rank = 1;
  EXPECT_EQ(getrank(u), 0);
  // This replaces the fright, so the soldier is back in front. The death wish stays on when the
  // champion is tested below, and the two together bring a unit from the rear row to 1.
  unittab[u].flags = UST_DEATHWISH;
  EXPECT_EQ(getrank(u), 1);
  unittab[u].flags2 = BONUS_CHAMPION;
  montab[SOLDIER].rank = -1;
  EXPECT_EQ(getrank(u), 1);
}

// The result is what comes on top of the template's strength: a strength of 10 and 2 from the
// ability give 2, not 12. Experience of 60 adds 1. The bonus may turn negative, as the five
// ailments show with 3 - 1 - 2 - 3 = -3.
TEST_F(Combat, StrengthBonus) {
  const int32_t u = soldier();
  montab[SOLDIER].str = 10;
  setmonability(SOLDIER, fxid("str"), 2);
  EXPECT_EQ(gdd(u), 2);
  unittab[u].xp = 60;
  EXPECT_EQ(gdd(u), 3);
  unittab[u].flags = UST_DISEASED | UST_WEAKENED | UST_CHESTWOUND | UST_EXHAUSTED | UST_NUMBNESS;
  EXPECT_EQ(gdd(u), 3 - 1 - 2 - 3);
  montab[SOLDIER].spec = SPEC_UNDEAD;
  // One point of the loss does not touch the undead, so the same flags now give -2.
  EXPECT_EQ(gdd(u), 3 - 2 - 3);
  unittab[u].flags = UST_DEBILITATED | UST_DEATHWISH;
  unittab[u].flags2 = BONUS_STRENGTH2 | BONUS_PRIMAL | BONUS_CHAMPION;
  EXPECT_EQ(gdd(u), 3 - 5 + 1 + 2 + 1 + 1);
  EXPECT_EQ(gdd(unitlast + 1), 0);
}

// A missing template is fatal, unlike a unit number past the last one, for which gdd returns 0.
// The second and third call stop with the same text, iru.
TEST_F(CombatDeath, StrengthOfAUnitWithoutTemplateIsFatal) {
  const int32_t u = soldier();
  unittab[u].mnr = -1;
  EXPECT_DEATH(gdd(u), "gdd: bad mnr");
  EXPECT_DEATH(iru(u), "iru");
  EXPECT_DEATH(hasrangeatleast(u, 1, 0), "iru");
  EXPECT_DEATH(ib(u), "ib: bad m");
}

// Immunity to fire is not the last word: with the state UST_TREE and 25 from the ability the
// result is 75. Shock and poison have nothing against them here and stay at 100.
TEST_F(Combat, ResistancesAndRegeneration) {
  const int32_t u = soldier();
  montab[SOLDIER].spec = SPEC_FIREIMMUNE;
  unittab[u].flags = UST_TREE;
  setmonability(SOLDIER, fxid("fireres"), 25);
  EXPECT_EQ(fireres(u), 75);
  setmonability(SOLDIER, fxid("coldres"), 10);
  EXPECT_EQ(coldres(u), 10);
  montab[SOLDIER].spec |= SPEC_SHOCKIMMUNE | SPEC_POISONIMMUNE;
  EXPECT_EQ(shockres(u), 100);
  EXPECT_EQ(poisonres(u), 100);
  // The dead resist as the living do.
  unittab[u].hp = 0;
  EXPECT_EQ(poisonres(u), 100);

  montab[SOLDIER].spec = SPEC_REGENERATION;
  setmonability(SOLDIER, fxid("varregen"), 3);
  EXPECT_EQ(getregeneration(u), 8);
  // SPEC_NOHEAL takes away all regeneration, the 3 from the ability as well as the 5 from the
  // attribute. One point of false life lifts the ban and brings back the full 8.
  montab[SOLDIER].spec = SPEC_NOHEAL | SPEC_REGENERATION;
  EXPECT_EQ(getregeneration(u), 0);
  setmonability(SOLDIER, fxid("falselife"), 1);
  EXPECT_EQ(getregeneration(u), 8);
}

// A caller that holds the unit's attribute word gets the regeneration the
// unit's own lookup gives, items' attributes and bonus states included.
TEST_F(Combat, RegenerationFromAHeldAttributeWord) {
  const struct {
    const char *what;
    uint64_t templ, itemspec, itembonus;
    int32_t falselife, regen;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 2},
      {"a regenerating template", SPEC_REGENERATION, 0, 0, 0, 7},
      {"a regenerating item", 0, SPEC_REGENERATION, 0, 0, 7},
      {"a regenerating state from an item", 0, 0, BONUS_REGENERATES, 0, 7},
      {"an item that stops healing", SPEC_REGENERATION, SPEC_NOHEAL, 0, 0, 0},
      {"false life against it", SPEC_REGENERATION, SPEC_NOHEAL, 0, 1, 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = soldier();
    montab[SOLDIER].spec = c.templ;
    setmonability(SOLDIER, fxid("varregen"), 2);
    setmonability(SOLDIER, fxid("falselife"), c.falselife);
    // The third argument is the item's attributes and the fifth its bonus states. The attributes
    // are part of the word from unitmonsterflags, while the bonus state has to be found through
    // the unit, so both ways are covered. Each row has 2 from varregen and a regenerating one 5
    // more, which makes 7.
    unittab[u].items[6] = static_cast<int16_t>(makeitem(3, {}, c.itemspec, 0, c.itembonus));
    EXPECT_EQ(regenerationwith(u, unitmonsterflags(u)), c.regen);
    EXPECT_EQ(getregeneration(u), c.regen);
  }
  EXPECT_EQ(regenerationwith(-1, SPEC_REGENERATION), 0);
}

// Regeneration as it was worked out before plain units took a shortcut:
// every value through the unit's full ability and bonus lookups.
static int32_t everylookupregeneration(int32_t unr, uint64_t attr) {
  // The limit here is the size of the table, not unitlast, so a unit just past the last one still
  // gets its value. The state "past the last unit" depends on that.
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 0;
  // The ban on healing is settled first and ends the sum, the unit's own varregen included. With
  // SPEC_NOHEAL and SPEC_REGENERATION, varregen 2 and no false life the result is 0; with false
  // life of 1 it is 7.
  if ((attr & SPEC_NOHEAL) && unitability(unr, fxid("falselife"), FXSUM, nullptr, 0, nullptr) < 1) return 0;
  const bool regenerates = (attr & SPEC_REGENERATION) || (unitbonusflags(unr) & BONUS_REGENERATES);
  return (regenerates ? 5 : 0) + unitability(unr, fxid("varregen"), FXSUM, nullptr, 0, nullptr);
}

// Every template's regeneration, for a plain unit and for units whose items,
// own slot, bonus word or owner's blessings add to it, with the attribute
// words callers hold, in and out of a run of template lookups.
TEST_F(Combat, RegenerationOfEveryTemplateAndStateIsWhatTheFullLookupsGive) {
  const int32_t varregen = fxid("varregen"), falselife = fxid("falselife");
  const struct {
    const char *what;
    void (*make)(int32_t u);
  } states[] = {
      {"plain", [](int32_t) {}},
      {"a bonus word", [](int32_t u) { unittab[u].flags2 |= BONUS_REGENERATES; }},
      {"an item", [](int32_t u) { unittab[u].items[2] = static_cast<int16_t>(makeitem(3, {{fxid("varregen"), 4}})); }},
      {"an item of false life", [](int32_t u) {
         unittab[u].items[0] = static_cast<int16_t>(makeitem(4, {{fxid("falselife"), 1}}, 0, 0, BONUS_REGENERATES));
       }},
      {"its own slot", [](int32_t u) { setextraability(u, fxid("varregen"), -3); }},
      {"a blessing that reaches it", [](int32_t u) {
         bless(unittab[u].owner, fxid("varregen"), 6);
         unittab[u].flags2 |= BONUS_BLESSABLE;
       }},
      {"a blessing that does not", [](int32_t u) { bless(unittab[u].owner, fxid("falselife"), 2); }},
      {"past the last unit", [](int32_t) { unitlast--; }},
  };
  // These are all four combinations of the two attributes that matter. The loop adds the
  // template's own word and the unit's, so mixtures with other attributes are tried too.
  const uint64_t words[] = {0, SPEC_REGENERATION, SPEC_NOHEAL, SPEC_NOHEAL | SPEC_REGENERATION};
  // Rows the content leaves without these abilities get them too.
  plaintemplate(SOLDIER, "Soldier");
  setmonability(SOLDIER, varregen, 2);
  setmonability(SOLDIER + 1, falselife, 1);
  const int32_t u = newunit(3, 3, 0, -1, SOLDIER);
  ASSERT_GE(u, 0);
  unit &un = unittab[u];
  for (bool run : {false, true}) {
    for (const auto &st : states) {
      SCOPED_TRACE(std::string(st.what) + (run ? " in a run" : ""));
      for (int32_t m = 0; m <= monlast; m++) {
        // One unit is turned into each template in turn instead of making thousands. Whatever a
        // state may have changed must therefore be reset in each round: items, own ability slot,
        // bonus word, blessings and unitlast. A new state that touches something else needs its
        // reset here as well.
        un.mnr = static_cast<int16_t>(m);
        for (int16_t &item : un.items) item = -1;
        un.ufx[0] = 0;
        un.flags2 = 0;
        for (auto &pair : playertab[un.owner].blessfx) pair[0] = pair[1] = 0;
        unitlast = u;
        st.make(u);
        // The run begins only after the state has been made and ends before the next row is set
        // up, so nothing is altered while it is open.
        if (run) beginmonlookup();
        for (uint64_t w : {words[0], words[1], words[2], words[3], montab[m].spec, unitmonsterflags(u)})
          EXPECT_EQ(regenerationwith(u, w), everylookupregeneration(u, w)) << "row " << m << " word " << w;
        if (run) endmonlookup();
        // Stops after the first row that fails, since a fault in the shared path would otherwise
        // report the same thing for row after row.
        if (HasFailure()) return;
      }
    }
  }
  // The last state leaves unitlast one too low, so it is put back.
  unitlast = u;
}

// Weapons of a test: a bow of range 12 and a sword.
static int32_t weaponnamed(const char *name) {
  // The table ends at the WEAPONEND entry or at its full size. A name that is not found gives -1.
  for (int32_t w = 0; w < MAXWEAPONS && weapontab[w].trgrank != WEAPONEND; w++)
    if (strcmp(weapontab[w].name, name) == 0) return w;
  return -1;
}

TEST_F(Combat, SpellAndRangedAttacks) {
  const int32_t bow = weaponnamed("Long Bow"), sword = weaponnamed("Broadsword");
  ASSERT_GE(bow, 0);
  ASSERT_GE(sword, 0);
  const int32_t u = soldier();
  montab[SOLDIER].weapons[0] = {1, sword, 1};
  EXPECT_EQ(iru(u), 0);
  EXPECT_EQ(hasrangeatleast(u, 1, 1), 0);
  montab[SOLDIER].weapons[1] = {2, bow, 1};
  // The range itself is still within reach and one more is not.
  EXPECT_EQ(hasrangeatleast(u, weapontab[bow].range, 0), 1);
  EXPECT_EQ(hasrangeatleast(u, weapontab[bow].range + 1, 0), 0);
  // The entry in the third slot makes the unit count for iru. It is reached only through the
  // second slot, so putting -1 there below hides it, although it is still in the template.
  montab[SOLDIER].weapons[2] = {3, 29, 2};
  EXPECT_EQ(iru(u), 1);
  EXPECT_EQ(hasrangeatleast(u, 99, 1), 1);
  // A slot without weapon ends the list.
  montab[SOLDIER].weapons[1] = {2, -1, 1};
  EXPECT_EQ(iru(u), 0);
  // The front row never counts as shooting.
  montab[SOLDIER].weapons[1] = {2, bow, 1};
  montab[SOLDIER].rank = 1;
  EXPECT_EQ(iru(u), 0);
  EXPECT_EQ(hasrangeatleast(u, 1, 1), 0);
  EXPECT_EQ(iru(-1), 0);
}

// The weapon of the item takes the place of the sword and is not added to it: attack 0 is the bolt
// and there is no attack 1.
TEST_F(Combat, AWieldedWeaponReplacesTheFirstMeleeWeapon) {
  const int32_t sword = weaponnamed("Broadsword"), bolt = weaponnamed("Fire Bolt");
  ASSERT_GE(bolt, 0);
  const int32_t u = soldier();
  montab[SOLDIER].weapons[0] = {1, sword, 1};
  makeitem(1, {});
  itemtab[1].type = IT_MISC;
  itemtab[1].wep = bolt;
  itemlast = 1;
  unittab[u].items[6] = 1;
  monattack a;
  ASSERT_TRUE(unitattack(u, 0, a));
  EXPECT_EQ(a.wnr, bolt);
  EXPECT_FALSE(unitattack(u, 1, a));
}

TEST_F(Combat, RangeBonus) {
  const int32_t bow = weaponnamed("Long Bow"), sword = weaponnamed("Broadsword");
  const int32_t u = soldier();
  setmonability(SOLDIER, 199, 2);
  setmonability(SOLDIER, fxid("spellrange"), 3);
  EXPECT_EQ(rangebonus(u, 2, bow), 2);
  unittab[u].flags2 = BONUS_WINDGUIDE;
  // The bonus state helps arrows only, so the expected value is taken from the weapon's own bit in
  // the table.
  const bool arrow = (weapontab[bow].wspec & wspecbit("arrow")) != 0;
  EXPECT_EQ(rangebonus(u, 2, bow), 2 + (arrow ? 1 : 0));
  EXPECT_EQ(rangebonus(u, 1, sword), 0);
  EXPECT_EQ(rangebonus(u, 3, sword), 3);
  // The two abilities add up to 5 for the bow. BONUS_WINDGUIDE is still set, but gives nothing
  // more in this case.
  EXPECT_EQ(rangebonus(u, 3, bow), 3 + 2);
  EXPECT_EQ(rangebonus(-1, 2, bow), 0);
  EXPECT_EQ(rangebonus(u, 2, -1), 0);
}

// A demonic unit gives 2 away from home, 1 if it has SPEC_BANISHSURV and 0 in the inferno. The
// undead have their home in Hades, so in the inferno they still give 2. Six planes are made so
// that both homes exist.
TEST_F(Combat, BanishmentAndPrimalForms) {
  const int32_t inferno = PLANE_INFERNO;
  makeworld({{20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN},
             {20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}});
  const int32_t u = soldier();
  EXPECT_EQ(ib(u), 0);
  montab[SOLDIER].spec = SPEC_DEMONIC;
  EXPECT_EQ(ib(u), 2);
  montab[SOLDIER].spec = SPEC_DEMONIC | SPEC_BANISHSURV;
  EXPECT_EQ(ib(u), 1);
  const int32_t home = soldier(planes[inferno].x0 + 3, 3);
  // Making the second soldier has set up the template again, so the attributes must be given once
  // more.
  montab[SOLDIER].spec = SPEC_DEMONIC | SPEC_BANISHSURV;
  EXPECT_EQ(ib(home), 0);
  montab[SOLDIER].spec = SPEC_UNDEAD;
  EXPECT_EQ(ib(home), 2);
  unittab[home].x = planes[PLANE_HADES].x0 + 3;
  EXPECT_EQ(ib(home), 0);

  montab[SOLDIER].spec = SPEC_ANIMAL;
  EXPECT_EQ(canbeprimal(u), 1);
  montab[SOLDIER].mr = 6;
  EXPECT_EQ(canbeprimal(u), 0);
  // Magic resistance of 5 is the highest that still allows it. It is put back here so that the
  // refusal below comes from the ability alone.
  montab[SOLDIER].mr = 5;
  setmonability(SOLDIER, fxid("primable"), -1);
  EXPECT_EQ(canbeprimal(u), 0);
}
