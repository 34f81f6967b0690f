// The world of a society preset at every map size: one attempt of the whole
// new-game world, its further planes with their sites, then the crossings,
// settlements, special sites, wonders and the society's landmarks and ruins.
// The societies take turns over the same seeds every run. Run from the build
// folder (or with VRK5_DATA set), where the data directory with the fixed
// planes' map files lies.
#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

// No participant yet, so that each world is made once.
static void noparticipants() {
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    controller[s] = CTRL_NONE;
    playerclass[s] = -1;
  }
}

static void BM_SocietyWorld(benchmark::State &state) {
  startwholeworlds();
  noparticipants();
  const mapsize &size = mapsizes[state.range(0)];
  uint32_t seed = 1;
  for (auto _ : state) {
    seedworld(seed);
    mapsetup.society = static_cast<int16_t>(seed % SOCIETIES);
    seed++;
    clearplanes();
    newgame(size.w, size.h, 0);
    benchmark::DoNotOptimize(planes[PLANE_VELTMARK].w);
  }
  state.SetLabel(size.name);
}
BENCHMARK(BM_SocietyWorld)->DenseRange(0, MAPSIZES - 1)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
