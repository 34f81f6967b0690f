// The month's end on the largest world a new game offers: the new-game
// screens are answered as a player would answer them for the largest size,
// with the opponents the participants screen proposes for it and slot 0 a
// computer player too, and the game is then played month by month as the
// automatic mode plays it. After some months that let the armies grow, the
// month ends that the game loop runs are timed one by one, on the wall clock
// and in processor time; a sum over the world after the last timed month
// tells whether two builds played the same game.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "monthsum.h"
#include "autogames.h"
#include "worldseeds.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/participants.h"
#include "classes/players.h"
#include "content/mods.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t WARMUPMONTHS = 4;  // months played before the timing
int32_t timedmonths;                 // month ends timed

// The month ends of the timed months, in microseconds, and the state when
// the last one is done.
std::vector<steptime> monthends;
steptime lastmonthend;
uint64_t fingerprint;
int32_t players;

// The world screen: the largest size on offer.
int32_t largestworld() {
  mapsizechoice = MAPSIZES - 1;
  return 1;
}

// The participants screen: its proposed opponents stay, slot 0 joins them as
// a computer player of the same level, and from here on the game runs as the
// automatic mode runs it (its saves after every slot, its winner rules).
int32_t allcomputers(uint8_t &) {
  controller[0] = CTRL_AI;
  playertab[0].ailevel = DEFAULTAILEVEL;
  playertab[0].team = -1;
  autorun = 1;
  players = 0;
  for (int32_t p = 0; p < MAXPLAYERS; p++) players += controller[p] == CTRL_AI;
  return 1;
}

// Called by the loop before each month's end: the month end of the month
// before is in looptime by then. After the timed months every slot but 0 is
// out, which ends the game.
void recordmonthend() {
  if (gameturn > WARMUPMONTHS && gameturn <= WARMUPMONTHS + timedmonths) {
    monthends.push_back({looptime.monthend.wall - lastmonthend.wall, looptime.monthend.cpu - lastmonthend.cpu});
    fprintf(stderr, "month %d: month end %.1f ms (cpu %.1f ms), unit records %d\n", gameturn - 1,
            static_cast<double>(monthends.back().wall) / 1000.0, static_cast<double>(monthends.back().cpu) / 1000.0,
            unitlast);
  }
  lastmonthend = looptime.monthend;
  if (gameturn < WARMUPMONTHS + timedmonths) return;
  fingerprint = monthsum();
  fprintf(stderr, "fingerprint %llu\n", static_cast<unsigned long long>(fingerprint));
  endallbutslot0();
}

double median(std::vector<int64_t> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? static_cast<double>(v[n / 2]) : static_cast<double>(v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

// A seeded game on the largest world (seed, month ends timed); the counters
// are per month end, in milliseconds.
static void BM_LargestWorldMonthEnd(benchmark::State &state) {
  prepareautomaticgames();
  int32_t (*const oldworldscreen)() = customizeworldscreen;
  int32_t (*const oldparticipants)(uint8_t &) = participantsscreen;
  customizeworldscreen = largestworld;
  participantsscreen = allcomputers;
  updatestatisticshook = recordmonthend;
  monthends.clear();
  timedmonths = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    readynewgame(static_cast<uint32_t>(state.range(0)));
    autorun = 0;
    lastmonthend = {};
    start(0);
    autorun = 0;
  }
  customizeworldscreen = oldworldscreen;
  participantsscreen = oldparticipants;
  updatestatisticshook = nullptr;
  cleanuptemp();
  filepath_temp[0] = 0;
  std::vector<int64_t> wall, cpu;
  for (const steptime &t : monthends) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  state.counters["monthend_ms"] = median(wall) / 1000.0;
  state.counters["monthend_cpu_ms"] = median(cpu) / 1000.0;
  state.counters["monthend_max_cpu_ms"] =
      cpu.empty() ? 0 : static_cast<double>(*std::max_element(cpu.begin(), cpu.end())) / 1000.0;
  state.counters["months"] = static_cast<double>(monthends.size());
  state.counters["worldw"] = planes[PLANE_VELTMARK].w;
  state.counters["worldh"] = planes[PLANE_VELTMARK].h;
  state.counters["players"] = players;
  state.counters["fingerprint"] = static_cast<double>(fingerprint);
}
BENCHMARK(BM_LargestWorldMonthEnd)->Args({3, 8})->Args({3, 30})->Unit(benchmark::kMillisecond)->Iterations(1);
