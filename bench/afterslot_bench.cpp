// The passes that follow the independents' slot on an 80 x 60 main world
// with 200 wandering commanders: the wanderers, the loners, the strays and
// the slot's upkeep. Each iteration gives every army its month's action
// points back first (untimed), so that the wanderers walk in every pass.
// Run from the build folder (or with VRK5_DATA set).
#include <benchmark/benchmark.h>

#include "worldseeds.h"
#include "worldsum.h"

#include "classes/newgame.h"
#include "classes/players.h"
#include "movement/complan.h"
#include "runtime/rng.h"
#include "turn/loners.h"
#include "turn/slotupkeep.h"
#include "turn/wanderers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t MOVESEED = 4848;
constexpr int32_t WANDERERS = 200;
constexpr int32_t WANDERKIND = 1;  // a random destination

bool dryland(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t >= 0 && getplane(x, y) == PLANE_VELTMARK && !terrainhas(t, TSPEC_WATER) && terraintab[t].apcost < 99;
}

// What the passes may change besides the units: the wanderers' destinations
// and every square's land, warmth, owner and armies. With worldsum it tells
// whether a faster build leaves the same world as a slower one.
uint64_t passsum() {
  uint64_t h = worldsum();
  auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  for (int32_t c = 0; c <= comlast; c++) {
    mix(comexplorex[c]);
    mix(comexplorey[c]);
  }
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const square &sq = squares[x][y];
      mix(sq.terrain);
      mix(sq.ground);
      mix(sq.fire);
      mix(sq.tempmod);
      mix(sq.owner);
      mix(sq.defender);
      mix(squnits[x][y]);
    }
  return h & ((uint64_t{1} << 52) - 1);
}

bool &made() {
  static bool m = false;
  return m;
}

void makeworld() {
  if (made()) return;
  startwholeworlds();
  seedworld(WORLDSEED);
  newgame(80, 60, NEWGAME_MAINONLY);
  unitlast = comlast = -1;
  const int32_t m = mn2n("Bear", 0);
  setmonability(m, 1210, WANDERKIND);
  int32_t n = 0;
  for (int32_t i = 0; n < WANDERERS && i < 80 * 60 * 4; i++) {
    const int32_t x = rnd(planes[PLANE_VELTMARK].w), y = rnd(planes[PLANE_VELTMARK].h);
    if (!dryland(x, y)) continue;
    if (newcom(x, y, PL_INDEPENDENTS, m) >= 0) n++;
  }
  updateallsqarmies();
  seedrnd(MOVESEED);
  made() = true;
}

void BM_AfterSlot24(benchmark::State &state) {
  makeworld();
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t u = 0; u <= unitlast; u++) unittab[u].apused = 0;
    for (int32_t c = 0; c <= comlast; c++) comtab[c].aplcache = APLNOTCACHED;
    state.ResumeTiming();
    movewanderers(PL_INDEPENDENTS);
    moveloners(PL_INDEPENDENTS);
    movestrays(PL_INDEPENDENTS);
    slotupkeep(PL_INDEPENDENTS);
  }
  state.counters["wanderers"] = static_cast<double>(comlast + 1);
  state.counters["world"] = static_cast<double>(worldsum());
  state.counters["passes"] = static_cast<double>(passsum());
}

}  // namespace

BENCHMARK(BM_AfterSlot24)->Unit(benchmark::kMillisecond)->Iterations(10);
