#include "movement/airituals.h"

#include <algorithm>
#include <cstring>

#include "classes/citadels.h"
#include "classes/players.h"
#include "classes/resources.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "magic/executeritual.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "movement/aispecial.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/stars.h"
#include "units/actionpoints.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"
#include "world/randloc.h"
#include "world/squareunits.h"

int16_t aisaveres[RITCOSTKINDS];

void clearaisaveres() { std::memset(aisaveres, 0, sizeof aisaveres); }

namespace {

constexpr int32_t APPRENTICETRIES = 50;     // apprentice rituals drawn per call
constexpr int32_t ALWAYSTRIES = 20;         // always rituals drawn per call
constexpr int32_t PLANPASSES = 5;           // plan evaluations at least, more for a wide repertoire
constexpr int32_t RESTRIGTRIES = 25;        // draws looking for a ritual its stock triggers
constexpr int32_t TARGETTRIES = 25000;      // random squares a target search draws
constexpr int32_t TREQTOOFAR = 16;          // no plan when its terrain lies this far or farther
constexpr int32_t DRAWNTREQNEAR = 10;       // a drawn plan wants its terrain at most this far
constexpr int32_t AIWHERE_WILD = 1;
constexpr int32_t AIWHERE_WALLED = 2;
constexpr int32_t AITARG_ENEMY = 1;
constexpr int32_t AITARG_CORPSES = 2;
constexpr int32_t TREQ_VALUABLE = -33;      // a citadel, or gold and iron yield above 1
constexpr int32_t CORPSETARGET = 4;         // a corpse target holds more than this many
constexpr int32_t NOPLANE = -1;
constexpr uint64_t AIRBORNE = MV_FLYING | MV_FLOAT;  // both bits: the caster ignores the terrain

// A ritual's effects move, summon and kill units in ways the square unit
// index is not told of: it answers from the unit table while the ritual
// runs and catches up after.
int32_t aicast(int32_t unr, int32_t r, int32_t tx, int32_t ty, int32_t g) {
  pauseliveindex();
  const int32_t res = executeritual(unr, r, tx, ty, g, 0);
  resumeliveindex();
  return res;
}

bool validcaster(int32_t c) {
  if (c < 0 || c > comlast) return false;
  const int32_t u = comtab[c].unr;
  return u >= 0 && u <= unitlast && unittab[u].hp > 0;
}

// Only numbers inside the ritual table are read; a commander may still know
// or plan a ritual that a removed mod took with it.
bool inritualtable(int32_t r) { return r >= 1 && r <= ritlast; }

bool squarekind(int32_t kind) {
  return kind == RES_HUMANOIDCORPSES || kind == RES_EXPENDABLES || kind == RES_CORPSES || kind == RES_GOBLINS;
}

// Herbs and fungus come in large amounts, so a rich store of them is larger.
int32_t richstock(int32_t kind) { return kind == RES_HERBS || kind == RES_FUNGUS ? 2000 : 1000; }

bool costkindsknown(int32_t r) {
  for (const auto &cost : rittab[r].cost) {
    if (cost[0] < 0) break;
    if (cost[0] >= RITCOSTKINDS) return false;
  }
  return true;
}

int32_t knownrituals(int32_t c) {
  int32_t n = 0;
  while (n < MAXCOMRITUALS && comtab[c].rituals[n] >= 1) n++;
  return n;
}

int32_t pickknown(int32_t c, int32_t nofrit) { return comtab[c].rituals[nofrit >= 2 ? rnd(nofrit) : 0]; }

void nomayspec(int32_t c) {
  logdebug2("ailog: %s no mayspec (apleft %d)\n", fullcomname(c), gaplwu(c));
}

bool foreignarmy(int32_t o, int32_t x, int32_t y) {
  const int32_t d = squares[x][y].defender;
  return squnits[x][y] != 0 && d >= 0 && d < MAXHUMANSLOTS && d != o && !sameteam(o, d);
}

int32_t corpsesat(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int16_t k : squares[x][y].corpses) n += k;
  return n;
}

bool scanned(int32_t x, int32_t y) { return onmap(x, y) && x < scanwidth; }

// The chain of tests before an apprentice or always ritual is cast where c
// stands; the target square in tx, ty when all pass.
bool mayquickcast(int32_t c, int32_t o, int32_t k, int32_t &tx, int32_t &ty) {
  if (maycastritual(c, k) < 1) {
    logdebug2("ailog:   cannot cast ritual\n");
    return false;
  }
  if (aiskipritual(c, k) >= 1) {
    logdebug2("ailog:   pointless ritual\n");
    return false;
  }
  if (maycastritualat(c, k, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr) < 1) {
    logdebug2("ailog:   cannot cast ritual right here\n");
    return false;
  }
  if (aibadritualsq(c, k, -1, -1) != 0) {
    logdebug2("ailog:   bad time for ritual right now\n");
    return false;
  }
  if (aibadritual(c, k) != 0) {
    logdebug2("ailog:   ai bad ritual\n");
    return false;
  }
  airitualtarget(c, k, &tx, &ty);
  if (tx == -1 && ty == -1) {
    logdebug2("ailog:   no good targ loc\n");
    return false;
  }
  if (payritual(o, c, k, 100, 0) < 1) {
    logdebug2("ailog:   failed to pay\n");
    return false;
  }
  return true;
}

// An apprentice (level 1 in its first path) casts the cheap rituals marked
// for it; each cast lets its followers go free.
void apprenticerituals(int32_t c, int32_t o, int32_t nofrit, int32_t r0) {
  const int32_t u = comtab[c].unr;
  if (unittab[u].flags2 & BONUS_SIMULACRUM) return;
  int32_t level = 0;
  if (firstmagicpath(c, &level) == 0 || level != 1) return;
  for (int32_t i = 0; i < APPRENTICETRIES && maystartmove(c) >= 1; i++) {
    const int32_t k = pickknown(c, nofrit);
    if (!inritualtable(k) || r0 >= getritualfx(k, FX_AIAPPRSPAM, 0, 0)) continue;
    logdebug2("ailog: apprspam ritual: %s\n", rittab[k].name);
    int32_t tx = -1, ty = -1;
    if (!mayquickcast(c, o, k, tx, ty)) continue;
    aicast(u, k, tx, ty, 100);
    for (int32_t f = 0; f <= unitlast; f++)
      if (unittab[f].fol == c) setunitfol(f, -1);
    logdebug1("ailog: apprspam ritual '%s' executed\n", rittab[k].name);
  }
}

void alwaysrituals(int32_t c, int32_t o, int32_t nofrit) {
  const int32_t r1 = rnd(100);
  for (int32_t i = 0; i < ALWAYSTRIES && maystartmove(c) >= 1; i++) {
    const int32_t k = pickknown(c, nofrit);
    if (!inritualtable(k) || r1 >= getritualfx(k, FX_AIALWAYS, 0, 0)) continue;
    logdebug2("ailog: always ritual: %s\n", rittab[k].name);
    int32_t tx = -1, ty = -1;
    if (!mayquickcast(c, o, k, tx, ty)) continue;
    aicast(comtab[c].unr, k, tx, ty, 100);
    logdebug1("ailog: always ritual '%s' executed\n", rittab[k].name);
  }
}

// The income, spare and (in the first pass) store tests of one cost of a
// ritual under evaluation; false refuses it.
bool costaffordable(int32_t o, int32_t kind, int32_t amount, int32_t pass) {
  if (squarekind(kind)) return true;
  const int32_t inc = playerincome(o, kind);
  const int32_t stock = getresource(o, kind);
  if (10 * inc < amount && stock < amount) {
    logdebug2("ailog:  too low income (%d vs %d)\n", amount, inc);
    return false;
  }
  if (aisaveres[kind] > 0 && inc / 2 < amount) {
    logdebug2("ailog:  saving res %d\n", kind);
    return false;
  }
  if (pass == 0 && stock < amount) {
    logdebug2("ailog:  too low store of this res (%d)\n", kind);
    return false;
  }
  return true;
}

// Whether a living commander of o pursues a ritual of that name. Plans
// beyond the ritual table name nothing that can be compared.
bool plannedbyside(int32_t o, const char *name) {
  for (int32_t k = 0; k <= comlast; k++) {
    const int32_t r = comtab[k].plannedrit;
    if (r < 1 || !inritualtable(r) || !validcaster(k) || unittab[comtab[k].unr].owner != o) continue;
    if (std::strcmp(rittab[r].name, name) == 0) return true;
  }
  return false;
}

// The player's commander with the highest level above 0 in the path; the
// first of equals; -1 none.
int32_t pathmaster(int32_t o, int32_t pow) {
  int32_t best = -1, bestlevel = 0;
  for (int32_t k = 0; k <= comlast; k++) {
    if (!validcaster(k) || unittab[comtab[k].unr].owner != o) continue;
    const int32_t v = unitability(comtab[k].unr, pow, FXSUM, nullptr, 0, nullptr);
    if (v > bestlevel) {
      best = k;
      bestlevel = v;
    }
  }
  return best;
}

// One pass of the plan choice: a ritual drawn (or, in the first pass,
// triggered by a full store of its first cost) is tested against the
// player's means, its hints and the nearest square where it works. The
// accepted ritual, or 0.
int32_t evaluateplan(int32_t c, int32_t o, int32_t nofrit, int32_t pass, int32_t x, int32_t y, int32_t plane) {
  int32_t m = 0;
  bool triggered = false;
  if (pass == 0) {
    for (int32_t i = 0; i < RESTRIGTRIES; i++) {
      const int32_t k = pickknown(c, nofrit);
      if (!inritualtable(k)) continue;
      const int64_t t = getritualfx(k, FX_AIRESTRIG, 0, 0);
      const int32_t kind = rittab[k].cost[0][0];
      if (t > 0 && kind >= 0 && getresource(o, kind) >= t) {
        logdebug2("ailog:  rit selected due to restrig\n");
        m = k;
        triggered = true;
        break;
      }
    }
  }
  if (!triggered) m = pickknown(c, nofrit);
  if (!inritualtable(m)) {
    logdebug2("ailog:  unknown ritual %d\n", m);
    return 0;
  }
  const ritual &r = rittab[m];
  const bool drawn = !triggered;
  logdebug2("ailog:  evaluate new plan: %s\n", r.name);

  // Cost kinds come from mods; the spare flags and stocks know only 0..18.
  if (!costkindsknown(m)) {
    logdebug2("ailog:  unknown cost kind\n");
    return 0;
  }

  // Whether the player can bear the first two costs, and whether it is rich.
  bool rich = true;
  if (r.cost[0][0] >= 0) {
    const int32_t k0 = r.cost[0][0];
    if (!costaffordable(o, k0, r.cost[0][1], pass)) return 0;
    rich = getresource(o, k0) >= richstock(k0);
    const int32_t k1 = r.cost[1][0];
    if (k1 >= 0) {
      if (!costaffordable(o, k1, r.cost[1][1], pass)) return 0;
      rich = rich && getresource(o, k1) >= richstock(k1);
    }
  }

  // The ritual's own hints.
  if (const int64_t v = getritualfx(m, FX_AIALWAYS, 0, 0); v != 0 && v != 999) {
    logdebug2("ailog:  never plan this\n");
    return 0;
  }
  if (const int64_t v = getritualfx(m, FX_AIRARE, 0, 0); v != 0 && drawn && rnd(100) > v) {
    logdebug2("ailog:  rare %d\n", static_cast<int32_t>(v));
    return 0;
  }
  if (const int64_t v = getritualfx(m, FX_AIONLYPLANE, NOPLANE, 0); v >= 0 && plane != v) {
    logdebug2("ailog:  plane %d\n", static_cast<int32_t>(v));
    return 0;
  }
  if (const int64_t v = getritualfx(m, FX_AINOSIMUL, 0, 0); v > 0 && plannedbyside(o, r.name)) {
    logdebug2("ailog:  nosimul %d\n", static_cast<int32_t>(v));
    return 0;
  }
  const int64_t n = getritualfx(m, FX_NEWRIT, 0, 0);
  if (n > 0 && rnd(100) <= 74 && drawn && (n == 1 || !rich)) {
    logdebug2("ailog:  rare newrit\n");
    return 0;
  }
  if (n != 0 && rnd(100) < 75 && drawn && !rich && pathmaster(o, r.pow) != c) {
    logdebug2("ailog:  newrit, not master\n");
    return 0;
  }

  // Whether the commander can and should cast it at all.
  if (aiskipritual(c, m) >= 1) {
    logdebug2("ailog:  pointless\n");
    return 0;
  }
  if (aibadritual(c, m) == 1) {
    logdebug2("ailog:  aibad\n");
    return 0;
  }
  if (maycastritual(c, m) < 1) {
    logdebug2("ailog:  cannot cast\n");
    return 0;
  }

  // The nearest known square where it works.
  int32_t tx = -1, ty = -1;
  const int32_t d = closesttreq(r.terr, x, y, o, &tx, &ty);
  logdebug2("ailog:  closest treq %d = %d\n", r.terr, d);
  if (d >= TREQTOOFAR) {
    logdebug2("ailog:  treq really too far away %d\n", d);
    return 0;
  }
  if (drawn && d > DRAWNTREQNEAR) {
    logdebug2("ailog:  treq too far away %d\n", d);
    return 0;
  }
  if (aibadritualsq(c, m, tx, ty) == 1) {
    logdebug1("ailog:   bad location for ritual probably\n");
    return 0;
  }
  if (maycastritualat(c, m, tx, ty, nullptr) >= 1) return m;
  logdebug2("ailog:  cannot cast on closest treq %d\n", r.terr);
  return 0;
}

// The power percentage of a planned cast. A ritual whose price follows its
// power is cast stronger, as far as its default control still holds; one
// whose control is very low at half power.
int32_t planpower(int32_t m) {
  const int64_t a = getritualfx(m, FX_DEFCTRL, 0, 0);
  const int64_t b = getritualfx(m, FX_VARCOST, 0, 0);
  if (a < 1 || b < 1) return 100;
  if (a <= 200) return static_cast<int32_t>(std::min<int64_t>(10000 / a, b + 100));
  return 50;
}

void scrapplan(int32_t c, const char *why) {
  logdebug1("ailog:   %s, scrapping plan\n", why);
  comtab[c].plannedrit = 0;
}

// Casts the planned ritual m when it can, keeps the plan while only the
// moment or the means are wrong, and drops it when it will never work.
void executeplan(int32_t c, int32_t o, int32_t m) {
  if (!inritualtable(m)) {
    scrapplan(c, "cannot cast ritual");
    return;
  }
  logdebug1("ailog: %s has plan: %s\n", fullcomname(c), rittab[m].name);
  if (maycastritual(c, m) < 1) {
    scrapplan(c, "cannot cast ritual");
    return;
  }
  if (aiskipritual(c, m) >= 1) {
    scrapplan(c, "pointless ritual");
    return;
  }
  if (aibadritual(c, m) == 1) {
    scrapplan(c, "ai bad ritual");
    return;
  }
  // The plane-wide search is costly, so only a quarter of the calls make it.
  if (rnd(100) <= 24 && maycastritualonplane(c, m) < 1) {
    scrapplan(c, "cannot cast ritual anywhere");
    return;
  }
  if (maycastritualat(c, m, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr) < 1) {
    logdebug1("ailog:   cannot cast ritual right now\n");
    return;
  }
  if (aibadritualsq(c, m, -1, -1) == 1) {
    logdebug1("ailog:   bad time for ritual right now\n");
    return;
  }
  const int32_t g = planpower(m);
  int32_t tx = -1, ty = -1;
  airitualtarget(c, m, &tx, &ty);
  if (tx == -1 && ty == -1) {
    logdebug1("ailog:   no good targ loc\n");
    return;
  }
  if (payritual(o, c, m, g, 0) < 1) {
    logdebug1("ailog:   failed to pay for ritual\n");
    // Spare what was missing for the rest of the turn; a cost kind a mod
    // made up cannot be spared.
    if (!costkindsknown(m)) return;
    for (const auto &cost : rittab[m].cost) {
      if (cost[0] < 0) break;
      if (cost[1] > getresource(o, cost[0])) {
        aisaveres[cost[0]] = 1;
        logdebug1("ailog:   save res %d\n", cost[0]);
      }
    }
    return;
  }
  const int32_t res = aicast(comtab[c].unr, m, tx, ty, g);
  if (res < 1) {
    logdebug1("ailog:   failed to execute ritual %d\n", res);
    return;
  }
  logdebug1("ailog: ritual executed\n");
  comtab[c].plannedrit = 0;
}

}  // namespace

void airituals(int32_t c) {
  bc("AIr", debuglevel);
  if (!validcaster(c)) return;
  const int32_t u = comtab[c].unr;
  const unit &cu = unittab[u];
  const int32_t o = cu.owner;
  if (!onmap(cu.x, cu.y) || o < 0 || o >= MAXPLAYERS || taintleft > 0) return;
  const int32_t nofrit = knownrituals(c);
  if (nofrit == 0) return;
  if (maystartmove(c) < 1) {
    nomayspec(c);
    return;
  }
  const int32_t s = comarmystrength(c);
  const int32_t r0 = rnd(100);
  apprenticerituals(c, o, nofrit, r0);
  if (maystartmove(c) < 1) {
    nomayspec(c);
    return;
  }
  const double dx = cu.x - homex[o], dy = cu.y - homey[o];
  const double span = static_cast<double>(scanwidth) * scanwidth + static_cast<double>(worldh) * worldh;
  logdebug2("ailog: rituals %s, str %d, disttohome %.2f, nofrit %d, plan %d\n", fullcomname(c), s,
            span > 0 ? (dx * dx + dy * dy) / span : 0.0, nofrit, comtab[c].plannedrit);

  // Choose a ritual to pursue.
  if (comtab[c].plannedrit == 0 && rnd(100) < 80) {
    const int32_t passes = std::max(PLANPASSES, nofrit);
    const int32_t plane = getplane(cu.x, cu.y);
    for (int32_t pass = 0; pass < passes; pass++) {
      const int32_t m = evaluateplan(c, o, nofrit, pass, cu.x, cu.y, plane);
      if (m > 0) {
        comtab[c].plannedrit = static_cast<int16_t>(m);
        break;
      }
    }
  }
  if (comtab[c].plannedrit > 0) executeplan(c, o, comtab[c].plannedrit);

  alwaysrituals(c, o, nofrit);
  pickuploners(c);
  bc("exit AIr", debuglevel);
  logdebug2("  AIr done\n");
}

int32_t aibadritualsq(int32_t c, int32_t r, int32_t x, int32_t y) {
  if (!validcaster(c) || !inritualtable(r)) return 1;
  const int32_t u = comtab[c].unr;
  const int32_t o = unittab[u].owner;
  if (x == -1 && y == -1) {
    x = unittab[u].x;
    y = unittab[u].y;
  }
  const int32_t t = sqterrain(x, y);
  int32_t disthome = 0;
  if (o >= 0 && o < MAXPLAYERS) {
    const int64_t dx = x - homex[o], dy = y - homey[o];
    const int64_t sq = dx * dx + dy * dy;
    while (disthome < 40000 && static_cast<int64_t>(disthome + 1) * (disthome + 1) <= sq) disthome++;
  }
  if (unittab[u].mnr < 0 || unittab[u].mnr >= MAXMONSTERS) fatalexit("iswb");
  const ritual &rr = rittab[r];

  // A caster that neither swims nor flies and floats stays off water, melting
  // ground and the sky unless the ritual asks for them.
  const uint64_t mt = gmt(u);
  const bool airborne = (mt & AIRBORNE) == AIRBORNE;
  const uint64_t tspec = t >= 0 ? terraintab[t].spec : 0;
  if (!airborne && !(mt & MV_WATER)) {
    if (t != rr.terr && (tspec & (TSPEC_WATER | TSPEC_MELTS))) return 1;
    if (t == TERR_SKY && rr.terr != TERR_SKY) return 1;
  } else if (!airborne && t == TERR_SKY && rr.terr != TERR_SKY) {
    return 1;
  }

  const int64_t where = getritualfx(r, FX_AIWHERE, 0, 0);
  if (where == AIWHERE_WALLED) {
    if (t < 1 || !(sqfort(x, y) & WALL_WALLS) || (!iscitadel(o, x, y) && sqincome(o, x, y, RES_GOLD) < 1))
      return 1;
  } else if (where == AIWHERE_WILD) {
    if (t < 1) return 1;
    if (!(tspec & (TSPEC_FOREST | TSPEC_MOUNTAIN)) && t != TERR_SWAMP) {
      if (t == TERR_DESERT) {
        if (rnd(100) >= 25) return 1;
      } else if (rnd(100) < 90) {
        return 1;
      }
    }
  }

  // Terrain the ritual must keep away from.
  if (const int64_t v = getritualfx(r, FX_AINOTERR, 0, 0); v != 0 && checktreq(static_cast<int32_t>(v), x, y))
    return 1;
  if (const int64_t v = getritualfx(r, FX_AINOTERR1, 0, 0); v != 0) {
    for (int32_t nx = x - 1; nx <= x + 1; nx++)
      for (int32_t ny = y - 1; ny <= y + 1; ny++)
        if (checktreq(static_cast<int32_t>(v), nx, ny)) return 1;
  }
  if (const int64_t v = getritualfx(r, FX_AINOTERR2, 0, 0);
      v != 0 && countnearbyany(x, y, 2, static_cast<int32_t>(v)) > 0)
    return 1;
  if (const int64_t v = getritualfx(r, FX_AINOTERR3, 0, 0);
      v != 0 && countnearbyany(x, y, 3, static_cast<int32_t>(v)) > 0)
    return 1;

  if (const int64_t v = getritualfx(r, FX_AIFARHOME, 0, 0); v > 0 && disthome < v) return 1;
  if (getritualfx(r, FX_AIGUILDFOE, 0, 0) > 0 && countguilds(ENCHOWN_ENEMIES + o, x, y) <= 0) return 1;
  return 0;
}

int32_t aibadritual(int32_t c, int32_t r) {
  if (!validcaster(c) || !inritualtable(r)) return 1;
  const int32_t u = comtab[c].unr;
  const int32_t o = unittab[u].owner;
  if (const int64_t e = getritualfx(r, FX_AIWEAKONLY, 0, 0); e > 0 && e < comarmystrength(c)) return 1;
  if (const int64_t g = getritualfx(r, FX_AIMAXCAST, 0, 0);
      g > 0 && o >= 0 && o < MAXPLAYERS && playertab[o].ritcast[r] >= g)
    return 1;
  if (unittab[u].mnr < 0 || unittab[u].mnr >= MAXMONSTERS) fatalexit("isim");
  // A caster that cannot move must already stand where the ritual works.
  if ((gmt(u) & MV_IMMOBILE) && !checktreq(rittab[r].terr, unittab[u].x, unittab[u].y)) return 1;
  return 0;
}

void airitualtarget(int32_t c, int32_t r, int32_t *tx, int32_t *ty) {
  *tx = -1;
  *ty = -1;
  if (!validcaster(c) || !inritualtable(r)) return;
  const int32_t o = unittab[comtab[c].unr].owner;
  if (o < 0 || o >= MAXPLAYERS) return;
  const int64_t k = getritualfx(r, FX_AITARG, 0, 0);
  const int64_t f = getritualfx(r, FX_AITARGSTR, 0, 0);
  auto strongenough = [f](int32_t x, int32_t y) { return f <= 0 || armystrength(-1, x, y, 0) >= f; };
  int32_t x = -1, y = -1;
  if (k != AITARG_ENEMY && k != AITARG_CORPSES && f <= 0) {
    if (randloc(PLANES_MAIN, TREQ_ANYWHERE, x, y) == 1) {
      *tx = x;
      *ty = y;
    }
    return;
  }
  for (int32_t i = 0; i < TARGETTRIES; i++) {
    if (randloc(PLANES_MAIN, TREQ_ANYWHERE, x, y) != 1) continue;
    bool fits;
    if (k == AITARG_ENEMY) {
      fits = scanned(x, y) && squares[x][y].known[o] >= 1 && foreignarmy(o, x, y) && strongenough(x, y);
    } else if (k == AITARG_CORPSES) {
      fits = scanned(x, y) && squares[x][y].known[o] >= 1 && corpsesat(x, y) > CORPSETARGET &&
             (checktreq(TREQ_VALUABLE, x, y) || (squares[x][y].known[o] >= 2 && foreignarmy(o, x, y))) &&
             strongenough(x, y);
    } else {
      fits = strongenough(x, y);
    }
    if (fits) {
      *tx = x;
      *ty = y;
      return;
    }
  }
}

int32_t closesttreq(int32_t treq, int32_t x, int32_t y, int32_t p, int32_t *ox, int32_t *oy) {
  if (ox) *ox = -1;
  if (oy) *oy = -1;
  if (checktreq(treq, x, y)) {
    if (ox) *ox = x;
    if (oy) *oy = y;
    return 0;
  }
  if (p < 0 || p >= MAXPLAYERS || worldh < 3) return AINOTREQ;
  int32_t best = AINOTREQ;
  for (int32_t row = 1; row <= worldh - 2; row++) {
    for (int32_t col = 1; col <= scanwidth - 2; col++) {
      if (squares[col][row].known[p] < 1) continue;
      const int32_t d = std::max(std::abs(col - x), std::abs(row - y));
      if (d >= best || !checktreq(treq, col, row)) continue;
      best = d;
      if (ox) *ox = col;
      if (oy) *oy = row;
    }
  }
  return best;
}
