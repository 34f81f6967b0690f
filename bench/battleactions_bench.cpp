// Whole battles on a generated world, from building the battleground to the
// end of the after-battle rounds, with the movement, attack and round action
// steps in the round: 100 units of real templates (melee, archers and a few
// casters) against 100 on an open field, and 1,000 against 1,000 at a
// besieged fortification. Each iteration raises the same armies and fights
// from the same generator state. Run from the build folder (or with
// VRK5_DATA set), where the data directory with the battle maps lies.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "battle/advance.h"
#include "battle/batfiles.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "battle/doattack.h"
#include "battle/fightloop.h"
#include "battle/roundactions.h"
#include "classes/newgame.h"
#include "net/tmpnp.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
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
constexpr int32_t BATTLESEEDVALUE = 4242;
constexpr int32_t FIELDARMY = 100;
constexpr int32_t SIEGEARMY = 1000;
constexpr int32_t CASTEREVERY = 10;  // one unit in ten casts
constexpr int32_t ARCHEREVERY = 3;   // one in three of the others shoots

enum squarekind { FIELD, SIEGE };

struct battleworld {
  int32_t x[2] = {-1, -1}, y[2] = {-1, -1};
  std::vector<int32_t> melee, archers, casters;
};

// Walking troops: no pieces, no sea creatures, no engines, no uniques.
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
  snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", filepath_data);
  seedworld(WORLDSEED);
  newgame(mapsizes[0].w, mapsizes[0].h, NEWGAME_MAINONLY);
  unitlast = comlast = -1;
  installbattlemoves();
  installbattleactions();
  const plane &pl = planes[PLANE_VELTMARK];
  int32_t sparex = -1, sparey = -1;
  for (int32_t x = pl.x0 + 1; x < pl.x0 + pl.w - 1; x++)
    for (int32_t y = 1; y < pl.h - 1; y++) {
      const int32_t t = sqterrain(x, y);
      const int32_t fort = sqfort(x, y);
      if (t < 0 || (squares[x][y].spec & SQ_AMBUSH) || !maphere(x, y) || terrainhas(t, TSPEC_WATER)) continue;
      if ((fort & WALL_WALLS) && w.x[SIEGE] < 0) {
        w.x[SIEGE] = x;
        w.y[SIEGE] = y;
      } else if (fort == 0 && !terrainhas(t, TSPEC_MOUNTAIN)) {
        if (w.x[FIELD] < 0) {
          w.x[FIELD] = x;
          w.y[FIELD] = y;
        } else if (sparex < 0) {
          sparex = x;
          sparey = y;
        }
      }
    }
  // A fresh world may hold no fortification yet: a field square becomes the
  // first walled site whose battle map is there.
  for (int32_t t = 0; w.x[SIEGE] < 0 && sparex >= 0 && t <= terrainlast; t++) {
    if (!(terraintab[t].fort & WALL_WALLS)) continue;
    const int16_t was = squares[sparex][sparey].terrain;
    squares[sparex][sparey].terrain = static_cast<int16_t>(t);
    if (maphere(sparex, sparey)) {
      w.x[SIEGE] = sparex;
      w.y[SIEGE] = sparey;
    } else {
      squares[sparex][sparey].terrain = was;
    }
  }
  for (int32_t m = 0; m <= monlast; m++) {
    if (!troop(m)) continue;
    bool spell = false, ranged = false;
    for (const monattack &a : montab[m].weapons) {
      if (a.kind <= 0) break;
      spell = spell || isspellkind(a.kind);
      ranged = ranged || israngedkind(a.kind);
    }
    if (spell) w.casters.push_back(m);
    else if (ranged) w.archers.push_back(m);
    else if (montab[m].weapons[0].kind == 1) w.melee.push_back(m);
  }
  return w;
}

void raisearmies(const battleworld &w, int32_t x, int32_t y, int32_t army) {
  unitlast = comlast = -1;
  for (int32_t p = 0; p < 2; p++)
    for (int32_t i = 0; i < army; i++) {
      const std::vector<int32_t> &kind =
          i % CASTEREVERY == 0 ? w.casters : i % ARCHEREVERY == 0 ? w.archers : w.melee;
      newunit(x, y, p, -1, kind[static_cast<size_t>(i * 7 + p) % kind.size()]);
    }
}

// A fingerprint of the battle just fought: its log, the units it left and
// the generator's state, so that two builds can be told to fight alike.
double battleprint() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void *p, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int32_t i = 0; i <= batloglast; i++) mix(batlog[i].text, strlen(batlog[i].text));
  mix(unittab, sizeof(unit) * static_cast<size_t>(unitlast + 1));
  const randstate r = rndstate();
  mix(&r, sizeof r);
  return static_cast<double>(h % 1000000000ull);
}

void timebattle(benchmark::State &state, squarekind kind, int32_t army) {
  const battleworld &w = theworld();
  if (w.x[kind] < 0) {
    state.SkipWithError("no such square with its battle map");
    return;
  }
  if (w.melee.empty() || w.archers.empty() || w.casters.empty()) {
    state.SkipWithError("too few templates");
    return;
  }
  const int32_t x = w.x[kind], y = w.y[kind];
  int64_t rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedrnd(WORLDSEED);
    raisearmies(w, x, y, army);
    batx = x;
    baty = y;
    batatt = 0;
    batdef = 1;
    viewarmyplayer = -1;
    batseed = BATTLESEEDVALUE;
    clearbattlelog();
    state.ResumeTiming();
    createbattleground(x, y, BATTLE_FIELD);
    setupsides(-1, x, y);
    benchmark::DoNotOptimize(fightthefight(x, y));
    rounds += batround;
  }
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds) / static_cast<double>(state.iterations()));
  state.counters["print"] = battleprint();
}

// A fingerprint of the battle log alone: a replay fights with the units of
// its file, so only the log can be held against the original fight.
double logprint() {
  uint64_t h = 1469598103934665603ull;
  for (int32_t i = 0; i <= batloglast; i++)
    for (const char *c = batlog[i].text; *c; c++) h = (h ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
  return static_cast<double>(h % 1000000000ull);
}

// The field battle fought from its replay file: the file is written before
// the fight as a battle with files writes it, the fight runs untimed, then
// the replay (reading the file, parking the world, refighting) is timed and
// its log held against the fight's. The ratio counter is replay time over
// fight time.
void BM_FieldBattleReplay(benchmark::State &state) {
  const battleworld &w = theworld();
  if (w.x[FIELD] < 0 || w.melee.empty() || w.archers.empty() || w.casters.empty()) {
    state.SkipWithError("no field square or too few templates");
    return;
  }
  const char *dir = "battlereplay.tmp";
  mkdir(dir, 0755);
  char savedtemp[FILEPATH_SIZE];
  snprintf(savedtemp, sizeof savedtemp, "%s", filepath_temp);
  snprintf(filepath_temp, sizeof filepath_temp, "%s", dir);
  char path[FILEPATH_SIZE];
  snprintf(path, sizeof path, "%s/replay.vcr", dir);
  const int32_t x = w.x[FIELD], y = w.y[FIELD];
  double fightsec = 0, replaysec = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedrnd(WORLDSEED);
    raisearmies(w, x, y, FIELDARMY);
    batx = x;
    baty = y;
    batatt = 0;
    batdef = 1;
    viewarmyplayer = -1;
    batseed = BATTLESEEDVALUE;
    clearbattlelog();
    if (savefight(path) < 0) {
      state.SkipWithError("the replay file was not written");
      break;
    }
    const auto f0 = std::chrono::steady_clock::now();
    seedbattle(batseed);
    createbattleground(x, y, BATTLE_FIELD);
    setupsides(-1, x, y);
    const int32_t winner = fightthefight(x, y);
    fightsec += std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count();
    const double fought = logprint();
    clearbattlelog();
    const auto r0 = std::chrono::steady_clock::now();
    state.ResumeTiming();
    const int32_t again = replayfight(path);
    state.PauseTiming();
    replaysec += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
    if (again != winner || logprint() != fought) {
      state.SkipWithError("the replay fought another battle");
      break;
    }
    state.ResumeTiming();
  }
  remove(path);
  remove(tmpnppath());
  rmdir(dir);
  snprintf(filepath_temp, sizeof filepath_temp, "%s", savedtemp);
  if (fightsec > 0) state.counters["ratio"] = replaysec / fightsec;
}

void BM_FieldBattle(benchmark::State &state) { timebattle(state, FIELD, FIELDARMY); }
void BM_SiegeBattle(benchmark::State &state) { timebattle(state, SIEGE, SIEGEARMY); }
// A siege of the given army size on each side, small enough to profile.
void BM_SiegeBattleOf(benchmark::State &state) { timebattle(state, SIEGE, static_cast<int32_t>(state.range(0))); }

}  // namespace

BENCHMARK(BM_FieldBattle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldBattleReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiegeBattle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SiegeBattleOf)->Arg(250)->Unit(benchmark::kMillisecond);
