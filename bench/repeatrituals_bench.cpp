// Repeated rituals: after every slot the game runs the standing orders of
// the slot's commanders, and a player who leaves many of them makes every
// slot pay for the casts. One pass for a player with 100 commanders, each
// with a small army and an order that casts four times, on a small world
// and on a large one: every cast ends by refreshing the caster's view of the
// whole map, so the size of the world sets the price of a cast.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/fxplaces.h"
#include "magic/repeatrituals.h"
#include "magic/ritualcosts.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

constexpr int32_t REPEATRIT = 1;
constexpr int32_t REPEATERS = 100;
constexpr int32_t ARMY = 5;  // followers of each commander

// Planes of w x h plain squares, all known to player 0.
static void repeatworld(int32_t planesn, int32_t w, int32_t h) {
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
      sq.known[0] = 1;
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
}

// range(0) 0: one plane of 100 x 60; 1: ten planes of 100 x 160 (160,000
// squares); 2: the large world with casts that stop before their closing
// steps, which leaves what the pass itself costs.
static void BM_RepeatPass(benchmark::State &state) {
  const ritual kept = rittab[REPEATRIT];
  const bool stopping = state.range(0) == 2;
  if (state.range(0) == 0) repeatworld(1, 100, 60);
  else repeatworld(10, 100, 160);
  // A ritual of the captains' path that takes no action point, so that each
  // order is cast the four times a pass allows, for ten gold a cast.
  ritual &r = rittab[REPEATRIT];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "Bench Repeat");
  r.pow = 501;
  r.level = 1;
  r.cost[0][0] = RES_GOLD;
  r.cost[0][1] = 10;
  r.cost[1][0] = -1;
  r.costend = -1;
  r.terr = -1;
  r.fx[0] = {FX_APCOST, -1};
  r.fx[1] = {FX_TERRBOOST, TERR_PLAIN};
  // Nobody to pick a target player for a human's ritual: the cast stops.
  if (stopping) r.fx[2] = {FX_TARGETPLAYER, 0};
  controller[0] = CTRL_HUMAN;
  chooseplayerhook = nullptr;
  const int32_t captain = mn2n("Captain", 0);
  const int32_t spearman = mn2n("Spearman", 0);
  for (int32_t i = 0; i < REPEATERS; i++) {
    const int32_t x = 2 + (i % 10) * 9, y = 2 + (i / 10) * 5;
    const int32_t c = newcom(x, y, 0, captain);
    setextraability(comtab[c].unr, 501, 1);
    for (int32_t f = 0; f < ARMY; f++) newunit(x, y, 0, c, spearman);
    comtab[c].repeat = REPEATRIT;
    comtab[c].repeatarg = 100;
  }
  seedrnd(2026);
  constexpr int32_t STOCK = 1000000;
  int64_t served = 0, paid = 0;
  for (auto _ : state) {
    playertab[0].res[RES_GOLD] = STOCK;
    served += preformrepeatrituals(0);
    paid += STOCK - playertab[0].res[RES_GOLD];
    if (stopping) {
      // A failed fourth cast ends the order; the next pass needs it again.
      state.PauseTiming();
      for (int32_t c = 0; c <= comlast; c++) comtab[c].repeat = REPEATRIT;
      state.ResumeTiming();
    }
  }
  rittab[REPEATRIT] = kept;
  const double n = static_cast<double>(state.iterations());
  state.counters["served"] = static_cast<double>(served) / n;
  state.counters["casts"] = static_cast<double>(paid) / 10 / n;
}
BENCHMARK(BM_RepeatPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
