// Ways across the Enormous world with all its planes: a commander's way to
// a square close by, to any square of the main world and through portals to
// another plane, and the priced way of a bare move type within 5,000 points.
// Every run makes the same world and the same fixed sets of square pairs;
// only pairs with a way are kept, so each figure is the time of a found way.
// Run from the build folder (or with VRK5_DATA set), where the data
// directory with the fixed planes' map files lies.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/newgame.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t PAIRSEED = 4242;
constexpr int PAIRS = 200;
constexpr int32_t NEARBY = 10;
constexpr int32_t MTWAYLIMIT = 5000;

struct sqpair {
  int32_t ax, ay, bx, by;
};

struct pathworld {
  int32_t cnr = -1;
  std::vector<sqpair> nearby, mainworld, otherplane, bare;
};

// A random square of plane p that the army may stand on, within the box
// (x0, y0)-(x1, y1) of that plane when given.
bool randomsquare(int32_t cnr, int32_t p, int32_t &x, int32_t &y) {
  const plane &pl = planes[p];
  for (int tries = 0; tries < 1000; tries++) {
    x = pl.x0 + rnd(pl.w);
    y = rnd(pl.h);
    if (canentersq(cnr, -1, x, y, 0)) return true;
  }
  return false;
}

// Moves the commander and asks for the way; the pair is kept when found.
int32_t wayfrom(int32_t cnr, const sqpair &s) {
  unit &u = unittab[comtab[cnr].unr];
  u.x = s.ax;
  u.y = s.ay;
  int32_t dx = 0, dy = 0;
  return waytogo2(cnr, s.ax, s.ay, s.bx, s.by, 999999, &dx, &dy);
}

// Up to n pairs from plane `from` to plane `to` (or to a square close by).
void addpairs(pathworld &w, std::vector<sqpair> &set, int32_t from, int32_t to, int32_t nearby, int n) {
  const plane &main = planes[from];
  const size_t want = set.size() + static_cast<size_t>(n);
  for (int tries = 0; tries < 20 * n && set.size() < want; tries++) {
    sqpair s{};
    if (!randomsquare(w.cnr, from, s.ax, s.ay)) continue;
    if (nearby) {
      s.bx = s.ax + rnd(2 * nearby + 1) - nearby;
      s.by = s.ay + rnd(2 * nearby + 1) - nearby;
      if (s.bx < main.x0 || s.bx >= main.x0 + main.w || s.by < 0 || s.by >= main.h) continue;
      if (!canentersq(w.cnr, -1, s.bx, s.by, 0)) continue;
    } else if (!randomsquare(w.cnr, to, s.bx, s.by)) {
      continue;
    }
    if (wayfrom(w.cnr, s) > 0) set.push_back(s);
  }
}

const pathworld &theworld() {
  static pathworld w;
  static bool made = false;
  if (made) return w;
  startwholeworlds();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  unitlast = comlast = -1;
  w.cnr = newcom(planes[PLANE_VELTMARK].x0, 0, 0, mn2n("Baron", 0));
  waysure = 0;
  seedrnd(PAIRSEED);
  addpairs(w, w.nearby, PLANE_VELTMARK, PLANE_VELTMARK, NEARBY, PAIRS);
  addpairs(w, w.mainworld, PLANE_VELTMARK, PLANE_VELTMARK, 0, PAIRS);
  // From every plane with an entrance to the planes its portals lead to; a
  // new world's main plane has none yet, they come with its population.
  for (int32_t from = 0; from <= planelast; from++) {
    if (from == PLANE_VELTMARK2 || countportalsto(from, -1) == 0) continue;
    for (int32_t to = 0; to <= planelast; to++)
      if (to != from && to != PLANE_VELTMARK2 && countportalsto(from, to) > 0)
        addpairs(w, w.otherplane, from, to, 0, PAIRS / 20);
  }
  for (int i = 0; i < PAIRS; i++) {
    sqpair s{};
    if (randomsquare(w.cnr, PLANE_VELTMARK, s.ax, s.ay) && randomsquare(w.cnr, PLANE_VELTMARK, s.bx, s.by) &&
        mtway(0, s.ax, s.ay, s.bx, s.by, MTWAYLIMIT) >= 0)
      w.bare.push_back(s);
  }
  made = true;
  return w;
}

void timeways(benchmark::State &state, const std::vector<sqpair> &set) {
  const pathworld &w = theworld();
  if (set.empty()) {
    state.SkipWithError("no pairs with a way");
    return;
  }
  seedrnd(PAIRSEED);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wayfrom(w.cnr, set[i]));
    i = (i + 1) % set.size();
  }
  state.counters["pairs"] = static_cast<double>(set.size());
}

void BM_WaytogoNearby(benchmark::State &state) { timeways(state, theworld().nearby); }
void BM_WaytogoMainWorld(benchmark::State &state) { timeways(state, theworld().mainworld); }
void BM_WaytogoOtherPlane(benchmark::State &state) { timeways(state, theworld().otherplane); }

void BM_MtwayMainWorld(benchmark::State &state) {
  const pathworld &w = theworld();
  setmtwaycache(0);
  size_t i = 0;
  for (auto _ : state) {
    const sqpair &s = w.bare[i];
    benchmark::DoNotOptimize(mtway(0, s.ax, s.ay, s.bx, s.by, MTWAYLIMIT));
    i = (i + 1) % w.bare.size();
  }
  state.counters["pairs"] = static_cast<double>(w.bare.size());
}

}  // namespace

BENCHMARK(BM_WaytogoNearby)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaytogoMainWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaytogoOtherPlane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MtwayMainWorld)->Unit(benchmark::kMicrosecond);
