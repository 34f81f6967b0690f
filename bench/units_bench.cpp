// The unit stores at full size, and the name lookup of every template.
#include <cstring>

#include <benchmark/benchmark.h>

#include "magic/rituals.h"
#include "units/montab.h"
#include "units/unitstore.h"

constexpr int32_t ARMYSIZE = 10;  // a commander's own unit and nine followers

static void emptystores() {
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
}

// Armies of ten units on one square each, created and then removed
// commander by commander, as a game's worth of armies comes and goes.
static void BM_CreateAndRemoveArmies(benchmark::State &state) {
  const int32_t units = static_cast<int32_t>(state.range(0));
  initrituals();  // new commanders learn their start rituals from the counted table
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  for (auto _ : state) {
    state.PauseTiming();
    emptystores();
    state.ResumeTiming();
    for (int32_t a = 0; a < units / ARMYSIZE; a++) {
      const int32_t x = a % 900, y = a / 900, player = a % 24;
      const int32_t c = newcom(x, y, player, captain);
      for (int32_t f = 1; f < ARMYSIZE; f++) newunit(x, y, player, c, spearman);
    }
    for (int32_t u = 0; u <= unitlast; u++) killunit(u);
    benchmark::DoNotOptimize(unitlast);
  }
  state.SetItemsProcessed(state.iterations() * units);
}
BENCHMARK(BM_CreateAndRemoveArmies)->Arg(9000)->Arg(90000)->Unit(benchmark::kMillisecond);

// Every template looked up by its name, the shared names drawing among their rows.
static void BM_LookUpEveryTemplate(benchmark::State &state) {
  for (auto _ : state)
    for (int32_t m = 0; m <= monlast; m++) benchmark::DoNotOptimize(mn2n(montab[m].name, 1));
  state.SetItemsProcessed(state.iterations() * (monlast + 1));
}
BENCHMARK(BM_LookUpEveryTemplate)->Unit(benchmark::kMillisecond);
