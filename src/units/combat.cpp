#include "units/combat.h"

#include <algorithm>
#include <bit>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/items.h"
#include "units/movetype.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Abilities these values read that have no keyword.
constexpr int32_t FX_ARMOR = 19;        // armour the unit wears, instead of the template's
constexpr int32_t FX_HPBONUS = 20;      // hit points added
constexpr int32_t FX_PROTECTION = 27;   // armour added
constexpr int32_t FX_HPGROWTH = 112;    // hit points added with a twentieth of the template's
constexpr int32_t FX_RANGE = 199;       // range added to every shot
constexpr int32_t FX_POSTRANGE = 422;   // range a wall or tower lends to whoever shoots from it
constexpr int32_t FX_MR = fxid("mr");
constexpr int32_t FX_STR = fxid("str");
constexpr int32_t FX_RANK = fxid("rank");
constexpr int32_t FX_LEADERSHIP = fxid("leadership");
constexpr int32_t FX_LOCALLEADERSHIP = fxid("localleadership");
constexpr int32_t LOCALLEADERREACH = 4;  // rows and columns searched for a local leader
constexpr int32_t LOCALLEADERDIST = 6;   // the battle distance a local leader commands
constexpr int32_t FX_ICEPROT = fxid("iceprot");
constexpr int32_t FX_VARREGEN = fxid("varregen");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_SPELLRANGE = fxid("spellrange");
constexpr int32_t FX_PRIMABLE = fxid("primable");

// Classes whose armies do not fear frightful places.
constexpr int16_t CLASS_TROLLKING = 14;
constexpr int16_t CLASS_GOBLINKING = 18;

constexpr int32_t MINMAXHP = 2;  // below it the maximum is 1

static bool hastemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// Every value here sums abilities, most of them of units with nothing beyond
// their template, so the inline answer of unitability is taken in place.
[[gnu::always_inline]] static inline int32_t sumfx(int32_t unr, int32_t id) {
  return unitability(unr, id, FXSUM, nullptr, 0, nullptr);
}

static int32_t xpsteps(int16_t xp, int32_t first, int32_t second, int32_t third, int32_t fourth) {
  return (xp >= XPSTEP1) * first + (xp >= XPSTEP2) * second + (xp >= XPSTEP3) * third + (xp >= XPSTEP4) * fourth;
}

bool unitattack(int32_t unr, int32_t slot, monattack &out) {
  if (!hastemplate(unr) || slot < 0 || slot >= MAXMONATTACKS) return false;
  const monster &t = montab[unittab[unr].mnr];
  for (int32_t s = 0; s <= slot; s++)
    if (t.weapons[s].kind < 1 || t.weapons[s].wnr < 0) return false;
  out = t.weapons[slot];
  // The first melee weapon gives way to the weapon of a wielded item.
  if (out.kind != 1) return true;
  for (int32_t s = 0; s < slot; s++)
    if (t.weapons[s].kind == 1) return true;
  for (int16_t item : unittab[unr].items)
    if (item >= 0 && item < MAXITEMS && itemtab[item].wep >= 0) {
      out.wnr = itemtab[item].wep;
      break;
    }
  return true;
}

int32_t getmaxhp(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const unit &u = unittab[unr];
  const int32_t base = montab[u.mnr].hp;
  // Experience adds to the template's hit points; each lasting wound takes a
  // fifth away.
  int32_t h = base + xpsteps(u.xp, 1, 1, 1, 2);
  const uint64_t status = unitstatusflags(unr);
  if (status & UST_CHESTWOUND) h = h * 8 / 10;
  if (status & UST_NEVERHEAL) h = h * 8 / 10;
  // Then half again for a primal unit, growth, flat bonuses, and a fifth of the
  // template's hit points for a champion.
  const uint64_t bonus = unitbonusflags(unr);
  if (bonus & BONUS_PRIMAL) h += h / 2;
  const int32_t growth = sumfx(unr, FX_HPGROWTH);
  if (growth > 0) h += growth + (base + 19) / 20;
  h += sumfx(unr, FX_HPBONUS);
  if (bonus & BONUS_CHAMPION) h += base / 5;
  return h < MINMAXHP ? 1 : h;
}

int32_t getarmor(int32_t unr) {
  if (!hastemplate(unr) || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  const uint64_t status = unitstatusflags(unr), bonus = unitbonusflags(unr);
  const int32_t worn = unitability(unr, FX_ARMOR, FXBEST, nullptr, 0, nullptr);
  int32_t a = montab[u.mnr].armor > worn ? montab[u.mnr].armor : worn;
  if ((status & (UST_GOLD | UST_PETRIFIED)) || (bonus & BONUS_ARMOR2)) a += 2;
  else if (bonus & BONUS_ARMOR1) a += 1;
  if (status & UST_ICE) a += 2;
  a += sumfx(unr, FX_PROTECTION);
  // Whether the square is snowy is worked out from its climate, far dearer
  // than the ability, and matters only to a unit with ice protection.
  const int32_t iceprot = sumfx(unr, FX_ICEPROT);
  if (iceprot != 0 && issnowy(u.x, u.y) > 0) a += iceprot;
  return a;
}

int32_t getmagicres(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const unit &u = unittab[unr];
  const uint64_t status = unitstatusflags(unr), bonus = unitbonusflags(unr);
  int32_t mr = montab[u.mnr].mr + xpsteps(u.xp, 0, 0, 0, 1) + sumfx(unr, FX_MR);
  if (bonus & BONUS_MR2) mr += 2;
  if (status & UST_FEEBLEMINDED) mr -= 2;
  if (bonus & BONUS_PRIMAL) mr += 3;
  return mr < 1 ? 1 : mr;
}

int32_t getrank(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  // A champion always fights in the front row.
  if (unitbonusflags(unr) & BONUS_CHAMPION) return 1;
  // The template's row, moved by abilities and a death wish; battle fright
  // pulls a front-row unit or any commander back a row.
  const uint64_t status = unitstatusflags(unr);
  int32_t n = montab[unittab[unr].mnr].rank + sumfx(unr, FX_RANK) + ((status & UST_DEATHWISH) ? 1 : 0);
  if ((status & UST_BATTLEFRIGHT) && (n > 0 || unitcom(unr) >= 0)) n--;
  // Three rows: -1 rear, 0 middle, 1 front.
  return n < -1 ? -1 : n > 1 ? 1 : n;
}

// The best local leadership among the owner's other units anchored within
// reach of the unit's anchor (col, row) that stand near enough and not
// across a wall; 0 when none does, however bad the best of them is. Each
// friend that could raise the best so far is measured, in the grid's order.
static int32_t everyfriendmeasured(int32_t unr, int32_t col, int32_t row) {
  const int32_t owner = unittab[unr].owner;
  bool found = false;
  int32_t best = 0;
  for (int32_t r = row - LOCALLEADERREACH; r <= row + LOCALLEADERREACH; r++)
    for (int32_t c = col - LOCALLEADERREACH; c <= col + LOCALLEADERREACH; c++) {
      const batsquare *s = batcell(c, r);
      if (!s || (c == col && r == row) || s->unit < 0 || s->unit > unitlast) continue;
      const int32_t v = s->unit;
      if (unittab[v].owner != owner) continue;
      // The distance and the walls cost far more than the ability.
      const int32_t lead = sumfx(v, FX_LOCALLEADERSHIP);
      if (found && lead <= best) continue;
      const int32_t d = batdist(unr, v);
      if (d < 0 || d > LOCALLEADERDIST || samewallside(unr, v) < 1) continue;
      best = lead;
      found = true;
    }
  return best;
}

// everyfriendmeasured, measuring far fewer. The answer is the best value of
// the friends who qualify, in whatever order they are met. Most friends
// lead nobody: when no friend in reach leads badly, whether one of those
// stands near changes nothing (the answer is 0 or better either way), so
// only the friends who lead well are measured, and with none of them nobody
// is. A friend who leads badly makes every friend count and is rare.
static int32_t localleadership(int32_t unr, int32_t col, int32_t row) {
  constexpr int32_t SPAN = 2 * LOCALLEADERREACH + 1;
  struct candidate {
    int32_t unit, lead;
  };
  candidate leaders[SPAN * SPAN];
  int32_t n = 0;
  const int32_t owner = unittab[unr].owner;
  // The owner's blessings, the same for every friend, are looked for once.
  const bool blessed = holdsblessings(owner);
  const int32_t c0 = std::max(col - LOCALLEADERREACH, 0), c1 = std::min(col + LOCALLEADERREACH, batwidth - 1);
  const int32_t r0 = std::max(row - LOCALLEADERREACH, 0), r1 = std::min(row + LOCALLEADERREACH, BATROWS - 1);
  const uint32_t span = (2u << r1) - (1u << r0);
  for (int32_t c = c0; c <= c1; c++)
    for (uint32_t rows = batunitrows(c) & span; rows != 0; rows &= rows - 1) {
      const int32_t r = std::countr_zero(rows);
      const int32_t v = battlefield[c * BATROWS + r].unit;
      if (v < 0 || v > unitlast || (c == col && r == row)) continue;
      const unit &f = unittab[v];
      if (f.owner != owner) continue;
      const int32_t lead = !blessed && f.ufx[0] == 0 && carriesnoitems(v) ? monability(f.mnr, FX_LOCALLEADERSHIP)
                                                                            : sumfx(v, FX_LOCALLEADERSHIP);
      if (lead == 0) continue;
      if (lead < 0) return everyfriendmeasured(unr, col, row);
      leaders[n++] = {v, lead};
    }
  int32_t best = 0;
  for (int32_t i = 0; i < n; i++) {
    const candidate &k = leaders[i];
    if (k.lead <= best) continue;
    const int32_t d = batdist(unr, k.unit);
    if (d < 0 || d > LOCALLEADERDIST || samewallside(unr, k.unit) < 1) continue;
    best = k.lead;
  }
  return best;
}

int32_t getmorale(int32_t unr) {
  if (!hastemplate(unr) || unr > unitlast) return 0;
  const unit &u = unittab[unr];
  const int32_t base = montab[u.mnr].mor;
  if (base == MINDLESSMORALE) return MINDLESSMORALE;
  // Experience, abilities and the unit's states.
  const uint64_t status = unitstatusflags(unr);
  int32_t m = base + xpsteps(u.xp, 1, 0, 1, 0) + sumfx(unr, FX_MORALE);
  if (status & UST_BATTLEFRIGHT) m -= 2;
  if (status & UST_FEEBLEMINDED) m += 2;
  if (unitbonusflags(unr) & BONUS_CHAMPION) m += 10;
  // The leader's presence.
  if (u.fol >= 0 && u.fol <= comlast) m += sumfx(comtab[u.fol].unr, FX_LEADERSHIP);
  // A frightful place, except for the armies that live in such places.
  if (onmap(u.x, u.y)) {
    const int16_t cl = u.owner >= 0 && u.owner < MAXPLAYERS ? playerclass[u.owner] : -1;
    if (cl != CLASS_TROLLKING && cl != CLASS_GOBLINKING)
      m -= static_cast<int32_t>(terrainprop(sqterrain(u.x, u.y), TPROP_SCARY));
  }
  // In a fight, the best local leader of the owner nearby.
  int32_t col = -1, row = -1;
  if (infight && findbatsquare(unr, col, row)) m += localleadership(unr, col, row);
  return m;
}

int32_t gdd(int32_t unr) {
  if (unr < 0 || unr > unitlast) return 0;
  if (!hastemplate(unr)) fatalexit("gdd: bad mnr");
  const unit &u = unittab[unr];
  const uint64_t status = unitstatusflags(unr), bonus = unitbonusflags(unr), attr = unitmonsterflags(unr);
  int32_t d = sumfx(unr, FX_STR) + xpsteps(u.xp, 0, 1, 0, 0);
  if ((status & UST_DISEASED) && !(attr & SPEC_UNDEAD)) d -= 1;
  if (status & UST_WEAKENED) d -= 2;
  for (uint64_t b : {UST_CHESTWOUND, UST_EXHAUSTED, UST_NUMBNESS})
    if (status & b) d -= 1;
  if (status & UST_DEBILITATED) {
    const int32_t half = montab[u.mnr].str / 2;
    d -= half < 1 ? 1 : half;
  }
  if ((attr & SPEC_COLDBLOOD) && issnowy(u.x, u.y) > 0) d -= 1;
  if (bonus & BONUS_STRENGTH2) d += 2;
  if (status & UST_DEATHWISH) d += 1;
  if (bonus & BONUS_PRIMAL) d += 1;
  if (bonus & BONUS_CHAMPION) d += 1;
  return d;
}

// A resistance: 100 for immunity, plus the ability.
static int32_t resistance(int32_t unr, uint64_t immunity, int32_t fx) {
  if (!hastemplate(unr)) return 0;
  return ((unitmonsterflags(unr) & immunity) ? 100 : 0) + sumfx(unr, fx);
}

int32_t fireres(int32_t unr) {
  const int32_t r = resistance(unr, SPEC_FIREIMMUNE, fxid("fireres"));
  return hastemplate(unr) && (unitstatusflags(unr) & UST_TREE) ? r - 50 : r;
}
int32_t coldres(int32_t unr) { return resistance(unr, SPEC_COLDIMMUNE, fxid("coldres")); }
int32_t shockres(int32_t unr) { return resistance(unr, SPEC_SHOCKIMMUNE, fxid("shockres")); }
int32_t poisonres(int32_t unr) { return resistance(unr, SPEC_POISONIMMUNE, fxid("poisonres")); }

int32_t getregeneration(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  return regenerationwith(unr, unitmonsterflags(unr));
}

int32_t regenerationwith(int32_t unr, uint64_t attr) {
  if (!hastemplate(unr)) return 0;
  // Every unit is asked every round, and most have nothing beyond their
  // template: then the template's values and the unit's own bonus word are
  // the answer, found with one look at what the unit carries.
  const unit &u = unittab[unr];
  if (unr <= unitlast && u.ufx[0] == 0 && carriesnoitems(unr) && !holdsblessings(u.owner)) {
    if ((attr & SPEC_NOHEAL) && monability(u.mnr, FX_FALSELIFE) < 1) return 0;
    const bool regenerates = (attr & SPEC_REGENERATION) || (u.flags2 & BONUS_REGENERATES);
    return (regenerates ? 5 : 0) + monability(u.mnr, FX_VARREGEN);
  }
  if ((attr & SPEC_NOHEAL) && sumfx(unr, FX_FALSELIFE) < 1) return 0;
  const bool regenerates = (attr & SPEC_REGENERATION) || (unitbonusflags(unr) & BONUS_REGENERATES);
  return (regenerates ? 5 : 0) + sumfx(unr, FX_VARREGEN);
}

// Has the unit an attack of a kind the test accepts; front-row templates
// never count.
template <typename test>
static int32_t hasattack(int32_t unr, test accepts) {
  if (unr < 0) return 0;
  if (!hastemplate(unr)) fatalexit("iru");
  if (montab[unittab[unr].mnr].rank == 1) return 0;
  monattack a;
  for (int32_t s = 0; unitattack(unr, s, a); s++)
    if (accepts(a)) return 1;
  return 0;
}

int32_t iru(int32_t unr) {
  return hasattack(unr, [](const monattack &a) { return isspellkind(a.kind); });
}

int32_t hasrangeatleast(int32_t unr, int32_t n, int32_t withspells) {
  return hasattack(unr, [n, withspells](const monattack &a) {
    if (isspellkind(a.kind)) return withspells != 0;
    return israngedkind(a.kind) && a.wnr < MAXWEAPONS && weapontab[a.wnr].range >= n;
  });
}

// The attack kinds a wall or tower lends range to: shots, throws and the
// far-reaching breaths and siege weapons.
static bool postrangekind(int32_t kind) {
  switch (kind) {
    case 2: case 3: case 5: case 6: case 7: case 11: case 13: case 14: case 15: case 18: case 19: case 21: case 22:
      return true;
    default:
      return false;
  }
}

int32_t inmist(int32_t unr) {
  int32_t col = -1, row = -1;
  if (batwidth < 1 || unr < 0 || !findbatsquare(unr, col, row)) return 0;
  for (int32_t r = row; r < row + unitheight(unr); r++)
    for (int32_t c = col; c < col + unitwidth(unr); c++) {
      const batsquare *s = batcell(c, r);
      if (!s || !(s->flags & BSQ_MIST)) return 0;
    }
  return 1;
}

int32_t rangebonus(int32_t unr, int32_t kind, int32_t weapon) {
  if (unr < 0 || weapon < 0 || weapon >= MAXWEAPONS) return 0;
  // Towers and walls lend range to shots from a battleground cell; on the
  // map the bonus starts at 0.
  int32_t bonus = 0;
  const int32_t range = weapontab[weapon].range;
  int32_t col = -1, row = -1;
  if (batready && range >= 3 && postrangekind(kind) && findbatsquare(unr, col, row)) {
    const batsquare *s = batcell(col, row);
    if (s->unit >= 0) bonus += sumfx(s->unit, FX_POSTRANGE);
    const int32_t t = getbatterr(col, row, 0);
    if (t >= 0) bonus += sumfx(t, FX_POSTRANGE);
  }
  // Spells reach further by the caster's ability; past that, a weapon or
  // spell of range below 2 gains nothing.
  if (isspellkind(kind)) {
    bonus += sumfx(unr, FX_SPELLRANGE);
    if (range < 2) return bonus;
  } else {
    if (range < 2) return bonus;
    if ((weapontab[weapon].wspec & wspecbit("arrow")) && (unitbonusflags(unr) & BONUS_WINDGUIDE)) bonus += 1;  // a guiding wind carries arrows further
  }
  // Range abilities add to any weapon or spell of range 2 or more.
  return bonus + sumfx(unr, FX_RANGE);
}

int32_t ib(int32_t unr) {
  if (unr < 0) return 0;
  if (!hastemplate(unr)) fatalexit("ib: bad m");
  const unit &u = unittab[unr];
  const uint64_t spec = montab[u.mnr].spec;
  if (!(spec & (SPEC_UNDEAD | SPEC_DEMONIC))) return 0;
  // At home in Inferno and Hades there is nowhere to send them.
  const int32_t p = getplane(u.x, u.y);
  if (((spec & SPEC_DEMONIC) && p == PLANE_INFERNO) || ((spec & SPEC_UNDEAD) && p == PLANE_HADES)) return 0;
  return (spec & SPEC_BANISHSURV) ? 1 : 2;
}

int32_t canbeprimal(int32_t unr) {
  if (!hastemplate(unr)) return 0;
  const int32_t mnr = unittab[unr].mnr;
  return (montab[mnr].spec & SPEC_ANIMAL) && sumfx(unr, FX_PRIMABLE) >= 0 && getmagicres(unr) < 6 ? 1 : 0;
}
