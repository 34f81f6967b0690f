// Rivers on a whole world: short tunnels inside the Inferno, as its builder
// digs them between chambers, while the world is as wide as all eleven
// planes together. Run from the build folder (or with VRK5_DATA set), where
// the data directory with the fixed planes' map files lies.
#include <algorithm>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/rivers.h"

static void makewholeworld(int32_t w, int32_t h) {
  startwholeworlds();
  seedworld(1);
  newgame(w, h, NEWGAME_MAINONLY);
  createextraplanes(w, h);
}

// One path of 8..23 squares each way between points of the Inferno.
static void BM_InfernoTunnel(benchmark::State &state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  makewholeworld(w, h);
  const plane &pl = planes[PLANE_INFERNO];
  uint32_t pick = 12345;
  const auto next = [&pick](int32_t n) {
    pick = pick * 1103515245u + 12345u;
    return static_cast<int32_t>((pick >> 16) % static_cast<uint32_t>(n));
  };
  seedrnd(2);
  for (auto _ : state) {
    const int32_t sx = pl.x0 + 2 + next(pl.w - 4), sy = 2 + next(pl.h - 4);
    const int32_t tx = std::clamp(sx + next(31) - 15, pl.x0 + 1, pl.x0 + pl.w - 2);
    const int32_t ty = std::clamp(sy + next(31) - 15, 1, pl.h - 2);
    mapmarkriver(sx, sy, tx, ty, 99, RIVER_CAVEROCK);
  }
  state.counters["worldw"] = worldw;
}
BENCHMARK(BM_InfernoTunnel)->Args({40, 28})->Args({80, 60})->Unit(benchmark::kMicrosecond);
