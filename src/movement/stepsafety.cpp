#include "movement/stepsafety.h"

#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/movetype.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_BURNFOREST = fxid("burnforest");
static constexpr int32_t BURNFOREST_MIN = 100;  // the army's best value that sets forests alight
static constexpr int32_t FIREPROOF = 100;       // fire resistance that makes burning harmless

static bool isskyterrain(int32_t t) { return t == TERR_SKY || t == TERR_DISPERSINGCLOUDS; }

int32_t badstep(int32_t cnr, int32_t dx, int32_t dy) {
  if (cnr < 0 || cnr > comlast) return 1;
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr >= MAXUNITS) return 1;
  const unit &u = unittab[unr];
  const int32_t x = u.x + dx, y = u.y + dy;
  if (x < 0 || y < 0 || x >= worldw || y >= worldh) return 1;
  const int32_t from = sqterrain(u.x, u.y), to = sqterrain(x, y);
  if (from < 0 || to < 0) return 1;
  const uint64_t fromspec = terraintab[from].spec, tospec = terraintab[to].spec;

  // Each rule below vetoes the step or passes it on to the next.
  // The Void is left, never entered.
  if (to == TERR_VOID && getplane(u.x, u.y) != PLANE_VOID) return 1;

  // Ice that will thaw before the army is off it again.
  if ((tospec & TSPEC_MELTS) && !(fromspec & TSPEC_MELTS) &&
      (season == SEASON_WINTER || season == SEASON_SPRING) && seasonleft < MELTWARNMONTHS)
    return 1;

  // An army that sets forests alight burns its own commander with them,
  // unless in Winter before it has stirred this month.
  if (fireres(unr) < FIREPROOF && (u.apused > 0 || season != SEASON_WINTER) &&
      armyability(cnr, FX_BURNFOREST, 0, FXBEST) >= BURNFOREST_MIN && (tospec & TSPEC_BURNABLE))
    return 1;

  // Dispersing clouds carry no one who cannot fly.
  if (to == TERR_DISPERSINGCLOUDS && !isskyterrain(from) && !(gmt(unr) & MV_FLYING)) return 1;

  // A fatigued army rests before it climbs into the sky or takes to the water.
  const bool fatigued = (unitstatusflags(unr) & UST_FATIGUED) != 0;
  if (fatigued && !isskyterrain(from) && isskyterrain(to)) return 1;
  if (fatigued && !(fromspec & TSPEC_WATER) && (tospec & TSPEC_WATER)) return 1;
  return 0;
}

void countarmykinds(int32_t p, int32_t x, int32_t y, int32_t &ncoms, int32_t &nplain, int32_t &nranged) {
  ncoms = nplain = nranged = 0;
  for (int32_t v = 0; v <= unitlast; v++) {
    const unit &s = unittab[v];
    if (s.owner != p || s.hp <= 0 || s.x != x || s.y != y || (s.flags & (UST_AIGUARD | UST_SHIPCREW))) continue;
    const int32_t c = unitcom(v);
    if (c >= 0) {
      if (comtab[c].plannedrit == PLANNEDRIT_BOOSTER) continue;
      ncoms++;
    }
    if (hasrangeatleast(v, RANGEDREACH, 1)) nranged++;
    else nplain++;
  }
}
