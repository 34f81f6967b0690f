// The equipment of new units and the change of a unit into another template.
#include <cstring>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/afflictions.h"
#include "units/equip.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"

using Equip = unitworld;

// Both rows are overwritten by plaintemplate, so the tests do not depend on what the game keeps
// there.
constexpr int32_t MAGE = 10, PLAIN = 11;

// Looks the item up by name through the numbers in the unit's slots. An empty slot holds -1, which
// must be ruled out before the number is used as an index.
static bool carries(int32_t u, const char *item) {
  for (int16_t i : unittab[u].items)
    if (i >= 0 && strcmp(itemtab[i].name, item) == 0) return true;
  return false;
}

TEST_F(Equip, RidersCarryTheToolsOfTheirTrades) {
  usecompileditems();
  // One entry for each of the rows 201 to 204 in order; the null entry is the rider of row 202,
  // who carries none of the tools.
  const char *items[] = {"Sword of War", nullptr, "Balances of Famine", "Soul Scythe"};
  const char *all[] = {"Sword of War", "Balances of Famine", "Soul Scythe"};
  for (int32_t k = 0; k < 4; k++) {
    SCOPED_TRACE(201 + k);
    const int32_t u = newunit(3, 3, 0, -1, 201 + k);
    // The right side is true only for the rider's own tool, so the test also fails when a rider
    // carries the tool of another. With a null entry it is false for all three.
    for (const char *item : all) EXPECT_EQ(carries(u, item), items[k] && strcmp(items[k], item) == 0) << item;
  }
}

TEST_F(Equip, NamedTemplatesGetTheirItems) {
  usecompileditems();
  const struct {
    const char *templatename;
    const char *items[2];
  } cases[] = {{"Duke of Hell", {"Oblivion", "Hell's Reign"}},
               {"King of Fire", {"Orb of Fire", nullptr}},
               {"Queen of the Deeps", {"Orb of Water", nullptr}},
               {"God of War", {"Axe of Lords", nullptr}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.templatename);
    const int32_t m = mn2n(c.templatename, 0);
    // A template that the table lacks is passed over, so a case counts only while its name exists.
    if (m < 0) continue;
    const int32_t u = newunit(3, 3, 0, -1, m);
    for (const char *item : c.items)
      if (item) {
        EXPECT_TRUE(carries(u, item)) << item;
      }
  }
}

// The template's name calls for an item, but this test does not load the compiled items. The unit
// must still be made, with all its slots empty.
TEST_F(Equip, AMissingItemIsOnlyWarnedAbout) {
  plaintemplate(PLAIN, "Great Archon");
  const int32_t u = newunit(3, 3, 0, -1, PLAIN);
  for (int16_t i : unittab[u].items) EXPECT_EQ(i, -1);
}

// The number of draws matters as much as the result: one draw more or less would shift all later
// random results of a seeded game.
TEST_F(Equip, DrawsOfAPlainNewUnit) {
  plaintemplate(PLAIN, "Peasant");
  randstate before = rndstate();
  const int32_t u = newunit(3, 3, 0, -1, PLAIN);
  // The random item, weapon and trinket rolls, and one roll of afflictions.
  EXPECT_EQ(drawssince(before), 4);
  EXPECT_EQ(countafflictions(u), 0);
  // The state is taken anew, so the five draws belong to the second unit alone. A unit of the
  // independents costs one draw more than the same unit of player 0.
  before = rndstate();
  newunit(3, 3, PL_INDEPENDENTS, -1, PLAIN);
  EXPECT_EQ(drawssince(before), 5);
}

TEST_F(Equip, HardLivesLeaveAfflictions) {
  plaintemplate(PLAIN, "Veteran");
  setmonability(PLAIN, fxid("minorstartaff"), 250);
  // One affliction is required of all twenty units, but two only of some unit among them, as the
  // number differs from unit to unit.
  bool twice = false;
  for (int32_t k = 0; k < 20; k++) {
    const int32_t u = newunit(3, 3, 0, -1, PLAIN);
    EXPECT_GE(countafflictions(u), 1);
    twice = twice || countafflictions(u) >= 2;
  }
  EXPECT_TRUE(twice);
}

TEST_F(Equip, RandomRareItems) {
  usecompileditems();
  plaintemplate(PLAIN, "Treasure Keeper");
  // All item slots are opened, so an item of whatever type finds a place.
  montab[PLAIN].spec = SPEC_ALLITEMSLOTS;
  setmonability(PLAIN, fxid("randomrare"), 3);
  for (int32_t k = 0; k < 10; k++) {
    const int32_t u = newunit(3, 3, 0, -1, PLAIN);
    int32_t n = 0;
    for (int16_t i : unittab[u].items) n += i >= 0;
    // The ability's value is 3, yet one item is expected, so the value is not the number of items.
    EXPECT_EQ(n, 1);
  }
}

// A mage of path 3 given a booster of path 4 at creation.
static void boostertable() {
  plaintemplate(MAGE, "Fire Mage");
  // The second number is the path of the spell slot, here 3, which matches ability 503 set on the
  // next line.
  montab[MAGE].weapons[0] = {3, 3, 1};
  setmonability(MAGE, 503, 1);
  setmonability(MAGE, 74, 1);
  makeitem(0, {});
  itemtab[0].type = IT_WEAPON;
  // Items 1 and 2 differ only in the path they boost. The unit starts with item 1 of the foreign
  // path 4, and item 2 of its own path 3 is what it can trade for.
  makeitem(1, {{FX_PATHBOOST, 4}});
  itemtab[1].type = IT_MISC;
  makeitem(2, {{FX_PATHBOOST, 3}});
  itemtab[2].type = IT_MISC;
  itemlast = 2;
}

// The trade is a matter of chance, so both outcomes must turn up among forty units. The sum of 40
// shows that slot 6 held one of the two boosters each time and was not left empty.
TEST_F(Equip, CastersTradeForeignBoosters) {
  boostertable();
  int32_t traded = 0, kept = 0;
  for (int32_t k = 0; k < 40; k++) {
    const int32_t u = newunit(3, 3, 0, -1, MAGE);
    traded += unittab[u].items[6] == 2;
    kept += unittab[u].items[6] == 1;
  }
  EXPECT_GT(traded, 0);
  EXPECT_GT(kept, 0);
  EXPECT_EQ(traded + kept, 40);
}

// The trade asks the template's magic slots, not its ritual powers: a
// caster with battle spells of the booster's path keeps it, and one with
// spells but no ritual power trades for its own path.
TEST_F(Equip, TheTradeFollowsTheMagicSlotsNotTheRitualPowers) {
  // The two cases set slots and ritual powers against each other. In the first the slots hold path
  // 3 and booster 4 is foreign, so it is traded although ability 503 is 0. In the second the slots
  // hold path 4, so the booster is kept in spite of the power in path 3.
  const struct {
    const char *what;
    int64_t slotpath;
    bool power3;
    bool trades;
  } cases[] = {
      {"spells of path 3 without a ritual power", 3, false, true},
      {"spells of the booster's path 4, ritual power of path 3", 4, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    boostertable();
    montab[MAGE].weapons[0] = {3, c.slotpath, 1};
    setmonability(MAGE, 503, c.power3 ? 1 : 0);
    int32_t traded = 0;
    for (int32_t k = 0; k < 40; k++) traded += unittab[newunit(3, 3, 0, -1, MAGE)].items[6] != 1;
    // Where a trade is due, one among forty is enough; where none is due, all forty must have kept
    // item 1.
    EXPECT_EQ(traded > 0, c.trades);
  }
}

TEST_F(Equip, NoTradeWhileTheRecruitScreenIsOpen) {
  boostertable();
  recruitscreenopen = 1;
  for (int32_t k = 0; k < 20; k++) EXPECT_EQ(unittab[newunit(3, 3, 0, -1, MAGE)].items[6], 1);
  // The flag is global, so it is put back for the tests that run afterwards.
  recruitscreenopen = 0;
}

// The unit starts with a commander to follow and a helmet in slot 2. The new template is
// stationary and lacks the open item slots, so both must go, and the hit points become those of
// the new template.
TEST_F(Equip, ConversionDropsWhatNoLongerFollowsOrFits) {
  plaintemplate(PLAIN, "Captain");
  plaintemplate(MAGE, "Statue");
  montab[MAGE].move = MV_STATIONARY;
  makeitem(1, {});
  itemtab[1].type = IT_HELMET;
  itemlast = 1;
  montab[PLAIN].spec = SPEC_ALLITEMSLOTS;
  const int32_t c = newcom(3, 3, 0, PLAIN);
  const int32_t u = newunit(3, 3, 0, c, PLAIN);
  equipitem(u, 1);
  convertunit2(0, u, MAGE, 0);
  EXPECT_EQ(unittab[u].mnr, MAGE);
  EXPECT_EQ(unittab[u].fol, -1);
  EXPECT_EQ(unittab[u].items[2], -1);
  EXPECT_EQ(unittab[u].hp, montab[MAGE].hp);
}

TEST_F(Equip, ConversionCanMakeACommander) {
  plaintemplate(PLAIN, "Squire");
  plaintemplate(MAGE, "Knight");
  const int32_t u = newunit(3, 3, 0, -1, PLAIN);
  // The conversion must turn the same unit into a commander's unit and not add a second one, so
  // the count of units on the square has to stay the same while the commander table grows by one.
  const int16_t count = squnits[3][3];
  const int32_t comsbefore = comlast;
  // The last argument asks for a commander; the test above passes 0 there.
  convertunit2(0, u, MAGE, 1);
  const int32_t c = unitcom(u);
  ASSERT_GE(c, 0);
  EXPECT_EQ(comlast, comsbefore + 1);
  EXPECT_EQ(unittab[u].fol, -1);
  EXPECT_EQ(squnits[3][3], count);
}
