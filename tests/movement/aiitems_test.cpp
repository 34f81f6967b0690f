// Items in computer armies: what an item is worth to units of each rank, and
// the pass that hands items to the units that use them best.
#include <gtest/gtest.h>

#include "aiworld.h"
#include "movement/aiitems.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"

using Aiitems = aiworld;

namespace {

constexpr int32_t ITEM = 5;
constexpr int32_t FX_ARMOR = 19, FX_ARMORBONUS = 27, FX_SPELLPATH = 17, FX_MAGICBOOST = 16;
constexpr int32_t FX_POISONCLOUD = fxid("poisoncloud");
constexpr int32_t FX_FIRERES = fxid("fireres");
constexpr int32_t FX_COLDRES = fxid("coldres");
constexpr int32_t FX_SHOCKRES = fxid("shockres");
constexpr int32_t FX_POISONRES = fxid("poisonres");
constexpr int32_t FX_SPELLRANGE = fxid("spellrange");
constexpr int32_t FX_VARREGEN = fxid("varregen");
constexpr int32_t PYROMANCY = 3;  // a spell path
constexpr uint64_t SHOOTERBIT = bit(19);

// A unit of 10 hit points and armour 2 in battle row rank.
int32_t wearer(int16_t rank, int16_t morale = 10, bool caster = false) {
  const int32_t u = troop(5, 5, 0);
  // The changes go into the template and not the unit, so tests with a rear and a front wearer
  // count on troop giving each unit a template of its own.
  monster &m = montab[unittab[u].mnr];
  m.rank = rank;
  m.armor = 2;
  m.mor = morale;
  // With all item slots open, giveitem cannot fail for want of a slot, and a unit can wear a
  // helmet, armour and misc items together.
  m.spec |= SPEC_ALLITEMSLOTS;
  if (caster) m.weapons[0] = monattack{3, PYROMANCY, 2};
  return u;
}

// Item n, worn in a slot of the type.
int32_t item(std::initializer_list<fxpair> fx, uint64_t spec = 0, int32_t n = ITEM, int16_t type = IT_MISC) {
  makeitem(n, fx, spec);
  itemtab[n].type = type;
  // A wep of -1 makes the item no weapon; the tests set it to 1 where a weapon is wanted. itemlast
  // below is only ever raised, so making a lower item later does not cut off a higher one.
  itemtab[n].wep = -1;
  if (itemlast < n) itemlast = n;
  return n;
}

}  // namespace

TEST_F(Aiitems, WhatAnItemIsWorth) {
  enum : uint32_t { WEAPON = 1, SPELL = 2, BONUS = 4 };
  struct valuecase {
    const char *what;
    std::initializer_list<fxpair> fx;
    uint64_t spec;
    uint32_t how;
    int16_t rank, morale;
    bool caster;
    uint64_t unitspec;  // the template's own attributes
    int32_t value;
  };
  // The sums show where a value comes from. A plain item is worth 10 and a new attribute adds 50.
  // Armour 5 on a unit with armour 2 and 10 hit points adds 10 * 10 * (5 - 2) = 300, so 310 in
  // all; armour 2 would add nothing. A weapon is worth 220 in the front row, 115 in the middle and
  // only the plain 10 in the rear, which is what the tests of the pass below build on.
  const valuecase cases[] = {
      {"a plain item", {}, 0, 0, 1, 10, false, 0, 10},
      {"a new attribute", {}, SPEC_SHIELD, 0, 1, 10, false, 0, 60},
      {"an attribute it has", {}, SPEC_SHIELD, 0, 1, 10, false, SPEC_SHIELD, 10},
      {"charm resistance", {}, SPEC_CHARMRES, 0, 1, 10, false, 0, 10 + 60},
      {"charm resistance, mindless", {}, SPEC_CHARMRES, 0, 1, 99, false, 0, 60},
      {"bonus bits", {}, 0, BONUS, 1, 10, false, 0, 60},
      {"better armour", {{FX_ARMOR, 5}}, 0, 0, 1, 10, false, 0, 10 + 10 * 10 * 3},
      {"no better armour", {{FX_ARMOR, 2}}, 0, 0, 1, 10, false, 0, 10},
      {"armour bonus", {{FX_ARMORBONUS, 2}}, 0, 0, 1, 10, false, 0, 10 + 10 * 10 * 2},
      {"regeneration", {{FX_VARREGEN, 3}}, 0, 0, 1, 10, false, 0, 10 + 2 * 10 * 3},
      {"cold resistance", {{FX_COLDRES, 50}}, 0, 0, 1, 10, false, 0, 20},
      {"cold resistance, immune", {{FX_COLDRES, 50}}, 0, 0, 1, 10, false, SPEC_COLDIMMUNE, 10},
      {"fire resistance", {{FX_FIRERES, 50}}, 0, 0, 1, 10, false, 0, 20},
      {"fire resistance, immune", {{FX_FIRERES, 50}}, 0, 0, 1, 10, false, SPEC_FIREIMMUNE, 10},
      {"shock resistance", {{FX_SHOCKRES, 50}}, 0, 0, 1, 10, false, 0, 20},
      {"shock resistance, immune", {{FX_SHOCKRES, 50}}, 0, 0, 1, 10, false, SPEC_SHOCKIMMUNE, 10},
      {"poison resistance", {{FX_POISONRES, 50}}, 0, 0, 1, 10, false, 0, 20},
      {"poison resistance, immune", {{FX_POISONRES, 50}}, 0, 0, 1, 10, false, SPEC_POISONIMMUNE, 10},
      {"a poison cloud in front", {{FX_POISONCLOUD, 1}}, 0, 0, 1, 10, false, 0, 10 + 200 + 10},
      {"a poison cloud in the middle", {{FX_POISONCLOUD, 1}}, 0, 0, 0, 10, false, 0, 10},
      {"a weapon in front", {}, 0, WEAPON, 1, 10, false, 0, 10 + 200 + 10},
      {"a weapon in the middle", {}, 0, WEAPON, 0, 10, false, 0, 10 + 100 + 5},
      {"a weapon in the rear", {}, 0, WEAPON, -1, 10, false, 0, 10},
      {"a battle spell", {}, 0, SPELL, -1, 10, false, 0, 10 + 5 + 6},
      {"a battle spell for a caster", {}, 0, SPELL, -1, 10, true, 0, 10 - 20 + 5 + 6},
      {"spell range for a caster", {{FX_SPELLRANGE, 2}}, 0, 0, -1, 10, true, 0, 10 + 100},
      {"spell range for a fighter", {{FX_SPELLRANGE, 2}}, 0, 0, -1, 10, false, 0, 10},
      {"a magic boost", {{FX_MAGICBOOST, 1}}, 0, 0, -1, 10, true, 0, 10 + 10000},
      {"a boost of its path", {{FX_SPELLPATH, PYROMANCY}}, 0, 0, -1, 10, true, 0, 10 + 10000},
      {"a boost of another path", {{FX_SPELLPATH, PYROMANCY + 1}}, 0, 0, -1, 10, true, 0, 10},
      {"berserking caster", {}, SPEC_BERSERKER, 0, -1, 10, true, 0, 60 - 25},
      {"berserking fighter", {}, SPEC_BERSERKER, 0, -1, 10, false, 0, 60},
      {"a caster's attribute", {}, SHOOTERBIT, 0, -1, 10, true, 0, 60 + 25},
  };
  for (const valuecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t u = wearer(k.rank, k.morale, k.caster);
    // The case's attributes are added to those wearer has set; a plain assignment would close the
    // item slots again.
    montab[unittab[u].mnr].spec |= k.unitspec;
    const int32_t i = item(k.fx, k.spec);
    if (k.how & WEAPON) itemtab[i].wep = 1;
    if (k.how & SPELL) itemtab[i].combatspell = 1;
    if (k.how & BONUS) itemtab[i].bonus = BONUS_ARMOR1;
    EXPECT_EQ(itemvalue(u, i), k.value);
  }
  // A unit or item number of -1 means none and is worth 0, so callers need not check first. The
  // second call uses unit 0 from the last case of the loop.
  EXPECT_EQ(itemvalue(-1, ITEM), 0);
  EXPECT_EQ(itemvalue(0, -1), 0);
}

TEST_F(Aiitems, AUnitWithoutTemplateCannotBeJudged) {
  const int32_t u = wearer(1);
  // What charm resistance is worth depends on the morale of the unit's template, so this item
  // forces a look at it. With mnr at -1 there is nothing to look at, and the program has to stop.
  // EXPECT_DEATH runs the call in a child process, so this test's own world is untouched.
  item({}, SPEC_CHARMRES);
  unittab[u].mnr = -1;
  EXPECT_DEATH(itemvalue(u, ITEM), "isml");
}

namespace {

// A seed whose first rnd(100) hands the one square of the test.
void seedhandled(bool handled) {
  // A draw below 25 means handled, so about one seed in four fits and the unbounded loop ends
  // soon. The seed found stays set, and peekdraws must not use up the draw it shows, since the
  // pass has to meet that same value.
  for (uint32_t s = 1;; s++) {
    seedrnd(s);
    if ((peekdraws({100})[0] < 25) == handled) return;
  }
}

}  // namespace

TEST_F(Aiitems, ItemsGoToWhoUsesThemBest) {
  const int32_t rear = wearer(-1);
  const int32_t front = wearer(1);
  item({}, 0);
  itemtab[ITEM].wep = 1;
  ASSERT_GE(giveitem(rear, ITEM, nullptr), 0);
  updatesqarmy(5, 5);
  // The weapon is worth 10 to the rear unit and 220 to the front one, so it ought to move. The
  // first run, with a draw of 25 or more, leaves the square alone; the second, with a lower draw,
  // moves it. The pair shows that the draw alone held it back.
  seedhandled(false);
  redistributeitems(0);
  EXPECT_EQ(nthunititem(rear, -1, 0), ITEM);
  seedhandled(true);
  const std::string log = logof(1, [] { redistributeitems(0); });
  EXPECT_EQ(nthunititem(rear, -1, 0), -1);
  EXPECT_EQ(nthunititem(front, -1, 0), ITEM);
  EXPECT_NE(log.find("ai: redistributing test item 5 from Mover to Mover\n"), std::string::npos) << log;
}

TEST_F(Aiitems, CursedItemsStayAndOneItemLeavesAUnit) {
  const int32_t rear = wearer(-1);
  const int32_t front = wearer(1);
  // The three items have different types so that each finds a slot of its own, and different
  // numbers so that the checks can tell which one went.
  const int32_t cursed = item({}, SPEC_CURSEDITEM, 6, IT_HELMET);
  itemtab[cursed].wep = 1;
  const int32_t first = item({}, 0, 7, IT_ARMOR);
  itemtab[first].wep = 1;
  const int32_t second = item({{FX_POISONCLOUD, 1}}, 0, 8);
  for (int32_t i : {cursed, first, second}) ASSERT_GE(giveitem(rear, i, nullptr), 0);
  updatesqarmy(5, 5);
  seedhandled(true);
  redistributeitems(0);
  // Helmet and armour are both weapons here, worth more in front, but the curse keeps the helmet
  // in place. Of the other two only the armour leaves, as a unit gives up one item in a pass, and
  // the poison cloud then moves up to index 1.
  EXPECT_EQ(nthunititem(rear, -1, 0), cursed);
  EXPECT_EQ(nthunititem(rear, -1, 1), second);
  EXPECT_EQ(nthunititem(front, -1, 0), first);
}

TEST_F(Aiitems, ASecondCopyIsWorthLittle) {
  const int32_t a = wearer(1);
  const int32_t b = wearer(1);
  // One copy is worth 10 + 10 * 10 * 1 = 110 to either unit. Had the second copy counted as much
  // on a as the first, b would offer no gain and nothing would move.
  item({{FX_ARMORBONUS, 1}}, 0);
  ASSERT_GE(giveitem(a, ITEM, nullptr), 0);
  ASSERT_GE(giveitem(a, ITEM, nullptr), 0);
  ASSERT_EQ(nthunititem(a, -1, 1), ITEM);
  updatesqarmy(5, 5);
  seedhandled(true);
  redistributeitems(0);
  EXPECT_EQ(nthunititem(a, -1, 0), ITEM);
  EXPECT_EQ(nthunititem(a, -1, 1), -1);
  EXPECT_EQ(nthunititem(b, -1, 0), ITEM);
}

TEST_F(Aiitems, OnlyThePlayersSquaresOfTwoOrMore) {
  const int32_t lone = wearer(-1);
  item({}, 0);
  itemtab[ITEM].wep = 1;
  ASSERT_GE(giveitem(lone, ITEM, nullptr), 0);
  updatesqarmy(5, 5);
  // Another player's square of two.
  troop(8, 8, 1);
  troop(8, 8, 1);
  updatesqarmy(8, 8);
  // Counting draws tells a skipped square from one that was considered and left alone by chance.
  // No draw at all means that neither the lone unit's square nor the other player's pair got as
  // far as the draw.
  const randstate before = rndstate();
  redistributeitems(0);
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(nthunititem(lone, -1, 0), ITEM);
}
