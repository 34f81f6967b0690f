// The game loop: one month of eight computer players on an 80 x 60 world
// (stand-in turns, no battles), the automatic mode's save of that world, and
// the start of turn of one slot with 2,000 units.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The automatic mode's save, made at every slot of a month, timed apart from
// the month itself.
static void BM_AutorunSave(benchmark::State &state) {
  turnworld(20);
  char folder[] = "/tmp/vrk5benchXXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no folder for the save");
    return;
  }
  const std::string path = std::string(folder) + "/autorunsave";
  for (auto _ : state)
    if (replacesave(path.c_str(), "autorunsave") != 1) state.SkipWithError("the save failed");
  remove(path.c_str());
  rmdir(folder);
}
BENCHMARK(BM_AutorunSave)->Unit(benchmark::kMillisecond);

static void BM_BeforeTurn2000Units(benchmark::State &state) {
  turnworld(1999);
  gameturn = 0;
  for (auto _ : state) beforeturn(0, 0);
}
BENCHMARK(BM_BeforeTurn2000Units)->Unit(benchmark::kMicrosecond);

