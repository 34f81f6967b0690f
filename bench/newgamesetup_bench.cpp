// The whole set-up of an automatic game on the largest world: twelve computer
// players drawn, the world made (again until every start holds) with the
// players started on it, and every plane populated. The status lines the
// set-up shows mark its steps, so each step's share is counted as well as
// the whole.
#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "classes/participants.h"
#include "content/mods.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

using benchclock = std::chrono::steady_clock;

// The step each status line opens; the world and the players' starts share
// one step, for the tries interleave them.
const std::map<std::string, std::string> steps = {
    {"Creating World", "worlds+players"},         {"Populating World", "veltmark"},
    {"Populating Celestial Plane", "celestial"}, {"Populating Sky", "sky"},
    {"Populating Agartha", "agartha"},           {"Populating Inferno", "inferno"},
    {"Populating Hades", "hades"},               {"Populating Aztlan", "aztlan"},
    {"Populating Primal Plane", "primal"},       {"Populating Elemental Plane", "elemental"},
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

// The automatic mode draws one of the two largest sizes for itself; the
// settings screen's place is taken to fix the largest, and the participants
// screen's to seat the automatic mode's twelve.
int32_t largestworld() {
  mapsizechoice = MAPSIZES - 1;
  return 1;
}

int32_t automaticparticipants(uint8_t &) { return autorunparticipants(); }

}  // namespace

static void BM_AutomaticSetUp(benchmark::State &state) {
  startwholeworlds();
  countclasses();
  debuglevel = 0;
  showmsghook = statusline;
  customizeworldscreen = largestworld;
  participantsscreen = automaticparticipants;
  spent.clear();
  uint32_t seed = 1;
  int64_t width = 0;
  for (auto _ : state) {
    seedworld(seed++);
    cmdsociety = -1;
    randommapw = randommaph = -1;
    loadmapname[0] = '\0';
    chooseyourgame();
    endstep();
    width += planes[PLANE_VELTMARK].w;
  }
  showmsghook = nullptr;
  customizeworldscreen = nullptr;
  participantsscreen = nullptr;
  for (const auto &[step, ms] : spent) state.counters[step + " ms"] = ms / WORLDSEEDS;
  state.counters["width"] = static_cast<double>(width) / WORLDSEEDS;
}
BENCHMARK(BM_AutomaticSetUp)->Iterations(WORLDSEEDS)->Unit(benchmark::kMillisecond);
