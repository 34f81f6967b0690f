#include "magic/ritknowledge.h"

#include <vector>

#include "classes/players.h"
#include "magic/ritualcosts.h"
#include "magic/rituals.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/predicates.h"
#include "units/unitstore.h"

static constexpr int32_t FX_MONTAG = fxid("montag");

int32_t pathlast = BUILTINPATHLAST;

static bool validcom(int32_t cnr) { return cnr >= 0 && cnr <= comlast && cnr < MAXCOMS; }

// The commander's unit, -1 for a bad commander or a free slot.
static int32_t comunit(int32_t cnr) {
  if (!validcom(cnr)) return -1;
  const int32_t unr = comtab[cnr].unr;
  return unr >= 0 && unr < MAXUNITS ? unr : -1;
}

static int32_t summed(int32_t unr, int32_t id) { return unitability(unr, id, FXSUM, nullptr, 0, nullptr); }
static int32_t best(int32_t unr, int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr); }

static bool hasflag(int32_t rnr, uint64_t flag) { return rnr >= 0 && rnr < MAXRITUALS && (rittab[rnr].spec & flag); }

// Does the commander's list hold the ritual before its end.
static bool knows(int32_t cnr, int32_t rnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return false;
  for (int16_t r : comtab[cnr].rituals) {
    if (r <= 0) return false;
    if (r == rnr) return true;
  }
  return false;
}

// Writes the ritual into the first free entry; a full list takes no more.
static bool learn(int32_t cnr, int32_t rnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return false;
  int16_t *list = comtab[cnr].rituals;
  for (int32_t k = 0; k < MAXCOMRITUALS; k++) {
    if (list[k] > 0) continue;
    list[k] = static_cast<int16_t>(rnr);
    if (k + 1 < MAXCOMRITUALS) list[k + 1] = 0;
    return true;
  }
  return false;
}

int32_t mayknowritual(int32_t cnr, int32_t rnr) {
  const int32_t unr = comunit(cnr);
  if (rnr < 1 || rnr >= MAXRITUALS || unr < 0) return 0;
  const ritual &r = rittab[rnr];
  // Rituals that raise a path want the level below, unless the caster masters it otherwise.
  const int64_t levelup = getritualfx(rnr, FX_LEVELUP, 0, 0);
  if (levelup >= 1 && best(unr, FX_MASTERY) == 0 && best(unr, FX_MASTERYTAG) == 0 && summed(unr, r.pow) < levelup)
    return 0;
  if (getritualfx(rnr, FX_LEVELUPMON, 0, 0) >= 1 && best(unr, FX_LEVELUPMONOK) == 0) return 0;
  // Bodies the ritual is not for.
  const int32_t mnr = unittab[unr].mnr;
  if (mnr >= 0 && mnr < MAXMONSTERS) {
    const uint64_t body = montab[mnr].spec;
    if ((r.spec & RSPEC_NODEMON) && (body & SPEC_DEMONIC)) return 0;
    if ((r.spec & RSPEC_NOUNDEAD) && (body & SPEC_UNDEAD)) return 0;
    if ((r.spec & RSPEC_NOFEMALE) && (body & SPEC_FEMALE)) return 0;
  }
  if ((r.spec & RSPEC_NOTFORPOOR) && summed(unr, FX_CLASSCOST) > 0) return 0;
  if ((r.spec & RSPEC_AFTERPREV) && !knows(cnr, rnr - 1)) return 0;
  // Abilities the caster must have, or must not.
  const int64_t need = getritualfx(rnr, FX_FXREQ, 0, 0);
  if (need >= 1 && comability(cnr, static_cast<int32_t>(need), FXSUM) < 1) return 0;
  const int64_t shun = getritualfx(rnr, FX_NOFXREQ, 0, 0);
  if (shun >= 1 && comability(cnr, static_cast<int32_t>(shun), FXSUM) > 0) return 0;
  return 1;
}

// The quota of a level in one path's start draw; the levels outside 0..3 have none.
struct startquotas {
  int32_t level[4];
  int32_t *of(int32_t lv) { return lv >= 0 && lv <= 3 ? &level[lv] : nullptr; }
  int32_t left(int32_t lv) {
    const int32_t *q = of(lv);
    return q ? *q : 0;
  }
  void use(int32_t lv) {
    if (int32_t *q = of(lv)) (*q)--;
  }
};

// A computer player seldom starts with the rituals that it rarely casts.
static bool refusedatstart(int32_t owner, int32_t rnr) {
  if ((rittab[rnr].spec & RSPEC_RARESTART) && rnd(100) < RARESTARTREFUSAL) return true;
  const bool ai = owner >= 0 && owner < MAXPLAYERS && controller[owner] == CTRL_AI;
  return getritualfx(rnr, FX_AIRARE, 100, 0) <= AIRARESTART && ai && rnd(100) < RARESTARTREFUSAL;
}

// The start rituals of one path in which the commander has level lv; the
// number learned.
static int32_t startritualsofpath(int32_t cnr, int32_t unr, int32_t p, int32_t lv) {
  startquotas quota{{0, 1, lv >= 2 ? 1 : 0, lv >= 3 ? 1 : 0}};
  const int32_t allrit = best(unr, FX_ALLRIT);
  if (allrit == p || allrit == -1)
    for (int32_t &q : quota.level)
      if (q == 1) q = ALLRITQUOTA;
  logdebug1("  pow %d = %d [%d %d %d]\n", p, lv, quota.level[0], quota.level[1], quota.level[2]);
  int32_t learned = 0;
  // The free rituals, and the ones every beginner of the path knows.
  for (int32_t r = 0; r <= ritlast; r++) {
    const ritual &rt = rittab[r];
    if (rt.pow != p || (rt.spec & RSPEC_NOSTART) || knows(cnr, r) || rt.level < 0 || rt.level > lv ||
        !mayknowritual(cnr, r))
      continue;
    if (rt.spec & RSPEC_FREE) {
      learned += learn(cnr, r);
    } else if (rt.spec & RSPEC_START) {
      learned += learn(cnr, r);
      quota.use(rt.level);
    }
  }
  const ritual &top = rittab[ritlast];
  logdebug1("  highestritual %d = %s (pow %d(%d), lvl %d)\n", ritlast, top.name, top.pow, p, top.level);
  // Random picks fill what is left of each level's quota.
  for (int32_t draw = 0; draw < STARTRITDRAWS; draw++) {
    const int32_t j = (ritlast >= 2 ? rnd(ritlast) : 0) + 1;
    const ritual &rt = rittab[j];
    if (rt.pow != p || (rt.spec & (RSPEC_NOSTART | RSPEC_FREE | RSPEC_START)) || knows(cnr, j) ||
        quota.left(rt.level) <= 0)
      continue;
    if (refusedatstart(unittab[unr].owner, j) || !mayknowritual(cnr, j)) continue;
    learned += learn(cnr, j);
    quota.use(rt.level);
    for (int32_t next = j; (rittab[next].spec & RSPEC_NEXTTOO) && next + 1 < ritlast; next++)
      learned += learn(cnr, next + 1);
  }
  return learned;
}

void getstartrituals(int32_t cnr) {
  if (ritlast < 0) fatalexit("gsr: bad hr");
  logdebug1("getstartrituals for %s\n", fullcomname(cnr));
  const int32_t unr = comunit(cnr);
  if (unr < 0 || unittab[unr].owner < 0) return;
  int32_t learned = 0;
  for (int32_t p = PATHPOWERBASE; p <= pathlast; p++) {
    const int32_t lv = summed(unr, p);
    if (lv >= 1) learned += startritualsofpath(cnr, unr, p, lv);
  }
  logdebug1("  %d rituals learned\n", learned);
}

// The rituals 1..MAXRITUALS-1 of a level and a path (-1 any path).
static std::vector<int32_t> candidates(int32_t powtype, int32_t level) {
  std::vector<int32_t> list;
  for (int32_t r = 1; r < MAXRITUALS; r++)
    if (rittab[r].level == level && (powtype == -1 || rittab[r].pow == powtype)) list.push_back(r);
  return list;
}

// One of the candidates: the only one without a draw, else a random one.
static int32_t pick(const std::vector<int32_t> &list) {
  const int32_t n = static_cast<int32_t>(list.size());
  return n == 1 ? list[0] : list[static_cast<size_t>(rnd(n))];
}

void learnrituals(int32_t cnr, int32_t powtype, int32_t level) {
  if (level < 1) return;
  // The free rituals of the level, and the ones learned at start; these do.
  int32_t startones = 0;
  for (int32_t r = 0; r <= ritlast && r < MAXRITUALS; r++) {
    const ritual &rt = rittab[r];
    if (rt.pow != powtype || rt.level != level || (rt.spec & RSPEC_NOSTART) || (cnr >= 0 && knows(cnr, r)) ||
        !mayknowritual(cnr, r))
      continue;
    if (rt.spec & RSPEC_FREE) {
      learn(cnr, r);
    } else if (rt.spec & RSPEC_START) {
      learn(cnr, r);
      startones++;
    }
  }
  if (startones > 0) return;
  // Else one random ritual, with those that come with it.
  const std::vector<int32_t> list = candidates(powtype, level);
  if (list.empty()) return;
  for (int32_t draw = 0; draw < LEARNDRAWS; draw++) {
    const int32_t r = pick(list);
    if (r < 1 || knows(cnr, r) || hasflag(r, RSPEC_FREE | RSPEC_NOSTART) || !mayknowritual(cnr, r)) continue;
    if (cnr < 0) return;
    learn(cnr, r);
    for (int32_t next = r; hasflag(next, RSPEC_NEXTTOO) && next + 1 < MAXRITUALS; next++) learn(cnr, next + 1);
    return;
  }
}

void relearnpathrituals(int32_t cnr) {
  const int32_t unr = comunit(cnr);
  if (unr < 0) return;
  for (int32_t p = FIRSTPATHPOWER; p <= pathlast; p++) {
    const int32_t lv = summed(unr, p);
    if (lv >= 1 && randomknownritual(cnr, p) < 0) learnrituals(cnr, p, lv);
  }
}

void forgetritual(int32_t cnr, int32_t rnr) {
  const char *name = fullcomname(cnr);
  logdebug1("%s forget rit %d\n", name, rnr);
  if (cnr < 0 || cnr >= MAXCOMS) return;
  int16_t *list = comtab[cnr].rituals;
  for (int32_t k = 0; k < MAXCOMRITUALS && list[k] > 0; k++) {
    if (list[k] != rnr) continue;
    logdebug1("%s forget success\n", name);
    for (int32_t m = k; m + 1 < MAXCOMRITUALS; m++) list[m] = list[m + 1];
    list[MAXCOMRITUALS - 1] = 0;
    return;
  }
}

void levelpath(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  const int32_t cnr = unitcom(unr);
  unit &u = unittab[unr];
  int32_t before[SPELLPATHS];
  for (int32_t j = 0; j < SPELLPATHS; j++) before[j] = basepathlevel(unr, j);
  // The template it masters its path as: some rows on, or a random one of a tag.
  if (u.mnr < 0 || u.mnr >= MAXMONSTERS) return;
  int32_t mnr = -1;
  const int32_t rows = monability(u.mnr, FX_MASTERY);
  if (rows != 0) mnr = u.mnr + rows;
  const int32_t tag = monability(u.mnr, FX_MASTERYTAG);
  if (tag != 0) {
    const int32_t tagged = randommonbyability(FX_MONTAG, tag, tag);
    if (tagged >= 0) mnr = tagged;
  }
  if (mnr < 0 || mnr >= MAXMONSTERS) return;
  setunitmnr(u, mnr);
  u.hp = static_cast<int16_t>(getmaxhp(unr));
  // The spells of the levels it gains, and a memory fitted to them.
  for (int32_t j = 0; j < SPELLPATHS; j++)
    for (int32_t k = before[j] + 1, now = basepathlevel(unr, j); k <= now; k++) learnpathspell(unr, j, k);
  updatememspells(unr);
  if (cnr >= 0) relearnpathrituals(cnr);
}

int32_t randomlearnableritual(int32_t cnr, int32_t powtype, int32_t level) {
  const std::vector<int32_t> list = candidates(powtype, level);
  if (list.empty()) return -1;
  for (int32_t draw = 0; draw < RANDOMRITDRAWS; draw++) {
    const int32_t r = pick(list);
    if (knows(cnr, r)) continue;
    if (mayknowritual(cnr, r) && !hasflag(r, RSPEC_NOSTART)) return r;
  }
  return -1;
}

int32_t randomknownritual(int32_t cnr, int32_t powtype) {
  std::vector<int32_t> list;
  if (powtype != -1) {
    for (int32_t r = 1; r < MAXRITUALS; r++)
      if (rittab[r].pow == powtype) list.push_back(r);
    if (list.empty()) return -1;
  }
  for (int32_t draw = 0; draw < RANDOMRITDRAWS; draw++) {
    const int32_t r = powtype == -1 ? rnd(MAXRITUALS - 1) + 1 : pick(list);
    if (cnr >= 0 && knows(cnr, r)) return r;
  }
  return -1;
}
