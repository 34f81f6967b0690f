// The whole built-in ritual table cast once on a generated world: every
// ritual by a commander of its path standing on a square that meets the
// ritual's terrain. Finding the squares and placing the casters is untimed;
// the figure is the 583 casts together, and the counters say how many of
// them were done.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritualbyname.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t CASTER = 0;          // the player slot whose commanders cast
constexpr int32_t STOCK = 1000000;     // of every resource, so that no cast is refused for its price
constexpr int32_t WORLDSIZE = 2;       // the settings screen's size of the world

struct placedcast {
  int32_t rnr, unr, x, y;
};

// A template whose level in the ritual's path reaches the ritual's, -1 none.
int32_t casterfor(int32_t r) {
  for (int32_t m = 0; m <= monlast; m++)
    if (monability(m, rittab[r].pow) >= rittab[r].level) return m;
  return -1;
}

// The first square of the world, row by row, that meets the requirement.
bool squarefor(int32_t treq, int32_t &x, int32_t &y) {
  for (y = 1; y < worldh - 1; y++)
    for (x = 1; x < worldw - 1; x++)
      if (getplane(x, y) >= 0 && checktreq(treq, x, y)) return true;
  return false;
}

void BM_CastWholeRitualTable(benchmark::State &state) {
  startwholeworlds();
  const mapsize &size = mapsizes[WORLDSIZE];
  uint32_t seed = 1;
  int64_t done = 0, placed = 0;
  std::vector<placedcast> casts;
  for (auto _ : state) {
    state.PauseTiming();
    seedworld(seed++);
    clearplanes();
    northpart = southpart = -1;
    newgame(size.w, size.h, 0);
    memset(unittab, 0, sizeof unittab); rebuildfolindex();
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    resetfollowercount(-1);
    memset(squnits, 0, sizeof squnits);
    controller[CASTER] = 1;
    batshow = 0;
    executeritualhook = executeritual;
    for (int32_t &s : playertab[CASTER].res) s = STOCK;
    casts.clear();
    for (int32_t r = 1; r <= ritlast; r++) {
      const int32_t m = casterfor(r);
      int32_t x = 0, y = 0;
      if (m < 0 || !squarefor(rittab[r].terr, x, y)) continue;
      const int32_t c = newcom(x, y, CASTER, m);
      if (c < 0) continue;
      squares[x][y].owner = CASTER;
      casts.push_back({r, comtab[c].unr, x, y});
    }
    placed += static_cast<int64_t>(casts.size());
    seedrnd(seed);
    state.ResumeTiming();
    for (const placedcast &c : casts)
      if (executeritual(c.unr, c.rnr, c.x, c.y, 100, 0) >= RITRESULT_DONE) done++;
  }
  executeritualhook = nullptr;
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / state.iterations());
  state.counters["done"] = benchmark::Counter(static_cast<double>(done) / state.iterations());
  state.SetLabel(size.name);
}

}  // namespace

BENCHMARK(BM_CastWholeRitualTable)->Iterations(3)->Unit(benchmark::kMillisecond);
