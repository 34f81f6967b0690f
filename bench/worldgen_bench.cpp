// The random main world at every size of the settings screen: the land and
// its features alone, and the whole new-game world with its settlements and
// sites, over the same seeds every run.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/randommap.h"

static void startworlds() {
  initlookuptables();
  touchgrid();
  countterrains();
  mapsetup.society = SOC_DARKAGES;
  northpart = southpart = -1;
}

static void BM_CreateRandomMap(benchmark::State &state) {
  startworlds();
  const mapsize &size = mapsizes[state.range(0)];
  uint32_t seed = 1;
  for (auto _ : state) {
    seedworld(seed++);
    clearplanes();
    worldw = size.w;
    worldh = size.h;
    createrandommap();
    benchmark::DoNotOptimize(squares[worldw / 2][worldh / 2].terrain);
  }
  state.SetLabel(size.name);
}
BENCHMARK(BM_CreateRandomMap)->DenseRange(0, MAPSIZES - 1)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);

static void BM_NewMainWorld(benchmark::State &state) {
  startworlds();
  const mapsize &size = mapsizes[state.range(0)];
  uint32_t seed = 1;
  for (auto _ : state) {
    seedworld(seed++);
    clearplanes();
    newgame(size.w, size.h, NEWGAME_MAINONLY);
    benchmark::DoNotOptimize(squares[worldw / 2][worldh / 2].terrain);
  }
  state.SetLabel(size.name);
}
BENCHMARK(BM_NewMainWorld)->DenseRange(0, MAPSIZES - 1)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
