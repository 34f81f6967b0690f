// The game loop: one month of eight computer players on an 80 x 60 world
// (stand-in turns, no battles), the automatic mode's save of that world and
// of a world as large as a default game's, and the start of turn of one slot
// with 2,000 units.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/rituals.h"
#include "movement/aiturn.h"
#include "net/savegame.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/textutil.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "turn/startofturn.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

constexpr int32_t SLOTS = 8;
constexpr int32_t CASTLE = 30;

// Eight computer players, each with a citadel, a captain and followers in
// its band of an 80 x 60 world of mixed land.
static void turnworld(int32_t followers) {
  static bool once = false;
  if (!once) {
    initlookuptables();
    countterrains();
    once = true;
  }
  seedrnd(11);
  srand(11);
  clearplanes();
  clearsquares();
  addplane("plane", 80, 60);
  static constexpr int16_t land[] = {0, 0, 0, 2, 5, 7, 18, 17, 27, 34, 14, 107};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      if (sq.terrain != 0 && sq.terrain != 27) sq.owner = static_cast<int8_t>(x * SLOTS / worldw);
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  initrituals();  // new commanders learn their start rituals from the counted table
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < SLOTS ? CTRL_AI : CTRL_NONE;
    playertab[p].team = static_cast<int16_t>(DEFAULTTEAMBASE + p);
    playertab[p].ailevel = 5;
    playertab[p].pflags = 0;
    playerclass[p] = p < SLOTS ? 1 : -1;
  }
  for (int32_t p = 0; p < SLOTS; p++) {
    const int32_t x = p * worldw / SLOTS + 2, y = 2 + p;
    squares[x][y].terrain = CASTLE;
    squares[x][y].owner = static_cast<int8_t>(p);
    const int32_t c = newcom(x, y, p, captain);
    for (int32_t f = 0; f < (p == 0 ? followers : 20); f++) newunit(x, y, p, c, spearman);
  }
  syncsqowners();  // the owners above were written straight into the squares
}

// Ends the game in the second month's first turn: one month has passed.
static void endinmonthone(int32_t p) {
  if (gameturn < 1) return;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && unittab[u].owner != p) killunit(u);
  }
}

static void BM_OneMonth(benchmark::State &state) {
  aiturnhook = endinmonthone;
  boxmsghook = [](const char *, const char *) {};
  for (auto _ : state) {
    state.PauseTiming();
    turnworld(20);
    autorun = 0;
    continuegame = 1;
    laddat = 1;
    curplayer = BETWEENMONTHS;
    gameturn = -1;
    state.ResumeTiming();
    start(0);
  }
  aiturnhook = nullptr;
  boxmsghook = nullptr;
  laddat = 0;
}
BENCHMARK(BM_OneMonth)->Unit(benchmark::kMillisecond);

// The process's processor time in the user's part and in the system's,
// each in milliseconds.
struct cputimes {
  double user, sys;
};
static cputimes cpunow() {
  rusage r;
  getrusage(RUSAGE_SELF, &r);
  return {r.ru_utime.tv_sec * 1e3 + r.ru_utime.tv_usec / 1e3, r.ru_stime.tv_sec * 1e3 + r.ru_stime.tv_usec / 1e3};
}

// Repeated saves to path, with the user's and the system's milliseconds of
// one save as counters.
static void timesaves(benchmark::State &state, const std::string &path) {
  const cputimes from = cpunow();
  for (auto _ : state)
    if (replacesave(path.c_str(), "autorunsave") != 1) state.SkipWithError("the save failed");
  const cputimes to = cpunow();
  state.counters["user_ms"] = benchmark::Counter(to.user - from.user, benchmark::Counter::kAvgIterations);
  state.counters["sys_ms"] = benchmark::Counter(to.sys - from.sys, benchmark::Counter::kAvgIterations);
}

// timesaves of the save file in a folder of its own, removed afterwards.
static void timesavesinfolder(benchmark::State &state) {
  char folder[] = "/tmp/vrk5benchXXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no folder for the save");
    return;
  }
  const std::string path = std::string(folder) + "/autorunsave";
  timesaves(state, path);
  remove(path.c_str());
  rmdir(folder);
}

// The automatic mode's save, made at every slot of a month, timed apart from
// the month itself.
static void BM_AutorunSave(benchmark::State &state) {
  turnworld(20);
  timesavesinfolder(state);
}
BENCHMARK(BM_AutorunSave)->Unit(benchmark::kMillisecond);

// The automatic mode's save of a world as large as a default game's after
// some months: two planes of 180 x 160 squares, one in ten named, and
// 18,000 units, every third slot of them below the table's end free.
static void crowdedworld() {
  turnworld(20);
  clearplanes();
  clearsquares();
  addplane("west", 180, 160);
  addplane("east", 180, 160);
  static constexpr int16_t land[] = {0, 0, 0, 2, 5, 7, 18, 17, 27, 34, 14, 107};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      sq.owner = static_cast<int8_t>(x * SLOTS / worldw);
      if (rnd(10) == 0) snprintf(sq.name, sizeof sq.name, "Place %d", rnd(100000));
    }
  const unit model = unittab[unitlast];  // a follower
  unitlast = 27000 - 1;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (u % 3 == 2) {
      memset(&un, 0, sizeof un);
      un.xp = -1;
      un.owner = -1;
      continue;
    }
    un = model;
    un.x = rnd(worldw);
    un.y = rnd(worldh);
  }
  // The records were written wholesale.
  rebuildfolindex();
  rebuildcomindex();
  rebuildmonindex();
}

static void BM_AutorunSaveCrowded(benchmark::State &state) {
  crowdedworld();
  timesavesinfolder(state);
}
BENCHMARK(BM_AutorunSaveCrowded)->Unit(benchmark::kMillisecond);

// The same save laid down alone, written to the null device.
static void BM_AutorunSaveCrowdedLayout(benchmark::State &state) {
  crowdedworld();
  for (auto _ : state)
    if (savegame("/dev/null", "autorunsave") != 1) state.SkipWithError("the save failed");
}
BENCHMARK(BM_AutorunSaveCrowdedLayout)->Unit(benchmark::kMillisecond);

static void BM_BeforeTurn2000Units(benchmark::State &state) {
  turnworld(1999);
  gameturn = 0;
  for (auto _ : state) beforeturn(0, 0);
}
BENCHMARK(BM_BeforeTurn2000Units)->Unit(benchmark::kMicrosecond);

