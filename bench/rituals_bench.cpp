// Start rituals: every new commander draws its rituals path by path, so a
// game's worth of casters must come quickly even from a full ritual table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "magic/ritknowledge.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

constexpr int32_t COMMANDERS = 1000;
constexpr int32_t BUILTINRITUALS = 583;  // as many as the built-in table holds
constexpr int32_t PATHS = BUILTINPATHLAST - FIRSTPATHPOWER + 1;
constexpr int32_t CASTERPATHS[] = {504, 522, 539};  // three paths at level 3

// A table of 583 rituals spread over every path and level, with the flags
// the draws look at.
static void fixturerituals() {
  memset(&rittab[1], 0, sizeof rittab - sizeof rittab[0]);
  for (int32_t r = 1; r <= BUILTINRITUALS; r++) {
    ritual &rt = rittab[r];
    snprintf(rt.name, RITUALNAME_SIZE, "Ritual %d", r);
    rt.pow = FIRSTPATHPOWER + (r * 7) % PATHS;
    rt.level = 1 + r % 3;
    rt.cost[0][0] = -1;
    rt.terr = -1;
    if (r % 13 == 0) rt.spec |= RSPEC_FREE;
    if (r % 17 == 0) rt.spec |= RSPEC_START;
    if (r % 19 == 0) rt.spec |= RSPEC_NEXTTOO;
    if (r % 23 == 0) rt.spec |= RSPEC_RARESTART;
    if (r % 29 == 0) rt.spec |= RSPEC_NOSTART;
  }
  ritual &end = rittab[BUILTINRITUALS + 1];
  snprintf(end.name, RITUALNAME_SIZE, "end");
  end.pow = end.level = RITEND_POW;
  end.cost[0][0] = -1;
  end.terr = -1;
  initrituals();
}

// A thousand commanders of a template with three paths at level 3, each
// drawing its start rituals.
static void BM_StartRituals(benchmark::State &state) {
  const std::vector<ritual> kept(rittab, rittab + MAXRITUALS);
  fixturerituals();
  const int32_t m = mn2n("Captain", 0);
  const monster saved = montab[m];
  memset(montab[m].fx, 0, sizeof montab[m].fx);
  for (int32_t k = 0; k < 3; k++) montab[m].fx[k] = {CASTERPATHS[k], 3};
  int64_t learned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    memset(unittab, 0, sizeof unittab); rebuildfolindex();
    memset(comtab, 0, sizeof comtab);
    for (int32_t c = 0; c < COMMANDERS; c++) {
      unit &u = unittab[c];
      u.mnr = static_cast<int16_t>(m);
      u.hp = 10;
      u.owner = static_cast<int16_t>(c % MAXHUMANSLOTS);
      setunitfol(u, -1);
      for (int16_t &item : u.items) item = -1;
      setcomunit(c, c);
    }
    unitlast = comlast = COMMANDERS - 1;
    seedrnd(2026);
    state.ResumeTiming();
    for (int32_t c = 0; c < COMMANDERS; c++) getstartrituals(c);
    state.PauseTiming();
    for (int32_t c = 0; c < COMMANDERS; c++)
      for (int16_t r : comtab[c].rituals) learned += r > 0;
    state.ResumeTiming();
  }
  montab[m] = saved;
  std::copy(kept.begin(), kept.end(), rittab);
  initrituals();
  state.counters["rituals"] = benchmark::Counter(static_cast<double>(learned) / state.iterations());
  state.SetItemsProcessed(state.iterations() * COMMANDERS);
}
BENCHMARK(BM_StartRituals)->Unit(benchmark::kMillisecond);
