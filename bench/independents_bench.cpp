// One pass of the independents' moves on the Enormous world with all its
// planes, every third land square holding an army of the independents (a
// few bandits, wolves or a bear). Each iteration is one whole pass of slot
// 24; the armies go on from where the last pass left them, the same way on
// every run. Run from the build folder (or with VRK5_DATA set), where the
// data directory with the fixed planes' map files lies.
#include <benchmark/benchmark.h>

#include "worldseeds.h"
#include "worldsum.h"

#include "classes/newgame.h"
#include "movement/independents.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t MOVESEED = 2424;
constexpr int32_t ARMYEVERY = 3;  // one land square in this many holds an army

// Land a plain army can stand on.
bool armyland(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t >= 0 && getplane(x, y) >= 0 && !terrainhas(t, TSPEC_WATER) && terraintab[t].apcost < 99;
}

int32_t &armies() {
  static int32_t n = -1;
  return n;
}

void makeworld() {
  if (armies() >= 0) return;
  startwholeworlds();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  unitlast = comlast = -1;
  const int32_t kinds[3] = {mn2n("Bandit", 0), mn2n("Wolf", 0), mn2n("Bear", 0)};
  int32_t land = 0, n = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (!armyland(x, y) || land++ % ARMYEVERY != 0) continue;
      const int32_t m = kinds[n % 3];
      for (int32_t k = 0; k < 3 - n % 3; k++) newunit(x, y, PL_INDEPENDENTS, FOL_NONE, m);
      n++;
    }
  updateallsqarmies();
  seedrnd(MOVESEED);
  armies() = n;
}

void BM_MoveAllIndependents(benchmark::State &state) {
  makeworld();
  for (auto _ : state) moveallindependents(PL_INDEPENDENTS);
  state.counters["armies"] = static_cast<double>(armies());
  state.counters["units"] = static_cast<double>(unitlast + 1);
  state.counters["world"] = static_cast<double>(worldsum());
}

}  // namespace

BENCHMARK(BM_MoveAllIndependents)->Unit(benchmark::kMillisecond)->Iterations(10);
