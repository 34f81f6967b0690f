#include "battle/doattack.h"

#include <algorithm>
#include <cstring>

#include "battle/advance.h"
#include "battle/aoe.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/flyweapons.h"
#include "battle/hit.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

int16_t attackanim[MAXUNITS];

namespace {

constexpr uint64_t INCAPACITY = UST_ASLEEP | UST_PARALYZED | UST_STUNNED | UST_EARTHGRIP | UST_ENTANGLED | UST_ICE |
                                UST_TREE | UST_GOLD | UST_NET | UST_PETRIFIED | UST_SHACKLED;
constexpr uint64_t WSPEC_ONESHOT = wspecbit("oneshot");
constexpr uint64_t WSPEC_RELOAD1 = wspecbit("reload1");
constexpr uint64_t WSPEC_RELOAD2 = wspecbit("reload2");
constexpr int32_t MISSILEBEAM = 6;       // one missile to the target cell, whatever the area
constexpr int32_t SLOWLAUNCHSTEPS = 200; // wandering beams and chains fly out one by one
constexpr int32_t VOLLEYSTEPS = 100;
constexpr int32_t FX_DEFILER = fxid("defiler");
constexpr int32_t FX_SCOURGEDEFILER = fxid("scourgedefiler");
constexpr int32_t FX_FALSELIFE = fxid("falselife");

bool validtemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

bool validweapon(int32_t w) { return w >= 0 && w < MAXWEAPONS; }

// A melee slot whose weapon does damage, which a wielded weapon replaces.
bool realmelee(const monattack &m) {
  return m.kind == 1 && validweapon(static_cast<int32_t>(m.wnr)) && weapontab[m.wnr].dmg != 0;
}

int32_t abil(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

int32_t sndparam(int32_t w, int32_t key) {
  if (!validweapon(w)) return 0;
  const weapon &wp = weapontab[w];
  for (int32_t i = 0; i + 1 < WEAPONSNDPARAMS && wp.sndparams[i] != 0; i += 2)
    if (wp.sndparams[i] == key) return wp.sndparams[i + 1];
  return 0;
}

void display(int32_t ms) {
  if (batsteps.display) batsteps.display(ms);
}

bool slowlaunch(int32_t a) { return (a >= AOEWANDER && a <= 7999) || (a >= AOEBOUNCE && a <= 9900); }

// One volley at the target cell: a single missile for beam missiles, else
// one to every cell of the area.
void volley(int32_t unr, int32_t w, int64_t value, int32_t kind, int32_t tx, int32_t ty, int32_t aoe,
            int32_t areaarg) {
  clearvolley();
  if (tx < 0 || ty < 0) return;
  int32_t col, row;
  findbatunit(unr, col, row);
  if (validweapon(w) && (weapontab[w].flymode & ~1) == MISSILEBEAM) {
    addflywep(unr, w, value, kind, col, row, tx, ty, -1);
  } else {
    calcaoe(unr, tx, ty, aoe, 0);
    const int32_t n = getaoe(0);
    for (int32_t i = 0; i <= n; i++) {
      addflywep(unr, w, value, kind, col, row, aoelist[0][i].col, aoelist[0][i].row, areaarg);
      if (slowlaunch(aoe)) runflyweps(SLOWLAUNCHSTEPS);
    }
  }
  if (validweapon(w)) playfx(weapontab[w].flysound, sndparam(w, SNDKEY_VOLUME) + sndparam(w, SNDKEY_EXTRAVOLUME));
  runflyweps(VOLLEYSTEPS);
}

// The spells a caster's aims found of no use without a draw while the
// field holds still, and the cell each aim gave. Such an aim asked nothing
// but the field and the caster, so asked again it would find nothing the
// same way; a caster tries random spells of its memory up to SPELLTRIES
// times and aims the chosen one as often, and most of those tries repeat an
// aim already made. Kept for one caster, one value and one still field.
// With the debug log on, every aim is made, as its lines tell of each.
class fruitlessaims {
 public:
  fruitlessaims(int32_t unr, int64_t v) : unr(unr), v(v) {}
  // gettargetsq of the spell for the caster and value.
  int32_t aim(int32_t s, int32_t &tx, int32_t &ty) {
    for (int32_t i = 0; i < count; i++)
      if (kept[i].spell == s) {
        tx = kept[i].col;
        ty = kept[i].row;
        return kept[i].useful;
      }
    const randstate before = rndstate();
    const int32_t useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
    if (useful <= 0 && rndstate() == before && debuglevel < 1 && count < KEPTAIMS) kept[count++] = {s, tx, ty, useful};
    return useful;
  }

 private:
  static constexpr int32_t KEPTAIMS = 16;
  struct keptaim {
    int32_t spell, col, row, useful;
  };
  const int32_t unr;
  const int64_t v;
  int32_t count = 0;
  keptaim kept[KEPTAIMS];
};

// Aims the spell until a try finds something worth it, at most tries
// times; the usefulness of the last try.
int32_t aimspell(fruitlessaims &aims, int32_t s, int32_t tries, int32_t &tx, int32_t &ty, int32_t &tried) {
  int32_t useful = 0;
  for (tried = 0; tried < tries; tried++) {
    useful = aims.aim(s, tx, ty);
    if (useful > 0) break;
  }
  return useful;
}

// Spell casting of a spell slot (path p, slot value v) or of an item spell;
// the pacing time it leaves.
int32_t castspells(int32_t unr, int32_t slot, int32_t itemspell, int32_t path, int64_t v) {
  unit &un = unittab[unr];
  int32_t pace = batpace;
  const int32_t level = pathlevelbonus(unr, path) + static_cast<int32_t>(v);
  int32_t s = -1, useful = 0, tx = -1, ty = -1;
  bool fresh = true;
  const bool fromslot = itemspell < 0;
  int32_t casts = 1;
  int32_t firstuseful = 0, firsttx = -1, firstty = -1, firsttries = 0;
  {
    // Nothing on the field changes from the choice of the spell to the aim
    // of its first cast, so the targets found while choosing serve that aim
    // as well; its draws are made all the same.
    const stillfield still;
    fruitlessaims aims(unr, v);
    if (fromslot && getreload(unr, slot) >= PREPAREDSPELL) {
      s = getreload(unr, slot) - PREPAREDSPELL;
      fresh = false;
      useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
      logdebug1("Continuing on spell %s, useful %d\n", spelltab[s].name, useful);
    } else if (fromslot) {
      for (int32_t t = 0; t < SPELLTRIES; t++) {
        s = randommemspell(unr, path);
        if (s < 0) break;
        useful = aims.aim(s, tx, ty);
        if (useful > 0) break;
      }
    } else {
      s = itemspell;
      useful = gettargetsq(unr, s, -1, 3, v, tx, ty);
    }
    if (s >= 0) {
      casts = std::max(1, level - spelltab[s].level + 1);
      logdebug1("nofspells %d (%d %d)\n", casts, level, spelltab[s].level);
      logdebug1("gettargetsq for spell %s\n", spelltab[s].name);
      firstuseful = aimspell(aims, s, SPELLTRIES, firsttx, firstty, firsttries);
    }
  }
  for (int32_t c = 0; c < casts; c++) {
    useful = 0;
    if (s >= 0) {
      int32_t t = 0;
      if (c == 0) {
        useful = firstuseful;
        tx = firsttx;
        ty = firstty;
        t = firsttries;
      } else {
        logdebug1("gettargetsq for spell %s\n", spelltab[s].name);
        const stillfield still;
        fruitlessaims aims(unr, v);
        useful = aimspell(aims, s, SPELLTRIES, tx, ty, t);
      }
      logdebug1("  useful %d (tries %d)\n", useful, t);
    }
    if (useful <= 0) {
      logdebug1("spellattack path %d, level %d, no useful spell found\n", path, level);
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s casts no spell", fullunitname(unr));
      un.flags2 |= FLAGS2_NOSPELL;
      pace = batpace / 5;
      if (s < 0) break;
      continue;
    }
    // A two-round spell is announced now and cast in the slot's next attack.
    if (fresh && fromslot && (spelltab[s].spec & SPELL_TWOROUNDS)) {
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s prepares to cast %s", fullunitname(unr),
                    spelltab[s].name);
      setreload(unr, slot, static_cast<int16_t>(PREPAREDSPELL + s));
      un.flags2 &= ~FLAGS2_NOSPELL;
      break;
    }
    un.flags2 &= ~FLAGS2_NOSPELL;
    const int32_t w = spelltab[s].wnr;
    if (!validweapon(w)) fatalexit("bad w on spell");
    const int32_t a = weapontab[w].aoe;
    int32_t k = a <= -2 ? -a : 1;
    logdebug1("spellattack path %d, level %d, spl %d, nratt %d at %d,%d\n", path, level, s, k, tx, ty);
    const bool payer = abil(unr, FX_DEFILER) > 0 || (abil(unr, FX_SCOURGEDEFILER) > 0 && spelltab[s].path == PATH_SCOURGE);
    if (payer && !payspelllifeforce(unr, s)) {
      battlelogline(unr, BATLOG_NOUNIT, BATLOG_SPELLS, "%s failed to cast spell, not enough lifeforce",
                    fullunitname(unr));
      k = 0;
    } else {
      battlelogline(unr, BATLOG_SPELL, BATLOG_SPELLS, "%s casts %s", fullunitname(unr), spelltab[s].name);
    }
    display(pace);
    attackanim[unr] = ATTACKPOSE;
    if (k > 1) volleyrepeat = 1;
    const int64_t value = spelltab[s].aiflags;
    for (int32_t vn = 0; vn < k; vn++) {
      if (vn > 0) {
        const stillfield still;
        fruitlessaims aims(unr, value);
        int32_t t = 0;
        for (; t < VOLLEYRETRIES; t++) {
          useful = aims.aim(s, tx, ty);
          if (useful > 0) break;
        }
        logdebug1("  xspell useful %d (tries %d)\n", useful, t);
      }
      volley(unr, w, value, 3, tx, ty, a, a != 0 ? 1 : 0);
    }
    runflyweps(-1);
    if (fromslot) setreload(unr, slot, 0);
    volleyrepeat = 0;
  }
  return pace * 2;
}

// A weapon slot's attack; the pacing time it leaves.
int32_t weaponattack(int32_t unr, int32_t slot, int32_t w, int32_t kind, int64_t v) {
  if (slot < 0) fatalexit("doattack: bad attnr");
  int32_t pace = batpace;
  const weapon &wp = weapontab[w];
  const uint64_t reloadbits = WSPEC_ONESHOT | WSPEC_RELOAD1 | WSPEC_RELOAD2;
  if (getreload(unr, slot) > 0) {
    if (wp.wspec & reloadbits) {
      setreload(unr, slot, static_cast<int16_t>(getreload(unr, slot) - 1));
      if (w == WPN_DANCE) {
        battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, "%s continues to dance", fullunitname(unr));
      } else {
        battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, "%s reloads %s", fullunitname(unr), wp.name);
        const int32_t snd = sndparam(w, SNDKEY_RELOAD);
        playfx(snd != 0 ? snd : SMP_RELOAD, 0);
        pace /= 2;
      }
      attackanim[unr] = 0;
      return pace;
    }
    logdebug1("weapon %s cannot be unloaded, instaloading\n", wp.name);
    setreload(unr, slot, 0);
  }
  int32_t tx = -1, ty = -1, useful = 0;
  {
    // A try that finds nothing without a draw asked nothing but the still
    // field and the attacker, so every try after it would find nothing the
    // same way and is left out. With the debug log on, every try is made, as
    // its lines tell of each.
    const stillfield still;
    for (int32_t t = 0; t < WEAPONTRIES && useful <= 0; t++) {
      const randstate before = rndstate();
      useful = gettargetsq(unr, -1, w, kind, v, tx, ty);
      if (useful <= 0 && debuglevel < 1 && rndstate() == before) break;
    }
  }
  if (useful <= 0) {
    if (debuglevel >= 1) logdebug1("%s unable to attack with %s\n", unitname(unr), wp.name);
    return 0;
  }
  battlelogline(unr, BATLOG_ATTACK, BATLOG_EVENT, "%s attacks with %s", fullunitname(unr), wp.name);
  attackanim[unr] = ATTACKPOSE;
  const int32_t volleys = wp.aoe <= -2 ? -wp.aoe : 1;
  const int32_t a = std::max(wp.aoe, 0);
  for (int32_t vn = 0; vn < volleys && tx >= 0 && ty >= 0; vn++) {
    volley(unr, w, v, kind, tx, ty, a, wp.aoe < 1 ? 0 : 1);
    if (vn + 1 < volleys) gettargetsq(unr, -1, w, kind, v, tx, ty);
    pace = batpace / 5;
  }
  runflyweps(-1);
  int16_t reload = (wp.wspec & WSPEC_RELOAD1) ? 1 : 0;
  if (wp.wspec & (WSPEC_ONESHOT | WSPEC_RELOAD2)) {
    if (wp.wspec & WSPEC_ONESHOT) reload = ONESHOTRELOAD;
    else reload = (wp.wspec & WSPEC_RELOAD1) ? 3 : 2;
  }
  setreload(unr, slot, reload);
  return pace;
}

}  // namespace

int16_t getreload(int32_t unr, int32_t slot) {
  if (unr < 0 || unr >= MAXUNITS || slot < 0 || slot >= MAXMONATTACKS) return 0;
  int16_t v;
  memcpy(&v, reinterpret_cast<const uint8_t *>(&unittab[unr].bat[BATRELOADWORD]) + 2 * slot, sizeof v);
  return v;
}

void setreload(int32_t unr, int32_t slot, int16_t value) {
  if (unr < 0 || unr >= MAXUNITS || slot < 0 || slot >= MAXMONATTACKS) return;
  memcpy(reinterpret_cast<uint8_t *>(&unittab[unr].bat[BATRELOADWORD]) + 2 * slot, &value, sizeof value);
}

void unitattack(int32_t unr, int32_t n, int32_t &kind, int32_t &weapon, int64_t &value) {
  kind = 0;
  weapon = -1;
  value = 0;
  if (!validtemplate(unr) || n < 0 || n >= MAXMONATTACKS) return;
  const monster &t = montab[unittab[unr].mnr];
  for (int32_t s = 0; s <= n; s++)
    if (t.weapons[s].kind <= 0) return;
  const monattack &m = t.weapons[n];
  kind = static_cast<int32_t>(m.kind);
  weapon = static_cast<int32_t>(m.wnr);
  value = m.nbr;
  // The wielded weapon takes the place of the first real melee weapon and
  // of the slots that repeat it. Planning asks every slot of every unit, so
  // the first real melee slot is sought, and the items looked at, only for
  // a real melee slot, which is itself the last one the search can meet.
  if (!realmelee(m)) return;
  int32_t firstmelee = 0;
  while (!realmelee(t.weapons[firstmelee])) firstmelee++;
  if (m.wnr != t.weapons[firstmelee].wnr) return;
  const int32_t item = nthunititem(unr, IT_WEAPON, 0);
  const int32_t wielded = item >= 0 && item < MAXITEMS ? itemtab[item].wep : -1;
  if (wielded >= 0) weapon = wielded;
}

bool incapacitated(int32_t unr) {
  if (unr < 0 || unr > unitlast) return false;
  const unit &un = unittab[unr];
  if (un.x < -1 && un.x != BURROWED1 && un.x != BURROWED2) return true;
  return (un.flags & INCAPACITY) != 0;
}

void doattack(int32_t unr, int32_t slot, int32_t itemspell) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].hp < 1) return;
  if (slot > 15) {
    battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, "*** %s attnr %d too high (itemspell %d)", fullunitname(unr),
                  slot, itemspell);
    return;
  }
  if (!validtemplate(unr)) return;
  unit &un = unittab[unr];

  // Units that cannot act this time say why and do nothing else.
  const char *why = nullptr;
  if (incapacitated(unr)) why = "%s is incapacitated";
  if (!why && (un.flags & UST_CONFUSED) && rnd(100) <= 49) why = "%s is confused";
  if (!why && (un.flags & UST_SLIMED) && rnd(100) <= 49) why = "%s is slimed";
  int32_t col, row;
  if (!why && !findbatunit(unr, col, row)) why = "%s is not on the battlefield";
  if (why) {
    battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, why, fullunitname(unr));
    return;
  }

  int32_t pace = batpace;
  int32_t kind = 3, w = -1;
  int64_t value = 1;
  if (itemspell < 0) {
    unitattack(unr, slot, kind, w, value);
  } else if (itemspell < MAXSPELLS) {
    w = spelltab[itemspell].path;
  }
  if (w < 0) {
    logdebug1("doattack: no weapon\n");
    pace = 0;
  } else if (isspellkind(kind)) {
    pace = castspells(unr, slot, itemspell, w, value);
  } else if (validweapon(w)) {
    pace = weaponattack(unr, slot, w, kind, value);
  }
  display(pace);
}

int32_t lifeforceprice(int32_t level) {
  if (level <= 1) return 1;
  return level == 2 ? 3 : 9;
}

int32_t drainlifeforce(int32_t caster, int32_t victim, int32_t amount) {
  if (victim < 0 || victim >= MAXUNITS || amount <= 0) return 0;
  if (unitmonsterflags(victim) & SPEC_INANIMATE) return 0;
  const int32_t points = std::min<int32_t>(unittab[victim].hp, amount);
  if (rolldiceopenhalf(4, 2) < getmagicres(victim)) {
    if (debuglevel >= 1) logdebug1("lf: %s resisted %d points of lifeforce drain\n", unitname(victim), points);
    return 0;
  }
  if (debuglevel >= 1) logdebug1("lf: %s got drained for %d lifeforce points\n", unitname(victim), points);
  addflyonunits(caster, victim);
  hit(victim, points);
  return points;
}

int32_t payspelllifeforce(int32_t unr, int32_t spell) {
  if (!validtemplate(unr)) fatalexit("isll");
  int32_t col, row;
  findbatunit(unr, col, row);
  int32_t owed = lifeforceprice(spelltab[spell].level);
  logdebug1("payspelllifeforce %s at %d,%d  lf=%d\n", unitname(unr), col, row, owed);
  const int32_t reach = std::min(abil(unr, FX_DEFILER), MAXDEFILERREACH);
  const int32_t side = 2 * reach + 1;
  uint8_t mark[(2 * MAXDEFILERREACH + 1) * (2 * MAXDEFILERREACH + 1)] = {};
  const auto drain = [&](int32_t victim, int32_t amount) {
    if (victim < 0 || victim == unr) return 0;
    const int32_t got = drainlifeforce(unr, victim, amount);
    return got;
  };
  // The land and then the living around the caster give up their life.
  for (int32_t pass = 1; pass <= 2 && owed >= 1; pass++) {
    for (int32_t tries = 0; tries < LIFEFORCETRIES * owed && owed >= 1; tries++) {
      const int32_t dc = rnd(side), dr = rnd(side);
      uint8_t &m = mark[dr * side + dc];
      if (pass == 1 ? m != 0 : m >= 2) continue;
      m = static_cast<uint8_t>(pass);
      const int32_t c = col - reach + dc, r = row - reach + dr;
      if (!batcell(c, r)) continue;
      const int32_t want = 2 * owed;
      int32_t got = drain(getbatterr(c, r, 0), want);
      if (pass == 2 && got < owed) got += drain(getbatunit(c, r), owed - got);
      if (got > 0) {
        logdebug1("lf: %s drained square for %d lf\n", unitname(unr), got);
        owed -= got;
      }
    }
  }
  // What is still owed the caster pays with its own blood, when it has any.
  const uint64_t spec = unitmonsterflags(unr);
  const bool undead = (spec & SPEC_UNDEAD) != 0, inanimate = (spec & SPEC_INANIMATE) != 0;
  const bool bleeds = !undead && (!inanimate || abil(unr, FX_FALSELIFE) > 0);
  if (owed >= 1 && unittab[unr].hp >= 3 && bleeds) {
    const int32_t own = std::min<int32_t>(owed, unittab[unr].hp - 1);
    hit(unr, own);
    owed -= own;
  }
  return owed < 1 ? 1 : 0;
}
