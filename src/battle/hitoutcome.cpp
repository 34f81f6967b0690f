/*
 * Applies one resolved strike to its target, choosing the effect by the weapon's damage type.
 * hitoutcome runs that effect first, then lets the blow wake a sleeper, then adds what the
 * weapon's bits ask for; each step sees the hit points and template the one before it left behind.
 * squareoutcome serves strikes on a bare cell and shares release and summon with it. The summon
 * counters in battlesummons are kept per template, so all summoners in a battle draw on the same
 * ones.
 */
#include "battle/hitoutcome.h"

#include <algorithm>
#include <cstring>

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "battle/hiteffects.h"
#include "battle/joinfight.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

constexpr int32_t FX_HPOVERFLOW = fxid("hpoverflow");
constexpr int32_t FX_PHANTASM = fxid("phantasm");
constexpr int32_t FX_RELEASEPHANT = fxid("releasephant");
constexpr int32_t FX_RELEASERATE = fxid("releaserate");
constexpr int32_t FX_MAXSUM = fxid("maxsum");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_DEEPSLEEPER = fxid("deepsleeper");
constexpr uint64_t SPEC_NODRAIN = bit(21);
constexpr int32_t SNDKEY_DISINTEGRATE = 7;

constexpr char PREFIX_RELEASE[] = "Release ";
constexpr char PREFIX_SUMMON[] = "Summon ";
constexpr char PREFIX_POLYMORPH[] = "Polymorph into ";

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

// Checks the index as well as the template, so an attacker of -1 answers false instead of reading
// outside unittab.
static bool hastemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

// sndparams is a flat list of pairs, key then value. The bound i + 1 keeps the value of the last
// pair inside the array. A missing key gives 0, the same as a key stored with 0.
static int32_t weaponparam(const weapon &w, int32_t key) {
  for (int i = 0; i + 1 < WEAPONSNDPARAMS; i += 2)
    if (w.sndparams[i] == key) return w.sndparams[i + 1];
  return 0;
}

static bool startswith(const char *s, const char *prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

int32_t summonedmonster(const char *weaponname, int32_t sea) {
  fatalif(!startswith(weaponname, PREFIX_SUMMON), "bad summon");
  // Points into the weapon's own name, just past the prefix: "Summon Wolf" leaves "Wolf", which a
  // sea battle turns into "Sea Dog" before the lookup.
  const char *name = weaponname + strlen(PREFIX_SUMMON);
  // Land beasts called to a sea battle come as their kin of the sea.
  if (sea) {
    if (strcmp(name, "Snake") == 0) name = "Water Snake";
    else if (strcmp(name, "Wolf") == 0) name = "Sea Dog";
    else if (strcmp(name, "Scorpion") == 0) name = "Lobster";
  }
  return indexedmn2n(name, 0);
}

// New units of the templates for the attacker's side, on the cell (-1: the
// attacker's own).
static void bringin(int32_t att, int32_t count, int32_t mnr, int32_t phantasmlevel, int32_t col, int32_t row) {
  // The cell is looked up once, so the whole group is aimed at the same place and putintofight
  // spreads it from there.
  if (col < 0) findbatsquare(att, col, row);
  for (int32_t i = 0; i < count; i++) {
    // A phantasm's template is drawn anew for each unit, so one release can bring a mixed group of
    // the same level; mnr is not used then.
    const int32_t m = phantasmlevel >= 0 ? randommonsterinrange(phantasmlevel, phantasmlevel) : mnr;
    const int32_t n = newunit(unittab[att].x, unittab[att].y, unittab[att].owner, FOL_NONE, m);
    // When no unit can be made the loop goes on, so fewer than count may arrive. The callers do
    // not learn of it.
    if (n < 0) continue;
    // Marks the unit as one that banishunit kills rather than keeps waiting for the end of the
    // battle.
    unittab[n].flags |= UST_TEMPORARY;
    putintofight(n, col, row, 3);
    // Called by a swallowed unit and finding no cell, it stays inside with it.
    if (unittab[n].x == UNITX_SWALLOWED) noteholder(n);
  }
}

static bool phantasmlevelexists(int32_t level) {
  if (level < 1) return false;
  for (int32_t m = 0; m <= monlast && m < MAXMONSTERS; m++)
    if (monability(m, FX_PHANTASM) == level) return true;
  return false;
}

static void release(const hitresult &h, const weapon &w, bool onsquare) {
  logdebug1(onsquare ? "weaponhitsquare release d%d unr%d\n" : "weaponhit release d%d unr%d\n", h.value,
            h.attacker);
  fatalif(!startswith(w.name, PREFIX_RELEASE), "bad release");
  // Without an attacker the level is 0, which phantasmlevelexists refuses, so such a strike ends
  // in the bad release report below.
  const int32_t level = h.attacker >= 0 ? ab(h.attacker, FX_RELEASEPHANT) : 0;
  if (!phantasmlevelexists(level)) {
    logwarning("***** Bad release: %s\n", w.name);
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "Bad release: %s\n", w.name);
    return;
  }
  if (h.attacker < 0 || h.value < 1) return;
  // The attacker cannot release more than it holds. With 5 stored, a count of 2 and a release rate
  // of 1, 3 come out and 2 stay.
  const int32_t k = std::min(getextraability(h.attacker, FX_STOREDPHANTASMS),
                             h.count + ab(h.attacker, FX_RELEASERATE));
  if (k < 1) return;
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s releases %d phantasm", unitname(h.attacker), k);
  bringin(h.attacker, k, -1, level, onsquare ? h.col : -1, h.row);
  // The store drops by the k announced, whether or not bringin found room for every one of them.
  setextraability(h.attacker, FX_STOREDPHANTASMS, getextraability(h.attacker, FX_STOREDPHANTASMS) - k);
  playfx(SND_RELEASE, 0);
}

static void summon(const hitresult &h, const weapon &w, bool onsquare) {
  // The sea names apply only to a strike on a unit; a strike on a cell passes 0 and takes the name
  // as written.
  const int32_t m = summonedmonster(w.name, onsquare ? 0 : batsea);
  if (m < 0) {
    logwarning("***** Bad summon: %s\n", w.name);
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "Bad summon: %s\n", w.name);
    return;
  }
  const char *name = montab[m].name;
  // An own limit of 0 means the template sets none, and the default applies.
  const int32_t ownlimit = monability(m, FX_MAXSUM);
  const int32_t limit = ownlimit != 0 ? ownlimit : DEFAULTMAXSUMMONS;
  // A reference, so the changes below last for the battle. The value -1 marks a template that
  // refuses from now on.
  int16_t &counter = battlesummons[m];
  // A template called too often may refuse for the rest of the battle.
  if (counter == -1 || (counter >= limit && rnd(100) < 50)) {
    counter = -1;
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "Summon %s failed\n", name);
    return;
  }
  // The limit is tested before the count is added, so it can be overshot: with limit 25, a counter
  // of 24 and a count of 5 give 29, and only the next call risks refusal. The cap of 32000 keeps
  // the sum within int16_t.
  counter = static_cast<int16_t>(std::min(32000, counter + h.count));
  logdebug1("summoned %s = %d\n", name, counter);
  if (h.attacker < 0 || h.value < 1) return;
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s summons %d %s", unitname(h.attacker), h.count, name);
  bringin(h.attacker, h.count, m, -1, onsquare ? h.col : -1, h.row);
}

static void polymorph(const hitresult &h, const weapon &w) {
  fatalif(!startswith(w.name, PREFIX_POLYMORPH), "bad polymorph");
  const int32_t m = indexedmn2n(w.name + strlen(PREFIX_POLYMORPH), 0);
  if (m < 0) {
    logwarning("***** Bad polymorph: %s\n", w.name);
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "Bad polymorph: %s", w.name);
    return;
  }
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s is polymorphed", unitname(h.target));
  unit &t = unittab[h.target];
  setunitmnr(t, m);
  // The template is changed first, so getmaxhp gives the new maximum. Hit points are only cut, not
  // raised: 40 become 15 under a maximum of 15, while 8 stay 8.
  t.hp = clamphp(std::min<int32_t>(t.hp, getmaxhp(h.target)));
}

// The target's morale: weaponhit may have asked for it already, and the
// answer holds until the outcome changes something.
static int32_t targetmorale(const hitresult &h) { return h.moraleknown ? h.morale : getmorale(h.target); }

static void fear(const hitresult &h) {
  unit &t = unittab[h.target];
  // Units owned by PL_TERRAIN feel no fear and get no message.
  if (t.owner == PL_TERRAIN) return;
  const int32_t mor = targetmorale(h);
  // A sleeper only gets the message; neither flag is set. For the others, with morale 10, a value
  // of 12 or more makes the unit run, 9 to 11 make it afraid, and 8 or less is resisted.
  if (t.flags & UST_ASLEEP) {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s has a nightmare", unitname(h.target));
  } else if (mor + 1 < h.value) {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s runs away in fear", fullunitname(h.target));
    t.flags |= UST_PANICKED;
  } else if (mor - 2 < h.value) {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s is afraid", fullunitname(h.target));
    t.flags |= UST_AFRAID;
  } else {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s resists the fear", unitname(h.target));
  }
}

static void bless(const hitresult &h) {
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s is affected", unitname(h.target));
  // For a blessing, extra is a mask of flags2 bits.
  uint64_t mask = static_cast<uint64_t>(h.extra);
  if ((mask & BONUS_PRIMAL) && !canbeprimal(h.target)) mask &= ~BONUS_PRIMAL;
  unit &t = unittab[h.target];
  // A unit that already has every bit stops here, so repeating a blessing does not add hit points
  // again.
  if ((t.flags2 | mask) == t.flags2) return;
  const int32_t before = getmaxhp(h.target);
  t.flags2 |= mask;
  const int32_t gain = getmaxhp(h.target) - before;
  // Hit points rise by as much as the maximum did: 12 of 20 become 18 of 26. The dead gain
  // nothing, and a lower maximum takes nothing away here.
  if (t.hp > 0 && gain > 0) t.hp = clamphp(int64_t{t.hp} + gain);
}

// A charmed, enslaved or corrupted unit joins its new side where it stands.
static void turn(const hitresult &h, int32_t enslave) {
  // A refused change of side leaves the unit as it was. After a successful one, putintofight
  // returns at once if the unit is still on the field.
  if (changeside(h.target, h.attacker, -1, enslave)) putintofight(h.target, -1, -1, 0);
}

static void animate(const hitresult &h) {
  int32_t m = -1;
  if (h.extra == 2) m = animatemushroom(h.target);
  else if (h.extra == 1) m = animatetree(h.target);
  else logdebug1("*** bad animate, d %d\n", static_cast<int32_t>(h.extra));
  // An unknown sub-kind leaves m at -1. Everything is checked here, before the first change to the
  // target, so that it is not left half animated.
  if (m < 0 || h.col < 0 || h.attacker < 0 || unittab[h.attacker].owner < 0) return;
  unit &t = unittab[h.target];
  const int32_t before = getmaxhp(h.target);
  setunitmnr(t, m);
  // The damage already taken carries over: 3 of 10 become 33 when the new maximum is 40. At least
  // 1 point is left, so the animated unit starts alive.
  t.hp = clamphp(std::max<int64_t>(1, int64_t{t.hp} + getmaxhp(h.target) - before));
  t.owner = unittab[h.attacker].owner;
  t.flags |= UST_TEMPORARY;
  // putintofight ignores a unit that is already on the field, so it has to be taken off first. The
  // owner is set before this because putintofight chooses its search direction by side.
  removefrombattlefield(h.target);
  putintofight(h.target, h.col, h.row, 6);
}

static void heal(const hitresult &h) {
  unit &t = unittab[h.target];
  // Healing reaches one point above half the maximum at most. With a maximum of 30 and 10 hit
  // points left, a value of 20 heals 6, up to 16; a unit already at 16 gets nothing and no
  // message.
  const int32_t amount = std::min(h.value, getmaxhp(h.target) / 2 - t.hp + 1);
  if (amount < 1) return;
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s is healed for %d points", unitname(h.target), amount);
  battletext(h.target, 1, 1, 1, "+%d", amount);
  t.hp = clamphp(int64_t{t.hp} + amount);
}

// Damage of the damaging types; the hit points it took.
static int32_t damage(const hitresult &h, const weapon &w, int32_t dt) {
  const int32_t v = h.value;
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s takes %d points of damage", unitname(h.target),
                v < 1 ? 0 : v);
  if (v < 1) return 0;
  unit &t = unittab[h.target];
  if (batshow) {
    if (h.wspec & wspecbit("yellow")) battletext(h.target, 1, 1, 0, "%d", v);
    else if (h.wspec & wspecbit("blue")) battletext(h.target, 0.4f, 0.4f, 1, "%d", v);
    else if (h.wspec & wspecbit("purple")) battletext(h.target, 1, 0.4f, 1, "%d", v);
    else battletext(h.target, 1, 0, 0, "%d", v);
  }
  if (weaponparam(w, SNDKEY_DISINTEGRATE) > 0) hitdisintegrate = 1;
  // Taken before hit() changes the hit points. A blow of 12 against 5 hit points deals 5, and a
  // target already below 1 gives 0.
  const int32_t dealt = std::max(0, std::min<int32_t>(v, t.hp));
  hit(h.target, v);
  // The chance falls by half the resistance: fire resistance 20 leaves 25 in 100, and 70 or more
  // leaves none. The cold line below works the same way.
  if (dt == DT_FIRE && rnd(100) < 35 - fireres(h.target) / 2) addaffliction(h.target, UST_BURNING);
  if (dt == DT_COLD && rnd(100) < 35 - coldres(h.target) / 2) addaffliction(h.target, UST_NUMBNESS);
  if (dt == DT_SHOCK && !resiststunmr(h.target) && !resiststunstr(h.target)) addaffliction(h.target, UST_STUNNED);
  if (h.attacker >= 0 && t.hp < 1) {
    unittab[h.attacker].kills++;
    unittab[h.attacker].bat[BATKILLS]++;
  }
  return dealt;
}

// A hit wakes the sleeper, unless its sleep is deeper than the blow.
static void wake(const hitresult &h) {
  unit &t = unittab[h.target];
  if (!(t.flags & UST_ASLEEP) || t.hp < 1) return;
  const int32_t deep = ab(h.target, FX_DEEPSLEEPER);
  if (deep > 0) {
    // The roll runs from 1 to deep, and the sleep holds when it reaches the blow's value. With
    // deep 6 and a value of 4, rolls of 4 to 6 keep the unit asleep; a value of 1 cannot wake a
    // deep sleeper.
    const int32_t roll = deep == 1 ? 1 : 1 + rnd(deep);
    if (roll >= h.value) {
      battlelogline(h.attacker, h.target, BATLOG_RESULT, "Deep sleeper prevented %s from awakening",
                    unitname(h.target));
      return;
    }
  }
  t.flags &= ~UST_ASLEEP;
  if (t.flags2 & BONUS_BERSERK) {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s awakens and is no longer enraged", unitname(h.target));
    // This costs hit points and may kill the unit, and aftereffects, which runs next, then treats
    // it as dead.
    endberserk(h.target);
  } else {
    battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s awakens", unitname(h.target));
  }
}

// A body that can be made into another humanoid; dispossession asks for a
// living, solid one.
static bool humanoid(int32_t mnr, bool dispossess) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return false;
  const uint64_t spec = montab[mnr].spec;
  if (!(spec & (SPEC_ALLITEMSLOTS | SPEC_WEAPONSLOTS))) return false;
  // Tested ahead of the traits below, so a human body passes for both uses whatever else it is
  // marked as.
  if (spec & SPEC_HUMAN) return true;
  const bool ape = monability(mnr, FX_APE) > 0;
  if (!dispossess) {
    constexpr uint64_t unliving = SPEC_UNDEAD | SPEC_ANIMAL | SPEC_ETHEREAL | SPEC_DEMONIC | SPEC_INANIMATE;
    // Both uses bar the same traits and differ over apes: here an ape passes even if it is an
    // animal, while dispossession turns it away.
    return ape || !(spec & unliving);
  }
  constexpr uint64_t unliving = SPEC_UNDEAD | SPEC_ANIMAL | SPEC_DEMONIC | SPEC_INANIMATE;
  return !ape && !(spec & unliving) && !(spec & SPEC_ETHEREAL);
}

static void become(const hitresult &h, int32_t mnr) {
  // Callers may pass a failed lookup or an index past the end of the table; the target then simply
  // stays as it is.
  if (mnr < 0 || mnr >= MAXMONSTERS) return;
  battlelogline(h.attacker, h.target, BATLOG_RESULT, "%s becomes a %s", unitname(h.target), montab[mnr].name);
  // transformunit copies the attacker's owner and position, so putintofight then searches for the
  // new side, starting from the target's old cell.
  transformunit(h.target, mnr, h.attacker);
  putintofight(h.target, h.col, h.row, 0);
}

static void aftereffects(const hitresult &h, int32_t dealt, int32_t origmnr) {
  const int32_t att = h.attacker, tgt = h.target;
  if (att < 0) return;
  unit &a = unittab[att];
  // A reference, so t.hp and t.mnr below show the result of each transformation as it happens.
  const unit &t = unittab[tgt];
  // The drainer takes the life it struck out.
  if ((h.wspec & wspecbit("drain")) && dealt > 0 && !(unitmonsterflags(tgt) & (SPEC_NODRAIN | SPEC_INANIMATE))) {
    battlelogline(att, tgt, BATLOG_RESULT, "%s heals %d hit points", unitname(att), dealt);
    int64_t hp = int64_t{a.hp} + dealt;
    // Without the overflow ability, drained life stops at twice the maximum: with a maximum of 20,
    // 35 hit points and 9 dealt end at 40.
    if (ab(att, FX_HPOVERFLOW) <= 0) hp = std::min<int64_t>(hp, 2 * int64_t{getmaxhp(att)});
    a.hp = clamphp(hp);
    battletext(att, 1, 1, 1, "+%d", dealt);
  }
  if ((h.wspec & wspecbit("reanimate")) && t.hp < 1) {
    const int32_t undead = corpseundead(tgt);
    if (undead >= 0) {
      battlelogline(att, tgt, BATLOG_RESULT, "%s is reanimated", unitname(tgt));
      transformunit(tgt, undead, att);
      putintofight(tgt, h.col, h.row, 0);
    }
  }
  // Read after reanimation, which gives the body full hit points again. The steps from here on
  // each ask for a dead target, so the first transformation that succeeds shuts out the later
  // ones, and their order is their priority.
  const bool dead = t.hp < 1;
  if ((h.wspec & wspecbit("replicate")) && dead && humanoid(t.mnr, false) && hastemplate(att)) become(h, a.mnr);
  // Size is judged by the template from before the strike, while the humanoid test looks at the
  // current one.
  if ((h.wspec & wspecbit("ghoulify")) && unittab[tgt].hp < 1 && humanoid(unittab[tgt].mnr, false) &&
      origmnr >= 0 && !(montab[origmnr].spec & SPEC_TINY) && !(montab[origmnr].move & MV_HUGE))
    become(h, indexedmn2n((montab[origmnr].spec & SPEC_SMALLHUMANOID) ? "Little Ghoul" : "Ghoul", 0));
  if ((h.wspec & wspecbit("dispossess")) && unittab[tgt].hp < 1 && humanoid(unittab[tgt].mnr, true) &&
      montab[unittab[tgt].mnr].mor != MINDLESSMORALE)
    become(h, indexedmn2n("Dispossessed Spirit", 0));
  if ((h.wspec & wspecbit("mutate")) && h.attmnr >= 0 && unittab[tgt].hp < 1 && hastemplate(tgt)) {
    const uint64_t spec = montab[unittab[tgt].mnr].spec;
    // An inanimate body counts as lifeless unless it has false life.
    const bool lifeless = (spec & SPEC_INANIMATE) && ab(tgt, FX_FALSELIFE) <= 0;
    // The result is the template that follows the attacker's in montab, counted from the one it
    // had when the strike began: 40 gives 41.
    if (!lifeless && !(spec & SPEC_ETHEREAL)) become(h, h.attmnr + 1);
  }
}

int32_t hitoutcome(const hitresult &h, int32_t *overflow) {
  if (overflow) *overflow = 0;
  const weapon &w = weapontab[h.weapon];
  const int32_t dt = w.dmgtype, v = h.value, tgt = h.target, att = h.attacker;
  unit &t = unittab[tgt];
  // Saved before the switch, because polymorph and animate replace the template and aftereffects
  // still needs the old one.
  const int32_t origmnr = t.mnr;
  int32_t dealt = 0;
  // A strike of 1 or more wakes a sleeper unless its case clears this.
  bool wakes = v >= 1;
  switch (dt) {
    case DT_FEAR:
      wakes = false;
      if (v >= 1) fear(h);
      break;
    case DT_POISON:
      wakes = false;
      if (v < 1) break;
      battlelogline(att, tgt, BATLOG_RESULT, "%s is poisoned for %d points", unitname(tgt), v);
      // An immune target still gets the message, but its poison does not rise.
      if (!(unitmonsterflags(tgt) & SPEC_POISONIMMUNE)) t.poison = clamphp(int64_t{t.poison} + v);
      break;
    case DT_RELEASE:
      release(h, w, false);
      break;
    case DT_AFFLICT:
      wakes = false;
      if (v < 1) break;
      if (affimmune(tgt, static_cast<uint64_t>(h.extra))) {
        battlelogline(att, tgt, BATLOG_RESULT, "%s is immune", unitname(tgt));
      } else {
        battlelogline(att, tgt, BATLOG_RESULT, "%s is affected", unitname(tgt));
        addaffliction(tgt, static_cast<uint64_t>(h.extra));
      }
      break;
    case DT_BLESS:
      wakes = false;
      if (v >= 1) bless(h);
      break;
    case DT_CHARM:
    case DT_ENSLAVE:
      if (v < 1) break;
      battlelogline(att, tgt, BATLOG_RESULT, dt == DT_CHARM ? "%s is charmed" : "%s is enslaved", unitname(tgt));
      turn(h, dt == DT_ENSLAVE);
      break;
    case DT_POLYMORPH:
      fatalif(!startswith(w.name, PREFIX_POLYMORPH), "bad polymorph");
      if (v >= 1) polymorph(h, w);
      break;
    case DT_SLEEP:
      // wake() runs after the switch and would otherwise end the sleep that this case has just
      // given.
      wakes = false;
      if (v < 1) break;
      battlelogline(att, tgt, BATLOG_RESULT, "%s falls asleep", unitname(tgt));
      addaffliction(tgt, UST_ASLEEP);
      break;
    case DT_PARALYZE:
    case DT_PETRIFY:
      if (v < 1) break;
      battlelogline(att, tgt, BATLOG_RESULT, dt == DT_PARALYZE ? "%s is paralyzed" : "%s is petrified",
                    unitname(tgt));
      addaffliction(tgt, dt == DT_PARALYZE ? UST_PARALYZED : UST_PETRIFIED);
      break;
    case DT_SUMMON:
      summon(h, w, false);
      break;
    case DT_SWALLOW:
      if (v < 1 || att < 0) break;
      logdebug1("  swallow %d dmg%d\n", tgt, v);
      battlelogline(att, tgt, BATLOG_RESULT, "%s is swallowed", unitname(tgt));
      swallowunit(att, tgt);
      break;
    case DT_MIRROR:
      if (att < 0) break;
      battlelogline(att, tgt, BATLOG_RESULT, "%s creates %d mirror images", unitname(att), h.count);
      // Images do not add up; the larger number stays. Holding 3 and rolling 2 leaves 3.
      setextraability(att, FX_MIRRORIMAGES, std::max(h.count, getextraability(att, FX_MIRRORIMAGES)));
      break;
    case DT_CORRUPT:
      // A value equal to the morale is enough to corrupt. The refusal is announced only for values
      // of 1 or more.
      if (v < targetmorale(h)) {
        if (v >= 1) battlelogline(att, tgt, BATLOG_RESULT, "%s refused corruption attempt", unitname(tgt));
        break;
      }
      battlelogline(att, tgt, BATLOG_RESULT, "%s is corrupted", unitname(tgt));
      turn(h, 0);
      break;
    case DT_BANISH:
      if (v < 1) break;
      if (ib(tgt) < 2) {
        battlelogline(att, tgt, BATLOG_RESULT, "%s is banished from this plane", unitname(tgt));
        banishunit(tgt);
      } else {
        battlelogline(att, tgt, BATLOG_RESULT, "%s is banished for %d points of damage", unitname(tgt), v);
        // The hit is made directly and not through damage(), so dealt stays 0 and neither overflow
        // nor life drain follows from it.
        hit(tgt, v);
      }
      break;
    case DT_ANIMATE:
      if (v >= 1) animate(h);
      break;
    case DT_HEAL:
      if (v >= 1) heal(h);
      break;
    default:
      dealt = damage(h, w, dt);
      // What the target could not absorb: 12 against 5 hit points leaves 7. For the other damage
      // types it stays at the 0 set on entry.
      if (overflow) *overflow = std::max(0, v - dealt);
      if (debuglevel >= 2)
        logdebug2("dmg %d, d %d, dmgdeal %d, overflow %d\n", static_cast<int32_t>(h.extra), v, dealt,
                  std::max(0, v - dealt));
      break;
  }
  if (wakes) wake(h);
  aftereffects(h, dealt, origmnr);
  return v;
}

void squareoutcome(const hitresult &h) {
  const weapon &w = weapontab[h.weapon];
  // The target is -1 here, so only the two effects that do not look it up in unittab can run;
  // other damage types do nothing to a bare cell.
  if (w.dmgtype == DT_RELEASE) release(h, w, true);
  else if (w.dmgtype == DT_SUMMON) summon(h, w, true);
}
