#include "battle/turneffects.h"

#include <algorithm>
#include <cstring>

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/clouds.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "battle/hiteffects.h"
#include "battle/weaponhit.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

constexpr uint64_t BINDBLOCKERS = UST_PARALYZED | UST_STUNNED | UST_ICE | UST_GOLD | UST_TREE | UST_PETRIFIED;
constexpr uint64_t SPEC_FIREPROOF = bit(0);
constexpr uint64_t SPEC_COLDPROOF = bit(1);
constexpr uint64_t SPEC_LIFELESS = bit(45);
constexpr uint64_t BONUS_GONEBERSERK = 0x8000;
constexpr uint64_t BONUS_COLDSHIELD = bit(3);
constexpr int32_t FX_FIRERES = fxid("fireres");
constexpr int32_t FX_COLDRES = fxid("coldres");
constexpr int32_t FX_FALSELIFE = fxid("falselife");
constexpr int32_t FX_DIGEST = fxid("digest");
constexpr int32_t FX_INCORPORATE = fxid("incorporate");
constexpr int32_t FX_RUBBLE = 419;
constexpr int32_t FX_VARREGEN = fxid("varregen");
constexpr int32_t SWITCHCANDIDATES = 999;
constexpr int32_t FULLRESIST = 100;
// The states whose steps follow regeneration in a unit's round.
constexpr uint64_t LASTINGSTATES = UST_DECAYING | UST_COLLAPSING | UST_CONFUSED | UST_PARALYZED | UST_ASLEEP |
                                   UST_TREE | UST_GOLD | UST_BLEEDING | UST_BURNING | UST_NUMBNESS | UST_ICE |
                                   UST_PETRIFIED;

int32_t abil(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }

bool hasmonster(int32_t u) {
  return u >= 0 && u < MAXUNITS && unittab[u].mnr >= 0 && unittab[u].mnr < MAXMONSTERS;
}

void halfpace() {
  if (batsteps.display) batsteps.display(batpace / 2);
}

bool chance(int32_t percent) { return rnd(100) < percent; }

bool sameowner(int32_t a, int32_t b) {
  if (a == b) return a >= 0 && a < MAXPLAYERS;
  return a >= 0 && a < MAXPLAYERS && b >= 0 && b < MAXPLAYERS && sameteam(a, b);
}

// "point" or its plural for the count. Every damage line of a lasting state
// names it, and the word has one form for a count of 1 and one for any
// other, so each is made once.
const char *points(int32_t n) {
  static char one[PLURALNAME_SIZE], other[PLURALNAME_SIZE];
  if (!one[0]) {
    pluralname(1, "point", one);
    pluralname(2, "point", other);
  }
  return n == 1 ? one : other;
}

int32_t fireresist(int32_t u) {
  int32_t r = (unitmonsterflags(u) & SPEC_FIREPROOF) ? FULLRESIST : 0;
  if (unitstatusflags(u) & UST_TREE) r -= 50;
  return r + abil(u, FX_FIRERES);
}

// The unit's regeneration as regenerationwith gives it for the attributes
// spec. Every unit is asked every round, and nearly none has the attribute,
// the bonus or the ability of regenerating: for a unit with nothing beyond
// its template those three tell that it regains nothing.
int32_t regenrate(int32_t u, uint64_t spec) {
  if (!(spec & SPEC_REGENERATION) && !(unittab[u].flags2 & BONUS_REGENERATES) &&
      !(unitabilitybits(u) & fxbit(FX_VARREGEN)))
    return 0;
  return regenerationwith(u, spec);
}

// The state ends with the message, the display following.
void freed(int32_t u, uint64_t state, const char *text) {
  unittab[u].flags &= ~state;
  battlelogline(u, BATLOG_NOUNIT, BATLOG_EVENT, text, fullunitname(u));
  halfpace();
}

}  // namespace

int32_t bindstrength(int32_t unr) { return hasmonster(unr) ? montab[unittab[unr].mnr].str + gdd(unr) : 0; }

int32_t firedamage(int32_t l, int32_t r) { return l - r * l / 100; }

void statusescape(int32_t unr) {
  if (!hasmonster(unr)) return;
  uint64_t st = unitstatusflags(unr);
  if (st & BINDBLOCKERS) return;
  // Only a bound unit's strength is asked.
  if (!(st & (UST_EARTHGRIP | UST_NET | UST_ENTANGLED))) return;
  const int32_t str = bindstrength(unr);
  // Each test reads the states as the tests before it left them: a unit
  // that shakes off the earth grip can then tear through the vines.
  const auto release = [unr, &st](uint64_t state, const char *text) {
    freed(unr, state, text);
    st = unitstatusflags(unr);
  };
  if ((st & UST_EARTHGRIP) && str >= 8 + rnd(6)) release(UST_EARTHGRIP, "%s is not hindered by the earth grip at all");
  if ((st & UST_NET) && str >= 7 + rnd(6)) release(UST_NET, "%s is not hindered by the net at all");
  if ((st & UST_ENTANGLED) && !(st & UST_EARTHGRIP) && str >= 6 + rnd(6))
    release(UST_ENTANGLED, "%s is not hindered by the tangle vines at all");
}

void statusrelease(int32_t unr) {
  if (!hasmonster(unr)) return;
  uint64_t st = unitstatusflags(unr);
  // Each step reads the states as the steps before it left them: a unit
  // whose stun wears off can shake off the slime in the same round. Vines
  // and nets give way to strength whatever else holds the unit.
  const auto release = [unr, &st](uint64_t state, const char *text) {
    freed(unr, state, text);
    st = unitstatusflags(unr);
  };
  const auto blocked = [&st]() { return (st & BINDBLOCKERS) != 0; };
  // Only the bindings that strength breaks ask for it.
  const int32_t str = st & (UST_EARTHGRIP | UST_ENTANGLED | UST_NET) ? bindstrength(unr) : 0;
  if ((st & UST_EARTHGRIP) && !blocked()) {
    const int32_t a = rnd(6), b = rnd(6);
    if (str >= a + b + 2) release(UST_EARTHGRIP, "%s is no longer earth gripped");
  }
  if ((st & UST_ENTANGLED) && rnd(14) < str) release(UST_ENTANGLED, "%s is no longer tangled");
  if ((st & UST_NET) && rnd(12) < str) release(UST_NET, "%s is no longer stuck in net");
  if ((st & UST_SHACKLED) && !blocked() && rnd(20) < getmagicres(unr))
    release(UST_SHACKLED, "%s is no longer magically shackled");
  if ((st & UST_STUNNED) && chance(75)) release(UST_STUNNED, "%s is no longer stunned");
  if ((st & UST_SLIMED) && !blocked() && chance(10)) release(UST_SLIMED, "%s is no longer slimed");
}

int32_t doturneffects(int32_t unr, int32_t n) {
  if (!hasmonster(unr)) return 0;
  unit &un = unittab[unr];
  const uint64_t spec = unitmonsterflags(unr);
  // The maximum is looked up only for a step that needs it: the fallen are
  // below any maximum, and most of them neither regenerate nor decay. Until
  // then only the hit points and the skipped round change, which the maximum
  // does not read.
  int32_t knownmax = 0;
  const auto maximum = [&knownmax, unr]() {
    if (knownmax == 0) knownmax = getmaxhp(unr);
    return knownmax;
  };
  int32_t shown = 0;
  const auto say = [&](const char *fmt, auto... args) {
    battlelogline(unr, BATLOG_NOUNIT, BATLOG_EVENT, fmt, args...);
    shown++;
  };

  // Regeneration, also of the fallen while the battle is young or won.
  // Nothing has changed the unit since its attribute word was read. Most
  // units do not regenerate, so the rate is asked before the maximum that
  // tells whether a living unit has hit points to regain: both only read
  // the unit.
  const bool mayheal = un.x != UNITX_SWALLOWED && !(un.flags & UST_PETRIFIED);
  const int32_t g = mayheal ? regenrate(unr, spec) : 0;
  // The lasting states, each asked only of a unit in it. A unit in none
  // of them (most of the fallen after the battle) skips them all: no step
  // runs that could put it into one. Regaining hit points changes none.
  const bool anystate = (un.flags & LASTINGSTATES) || (un.flags2 & BONUS_GONEBERSERK) || un.poison > 0 ||
                        un.x == UNITX_SWALLOWED;
  // Over a long battle most of the units asked have fallen, and a fallen
  // unit that neither regenerates nor is in a lasting state only ends its
  // skipped round: every other step asks for a living unit.
  if (g < 1 && !anystate && un.hp <= 0) {
    un.flags &= ~UST_SKIPROUND;
    return 0;
  }
  if (g >= 1 && (un.hp <= 0 || un.hp < maximum())) {
    const int32_t maxhp = maximum();
    // Wide: a large rate of a large body heals no more than a body holds.
    int32_t w = static_cast<int32_t>(std::min<int64_t>(int64_t{g} * maxhp / 100 + 1, HPLIMIT));
    if (un.flags & UST_DISEASED) w = (w + (batround & 1)) / 2;
    bool may = true;
    if (un.hp <= 0) {
      w = (w + static_cast<int32_t>(rnddraw() & 3)) / 4;
      may = n > 0 ? sameowner(un.owner, batwinner) : batround < batlate;
      if (un.hp < -maxhp / 2) may = false;
    }
    if (may) {
      if (debuglevel >= 1)
        logdebug1("doturneffects: regen for %s = %d (hp %d) p%d (am %d, winner %d)\n", unitname(unr), w, un.hp,
                  un.owner, n, batwinner);
      say(un.hp <= 0 ? "Dead %s regenerates %d HP" : "%s regenerates %d HP", fullunitname(unr), w);
      un.hp = clamphp(std::min(un.hp + w, maxhp));
      battletext(unr, 1, 1, 1, "+%d", w);
    }
  }
  un.flags &= ~UST_SKIPROUND;

  if (anystate) {
    const bool lifeless = (spec & SPEC_LIFELESS) && abil(unr, FX_FALSELIFE) < 1;
    // Decay.
    if (un.flags & UST_DECAYING) {
      if (spec & SPEC_UNAGING) {
        un.flags &= ~UST_DECAYING;
      } else {
        const int32_t d = maximum() / 25 + 1;
        if (un.hp >= 1) say("%s takes %d point of damage from decay", fullunitname(unr), d);
        hit(unr, d);
      }
    }
    // Collapsing walls and sinking ships.
    if ((un.flags & UST_COLLAPSING) && un.hp >= 1) {
      if (monability(un.mnr, FX_RUBBLE) >= 1) {
        say("%s collapses", fullunitname(unr));
        hit(unr, 250);
        un.flags &= ~UST_COLLAPSING;
      } else if (monability(un.mnr, FX_SHIPPARTOF) >= 1) {
        say("%s sinking", fullunitname(unr));
        battletext(unr, 1, 0, 0, "10");
        hit(unr, 10);
      }
    }
    // Confusion: it may end, or the unit may change sides.
    if ((un.flags & UST_CONFUSED) && un.hp >= 1) {
      if (rnd(30) < getmagicres(unr)) {
        say("%s is no longer confused", fullunitname(unr));
        un.flags &= ~UST_CONFUSED;
      } else if (rnd(100) < 10 && n == 0) {
        say("%s switches sides", fullunitname(unr));
        if (!chance(50) || un.owner == PL_INDEPENDENTS) {
          static int32_t cand[SWITCHCANDIDATES];
          int32_t k = 0;
          for (int32_t c = 0; c < batwidth * BATROWS && k < SWITCHCANDIDATES; c++) {
            const int32_t v = battlefield[c].unit;
            if (v >= 0 && unittab[v].owner != un.owner) cand[k++] = v;
          }
          if (k > 0) un.owner = unittab[cand[rnd(k)]].owner;
        } else {
          un.owner = PL_INDEPENDENTS;
        }
        batownerchanged(unr);
      }
    }
    if ((un.flags & UST_PARALYZED) && chance(10)) {
      un.flags &= ~UST_PARALYZED;
      if (un.hp >= 1) say("%s is no longer paralyzed", fullunitname(unr));
    }
    if (n > 0 && (un.flags2 & BONUS_GONEBERSERK) && chance(2 * n + 5)) endberserk(unr);
    if (batround >= 0 && (un.flags & UST_ASLEEP) && chance(5)) {
      un.flags &= ~UST_ASLEEP;
      if (un.flags2 & BONUS_GONEBERSERK) {
        say("%s awakens and is no longer enraged", fullunitname(unr));
        endberserk(unr);
      } else if (un.hp >= 1) {
        say("%s awakens", fullunitname(unr));
      }
    }
    if ((un.flags & UST_TREE) && chance(15)) {
      un.flags &= ~UST_TREE;
      say("%s is no longer transformed into a tree", fullunitname(unr));
    }
    if ((un.flags & UST_GOLD) && chance(5)) {
      un.flags &= ~UST_GOLD;
      say("%s is no longer turned to gold", fullunitname(unr));
    }
    // Bleeding.
    if ((un.flags & UST_BLEEDING) && !lifeless) {
      if (un.hp >= 1) {
        say("%s takes %d %s of damage from bleeding", fullunitname(unr), 1, points(1));
        battletext(unr, 1, 0, 0, "1");
      }
      hit(unr, 1);
      const int32_t f = ((spec & SPEC_NOHEAL) && abil(unr, FX_FALSELIFE) < 1) ? 0 : (spec & SPEC_FASTHEAL) ? 2 : 1;
      if (chance(std::max(10, 20 * f)) || getregeneration(unr) >= 1) un.flags &= ~UST_BLEEDING;
    }
    // Fire burns, spreads and dies down.
    if (un.flags & UST_BURNING) {
      int32_t col, row;
      const bool placed = findbatsquare(unr, col, row);
      const int32_t cells = placed ? unitwidth(unr) * unitheight(unr) : 0;
      const int32_t l = cells > 0 ? 1 + rnd(cells + 1) : 1;
      const int32_t r = fireresist(unr);
      const int32_t dmg = firedamage(l, r);
      if (dmg > 0) {
        say("%s takes %d %s of damage from fire", fullunitname(unr), dmg, points(dmg));
        hit(unr, dmg);
      }
      const int32_t spread = rnd(100);
      if (n == 0 && spread < FIRESPREAD && un.hp >= 1) {
        if (chance(50) && placed) catchfire(col, row);
        if (un.owner == PL_TERRAIN && placed) {
          const int32_t w = unitwidth(unr), h = unitheight(unr);
          for (int32_t k = 0; k < w * h; k++) {
            const int32_t dc = rnd(w + 2) - 1, dr = rnd(h + 2) - 1;
            catchfire(col + dc, row + dr);
          }
        }
      }
      bool ends;
      if (r > 74) ends = true;
      else if (r < -74) ends = chance(5);
      else if (r < -24) ends = chance(10);
      else ends = chance(25);
      if (ends) un.flags &= ~UST_BURNING;
    }
    if (un.flags & UST_NUMBNESS) {
      const int32_t cr = ((spec & SPEC_COLDPROOF) ? FULLRESIST : 0) + abil(unr, FX_COLDRES);
      if (cr > 99 || rolldiceopenhalf(4, 2) < bindstrength(unr)) un.flags &= ~UST_NUMBNESS;
    }
    if (un.flags & UST_ICE) {
      if (!(spec & SPEC_COLDPROOF) && !(un.flags2 & BONUS_COLDSHIELD)) {
        say("%s takes %d %s of damage from cold", fullunitname(unr), 1, points(1));
        hit(unr, 1);
      }
      if (chance(20)) un.flags &= ~UST_ICE;
    }
    if (un.poison > 0) {
      const int32_t z = un.poison / 10 + 1;
      un.poison = static_cast<int16_t>(un.poison - z);
      say("%s takes %d %s of damage from poison", fullunitname(unr), z, points(z));
      hit(unr, z);
    }
    // Digestion inside a swallower.
    if (un.x == UNITX_SWALLOWED && un.y >= 0 && un.y < MAXUNITS) {
      const int32_t eater = un.y;
      const int32_t dg = abil(eater, FX_DIGEST);
      if (dg > 0) {
        const bool dies = un.hp <= dg;
        say(dies ? "%s takes %d %s of damage and dies from digestion" : "%s takes %d %s of damage from digestion",
            fullunitname(unr), dg, points(dg));
        hit(unr, dg);
      }
      const int32_t inc = abil(eater, FX_INCORPORATE);
      if (inc > 0) {
        const int32_t before = un.hp;
        const bool dies = un.hp <= inc;
        say(dies ? "%s takes %d %s of damage and dies from incorporation"
                 : "%s takes %d %s of damage from incorporation",
            fullunitname(unr), inc, points(inc));
        hit(unr, inc);
        if (!lifeless && abil(unr, FX_NODIGEST) < 1) {
          const int32_t gain = std::max(0, std::min(inc, before));
          unittab[eater].hp = static_cast<int16_t>(unittab[eater].hp + gain);
          battletext(eater, 1, 1, 1, "+%d", gain);
        }
      }
    }
    if ((un.flags & UST_PETRIFIED) && un.hp >= 1 && chance(10)) {
      if (rolldiceopenhalf(4, 2) < getmagicres(unr)) {
        un.flags &= ~UST_PETRIFIED;
        say("%s is no longer petrified", fullunitname(unr));
      } else {
        say("%s died from petrification", fullunitname(unr));
        weaponhit(-1, unr, WPN_DEPETRIFICATION, 999, 100, 16, nullptr, 0);
      }
    }
  }
  // Drowning and standing in flames.
  int32_t col, row;
  if (un.hp >= 1 && findbatunit(unr, col, row)) {
    // Only open water under the anchor cell drowns, and willdrown asks that
    // cell first: a unit on any other ground is not asked.
    const batsquare *sq = batcell(col, row);
    const bool water = sq && sq->ground >= BGR_WATER && sq->ground <= BGR_RIVER;
    bool drowns = water && willdrown(unr, col, row) != 0;
    if (drowns && n > 0)
      for (int32_t dc = -1; dc <= unitwidth(unr) && drowns; dc++)
        for (int32_t dr = -1; dr <= unitheight(unr) && drowns; dr++) {
          const int32_t p = getbatterr(col + dc, row + dr, 0);
          if (p >= 0 && abil(p, FX_SHIPPARTOF) >= 1) drowns = false;
        }
    if (drowns) {
      say("%s takes %d %s of damage from drowning", fullunitname(unr), 1, points(1));
      hit(unr, 1);
    }
    const int32_t terr = getbatterr(col, row, 0);
    const bool flames = (terr >= 0 && (unittab[terr].flags & UST_BURNING)) ||
                        (sq && (sq->ground == BGR_LAVA || sq->ground == BGR_FLAMES) &&
                         (terr < 0 || unittab[terr].hp < 1));
    if (un.hp >= 1 && flames && fireresist(unr) <= 99 && !(un.flags & UST_BURNING)) {
      un.flags |= UST_BURNING;
      say("%s catches fire from standing in flames", fullunitname(unr));
    }
  }
  // Only a template that grows or shrinks with its hit points can change.
  if (un.hp >= 1 && (monability(un.mnr, FX_SHRINKHP) >= 1 || monability(un.mnr, FX_GROWHP) >= 1)) growshrink(unr);
  return shown * batpace / 4;
}

void installturneffects() {
  batsteps.turneffects = doturneffects;
  batsteps.statusescape = statusescape;
  batsteps.statusrelease = statusrelease;
}
