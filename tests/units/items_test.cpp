// The item table, the slot rules, putting items on units, random items and
// the item searches.
#include <cstring>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/afflictions.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"

using Items = unitworld;
using ItemsDeath = unitworld;

constexpr int32_t BODY = 10;  // the test template row

// A unit of a plain template with the given body bits on square (5, 5).
static int32_t bodyunit(uint64_t spec, int32_t owner = 0) {
  // Every call rewrites the one shared template row, which also clears abilities set on it since.
  // Units made by earlier calls therefore change body too, so a test should query a unit before it
  // asks for the next one.
  plaintemplate(BODY, "Bearer");
  montab[BODY].spec = spec;
  return newunit(5, 5, owner, -1, BODY);
}

// Item n of a slot type, counted in the table.
static int32_t typeditem(int32_t n, int16_t type, std::initializer_list<fxpair> fx = {}, uint64_t spec = 0) {
  makeitem(n, fx, spec);
  itemtab[n].type = type;
  // Raise the end of the table to cover row n, because giveitem refuses rows beyond itemlast. It
  // never shrinks here, so rows may be filled in any order.
  if (n > itemlast) itemlast = n;
  return n;
}

TEST_F(Items, CompiledTableHoldsItsNamedRowsAndEnd) {
  usecompileditems();
  EXPECT_EQ(itemlast, 286);
  // itemlast is the index of the last real item, so the end marker sits one row later, at 286 + 1.
  EXPECT_EQ(itemtab[287].spr, ITEMEND_SPR);
  EXPECT_STREQ(itemtab[287].name, "end");
  const struct {
    int32_t row;
    const char *name;
  } rows[] = {{0, "Frost Brand"},          {133, "Robe of the Arch Magi"},  {135, "Robe of the Arch King"},
              {217, "Orb of the Gods"},    {219, "Precious"},               {220, "Balances of Famine"},
              {280, "Soul Contract with Abbadon"}, {285, "Soul Contract with Belphegor"},
              {286, "Thousand Medicine Bowl"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_STREQ(itemtab[r.row].name, r.name);
  }
  // The soul contracts name their demon lords.
  for (int32_t i = 280; i <= 285; i++) {
    SCOPED_TRACE(i);
    // mn2n answers with a template row, so a negative result would mean a contract whose demon
    // lord is not in the template table.
    EXPECT_GE(mn2n(itemtab[i].boundmon, 0), 0);
    EXPECT_EQ(itemability(i, FX_SOULBOUND, 0), 1);
  }
  for (int32_t i = 0; i <= itemlast; i++) {
    SCOPED_TRACE(itemtab[i].name);
    const int16_t t = itemtab[i].type;
    EXPECT_TRUE(t == IT_WEAPON || t == IT_HELMET || t == IT_ARMOR || t == IT_GLOVES || t == IT_BOOTS || t == IT_MISC);
    EXPECT_GE(itemtab[i].rarity, 0);
    EXPECT_LE(itemtab[i].rarity, MAXRARITY);
    // This is a one-way rule: an item that names a weapon must be of weapon type, while a weapon
    // item may have a negative wep.
    EXPECT_TRUE(itemtab[i].wep < 0 || t == IT_WEAPON);
  }
}

TEST_F(Items, ItemNamesAreFoundInAnyCase) {
  usecompileditems();
  EXPECT_EQ(itemnr("frost brand"), 0);
  EXPECT_EQ(itemnr("SOUL CONTRACT WITH BUER"), 284);
  EXPECT_EQ(itemnr("No Such Thing"), -1);
}

TEST_F(Items, SlotTypesFollowTheBody) {
  const struct {
    const char *what;
    uint64_t spec;
    // The item type each slot accepts, with 0 for a slot the body lacks. In a full body slot 0
    // takes type 1, slot 2 takes type 3, and slots 6 and 7 both take type 7.
    int16_t slots[8];
  } cases[] = {
      {"no slots", SPEC_NOSLOTS | SPEC_ALLITEMSLOTS, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"weapon slots", SPEC_WEAPONSLOTS, {1, 0, 0, 0, 0, 0, 7, 7}},
      {"weapon slots win over all", SPEC_WEAPONSLOTS | SPEC_ALLITEMSLOTS, {1, 0, 0, 0, 0, 0, 7, 7}},
      {"all item slots", SPEC_ALLITEMSLOTS, {1, 0, 3, 4, 5, 6, 7, 7}},
      {"no boot slots", SPEC_NOBOOTSLOTS, {1, 0, 3, 4, 5, 0, 7, 7}},
      {"misc slots", 0, {0, 0, 0, 0, 0, 0, 7, 7}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = bodyunit(c.spec);
    // The expected rows hold eight entries, so UNITITEMS must not grow past 8 unless they are
    // widened as well.
    for (int32_t s = 0; s < UNITITEMS; s++) EXPECT_EQ(slottype(u, s), c.slots[s]) << "slot " << s;
  }
}

TEST_F(Items, CanEquipFindsTheFirstFittingEmptySlot) {
  // No slot in any body layout has type 2, so the odd item can never be placed.
  const int32_t helmet = typeditem(1, IT_HELMET), boots = typeditem(2, IT_BOOTS), odd = typeditem(3, 2);
  const int32_t misc = typeditem(4, IT_MISC);
  const int32_t hobbit = bodyunit(SPEC_NOBOOTSLOTS);
  EXPECT_EQ(canequipitem(hobbit, helmet), 2);
  EXPECT_EQ(canequipitem(hobbit, boots), -1);
  // giveitem has the same limits as canequipitem, and it takes a null pointer when the caller does
  // not care what was displaced.
  EXPECT_EQ(giveitem(hobbit, boots, nullptr), -1);
  EXPECT_EQ(canequipitem(hobbit, odd), -1);
  EXPECT_EQ(canequipitem(hobbit, misc), 6);
  // Writing the slot directly changes only its occupancy. The same item number then goes to slot
  // 7, so carrying one copy does not bar a second.
  unittab[hobbit].items[6] = static_cast<int16_t>(misc);
  EXPECT_EQ(canequipitem(hobbit, misc), 7);
  EXPECT_EQ(canequipitem(-1, misc), -1);
  EXPECT_EQ(canequipitem(hobbit, -1), -1);
}

TEST_F(Items, EyeAndHeartItemsNeedEyesAndLife) {
  const int32_t eye = typeditem(1, IT_MISC, {{FX_EYEITEM, 1}});
  const int32_t heart = typeditem(2, IT_MISC, {{FX_HEARTITEM, 1}});
  const int32_t blind = bodyunit(0);
  // Abilities are read from the template when the item is tried, so setting this after the unit
  // was made still takes effect.
  setmonability(BODY, fxid("noeyes"), 1);
  EXPECT_EQ(canequipitem(blind, eye), -1);
  const int32_t statue = bodyunit(SPEC_INANIMATE);
  EXPECT_EQ(canequipitem(statue, heart), -1);
  // False life makes up for being inanimate: the same statue that was refused the heart item now
  // gets slot 6.
  setmonability(BODY, fxid("falselife"), 1);
  EXPECT_EQ(canequipitem(statue, heart), 6);
  // Making another unit resets the row, which removes the missing eyes and the false life set
  // above.
  const int32_t living = bodyunit(0);
  EXPECT_EQ(canequipitem(living, eye), 6);
}

TEST_F(ItemsDeath, HeartItemForAUnitWithoutTemplateIsFatal) {
  const int32_t heart = typeditem(2, IT_MISC, {{FX_HEARTITEM, 1}});
  const int32_t u = bodyunit(0);
  // With no template there is no body to look up for the life check that a heart item needs.
  unittab[u].mnr = -1;
  EXPECT_DEATH(canequipitem(u, heart), "isll");
}

TEST_F(ItemsDeath, AbilityOfAnItemBeyondTheTableIsFatal) {
  EXPECT_DEATH(itemability(MAXITEMS, 1, 0), "bad itemnr");
  EXPECT_DEATH(itemhasab17(-1, 3), "bad itemnr");
}

TEST_F(ItemsDeath, ItemLabelSumsBeyondTheSpriteRangeAreFatal) {
  // A sprite number splits into a label index and an offset: 32767 is label 32 plus 767. The sum
  // must fit int16_t, so top - 767 + 767 just passes and top + 1 does not. INT32_MAX + 767 would
  // not even fit 32 bits, and a label of -1 is refused whatever the offset.
  constexpr int32_t top = INT16_MAX;
  const struct {
    int32_t label;
    int16_t spr;
    int32_t resolved;  // -1: fatal "bad label"
  } cases[] = {
      {top, 32000, top}, {top - 767, 32767, top}, {top, 32001, -1}, {INT32_MAX, 32767, -1}, {-1, 32000, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << " + " << c.spr % ITEMLABELSTEP);
    int32_t labels[SPRLABELS] = {};
    labels[c.spr / ITEMLABELSTEP] = c.label;
    // Set afresh for each case, since a resolved label overwrites the sprite number in the row.
    itemtab[0].spr = c.spr;
    itemlast = 0;
    if (c.resolved < 0) {
      // The death statement runs in a child process, so whatever it writes to the table is not
      // seen by the next case.
      EXPECT_DEATH(applyitemspritelabels(labels), "bad label");
    } else {
      applyitemspritelabels(labels);
      EXPECT_EQ(itemtab[0].spr, c.resolved);
    }
  }
}

TEST_F(Items, SpillDisplacesOnlyUnboundItems) {
  const int32_t bound1 = typeditem(1, IT_MISC, {}, SPEC_CURSEDITEM);
  const int32_t bound2 = typeditem(2, IT_MISC, {}, SPEC_CURSEDITEM);
  const int32_t loose = typeditem(3, IT_MISC);
  const int32_t extra = typeditem(4, IT_MISC);
  const int32_t u = bodyunit(0);
  EXPECT_EQ(giveitem(u, bound1, nullptr), 6);
  EXPECT_EQ(giveitem(u, bound2, nullptr), 7);
  // Starts at a value giveitem would not report, to prove that a refusal stores -1 and does not
  // leave the variable alone.
  int32_t spilled = 99;
  EXPECT_EQ(giveitem(u, extra, &spilled), -1);
  EXPECT_EQ(spilled, -1);
  // With a loose item in the second slot, that one makes room.
  unittab[u].items[7] = static_cast<int16_t>(loose);
  // Slot 6 still holds a cursed item, so the search passes it and displaces the loose one in slot
  // 7.
  EXPECT_EQ(giveitem(u, extra, &spilled), 7);
  EXPECT_EQ(spilled, loose);
  EXPECT_EQ(unittab[u].items[7], extra);
  // Beyond the table nothing is given.
  EXPECT_EQ(giveitem(u, itemlast + 1, &spilled), -1);
}

TEST_F(Items, TwoEyeItemsTakeBothEyesForGood) {
  const int32_t eye1 = typeditem(1, IT_MISC, {{FX_EYEITEM, 1}});
  const int32_t eye2 = typeditem(2, IT_MISC, {{FX_EYEITEM, 1}});
  const int32_t heart = typeditem(3, IT_MISC, {{FX_HEARTITEM, 1}});
  const int32_t u = bodyunit(0);
  EXPECT_EQ(giveitem(u, eye1, nullptr), 6);
  EXPECT_EQ(unittab[u].flags & (UST_LOSTEYE | UST_LOSTEYE2), UST_LOSTEYE);
  EXPECT_EQ(giveitem(u, eye2, nullptr), 7);
  EXPECT_EQ(unittab[u].flags & (UST_LOSTEYE | UST_LOSTEYE2), UST_LOSTEYE | UST_LOSTEYE2);
  // Taking the items off empties the slots but does not give the eyes back: the flags record a
  // lasting wound, not what is worn.
  removeitem(u, eye1);
  removeitem(u, eye2);
  EXPECT_EQ(unittab[u].items[6], -1);
  EXPECT_EQ(unittab[u].flags & (UST_LOSTEYE | UST_LOSTEYE2), UST_LOSTEYE | UST_LOSTEYE2);
  // The effects can be applied without placing the item in a slot, and the result 1 reports that
  // they took hold.
  EXPECT_EQ(equipeffects(u, heart), 1);
  EXPECT_TRUE(unittab[u].flags & UST_CHESTWOUND);
}

TEST_F(Items, EnforceDropsWhatANewBodyCannotWear) {
  const int32_t helmet = typeditem(1, IT_HELMET), ring = typeditem(2, IT_MISC);
  const int32_t u = bodyunit(SPEC_ALLITEMSLOTS);
  EXPECT_EQ(equipitem(u, helmet), 2);
  EXPECT_EQ(equipitem(u, ring), 6);
  // Changing the template under the unit stands for a change of shape. With spec 0 only slots 6
  // and 7 remain, so the helmet in slot 2 has to go and the ring in slot 6 stays.
  montab[BODY].spec = 0;
  enforceitems(u);
  EXPECT_EQ(unittab[u].items[2], -1);
  EXPECT_EQ(unittab[u].items[6], ring);
}

TEST_F(Items, AbilityListsReadOccurrencesAndTakeNewPairs) {
  const int32_t i = typeditem(1, IT_MISC, {{FX_PATHBOOST, 3}, {18, 2}, {FX_PATHBOOST, 5}});
  // The last argument picks the occurrence, counted from 0, and an occurrence that is not there
  // reads as 0.
  EXPECT_EQ(itemability(i, FX_PATHBOOST, 0), 3);
  EXPECT_EQ(itemability(i, FX_PATHBOOST, 1), 5);
  EXPECT_EQ(itemability(i, 18, 1), 0);
  EXPECT_EQ(itemability(i, 0, 0), 0);
  // Only the second path pair holds 5, so the search has to go on past the first one.
  EXPECT_EQ(itemhasab17(i, 5), 1);
  EXPECT_EQ(itemhasab17(i, 4), 0);
  // An ability already in the list has its value replaced, while a new one such as 40 takes a free
  // pair.
  setitemability(i, 18, 7);
  setitemability(i, 40, 1);
  EXPECT_EQ(itemability(i, 18, 0), 7);
  EXPECT_EQ(itemability(i, 40, 0), 1);
  // A full list keeps what it has.
  for (int32_t k = 0; k < MAXITEMFX; k++) itemtab[2].fx[k] = {100 + k, 1};
  // With no free pair left the new ability is silently dropped.
  setitemability(2, 99, 1);
  EXPECT_EQ(itemability(2, 99, 0), 0);
  // 119 is already there as pair k = 19, so its value can change even in a full list.
  setitemability(2, 119, 4);
  EXPECT_EQ(itemability(2, 119, 0), 4);
}

TEST_F(Items, RarityFollowsTheRareChance) {
  const int16_t rarities[] = {0, 1, 2, 3};
  for (int32_t i = 0; i < 4; i++) {
    typeditem(i, IT_MISC);
    itemtab[i].rarity = rarities[i];
  }
  bool seen[4] = {};
  for (int32_t k = 0; k < 400; k++) {
    // With a rare chance of 0, only the item of rarity 0 may come up.
    const int32_t common = randomitem(-1, -1, 0, 0, 0);
    ASSERT_EQ(common, 0);
    const int32_t any = randomitem(-1, -1, 100, 0, 0);
    // Must stop the test on failure, because the result is used as an index into seen on the next
    // line.
    ASSERT_GE(any, 0);
    seen[any] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // Rarity 3 stays out of random draws even at a rare chance of 100.
  EXPECT_FALSE(seen[3]);
}

TEST_F(Items, AUniqueItemIsNotDrawnWhileItsBearerLives) {
  typeditem(0, IT_WEAPON);
  typeditem(1, IT_MISC);
  itemtab[1].rarity = RARITY_UNIQUE;
  const int32_t u = bodyunit(0);
  ASSERT_EQ(giveitem(u, 1, nullptr), 6);
  // Item 1 is the only misc item, so while its bearer lives there is nothing left to draw.
  for (int32_t k = 0; k < 100; k++) ASSERT_EQ(randomitem(-1, IT_MISC, 100, 0, 0), -1);
  // Only the hit points change and the item stays in the dead unit's slot, so it is the bearer's
  // life that counts, not the item being carried.
  unittab[u].hp = 0;
  EXPECT_EQ(randomitem(-1, IT_MISC, 100, 0, 0), 1);
}

TEST_F(Items, SoulContractsSkipTheSoulless) {
  typeditem(0, IT_MISC);
  typeditem(1, IT_MISC, {{FX_SOULBOUND, 1}});
  const struct {
    const char *what;
    uint64_t spec;
    int16_t mor;
    int32_t expect;
  } cases[] = {{"living", 0, 10, 1}, {"undead", SPEC_UNDEAD, 10, -1}, {"demonic", SPEC_DEMONIC, 10, -1},
               {"mindless", 0, 99, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = bodyunit(c.spec);
    // Has to follow bodyunit, which rewrites the whole row. A morale of 99 is what marks the
    // mindless case.
    montab[BODY].mor = c.mor;
    EXPECT_EQ(randomitem(u, -1, 0, FX_SOULBOUND, 1), c.expect);
  }
  // Without a unit there is no soul to check, so the contract may be drawn.
  EXPECT_EQ(randomitem(-1, -1, 0, FX_SOULBOUND, 1), 1);
}

TEST_F(Items, ADrawOfAMissingTypeGivesUp) {
  typeditem(0, IT_MISC);
  typeditem(1, IT_MISC);
  const randstate before = rndstate();
  EXPECT_EQ(randomitem(-1, IT_BOOTS, 0, 0, 0), -1);
  // The count is exact: one draw plus RANDOMITEMDRAWS for the failed tries. A change here would
  // shift every later random result from the same seed.
  EXPECT_EQ(drawssince(before), 1 + RANDOMITEMDRAWS);
}

TEST_F(Items, PutBackChanceRejectsSomeDraws) {
  typeditem(0, IT_MISC, {{FX_PUTBACK, 100}});
  typeditem(1, IT_MISC);
  // Item 0 is put back every time it is drawn, so each call has to draw on until it reaches item
  // 1.
  for (int32_t k = 0; k < 50; k++) ASSERT_EQ(randomitem(-1, -1, 0, 0, 0), 1);
}

TEST_F(Items, SquareItemsFillSixPlaces) {
  typeditem(0, IT_MISC);
  // Asks for more items than the square has places; the surplus is dropped.
  addsquareitems(3, 3, 8, 0);
  for (int32_t s = 0; s < SQITEMS; s++) EXPECT_EQ(sqitems[3][3][s], 0) << s;
  // A square off the map has to be ignored. Nothing is checked afterwards, as passing means that
  // the call returns.
  addsquareitems(-1, 3, 1, 0);
}

TEST_F(Items, RemovingByNameSparesItemZero) {
  usecompileditems();
  const int32_t u = bodyunit(SPEC_ALLITEMSLOTS);
  unittab[u].items[0] = 0;  // Frost Brand
  unittab[u].items[6] = static_cast<int16_t>(itemnr("Obol"));
  // The name matches row 0, yet the item stays: removal by name acts only on item numbers above 0.
  // The Obol below shows that case does not matter.
  removenameditem(u, "frost brand");
  EXPECT_EQ(unittab[u].items[0], 0);
  removenameditem(u, "OBOL");
  EXPECT_EQ(unittab[u].items[6], -1);
}

TEST_F(Items, NthItemCountsCarriedItemsBySlotType) {
  const int32_t sword = typeditem(1, IT_WEAPON), ring = typeditem(2, IT_MISC), amulet = typeditem(3, IT_MISC);
  const int32_t u = bodyunit(SPEC_ALLITEMSLOTS);
  equipitem(u, sword);
  equipitem(u, ring);
  equipitem(u, amulet);
  EXPECT_EQ(nthunititem(u, -1, 0), sword);
  // Empty slots are not counted: the sword is 0, the ring in slot 6 is 1 and the amulet in slot 7
  // is 2.
  EXPECT_EQ(nthunititem(u, -1, 2), amulet);
  EXPECT_EQ(nthunititem(u, IT_MISC, 0), ring);
  EXPECT_EQ(nthunititem(u, IT_MISC, 1), amulet);
  EXPECT_EQ(nthunititem(u, IT_MISC, 2), -1);
  EXPECT_EQ(nthunititem(u, IT_HELMET, 0), -1);
}

TEST_F(Items, CarriersAreFoundByTheExactName) {
  usecompileditems();
  const int32_t u = bodyunit(0, 3);
  equipitem(u, itemnr("Obol"));
  squares[5][5].defender = 3;
  EXPECT_EQ(randomitemcarrier(3, 5, 5, "Obol"), u);
  // -1 leaves the owner and the square open, so the whole unit table is searched.
  EXPECT_EQ(randomitemcarrier(-1, -1, -1, "Obol"), u);
  // Unlike itemnr, this search tells upper case from lower case.
  EXPECT_EQ(randomitemcarrier(3, 5, 5, "obol"), -1);
  EXPECT_EQ(randomitemcarrier(4, 5, 5, "Obol"), -1);
  EXPECT_EQ(randomitemcarrier(3, 6, 6, "Obol"), -1);
}

TEST_F(Items, DeadItemsStayWithoutADefender) {
  typeditem(1, IT_MISC);
  const int32_t dead = bodyunit(0);
  equipitem(dead, 1);
  unittab[dead].hp = 0;
  // Nobody holds the square, so there is no one to receive the items and they stay on the dead
  // unit.
  squares[5][5].defender = -1;
  EXPECT_EQ(dropdeaditems(5, 5, 1), 0);
  EXPECT_EQ(unittab[dead].items[6], 1);
}

TEST_F(Items, DeadItemsGoToTheLiving) {
  typeditem(1, IT_MISC);
  const int32_t dead = bodyunit(0);
  // Made with newunit directly, since the template row is already set up and both units share it.
  const int32_t heir = newunit(5, 5, 0, -1, BODY);
  equipitem(dead, 1);
  unittab[dead].hp = 0;
  squares[5][5].defender = 0;
  dropalldeaditems();
  EXPECT_EQ(unittab[dead].items[6], -1);
  EXPECT_EQ(unittab[heir].items[6], 1);
}

TEST_F(Items, CountAndSpriteLabels) {
  for (int32_t i = 0; i < 3; i++) typeditem(i, IT_MISC);
  itemtab[0].spr = 2005;
  itemtab[1].spr = 7;
  itemtab[2].spr = 1001;
  itemtab[3] = itemdef{};
  itemtab[3].spr = ITEMEND_SPR;
  // Clears the count kept by typeditem, so that countitems has to find the end marker in row 3 by
  // itself.
  itemlast = -1;
  countitems();
  EXPECT_EQ(itemlast, 2);
  const std::vector<uint8_t> file = spritefilebytes({{10, 10}}, {100, 300});
  resolveitemsprites(file.data(), static_cast<int64_t>(file.size()));
  // 2005 means label 2 plus 5; labels count from 1, so that is 300 + 5. Likewise 1001 becomes 100
  // + 1, while 7 names no label and stays as it is.
  EXPECT_EQ(itemtab[0].spr, 305);
  EXPECT_EQ(itemtab[1].spr, 7);
  EXPECT_EQ(itemtab[2].spr, 101);
}

TEST_F(Items, OldSpriteFilesHaveNoLabels) {
  typeditem(0, IT_MISC);
  itemtab[0].spr = 2005;
  const std::vector<uint8_t> file = spritefilebytes({{10, 10}}, {100, 300}, 2);
  resolveitemsprites(file.data(), static_cast<int64_t>(file.size()));
  // The labels in this file are not used, so label 2 counts as 0 and only the offset 5 is left.
  EXPECT_EQ(itemtab[0].spr, 5);
}

TEST_F(ItemsDeath, NoItemSpriteFileIsFatal) { EXPECT_DEATH(resolveitemsprites(nullptr, 0), "STBN: null"); }

TEST_F(Items, SomeoneOnTheSquareCanTakeTheItem) {
  const int32_t helmet = typeditem(1, IT_HELMET);
  plaintemplate(11, "Chief");
  const int32_t c = newcom(5, 5, 0, 11);
  // The commander's plain body has no helmet slot, so being on the square is not enough.
  EXPECT_EQ(squarecanequip(0, helmet, 5, 5), 0);
  montab[11].spec = SPEC_ALLITEMSLOTS;
  EXPECT_EQ(squarecanequip(0, helmet, 5, 5), 1);
  // Any unit will do, whoever owns it.
  montab[11].spec = 0;
  // The commander's body is plain again, so only this unit of player 3 can account for the result
  // when player 0 asks.
  bodyunit(SPEC_ALLITEMSLOTS, 3);
  EXPECT_EQ(squarecanequip(0, helmet, 5, 5), 1);
  EXPECT_EQ(squarecanequip(0, helmet, 6, 6), 0);
  // The same square and helmet give 0 when no valid player asks.
  EXPECT_EQ(squarecanequip(-1, helmet, 5, 5), 0);
  EXPECT_GE(c, 0);
}
