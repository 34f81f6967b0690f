#include "movement/aiitems.h"

#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"

static constexpr int32_t FX_ITEMARMOR = 19;       // the armour an item gives
static constexpr int32_t FX_ITEMARMORBONUS = 27;  // armour it adds
static constexpr int32_t FX_POISONCLOUD = fxid("poisoncloud");
static constexpr int32_t FX_FIRERESIST = fxid("fireres");
static constexpr int32_t FX_COLDRESIST = fxid("coldres");
static constexpr int32_t FX_SHOCKRESIST = fxid("shockres");
static constexpr int32_t FX_POISONRESIST = fxid("poisonres");
static constexpr int32_t FX_SPELLRANGE = fxid("spellrange");
static constexpr int32_t FX_VARREGEN = fxid("varregen");
static constexpr int32_t FULLRESIST = 100;
static constexpr uint64_t SPEC_SHOOTERBONUS = bit(19);  // an attribute that makes a shooter better

static int32_t unitvalue(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

int32_t itemvalue(int32_t v, int32_t I) {
  if (v < 0 || I < 0) return 0;
  const unit &u = unittab[v];
  const itemdef &item = itemtab[I];
  const int32_t hp = u.hp;
  const bool mindless = isml(v) != 0;
  const monster &m = montab[u.mnr];
  const int32_t armor = m.armor;
  const uint64_t added = item.spec & ~m.spec;

  int32_t value = 10;
  if (added) value = (added & SPEC_CHARMRES) && !mindless ? hp + 60 : 60;
  if (item.bonus) value += 50;

  // Armour, counted by the hit points it protects.
  const int32_t a = itemability(I, FX_ITEMARMOR, 0);
  if (a > 0 && a > armor) value += 10 * hp * (a - armor);
  const int32_t b = itemability(I, FX_ITEMARMORBONUS, 0);
  if (b > 0) value += 10 * hp * b;
  const int32_t regen = itemability(I, FX_VARREGEN, 0);
  if (regen > 0) value += 2 * hp * regen;

  // Resistances the unit does not have in full yet.
  const uint64_t flags = unitmonsterflags(v);
  if (itemability(I, FX_COLDRESIST, 0) > 0 &&
      ((flags & SPEC_COLDIMMUNE) ? FULLRESIST : 0) + unitvalue(v, FX_COLDRESIST) < FULLRESIST)
    value += hp;
  if (itemability(I, FX_FIRERESIST, 0) > 0 && fireres(v) < FULLRESIST) value += hp;
  if (itemability(I, FX_SHOCKRESIST, 0) > 0 &&
      ((flags & SPEC_SHOCKIMMUNE) ? FULLRESIST : 0) + unitvalue(v, FX_SHOCKRESIST) < FULLRESIST)
    value += hp;
  if (itemability(I, FX_POISONRESIST, 0) > 0 &&
      ((flags & SPEC_POISONIMMUNE) ? FULLRESIST : 0) + unitvalue(v, FX_POISONRESIST) < FULLRESIST)
    value += hp;

  // Weapons and clouds for those who fight in front.
  if (m.rank > 0 && itemability(I, FX_POISONCLOUD, 0) > 0) value += 100 * armor + hp;
  if (item.wep >= 1) {
    if (m.rank >= 1) value += 100 * armor + hp;
    else if (m.rank == 0) value += 50 * armor + hp / 2;
  }

  // Spells and magic for casters.
  const bool caster = iru(v) != 0;
  if (item.combatspell == 1) {
    if (caster) value -= 10 * pathlevel(v, -1);
    value += hp / 2 + 3 * armor;
  }
  if (caster) {
    value += 50 * itemability(I, FX_SPELLRANGE, 0) + 10000 * itemability(I, FX_MAGICBOOST, 0);
    if (basepathlevel(v, itemability(I, FX_SPELLPATHBOOST, 0)) > 0) value += 10000;
    if (added & SPEC_BERSERKER) value -= 25;
    if (added & SPEC_SHOOTERBONUS) value += 25;
  }
  return value;
}

// Hands on the first item of h that another unit of the square values more;
// true when one went.
static bool handon(int32_t p, int32_t x, int32_t y, int32_t h) {
  for (int32_t k = 0; k < UNITITEMS; k++) {
    const int32_t I = unittab[h].items[k];
    if (I < 0 || (itemtab[I].spec & SPEC_CURSEDITEM)) continue;
    // A second copy is worth little to a unit that wears the first.
    int32_t bestvalue = k > 0 && unittab[h].items[k - 1] == I ? 1 : itemvalue(h, I);
    int32_t best = h;
    for (int32_t w = sqwalkfirst(x, y); w >= 0; w = sqwalknext(w, x, y)) {
      if (w == h || unittab[w].owner != p || canequipitem(w, I) < 0) continue;
      const int32_t value = itemvalue(w, I);
      if (value > bestvalue) {
        bestvalue = value;
        best = w;
      }
    }
    if (best == h) continue;
    logdebug1("ai: redistributing %s from %s to %s\n", itemtab[I].name, fullunitname(h), fullunitname(best));
    removeitem(h, I);
    giveitem(best, I, nullptr);
    enforceitems(best);
    return true;
  }
  return false;
}

void redistributeitems(int32_t p) {
  // Items change hands, units stay where they are: the running square index
  // finds each square's units.
  startliveindex();
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < scanwidth; x++) {
      if (squnits[x][y] < 2 || squares[x][y].defender != p || rnd(100) >= REDISTRIBUTECHANCE) continue;
      logdebug2("ai: redistributing at %d,%d\n", x, y);
      for (int32_t h = sqwalkfirst(x, y); h >= 0; h = sqwalknext(h, x, y))
        if (unittab[h].owner == p) handon(p, x, y, h);
    }
  stopliveindex();
}
