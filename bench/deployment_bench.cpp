// A battle's set-up on a generated world: building the battleground of a
// square and deploying 100 units of real templates against 100, on an open
// field, on a besieged fortification and at sea. Each iteration builds and
// deploys afresh from the same generator state; argument 0 times the
// building alone, so that the deployment's share can be told apart.
// Run from the build folder (or with VRK5_DATA set), where the data
// directory with the battle maps lies.
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "classes/newgame.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 3;
constexpr uint32_t BATTLESEED = 4242;
constexpr int32_t ARMY = 100;
constexpr int32_t SHIPS = 4;  // of each army at sea

enum squarekind { FIELD, SIEGE, SEA };

struct battleworld {
  int32_t x[3] = {-1, -1, -1}, y[3] = {-1, -1, -1};
  std::vector<int32_t> troops;  // templates the armies are made of
  int32_t ship = -1;
};

// Troops that walk: no pieces, no sea creatures, no engines, no uniques.
bool troop(int32_t m) {
  const monster &t = montab[m];
  if (t.hp <= 0 || !t.name[0]) return false;
  if (t.spec & SPEC_INANIMATE) return false;
  if (t.move & (MV_IMMOBILE | MV_NOLAND | MV_WATER | MV_STATIONARY)) return false;
  for (const fxpair &p : t.fx) {
    if (p.id == 0) break;
    if (p.id == FX_SHIP || p.id == FX_UNIQUE) return false;
  }
  return true;
}

// The square's battle map can be read (or it needs none).
bool maphere(int32_t x, int32_t y) {
  const int32_t fort = sqfort(x, y);
  const batmapchoice map = choosebatmap(fort & WALL_WALLS ? fort : fort & FORT_MAPMASK, 0, 0);
  if (!map.name[0]) return true;
  char path[FILEPATH_SIZE];
  snprintf(path, sizeof path, "%s/%s.vrkm", filepath_batmaps, map.name);
  struct stat st;
  return stat(path, &st) == 0;
}

const battleworld &theworld() {
  static battleworld w;
  static bool made = false;
  if (made) return w;
  made = true;
  startwholeworlds();
  // The battle maps are read from the data directory; no save folder is made.
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", filepath_data);
  const mapsize &size = mapsizes[0];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  unitlast = comlast = -1;
  const plane &pl = planes[PLANE_VELTMARK];
  struct {
    int32_t x = -1, y = -1;
  } spare;
  for (int32_t x = pl.x0 + 1; x < pl.x0 + pl.w - 1; x++)
    for (int32_t y = 1; y < pl.h - 1; y++) {
      const int32_t t = sqterrain(x, y);
      const int32_t fort = sqfort(x, y);
      if (t < 0 || (squares[x][y].spec & SQ_AMBUSH) || !maphere(x, y)) continue;
      const bool water = terrainhas(t, TSPEC_WATER);
      int32_t kind = -1;
      if (water && fort == 0) kind = SEA;
      else if (!water && (fort & WALL_WALLS)) kind = SIEGE;
      else if (!water && fort == 0 && !terrainhas(t, TSPEC_MOUNTAIN)) kind = FIELD;
      if (kind >= 0 && w.x[kind] < 0) {
        w.x[kind] = x;
        w.y[kind] = y;
      } else if (kind == FIELD && spare.x < 0) {
        spare = {x, y};
      }
    }
  // A world fresh from creation may hold no fortification yet: a field
  // square becomes the first walled site whose battle map is there.
  for (int32_t t = 0; w.x[SIEGE] < 0 && spare.x >= 0 && t <= terrainlast; t++) {
    if (!(terraintab[t].fort & WALL_WALLS)) continue;
    const int16_t was = squares[spare.x][spare.y].terrain;
    squares[spare.x][spare.y].terrain = static_cast<int16_t>(t);
    if (maphere(spare.x, spare.y)) {
      w.x[SIEGE] = spare.x;
      w.y[SIEGE] = spare.y;
    } else {
      squares[spare.x][spare.y].terrain = was;
    }
  }
  for (int32_t m = 0; m <= monlast && static_cast<int32_t>(w.troops.size()) < ARMY; m++)
    if (troop(m)) w.troops.push_back(m);
  w.ship = mn2n("Ship", 0);
  return w;
}

// Both armies on the square, the ships among them at sea.
void raisearmies(const battleworld &w, int32_t x, int32_t y, bool sea) {
  unitlast = comlast = -1;
  for (int32_t p = 0; p < 2; p++)
    for (int32_t i = 0; i < ARMY; i++) {
      const int32_t m = sea && i < SHIPS ? w.ship : w.troops[(i + 37 * p) % w.troops.size()];
      newunit(x, y, p, -1, m);
    }
}

void timebattle(benchmark::State &state, squarekind kind) {
  const battleworld &w = theworld();
  if (w.x[kind] < 0) {
    state.SkipWithError("no such square with its battle map");
    return;
  }
  if (static_cast<int32_t>(w.troops.size()) < ARMY || (kind == SEA && w.ship < 0)) {
    state.SkipWithError("too few templates");
    return;
  }
  const int32_t x = w.x[kind], y = w.y[kind];
  raisearmies(w, x, y, kind == SEA);
  batx = x;
  baty = y;
  batatt = 0;
  batdef = 1;
  viewarmyplayer = -1;
  int64_t placed = 0;
  for (auto _ : state) {
    seedrnd(BATTLESEED);
    createbattleground(x, y, BATTLE_FIELD);
    if (state.range(0)) setupsides(-1, x, y);
    state.PauseTiming();
    for (int32_t i = 0; i < batwidth * BATROWS; i++)
      if (battlefield[i].unit >= 0) placed++;
    state.ResumeTiming();
  }
  state.counters["placed"] = benchmark::Counter(static_cast<double>(placed) / static_cast<double>(state.iterations()));
  state.counters["width"] = batwidth;
}

void BM_DeployField(benchmark::State &state) { timebattle(state, FIELD); }
void BM_DeploySiege(benchmark::State &state) { timebattle(state, SIEGE); }
void BM_DeploySea(benchmark::State &state) { timebattle(state, SEA); }

}  // namespace

BENCHMARK(BM_DeployField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeploySiege)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeploySea)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
