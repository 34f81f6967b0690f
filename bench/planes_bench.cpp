// A whole new world: the random main world of each map size, then the ten
// further planes with their special sites and portals. Run from the build
// folder (or with VRK5_DATA set), where the data directory with the fixed
// planes' map files lies.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"

// The main world alone, for comparison.
static void BM_MainWorld(benchmark::State &state) {
  startwholeworlds();
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  uint32_t seed = 1;
  for (auto _ : state) {
    seedworld(seed++);
    newgame(w, h, NEWGAME_MAINONLY);
  }
}

static void BM_WholeWorld(benchmark::State &state) {
  startwholeworlds();
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  uint32_t seed = 1;
  for (auto _ : state) {
    seedworld(seed++);
    newgame(w, h, NEWGAME_MAINONLY);
    createextraplanes(w, h);
    createallspecterr(0);
  }
}

// The five map sizes of the random map settings.
static void eachmapsize(benchmark::internal::Benchmark *b) {
  for (const mapsize &m : mapsizes) b->Args({m.w, m.h});
}
BENCHMARK(BM_MainWorld)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeWorld)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
