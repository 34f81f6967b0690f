// Ritual casting: the computer players ask, per commander and ritual,
// whether any known square of the world allows a ritual, so a refusal must
// come quickly even on a large world; and one cast that calls creatures.
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

constexpr int32_t BENCHRIT = 1;

// Planes of w x h plain squares, every one known to player 0, no units.
static void plainworld(int32_t planesn, int32_t w, int32_t h) {
  static bool once = false;
  if (!once) {
    initlookuptables();
    countterrains();
    initrituals();
    once = true;
  }
  clearplanes();
  clearsquares();
  for (int32_t p = 0; p < planesn; p++) addplane("plane", w, h);
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      sq.terrain = TERR_PLAIN;
      sq.temp = 25;
      sq.owner = PL_INDEPENDENTS;
      sq.defender = sq.attacker = -1;
      sq.known[0] = 1;
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
}

// Ritual 1 of the path, with the effects; the table is put back by the caller.
static void benchritual(int32_t pow, int32_t terr, std::initializer_list<ritualeffect> fx) {
  ritual &r = rittab[BENCHRIT];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "Bench Ritual");
  r.pow = pow;
  r.level = 1;
  r.cost[0][0] = -1;
  r.costend = -1;
  r.terr = terr;
  int k = 0;
  for (const ritualeffect &e : fx) r.fx[k++] = e;
}

// Ten planes of 100 x 160 (160,000 known squares) and a ritual that needs a
// forest, which the world does not have.
static void BM_RefusedOnEveryPlane(benchmark::State &state) {
  const ritual kept = rittab[BENCHRIT];
  plainworld(10, 100, 160);
  const int32_t m = mn2n("Captain", 0);
  const int32_t c = newcom(5, 5, 0, m);
  benchritual(501, TERR_FOREST, {});
  int32_t found = 0;
  for (auto _ : state) found += maycastritualonplane(c, BENCHRIT);
  rittab[BENCHRIT] = kept;
  state.counters["allowed"] = found;
}
BENCHMARK(BM_RefusedOnEveryPlane)->Unit(benchmark::kMillisecond);

// One cast by a commander that calls major animals on a 40 x 30 world, the
// creatures taken away again between casts.
static void BM_SummoningCast(benchmark::State &state) {
  const ritual kept = rittab[BENCHRIT];
  plainworld(1, 40, 30);
  const int32_t m = mn2n("Captain", 0);
  const int32_t c = newcom(5, 5, 0, m);
  const int32_t caster = comtab[c].unr;
  benchritual(501, -1, {{FX_FAILPLAYER, 24}, {FX_SPECPOW, 2}});
  seedrnd(2026);
  int64_t brought = 0;
  for (auto _ : state) {
    executeritual(caster, BENCHRIT, 5, 5, 100, 0);
    state.PauseTiming();
    brought += unitlast - caster;
    for (int32_t u = caster + 1; u <= unitlast; u++) memset(&unittab[u], 0, sizeof unittab[u]);
    unitlast = caster;
    squnits[5][5] = 1;
    state.ResumeTiming();
  }
  rittab[BENCHRIT] = kept;
  state.counters["creatures"] = benchmark::Counter(static_cast<double>(brought) / state.iterations());
}
BENCHMARK(BM_SummoningCast)->Unit(benchmark::kMicrosecond);
