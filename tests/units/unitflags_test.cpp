// The derived flag words of a unit.
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

using Unitflags = unitworld;

// A unit of a plain test template owned by player 2.
static int32_t plainunit() {
  // Each call sets up the same template 10 again and adds a new unit of it. Loops can rely on a
  // fresh template in each pass, but units made earlier share it and change along with it.
  const int32_t m = 10;
  plaintemplate(m, "Test Body");
  return newunit(1, 1, 2, -1, m);
}

TEST_F(Unitflags, StatusWordAddsWhatItemsForce) {
  const int32_t u = plainunit();
  unittab[u].flags = UST_CURSED;
  // The item's bits are merged into the result only; the unit's own flags stay as they were set.
  unittab[u].items[3] = static_cast<int16_t>(makeitem(4, {}, 0, UST_BLIND));
  EXPECT_EQ(unitstatusflags(u), UST_CURSED | UST_BLIND);
  EXPECT_EQ(unitstatusflags(-1), 0u);
}

TEST_F(Unitflags, BonusWordAddsItemsAndTheWindGuideBlessing) {
  const int32_t u = plainunit();
  unittab[u].flags2 = BONUS_REGENERATES;
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, SPEC_HOLY, 0, BONUS_CHAMPION));
  // The blessing belongs to player 2, who owns the unit made by plainunit. It reaches only
  // eligible units, which is why nothing changes until the template itself becomes holy.
  bless(2, FX_WINDGUIDEBLESS, 1);
  // A holy item does not make the unit eligible for this blessing.
  EXPECT_EQ(unitbonusflags(u), BONUS_REGENERATES | BONUS_CHAMPION);
  montab[unittab[u].mnr].spec |= SPEC_HOLY;
  EXPECT_EQ(unitbonusflags(u), BONUS_REGENERATES | BONUS_CHAMPION | BONUS_WINDGUIDE);
  // Without a template the whole word is 0, even though flags2 still holds a bit of the unit's
  // own. The status word behaves differently and keeps the unit's own states.
  unittab[u].mnr = -1;
  EXPECT_EQ(unitbonusflags(u), 0u);
}

TEST_F(Unitflags, BonusStatesBecomeAttributes) {
  // Most bonus bits map to one attribute, while the hardened skin gives three resistances at once.
  // Regeneration has no attribute here, so its 0 expects the template's SPEC_HUMAN alone.
  const struct {
    uint64_t bonus, spec;
  } cases[] = {
      {BONUS_INVULNERABLE, SPEC_INVUL},        {BONUS_NONMAGINVUL, SPEC_NONMAGINVUL},
      {BONUS_FIREIMMUNE, SPEC_FIREIMMUNE},     {BONUS_COLDIMMUNE, SPEC_COLDIMMUNE},
      {BONUS_POISONIMMUNE, SPEC_POISONIMMUNE}, {BONUS_SHOCKIMMUNE, SPEC_SHOCKIMMUNE},
      {BONUS_ETHEREAL, SPEC_ETHEREAL},         {BONUS_HARDSKIN, SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES},
      {BONUS_REGENERATES, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bonus);
    const int32_t u = plainunit();
    montab[unittab[u].mnr].spec = SPEC_HUMAN;
    unittab[u].flags2 = c.bonus;
    EXPECT_EQ(unitmonsterflags(u), SPEC_HUMAN | c.spec);
  }
}

// For a template with the troll ability, the hardened skin gives SPEC_NONMAGINVUL in place of the
// three resistances, not on top of them.
TEST_F(Unitflags, HardenedSkinOfATrollTurnsMundaneWeapons) {
  const int32_t u = plainunit();
  setmonability(unittab[u].mnr, FX_TROLL, 1);
  unittab[u].flags2 = BONUS_HARDSKIN;
  EXPECT_EQ(unitmonsterflags(u), SPEC_NONMAGINVUL);
}

TEST_F(Unitflags, WoodAndGoldBodies) {
  const int32_t u = plainunit();
  // Wood leaves slashing out, while gold covers all three weapon kinds and fire. The body is read
  // from the merged status word, so a state forced by an item counts like one of the unit's own.
  unittab[u].flags = UST_TREE;
  EXPECT_EQ(unitmonsterflags(u), SPEC_BLUNTRES | SPEC_PIERCERES);
  unittab[u].flags = 0;
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, 0, UST_GOLD));  // forced by an item
  EXPECT_EQ(unitmonsterflags(u), SPEC_FIREIMMUNE | SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES);
}

TEST_F(Unitflags, BlessingsOfResistanceAndSensesReachTheBlessed) {
  bless(2, FX_PIERCERESBLESS, 1);
  bless(2, FX_SLASHRESBLESS, 1);
  bless(2, FX_ACUTESENSESBLESS, 1);
  const uint64_t blessed = SPEC_PIERCERES | SPEC_SLASHRES | SPEC_ACUTESENSES;
  const int32_t u = plainunit();
  // The owner has the blessings, but the unit is not yet eligible and gets none of them.
  EXPECT_EQ(unitmonsterflags(u), 0u);
  // Here a holy item counts.
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, SPEC_HOLY));
  EXPECT_EQ(unitmonsterflags(u), SPEC_HOLY | blessed);
  // Eligibility now comes from the template's ability, without the holy item. The blessings
  // themselves are found through the owner, so they vanish once the unit belongs to nobody.
  unittab[u].items[0] = -1;
  setmonability(unittab[u].mnr, FX_BLESSABLE, 1);
  EXPECT_EQ(unitmonsterflags(u), blessed);
  unittab[u].owner = -1;
  EXPECT_EQ(unitmonsterflags(u), 0u);
}

TEST_F(Unitflags, ItemsAddAttributes) {
  const int32_t u = plainunit();
  montab[unittab[u].mnr].spec = SPEC_UNDEAD;
  // The first and the last slot are used, so a walk that stops one short at either end loses a
  // bit.
  unittab[u].items[0] = static_cast<int16_t>(makeitem(1, {}, SPEC_STEALTH));
  unittab[u].items[7] = static_cast<int16_t>(makeitem(2, {}, SPEC_LUCKY));
  EXPECT_EQ(unitmonsterflags(u), SPEC_UNDEAD | SPEC_STEALTH | SPEC_LUCKY);
  EXPECT_EQ(unitmonsterflags(-1), 0u);
}

TEST_F(Unitflags, FungusBeings) {
  const int32_t u = plainunit();
  const int32_t m = unittab[u].mnr;
  EXPECT_EQ(hasab482or445(u), 0);
  setmonability(m, FX_FUNGUS, 1);
  EXPECT_EQ(hasab482or445(u), 1);
  // The pairs are written straight into the template because their order and a stored value of 0
  // are what is being tested. A 482 of 0 does not settle the answer: the 445 behind it still gives
  // 1, and without that the result is 0.
  montab[m].fx[0] = {FX_FUNGUSBODY, 0};  // a 482 of 0 goes on to the fungus test
  montab[m].fx[1] = {FX_FUNGUS, 2};
  montab[m].fx[2] = {0, 0};
  EXPECT_EQ(hasab482or445(u), 1);
  montab[m].fx[1] = {0, 0};
  EXPECT_EQ(hasab482or445(u), 0);
  montab[m].fx[0] = {FX_FUNGUSBODY, 1};
  EXPECT_EQ(hasab482or445(u), 1);
  EXPECT_EQ(hasab482or445(newunit(1, 1, 0, -1, tmpl("Giant Morel"))), 1);
}

// Each word is read from every slot: an item lends its bits wherever it is
// carried, and a unit carrying nothing has only its own and its template's.
TEST_F(Unitflags, AnItemInAnySlotLendsItsWords) {
  const int32_t u = plainunit();
  const int16_t item = static_cast<int16_t>(makeitem(5, {}, SPEC_UNDEAD, UST_BLIND, BONUS_CHAMPION));
  unittab[u].flags = UST_CURSED;
  unittab[u].flags2 = BONUS_REGENERATES;
  // The words are first read with nothing carried, so that the bits found later can only come from
  // the item.
  EXPECT_EQ(unitstatusflags(u), UST_CURSED);
  EXPECT_EQ(unitbonusflags(u), BONUS_REGENERATES);
  EXPECT_EQ(unitmonsterflags(u) & SPEC_UNDEAD, 0u);
  for (int32_t slot = 0; slot < UNITITEMS; slot++) {
    SCOPED_TRACE(slot);
    // All slots are emptied before the item moves on. Otherwise the copy in an earlier slot would
    // hide a slot that is not read.
    for (int16_t &s : unittab[u].items) s = -1;
    unittab[u].items[slot] = item;
    EXPECT_EQ(unitstatusflags(u), UST_CURSED | UST_BLIND);
    EXPECT_EQ(unitbonusflags(u), BONUS_REGENERATES | BONUS_CHAMPION);
    EXPECT_EQ(unitmonsterflags(u) & SPEC_UNDEAD, SPEC_UNDEAD);
  }
}

// Each blessing lends its bit alone, and only the first pair of an id counts:
// a later pair does not bring back a blessing of value 0.
TEST_F(Unitflags, EachBlessingOfResistanceLendsItsOwnBit) {
  // The value counts as soon as it is not 0, so -1 lends its bit too. With pierce listed as 0 and
  // then 1 the result is no bit; listed as 3 and then 0 the bit stays.
  const struct {
    const char *what;
    int32_t first, firstvalue, second, secondvalue;
    uint64_t bits;
  } cases[] = {
      {"pierce", FX_PIERCERESBLESS, 1, 0, 0, SPEC_PIERCERES},
      {"slash", FX_SLASHRESBLESS, 2, 0, 0, SPEC_SLASHRES},
      {"senses", FX_ACUTESENSESBLESS, 1, 0, 0, SPEC_ACUTESENSES},
      {"slash after morale", FX_MORALE, 1, FX_SLASHRESBLESS, 1, SPEC_SLASHRES},
      {"pierce of value 0 first", FX_PIERCERESBLESS, 0, FX_PIERCERESBLESS, 1, 0},
      {"pierce, then a second pierce", FX_PIERCERESBLESS, 3, FX_PIERCERESBLESS, 0, SPEC_PIERCERES},
      {"senses and slash", FX_ACUTESENSESBLESS, -1, FX_SLASHRESBLESS, 1, SPEC_ACUTESENSES | SPEC_SLASHRES},
      {"none", FX_MORALE, 1, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The blessings sit with the player and not with the unit, so those of the row before must be
    // cleared by hand.
    for (auto &pair : playertab[2].blessfx) pair[0] = pair[1] = 0;
    bless(2, c.first, c.firstvalue);
    if (c.second) bless(2, c.second, c.secondvalue);
    const int32_t u = plainunit();
    // Checked before and after BONUS_BLESSABLE is set: the blessings alone lend nothing, and
    // eligibility is what lets them through.
    EXPECT_EQ(unitmonsterflags(u), 0u);
    unittab[u].flags2 |= BONUS_BLESSABLE;
    EXPECT_EQ(unitmonsterflags(u), c.bits);
  }
}

// The flag words as they were built before one walk over the items served
// all three and owners without blessings were passed over: each word on its
// own, the items walked for each, the blessing list always read. The words
// are held against it.
namespace walked {

// Guards the use of mnr as an index: both the unit number and its template number must be in
// range. bonus and attributes return 0 when it fails.
static bool templated(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// The member pointer chooses which of the item's three words is gathered, so one loop serves aff,
// bonus and spec. Empty slots hold -1 and are passed over by the range test. The caller must pass
// a valid unit number.
static uint64_t items(int32_t unr, uint64_t itemdef::*word) {
  uint64_t w = 0;
  for (int16_t item : unittab[unr].items)
    if (item >= 0 && item < MAXITEMS) w |= itemtab[item].*word;
  return w;
}

// Tells which attributes the player's blessings could lend, without asking whether a unit may take
// them. A player number out of range, such as -1 for nobody, has none.
static uint64_t attributeblessings(int32_t player) {
  if (player < 0 || player >= MAXPLAYERS) return 0;
  uint64_t bits = 0;
  if (getblessfx(player, FX_PIERCERESBLESS) != 0) bits |= SPEC_PIERCERES;
  if (getblessfx(player, FX_SLASHRESBLESS) != 0) bits |= SPEC_SLASHRES;
  if (getblessfx(player, FX_ACUTESENSESBLESS) != 0) bits |= SPEC_ACUTESENSES;
  return bits;
}

// Only the unit number is checked, because neither the unit's flags nor its items need a template.
// A unit with mnr -1 therefore still has a status word.
static uint64_t status(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  return unittab[unr].flags | items(unr, &itemdef::aff);
}

static uint64_t bonus(int32_t unr) {
  if (!templated(unr)) return 0;
  const unit &u = unittab[unr];
  uint64_t w = u.flags2 | items(unr, &itemdef::bonus);
  // Eligibility is judged by the template's attributes alone. Passing in the items' attributes as
  // well would let a holy item earn this blessing, which the blessing test above rules out.
  if (getblessfx(u.owner, FX_WINDGUIDEBLESS) != 0 && blessingeligible(unr, montab[u.mnr].spec)) w |= BONUS_WINDGUIDE;
  return w;
}

// Builds the word in layers: template and items, then bonus states, then wood or gold, and the
// blessings last. Bits are only ever added, so the order matters just for the final eligibility
// test.
static uint64_t attributes(int32_t unr) {
  if (!templated(unr)) return 0;
  const unit &u = unittab[unr];
  uint64_t w = montab[u.mnr].spec | items(unr, &itemdef::spec);
  const uint64_t b = bonus(unr);
  if (b & BONUS_INVULNERABLE) w |= SPEC_INVUL;
  if (b & BONUS_NONMAGINVUL) w |= SPEC_NONMAGINVUL;
  if (b & BONUS_FIREIMMUNE) w |= SPEC_FIREIMMUNE;
  if (b & BONUS_COLDIMMUNE) w |= SPEC_COLDIMMUNE;
  if (b & BONUS_POISONIMMUNE) w |= SPEC_POISONIMMUNE;
  if (b & BONUS_SHOCKIMMUNE) w |= SPEC_SHOCKIMMUNE;
  if (b & BONUS_ETHEREAL) w |= SPEC_ETHEREAL;
  if (b & BONUS_HARDSKIN)
    w |= monability(u.mnr, FX_TROLL) > 0 ? SPEC_NONMAGINVUL : SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  const uint64_t s = status(unr);
  if (s & UST_TREE) w |= SPEC_BLUNTRES | SPEC_PIERCERES;
  if (s & UST_GOLD) w |= SPEC_FIREIMMUNE | SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  const uint64_t blessed = attributeblessings(u.owner);
  // Eligibility is judged by the word gathered so far, items included, so a holy item does count
  // here, unlike in bonus. Moving this test up before the items are merged would lose that.
  if (blessed != 0 && blessingeligible(unr, w)) w |= blessed;
  return w;
}

}  // namespace walked

// Units of every kind the words depend on: items lending each word in any
// slot, the unit's own states, owners with and without blessings (of other
// ids too), templates that take blessings, trolls, and numbers without a
// template or owner.
TEST_F(Unitflags, OneWalkOverTheItemsKeepsEveryWord) {
  const int16_t holy = static_cast<int16_t>(makeitem(1, {}, SPEC_HOLY));
  const int16_t lending = static_cast<int16_t>(makeitem(2, {}, SPEC_STEALTH, UST_GOLD, BONUS_HARDSKIN | BONUS_ETHEREAL));
  const int16_t blessable = static_cast<int16_t>(makeitem(3, {}, 0, UST_TREE | UST_ROOTED, BONUS_BLESSABLE));
  // The three players cover different paths: player 1 has a list but nothing that lends a word,
  // player 2 lends through both words, and player 3 has entries of value 0 next to one that
  // counts.
  bless(1, FX_MORALE, 2);  // blessings, none of them lending a word
  bless(2, FX_WINDGUIDEBLESS, 1);
  bless(2, FX_PIERCERESBLESS, 1);
  bless(3, FX_SLASHRESBLESS, 0);
  bless(3, FX_ACUTESENSESBLESS, 2);
  bless(3, FX_WINDGUIDEBLESS, 0);
  const struct {
    const char *what;
    int16_t items[UNITITEMS];
    uint64_t flags, flags2, spec;
    int32_t owner;
    int32_t ability;  // an ability of the template, 0 none
  } cases[] = {
      {"plain", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 0, 0},
      {"own states", {-1, -1, -1, -1, -1, -1, -1, -1}, UST_GOLD | UST_CURSED, BONUS_FIREIMMUNE | BONUS_INVULNERABLE, SPEC_HUMAN, 0, 0},
      {"other blessings", {-1, -1, -1, -1, -1, -1, -1, -1}, UST_TREE, BONUS_BLESSABLE, 0, 1, 0},
      {"blessed, not eligible", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 2, 0},
      {"blessed, eligible", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, BONUS_BLESSABLE, 0, 2, 0},
      {"blessed, holy template", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, SPEC_HOLY, 2, 0},
      {"blessed, dark blessings", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 3, FX_DARKBLESS},
      {"blessed, blessable template", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 2, FX_BLESSABLE},
      {"a holy item", {-1, -1, -1, -1, -1, -1, -1, holy}, 0, 0, 0, 2, 0},
      {"a blessable item", {blessable, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 3, 0},
      {"lending items", {-1, -1, lending, lending, -1, holy, -1, -1}, UST_CURSED, BONUS_REGENERATES, 0, 2, 0},
      {"a troll's skin", {-1, -1, -1, lending, -1, -1, -1, -1}, 0, 0, 0, 0, FX_TROLL},
      {"a hardened skin of its own", {-1, -1, -1, -1, -1, -1, -1, -1}, 0, BONUS_HARDSKIN, 0, 3, FX_TROLL},
      {"item 0", {0, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0, 2, 0},
      {"nobody's", {holy, -1, -1, -1, -1, -1, -1, -1}, 0, BONUS_BLESSABLE, 0, -1, 0},
  };
  // Item 0 is a real item and only negative numbers mean an empty slot. A walk that took 0 for
  // empty would miss its luck and its shock immunity.
  makeitem(0, {}, SPEC_LUCKY, 0, BONUS_SHOCKIMMUNE);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = plainunit();
    const int32_t m = unittab[u].mnr;
    // The template may be changed only after plainunit, which sets it up anew. That also removes
    // the ability given in the row before.
    montab[m].spec = c.spec;
    if (c.ability) setmonability(m, c.ability, 1);
    unittab[u].owner = static_cast<int16_t>(c.owner);
    unittab[u].flags = c.flags;
    unittab[u].flags2 = c.flags2;
    memcpy(unittab[u].items, c.items, sizeof c.items);
    // The number -1 goes through the same comparisons, so the guards for a missing unit are held
    // against the reference too.
    for (const int32_t unr : {u, -1}) {
      EXPECT_EQ(unitstatusflags(unr), walked::status(unr));
      EXPECT_EQ(unitbonusflags(unr), walked::bonus(unr));
      EXPECT_EQ(unitmonsterflags(unr), walked::attributes(unr));
    }
    // Without a template nothing is lent but the unit's own states.
    unittab[u].mnr = -1;
    EXPECT_EQ(unitstatusflags(u), walked::status(u));
    EXPECT_EQ(unitbonusflags(u), walked::bonus(u));
    EXPECT_EQ(unitmonsterflags(u), walked::attributes(u));
    unittab[u].mnr = static_cast<int16_t>(m);
  }
}

// The attribute word as it was built before the bonus and body tests were
// grouped: every test on its own. The reference the word is held against.
static uint64_t eachtestmonsterflags(int32_t unr) {
  // Unlike walked::attributes this has no guard of its own: the caller must pass a valid unit with
  // a valid template, as the loop below does.
  const unit &u = unittab[unr];
  uint64_t spec = 0, aff = 0, itembonus = 0;
  for (int16_t item : u.items) {
    if (item < 0 || item >= MAXITEMS) continue;
    spec |= itemtab[item].spec;
    aff |= itemtab[item].aff;
    itembonus |= itemtab[item].bonus;
  }
  // The three item words are complete at this point. The template, the unit's bonus bits and its
  // states each take in their share before the tests on them begin.
  uint64_t w = montab[u.mnr].spec | spec;
  const uint64_t bonus = u.flags2 | itembonus;
  if (bonus & BONUS_INVULNERABLE) w |= SPEC_INVUL;
  if (bonus & BONUS_NONMAGINVUL) w |= SPEC_NONMAGINVUL;
  if (bonus & BONUS_FIREIMMUNE) w |= SPEC_FIREIMMUNE;
  if (bonus & BONUS_COLDIMMUNE) w |= SPEC_COLDIMMUNE;
  if (bonus & BONUS_POISONIMMUNE) w |= SPEC_POISONIMMUNE;
  if (bonus & BONUS_SHOCKIMMUNE) w |= SPEC_SHOCKIMMUNE;
  if (bonus & BONUS_ETHEREAL) w |= SPEC_ETHEREAL;
  if (bonus & BONUS_HARDSKIN)
    w |= monability(u.mnr, FX_TROLL) > 0 ? SPEC_NONMAGINVUL : SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  const uint64_t status = u.flags | aff;
  if (status & UST_TREE) w |= SPEC_BLUNTRES | SPEC_PIERCERES;
  if (status & UST_GOLD) w |= SPEC_FIREIMMUNE | SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  // Leaves early for units without an owner or not eligible. Eligibility is tested once, on the
  // word before blessings, so a bit lent by one blessing cannot open the way for another.
  if (u.owner < 0 || u.owner >= MAXPLAYERS || !blessingeligible(unr, w)) return w;
  if (getblessfx(u.owner, FX_PIERCERESBLESS) != 0) w |= SPEC_PIERCERES;
  if (getblessfx(u.owner, FX_SLASHRESBLESS) != 0) w |= SPEC_SLASHRES;
  if (getblessfx(u.owner, FX_ACUTESENSESBLESS) != 0) w |= SPEC_ACUTESENSES;
  return w;
}

TEST_F(Unitflags, EveryTemplateInEveryStateKeepsItsAttributeWord) {
  makeitem(1, {}, SPEC_HOLY, UST_GOLD, BONUS_ETHEREAL);
  makeitem(2, {}, SPEC_STEALTH, 0, BONUS_HARDSKIN);
  // Player 3 alone gets blessings. Owner 2 then stands for a player without them and -1 for
  // nobody, so all three ways through the owner test are taken.
  bless(3, FX_PIERCERESBLESS, 1);
  bless(3, FX_ACUTESENSESBLESS, 2);
  // Each bonus is tried alone, then three together, to catch tests that are right one by one but
  // disturb each other when grouped.
  const uint64_t bonuses[] = {0,
                              BONUS_INVULNERABLE,
                              BONUS_NONMAGINVUL,
                              BONUS_FIREIMMUNE,
                              BONUS_COLDIMMUNE,
                              BONUS_POISONIMMUNE,
                              BONUS_SHOCKIMMUNE,
                              BONUS_ETHEREAL,
                              BONUS_HARDSKIN,
                              BONUS_BLESSABLE,
                              BONUS_REGENERATES,
                              BONUS_INVULNERABLE | BONUS_HARDSKIN | BONUS_COLDIMMUNE};
  const uint64_t statuses[] = {0, UST_TREE, UST_GOLD, UST_TREE | UST_GOLD, UST_CURSED};
  const int32_t u = plainunit();
  // The loops give 3 owners x 3 items x 12 bonuses x 5 states = 540 combinations, each tried on
  // all templates up to monlast. One unit is changed in place throughout, so its table does not
  // fill up.
  for (const int32_t owner : {2, 3, -1})
    for (const int16_t item : {-1, 1, 2}) {
      unittab[u].owner = static_cast<int16_t>(owner);
      unittab[u].items[5] = item;
      for (const uint64_t bonus : bonuses)
        for (const uint64_t status : statuses) {
          unittab[u].flags2 = bonus;
          unittab[u].flags = status;
          for (int32_t m = 0; m <= monlast; m++) {
            unittab[u].mnr = static_cast<int16_t>(m);
            // The attribute word is held against both references, and the other two words against
            // theirs. A plain test with ADD_FAILURE reports the combination only when something
            // differs, which spares building a trace message for every pass.
            if (unitmonsterflags(u) != eachtestmonsterflags(u) || unitmonsterflags(u) != walked::attributes(u) ||
                unitbonusflags(u) != walked::bonus(u) || unitstatusflags(u) != walked::status(u))
              ADD_FAILURE() << "template " << m << " owner " << owner << " item " << item << " bonus " << bonus
                            << " status " << status;
          }
        }
    }
}
