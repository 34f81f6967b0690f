#include "battle/weaponhit.h"

#include <algorithm>

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/hit.h"
#include "battle/hitoutcome.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

constexpr int32_t FX_AWE = fxid("awe");
constexpr int32_t FX_AIRSHIELD = fxid("airshield");
constexpr int32_t FX_VENGEANCE = fxid("vengeance");
constexpr int32_t FX_FIRERES = fxid("fireres");
constexpr int32_t FX_COLDRES = fxid("coldres");
constexpr int32_t FX_SHOCKRES = fxid("shockres");
constexpr int32_t FX_POISONRES = fxid("poisonres");
constexpr int32_t FX_ACIDRES = fxid("acidres");
constexpr int32_t FX_EVASION = fxid("evasion");
constexpr int32_t FX_STONEBEING = fxid("stonebeing");
constexpr int32_t FX_DISPLACED = fxid("displaced");
constexpr int32_t FX_HOLYVENGEANCE = fxid("holyvengeance");
constexpr int32_t FX_TREEPIECE = fxid("fungus");
constexpr int32_t FX_CLIFFPIECE = 452;
constexpr int32_t SNDKEY_WALLKILL = 5;
constexpr uint64_t BONUS_LUCK = bit(7);
constexpr uint64_t BONUS_AIRSHIELD = bit(11);
constexpr uint64_t BONUS_AWE = bit(13);
constexpr uint64_t BONUS_DISPLACEMENT = bit(21);
constexpr uint64_t BONUS_QUICKNESS = bit(30);
constexpr uint64_t BONUS_TWISTFATE = bit(32);
constexpr uint64_t BONUS_WIND = bit(33);
constexpr uint64_t MOVE_FLOATING = bit(7);
constexpr int32_t AIRSHIELDBONUS = 75;
constexpr int32_t MARKERTIME_AWE = 500;
constexpr int32_t MARKERTIME_AIRSHIELD = 400;
constexpr int32_t HUGETEMPLATEHP = 499;

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

// The largest blow a rule works out; what may be large (strength, a
// resistance) is worked out wide and kept inside it.
constexpr int64_t BLOWLIMIT = 1000000;

// Damage after a resistance in percent; a negative one raises it.
static int32_t resisted(int32_t v, int32_t res) {
  return static_cast<int32_t>(std::clamp<int64_t>(v - int64_t{v} * res / 100, 0, BLOWLIMIT));
}

static bool ismeleekind(int32_t kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 17; }

// The effect types act without armour or strength and cannot be dodged.
static bool iseffecttype(int32_t dt) {
  return dt == DT_FEAR || (dt >= DT_RELEASE && dt <= DT_SLEEP) || dt == DT_SUMMON || dt == DT_ENSLAVE ||
         dt == DT_MIRROR || dt == DT_CORRUPT || dt == DT_BANISH || dt == DT_ANIMATE;
}
static bool isdodgeable(int32_t dt) { return !iseffecttype(dt) && dt != DT_HEAL; }
static bool isphysical(int32_t dt) { return dt >= DT_SLASH && dt <= DT_PIERCE; }

static int32_t weaponparam(const weapon &w, int32_t key) {
  for (int i = 0; i + 1 < WEAPONSNDPARAMS; i += 2)
    if (w.sndparams[i] == key) return w.sndparams[i + 1];
  return 0;
}

static void setmarker(int32_t unr, int32_t kind, int32_t time) {
  if (unr >= 0 && unr < MAXUNITS) unittab[unr].bat[BATMARKER] = kind * 65536 + time;
}

// Both owners on one side: the same owner, or players of one team.
static bool sameside(int32_t a, int32_t b) {
  if (a == b) return true;
  if (a < 0 || b < 0 || a >= MAXPLAYERS || b >= MAXPLAYERS) return false;
  return playertab[a].team > 0 && playertab[a].team == playertab[b].team;
}

// getcover of a target found on the cell (col, row).
static int32_t coverat(int32_t col, int32_t row, int32_t kind) {
  int32_t cover = 0;
  if (const int32_t u = getbatunit(col, row); u >= 0) cover += ab(u, FX_COVER);
  if (const int32_t t = getbatterr(col, row, 0); t >= 0) cover += ab(t, FX_COVER);
  if (cover > 0 && ismeleekind(kind)) cover = 1;
  return cover;
}

int32_t getcover(int32_t target, int32_t kind) {
  int32_t col, row;
  if (!findbatsquare(target, col, row)) return 0;
  return coverat(col, row, kind);
}

namespace {
// A fact of the target, asked by the first rule that reads it and kept
// until forgotten.
template <typename T, T (*ask)(int32_t)>
struct askedonce {
  int32_t unr;
  bool known = false;
  T value{};
  T get() {
    if (!known) {
      value = ask(unr);
      known = true;
    }
    return value;
  }
  void forget() { known = false; }
};
// Its movement bits: only a few kinds of weapon read them.
using movebits = askedonce<uint64_t, gmt>;
// Its morale: the test of a mind, the morale dice and the outcome of fear
// or corruption may all ask; every write to the target on the way forgets it.
using moralememo = askedonce<int32_t, getmorale>;
}  // namespace

// The weapon bits that spare some targets; most weapons carry none of them.
constexpr uint64_t WSPEC_SPARING =
    wspecbit("onlyenemy") | wspecbit("onlyfriend") | wspecbit("affectundead") | wspecbit("affecthuman") |
    wspecbit("mind") | wspecbit("inanimate") | WSPEC_NOTTERRAIN | WSPEC_NOTIMMOBILE | wspecbit("stone") |
    wspecbit("tree") | wspecbit("ethereal") | wspecbit("undead") | wspecbit("huge") | wspecbit("affectanimal") |
    wspecbit("affectmale") | wspecbit("affectfemale") | wspecbit("large") | wspecbit("flying") |
    wspecbit("mundane");

// Whether one of the sparing bits of the weapon spares the target.
static bool sparedbybits(int32_t att, int32_t tgt, uint64_t ws, int32_t dt, uint64_t spec, movebits &mv,
                         moralememo &mor) {
  const unit &t = unittab[tgt];
  const monster &m = montab[t.mnr];
  if (att >= 0 && (ws & (wspecbit("onlyenemy") | wspecbit("onlyfriend")))) {
    const int32_t ao = unittab[att].owner, to = t.owner;
    const bool friends = sameside(ao, to);
    if ((ws & wspecbit("onlyenemy")) && friends) return true;
    // Nobody outside the player slots is a friend, not even of itself.
    const bool slots = ao >= 0 && ao < MAXPLAYERS && to >= 0 && to < MAXPLAYERS;
    if ((ws & wspecbit("onlyfriend")) && (!friends || !slots)) return true;
  }
  if ((ws & wspecbit("affectundead")) && !(spec & SPEC_UNDEAD)) return true;
  if ((ws & wspecbit("affecthuman")) && !(spec & SPEC_HUMAN)) return true;
  if ((ws & wspecbit("mind")) && mor.get() > 98) return true;
  if ((ws & wspecbit("inanimate")) && (spec & SPEC_INANIMATE)) return true;
  if ((ws & WSPEC_NOTTERRAIN) && t.owner == PL_TERRAIN) return true;
  if ((ws & WSPEC_NOTIMMOBILE) && (mv.get() & MV_IMMOBILE)) return true;
  if ((ws & wspecbit("stone")) && (ab(tgt, FX_STONEBEING) > 0 || ab(tgt, FX_STONEKIN) > 0)) return true;
  if ((ws & wspecbit("tree")) && (monability(t.mnr, FX_FUNGUSBEING) > 0 || monability(t.mnr, FX_TREEPIECE) > 0))
    return true;
  if ((ws & wspecbit("ethereal")) && (spec & SPEC_ETHEREAL)) return true;
  if ((ws & wspecbit("undead")) && (spec & SPEC_UNDEAD)) return true;
  if (ws & wspecbit("huge")) {
    if (mv.get() & MV_HUGE) return true;
    if ((m.move & MV_IMMOBILE) &&
        (monability(t.mnr, FX_WALLPART) > 0 || monability(t.mnr, FX_CLIFFPIECE) > 0 || m.hp > HUGETEMPLATEHP))
      return true;
  }
  if ((ws & wspecbit("affectanimal")) && !(m.spec & SPEC_ANIMAL)) return true;
  if ((ws & wspecbit("affectmale")) && (spec & SPEC_FEMALE)) return true;
  if ((ws & wspecbit("affectfemale")) && !(spec & SPEC_FEMALE)) return true;
  if ((ws & wspecbit("large")) && unitsquares(tgt) > 3) return true;
  if ((ws & wspecbit("flying")) && (mv.get() & (MV_FLYING | MOVE_FLOATING))) return true;
  return isphysical(dt) && (ws & wspecbit("mundane")) && (spec & SPEC_NONMAGINVUL);
}

// Why the target, of the attributes spec and the movement bits mv, cannot
// be touched by the weapon at all. Only the texts of animation are written
// on the way, and every test before them reads and writes nothing else, so
// the order of the tests before them does not matter.
static bool immune(int32_t att, int32_t tgt, const weapon &w, uint64_t ws, int32_t dt, int64_t extra, uint64_t spec,
                   movebits &mv, moralememo &mor) {
  const unit &t = unittab[tgt];
  if ((ws & WSPEC_SPARING) && sparedbybits(att, tgt, ws, dt, spec, mv, mor)) return true;
  if (isphysical(dt) && (spec & SPEC_INVUL)) return true;
  if (dt == DT_SLEEP && (spec & SPEC_SLEEPRES)) return true;
  if ((dt == DT_CHARM || dt == DT_SLEEP || dt == DT_ENSLAVE) && ((spec & SPEC_CHARMRES) || t.owner == PL_TERRAIN))
    return true;
  if (dt == DT_BANISH && ib(tgt) == 0) return true;
  if (dt == DT_ANIMATE) {
    if (t.owner != PL_TERRAIN) {
      logdebug1("dt_animate, no terrain\n");
      return true;
    }
    if (extra == 2 && (monability(t.mnr, FX_TREEPIECE) <= 0 || indexedmn2n("Animated Mushroom", 0) < 0)) {
      logdebug1("dt_animate, no fungus\n");
      return true;
    }
    if (extra == 1) {
      const int32_t k = monability(t.mnr, FX_TREEKIND);
      if ((k != 1 && k != 2) || indexedmn2n(k == 1 ? "Animated Tree" : "Animated Bush", 0) < 0) {
        logdebug1("dt_animate, no tree\n");
        return true;
      }
    }
  }
  (void)w;
  return false;
}

// One draw of 0..4 with its fours carried on, halved: the easy magic resistance roll.
static int32_t easymrroll() {
  int32_t first = rnd(5), extra = 0;
  if (first == 4) {
    int32_t more;
    do {
      more = rnd(5);
      extra += more;
    } while (more == 4);
  }
  return first + extra / 2 + 1;
}

// 1d10 whose tens roll on: the awe roll.
static int32_t aweroll() {
  int32_t roll = 1 + rnd(10);
  if (roll == 10) {
    int32_t more;
    do {
      more = rnd(10);
      roll += more;
    } while (more == 9);
  }
  return roll;
}

// The vengeance of the target strikes the attacker for the value.
static void strikeback(int32_t att, int32_t tgt, int32_t v, const char *text) {
  battlelogline(att, tgt, BATLOG_RESULT, "%s", text);
  battlelogline(att, tgt, BATLOG_RESULT, "%s takes %d points of damage", unitname(att), v);
  battletext(att, 0.8f, 0.4f, 0.8f, "%d", v);
  hit(att, v);
}

int32_t weaponhit(int32_t att, int32_t tgt, int32_t wnr, int64_t extra, int32_t level, int32_t kind,
                  int32_t *overflow, int32_t sweep) {
  if (overflow) *overflow = 0;
  if (wnr < 0 || tgt < 0 || wnr >= MAXWEAPONS || tgt >= MAXUNITS) return 0;
  if (att >= MAXUNITS) att = -1;
  const weapon &w = weapontab[wnr];
  if (unittab[tgt].mnr < 0 || unittab[tgt].mnr >= MAXMONSTERS) fatalexit("ishu");
  if (debuglevel >= 1) logdebug1("weaponhit %s on %s with %s\n", unitname(att), unitname(tgt), w.name);
  unit &t = unittab[tgt];
  const int32_t dt = w.dmgtype;
  const bool effect = iseffecttype(dt), special = effect || dt == DT_HEAL;
  const bool primary = level == HITPRIMARY, guarded = level == HITPRIMARY || level > HITCHAINLAST;
  const int32_t attmnr = att >= 0 ? unittab[att].mnr : -1;
  const uint64_t tspec = unitmonsterflags(tgt);
  // Nothing this routine writes before the last reading of the movement
  // bits changes them: a rooted unit stays rooted, its items and template stay.
  movebits tmove{tgt};
  moralememo tmorale{tgt};

  // Where the target stands. How far the attacker is and what covers the
  // target are worked out further down, only for the blows they can still
  // change: most blows do no damage by then. Neither question reads
  // anything the steps in between write.
  int32_t col, row;
  const bool found = findbatsquare(tgt, col, row);
  int32_t dist = -1;
  if (kind == KIND_ASSASSIN) {
    dist = 1;
    logdebug2("assassination -> dist 1\n");
  }
  const bool strfree = isspellkind(kind);

  // Effects ignore armour and strength; a physical or enslaving blow marks the striker.
  uint64_t ws = w.wspec;
  if (effect) ws |= wspecbit("an") | wspecbit("nostr");
  if (att >= 0 && ((dt >= DT_SLASH && dt <= DT_MAGIC) || dt == DT_ENSLAVE)) unittab[att].flags |= UST_STRUCKPHYSICAL;
  const bool an = ws & wspecbit("an");

  // The damage roll and the count.
  int32_t v = 0, n = 0;
  if (dt == DT_AFFLICT || dt == DT_BLESS) {
    v = 100;
  } else {
    int32_t bonus = 0;
    if (!(ws & wspecbit("nostr")) && !strfree && att >= 0) {
      bonus = gdd(att);
      if ((ws & wspecbit("arrow")) && (unittab[att].flags2 & BONUS_WIND)) bonus++;
    }
    const int64_t size64 = sweep ? extra : bonus + static_cast<int32_t>(w.dmg) + extra;
    int32_t size = static_cast<int32_t>(std::clamp<int64_t>(size64, -1, BLOWLIMIT));
    if (size >= 1) {
      if (size == 1) {
        if (rnd(100) < 50) size = 2;
        n = 1;
      } else {
        n = 1 + rnd(size);
      }
      v = rolldieopen(size);
    }
    if (sweep) logdebug1("weaponhit from sweep, dmg stays on %d, roll = %d\n", size, v);
    if (debuglevel >= 2) logdebug2("weaponhit damage roll %d (d%d)\n", v, size);
  }

  // Immunity only takes the damage away: a blow that does none asks no more,
  // but an animation, whose refusals are written to the debug log.
  if ((v > 0 || dt == DT_ANIMATE) && immune(att, tgt, w, ws, dt, extra, tspec, tmove, tmorale)) v = 0;

  // Multipliers.
  if (v > 0 && (ws & wspecbit("holykill")) && (tspec & (SPEC_UNDEAD | SPEC_DEMONIC))) {
    v *= 2;
    battlelogline(att, tgt, BATLOG_RESULT, "double damage due to undead/demon");
  }
  if (v > 0 && (ws & wspecbit("undkill")) && (tspec & SPEC_UNDEAD)) {
    v *= 2;
    battlelogline(att, tgt, BATLOG_RESULT, "double damage due to undead");
  }
  if (v > 0 && (ws & wspecbit("stonekill")) && ((unitstatusflags(tgt) & UST_PETRIFIED) || ab(tgt, FX_STONEBEING) > 0)) {
    v *= 2;
    battlelogline(att, tgt, BATLOG_RESULT, "double damage due to stone being");
  }
  if (v > 0 && (ws & WSPEC_FIREKILL) && ab(tgt, FX_FIREBEING) > 0) {
    v *= 2;
    battlelogline(att, tgt, BATLOG_RESULT, "double damage due to fire being");
  }
  // A part of a wall or a ship is struck harder. Nearly every target is
  // neither, which the abilities its template may have tell at once.
  constexpr uint64_t partbits = fxbit(FX_WALLPART) | fxbit(FX_SHIPPART);
  if (v > 0 && (unitabilitybits(tgt) & partbits) && (ab(tgt, FX_WALLPART) > 0 || ab(tgt, FX_SHIPPART) > 0)) {
    const int32_t r = rnd(100);
    if (ws & wspecbit("wallkill")) v *= 5;
    if (r < weaponparam(w, SNDKEY_WALLKILL)) v *= 5;
  }

  // The attacker's own failings.
  if (v > 0 && primary && w.aoe == 0 && !(ws & WSPEC_SURESTRIKE) && att >= 0) {
    const int32_t blind = blindlevel(att);
    const uint64_t aspec = unitmonsterflags(att);
    if (blind == 2) {
      if (rnd(100) < 50) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "blindness made attack useless");
      }
    } else if (aspec & SPEC_BADSIGHT) {
      if (rnd(100) < 20) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "bad sight made attack miss");
      }
    } else if (aspec & SPEC_CLUMSY) {
      if (rnd(100) < 50) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "clumsiness made attack miss");
      }
    } else if (blind == 1 && rnd(100) < 10) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "lost eye made attack useless");
    }
    if (v > 0 && (unitstatusflags(att) & UST_PANICKED)) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "panicked made attack useless");
    } else if (v > 0 && (unitstatusflags(att) & UST_AFRAID) && rnd(100) < 20) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "afraid made attack useless");
    }
  }

  // A helpless target is struck harder.
  constexpr uint64_t helpless = UST_ASLEEP | UST_PARALYZED | UST_STUNNED | UST_EARTHGRIP | UST_ENTANGLED | UST_ICE |
                                UST_TREE | UST_GOLD | UST_NET | UST_PETRIFIED | UST_SHACKLED;
  if (isphysical(dt) && v > 0 && primary &&
      (t.hp < 1 || (t.x < -1 && t.x != BURROWED1 && t.x != BURROWED2) || (unitstatusflags(tgt) & helpless))) {
    v += 2;
    battlelogline(att, tgt, BATLOG_RESULT, "2 points of extra damage due to incapacitated target");
  }

  // Cover and armour.
  if (!an && v > 0) {
    const int32_t cover = found ? coverat(col, row, kind) : 0;
    if (cover > 0) {
      const int32_t r = rnd(3 * cover + 1);
      v -= r;
      battlelogline(att, tgt, BATLOG_RESULT, "cover reduced damage by %d", r);
    }
    int32_t armor = getarmor(tgt);
    if ((ws & wspecbit("soft")) && armor > 0) armor *= 2;
    v = std::max(0, v - armor);
  }
  if (v > 0 && primary && (unitstatusflags(tgt) & UST_NUMBNESS) && dt >= DT_SLASH && dt <= DT_ACID) {
    v++;
    battlelogline(att, tgt, BATLOG_RESULT, "1 point of extra damage due to numbness");
  }
  if ((dt == DT_BLUNT && (tspec & SPEC_BLUNTRES)) || (dt == DT_SLASH && (tspec & SPEC_SLASHRES)) ||
      (dt == DT_PIERCE && (tspec & SPEC_PIERCERES)))
    v /= 2;

  // Awe, displacement and mist turn a blow aside; each asks the distance,
  // and none asks it of a blow that does no damage or is no primary one.
  const bool mind = ws & wspecbit("mind");
  if (!special && v > 0 && primary && att >= 0 && kind != KIND_ASSASSIN) dist = batdist(att, tgt);
  if (!special && v >= 1 && primary && w.aoe <= 1 && att >= 0 && dist >= 0 && dist <= 2) {
    const int32_t awe = ab(tgt, FX_AWE) + ((t.flags2 & BONUS_AWE) ? 1 : 0);
    if (awe > 0 && getmorale(att) < awe + aweroll()) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "awe negated attack");
      setmarker(att, MARKER_AWE, MARKERTIME_AWE);
    }
  }
  if (!special && v > 0 && dist >= 0 && primary && w.aoe <= 1 && !mind && !(ws & WSPEC_SURESTRIKE) &&
      ((t.flags2 & BONUS_DISPLACEMENT) || ab(tgt, FX_DISPLACED) > 0)) {
    const int32_t tries = std::min(dist, 10) + 1;
    for (int32_t i = 0; i < tries; i++)
      if (rnd(100) < 25) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "displacement negated attack");
        break;
      }
  }
  if (!special && v > 0 && dist > 2 && primary && w.aoe == 0 && !mind && !(ws & WSPEC_SURESTRIKE) &&
      ((att >= 0 && inmist(att)) || inmist(tgt)) && rnd(100) < 50) {
    v = 0;
    battlelogline(att, tgt, BATLOG_RESULT, "mist negated attack");
  }

  // Shields.
  const bool arrow = ws & wspecbit("arrow");
  if (guarded && v > 0 && !an && !(ws & wspecbit("shieldneg")) && !special) {
    if (arrow) {
      int32_t air = ab(tgt, FX_AIRSHIELD);
      if (t.flags2 & BONUS_AIRSHIELD) air = std::max(air, AIRSHIELDBONUS);
      if (air > 0 && rnd(100) < air) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "air shield negated attack");
        setmarker(tgt, MARKER_AIRSHIELD, MARKERTIME_AIRSHIELD);
      }
      const int32_t divine = ab(tgt, FX_DIVINEPROTECTION);
      if (v > 0 && divine > 0) {
        const int32_t r = rnd(divine + 1);
        v = std::max(0, v - r);
        battlelogline(att, tgt, BATLOG_RESULT, "divine protection reduces damage by %d", r);
      }
    }
    const struct {
      uint64_t bit;
      int32_t missile, other;
    } shields[] = {{SPEC_SHIELD, 2, 1}, {SPEC_LARGESHIELD, 4, 2}, {SPEC_MAGICSHIELD, 6, 3}};
    for (const auto &s : shields)
      if ((tspec & s.bit) && v >= 1) {
        const int32_t r = rnd((arrow ? s.missile : s.other) + 1);
        v = std::max(0, v - r);
        battlelogline(att, tgt, BATLOG_RESULT, "shield parry reduces damage by %d", r);
      }
  }

  // Dodges: at most one of size, quickness and etherealness, then luck.
  if (isdodgeable(dt) && v > 0 && guarded) {
    if ((tspec & SPEC_TINY) && w.aoe == 0 && !mind) {
      if (rnd(100) < 50) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "tiny negated attack");
      }
    } else if (((t.flags2 & BONUS_QUICKNESS) || ab(tgt, FX_EVASION) > 0) && !mind) {
      if (rnd(100) < 25) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "evasion negated attack");
      }
    } else if ((tspec & SPEC_ETHEREAL) && (ws & wspecbit("mundane"))) {
      if (rnd(100) < 75) {
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "etherealness negated attack");
      }
    }
    if (v > 0 && ((tspec & SPEC_LUCKY) || (t.flags2 & BONUS_LUCK)) && rnd(100) < 50) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "luck negated attack");
    }
  }

  // Twisted fate and the flier's swerve.
  if (!special && v > 0 && guarded) {
    if (t.flags2 & BONUS_TWISTFATE) {
      t.flags2 &= ~BONUS_TWISTFATE;
      tmorale.forget();
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "twist fate negated attack");
    } else if ((ws & wspecbit("flying2")) && (tmove.get() & (MV_FLYING | MOVE_FLOATING)) && rnd(100) < 75) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, "weapon missed because of flying");
    }
  }
  if (dt == DT_SWALLOW && (tspec & SPEC_SWALLOWRES)) v = 0;

  // Elemental resistances; a negative one raises the damage.
  bool skiprest = false;
  int32_t res = 0;
  bool elemental = true;
  if (dt == DT_FIRE)
    res = ((tspec & SPEC_FIREIMMUNE) ? 100 : 0) - ((unitstatusflags(tgt) & UST_TREE) ? 50 : 0) + ab(tgt, FX_FIRERES);
  else if (dt == DT_COLD) res = ((tspec & SPEC_COLDIMMUNE) ? 100 : 0) + ab(tgt, FX_COLDRES);
  else if (dt == DT_SHOCK) res = ((tspec & SPEC_SHOCKIMMUNE) ? 100 : 0) + ab(tgt, FX_SHOCKRES);
  else if (dt == DT_ACID) res = ab(tgt, FX_ACIDRES);
  else elemental = false;
  if (elemental) {
    v = resisted(v, res);
    if (v == 0) skiprest = true;
  }
  if (!skiprest && (dt == DT_POISON || (ws & wspecbit("poison")))) {
    res = ((tspec & SPEC_POISONIMMUNE) ? 100 : 0) + ab(tgt, FX_POISONRES);
    v = resisted(v, res);
    if (v == 0) skiprest = true;
  }

  if (!skiprest) {
    if ((ws & wspecbit("drown")) && (tmove.get() & MV_WATER)) v = 0;

    // Resistance dice.
    const char *resisted = nullptr;
    if (v > 0 && (ws & wspecbit("strresist")) && rolldiceopenhalf(4, 2) < montab[t.mnr].str + gdd(tgt))
      resisted = "%s resists with strength";
    if (!resisted && v > 0 && (ws & wspecbit("morale")) && rolldiceopenhalf(5, 2) < tmorale.get())
      resisted = "%s resists with morale";
    if (!resisted && v > 0 && (ws & wspecbit("hardmorale")) && rolldiceopenhalf(8, 2) < tmorale.get())
      resisted = "%s resists with morale";
    if (!resisted && v > 0 && (ws & wspecbit("mr")) && rolldiceopenhalf(4, 2) < getmagicres(tgt))
      resisted = "%s resists the magic";
    if (!resisted && v > 0 && (ws & WSPEC_EASYMR) && easymrroll() < getmagicres(tgt))
      resisted = "%s resists the magic";
    if (!resisted && v > 0 && (ws & wspecbit("hardmr")) && rolldiceopenhalf(6, 2) < getmagicres(tgt))
      resisted = "%s resists the magic";
    if (resisted) {
      v = 0;
      battlelogline(att, tgt, BATLOG_RESULT, resisted, unitname(tgt));
    }

    // A mirror image takes the blow in the target's place. Only a blow that
    // an image could take asks for them: most blows do no damage by now.
    if (!special && v > 0 && guarded && w.aoe == 0) {
      const int32_t images = getextraability(tgt, FX_MIRRORIMAGES);
      if (images > 0 && rnd(images + 1) != 0) {
        setextraability(tgt, FX_MIRRORIMAGES, images - 1);
        tmorale.forget();
        v = 0;
        battlelogline(att, tgt, BATLOG_RESULT, "a mirror image was hit and disappeared");
      }
    }

    // Vengeance turns the blow on the striker.
    if (isdodgeable(dt) && att >= 0 && v > 0) {
      // The blow turned back may strike the target itself.
      tmorale.forget();
      const int32_t holy = ab(tgt, FX_HOLYVENGEANCE);
      if (holy > 0 && (unitmonsterflags(att) & (SPEC_UNDEAD | SPEC_DEMONIC)) &&
          getmagicres(att) < holy + rolldice(4, 2) - 1)
        strikeback(att, tgt, v, "holy vengeance strikeback");
      const int32_t blood = ab(tgt, FX_VENGEANCE);
      if (blood > 0 && getmagicres(att) < blood + rolldice(4, 2) - 1) {
        strikeback(att, tgt, v, "blood vengeance turned damage back");
        v = 0;
      }
    }
  }

  if (debuglevel >= 1)
    logdebug1("weaponhit %s (%s, dmg%d, dt%d) = %d\n", unitname(tgt), w.name, static_cast<int32_t>(extra), dt, v);
  const hitresult h{att, tgt, wnr, extra, v, n, col, row, attmnr, ws, tmorale.known, tmorale.value};
  return hitoutcome(h, overflow);
}
