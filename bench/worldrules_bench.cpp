// The world rules over a full world: every player's incomes and every
// player's knowledge of the map.
#include <cstring>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "worldgen/planes.h"

constexpr int32_t PLAYERS = 24;
constexpr int32_t ARMIES = 200;   // per player
constexpr int32_t ARMYSIZE = 10;  // a commander and nine followers

// A main world of 600 x 160 squares of mixed land, settlements, mines and
// sea, the further planes beside it up to the full width; every player holds
// a band of the main world with its settlements and has its armies in it.
static void fullworld() {
  static bool built = false;
  if (built) return;
  built = true;
  initlookuptables();
  countterrains();
  seedrnd(7);
  clearplanes();
  clearsquares();
  const int32_t sizes[][2] = {{600, 160}, {60, 60}, {100, 100}, {100, 100}, {60, 60}, {40, 40}, {40, 40}};
  for (const auto &s : sizes) addplane("plane", s[0], s[1]);
  static constexpr int16_t land[] = {0, 0, 0, 0, 2, 2, 5, 7, 18, 17, 27, 27, 27, 34, 14, 107, 115, 12, 72, 255};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      sq.terrain = getplane(x, y) < 0 ? static_cast<int16_t>(-1) : land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      if (x < planes[0].w && sq.terrain != 27 && sq.terrain != 0 && sq.terrain != 2)
        sq.owner = static_cast<int8_t>(x * PLAYERS / planes[0].w);
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  initrituals();  // new commanders learn their start rituals from the counted table
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  for (int32_t p = 0; p < PLAYERS; p++) {
    playertab[p].team = static_cast<int16_t>(DEFAULTTEAMBASE + p);
    controller[p] = CTRL_AI;
    playerclass[p] = -1;
    for (int32_t a = 0; a < ARMIES; a++) {
      const int32_t x = (p * planes[0].w + rnd(planes[0].w)) / PLAYERS, y = rnd(planes[0].h);
      const int32_t c = newcom(x, y, p, captain);
      for (int32_t f = 1; f < ARMYSIZE; f++) newunit(x, y, p, c, spearman);
    }
  }
  updateallsqarmies();
}

// Every income of every player, as the start of the month asks them.
static void BM_AllIncomes(benchmark::State &state) {
  fullworld();
  for (auto _ : state)
    for (int32_t p = 0; p < PLAYERS; p++) {
      int32_t sum = goldincome(p, nullptr, 0) + ironincome(p) + tradeincome(p) + handsincome(p) +
                    relicsincome(p) + herbsincome(p) + fungiincome(p) + weedincome(p) + sacrificeincome(p) +
                    lifeforceincome(p, 0);
      for (int32_t k = 0; k < 4; k++) sum += gemincome(k, p);
      benchmark::DoNotOptimize(sum);
    }
  state.SetItemsProcessed(state.iterations() * PLAYERS);
}
BENCHMARK(BM_AllIncomes)->Unit(benchmark::kMillisecond);

// The knowledge of all 32 slots raised over the whole map at once.
static void BM_VisionOfEverySlot(benchmark::State &state) {
  fullworld();
  for (auto _ : state) updatevision(-1, 0, 0, scanwidth - 1, worldh - 1);
}
BENCHMARK(BM_VisionOfEverySlot)->Unit(benchmark::kMillisecond);

// Every player's start-of-turn refresh, one after another.
static void BM_RefreshEveryPlayer(benchmark::State &state) {
  fullworld();
  for (auto _ : state)
    for (int32_t p = 0; p < PLAYERS; p++) refreshvision(p);
  state.SetItemsProcessed(state.iterations() * PLAYERS);
}
BENCHMARK(BM_RefreshEveryPlayer)->Unit(benchmark::kMillisecond);

// One army's move: the vision of its new square.
static void BM_VisionOfAMove(benchmark::State &state) {
  fullworld();
  for (auto _ : state) updatevision(3, 100, 80, 100, 80);
}
BENCHMARK(BM_VisionOfAMove)->Unit(benchmark::kMicrosecond);
