// The game-state reset that begins every new game's set-up: the squares, the
// units, the players and the rest of the game's tables put back to no game
// loaded. The first reset of a process is not timed, so that each figure is
// what a reset costs once the tables are in memory.
#include <benchmark/benchmark.h>

#include "classes/initvars.h"

static void BM_Initvars(benchmark::State &state) {
  initvars();
  for (auto _ : state) initvars();
}
BENCHMARK(BM_Initvars)->Unit(benchmark::kMillisecond);
