#include "battle/roundactions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/doattack.h"
#include "battle/fightloop.h"
#include "battle/flyweapons.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "battle/joinfight.h"
#include "battle/targeting.h"
#include "battle/turneffects.h"
#include "battle/weapon.h"
#include "battle/weaponattack.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

constexpr uint64_t SPEC_QUICKCASTER = bit(19);  // quick to cast, slow to close in
constexpr uint64_t SPEC_FRIGHTENING = bit(29);
constexpr uint64_t BONUS_GONEBERSERK = 0x8000;
constexpr uint64_t WSPEC_ONESHOT = wspecbit("oneshot");
constexpr uint64_t SPEC_NEEDSFALSELIFE = bit(45);
constexpr int32_t FX_FEAR = fxid("fear");
constexpr int32_t FX_RELEASESPELL = fxid("releasespell");
constexpr int32_t FX_RELEASEPHANT = fxid("releasephant");
constexpr int32_t FX_COMBUSTION = fxid("combustionaura");
constexpr int32_t FX_CONFUSION = fxid("confusionaura");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_AWAKENTREES = fxid("awakentrees");
constexpr int32_t FX_AWAKENFUNGUS = fxid("awakenfungus");
constexpr uint64_t AURABITS = fxbit(FX_COMBUSTION) | fxbit(FX_CONFUSION) | fxbit(FX_AWAKENTREES) | fxbit(FX_AWAKENFUNGUS);
constexpr int32_t TREEWAKECAP = 150;  // hit points beyond this do not make a tree harder to wake
constexpr int32_t HPCAP = 32000;
constexpr int32_t MINDLESS = 99;
constexpr int32_t TERRAINOWNER = 31;
constexpr int32_t WPN_ALWAYSUSABLE = 5;  // usable even while zapping
constexpr int32_t PREBATTLEROUND = FIRSTROUND;
constexpr int32_t SIEGEROUND = FIRSTROUND + 1;

int32_t abil(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

bool hasmonster(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// Two owners of one side: the same player slot or teammates.
bool sameowner(int32_t a, int32_t b) {
  if (a == b) return a >= 0 && a < MAXPLAYERS;
  return a >= 0 && a < MAXPLAYERS && b >= 0 && b < MAXPLAYERS && sameteam(a, b);
}

bool defenderside(int32_t owner) { return owner == batdef || sameowner(owner, batdef); }

bool validweapon(int32_t w) { return w >= 0 && w < MAXWEAPONS; }

void escape(int32_t u) {
  if (batsteps.statusescape) batsteps.statusescape(u);
}

void release(int32_t u) {
  if (batsteps.statusrelease) batsteps.statusrelease(u);
}

// The unit's extra ability value, -1 when it has none.
int32_t extraability(int32_t u, int32_t id, int32_t *&slot) {
  unit &un = unittab[u];
  for (int32_t k = 0; k < MAXUFX; k++)
    if (un.ufx[k] == id) {
      slot = &un.ufxval[k];
      return un.ufxval[k];
    }
  slot = nullptr;
  return -1;
}

// Is k one of the values.
template <int32_t... values>
bool in(int32_t k) {
  return ((k == values) || ...);
}

bool rangedreachkind(int32_t k) { return in<2, 3, 5, 6, 7, 11, 14, 15, 18, 19, 21, 22>(k); }

// The chance a value below percent of one draw gives.
bool chance(int32_t percent) { return rnd(100) < percent; }

// A release unit's readiness: -1 it may not attack, else 1.
int32_t releaseready(int32_t u) {
  int32_t *charges = nullptr;
  const int32_t left = extraability(u, FX_CHARGES, charges);
  if (abil(u, FX_RELEASESPELL) >= 1) {
    if (left < 1) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s has no charges left", fullunitname(u));
      return -1;
    }
    if (!hasmonster(u)) fatalexit("umr");
    int32_t reach = 0;
    for (int32_t s = 0; s < MAXMONATTACKS; s++) {
      int32_t k, w;
      int64_t v;
      unitattack(u, s, k, w, v);
      if (k <= 0 || w < 0) break;
      if (rangedreachkind(k) && validweapon(w)) reach = std::max(reach, weapontab[w].range + rangebonus(u, k, w));
    }
    int32_t col, row, dist = FAR, target = -1;
    findbatunit(u, col, row);
    for (int32_t ring = 1; ring < batwidth && target < 0; ring++) target = nearestinring(u, col, row, dist, ring, 1);
    if (target < 0 || int64_t{reach} * (reach + 1) < batdist(u, target)) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s is out of range", fullunitname(u));
      return -1;
    }
  }
  if (abil(u, FX_RELEASEPHANT) >= 1 && left < 1) {
    battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s has no charges left", fullunitname(u));
    return -1;
  }
  return 1;
}

// A plant of the battleground turned into a creature of the awakener's side:
// it keeps its damage, lives for this battle only and joins the fight where
// it stood.
void awaken(int32_t a, int32_t u, int32_t mnr) {
  unit &un = unittab[u];
  int32_t col, row;
  findbatsquare(u, col, row);
  const int32_t before = getmaxhp(u);
  setunitmnr(un, mnr);
  un.hp = static_cast<int16_t>(std::clamp(getmaxhp(u) + (un.hp - before), 1, HPCAP));
  un.owner = unittab[a].owner;
  un.flags |= UST_TEMPORARY;
  removefrombattlefield(u);
  putintofight(u, col, row, STAND_RETURN);
}

bool plant(int32_t u) { return hasmonster(u) && unittab[u].owner == TERRAINOWNER; }

// A tree or bush wakes unless it is too sturdy for the draw.
void awakentree(int32_t a, int32_t u) {
  if (!plant(u)) return;
  const int32_t m = animatetree(u);
  if (m < 0) return;
  if (rnd(200) > std::min(TREEWAKECAP, static_cast<int32_t>(montab[unittab[u].mnr].hp))) awaken(a, u, m);
}

// A fungus always wakes.
void awakenfungus(int32_t a, int32_t u) {
  if (!plant(u)) return;
  const int32_t m = animatemushroom(u);
  if (m >= 0) awaken(a, u, m);
}

// Units a summoning item brings into the fight, one " & "-separated part of
// its population string: a count, "*" and a template name, or a name alone.
void summonpart(int32_t u, const itemdef &it, const char *part, int32_t col, int32_t row) {
  char form[ITEMTEXT_SIZE] = "";
  const char *name = part;
  const char *star = strchr(part, '*');
  int32_t count = 1, dice = 0, sides = 0, add = 1;
  if (star) {
    snprintf(form, sizeof form, "%.*s", static_cast<int>(star - part), part);
    name = star + 1;
    count = summoncount(form, dice, sides, add);
  }
  const int32_t owner = unittab[u].owner;
  logdebug1("fightpopstr %d*%d+%d '%s' '%s', player %d, coord %d,%d\n", dice, sides, add, form, name, owner, col,
            row);
  const int32_t m = indexedmn2n(name, 0);
  if (m < 0) return;
  // The summoned appear in front of the summoner, towards the enemy.
  const int32_t ahead = owner == batatt || sameowner(owner, batatt) ? 1 : -1;
  for (int32_t i = 0; i < count; i++) {
    const int32_t n = newunit(batx, baty, owner, FOL_NONE, m);
    if (n < 0) break;
    unittab[n].flags |= UST_TEMPORARY;
    const int32_t c = col + ahead * (1 + rnd(3));
    const int32_t r = row + rnd(3) - 1;
    putintofight(n, c, r, STAND_NEW);
  }
  battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s summons %d units", it.name, count);
  playfx(SMP_ITEMSUMMON, 0);
  if (batsteps.display) batsteps.display(batpace);
}

void itemsummons(int32_t u, const itemdef &it) {
  logdebug1("itemautoeffect for %s (%d*%s)\n", unitname(u), it.combatsum, it.sumname);
  int32_t col, row;
  if (!findbatunit(u, col, row) || it.sumname[0] == 0) return;
  char parts[ITEMTEXT_SIZE];
  snprintf(parts, sizeof parts, "%s", it.sumname);
  for (char *p = parts; p;) {
    char *next = strstr(p, " & ");
    if (next) {
      *next = 0;
      next += 3;
    }
    summonpart(u, it, p, col, row);
    p = next;
  }
}

// What a unit's items do by themselves this round: summon creatures and cast
// their spells.
bool itemeffects(int32_t u) {
  if (carriesnoitems(u)) return false;
  bool acted = false;
  for (int32_t i = 0; i < UNITITEMS; i++) {
    const int32_t item = unittab[u].items[i];
    if (item < 0 || item >= MAXITEMS) continue;
    const itemdef &it = itemtab[item];
    if ((it.combatsum < 0 && batround == 0) || (it.combatsum >= 1 && batround >= 0)) {
      itemsummons(u, it);
      acted = true;
    }
    const bool cast = (it.combatspell == -1 && batround == 0) || (it.combatspell == 2 && batround >= 0);
    if (!cast) continue;
    const int32_t s = spellbyname(it.spellname);
    if (s < 0) {
      logdebug1("*** No spell called %s\n", it.spellname);
      logwarning("*** iae: no spell called %s (%s)\n", it.spellname, it.name);
      continue;
    }
    logdebug1("itemautospell spl %s\n", it.spellname);
    doattack(u, -1, s);
    acted = true;
  }
  return acted;
}

// The anchors that action planning takes for enemies of an owner, one bit
// per row for each column, taken once for each owner a pass asks for: from
// the rows the index files by owner while it does, else from the grid. They
// hold while no unit moves, joins, leaves or changes sides: action planning
// itself does none of that, but the items it sets off may, and then it
// takes the rows afresh.
struct enemyrowskept {
  bool on = false;
  uint32_t stamp = 0;
  uint32_t takenat[MAXPLAYERS] = {};
  uint32_t rows[MAXPLAYERS][MAXBATWIDTH];

  void renew() {
    if (++stamp == 0) {
      std::fill(takenat, takenat + MAXPLAYERS, 0);
      stamp = 1;
    }
  }

  // The rows of the enemies of a player slot's units: anchors of no owner
  // on its side.
  const uint32_t *of(int32_t owner) {
    uint32_t *enemies = rows[owner];
    if (takenat[owner] == stamp) return enemies;
    takenat[owner] = stamp;
    if (batownersfiled()) {
      // Every anchor but those filed under the slots of the owner's side:
      // an owner outside the slots is nobody's ally. The teams are read as
      // they are now.
      const uint32_t *friends[MAXPLAYERS];
      int32_t nfriends = 0;
      for (uint64_t met = batownersmet & ((uint64_t{1} << MAXPLAYERS) - 1); met != 0; met &= met - 1) {
        const int32_t p = std::countr_zero(met);
        if (sameteam(p, owner)) friends[nfriends++] = batownerrows[p];
      }
      for (int32_t c = 0; c < batwidth; c++) {
        uint32_t m = batunitrows(c);
        for (int32_t k = 0; k < nfriends; k++) m &= ~friends[k][c];
        enemies[c] = m;
      }
      return enemies;
    }
    for (int32_t c = 0; c < batwidth; c++) {
      uint32_t m = 0;
      for (uint32_t anchors = batunitrows(c); anchors != 0; anchors &= anchors - 1) {
        const int32_t r = std::countr_zero(anchors);
        const int32_t v = battlefield[c * BATROWS + r].unit;
        if (v >= 0 && !onsideof(v, owner)) m |= 1u << r;
      }
      enemies[c] = m;
    }
    return enemies;
  }
};
enemyrowskept enemyrows;

void planslots(int32_t u, int32_t dist, bool closecombat, bool zapping, bool releaser) {
  uint8_t *b = batbytes(u);
  slotplan p{};
  p.cls = -1;
  p.dist = dist;
  p.closecombat = closecombat;
  p.berserk = (unittab[u].flags2 & BONUS_GONEBERSERK) != 0;
  p.zapping = zapping;
  p.attackerside = unittab[u].owner == batatt || sameowner(unittab[u].owner, batatt);
  p.prepared = -1;
  // The slots up to the first without an attack, read once for both walks
  // below: planning changes neither the unit's template nor its items.
  int32_t kinds[MAXMONATTACKS], weapons[MAXMONATTACKS];
  const int32_t slots = attackslots(u, kinds, weapons);
  for (int32_t s = 0; s < slots && p.prepared < 0; s++)
    if (kinds[s] == 15 && getreload(u, s) >= PREPAREDSPELL) p.prepared = s;
  const bool quick = (unitmonsterflags(u) & SPEC_QUICKCASTER) != 0;
  bool charged = false;
  for (int32_t s = 0; s < slots; s++) {
    p.kind = kinds[s];
    p.weapon = weapons[s];
    p.slot = s;
    const int32_t c = slotcode(p);
    const bool spell = isspellkind(p.kind);
    bool usable = c > 0;
    if (usable && !spell && validweapon(p.weapon) && (weapontab[p.weapon].wspec & WSPEC_ONESHOT) &&
        getreload(u, s) > 0)
      usable = false;
    p.prevusable = usable;
    p.prevkind = p.kind;
    if (!usable) continue;
    int32_t init;
    if (zapping) {
      init = INIT_ZAP;
    } else {
      init = (!spell || p.kind == 8) ? (validweapon(p.weapon) ? weapontab[p.weapon].init : 0)
                                     : (quick ? SPELLINIT_FAST : 1);
      init = std::clamp(init, 0, MAXINIT);
    }
    b[BATINITIATIVE + s] = static_cast<uint8_t>(init);
    if (p.cls < 0) p.cls = slotclass(p.kind);
    if (in<15, 22, 23>(p.kind)) p.singlefound = true;
    if (releaser && !charged) {
      int32_t *charges = nullptr;
      extraability(u, FX_CHARGES, charges);
      if (charges) (*charges)--;
      charged = true;
    }
  }
}

void planunit(int32_t u) {
  uint8_t *b = batbytes(u);
  memset(b + BATINITIATIVE, 0xff, MAXMONATTACKS);
  b[BATZAPMARK] = 0;
  unit &un = unittab[u];
  if (un.flags & (UST_SKIPROUND | UST_PANICKED)) return;
  if (un.hp < 1) {
    battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s is dead", fullunitname(u));
    return;
  }
  const int32_t dist = planningdist(u);
  const bool adjacent = dist < ADJACENTDIST;
  bool closecombat = false, zapping = false;
  if (adjacent) {
    closecombat = chance((unitmonsterflags(u) & SPEC_QUICKCASTER) ? 45 : 75);
  } else if (batround >= SIEGEROUND) {
    const int32_t s = guis(u);
    if (s >= 0 && spelluseful(u, s, -1)) {
      zapping = true;
      if (hasrangeatleast(u, 1, 1) && !chance(50)) zapping = false;
      if (zapping) {
        const int32_t level = pathlevel(u, -1);
        if (level >= 2) zapping = rnd(5) < level;
      }
      if (zapping) b[BATZAPMARK] = 1;
    }
  }
  // What the items did may have moved, brought or turned any unit.
  if (itemeffects(u) && enemyrows.on) keepplanrows();
  bool releaser = false;
  // Nearly no unit releases anything, which its template tells.
  constexpr uint64_t releasebits = fxbit(FX_RELEASESPELL) | fxbit(FX_RELEASEPHANT);
  if ((unitabilitybits(u) & releasebits) && (abil(u, FX_RELEASESPELL) >= 1 || abil(u, FX_RELEASEPHANT) >= 1)) {
    if (releaseready(u) < 0) return;
    // A spell releaser spends a charge on the attack it plans; a phantasm
    // releaser's weapon takes its own when it sets the phantasms free.
    releaser = abil(u, FX_RELEASESPELL) >= 1;
  }
  planslots(u, dist, closecombat, zapping, releaser);
}

}  // namespace

int32_t attackslots(int32_t u, int32_t *kinds, int32_t *weapons) {
  int32_t slots = 0;
  // A unit that carries nothing wields no weapon item: its template's
  // slots are unitattack's answers, read in one walk.
  if (hasmonster(u) && carriesnoitems(u)) {
    const monster &t = montab[unittab[u].mnr];
    for (; slots < MAXMONATTACKS; slots++) {
      kinds[slots] = static_cast<int32_t>(t.weapons[slots].kind);
      weapons[slots] = static_cast<int32_t>(t.weapons[slots].wnr);
      if (kinds[slots] <= 0 || weapons[slots] < 0) break;
    }
    return slots;
  }
  for (; slots < MAXMONATTACKS; slots++) {
    int64_t v;
    unitattack(u, slots, kinds[slots], weapons[slots], v);
    if (kinds[slots] <= 0 || weapons[slots] < 0) break;
  }
  return slots;
}

// The gap between two spans of cells, 0 where they overlap.
static int32_t gapbetween(int32_t lo, int32_t hi, int32_t vlo, int32_t vhi) {
  return std::max({0, vlo - hi, lo - vhi});
}

void keepplanrows() {
  enemyrows.on = true;
  enemyrows.renew();
}

void dropplanrows() { enemyrows.on = false; }

int32_t planningdist(int32_t u) {
  int32_t x, y;
  if (!findbatsquare(u, x, y)) return FAR;
  const int32_t w = unitwidth(u), h = unitheight(u);
  // Most units have no enemy anchored that near and are done with a look at
  // the anchors around them: every enemy lies farther than the rings reach.
  const int32_t reach = PLANRINGS + MAXBATFOOTPRINT - 1;
  const int32_t r0 = std::max(0, y - reach), r1 = std::min(BATROWS - 1, y + h - 1 + PLANRINGS);
  const int32_t c0 = std::max(0, x - reach), c1 = std::min(batwidth - 1, x + w - 1 + PLANRINGS);
  const uint32_t span = r0 > r1 ? 0 : (2u << r1) - (1u << r0);
  // The look ends at the first enemy in the first ring; an enemy no nearer
  // than the second ring leaves the first ring empty, which then need not
  // be searched. Units of the unit's own owner are its allies.
  const int32_t owner = unittab[u].owner;
  const bool ownerside = owner >= 0 && owner < MAXPLAYERS;
  int32_t nearest = PLANRINGS + 1;
  const auto near = [&](int32_t v, int32_t c, int32_t r) {
    nearest = std::min(nearest, std::max(gapbetween(x, x + w - 1, c, c + unitwidth(v) - 1),
                                         gapbetween(y, y + h - 1, r, r + unitheight(v) - 1)));
  };
  if (enemyrows.on && ownerside) {
    // A unit of a player slot is on its own side, so the enemies' rows
    // never hold the unit itself.
    const uint32_t *enemies = enemyrows.of(owner);
    for (int32_t c = c0; c <= c1 && nearest > 1; c++)
      for (uint32_t rows = enemies[c] & span; rows != 0 && nearest > 1; rows &= rows - 1) {
        const int32_t r = std::countr_zero(rows);
        near(battlefield[c * BATROWS + r].unit, c, r);
      }
  } else {
    for (int32_t c = c0; c <= c1 && nearest > 1; c++)
      for (uint32_t rows = batunitrows(c) & span; rows != 0 && nearest > 1; rows &= rows - 1) {
        const int32_t r = std::countr_zero(rows);
        const int32_t v = battlefield[c * BATROWS + r].unit;
        if (v < 0 || v == u || (ownerside && unittab[v].owner == owner) || allied(u, v)) continue;
        near(v, c, r);
      }
  }
  if (nearest > PLANRINGS) return FAR;
  // The rings outward, as nearestenemy searches them: no ring nearer than
  // the one it starts from holds an enemy.
  int32_t dist = FAR;
  for (int32_t ring = std::max(1, nearest); ring <= PLANRINGS; ring++)
    if (nearestinring(u, x, y, dist, ring, 1) >= 0) return dist;
  // An enemy that near yet met in no ring lies under another footprint:
  // the whole search decides.
  nearestenemy(u, dist);
  return dist;
}

int32_t summoncount(const char *form, int32_t &dice, int32_t &sides, int32_t &add) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const size_t len = strlen(form);
  dice = sides = 0;
  add = 1;
  if (len == 1 && form[0] == 'c') {
    add = COMMANDERCOUNT;
    return add;
  }
  if (len == 1 || len == 2) {
    add = atoi(form);
    return add;
  }
  const bool rolled = len >= 3 && digit(form[0]) && form[1] == 'd' && digit(form[2]);
  if (rolled && (len == 3 || (len == 4 && digit(form[3])) ||
                 (len == 5 && (form[3] == '+' || form[3] == '-') && digit(form[4])))) {
    dice = form[0] - '0';
    sides = len == 4 ? atoi(form + 2) : form[2] - '0';
    if (len == 5) add = form[3] == '+' ? form[4] - '0' : '0' - form[4];
    return rolldiceopenhalf(sides, dice) + add;
  }
  logwarning("***** unknown noa: %s\n", form);
  return 1;
}

int32_t slotclass(int32_t kind) {
  if (kind == 1 || kind == 23) return 0;
  if (kind == 2 || kind == 7 || kind == 11) return 1;
  if (kind == 3 || kind == 14) return 2;
  if (kind == 8) return 3;
  return -1;
}

int32_t slotcode(const slotplan &p) {
  const int32_t k = p.kind;
  const bool adjacent = p.dist < ADJACENTDIST;
  int32_t c = p.prevusable && in<17, 18, 19, 21>(p.prevkind) ? -19 : 1;
  // Melee weapons wait for an enemy within reach.
  if (in<1, 4, 8>(k) && p.dist > 2 && (p.dist > 4 || !validweapon(p.weapon) || weapontab[p.weapon].range < 2))
    c = -1;
  // A unit keeps to the way of fighting of its first usable slot.
  if (k == 1 && in<1, 2, 3>(p.cls)) c = -2;
  if (k == 8 && in<0, 1, 2>(p.cls)) c = -7;
  if (in<2, 7, 11>(k) && in<0, 2, 3>(p.cls)) c = -3;
  if (k == 2 && adjacent) c = -6;
  if (in<2, 3, 14, 15>(k) && p.berserk) c = -20;
  if (k == 7 && adjacent && !chance(26)) c = -4;
  if (in<11, 22>(k) && adjacent && !chance(51)) c = -4;
  if (k == 3 && in<0, 1, 3>(p.cls)) c = -5;
  if (in<3, 14, 15>(k) && adjacent && p.closecombat) c = -9;
  // Weapons of the rounds before the battle.
  if (k == 10 && batround >= SIEGEROUND) c = -10;
  if (k == 12 && batround >= SIEGEROUND) c = -11;
  if (k == 13 && (batround == PREBATTLEROUND || batround >= 0)) c = -13;
  if (k == 13 && !batsiege) c = -14;
  // Slots used only now and then.
  if (in<14, 17, 21>(k) && chance(50)) c = -16;
  if (k == 15 && p.slot == 0 && p.prepared != 0 && chance(50)) c = -17;
  if (in<18, 19>(k) && adjacent && chance(50)) c = -16;
  if (in<15, 22, 23>(k) && p.slot != p.prepared && (p.prepared >= 0 || p.singlefound)) c = -18;
  // The rounds before the battle: siege weapons, then the pre-battle strikes.
  if (batround >= SIEGEROUND && batround <= -1 && k != 13) c = -15;
  if (batround == PREBATTLEROUND) {
    c = (k == 10 || k == 12) ? 1 : -10;
    if (k == 12 && !p.attackerside) c = -12;
    if (k == 12 && batindoors) c = -19;
  }
  if (p.zapping && k != 4 && k != 6 && p.weapon != WPN_ALWAYSUSABLE) c = -21;
  return c;
}

namespace {

// The templates that summoning spells bring, looked up by name once per
// initiative phase: a phase asks the use of the same few spells for target
// after target, and nothing in a battle writes the template table, so a name
// found once in a phase stands for the rest of it. A name not found is looked
// up again each time, which warns as before. Outside the phases every ask
// looks the name up.
struct summonpass {
  bool open = false;
  uint32_t pass = 0;
  uint32_t seen[MAXWEAPONS] = {};
  int32_t mon[MAXWEAPONS] = {};

  void begin() {
    if (++pass == 0) {
      std::fill(seen, seen + MAXWEAPONS, 0);
      pass = 1;
    }
    open = true;
  }
  void end() { open = false; }

  int32_t of(int32_t wnr, const char *name) {
    if (open && seen[wnr] == pass) return mon[wnr];
    const int32_t m = indexedmn2n(name, 0);
    if (open && m >= 0) {
      seen[wnr] = pass;
      mon[wnr] = m;
    }
    return m;
  }
};
summonpass summons;

}  // namespace

int32_t spelluseful(int32_t unr, int32_t spell, int32_t target) {
  if (spell < 0 || spell >= MAXSPELLS) return 0;
  const spelldef &s = spelltab[spell];
  if ((s.spec & SPELL_NOTATSEA) && batsea) return 0;
  if ((s.spec & SPELL_NOTUNDERGROUND) && batcaveplane) return 0;
  if (!validweapon(s.wnr)) return 0;
  const weapon &w = weapontab[s.wnr];
  if (w.dmgtype == DT_SUMMON) {
    const int32_t m = strlen(w.name) > SUMMONNAMEAT ? summons.of(s.wnr, w.name + SUMMONNAMEAT) : -1;
    if (m < 0 || m >= MAXMONSTERS) return 1;
    if (battlesummons[m] < 0) {
      logdebug1("spell '%s' not useful, out of monsters (%d=%d)\n", w.name, m, battlesummons[m]);
      return 0;
    }
    return 1;
  }
  return weaponuseful(unr, 3, s.wnr, s.aiflags, target);
}

namespace {

// How frightening a unit is, taken once per morale pass: the pass only ever
// panics or frightens units, which changes neither their fear abilities nor
// their attributes.
struct fearpass {
  uint32_t pass = 0;
  uint32_t seen[MAXUNITS] = {};
  int32_t value[MAXUNITS] = {};

  int32_t of(int32_t v) {
    if (seen[v] != pass) {
      seen[v] = pass;
      // Most units have no fear ability, which their template tells.
      int32_t f = (unitabilitybits(v) & fxbit(FX_FEAR)) ? abil(v, FX_FEAR) : 0;
      if (f == 0) f = (unitmonsterflags(v) & SPEC_FRIGHTENING) ? 1 : 0;
      value[v] = f;
    }
    return value[v];
  }
};
fearpass fears;

// The cells that could frighten a unit near them (a unit with fear, a wall
// of torment's second line), one bit per row for each column, marked before
// a morale pass: the other cells add no threat, so a unit's look over the
// cells around it visits only the marked ones, and a unit with none in
// reach feels no threat and draws nothing. The pass moves nobody and
// changes no fear, so the marks hold through it.
struct frightcells {
  uint32_t rows[MAXBATWIDTH];
  // The marked rows of the columns within morale's reach of each column:
  // a unit there with none of them in its rows' reach feels no threat.
  uint32_t nearby[MAXBATWIDTH];
  bool any;

  void mark() {
    any = false;
    for (int32_t c = 0; c < batwidth; c++) {
      uint32_t m = 0;
      for (int32_t r = 0; r < BATROWS; r++) {
        const batsquare &sq = battlefield[c * BATROWS + r];
        if ((sq.flags & BSQ_TORMENT2) || (sq.unit >= 0 && fears.of(sq.unit) != 0)) m |= 1u << r;
      }
      rows[c] = m;
      any |= m != 0;
    }
    if (!any) return;
    for (int32_t c = 0; c < batwidth; c++) {
      uint32_t m = 0;
      const int32_t cc1 = std::min(batwidth - 1, c + MORALEREACH);
      for (int32_t cc = std::max(0, c - MORALEREACH); cc <= cc1; cc++) m |= rows[cc];
      nearby[c] = m;
    }
  }

  // The marked cells that can frighten a unit of a player slot: for its
  // side no unit of its own side frightens, and for the defenders' side no
  // wall of torment. Taken once per morale pass for each owner it asks for.
  uint32_t takenat[MAXPLAYERS] = {};
  uint32_t against[MAXPLAYERS][MAXBATWIDTH];

  const uint32_t *of(int32_t owner, uint32_t pass) {
    uint32_t *cells = against[owner];
    if (takenat[owner] == pass) return cells;
    takenat[owner] = pass;
    const bool defender = defenderside(owner);
    for (int32_t c = 0; c < batwidth; c++) {
      uint32_t m = 0;
      for (uint32_t marked = rows[c]; marked != 0; marked &= marked - 1) {
        const int32_t r = std::countr_zero(marked);
        const batsquare &sq = battlefield[c * BATROWS + r];
        const bool threatens = (sq.flags & BSQ_TORMENT2) ? !defender
                                                          : sq.unit >= 0 && !sameowner(unittab[sq.unit].owner, owner);
        if (threatens) m |= 1u << r;
      }
      cells[c] = m;
    }
    return cells;
  }
};
static_assert(BATROWS <= 32);
frightcells frights;

}  // namespace

void battlemorale() {
  if (++fears.pass == 0) {
    std::fill(fears.seen, fears.seen + MAXUNITS, 0);
    std::fill(frights.takenat, frights.takenat + MAXPLAYERS, 0);
    fears.pass = 1;
  }
  frights.mark();
  // Nothing on the field frightens anyone: no unit draws.
  if (!frights.any) return;
  static int32_t anchors[MAXBATWIDTH * BATROWS];
  const int32_t anchorn = batunitcells(anchors);
  for (int32_t i = 0; i < anchorn; i++) {
    const int32_t c = anchors[i] / BATROWS, r = anchors[i] % BATROWS;
    const int32_t u = battlefield[anchors[i]].unit;
    if (unittab[u].flags & UST_PANICKED) continue;
    const int32_t rr0 = std::max(0, r - MORALEREACH), rr1 = std::min(BATROWS - 1, r + MORALEREACH);
    const int32_t cc0 = std::max(0, c - MORALEREACH), cc1 = std::min(batwidth - 1, c + MORALEREACH);
    const uint32_t inreach = static_cast<uint32_t>((uint64_t{1} << (rr1 + 1)) - (uint64_t{1} << rr0));
    if ((frights.nearby[c] & inreach) == 0) continue;
    const int32_t owner = unittab[u].owner;
    // A unit of a player slot looks only at the cells that can frighten
    // it, which never hold itself; any other looks at every marked cell.
    const bool ownerside = owner >= 0 && owner < MAXPLAYERS;
    const uint32_t *cells = ownerside ? frights.of(owner, fears.pass) : frights.rows;
    const int32_t w = unitwidth(u), h = unitheight(u);
    // Wide: the fears of a whole army add up.
    int64_t threat = 0;
    // The threats add up, so the marked cells are visited column by column.
    for (int32_t cc = cc0; cc <= cc1; cc++)
      for (uint32_t m = cells[cc] & inreach; m != 0; m &= m - 1) {
        const int32_t rr = std::countr_zero(m);
        const batsquare &sq = battlefield[cc * BATROWS + rr];
        if (sq.flags & BSQ_TORMENT2) {
          if (defenderside(owner)) continue;
          const int32_t dx = cc < c ? c - cc : (cc >= c + w ? cc - (c + w - 1) : 0);
          const int32_t dy = rr < r ? r - rr : (rr >= r + h ? rr - (r + h - 1) : 0);
          if (dx * dx + dy * dy < 3) threat++;
          continue;
        }
        const int32_t v = sq.unit;
        if (v < 0 || v == u || sameowner(unittab[v].owner, owner)) continue;
        const int32_t f = fears.of(v);
        if (f != 0 && int64_t{f} * (f + 1) >= batdist(v, u) && samewallside(v, u) >= 1) threat += f;
      }
    if (threat < 1) continue;
    int32_t roll = 1 + rnd(7);
    if (roll == 7) {
      int32_t sum = 0, last;
      do {
        last = rnd(7);
        sum += last;
      } while (last == 6);
      roll += sum / 2;
    }
    const int64_t v = roll + threat;
    const int32_t m = getmorale(u);
    if (v - 1 > m) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s runs away in fear", fullunitname(u));
      unittab[u].flags |= UST_PANICKED;
    } else if (v + 2 > m) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s is afraid", fullunitname(u));
      unittab[u].flags |= UST_AFRAID;
    }
  }
}

aurapower unitauras(int32_t a) {
  static constexpr int32_t ids[] = {FX_COMBUSTION, FX_CONFUSION, FX_AWAKENTREES, FX_AWAKENFUNGUS};
  int32_t v[4];
  unitabilities(a, ids, 4, v);
  return {v[0], v[1], v[2], v[3]};
}

void battleauras() {
  for (int32_t a = 0; a <= unitlast; a++) {
    const unit &ua = unittab[a];
    if (ua.hp < 1 || ua.x != batx || ua.y != baty) continue;
    // Most units radiate none of the auras, which their template tells.
    if (!(unitabilitybits(a) & AURABITS)) continue;
    // Before the battle only a burning aura makes its bearer radiate; a
    // bearer that radiates does so with every aura it has.
    const aurapower p = unitauras(a);
    const int32_t burn = p.burn, confuse = p.confuse, trees = p.trees, fungi = p.fungi;
    if (burn < 1 && (batround < 0 || (confuse < 1 && trees < 1 && fungi < 1))) continue;
    int32_t ac, ar;
    if (!findbatunit(a, ac, ar)) continue;
    for (int32_t u = 0; u <= unitlast; u++) {
      unit &un = unittab[u];
      if (u == a || un.hp < 1 || un.x != batx || un.y != baty) continue;
      // A unit that lost its place on the grid is out of every aura's reach.
      const int32_t d = batdist(u, a);
      if (d < 0) continue;
      const int32_t reach = static_cast<int32_t>(std::sqrt(static_cast<double>(d)) + 0.5);
      if (burn >= reach && un.owner != TERRAINOWNER && !sameowner(un.owner, ua.owner) && !(un.flags & UST_BURNING)) {
        battlelogline(u, a, BATLOG_EVENT, "%s is being immolated by %s", fullunitname(u), fullunitname(a));
        weaponhit(a, u, WPN_IMMOLATIONAURA, 32, 100, 16, nullptr, 0);
      }
      if (confuse >= reach && unittab[u].hp >= 1 && !(unittab[u].flags & UST_CONFUSED) && hasmonster(u) &&
          montab[unittab[u].mnr].mor != MINDLESS) {
        battlelogline(u, a, BATLOG_EVENT, "%s is being struck by confusion", fullunitname(u));
        weaponhit(a, u, WPN_CONFUSIONAURA, 0x40000, 100, 16, nullptr, 0);
      }
      if (trees >= reach) awakentree(a, u);
      if (fungi >= reach) awakenfungus(a, u);
    }
  }
}

void battletraps() {
  struct trap {
    uint32_t bit;
    const char *text;
    int32_t weapon, value, aoe;
    bool area;
  };
  static const trap traps[] = {
      {BSQ_GASTRAP, "%s triggered a gas trap", WPN_POISONCLOUD, 10, 5, true},
      {BSQ_FIRETRAP, "%s triggered a fire trap", WPN_FIRE, 16, 2, true},
      {BSQ_COLDTRAP, "%s triggered a cold trap", WPN_FREEZE, 12, 3, true},
      {BSQ_SHOCKTRAP, "%s triggered a shock trap", WPN_SHOCK, 20, 0, false},
      {BSQ_DECAYTRAP, "%s triggered a decay trap", WPN_DECAY, 4, 0, false},
  };
  // Most cells hold no trap, and a cell without one is left as it is: only
  // a sprung trap acts.
  constexpr uint32_t anytrap = BSQ_GASTRAP | BSQ_FIRETRAP | BSQ_COLDTRAP | BSQ_SHOCKTRAP | BSQ_DECAYTRAP;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (!(battlefield[c * BATROWS + r].flags & anytrap)) continue;
      for (const trap &t : traps) {
        batsquare &sq = battlefield[c * BATROWS + r];
        if (!(sq.flags & t.bit)) continue;
        int32_t u = getbatunit(c, r);
        if (u < 0) u = getbatterr(c, r, 0);
        if (u < 0) continue;
        if ((gmt(u) & (MV_FLYING | MV_FLOAT)) || defenderside(unittab[u].owner)) continue;
        sq.flags &= ~t.bit;
        playfx(SMP_TRAP, 0);
        battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, t.text, fullunitname(u));
        if (t.area) doweaponattack(-1, t.weapon, t.value, 16, c, r, t.aoe, 0, 0);
        else weaponhit(-1, u, t.weapon, t.value, 100, 16, nullptr, 0);
      }
    }
}

void planactions() {
  if (batstop) return;
  cbl(-1, 0);
  const int32_t last = battlelast;
  static int32_t list[MAXBATTLELIST];
  std::copy(battlelist, battlelist + last + 1, list);
  keepplanrows();
  for (int32_t i = 0; i <= last; i++) planunit(list[i]);
  dropplanrows();
}

void zapitems() {
  cbl(-1, 1);
  const int32_t last = battlelast;
  static int32_t list[MAXBATTLELIST];
  std::copy(battlelist, battlelist + last + 1, list);
  for (int32_t i = 0; i <= last; i++) {
    const int32_t u = list[i];
    uint8_t *b = batbytes(u);
    if (!b[BATZAPMARK]) continue;
    if (b[BATROUNDMARK] == 0) escape(u);
    const int32_t s = guis(u);
    if (s < 0) {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s forgot to zap magic item", fullunitname(u));
    } else {
      battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, "%s zaps magic item", fullunitname(u));
      doattack(u, -1, s);
      if (b[BATROUNDMARK] == 0) release(u);
      b[BATROUNDMARK]++;
    }
    b[BATZAPMARK] = 0;
  }
}

namespace {

// The phase list before its shuffle.
int32_t listphaseunits(int32_t *list, int32_t size) {
  int32_t n = 0;
  // The anchors in row order, and column order within the rows.
  static int32_t anchors[MAXBATWIDTH * BATROWS];
  const int32_t anchorn = batunitcells(anchors);
  if (anchorn > size) fatalexit("cbl");
  for (int32_t i = 0; i < anchorn; i++) list[n++] = battlefield[anchors[i]].unit;
  const int32_t onfield = n;
  const int32_t last = unitlast;
  for (int32_t u = nextburrowed(0, last); u <= last; u = nextburrowed(u + 1, last)) {
    if (std::find(list, list + onfield, u) != list + onfield) continue;
    if (n >= size) fatalexit("cbl");
    list[n++] = u;
  }
  return n;
}

// Every entry swaps with one drawn from the whole list, the draws taken in
// turn from a copy of the generator's state.
void shufflephaselist(int32_t *list, int32_t n) {
  if (n < 2) return;
  randstate s = rndstate();
  for (int32_t j = 0; j < n; j++) std::swap(list[j], list[rndfrom(s, n)]);
  setrndstate(s);
}

}  // namespace

int32_t buildphaselist(int32_t *list, int32_t size) {
  const int32_t n = listphaseunits(list, size);
  shufflephaselist(list, n);
  return n;
}

namespace {

// Does any of the unit's attack slots act in the phase: its initiative
// bytes are read eight at a time, and a word holds the phase where the word
// xored with the phase in every byte has a zero byte.
bool actsinphase(const uint8_t *b, int32_t phase) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t wanted = ones * static_cast<uint8_t>(phase);
  for (int32_t s = 0; s < MAXMONATTACKS; s += 8) {
    uint64_t w;
    memcpy(&w, b + BATINITIATIVE + s, sizeof w);
    w ^= wanted;
    if ((w - ones) & ~w & highs) return true;
  }
  return false;
}
static_assert(MAXMONATTACKS % 8 == 0);

// The phase list before its shuffle as a phase of the round's run found it.
// A phase in which no unit attacks changes nothing but the generator, so
// the next phase of the run, called right after it, finds the same list and
// takes it from here; a phase with attacks may change anything, and the
// phase after it lists afresh.
struct keptphaselist {
  bool valid = false;
  int32_t phase = 0;  // the phase that last used the list
  int32_t n = 0;
  int32_t list[MAXBATTLELIST];
};
keptphaselist keptphases;

}  // namespace

void initiativephase(int32_t phase) {
  keptphaselist &k = keptphases;
  if (!(batphaserun && k.valid && phase == k.phase - 1)) k.n = listphaseunits(k.list, MAXBATTLELIST);
  const int32_t n = k.n;
  k.phase = phase;
  k.valid = batphaserun != 0;
  // In most phases no unit has a slot, and only the last phase has work
  // for the idle: such a phase changes nothing but the generator, which
  // moves on by the shuffle's draws. Nothing changes the initiatives
  // before the first attack of the phase, so the look ahead sees what the
  // walk would.
  if (phase != 0) {
    bool anyacts = false;
    for (int32_t i = 0; i < n && !anyacts; i++) anyacts = actsinphase(batbytes(k.list[i]), phase);
    if (!anyacts) {
      if (n >= 2) skiprnd(n);
      return;
    }
  }
  k.valid = false;
  static int32_t list[MAXBATTLELIST];
  std::copy(k.list, k.list + n, list);
  shufflephaselist(list, n);
  summons.begin();
  for (int32_t i = n - 1; i >= 0; i--) {
    const int32_t u = list[i];
    uint8_t *b = batbytes(u);
    // Most units have no slot in a given phase.
    if (actsinphase(b, phase))
      for (int32_t s = 0; s < MAXMONATTACKS; s++) {
        if (b[BATINITIATIVE + s] != phase) continue;
        if (b[BATROUNDMARK] == 0) escape(u);
        logdebug1("unr %d attack, init %d, a %d\n", u, phase, s);
        doattack(u, s, -1);
        if (b[BATROUNDMARK] == 0) release(u);
        b[BATROUNDMARK]++;
      }
    if (phase != 0) continue;
    // Exhaustion wears on the units that fought this round.
    if (b[BATROUNDMARK] != 0 && (unitstatusflags(u) & UST_EXHAUSTED) && hasmonster(u)) {
      const uint64_t spec = unitmonsterflags(u);
      const bool spared = (spec & SPEC_UNDEAD) || ((spec & SPEC_NEEDSFALSELIFE) && abil(u, FX_FALSELIFE) < 1);
      if (!spared && chance(50)) {
        battlelogline(u, BATLOG_NOUNIT, BATLOG_SPELLS, "%s takes 1 point of damage from exhaustion",
                      fullunitname(u));
        battletext(u, 1, 0, 0, "1");
        hit(u, 1);
      }
    } else if (b[BATROUNDMARK] == 0) {
      escape(u);
      release(u);
      b[BATROUNDMARK] = 1;
    }
  }
  summons.end();
}

void installbattleactions() {
  batsteps.morale = battlemorale;
  batsteps.auras = battleauras;
  batsteps.traps = battletraps;
  batsteps.planactions = planactions;
  batsteps.zapitems = zapitems;
  batsteps.initiativephase = initiativephase;
  spellusefulhook = spelluseful;
  installturneffects();
}
