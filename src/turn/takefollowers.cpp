#include "turn/takefollowers.h"

#include <vector>

#include "classes/players.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"

// Ability ids of the gathering rules that have no keyword.
constexpr int32_t FX_GATHERHOLY = 72;        // takes holy units (owners below the independents)
constexpr int32_t FX_GATHERSTUPID = 73;      // takes semi-stupid and follow-stupid units
constexpr int32_t FX_GATHERADVENTURER = 1283;
constexpr int32_t FX_ADVENTURER = 1281;
constexpr int32_t FX_GATHERMARKED = 1289;
constexpr int32_t FX_GATHERMARK = 1290;
constexpr int32_t FX_GATHERCHANCE = 481;     // a chance in % for each free unit

static int32_t ab(int32_t unr, int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr); }

int32_t takefollowers(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return 0;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast) return 0;
  const unit &c = unittab[own];
  if (c.hp < 1 || !onmap(c.x, c.y) || c.fol >= 0) return 0;
  // Most commanders gather nothing; they look at nobody.
  const bool holy = ab(own, FX_GATHERHOLY) > 0 && c.owner < PL_INDEPENDENTS;
  const bool stupid = ab(own, FX_GATHERSTUPID) > 0, adventurers = ab(own, FX_GATHERADVENTURER) > 0;
  const bool animals = ab(own, fxid("pickupanimals")) > 0, marked = ab(own, FX_GATHERMARKED) > 0;
  const int32_t chance = c.owner >= PL_INDEPENDENTS ? ab(own, FX_GATHERCHANCE) : 0;
  if (!holy && !stupid && !adventurers && !animals && !marked && chance <= 0) return 0;
  std::vector<int32_t> free;
  int32_t onsquare = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x != c.x || s.y != c.y) continue;
    onsquare++;
    if (s.fol == FOL_NONE && u != own && unitcom(u) < 0) free.push_back(u);
  }
  int32_t taken = 0;
  // A unit is taken when it may follow; the animal and chance rules take
  // only units that could follow by order, never the stupid.
  auto pass = [&](bool byorder, auto wanted) {
    for (int32_t u : free) {
      if (unittab[u].fol != FOL_NONE || !wanted(u)) continue;
      const int32_t may = canfollow(cnr, u);
      if (may < 0 || (byorder && may < 1)) continue;
      setunitfol(u, cnr);
      taken++;
    }
  };
  if (holy) pass(false, [](int32_t u) { return (unitmonsterflags(u) & SPEC_HOLY) != 0; });
  if (stupid) pass(false, [](int32_t u) { return (gmtor(u, "tfs") & (MV_SEMISTUPID | MV_FOLLOWSTUPID)) != 0; });
  if (adventurers) pass(false, [](int32_t u) { return ab(u, FX_ADVENTURER) == 1; });
  if (animals) pass(true, [](int32_t u) {
      const int32_t m = unittab[u].mnr;
      return m >= 0 && (montab[m].spec & SPEC_ANIMAL) != 0;
    });
  if (marked) pass(false, [](int32_t u) { return ab(u, FX_GATHERMARK) == 1; });
  if (chance > 0 && onsquare > 1 && countfollowers(cnr) == 0 && taken == 0)
    pass(true, [chance](int32_t) { return rnd(100) < chance; });
  if (taken > 0) resetfollowercount(cnr);
  return taken;
}
