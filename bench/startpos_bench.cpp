// Start positions on the Enormous world with all its planes: the team
// cluster start for twelve teams (the sampling, trimming and swapping of the
// teams' locations), and twelve homes found by the free search. Every
// iteration starts from the same seeds on the same world, so two runs compare
// like with like. Run from the build folder (or with VRK5_DATA set), where
// the data directory with the fixed planes' map files lies.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "classes/teams.h"
#include "movement/pathfind.h"
#include "worldgen/extraplanes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t STARTSEED = 77;
constexpr int32_t PLAYERS = 12;

void makeonce() {
  static bool made = false;
  if (made) return;
  startwholeworlds();
  countclasses();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  clearmapsetup();
  // Twelve computer players on twelve teams, of the first twelve classes.
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < PLAYERS ? CTRL_AI : CTRL_NONE;
    playerclass[p] = static_cast<int16_t>(p < PLAYERS ? 1 + p : -1);
    playertab[p].team = -1;
  }
  defaultteams();
  made = true;
}

// The state the set-up has before it places the players.
void freshstart() {
  homex.fill(-1);
  homey.fill(-1);
  setmtwaycache(1);
  seedworld(STARTSEED);
}

void BM_ClusterStartTwelveTeams(benchmark::State &state) {
  makeonce();
  for (auto _ : state) {
    state.PauseTiming();
    freshstart();
    state.ResumeTiming();
    benchmark::DoNotOptimize(teamclusterstart());
  }
  state.counters["teams"] = PLAYERS;
}

void BM_FreeSearchTwelvePlayers(benchmark::State &state) {
  makeonce();
  for (auto _ : state) {
    state.PauseTiming();
    freshstart();
    state.ResumeTiming();
    for (int32_t p = 0; p < PLAYERS; p++) {
      int32_t x = -1, y = -1;
      randomstartloc(p, playerclass[p], x, y);
      homex[p] = static_cast<int16_t>(x);
      homey[p] = static_cast<int16_t>(y);
    }
  }
  state.counters["players"] = PLAYERS;
}

}  // namespace

BENCHMARK(BM_ClusterStartTwelveTeams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeSearchTwelvePlayers)->Unit(benchmark::kMillisecond);
