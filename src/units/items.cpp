#include "units/items.h"

#include <cstring>
#include <strings.h>

#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/founditems.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"

int32_t itemlast = -1;

void countitems() {
  if (itemtab[0].spr == ITEMEND_SPR) return;
  int32_t end = 1;
  while (end < MAXITEMS && itemtab[end].spr != ITEMEND_SPR) end++;
  itemlast = end - 1;
}

void applyitemspritelabels(const int32_t labels[SPRLABELS]) {
  for (int32_t i = 0; i <= itemlast; i++) {
    int16_t &spr = itemtab[i].spr;
    if (spr < ITEMLABELSTEP) continue;
    // The sum comes from the sprite file: it must name a sprite an item can hold.
    const int64_t resolved = static_cast<int64_t>(labels[spr / ITEMLABELSTEP]) + spr % ITEMLABELSTEP;
    if (resolved < 0 || resolved > INT16_MAX) fatalexit("bad label");
    spr = static_cast<int16_t>(resolved);
  }
}

void resolveitemsprites(const uint8_t *spritefile, int64_t length) {
  if (!spritefile) fatalexit("STBN: null");
  int32_t labels[SPRLABELS] = {};
  // A file of another kind keeps every label 0, like one without labels.
  if (readspritelabels(spritefile, length, labels, "Item sprite label %d = %d\n") < 0)
    for (int32_t &l : labels) l = 0;
  applyitemspritelabels(labels);
}

int32_t itemability(int32_t item, int32_t id, int32_t n) {
  if (item < 0 || id <= 0) return 0;
  fatalif(item >= MAXITEMS, "bad itemnr");
  for (const fxpair &p : itemtab[item].fx) {
    if (p.id == 0) break;
    if (p.id == id && n-- == 0) return p.value;
  }
  return 0;
}

int32_t itemhasab17(int32_t item, int32_t value) {
  fatalif(item < 0 || item >= MAXITEMS, "bad itemnr");
  for (const fxpair &p : itemtab[item].fx) {
    if (p.id == 0) break;
    if (p.id == FX_PATHBOOST && p.value == value) return 1;
  }
  return 0;
}

void setitemability(int32_t item, int32_t id, int32_t value) {
  if (item < 0 || item >= MAXITEMS || id <= 0) return;
  fxpair *fx = itemtab[item].fx;
  for (int32_t i = 0; i < MAXITEMFX; i++) {
    if (fx[i].id == id) {
      fx[i].value = value;
      return;
    }
    if (fx[i].id == 0) {
      fx[i] = {id, value};
      if (i + 1 < MAXITEMFX) fx[i + 1].id = 0;
      return;
    }
  }
}

int32_t itemnamed(const char *name) {
  for (int32_t i = 0; i <= itemlast; i++)
    if (strcasecmp(itemtab[i].name, name) == 0) return i;
  return -1;
}

int32_t itemnr(const char *name) {
  const int32_t i = itemnamed(name);
  if (i < 0) logwarning("*** No item called %s", name);
  return i;
}

// The slot types of the eight slots for each kind of body.
using slotrow = int16_t[UNITITEMS];
constexpr slotrow NOSLOTS = {};
constexpr slotrow WEAPONSLOTS = {IT_WEAPON, IT_NONE, IT_NONE, IT_NONE, IT_NONE, IT_NONE, IT_MISC, IT_MISC};
constexpr slotrow ALLSLOTS = {IT_WEAPON, IT_NONE, IT_HELMET, IT_ARMOR, IT_GLOVES, IT_BOOTS, IT_MISC, IT_MISC};
constexpr slotrow MISCSLOTS = {IT_NONE, IT_NONE, IT_NONE, IT_NONE, IT_NONE, IT_NONE, IT_MISC, IT_MISC};
constexpr int32_t BOOTSLOT = 5;

int16_t slottype(int32_t unr, int32_t slot) {
  if (slot < 0 || slot >= UNITITEMS) return IT_NONE;
  const uint64_t body = unitmonsterflags(unr);
  if (body & SPEC_NOSLOTS) return NOSLOTS[slot];
  if (body & SPEC_WEAPONSLOTS) return WEAPONSLOTS[slot];
  if (body & (SPEC_ALLITEMSLOTS | SPEC_NOBOOTSLOTS))
    return slot == BOOTSLOT && (body & SPEC_NOBOOTSLOTS) ? IT_NONE : ALLSLOTS[slot];
  return MISCSLOTS[slot];
}

static bool validitem(int32_t item) { return item >= 0 && item < MAXITEMS; }

// The first empty slot that takes an item of the type, -1 none.
static int32_t freeslot(int32_t unr, int16_t type) {
  for (int32_t s = 0; s < UNITITEMS; s++)
    if (unittab[unr].items[s] == -1 && slottype(unr, s) == type) return s;
  return -1;
}

int32_t canequipitem(int32_t unr, int32_t item) {
  if (unr < 0 || unr >= MAXUNITS || !validitem(item)) return -1;
  logdebug2("canequipitem %d %s", unr, itemtab[item].name);
  // An eye item needs an eye socket.
  if (itemability(item, FX_EYEITEM, 0) > 0 &&
      (unitability(unr, fxid("noeyes"), FXSUM, nullptr, 0, nullptr) > 0 ||
       unitability(unr, fxid("extraeyes"), FXSUM, nullptr, 0, nullptr) < -1)) {
    logdebug2("  no eye slot");
    return -1;
  }
  // A heart item needs a living body.
  if (itemability(item, FX_HEARTITEM, 0) == 1) {
    const int32_t mnr = unittab[unr].mnr;
    if (mnr < 0 || mnr >= MAXMONSTERS) fatalexit("isll");
    if ((montab[mnr].spec & SPEC_INANIMATE) && unitability(unr, fxid("falselife"), FXSUM, nullptr, 0, nullptr) <= 0) {
      logdebug2("  no hearts for lifeless");
      return -1;
    }
  }
  // The first empty slot of its type, -1 when none is free.
  const int32_t slot = freeslot(unr, itemtab[item].type);
  if (slot >= 0) logdebug2("  can be equipped in slot %d", slot);
  return slot;
}

int32_t giveitem(int32_t unr, int32_t item, int32_t *spill) {
  // Nothing is spilled unless an item has to make room.
  if (spill) *spill = -1;
  if (unr < 0 || unr >= MAXUNITS || item < 0 || item > itemlast) return -1;
  logdebug1("giveitem %d %s", unr, itemtab[item].name);
  unit &u = unittab[unr];
  const int16_t type = itemtab[item].type;
  // An empty slot that takes it.
  int32_t slot = freeslot(unr, type);
  if (slot >= 0) {
    u.items[slot] = static_cast<int16_t>(item);
    logdebug1("  equipped in slot %d", slot);
  } else {
    // Or, when asked, the place of an unbound item of its kind.
    for (int32_t s = 0; spill && s < UNITITEMS && slot < 0; s++) {
      const int32_t old = u.items[s];
      if (old >= 0 && old < MAXITEMS && slottype(unr, s) == type && !(itemtab[old].spec & SPEC_CURSEDITEM)) slot = s;
    }
    if (slot < 0) {
      logdebug1("  giveitem failed because no suitable slot was found");
      return -1;
    }
    *spill = u.items[slot];
    u.items[slot] = static_cast<int16_t>(item);
    logdebug1("  equipped in slot %d, spilled %d", slot, *spill);
  }
  // The item may change how the army moves.
  equipeffects(unr, item);
  resetunitfollowercount(unr);
  return slot;
}

int32_t equipitem(int32_t unr, int32_t item) {
  if (unr < 0) return -1;
  const int32_t slot = giveitem(unr, item, nullptr);
  enforceitems(unr);
  return slot;
}

void giveitembyname(int32_t unr, const char *name) {
  giveitem(unr, itemnr(name), nullptr);
  enforceitems(unr);
}

void enforceitems(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  for (int32_t s = 0; s < UNITITEMS; s++) {
    const int32_t item = u.items[s];
    if (item < 0) continue;
    if (item < MAXITEMS && slottype(unr, s) == itemtab[item].type) continue;
    u.items[s] = -1;
    resetunitfollowercount(unr);
    logdebug1("enforceitems: %s removed from %s", validitem(item) ? itemtab[item].name : "?", unitname(unr));
  }
}

int32_t equipeffects(int32_t unr, int32_t item) {
  if (unr < 0 || unr >= MAXUNITS || !validitem(item)) return 0;
  if (itemability(item, FX_EYEITEM, 0) > 0) {
    addeyestatus(unr, UST_LOSTEYE);
    if (unitability(unr, FX_EYEITEM, FXSUM, nullptr, 0, nullptr) > 1) unittab[unr].flags |= UST_LOSTEYE2;
  }
  const int32_t heart = itemability(item, FX_HEARTITEM, 0);
  if (heart > 0) unittab[unr].flags |= UST_CHESTWOUND;
  return heart;
}

// Does a living unit carry the item.
static bool carried(int32_t item) {
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp <= 0) continue;
    for (int16_t i : unittab[u].items)
      if (i == item) return true;
  }
  return false;
}

int32_t randomitem(int32_t unr, int32_t type, int32_t rarechance, int32_t fxid, int32_t fxval) {
  // One roll decides how rare the item may be.
  const int16_t rarest = rnd(100) < rarechance ? RARITY_UNIQUE : RARITY_COMMON;
  for (int32_t draw = 0; draw < RANDOMITEMDRAWS; draw++) {
    // A random row: a real item of the type, no rarer than the roll allows.
    const int32_t i = itemlast < 1 ? 0 : rnd(itemlast + 1);
    const itemdef &d = itemtab[i];
    if (d.name[0] == 0 || d.rarity > rarest || (type != -1 && type != d.type)) continue;
    // Souls that cannot be bound.
    if (unr >= 0 && itemability(i, FX_SOULBOUND, 0) >= 1) {
      const int32_t mnr = unr < MAXUNITS ? unittab[unr].mnr : -1;
      if (mnr < 0 || mnr >= MAXMONSTERS) fatalexit("isml");
      const monster &t = montab[mnr];
      if (t.mor == MINDLESSMORALE || (t.spec & (SPEC_UNDEAD | SPEC_DEMONIC))) continue;
    }
    // The asked ability value; an item with a put-back chance may go back.
    if (fxid > 0 && itemability(i, fxid, 0) != fxval) continue;
    const int32_t putback = itemability(i, FX_PUTBACK, 0);
    if (putback >= 1 && rnd(100) < putback) continue;
    // A unique item turns up only while no living unit carries it.
    if (d.rarity == RARITY_UNIQUE && carried(i)) continue;
    return i;
  }
  return -1;
}

int32_t giverandomitem(int32_t unr, int32_t chance, int32_t rarechance) {
  if (rnd(100) >= chance) return -1;
  const int32_t item = randomitem(-1, -1, rarechance, 0, 0);
  if (unr == -1) return item;
  const int32_t slot = giveitem(unr, item, nullptr);
  enforceitems(unr);
  return slot;
}

void equiprandomitem(int32_t unr, int32_t type, int32_t chance, int32_t rarechance) {
  if (rnd(100) >= chance) return;
  // A body takes what its slots hold: anything, a weapon or a trinket.
  if (type == -1) {
    const uint64_t body = unitmonsterflags(unr);
    if (!(body & SPEC_ALLITEMSLOTS)) type = (body & SPEC_WEAPONSLOTS) && rnd(100) < 50 ? IT_WEAPON : IT_MISC;
  }
  giveitem(unr, randomitem(unr, type, rarechance, 0, 0), nullptr);
  enforceitems(unr);
}

void addsquareitems(int32_t x, int32_t y, int32_t count, int32_t rarechance) {
  if (x < 0 || y < 0 || x >= MAPW || y >= MAPH) return;
  int16_t *slots = sqitems[x][y];
  for (int32_t k = 0; k < count; k++) {
    const int32_t item = randomitem(-1, -1, rarechance, 0, 0);
    if (item < 0) continue;
    for (int32_t s = 0; s < SQITEMS; s++)
      if (slots[s] == -1) {
        slots[s] = static_cast<int16_t>(item);
        if (s + 1 < SQITEMS) slots[s + 1] = -1;
        break;
      }
  }
}

void removenameditem(int32_t unr, const char *name) {
  if (unr < 0 || unr >= MAXUNITS) return;
  for (int16_t &item : unittab[unr].items)
    if (item >= 1 && item < MAXITEMS && strcasecmp(itemtab[item].name, name) == 0) {
      item = -1;
      return;
    }
}

void removeitem(int32_t unr, int32_t item) {
  if (unr < 0 || unr >= MAXUNITS || item < 0) return;
  for (int16_t &i : unittab[unr].items)
    if (i == item) {
      i = -1;
      resetunitfollowercount(unr);
      return;
    }
}

int32_t nthunititem(int32_t unr, int32_t type, int32_t n) {
  // A battle asks every attacker for its weapon item; most carry nothing.
  if (unr < 0 || unr >= MAXUNITS || carriesnoitems(unr)) return -1;
  for (int32_t s = 0; s < UNITITEMS; s++) {
    const int32_t item = unittab[unr].items[s];
    if (item < 0 || (type != -1 && slottype(unr, s) != type)) continue;
    if (n-- == 0) return item;
  }
  return -1;
}

constexpr int32_t EQUIPTRIES = 100;

int32_t squarecanequip(int32_t player, int32_t item, int32_t x, int32_t y) {
  if (player < 0 || item < 0 || x < 0 || y < 0) return 0;
  // The player's commanders first, then anyone standing there.
  for (int32_t k = 0; k < EQUIPTRIES; k++) {
    const int32_t c = grc(x, y);
    if (c >= 0 && unittab[comtab[c].unr].owner == player && canequipitem(comtab[c].unr, item) >= 0) return 1;
  }
  for (int32_t k = 0; k < EQUIPTRIES; k++) {
    const int32_t u = randomunitonsq(x, y, 0, 0, 0);
    if (u >= 0 && canequipitem(u, item) >= 0) return 1;
  }
  return 0;
}

constexpr int32_t MAXCARRIERS = 10000;

// Does the unit carry an item of exactly that name.
static bool carriesnamed(const unit &u, const char *name) {
  for (int16_t i : u.items)
    if (i >= 0 && i < MAXITEMS && strcmp(itemtab[i].name, name) == 0) return true;
  return false;
}

int32_t randomitemcarrier(int32_t player, int32_t x, int32_t y, const char *name) {
  // On a square the army there must be the player's or an ally's.
  if (x >= 0) {
    if (!onmap(x, y) || squnits[x][y] == 0) return -1;
    const int32_t army = squares[x][y].defender;
    if (player >= 0 && squnits[x][y] > 0 &&
        (player >= MAXPLAYERS || army < 0 || army >= MAXPLAYERS || !sameteam(army, player)))
      return -1;
  }
  // A random living unit of the player (any with -1) on the square (anywhere
  // with x -1) that carries an item of the name.
  static int32_t candidates[MAXCARRIERS];
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast && n < MAXCARRIERS; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || (x >= 0 && (s.x != x || s.y != y)) || (player >= 0 && s.owner != player)) continue;
    if (carriesnamed(s, name)) candidates[n++] = u;
  }
  if (n == 0) return -1;
  return n == 1 ? candidates[0] : candidates[rnd(n)];
}

int32_t dropdeaditems(int32_t x, int32_t y, int32_t mode) {
  if (!onmap(x, y) || squares[x][y].defender < 0) return 0;
  int32_t given = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp >= 1 || s.x != x || s.y != y) continue;
    for (int16_t &item : s.items) {
      if (item < 0) continue;
      const int32_t found = item;
      item = -1;
      given += founditem(x, y, found, 1, mode);
    }
  }
  return given;
}

void dropalldeaditems() {
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 || s.x < 0 || s.y < 0) continue;
    for (int16_t item : s.items)
      if (item >= 0) {
        dropdeaditems(s.x, s.y, 1);
        break;
      }
  }
}
