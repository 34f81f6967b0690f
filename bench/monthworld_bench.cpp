// The world's half of the month's end (fire, action points, seasons, the
// Void, the stars, temperature, horrors, Hades, the Academy, the Sky's
// clouds, mist, taint, the elemental anomaly, harvests, meteors, the
// Floating Cube and droughts) on an 80 x 60 world of all ten planes with
// 30,000 units, month after month.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <benchmark/benchmark.h>

#include "monthsum.h"

#include "classes/players.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/monthend.h"
#include "turn/anomalies.h"
#include "turn/fireseasons.h"
#include "turn/gameloop.h"
#include "turn/messages.h"
#include "turn/skymist.h"
#include "turn/stars.h"
#include "turn/voidevents.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/planes.h"

constexpr int32_t BENCHW = 80, BENCHH = 60, BENCHUNITS = 30000;
constexpr int16_t CITADEL = 23;

// Ten planes of 80 x 60: mixed land with forests, sites and a misty sea in
// the main world and the planes below, clouds in the Sky, Void in the Void
// plane, a few gem sites and thin places; units of eight players and the
// independents, most in the main world, one in a thousand horror-marked;
// with events, magic tainted, an anomaly and a drought running all along.
static void monthworld(bool events) {
  static bool once = false;
  if (!once) {
    initlookuptables();
    countterrains();
    once = true;
  }
  seedrnd(21);
  srand(21);
  clearplanes();
  clearsquares();
  for (int32_t p = 0; p < 10; p++) addplane("plane", BENCHW, BENCHH);
  static constexpr int16_t land[] = {0, 0, 2, 2, 5, 7, 18, 17, 27, 34, 14, 107, 285, 88, 134, 38};
  static constexpr int16_t sky[] = {251, 251, 251, 194, 194, 305, 306, 208, 268};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      const int32_t p = getplane(x, y);
      if (p == PLANE_SKY) sq.terrain = sky[rnd(static_cast<int32_t>(std::size(sky)))];
      else if (p == PLANE_VOID) sq.terrain = TERR_VOID;
      else sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      sq.owner = PL_INDEPENDENTS;
      sq.defender = sq.attacker = -1;
      if (rnd(50) == 0) sq.fire = FIRE_BURNING;
      if (rnd(400) == 0) sq.portal = 4;
      if (rnd(50) == 0) sq.gems[rnd(4)] = static_cast<int8_t>(1 + rnd(2));
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  initrituals();
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < 8 ? CTRL_AI : CTRL_NONE;
    playerclass[p] = p < 8 ? 1 : -1;
    playertab[p].pflags = 0;
  }
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  int32_t c = -1;
  // Most armies stand in the main world, some in Agartha, few in the Sky;
  // the other planes share the rest.
  static constexpr int32_t share[10] = {60, 4, 3, 10, 4, 4, 4, 4, 4, 3};  // percent by plane
  for (int32_t n = 0; n < BENCHUNITS; n++) {
    int32_t p = 0;
    for (int32_t r = rnd(100); r >= share[p]; p++) r -= share[p];
    const int32_t x = planes[p].x0 + rnd(BENCHW), y = rnd(BENCHH);
    const int32_t owner = rnd(3) == 0 ? PL_INDEPENDENTS : rnd(8);
    if (n % 20 == 0) {
      c = newcom(x, y, owner, captain);
    } else {
      const int32_t u = newunit(x, y, owner, -1, spearman);
      if (u >= 0 && rnd(1000) == 0) unittab[u].flags |= UST_HORRORMARK;
    }
  }
  (void)c;
  // Every player keeps a citadel at home, as in a game, so that no army's
  // conquest during the month eliminates the players who own no other one.
  for (int32_t p = 0; p < 8; p++) {
    const int32_t x = planes[0].x0 + 4 + p * 9, y = 4 + p;
    squares[x][y].terrain = CITADEL;
    squares[x][y].owner = static_cast<int8_t>(p);
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
  syncsqowners();  // the owners above were written straight into the squares
  updateallsqarmies();
  gameturn = 40;
  season = SEASON_SUMMER;
  seasonleft = 3;
  taintleft = events ? 1000 : 0;
  elementalleft = events ? 1000 : 0;
  droughtleft = events ? 1000 : 0;
  deletemsgs(-1);
}

// The first half of the month's world work (steps 2 to 30), month after
// month. Argument 0: a month without running events; 1: taint, an elemental
// anomaly and a drought run all along.
static void BM_MonthWorldSteps(benchmark::State &state) {
  monthworld(state.range(0) != 0);
  for (auto _ : state) {
    gameturn++;
    monthworldearly();
    benchmark::DoNotOptimize(unitlast);
  }
  state.counters["units"] = static_cast<double>(unitlast + 1);
  state.counters["sum"] = static_cast<double>(monthsum());
}
BENCHMARK(BM_MonthWorldSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(24);
