// A whole new world: the random main world of each map size, then the ten
// further planes with their special sites and portals; the population of
// Inferno, the Elemental Planes, the Sky, Hades, Aztlan and the Primal Plane
// on such worlds; and every plane of such a world populated in the order of a
// new game's set-up. Run from the build folder (or with VRK5_DATA set), where
// the data directory with the fixed planes' map files lies.
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "population/mainworld/veltmark.h"
#include "population/otherplanes/agarthaplane.h"
#include "population/otherplanes/aztlanplane.h"
#include "population/otherplanes/celestialplane.h"
#include "population/otherplanes/elementalplane.h"
#include "population/otherplanes/hadesplane.h"
#include "population/otherplanes/infernoplane.h"
#include "population/otherplanes/primalplane.h"
#include "population/otherplanes/skyplane.h"
#include "population/otherplanes/voidplane.h"
#include "turn/gameloop.h"
#include "units/followers.h"
#include "units/monlookup.h"
#include "units/unitstore.h"
#include "world/squares.h"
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

// The whole world of a seed without a unit on it, for a plane's population.
static void emptywholeworld(int32_t w, int32_t h, uint32_t seed) {
  seedworld(seed);
  newgame(w, h, NEWGAME_MAINONLY);
  createextraplanes(w, h);
  createallspecterr(0);
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  resetfollowercount(-1);
  memset(squnits, 0, sizeof squnits);
  memset(enchs, 0, sizeof enchs);
  enchlast = -1;
  seedrnd(seed);
  gameturn = -1;
}

// Each iteration makes the world of its seed untimed and times one plane's
// walk alone.
static void populateplane(benchmark::State &state, void (*populateit)()) {
  startwholeworlds();
  // The lords placed learn their first rituals from the ritual table.
  initrituals();
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  uint32_t seed = 1;
  int64_t units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptywholeworld(w, h, seed++);
    state.ResumeTiming();
    populateit();
    units += unitlast + 1;
  }
  state.counters["units"] = benchmark::Counter(static_cast<double>(units) / WORLDSEEDS);
}

static void BM_PopulateInferno(benchmark::State &state) { populateplane(state, populateinferno); }
static void BM_PopulateElementalPlane(benchmark::State &state) { populateplane(state, populateelementalplane); }
BENCHMARK(BM_PopulateInferno)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopulateElementalPlane)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
static void BM_PopulateSky(benchmark::State &state) { populateplane(state, populatesky); }
static void BM_PopulateHades(benchmark::State &state) { populateplane(state, populateunderworld); }
BENCHMARK(BM_PopulateSky)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopulateHades)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
static void BM_PopulateAztlan(benchmark::State &state) { populateplane(state, populateaztlan); }
static void BM_PopulatePrimal(benchmark::State &state) { populateplane(state, populateprimal); }
BENCHMARK(BM_PopulateAztlan)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopulatePrimal)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);

// Every plane of the world, in the order of a new game's set-up and, as
// there, with the template names indexed.
static void populateallplanes() {
  beginmonlookup();
  populateveltmark();
  populatecelestial();
  populatesky();
  populateagartha();
  populateinferno();
  populateunderworld();
  populateaztlan();
  populateprimal();
  populateelementalplane();
  populatevoid();
  endmonlookup();
}
static void BM_PopulateAllPlanes(benchmark::State &state) { populateplane(state, populateallplanes); }
BENCHMARK(BM_PopulateAllPlanes)->Apply(eachmapsize)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
