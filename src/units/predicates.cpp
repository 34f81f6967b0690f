/*
 * Answers questions about one unit or commander, and picks random templates by ability. The unit
 * tests combine the template row in montab, the unit's own flags and the ability sums from
 * unitability. Movement questions go through gmtor. The random finders share one path: a test runs
 * over the template table, the matches are gathered in table order, and pickcandidate draws one.
 * Bad unit numbers mostly give a neutral answer, but the tests that carry a tag end the program
 * when a unit has no template.
 */
#include "units/predicates.h"

#include <cstring>

#include "classes/players.h"
#include "magic/ritknowledge.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_LOOKSLIKEX = fxid("lookslike");
static constexpr int32_t FX_NOPLANECAMO = fxid("noplanecamo");
static constexpr int32_t FX_EXTRAEYES = fxid("extraeyes");
static constexpr int32_t FX_NOEYES = fxid("noeyes");
static constexpr int32_t FX_PHANTASM = fxid("phantasm");
// Templates that randomplainmonbyability leaves out: summoned shapes and
// special beings that carry these abilities.
static constexpr int32_t PLAINEXCLUDED[] = {420, 452, 408, 117};
static constexpr int32_t PLAINMAXVALUE = 999;
static constexpr uint64_t MV_STUPID62 = bit(62);
// The plain weapons by weapon number: a commander armed with one can hold its own.
static constexpr int32_t BASICWEAPONS[] = {2, 3, 5, 6, 14, 15, 19};

// A draw happens only with two or more candidates, so the number of matches also decides whether
// the random sequence advances.
int32_t pickcandidate(const int32_t *candidates, int32_t count) {
  if (count <= 0) return -1;
  return count == 1 ? candidates[0] : candidates[rnd(count)];
}

// The template of a unit; a unit without one ends the program with the tag.
static const monster &templateof(int32_t unr, const char *tag) {
  // Only the upper bound is tested here, so callers must turn away negative numbers before the
  // array is read.
  if (unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) fatalexit(tag);
  return montab[unittab[unr].mnr];
}

int32_t isml(int32_t unr) {
  if (unr < 0) return 0;
  return templateof(unr, "isml").mor == MINDLESSMORALE;
}

// gmtor gives 0 for a negative unit, so this test and the two below answer 0 for it without a
// check of their own.
int32_t iss(int32_t unr) { return (gmtor(unr, "iss") & (MV_STUPID | MV_LONER | MV_STUPID62)) != 0; }
int32_t isim(int32_t unr) { return (gmtor(unr, "isim") & MV_IMMOBILE) != 0; }
int32_t isst(int32_t unr) { return (gmtor(unr, "isst") & MV_STATIONARY) != 0; }

int32_t hasrangedorspell(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 0;
  for (const monattack &a : montab[unittab[unr].mnr].weapons) {
    // The first entry without a kind or with a negative weapon number ends the list; later entries
    // are not looked at.
    if (a.kind <= 0 || a.wnr < 0) break;
    switch (a.kind) {
      case 2: case 3: case 5: case 6: case 14: case 15: case 19: return 1;
      default: break;
    }
  }
  return 0;
}

int32_t hasbasicweapon(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 0;
  for (const monattack &a : montab[unittab[unr].mnr].weapons) {
    if (a.kind <= 0) break;
    for (int32_t w : BASICWEAPONS)
      if (a.wnr == w) return 1;
  }
  return 0;
}

int32_t unitfirstpath(int32_t unr, int32_t *level) {
  // Cleared before any return, so the caller never reads a stale level when the answer is 0.
  if (level) *level = 0;
  if (unr < 0 || unr > unitlast || (unittab[unr].flags2 & BONUS_SIMULACRUM)) return 0;
  // The lowest path number wins, not the strongest: level 1 in path 501 and level 4 in 503 gives
  // 501 with level 1.
  for (int32_t path = FIRSTPATHPOWER; path <= pathlast; path++) {
    const int32_t v = unitability(unr, path, FXSUM, nullptr, 0, nullptr);
    if (v > 0) {
      if (level) *level = v;
      return path;
    }
  }
  return 0;
}

int32_t firstmagicpath(int32_t cnr, int32_t *level) {
  // A bad commander becomes unit -1, which unitfirstpath answers with 0 and a cleared level.
  const int32_t unr = cnr < 0 || cnr > comlast ? -1 : comtab[cnr].unr;
  return unitfirstpath(unr, level);
}

int32_t blindlevel(int32_t unr) {
  if (unr < 0 || unr > unitlast || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return 0;
  const int32_t extra = unitability(unr, FX_EXTRAEYES, FXSUM, nullptr, 0, nullptr);
  // With no eyes there is nothing to lose, so such a unit counts as seeing even when UST_BLIND is
  // set.
  if (unitability(unr, FX_NOEYES, FXSUM, nullptr, 0, nullptr) > 0 || extra < -1) return 0;
  const uint64_t status = unitstatusflags(unr);
  const int32_t eyes = 2 + extra;
  const int32_t lost = ((status & UST_LOSTEYE) ? 1 : 0) + ((status & UST_LOSTEYE2) ? 1 : 0);
  if ((status & UST_BLIND) || lost >= eyes) return 2;
  // Half the eyes, at least one. Two eyes: one lost gives 1, both give 2. Four eyes: one lost
  // gives 0, both flags give 1. A single eye lost has already returned 2 above.
  const int32_t half = eyes / 2 < 1 ? 1 : eyes / 2;
  return lost >= half ? 1 : 0;
}

int32_t getlookslike(int32_t unr, int32_t viewer) {
  if (unr < 0 || unr > unitlast || unittab[unr].mnr < 0 || unittab[unr].mnr >= MAXMONSTERS) return -1;
  const unit &u = unittab[unr];
  // A doppelganger shows the template v rows on, except on the one plane
  // where it gives up its camouflage.
  int32_t look = -1;
  const int32_t v = unitability(unr, FX_LOOKSLIKEX, FXBEST, nullptr, 0, nullptr);
  if (v != 0) {
    const int32_t p = unitability(unr, FX_NOPLANECAMO, FXBEST, nullptr, 0, nullptr);
    if (p == 0 || getplane(u.x, u.y) != p) {
      // The ability is an offset in the table, not a template number: template 120 with value 3
      // looks like 123. A sum outside the table is fatal, as callers would index montab with it.
      look = u.mnr + v;
      fatalif(look < 0 || look >= MAXMONSTERS, "bad doppel, mnr%d", u.mnr);
    }
  }
  // A disguise fools everybody but its owner playing at this machine.
  const bool ownerhere = viewer == u.owner && viewer >= 0 && viewer < MAXPLAYERS &&
                         (controller[viewer] == CTRL_HUMAN || controller[viewer] == CTRL_NETSELF);
  // Runs after the doppelganger step, so a disguise replaces that look; if the disguise template
  // isn't found, the earlier look stays.
  if ((u.flags2 & BONUS_DISGUISED) && !ownerhere) {
    const int32_t disguise = mn2n(montab[u.mnr].rank >= 1 ? "Vanara Soldier" : "Vanara Archer", 0);
    if (disguise >= 0) look = disguise;
  }
  return look;
}

// A random template among those that pass the test, in table order.
template <typename F>
static int32_t randomtemplate(F test) {
  // One slot for each possible template, so the loop can't overrun it even when every template
  // passes.
  int32_t candidates[MAXMONSTERS];
  int32_t count = 0;
  for (int32_t m = 0; m <= monlast && m < MAXMONSTERS; m++)
    if (test(m)) candidates[count++] = m;
  return pickcandidate(candidates, count);
}

int32_t randommonbyability(int32_t id, int32_t min, int32_t max) {
  if (id <= 0) return -1;
  return randomtemplate([=](int32_t m) {
    const int32_t v = monability(m, id);
    // The test for 0 keeps templates without the ability out even when min..max spans 0, as in
    // -5..5.
    return v != 0 && v >= min && v <= max;
  });
}

int32_t randommonsterinrange(int32_t min, int32_t max) {
  return randomtemplate([=](int32_t m) {
    const int32_t v = monability(m, FX_PHANTASM);
    // Unlike randommonbyability, 0 counts here, so a range such as 0..3 also takes in templates
    // without the ability.
    return v >= min && v <= max;
  });
}

int32_t randomplainmonbyability(int32_t id) {
  if (id <= 0) return -1;
  return randomtemplate([=](int32_t m) {
    const int32_t v = monability(m, id);
    if (v < 1 || v > PLAINMAXVALUE) return false;
    for (int32_t excluded : PLAINEXCLUDED)
      if (monability(m, excluded) != 0) return false;
    return true;
  });
}
