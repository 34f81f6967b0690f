// The monthly unit effects of one slot: 5,000 units of the slot on an
// 80 x 60 world of all ten planes, among 5,000 units of others. And the
// marks of the enchanted squares that every slot's start sets anew.
#include <cstring>
#include <iterator>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/enchflags.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/unitmonth.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

constexpr int32_t BENCHW = 80, BENCHH = 60, SLOTUNITS = 5000, OTHERUNITS = 5000;

// Mixed land in every plane; the slot's armies of a captain and nineteen
// spearmen, and as many units of other players.
static void unitmonthworld() {
  static bool once = false;
  if (!once) {
    initlookuptables();
    countterrains();
    once = true;
  }
  seedrnd(47);
  clearplanes();
  clearsquares();
  for (int32_t p = 0; p < 10; p++) addplane("plane", BENCHW, BENCHH);
  static constexpr int16_t land[] = {0, 0, 2, 2, 5, 7, 18, 17, 34, 14, 107, 16, 4};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      sq.owner = PL_INDEPENDENTS;
      sq.defender = sq.attacker = -1;
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  initrituals();
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < 8 ? CTRL_AI : CTRL_NONE;
    playerclass[p] = p < 8 ? 1 : -1;
  }
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  int32_t c = -1;
  for (int32_t n = 0; n < SLOTUNITS + OTHERUNITS; n++) {
    const int32_t owner = n % 2 == 0 ? 0 : 1 + rnd(7);
    const int32_t plane = rnd(10) < 7 ? 0 : rnd(10);
    const int32_t x = planes[plane].x0 + rnd(BENCHW), y = rnd(BENCHH);
    if (n % 40 == 0) {
      c = newcom(x, y, owner, captain);
    } else {
      const int32_t u = newunit(x, y, owner, owner == 0 && c >= 0 ? c : -1, spearman);
      if (u >= 0 && c >= 0) {
        unittab[u].x = unittab[comtab[c].unr].x;
        unittab[u].y = unittab[comtab[c].unr].y;
      }
    }
  }
  updateallsqarmies();
  gameturn = 40;
  deletemsgs(-1);
}

static void BM_MonthlyUnitEffects(benchmark::State &state) {
  unitmonthworld();
  for (auto _ : state) {
    // Every month starts with the same tenth of the slot's units wounded.
    state.PauseTiming();
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].owner == 0 && unittab[u].hp > 0 && u % 10 == 1) unittab[u].hp = 1;
    state.ResumeTiming();
    mue(0);
    benchmark::ClobberMemory();
  }
  state.counters["units"] = SLOTUNITS;
}
BENCHMARK(BM_MonthlyUnitEffects)->Unit(benchmark::kMillisecond);

// The same world with 300 enchantments on random squares; every slot's start
// clears the marks of the whole grid and sets them again.
static void BM_EnchantmentMarks(benchmark::State &state) {
  unitmonthworld();
  memset(enchs, 0, sizeof enchs);
  constexpr int32_t ENCHANTMENTS = 300;
  for (int32_t i = 0; i < ENCHANTMENTS; i++) {
    enchs[i].type = 1 + rnd(20);
    enchs[i].x = rnd(scanwidth);
    enchs[i].y = rnd(worldh);
  }
  enchlast = ENCHANTMENTS - 1;
  for (auto _ : state) {
    updateenchflags();
    benchmark::ClobberMemory();
  }
  state.counters["columns"] = scanwidth;
  memset(enchs, 0, sizeof enchs);
  enchlast = -1;
}
BENCHMARK(BM_EnchantmentMarks)->Unit(benchmark::kMicrosecond);
