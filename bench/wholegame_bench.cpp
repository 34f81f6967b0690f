// Whole seeded automatic games on the default settings: the set-up draws the
// world and the twelve computer players as the automatic mode does, then the
// game is played month by month. The status lines the game loop shows mark
// its steps, so the time of a month is split into the computer players'
// slots (their turns with the battles and the upkeep after them and the save
// that follows every slot), the special slots (independents, Hades, Inferno,
// the Celestial owner) and the month's end. A save of the running game and
// the month's end on its own are timed apart, and so are the starts of turn
// of every slot in a running game. The whole games of seeds 1 to 3
// are played to their winner with the game loop's own split of the time;
// each takes many minutes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "autogames.h"
#include "monthsum.h"
#include "worldseeds.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "net/savegame.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/monthend.h"
#include "turn/startofturn.h"
#include "units/unitstore.h"
#include "worldgen/mapsettings.h"

namespace {

using benchclock = std::chrono::steady_clock;

constexpr int32_t BENCHMONTHS = 6;  // months each game is played

const std::map<std::string, std::string> steps = {
    {"Computer Moving", "computer slots"},
    {"Prepare New Month", "month change"},
    {"Update Statistics", "month end"},
    {"New Month", "month change"},
};

std::map<std::string, double> spent;  // ms per step over all iterations
std::string current;
benchclock::time_point since;

void endstep() {
  if (!current.empty()) spent[current] += std::chrono::duration<double, std::milli>(benchclock::now() - since).count();
  current.clear();
}

void statusline(int, const char *text) {
  const auto it = steps.find(text);
  std::string step = it != steps.end() ? it->second : "";
  // "%s Moving" of the special slots.
  if (step.empty() && strstr(text, " Moving") != nullptr) step = "special slots";
  if (step.empty()) return;
  endstep();
  current = step;
  since = benchclock::now();
}

// After BENCHMONTHS months every slot but 0 is out, which ends the game.
void endgame() {
  if (gameturn < BENCHMONTHS) return;
  endallbutslot0();
}

// A seeded automatic game from its set-up to its end.
void playgame(uint32_t seed) {
  readynewgame(seed);
  autorun = 1;
  start(0);
  autorun = 0;
}

}  // namespace

static void BM_AutomaticGameMonths(benchmark::State &state) {
  prepareautomaticgames();
  showmsghook = statusline;
  updatestatisticshook = endgame;
  spent.clear();
  uint32_t seed = 1;
  int64_t months = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = benchclock::now();
    playgame(seed++);
    endstep();
    total += std::chrono::duration<double, std::milli>(benchclock::now() - t0).count();
    months += gameturn + 1;
  }
  showmsghook = nullptr;
  updatestatisticshook = nullptr;
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["months_per_s"] = months > 0 ? static_cast<double>(months) / (total / 1000.0) : 0;
  for (const auto &s : spent) state.counters[s.first + "_ms_per_month"] = months > 0 ? s.second / months : 0;
}
BENCHMARK(BM_AutomaticGameMonths)->Unit(benchmark::kMillisecond)->Iterations(2);

// A month's line on the error stream while a whole game runs, so that a long
// run shows where it is.
void monthprogress() {
  static benchclock::time_point last;
  const auto now = benchclock::now();
  if (gameturn > 0)
    fprintf(stderr, "month %d: %.0f ms, units %d\n", gameturn - 1,
            std::chrono::duration<double, std::milli>(now - last).count(), unitlast);
  last = now;
}

// The game loop's split of a game's time into the counters of a benchmark,
// per month: the computer players' turns, the battles after each team, the
// month's end and the saves after every slot, on the wall clock and in
// processor time; "rest" is what the whole loop spends beyond them: the
// starts of turn, the special slots and the passes after each slot.
static void splitcounters(benchmark::State &state, const looptimes &sum, int64_t months) {
  const double per = months > 0 ? 1.0 / (1000.0 * static_cast<double>(months)) : 0;
  // Months per second of the game's own processor time: what one core that
  // ran nothing else would give.
  state.counters["months_per_cpu_s"] =
      sum.whole.cpu > 0 ? static_cast<double>(months) / (static_cast<double>(sum.whole.cpu) / 1e6) : 0;
  const steptime rest = {
      sum.whole.wall - sum.aiturns.wall - sum.battles.wall - sum.monthend.wall - sum.saves.wall,
      sum.whole.cpu - sum.aiturns.cpu - sum.battles.cpu - sum.monthend.cpu - sum.saves.cpu};
  const struct {
    const char *name;
    const steptime &t;
  } parts[] = {{"aiturns", sum.aiturns}, {"battles", sum.battles}, {"monthend", sum.monthend},
               {"saves", sum.saves},     {"rest", rest},           {"whole", sum.whole}};
  for (const auto &p : parts) {
    state.counters[std::string(p.name) + "_ms_per_month"] = static_cast<double>(p.t.wall) * per;
    state.counters[std::string(p.name) + "_cpu_ms_per_month"] = static_cast<double>(p.t.cpu) * per;
  }
}

static void addlooptimes(looptimes &to, const looptimes &from) {
  auto add = [](steptime &a, const steptime &b) {
    a.wall += b.wall;
    a.cpu += b.cpu;
  };
  add(to.aiturns, from.aiturns);
  add(to.battles, from.battles);
  add(to.monthend, from.monthend);
  add(to.saves, from.saves);
  add(to.whole, from.whole);
}

// Whole seeded automatic games to their winner, or to the month-250 end,
// with the game loop's own split of the time.
static void BM_WholeAutomaticGame(benchmark::State &state) {
  prepareautomaticgames();
  updatestatisticshook = monthprogress;
  uint32_t seed = static_cast<uint32_t>(state.range(0));
  int64_t months = 0, won = 0;
  double total = 0, world = 0;
  looptimes sum = {};
  for (auto _ : state) {
    const auto t0 = benchclock::now();
    playgame(seed);
    total += std::chrono::duration<double, std::milli>(benchclock::now() - t0).count();
    // The world as the game left it: a game played after other benchmarks in
    // the process, or by another build, is held against one played alone.
    state.PauseTiming();
    world = static_cast<double>(monthsum());
    state.ResumeTiming();
    months += gameturn + 1;
    won += gamewinner >= 0 && gamewinner < MAXPLAYERS;
    fprintf(stderr, "seed %u: winner %d in month %d\n", seed, gamewinner, gameturn);
    addlooptimes(sum, looptime);
    seed++;
  }
  updatestatisticshook = nullptr;
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["months"] = static_cast<double>(months);
  state.counters["won"] = static_cast<double>(won);
  state.counters["monthsum"] = world;
  state.counters["months_per_s"] = months > 0 ? static_cast<double>(months) / (total / 1000.0) : 0;
  splitcounters(state, sum, months);
}
BENCHMARK(BM_WholeAutomaticGame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

static int32_t splitmonths;  // months the shorter game is played

static void endsplitgame() {
  monthprogress();
  if (gameturn < splitmonths) return;
  endallbutslot0();
}

// The first months of a seeded automatic game (seed, months) with the same
// split: quicker to profile and to compare than a whole game.
static void BM_AutomaticGameSplit(benchmark::State &state) {
  prepareautomaticgames();
  splitmonths = static_cast<int32_t>(state.range(1));
  updatestatisticshook = endsplitgame;
  int64_t months = 0;
  looptimes sum = {};
  for (auto _ : state) {
    playgame(static_cast<uint32_t>(state.range(0)));
    months += gameturn + 1;
    addlooptimes(sum, looptime);
  }
  updatestatisticshook = nullptr;
  // The world as the game left it, for comparing two builds.
  state.counters["monthsum"] = static_cast<double>(monthsum());
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["months"] = static_cast<double>(months);
  splitcounters(state, sum, months);
}
BENCHMARK(BM_AutomaticGameSplit)->Args({3, 40})->Unit(benchmark::kMillisecond)->Iterations(1);

// The month's end of a running game, month after month.
static void BM_GameMonthEnd(benchmark::State &state) {
  prepareautomaticgames();
  updatestatisticshook = endgame;
  playgame(7);
  updatestatisticshook = nullptr;
  for (auto _ : state) {
    gameturn++;
    aftergameturn();
  }
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["worldw"] = worldw;
}
BENCHMARK(BM_GameMonthEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

// The save the automatic mode writes after every slot.
static void BM_GameSave(benchmark::State &state) {
  prepareautomaticgames();
  updatestatisticshook = endgame;
  playgame(7);
  updatestatisticshook = nullptr;
  ensuretempdir();
  char path[FILEPATH_SIZE + 16];
  snprintf(path, sizeof path, "%s/benchsave", filepath_temp);
  for (auto _ : state) benchmark::DoNotOptimize(replacesave(path, "benchsave"));
  remove(path);
  cleanuptemp();
  filepath_temp[0] = 0;
}
BENCHMARK(BM_GameSave)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same save laid out alone: written to the null device, where the
// system's side of the writing costs nothing.
static void BM_GameSaveLayout(benchmark::State &state) {
  prepareautomaticgames();
  updatestatisticshook = endgame;
  playgame(7);
  updatestatisticshook = nullptr;
  for (auto _ : state) benchmark::DoNotOptimize(savegame("/dev/null", "benchsave"));
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["unitlast"] = unitlast;
  state.counters["squares"] = worldw * worldh;
}
BENCHMARK(BM_GameSaveLayout)->Unit(benchmark::kMillisecond)->Iterations(30);

static int16_t livecontrollers[MAXPLAYERS];  // the slots' controllers before the game was ended

static void keepcontrollers() {
  if (gameturn >= BENCHMONTHS) memcpy(livecontrollers, controller, sizeof livecontrollers);
  endgame();
}

// The start of turn of every slot in use, month after month, in a game
// played six months: incomes, vision, portal knowledge, the spy search and
// the rest, as each slot's turn begins.
static void BM_StartsOfTurn(benchmark::State &state) {
  prepareautomaticgames();
  updatestatisticshook = keepcontrollers;
  playgame(7);
  updatestatisticshook = nullptr;
  memcpy(controller, livecontrollers, sizeof controller);
  int64_t slots = 0;
  for (auto _ : state)
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      if (controller[p] < 0) continue;
      beforeturn(p, 0);
      slots++;
    }
  for (int32_t p = 0; p < MAXPLAYERS; p++) controller[p] = CTRL_NONE;
  cleanuptemp();
  filepath_temp[0] = 0;
  state.counters["slots"] = static_cast<double>(slots) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartsOfTurn)->Unit(benchmark::kMillisecond)->Iterations(20);
