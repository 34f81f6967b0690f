// Populating the main world at every size of the settings screen: each
// iteration makes the world of its seed untimed, then times the walk and the
// wandering groups alone, over the same seeds every run.
#include <cstring>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "population/mainworld/veltmark.h"
#include "runtime/rng.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "turn/gameloop.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

static void BM_PopulateVeltmark(benchmark::State &state) {
  startwholeworlds();
  mapsetup.society = SOC_DARKAGES;
  const mapsize &size = mapsizes[state.range(0)];
  uint32_t seed = 1;
  int64_t units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedworld(seed);
    clearplanes();
    northpart = southpart = -1;
    newgame(size.w, size.h, NEWGAME_MAINONLY);
    memset(unittab, 0, sizeof unittab); rebuildfolindex();
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    memset(squnits, 0, sizeof squnits);
    seedrnd(seed++);
    // As in a new game's set-up, before the first month: nobody can be
    // eliminated yet, so conquests of the walk check no player.
    gameturn = -1;
    state.ResumeTiming();
    populateveltmark();
    units += unitlast + 1;
  }
  state.counters["units"] = benchmark::Counter(static_cast<double>(units) / WORLDSEEDS);
  state.SetLabel(size.name);
}
BENCHMARK(BM_PopulateVeltmark)->DenseRange(0, MAPSIZES - 1)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
