// The computer players' turns in seeded automatic games. Each game is set up
// and played as the automatic mode plays it; every computer turn is timed on
// its own. The Enormous game is played to month 30, and the turns of the
// months from there on give each player's median and slowest turn; the game
// on the default settings gives the twelve computer turns of an average
// month. A sum over the world at the end lets two builds be compared. Each
// figure is also given in the thread's processor time, which other programs
// running beside the benchmark disturb less than the clock on the wall.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "autogames.h"
#include "worldseeds.h"
#include "worldsum.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/participants.h"
#include "classes/players.h"
#include "content/mods.h"
#include "movement/aiplayer.h"
#include "movement/aiturn.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "worldgen/mapsettings.h"

namespace {

using benchclock = std::chrono::steady_clock;

constexpr uint32_t MAXSEEDS = 50;        // seeds tried for a game that draws the Enormous world
constexpr int32_t TIMEDFROM = 30;        // the month from which the Enormous game's turns count
constexpr int32_t ENORMOUSMONTHS = 33;   // months the Enormous game is played
constexpr int32_t DEFAULTMONTHS = 12;    // months the default game is played

int32_t lastmonth;                        // the game ends when this month begins
int32_t timedfrom;
bool enormousonly;                        // a game of another size ends after its first month
bool othersize;
std::vector<double> turns[MAXPLAYERS];    // ms of each timed turn, by slot
std::vector<double> months;               // ms of all computer turns of each month
std::vector<double> cputurns[MAXPLAYERS]; // the same in the thread's processor time
std::vector<double> cpumonths;

double threadms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void timedturn(int32_t p) {
  if (enormousonly && mapsizechoice != MAPSIZE_HUGE + 1) {
    othersize = true;
    lastmonth = 0;
    return;
  }
  const auto t0 = benchclock::now();
  const double c0 = threadms();
  aiplayerturn(p);
  const double ms = std::chrono::duration<double, std::milli>(benchclock::now() - t0).count();
  const double cpu = threadms() - c0;
  if (gameturn < timedfrom) return;
  turns[p].push_back(ms);
  cputurns[p].push_back(cpu);
  if (static_cast<int32_t>(months.size()) <= gameturn - timedfrom) {
    months.resize(gameturn - timedfrom + 1, 0.0);
    cpumonths.resize(gameturn - timedfrom + 1, 0.0);
  }
  months[gameturn - timedfrom] += ms;
  cpumonths[gameturn - timedfrom] += cpu;
}

// The last month over, every slot but 0 is out, which ends the game.
void endgame() {
  if (gameturn < lastmonth) return;
  endallbutslot0();
}

void playgame(uint32_t seed, int32_t last, int32_t from) {
  for (auto &t : turns) t.clear();
  for (auto &t : cputurns) t.clear();
  months.clear();
  cpumonths.clear();
  lastmonth = last;
  timedfrom = from;
  readynewgame(seed);
  autorun = 1;
  aiturnhook = timedturn;
  updatestatisticshook = endgame;
  start(0);
  aiturnhook = nullptr;
  updatestatisticshook = nullptr;
  autorun = 0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void finish() {
  cleanuptemp();
  filepath_temp[0] = 0;
}

}  // namespace

// Each computer player's turns in the Enormous world from month 30 on: the
// largest of the players' medians and the slowest turn of any.
static void BM_AiPlayerEnormousMonth30(benchmark::State &state) {
  prepareautomaticgames();
  uint32_t seed = 1;
  enormousonly = true;
  for (auto _ : state) {
    // The first seed from 1 on whose game draws the Enormous world.
    for (seed = 1; seed <= MAXSEEDS; seed++) {
      othersize = false;
      playgame(seed, ENORMOUSMONTHS, TIMEDFROM);
      if (!othersize) break;
    }
  }
  enormousonly = false;
  if (seed > MAXSEEDS) state.SkipWithError("no seed draws the Enormous world");
  state.counters["seed"] = seed;
  int32_t players = 0, count = 0;
  for (const auto &t : turns) {
    if (t.empty()) continue;
    players++;
    count += static_cast<int32_t>(t.size());
  }
  state.counters["players"] = players;
  state.counters["turns"] = count;
  // The figures by the wall clock, then by processor time.
  for (const auto &[bytime, suffix] : {std::pair{turns, ""}, std::pair{cputurns, "_cpu"}}) {
    double worstmedian = 0, slowest = 0;
    std::vector<double> all;
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      const auto &t = bytime[p];
      if (t.empty()) continue;
      worstmedian = std::max(worstmedian, median(t));
      slowest = std::max(slowest, *std::max_element(t.begin(), t.end()));
      all.insert(all.end(), t.begin(), t.end());
    }
    state.counters[std::string("median_ms") + suffix] = median(all);
    state.counters[std::string("worst_player_median_ms") + suffix] = worstmedian;
    state.counters[std::string("slowest_ms") + suffix] = slowest;
  }
  state.counters["worldsum"] = static_cast<double>(worldsum());
  finish();
}
BENCHMARK(BM_AiPlayerEnormousMonth30)->Unit(benchmark::kMillisecond)->Iterations(1);

// The twelve computer turns of a month in the default automatic game.
static void BM_AiPlayersDefaultMonth(benchmark::State &state) {
  prepareautomaticgames();
  double total = 0, cputotal = 0;
  int32_t n = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    playgame(seed++, DEFAULTMONTHS, 0);
    for (const double m : months) total += m;
    for (const double m : cpumonths) cputotal += m;
    n += static_cast<int32_t>(months.size());
  }
  state.counters["ms_per_month"] = n > 0 ? total / n : 0;
  state.counters["cpu_ms_per_month"] = n > 0 ? cputotal / n : 0;
  state.counters["months"] = n;
  state.counters["worldsum"] = static_cast<double>(worldsum());
  finish();
}
BENCHMARK(BM_AiPlayersDefaultMonth)->Unit(benchmark::kMillisecond)->Iterations(2);
