// The derived flag words of a unit: its status bits, its second status word
// and its attribute word, built on every call from the unit, its template,
// its items and its owner's blessings.
#pragma once
#include <cstdint>

#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"

// The bonus states that lend attributes.
constexpr uint64_t ATTRIBUTEBONUSES = BONUS_INVULNERABLE | BONUS_NONMAGINVUL | BONUS_FIREIMMUNE | BONUS_COLDIMMUNE |
                                      BONUS_POISONIMMUNE | BONUS_SHOCKIMMUNE | BONUS_ETHEREAL | BONUS_HARDSKIN;

// The words of every unit, also of one that carries something, has no
// template or an owner with blessings.
uint64_t fullunitstatusflags(int32_t unr);
uint64_t fullunitbonusflags(int32_t unr);
uint64_t fullunitmonsterflags(int32_t unr);

// Battles ask the three words of every unit many times a round. Most units
// carry nothing and their owner holds no blessing, and then the unit's own
// words and its template's are the whole answer; that answer is read here,
// where the call costs more than it.

// unit.flags with the status bits the unit's items force on it.
inline uint64_t unitstatusflags(int32_t unr) {
  if (unr >= 0 && unr < MAXUNITS && carriesnoitems(unr)) return unittab[unr].flags;
  return fullunitstatusflags(unr);
}
// unit.flags2 with the items' bonus bits and the blessing's wind guide.
inline uint64_t unitbonusflags(int32_t unr) {
  if (unr >= 0 && unr < MAXUNITS) {
    const unit &u = unittab[unr];
    if (u.mnr >= 0 && u.mnr < MAXMONSTERS && carriesnoitems(unr) && !holdsblessings(u.owner)) return u.flags2;
  }
  return fullunitbonusflags(unr);
}
// The attribute word: template, items, bonus states, status and blessings.
// Bonus states that lend attributes and bodies of wood or gold are rare and
// are left to the full word.
inline uint64_t unitmonsterflags(int32_t unr) {
  if (unr >= 0 && unr < MAXUNITS) {
    const unit &u = unittab[unr];
    if (u.mnr >= 0 && u.mnr < MAXMONSTERS && !(u.flags2 & ATTRIBUTEBONUSES) && !(u.flags & (UST_TREE | UST_GOLD)) &&
        carriesnoitems(unr) && !holdsblessings(u.owner))
      return montab[u.mnr].spec;
  }
  return fullunitmonsterflags(unr);
}
// 1 when the template counts as a fungus being (ability 482, else `fungus`).
int32_t hasab482or445(int32_t unr);
// Do the owner's blessings reach the unit; holyword is the attribute word
// whose holy bit counts.
bool blessingeligible(int32_t unr, uint64_t holyword);
