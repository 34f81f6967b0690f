// A ritual that looks for a unit of a named monster on its square draws up to
// 10,000,000 unit numbers. On the Enormous world crowded with 60,000
// independents and an army of 200 beside the caster, none of them of the
// sought monster, each cast finds nobody: the search must move the generator
// on as those draws would without making them. Run from the build folder (or
// with VRK5_DATA set), where the data directory with the fixed planes' map
// files lies.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include "worldseeds.h"
#include "worldsum.h"

#include "classes/newgame.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/fxunits.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t CASTSEED = 5454;
constexpr int32_t BENCHRIT = 1;
constexpr int32_t CASTER = 0;
constexpr int32_t WORLDUNITS = 60000;
constexpr int32_t ARMYUNITS = 200;
constexpr const char *SOUGHT = "Kraken";  // a sea monster: never beside a caster on land

int32_t casterunit() {
  static int32_t unr = -1;
  if (unr >= 0) return unr;
  startwholeworlds();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  const int32_t c = newcom(planes[0].x0 + 5, 5, CASTER, mn2n("Captain", 0));
  unr = comtab[c].unr;
  // A crowded world: independents everywhere and an army beside the caster,
  // so that the search looks at every unit before it knows nobody fits.
  const int32_t kinds[] = {mn2n("Spearman", 0), mn2n("Halberdier", 0), mn2n("Crossbowman", 0)};
  seedrnd(WORLDSEED);
  for (int32_t k = 0; k < WORLDUNITS; k++)
    newunit(rnd(planes[0].w) + planes[0].x0, rnd(planes[0].h) + planes[0].y0, PL_INDEPENDENTS, -1, kinds[k % 3]);
  for (int32_t k = 0; k < ARMYUNITS; k++) newunit(unittab[unr].x, unittab[unr].y, CASTER, c, kinds[k % 3]);
  return unr;
}

void BM_MonTargFindsNobody(benchmark::State &state) {
  const int32_t unr = casterunit();
  const ritual kept = rittab[BENCHRIT];
  ritual &r = rittab[BENCHRIT];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "Bench Ritual");
  r.pow = 501;
  r.level = 1;
  r.cost[0][0] = -1;
  r.costend = -1;
  r.terr = -1;
  r.fx[0] = {FX_MONTARG, 0};
  snprintf(r.strings[0], RITUALSTRING_SIZE, "%s", SOUGHT);
  const unit &u = unittab[unr];
  for (int32_t v = 0; v <= unitlast; v++)
    if (montargcandidate(v, BENCHRIT, u.x, u.y)) {
      state.SkipWithError("a unit of the sought monster stands beside the caster");
      rittab[BENCHRIT] = kept;
      return;
    }
  seedrnd(CASTSEED);
  int32_t refused = 0;
  bool skippedexactly = true;
  for (auto _ : state) {
    // The summoning string takes no draw from a single string; the search takes them all.
    const randstate before = rndstate();
    refused += executeritual(unr, BENCHRIT, u.x, u.y, 100, 0) == RITRESULT_NOTARGET;
    const randstate want = rndstateafter(before, MONTARG_DRAWS);
    const randstate got = rndstate();
    skippedexactly = skippedexactly && got.pos == want.pos && got.rot == want.rot && got.xr == want.xr;
  }
  rittab[BENCHRIT] = kept;
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
  state.counters["skippedexactly"] = skippedexactly ? 1 : 0;
  state.counters["units"] = static_cast<double>(unitlast + 1);
  state.counters["world"] = static_cast<double>(worldsum());
}

}  // namespace

BENCHMARK(BM_MonTargFindsNobody)->Unit(benchmark::kMillisecond);
