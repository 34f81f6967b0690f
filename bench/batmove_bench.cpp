// Battle movement on bare battlegrounds: one way found by the path finder
// about 30 columns round a siege wall on a 64-column field, the same across
// the widest field of 1,536 columns past walls whose gaps alternate between
// top and bottom, and one movement pass of 100 units against 100 on a
// 64-column field and on the widest one. Each iteration starts from the same
// field, units and generator state.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/advance.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t SIEGEWIDTH = 64;
constexpr int32_t ARMY = 100;
constexpr int32_t FRONT = 4990, MIDDLE = 4991, REAR = 4992;  // spare template rows
constexpr int32_t BATTLESQ = 10;

void benchtemplates() {
  const int16_t ranks[] = {1, 0, -1};
  for (int32_t i = 0; i < 3; i++) {
    monster &t = montab[FRONT + i];
    memset(&t, 0, sizeof t);
    snprintf(t.name, sizeof t.name, "Bench Soldier %d", i);
    t.hp = 10;
    t.mor = 10;
    t.rank = ranks[i];
    t.spr = -1;
  }
}

void freshfield(int32_t width) {
  clearbattleground();
  batwidth = width;
  batsiege = 0;
  batmagicwalls = 0;
  wallx = -1;
  batx = baty = BATTLESQ;
  batatt = 0;
  batdef = 1;
  batround = 0;
  batcharge = 50;
  batgates = -1;
  batambush = batsea = 0;
  memset(unittab, 0, sizeof(unit) * 1000); rebuildfolindex();
  unitlast = -1;
}

int32_t benchunit(int32_t owner, int32_t mnr, int32_t col, int32_t row) {
  const int32_t u = ++unitlast;
  unit &un = unittab[u];
  un.mnr = static_cast<int16_t>(mnr);
  un.hp = 10;
  un.owner = static_cast<int16_t>(owner);
  un.x = batx;
  un.y = baty;
  setunitfol(un, -1);
  batcell(col, row)->unit = u;
  return u;
}

// A wall of rock across the column, open at the rows given.
void wall(int32_t col, int32_t open0, int32_t open1) {
  for (int32_t r = 0; r < BATROWS; r++)
    if (r < open0 || r > open1) batcell(col, r)->flags |= BSQ_ROCK;
}

void BM_PathRoundSiegeWall(benchmark::State &state) {
  benchtemplates();
  freshfield(SIEGEWIDTH);
  wall(SIEGEWIDTH / 2, 0, 1);  // the gate has fallen at the top
  const int32_t u = benchunit(0, FRONT, 17, 15);
  int32_t dx = 0, dy = 0, cost = 0;
  for (auto _ : state) {
    seedrnd(7);
    cost = batpath(u, 47, 15, dx, dy);
    benchmark::DoNotOptimize(cost);
  }
  state.counters["cost"] = cost;
}
BENCHMARK(BM_PathRoundSiegeWall)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossTheWidestField(benchmark::State &state) {
  benchtemplates();
  freshfield(MAXBATWIDTH);
  for (int32_t c = 64, k = 0; c < MAXBATWIDTH - 64; c += 64, k++) {
    if (k % 2)
      wall(c, 18, 19);
    else
      wall(c, 0, 1);
  }
  const int32_t u = benchunit(0, FRONT, 2, 10);
  int32_t dx = 0, dy = 0, cost = 0;
  for (auto _ : state) {
    seedrnd(7);
    cost = batpath(u, MAXBATWIDTH - 3, 10, dx, dy);
    benchmark::DoNotOptimize(cost);
  }
  state.counters["cost"] = cost;
}
BENCHMARK(BM_PathAcrossTheWidestField)->Unit(benchmark::kMillisecond);

// Two armies at the ends of the field, five columns deep, front ranks
// first; the whole pass of both sides as the round makes it.
void BM_MovementPass(benchmark::State &state) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  benchtemplates();
  freshfield(width);
  const int32_t kinds[] = {FRONT, FRONT, MIDDLE, MIDDLE, REAR};
  for (int32_t i = 0; i < ARMY; i++) {
    const int32_t depth = i / BATROWS, row = i % BATROWS;
    benchunit(0, kinds[depth], 6 - depth, row);
    benchunit(1, kinds[depth], width - 7 + depth, row);
  }
  std::vector<batsquare> field(battlefield, battlefield + width * BATROWS);
  std::vector<unit> units(unittab, unittab + unitlast + 1);
  std::fill(battarget, battarget + MAXUNITS, -1);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(field.begin(), field.end(), battlefield);
    std::copy(units.begin(), units.end(), unittab); rebuildfolindex();
    std::fill(battarget, battarget + unitlast + 1, -1);
    seedrnd(7);
    countranks();
    state.ResumeTiming();
    for (int32_t side : {batatt, batdef}) {
      cbl(side, side == batatt ? 2 : 3);
      std::vector<int32_t> list(battlelist, battlelist + battlelast + 1);
      for (int32_t u : list) advanceunit(u, 0);
    }
  }
}
BENCHMARK(BM_MovementPass)->Arg(SIEGEWIDTH)->Arg(MAXBATWIDTH)->Unit(benchmark::kMicrosecond);

}  // namespace
