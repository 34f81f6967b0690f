// Making casters: every new unit of a magic template learns its start spells
// and fills its memory, so a game's worth of casters must come quickly.
#include <cstring>

#include <benchmark/benchmark.h>

#include "magic/spells.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

constexpr int32_t CASTERS = 10000;
constexpr int64_t SPELLSLOT = 3;  // a magic attack slot

// Ten thousand units of a template with two paths at level 3 ("Necromancy"
// and "Enchantment"), each with its start and memorised spells.
static void BM_MakeCasters(benchmark::State &state) {
  const int32_t m = mn2n("Captain", 0);
  const monster saved = montab[m];
  memset(montab[m].weapons, 0, sizeof montab[m].weapons);
  montab[m].weapons[0] = {SPELLSLOT, 38, 3};
  montab[m].weapons[1] = {SPELLSLOT, 26, 3};
  for (auto _ : state) {
    state.PauseTiming();
    memset(unittab, 0, sizeof unittab); rebuildfolindex();
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    seedrnd(2026);
    state.ResumeTiming();
    for (int32_t i = 0; i < CASTERS; i++) newunit(i % 900, i / 900, i % 24, -1, m);
    benchmark::DoNotOptimize(countmemspells(unitlast, -1));
  }
  montab[m] = saved;
  state.SetItemsProcessed(state.iterations() * CASTERS);
}
BENCHMARK(BM_MakeCasters)->Unit(benchmark::kMillisecond);
