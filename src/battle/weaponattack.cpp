#include "battle/weaponattack.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <vector>

#include "battle/aoe.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/batlog.h"
#include "battle/hit.h"
#include "battle/hitoutcome.h"
#include "battle/targeting.h"
#include "battle/weapon.h"
#include "battle/weaponhit.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/sound.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

void (*drawvisfxhook)(int32_t, int32_t, int32_t) = nullptr;
void (*drawunitshook)(float) = nullptr;

constexpr int32_t FAROFFRANGE = 100;       // the range of assassins and effects
constexpr int32_t FIRESHIELDAURA = 3;      // the least fire aura of a fire shield
constexpr int32_t SWEEPREDRAWS = 9;
constexpr int32_t WANDERDISPLAYCODE = 7000;  // from this code the display runs between the cells
constexpr int32_t SINGLEROLLTWO = 20;      // percent chance that a die of 1 is rolled as 2 on a cell
constexpr uint64_t HELPLESS = UST_ASLEEP | UST_PARALYZED | UST_STUNNED | UST_EARTHGRIP | UST_ENTANGLED | UST_ICE |
                              UST_TREE | UST_GOLD | UST_NET | UST_PETRIFIED | UST_SHACKLED;

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

static int32_t weaponparam(const weapon &w, int32_t key) {
  for (int i = 0; i + 1 < WEAPONSNDPARAMS; i += 2)
    if (w.sndparams[i] == key) return w.sndparams[i + 1];
  return 0;
}

static bool ismelee(int32_t kind) { return kind == 1 || kind == 4 || kind == 8; }

// On the battleground or burrowed, and able to act.
static bool present(int32_t unr) {
  const unit &u = unittab[unr];
  if (u.x < -1 && u.x != BURROWED1 && u.x != BURROWED2) return false;
  return !(unitstatusflags(unr) & HELPLESS);
}

// What the struck unit answers an attacker with: the charm and
// petrification auras that meet it, then the damage auras that strike back.
enum : int32_t {
  AB_SEDUCE, AB_PETRI, AB_FIRE, AB_SCOURGE, AB_COLD, AB_SHOCK, AB_POISON, AB_ACID, AB_DISEASE, AB_SLIME, AB_COUNT
};
static constexpr int32_t answerids[AB_COUNT] = {
    fxid("seduceaura"), fxid("petriaura"),  fxid("fireaura"),  FX_SCOURGEAURA,      fxid("coldaura"),
    fxid("shockaura"),  fxid("poisonaura"), fxid("acidblood"), fxid("diseaseshield"), fxid("slimeshield")};

// The damage auras of the struck unit, read before it is struck.
struct auras {
  int32_t fire, scourge, cold, shock, poison, acid, disease, slime;
};

static auras readauras(int32_t tgt, const int32_t *v) {
  auras a{};
  a.fire = v[AB_FIRE];
  if (unittab[tgt].flags2 & BONUS_FIRESHIELD) a.fire = std::max(a.fire, FIRESHIELDAURA);
  a.scourge = v[AB_SCOURGE];
  a.cold = v[AB_COLD];
  a.shock = v[AB_SHOCK];
  a.poison = std::max(0, v[AB_POISON]);
  a.acid = v[AB_ACID];
  if (debuglevel >= 1) logdebug1("causeacid %s = %d\n", unitname(tgt), a.acid);
  a.disease = v[AB_DISEASE];
  a.slime = v[AB_SLIME];
  return a;
}

// The charm and petrification auras of the target acting on the attacker,
// who is alive and present when it comes; their strengths read before. Once
// an aura has struck, the attacker is looked at again and the next strength
// read anew, as the blow may have changed either. Whether one struck.
static bool reactions(int32_t att, int32_t tgt, const int32_t *v) {
  struct reaction {
    int32_t slot;
    const char *text;
    int32_t weapon;
    int32_t value;
    bool enemiesonly;  // charm spares friends; the petrifying gaze spares nobody
  };
  static const reaction list[] = {
      {AB_SEDUCE, "%s is being charmed by %s", WPN_SEDUCTIONAURA, 1, true},
      {AB_PETRI, "%s is being petrified by %s", WPN_PETRIFICATION, 999, false},
  };
  bool struck = false;
  for (const reaction &r : list) {
    if (struck && (unittab[att].hp < 1 || !present(att))) return true;
    const int32_t s = struck ? ab(tgt, answerids[r.slot]) : v[r.slot];
    if (s <= 0) continue;
    const int32_t d = batdist(att, tgt);
    if (d < 0 || d > s + int64_t{s} * s || !samewallside(att, tgt)) continue;
    if (r.enemiesonly &&
        (unittab[att].owner == unittab[tgt].owner || aoefriends(unittab[att].owner, unittab[tgt].owner)))
      continue;
    battlelogline(att, tgt, BATLOG_EVENT, r.text, unitname(att), unitname(tgt));
    weaponhit(tgt, att, r.weapon, r.value, HITEFFECT, KIND_EFFECT, nullptr, 0);
    struck = true;
  }
  return struck;
}

// The damage auras of the struck unit striking back at the attacker.
static void strikeback(int32_t att, int32_t tgt, const auras &a, int32_t maxdmg) {
  // Most units struck in melee have no damage aura at all, and then nothing
  // below draws or strikes.
  if (a.fire <= 0 && a.scourge <= 0 && a.cold <= 0 && a.shock <= 0 && a.slime <= 0 && a.poison <= 0 &&
      a.disease <= 0 && a.acid <= 0)
    return;
  struct aura {
    int32_t strength;
    int32_t weapon;
    int64_t value;
  };
  const aura list[] = {
      {a.fire, WPN_HEATAURA, a.fire},
      {a.scourge, WPN_SCOURGEAURA, a.scourge},
      {a.cold, WPN_COLDAURA, a.cold},
      {a.shock, WPN_SHOCKAURA, a.shock},
      {a.slime, WPN_SLIMEAURA, static_cast<int64_t>(UST_SLIMED)},
      {a.poison, WPN_POISONAURA, a.poison},
      {a.disease, WPN_CAUSEDISEASE, 1},
  };
  for (const aura &x : list) {
    if (unittab[att].hp < 1) return;
    if (x.strength > 0) weaponhit(tgt, att, x.weapon, x.value, HITEFFECT, KIND_EFFECT, nullptr, 0);
  }
  // Acid blood comes last; its strength is drawn only for an attacker that
  // the other auras left alive.
  if (a.acid <= 0 || unittab[att].hp < 1) return;
  const int64_t worth = int64_t{a.acid} * maxdmg;
  int64_t acidvalue = 1;
  if (worth > 199) acidvalue = 1 + rnd(static_cast<int32_t>(std::min<int64_t>(worth / 100, INT32_MAX)));
  logdebug1("causeacid %d %d = %d (maxdmg %d)\n", a.acid, static_cast<int32_t>(worth / 100),
            static_cast<int32_t>(acidvalue), maxdmg);
  weaponhit(tgt, att, WPN_ACIDBLOOD, acidvalue, HITEFFECT, KIND_EFFECT, nullptr, 0);
}

// The count and die of a strike on a cell, the die rolled open-ended.
static void squareroll(int64_t size, int32_t &count, int32_t &value) {
  count = 0;
  value = 0;
  if (size < 1) return;
  int32_t die = static_cast<int32_t>(std::min<int64_t>(size, 1000000));
  if (die == 1) {
    count = 1;
    if (rnd(100) < SINGLEROLLTWO) die = 2;
  } else {
    count = 1 + rnd(die);
  }
  value = rolldieopen(die);
}

static bool waterbattle() {
  const int32_t t = sqterrain(batx, baty);
  return t >= 0 && t <= terrainlast && (terraintab[t].spec & TSPEC_WATER);
}

// The units a call in progress has struck, one set per call: a call started
// inside another (a follow-up weapon, a blow that sets off another attack)
// keeps its own. A set is emptied unit by unit when its call ends, so that a
// call costs what it strikes rather than the whole unit table.
struct strikeset {
  std::vector<uint8_t> mark;
  std::vector<int32_t> struck;
};
static std::deque<strikeset> strikesets;  // a deque keeps the sets in place as it grows
static size_t strikedepth = 0;

static strikeset &takestrikeset() {
  if (strikedepth == strikesets.size()) strikesets.push_back({std::vector<uint8_t>(MAXUNITS, 0), {}});
  return strikesets[strikedepth++];
}

static void givebackstrikeset(strikeset &s) {
  for (const int32_t v : s.struck) s.mark[static_cast<size_t>(v)] = 0;
  s.struck.clear();
  strikedepth--;
}

// The state of one call that its cells share.
struct attackcall {
  int32_t att, wnr, kind, level, area, look, sound, soundadj;
  int64_t dmg;
  int32_t maxdmg;
  int32_t sweep;
  strikeset *hit;
};

static void followup(attackcall &a, int32_t col, int32_t row, int32_t hits) {
  const weapon &w = weapontab[a.wnr];
  const int32_t next = w.next > 0 ? w.next : -w.next;
  logdebug1("  make next weapon attack: %s\n", weapontab[next].name);
  a.maxdmg =
      std::max(a.maxdmg, doweaponattack(a.att, next, w.nextdmg, a.kind, col, row, -1, a.level + 1, hits));
}

// Sends a sweep on to a fresh adjacent enemy with what is left of the blow.
static void trysweep(attackcall &a, int32_t overflow) {
  const weapon &w = weapontab[a.wnr];
  const bool sweep = (w.wspec & wspecbit("sweep")) && overflow > 0;
  const bool full = (w.wspec & wspecbit("fullsweep")) && a.dmg > 1;
  if (a.level != 0 || a.att < 0 || (!sweep && !full)) return;
  logdebug1("  try to find sweep target (dmgleft %d)\n", overflow);
  int32_t v = randomnearunit(a.att, 1, 0, 1, 0);
  for (int32_t i = 0; i < SWEEPREDRAWS && v >= 0 && a.hit->mark[static_cast<size_t>(v)]; i++)
    v = randomnearunit(a.att, 1, 0, 1, 0);
  if (v < 0 || a.hit->mark[static_cast<size_t>(v)]) return;
  int32_t c, r;
  findbatsquare(v, c, r);
  if (debuglevel >= 1) logdebug1("  sweeptarg = %s, %d,%d\n", unitname(v), c, r);
  addaoe(c, r, a.level + 1);
  a.dmg = sweep ? overflow : a.dmg - 1;
  if (drawunitshook) drawunitshook(1.0f);
  playfx(a.sound, a.soundadj);
  a.sweep = 1;
}

// Everything the attack does to one cell of its area.
static void strikecell(attackcall &a, int32_t col, int32_t row, int32_t hits) {
  const weapon &w = weapontab[a.wnr];
  int32_t cellhits = hits;
  bool nextstarted = false;
  for (int32_t pass = 1; pass <= 2; pass++) {
    if (pass == 2 && a.area == 0 && cellhits != 0) return;
    const int32_t v = pass == 1 ? getbatunit(col, row) : getbatterr(col, row, 0);
    if (v >= 0) cellhits++;
    if (debuglevel >= 1)
      logdebug1("  level %d, dmg %d, scenery %d, target %s\n", a.level, static_cast<int32_t>(a.dmg), pass - 1,
                v >= 0 ? unitname(v) : "none");
    if (pass == 2 && v < 0) {
      const int32_t p = weaponparam(w, SNDKEY_CRATER);
      if (p > 0 && rnd(100) < p && !waterbattle()) placeterrunit("Small Crater", col, row, FACING_NONE, 0, 0, 0);
      return;
    }
    if (pass == 1 && (v < 0 || w.dmgtype == DT_SUMMON || w.dmgtype == DT_RELEASE)) {
      hitresult h{};
      h.attacker = a.att;
      h.target = -1;
      h.weapon = a.wnr;
      h.extra = a.dmg;
      squareroll(int64_t{static_cast<int32_t>(w.dmg)} + a.dmg, h.count, h.value);
      h.col = col;
      h.row = row;
      h.attmnr = a.att >= 0 ? unittab[a.att].mnr : -1;
      h.wspec = w.wspec;
      if (w.dmgtype == DT_SUMMON || w.dmgtype == DT_RELEASE) squareoutcome(h);
      if (w.next < -1 && !nextstarted) {
        nextstarted = true;
        followup(a, col, row, cellhits);
      }
      continue;
    }
    // A unit in the middle of dying, such as the source of a death
    // explosion, is not struck again.
    if (a.hit->mark[static_cast<size_t>(v)] || unittab[v].hp < 1) continue;
    a.hit->mark[static_cast<size_t>(v)] = 1;
    a.hit->struck.push_back(v);
    int32_t overflow = 0;
    const int32_t res = weaponhit(a.att, v, a.wnr, a.dmg, a.level, a.kind, &overflow, a.sweep);
    a.maxdmg = std::max(a.maxdmg, res);
    if (w.next == a.wnr) fatalexit("weapon loop 1");
    if (!nextstarted && ((w.next > 0 && res > 0) || w.next < -1)) {
      nextstarted = true;
      followup(a, col, row, cellhits);
    }
    // A blow that broke a piece sweeps on as one that struck a unit does.
    trysweep(a, overflow);
  }
}

int32_t doweaponattack(int32_t att, int32_t wnr, int64_t damage, int32_t kind, int32_t col, int32_t row,
                       int32_t forcedaoe, int32_t level, int32_t hits) {
  if (wnr < 0 || wnr >= MAXWEAPONS) return 0;
  const weapon &w = weapontab[wnr];
  const int32_t area = forcedaoe == -1 ? w.aoe : forcedaoe;
  const int32_t owner = att >= 0 ? unittab[att].owner : -1;

  // Choose the cell when asked.
  if (col == AIMCELL && row == AIMCELL) {
    if (att < 0) return 0;
    gettargetsq(att, -1, wnr, kind, damage, col, row);
  }
  int32_t tgt = -1;
  if (col < batwidth && row < BATROWS) {
    tgt = getbatunit(col, row);
    if (tgt < 0) tgt = getbatterr(col, row, 0);
  }
  if (debuglevel >= 1) {
    int32_t absdist = 9999;
    if (att >= 0) unitsqdist(att, col, row, absdist);
    logdebug1("doweaponattack(%d) %s[%d] on %s[%d](%d,%d) with %s, absdist %d, forceaoe %d, look %d\n", level,
              unitname(att), att, unitname(tgt), tgt, col, row, w.name, absdist, forcedaoe, w.look);
  }

  // Only a blow that weakens with distance needs the reach, so only such a
  // blow works it out, before the blow changes anything.
  const bool rangepen = (w.wspec & wspecbit("rangepen")) && tgt >= 0 && att >= 0;
  const int32_t range = !rangepen                                        ? 0
                        : kind == KIND_ASSASSIN || kind == KIND_EFFECT ? FAROFFRANGE
                                                                       : w.range + rangebonus(att, kind, wnr);

  // A lucky strike doubles a plain blow once.
  int64_t dmg = damage;
  if (att >= 0 && (unittab[att].flags2 & BONUS_LUCKYSTRIKE) && dmg >= 1 && dmg <= 99 && w.dmgtype >= DT_SLASH &&
      w.dmgtype <= DT_MAGIC) {
    dmg *= 2;
    unittab[att].flags2 &= ~BONUS_LUCKYSTRIKE;
    battlelogtext(BATLOG_RESULT, "Lucky strike doubling damage");
  }
  if (rangepen) {
    const int32_t half = (range + 1) / 2;
    if (batdist(att, tgt) > half * half) dmg = (dmg + 1) / 2;
  }

  attackcall a{att, wnr, kind, level, area, -1, -1, 0, dmg, 0, 0, nullptr};
  if (batshow) {
    a.look = w.look;
    a.sound = w.sound;
  }
  a.soundadj = weaponparam(w, 1) + weaponparam(w, SNDKEY_VOLUME2);
  if (tgt < 0 && col < 0) return 0;
  playfx(a.sound, a.soundadj);

  // The target's reactions to an attacker who comes for it.
  auras back{};
  if (level == 0 && att >= 0 && tgt >= 0) {
    // The damage auras matter only against a blow in melee.
    int32_t v[AB_COUNT];
    unitabilities(tgt, answerids, ismelee(kind) ? AB_COUNT : AB_FIRE, v);
    if (ismelee(kind)) back = readauras(tgt, v);
    if (unittab[att].hp >= 1 && present(att)) {
      if (reactions(att, tgt, v) && (unittab[att].hp < 1 || !present(att))) return 0;
    }
  }
  // A charmed attacker fights for its new side no more this blow.
  if (level == 0 && att >= 0 && unittab[att].owner != owner) return 0;

  const int32_t lv = level + 1;
  calcaoe(att, col, row, area, lv);
  a.hit = &takestrikeset();
  for (int32_t i = 0; i <= getaoe(lv); i++) {
    const int32_t c = aoelist[lv][i].col, r = aoelist[lv][i].row;
    if (a.look >= 0 && batshow) {
      if (drawvisfxhook) drawvisfxhook(a.look, c, r);
      if (area >= WANDERDISPLAYCODE && i > 0) {
        if (drawunitshook) drawunitshook(0.2f);
        playfx(a.sound, a.soundadj);
      }
    }
    strikecell(a, c, r, hits);
  }
  givebackstrikeset(*a.hit);

  // The struck unit's auras strike back at an attacker still there and
  // awake to meet them.
  if (level == 0 && att >= 0 && tgt >= 0 && unittab[att].hp >= 1 && present(att))
    strikeback(att, tgt, back, a.maxdmg);
  return a.maxdmg;
}
