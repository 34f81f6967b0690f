// The random squares of rituals: a ritual that looks for a new square draws
// up to 100,000 of them. On the Enormous world with all its planes, every
// square in view of the caster and a terrain that lies nowhere, each cast
// makes every draw before it gives up. Run from the build folder (or with
// VRK5_DATA set), where the data directory with the fixed planes' map files
// lies.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include "worldseeds.h"
#include "worldsum.h"

#include "classes/newgame.h"
#include "magic/executeritual.h"
#include "magic/fxplaces.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t CASTSEED = 5454;
constexpr int32_t BENCHRIT = 1;
constexpr int32_t CASTER = 0;

struct placesworld {
  int32_t unr = -1;
  int32_t absent = -1;  // a terrain no square has
};

placesworld &world() {
  static placesworld w;
  if (w.unr >= 0) return w;
  startwholeworlds();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  unitlast = comlast = -1;
  static bool used[MAXTERRAINS];
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      squares[x][y].known[CASTER] = 2;
      if (squares[x][y].terrain >= 0) used[squares[x][y].terrain] = true;
    }
  for (int32_t t = 0; t <= terrainlast && w.absent < 0; t++)
    if (!used[t]) w.absent = t;
  const int32_t c = newcom(planes[0].x0 + 5, 5, CASTER, mn2n("Captain", 0));
  w.unr = comtab[c].unr;
  return w;
}

void castall(benchmark::State &state, int32_t code) {
  placesworld &w = world();
  const ritual kept = rittab[BENCHRIT];
  ritual &r = rittab[BENCHRIT];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "Bench Ritual");
  r.pow = 501;
  r.level = 1;
  r.cost[0][0] = -1;
  r.costend = -1;
  r.terr = -1;
  r.fx[0] = {code, w.absent};
  seedrnd(CASTSEED);
  int32_t refused = 0;
  const unit &u = unittab[w.unr];
  for (auto _ : state) refused += executeritual(w.unr, BENCHRIT, u.x, u.y, 100, 0) == RITRESULT_NOSQUARE;
  rittab[BENCHRIT] = kept;
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
  state.counters["squares"] = static_cast<double>(worldw) * worldh;
  state.counters["world"] = static_cast<double>(worldsum());
}

void BM_RandNewLocAllDraws(benchmark::State &state) { castall(state, FX_RANDNEWLOC); }
void BM_NewLocPlanesAllDraws(benchmark::State &state) { castall(state, FX_NEWLOCPLANES); }

}  // namespace

BENCHMARK(BM_RandNewLocAllDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewLocPlanesAllDraws)->Unit(benchmark::kMillisecond);
