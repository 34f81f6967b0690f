// The whole set-up of an automatic game: twelve computer players drawn, the
// world made (again until every start holds) with the players started on it,
// and every plane populated. The status lines the set-up shows mark its
// steps, so each step's share is counted as well as the whole.
#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "content/mods.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "worldgen/planes.h"

namespace {

using benchclock = std::chrono::steady_clock;

// The step each status line opens; the world and the players' starts share
// one step, for the tries interleave them.
const std::map<std::string, std::string> steps = {
    {"Creating World", "worlds+players"},         {"Populating World", "veltmark"},
    {"Populating Celestial Plane", "celestial"}, {"Populating Agartha", "agartha"},
    {"Populating Void", "void"},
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
  if (it == steps.end()) return;
  endstep();
  current = it->second;
  since = benchclock::now();
}

}  // namespace

static void BM_AutomaticSetUp(benchmark::State &state) {
  startwholeworlds();
  countclasses();
  debuglevel = 0;
  showmsghook = statusline;
  spent.clear();
  uint32_t seed = 1;
  int64_t width = 0;
  for (auto _ : state) {
    seedworld(seed++);
    autorun = 1;
    cmdsociety = -1;
    loadmapname[0] = '\0';
    chooseyourgame();
    endstep();
    width += planes[PLANE_VELTMARK].w;
  }
  showmsghook = nullptr;
  autorun = 0;
  for (const auto &[step, ms] : spent) state.counters[step + " ms"] = ms / WORLDSEEDS;
  state.counters["width"] = static_cast<double>(width) / WORLDSEEDS;
}
BENCHMARK(BM_AutomaticSetUp)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
