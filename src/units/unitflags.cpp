#include "units/unitflags.h"

#include "classes/players.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"

static bool hastemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// The OR of one word of every item the unit carries.
static uint64_t itemwords(int32_t unr, uint64_t itemdef::*word) {
  if (carriesnoitems(unr)) return 0;
  uint64_t w = 0;
  for (int16_t item : unittab[unr].items)
    if (item >= 0 && item < MAXITEMS) w |= itemtab[item].*word;
  return w;
}

// The three words every item the unit carries lends, ORed in one walk.
struct itemwordset {
  uint64_t spec = 0, aff = 0, bonus = 0;
};

static itemwordset allitemwords(int32_t unr) {
  itemwordset words;
  if (carriesnoitems(unr)) return words;
  for (int16_t item : unittab[unr].items) {
    if (item < 0 || item >= MAXITEMS) continue;
    words.spec |= itemtab[item].spec;
    words.aff |= itemtab[item].aff;
    words.bonus |= itemtab[item].bonus;
  }
  return words;
}

bool blessingeligible(int32_t unr, uint64_t holyword) {
  const unit &u = unittab[unr];
  if ((holyword & SPEC_HOLY) || (u.flags2 & BONUS_BLESSABLE)) return true;
  return monability(u.mnr, FX_DARKBLESS) > 0 || monability(u.mnr, FX_BLESSABLE) >= 1;
}

// The attribute bits the owner's blessings lend the blessed, each for the
// first pair of its id with a value, read in one walk over the owner's list.
static uint64_t attributeblessings(int32_t player) {
  if (player < 0 || player >= MAXPLAYERS) return 0;
  uint64_t bits = 0, seen = 0;
  for (const auto &pair : playertab[player].blessfx) {
    if (pair[0] == 0) break;
    uint64_t bit = 0;
    if (pair[0] == FX_PIERCERESBLESS) bit = SPEC_PIERCERES;
    else if (pair[0] == FX_SLASHRESBLESS) bit = SPEC_SLASHRES;
    else if (pair[0] == FX_ACUTESENSESBLESS) bit = SPEC_ACUTESENSES;
    // Only the first pair of an id counts, as getblessfx reads it.
    if (seen & bit) continue;
    seen |= bit;
    if (pair[1] != 0) bits |= bit;
  }
  return bits;
}

uint64_t fullunitstatusflags(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  return unittab[unr].flags | itemwords(unr, &itemdef::aff);
}

uint64_t fullunitbonusflags(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const unit &u = unittab[unr];
  uint64_t w = u.flags2 | itemwords(unr, &itemdef::bonus);
  // The owner's few blessings are asked before the template's long list.
  if (holdsblessings(u.owner) && getblessfx(u.owner, FX_WINDGUIDEBLESS) != 0 &&
      blessingeligible(unr, montab[u.mnr].spec))
    w |= BONUS_WINDGUIDE;
  return w;
}

uint64_t fullunitmonsterflags(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const unit &u = unittab[unr];
  // The template's attributes and those its items lend, with the bonus and
  // status words built from the same walk over the items. The wind guide of
  // the full bonus word lends no attribute and is not asked.
  const itemwordset items = allitemwords(unr);
  uint64_t w = montab[u.mnr].spec | items.spec;
  const uint64_t bonus = u.flags2 | items.bonus;
  // Bonus states that act as attributes; most units are in none of them.
  if (bonus & ATTRIBUTEBONUSES) {
    if (bonus & BONUS_INVULNERABLE) w |= SPEC_INVUL;
    if (bonus & BONUS_NONMAGINVUL) w |= SPEC_NONMAGINVUL;
    if (bonus & BONUS_FIREIMMUNE) w |= SPEC_FIREIMMUNE;
    if (bonus & BONUS_COLDIMMUNE) w |= SPEC_COLDIMMUNE;
    if (bonus & BONUS_POISONIMMUNE) w |= SPEC_POISONIMMUNE;
    if (bonus & BONUS_SHOCKIMMUNE) w |= SPEC_SHOCKIMMUNE;
    if (bonus & BONUS_ETHEREAL) w |= SPEC_ETHEREAL;
    // A hardened skin: trolls shrug off mundane weapons, others resist blows.
    if (bonus & BONUS_HARDSKIN)
      w |= monability(u.mnr, FX_TROLL) > 0 ? SPEC_NONMAGINVUL : SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  }
  // Bodies of wood or gold.
  const uint64_t status = u.flags | items.aff;
  if (status & (UST_TREE | UST_GOLD)) {
    if (status & UST_TREE) w |= SPEC_BLUNTRES | SPEC_PIERCERES;
    if (status & UST_GOLD) w |= SPEC_FIREIMMUNE | SPEC_BLUNTRES | SPEC_SLASHRES | SPEC_PIERCERES;
  }
  // Blessings; a holy item makes its wearer holy for them.
  if (!holdsblessings(u.owner)) return w;
  const uint64_t blessed = attributeblessings(u.owner);
  if (blessed != 0 && blessingeligible(unr, w)) w |= blessed;
  return w;
}

int32_t hasab482or445(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const int32_t mnr = unittab[unr].mnr;
  return monability(mnr, FX_FUNGUSBODY) > 0 || monability(mnr, FX_FUNGUS) > 0;
}
