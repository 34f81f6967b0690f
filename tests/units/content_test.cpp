// The designed content of the template and weapon tables: the rows rules
// strike with by number, the references between rows, the battlefield pieces
// the battle rules expect, and the scale within families.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "support/unitfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/spritefile.h"

using Content = unitworld;

namespace {

// Number of the first row after the built-in weapons. That row carries the end mark, and
// references between weapons must stay below it.
constexpr int32_t BUILTINWEAPONS = 935;
// This is a bit number and not a mask, so the attribute word is shifted right by it before the
// lowest bit is tested.
constexpr int32_t SPEC_WALKON = 62;  // attribute bit: units may stand on the piece
constexpr int32_t FX_WALLPART = 420;
constexpr int32_t FX_CLIFF = 452;
constexpr int32_t FX_SHIPPART = 467;
constexpr int32_t FX_TREEKIND = 418;
constexpr int32_t FX_RUBBLEKIND = 419;
// Added to a path number it gives the ability that holds the power of that path: path 3 is ability
// 503.
constexpr int32_t PATHPOWER = 500;

bool isspell(int64_t kind) { return isspellkind(kind); }

// Gives the lowest row with exactly this name, or -1. The walk ends at the row with the end mark,
// so weapons behind that mark are not found.
int32_t weaponnamed(const char *name) {
  for (int32_t w = 0; w < MAXWEAPONS && weapontab[w].trgrank != WEAPONEND; w++)
    if (strcmp(weapontab[w].name, name) == 0) return w;
  return -1;
}

// Counts exact matches only; monlast is itself a used row, so the loop includes it.
int32_t rowsnamed(const char *name) {
  int32_t n = 0;
  for (int32_t m = 0; m <= monlast; m++) n += strcmp(montab[m].name, name) == 0;
  return n;
}

int32_t hp(const char *name) { return montab[tmpl(name)].hp; }

}  // namespace

// Rules refer to these weapons by row number, so a row inserted or moved in the table would make a
// rule strike with another weapon. Comparing the names shows such a shift at once.
TEST_F(Content, RulesFindTheirWeaponsByNumber) {
  const struct {
    int32_t nr;
    const char *name;
  } pinned[] = {{15, "aff (mr)"},         {35, "Poison"},           {45, "Poison Cloud"},
                {61, "Freeze"},           {90, "Heat Aura"},        {91, "Cold Aura"},
                {92, "Poison Aura"},      {96, "Trample"},          {107, "Shock"},
                {163, "Seduction Aura"},  {174, "Fire"},            {202, "Terrain Fire"},
                {283, "Poison Explosion"}, {284, "Fire Explosion"}, {285, "Shard Explosion"},
                {286, "Putrid Explosion"}, {291, "Petrification"},  {339, "Hypnotizing Dance"},
                {423, "Cause Disease"},   {451, "Confusion"},       {482, "Shock Aura"},
                {612, "Acid Blood"},      {706, "Wall of Torment"}, {715, "Terrain Poison"},
                {738, "Disease Cloud"},   {739, "Mind Explosion"},  {773, "Depetrification"},
                {774, "Immolation Aura"}, {777, "Scourge Aura"},    {780, "Confusion Aura"},
                {805, "Slime Aura"},      {807, "Terrain Shock"},   {824, "Desolation Cloud"},
                {850, "Wall of Death (mr)"}, {851, "Wall of Death (aff,mr)"}, {924, "Wall of Darkness (dmg)"},
                {925, "Wall of Darkness (fear)"}};
  for (const auto &p : pinned) {
    SCOPED_TRACE(p.nr);
    EXPECT_STREQ(weapontab[p.nr].name, p.name);
  }
  // The built-in weapons end where the mods' free rows begin.
  EXPECT_EQ(weapontab[BUILTINWEAPONS].trgrank, WEAPONEND);
  // An end mark inside the built-in range would cut short each walk that stops at it, such as the
  // one in weaponnamed, and hide the rows behind it.
  for (int32_t w = 0; w < BUILTINWEAPONS; w++) EXPECT_NE(weapontab[w].trgrank, WEAPONEND) << w;
}

// A row can keep its name and still get another damage type, so the types are checked apart from
// the names. Confusion and Confusion Aura, rows 451 and 780, both have to be afflictions, for
// example.
TEST_F(Content, PinnedEffectsHaveTheDamageTypesTheirCallersNeed) {
  const struct {
    int32_t nr;
    int32_t dmgtype;
  } effects[] = {{15, DT_AFFLICT},  {35, DT_POISON},    {45, DT_POISON},  {61, DT_COLD},   {107, DT_SHOCK},
                 {163, DT_CHARM},   {174, DT_FIRE},     {291, DT_PETRIFY}, {423, DT_AFFLICT}, {451, DT_AFFLICT},
                 {738, DT_AFFLICT}, {780, DT_AFFLICT},  {805, DT_AFFLICT}, {824, DT_AFFLICT}, {851, DT_AFFLICT},
                 {925, DT_FEAR}};
  for (const auto &e : effects) {
    SCOPED_TRACE(weapontab[e.nr].name);
    EXPECT_EQ(weapontab[e.nr].dmgtype, e.dmgtype);
  }
  // The standing poison and the rule-driven strikes take no strength bonus.
  for (int32_t nr : {35, 90, 91, 92, 174, 202, 715, 807}) EXPECT_NE(weapontab[nr].wspec & wspecbit("nostr"), 0u) << nr;
}

TEST_F(Content, SpellFamiliesHaveTheirWeapons) {
  for (const char *name : {"Summon Longdead", "Summon Wolf", "Summon Soulless", "Elemental Resistance", "Luck",
                           "Confusion", "Blessing", "Save"}) {
    SCOPED_TRACE(name);
    EXPECT_GE(weaponnamed(name), 0);
  }
  // The damage type is checked as well as the name, because the name alone does not make a weapon
  // summon or bless.
  EXPECT_EQ(weapontab[weaponnamed("Summon Longdead")].dmgtype, DT_SUMMON);
  EXPECT_EQ(weapontab[weaponnamed("Blessing")].dmgtype, DT_BLESS);
}

// The name of a summoning or polymorphing weapon doubles as a reference: what follows the prefix
// must be the name of a template. Renaming a template therefore means renaming the weapons that
// mention it.
TEST_F(Content, NamedEffectsNameRealTemplates) {
  const struct {
    const char *prefix;
    int32_t dmgtype;
  } kinds[] = {{"Summon ", DT_SUMMON}, {"Polymorph into ", DT_POLYMORPH}};
  int32_t seen = 0;
  for (int32_t w = 0; w < BUILTINWEAPONS; w++)
    for (const auto &k : kinds) {
      const size_t len = strlen(k.prefix);
      const bool prefixed = strncmp(weapontab[w].name, k.prefix, len) == 0;
      SCOPED_TRACE(weapontab[w].name);
      // The check runs both ways: a weapon with the prefix must have the damage type, and a weapon
      // with the damage type must have the prefix.
      EXPECT_EQ(prefixed, weapontab[w].dmgtype == k.dmgtype);
      if (!prefixed) continue;
      // Skipping the prefix leaves the template's name: "Summon Wolf" without its first 7
      // characters is "Wolf". A negative answer means there is no such template.
      EXPECT_GE(mn2n(weapontab[w].name + len, 0), 0);
      seen++;
    }
  // Without a minimum the test would also pass if no weapon matched either prefix.
  EXPECT_GT(seen, 40);
}

TEST_F(Content, FollowUpsStayInTheTableAndNeverLoop) {
  for (int32_t w = 0; w < BUILTINWEAPONS; w++) {
    SCOPED_TRACE(weapontab[w].name);
    int32_t next = weapontab[w].next;
    // A follow-up may be stored negated, so -35 refers to row 35 just as 35 does. The value -1 is
    // left as it is and passes both checks, being below the limit and equal to no row number.
    if (next < -1) next = -next;
    EXPECT_LT(next, BUILTINWEAPONS);
    EXPECT_NE(next, w);
  }
  // Row 35 is the weapon Poison, whose name and damage type are pinned in the tests above.
  EXPECT_EQ(weapontab[weaponnamed("Poison Bite")].next, 35);
}

TEST_F(Content, EveryAttackReachesARealWeaponOrPath) {
  for (int32_t m = 0; m <= monlast; m++) {
    SCOPED_TRACE(montab[m].name);
    int32_t slots = 0;
    // The first slot of kind 0 ends a template's attacks, so slots behind it are not looked at.
    // The counter is declared outside the loop because its final value is checked afterwards.
    for (; slots < MAXMONATTACKS && montab[m].weapons[slots].kind != 0; slots++) {
      const monattack &a = montab[m].weapons[slots];
      // The kind decides what wnr means: for a spell slot it is a magic path from 1 to 69,
      // otherwise a row of the weapon table.
      if (isspell(a.kind)) {
        EXPECT_GE(a.wnr, 1);
        EXPECT_LE(a.wnr, 69);
        EXPECT_GE(a.nbr, 1);
        // A caster holds the power of the path its spells come from.
        EXPECT_GT(monability(m, PATHPOWER + static_cast<int32_t>(a.wnr)), 0);
      } else {
        // Row 0 is a valid weapon, unlike path 0 in the spell branch, because an empty slot is
        // told by its kind and not by its weapon number.
        EXPECT_GE(a.wnr, 0);
        EXPECT_LT(a.wnr, BUILTINWEAPONS);
        EXPECT_GE(a.nbr, 1);
      }
    }
    // At least one slot must remain free, since the list has no other end than a slot of kind 0.
    EXPECT_LT(slots, MAXMONATTACKS);
  }
}

// Each ladder runs from the weakest to the strongest, and only neighbours are compared. As the
// order carries over from pair to pair, that covers the whole ladder.
TEST_F(Content, FamiliesRiseInStrength) {
  const std::vector<std::vector<const char *>> ladders = {
      {"Levy", "Militia", "Spearman", "Heavy Infantry"},
      {"Imp", "Lesser Demon", "Demon Knight", "Greater Demon", "Demon Lord"},
      {"Angel", "Arch Angel", "Seraph", "God"},
      {"Rat", "Dog", "Wolf", "Bear", "Elephant"},
      {"Fire Dragon Hatchling", "Fire Drake", "Fire Dragon", "Elder Dragon"},
      {"Lesser Fire", "Fire Elemental", "Champion of Flames", "King of Fire"},
      {"Troll", "Old Troll", "Troll King", "Ageless Troll"},
      {"Fire Giant", "Fire Titan"},
  };
  for (const auto &ladder : ladders)
    for (size_t i = 1; i < ladder.size(); i++) {
      SCOPED_TRACE(std::string(ladder[i - 1]) + " < " + ladder[i]);
      const monster &lo = montab[tmpl(ladder[i - 1])], &hi = montab[tmpl(ladder[i])];
      // Armour counts double here, so a template with 10 hit points and armour 3 scores 16 and
      // ranks above one with 12 and armour 1, which scores 14. This sum must rise at every step,
      // while strength may stay level.
      EXPECT_LT(lo.hp + 2 * lo.armor, hi.hp + 2 * hi.armor);
      EXPECT_LE(lo.str, hi.str);
    }
  // The ladders fix only the order, so these two limits hold the ends of the scale in place.
  EXPECT_LE(hp("Rat"), 5);
  EXPECT_GE(hp("Elder Dragon"), 120);
}

TEST_F(Content, NoTwoNamesShareAWholeStatBlock) {
  // Rows of one name are one creature in several pictures; rows of different
  // names must each be designed, not copied.
  std::set<std::vector<uint8_t>> blocks;
  std::set<std::string> names;
  for (int32_t m = 0; m <= monlast; m++) {
    // Only the first row of each name is compared; further rows of that name may repeat its
    // values.
    if (!names.insert(montab[m].name).second) continue;
    monster copy = montab[m];
    // The whole name field is cleared, along with the picture number below, because blocks that
    // differ in nothing else must count as equal.
    memset(copy.name, 0, sizeof copy.name);
    copy.spr = 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(&copy);
    // The insertion reports false when an earlier name already left the same bytes, and the
    // message then names the later of the two.
    EXPECT_TRUE(blocks.insert(std::vector<uint8_t>(bytes, bytes + sizeof copy)).second) << montab[m].name;
  }
}

TEST_F(Content, CorpsesRiseAsTemplatesThatExist) {
  for (const char *name : {"Soulless", "Soulless Soldier", "Armored Soulless", "Soulless Giant", "Little Soulless",
                           "Restless Carcass", "Carcass Beast"}) {
    SCOPED_TRACE(name);
    const int32_t m = mn2n(name, 0);
    // The number is used as an index on the next line, so a missing template has to end the test
    // here.
    ASSERT_GE(m, 0);
    EXPECT_NE(montab[m].spec & SPEC_UNDEAD, 0u);
  }
  // The corpse chosen by armour needs the soldiers to wear what their names say.
  EXPECT_EQ(montab[tmpl("Soulless Soldier")].armor, 1);
  // Together with the line above this keeps the two soldiers apart: armour of exactly 1 for the
  // plain one and 2 or more for the armoured one.
  EXPECT_GT(montab[tmpl("Armored Soulless")].armor, 1);
}

TEST_F(Content, BattlefieldPiecesAreInanimateAndStayPut) {
  int32_t pieces = 0;
  for (int32_t m = 0; m <= monlast; m++) {
    // Any one of the four abilities makes a template a battlefield piece, so a new template given
    // one of them falls under the rules below without being listed here.
    const bool piece = monability(m, FX_WALLPART) > 0 || monability(m, FX_CLIFF) > 0 ||
                       monability(m, FX_SHIPPART) > 0 || monability(m, FX_TREEKIND) > 0;
    if (!piece) continue;
    SCOPED_TRACE(montab[m].name);
    pieces++;
    EXPECT_NE(montab[m].spec & SPEC_INANIMATE, 0u);
    EXPECT_NE(montab[m].move & MV_IMMOBILE, 0u);
    EXPECT_EQ(montab[m].mor, 99);
    // A first slot of kind 0 means that the piece has no attack at all.
    EXPECT_EQ(montab[m].weapons[0].kind, 0);
  }
  // This keeps the loop from passing because the abilities were no longer found on the templates.
  EXPECT_GT(pieces, 60);
  // The battle maps number cliff pieces up to "11:Cliff" and trees up to "11:Tree".
  EXPECT_EQ(rowsnamed("Cliff"), 12);
  // Twelve rows counted from 0 end at number 11, so removing one would leave the highest number on
  // the maps without a template.
  EXPECT_EQ(rowsnamed("Tree"), 12);
  const struct {
    const char *name;
    bool walkon;
  } cells[] = {{"Stone Wall", false}, {"Stone Parapet (Light Cover)", true}, {"Deck", true}, {"Mast", false},
               {"Stone Rubble", true}, {"Bush", true}, {"Tree", false}, {"Stone Stairs", true}, {"Boulder", false}};
  for (const auto &c : cells) {
    SCOPED_TRACE(c.name);
    // The shift binds tighter than the mask, so this moves bit 62 down to bit 0 and tests it
    // alone.
    EXPECT_EQ((montab[tmpl(c.name)].spec >> SPEC_WALKON & 1) != 0, c.walkon);
  }
}

TEST_F(Content, RuinsAndShapesPointAtTheirNeighbours) {
  const int32_t felled = tmpl("Destroyed Tree");
  // The kind counts from 1, so kind 1 is the first felled row itself and kind 4 lies three rows
  // further on. The felled rows must therefore stay together and in the order of the kinds.
  EXPECT_STREQ(montab[felled + monability(tmpl("Tree"), FX_TREEKIND) - 1].name, "Destroyed Tree");
  EXPECT_STREQ(montab[felled + monability(tmpl("Bush"), FX_TREEKIND) - 1].name, "Destroyed Bush");
  const int32_t palisade = tmpl("Palisade Rubble");
  // For walls the kind counts from 10: a value of 10 points at the first palisade rubble row and
  // 12 at the second row after it. A value below 10 would point in front of that row, hence the
  // check before the index is used.
  const int32_t k = monability(tmpl("Palisade Wall"), FX_RUBBLEKIND);
  ASSERT_GE(k, 10);
  EXPECT_STREQ(montab[palisade + k - 10].name, "Palisade Rubble");
  for (int32_t m = 0; m <= monlast; m++) {
    SCOPED_TRACE(montab[m].name);
    // The two shapes of a creature are adjacent rows, with the one that shrinks directly before
    // the one that grows. No number links them, so a row inserted between them would break the
    // pair; the second check finds a growing shape that has lost its partner.
    if (monability(m, FX_SHRINKHP) > 0) {
      EXPECT_GT(monability(m + 1, FX_GROWHP), 0);
    }
    if (monability(m, FX_GROWHP) > 0) {
      EXPECT_GT(monability(m - 1, FX_SHRINKHP), 0);
    }
    // The value is a distance from the template's own row, not a row number: 3 on row 100 means
    // row 103. Zero means that the template has no such likeness.
    const int32_t look = monability(m, FX_LOOKSLIKE);
    if (look != 0) {
      EXPECT_LE(m + look, monlast);
    }
  }
}

TEST_F(Content, PicturesAgreeWithSizes) {
  for (int32_t m = 0; m <= monlast; m++) {
    SCOPED_TRACE(montab[m].name);
    int32_t w = 0, h = 0, drawn = 0;
    // The sizes start at 0, so a picture whose size is not filled in fails the two checks that
    // follow.
    cachedsprdim(montab[m].spr, &w, &h, &drawn);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // A huge template fills three columns and three rows whatever its picture;
    // its picture is drawn that large too.
    if (montab[m].move & MV_HUGE) {
      EXPECT_GT(w, 150);
      EXPECT_GT(h, 150);
    }
    // The two size attributes divide at a width of 100: a picture of exactly 100 still suits the
    // small size, and the larger one needs at least 101.
    if (montab[m].spec & SPEC_SIZE1X1) {
      EXPECT_LE(w, 100);
    }
    if (montab[m].spec & SPEC_SIZE2X2) {
      EXPECT_GT(w, 100);
    }
  }
}
