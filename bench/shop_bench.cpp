// The monthly shops of 24 computer players on the Enormous world with all
// its planes, each player holding about 30 citadels with the land around
// them, an army and a few guild halls: every iteration builds all 24 shops
// from the same seed. Run from the build folder (or with VRK5_DATA set),
// where the data directory with the fixed planes' map files lies.
#include <cstring>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "classes/shoplist.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/sqowners.h"
#include "worldgen/extraplanes.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 1;
constexpr uint32_t SHOPSEED = 39;
constexpr int32_t PLAYERS = 24;
constexpr int32_t CITADELS = 30;
constexpr int32_t FOLLOWERS = 40;
constexpr int16_t CASTLE = 22, CITY = 9;

// Claims the square and the land around it for p.
void claim(int32_t p, int32_t x, int32_t y) {
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++)
      if (onmap(x + dx, y + dy) && getplane(x + dx, y + dy) == 0 && !sqiswater(x + dx, y + dy))
        setsqowner(x + dx, y + dy, p);
}

void makeonce() {
  static bool made = false;
  if (made) return;
  startwholeworlds();
  countclasses();
  initrituals();
  const mapsize &size = mapsizes[MAPSIZES - 1];
  seedworld(WORLDSEED);
  newgame(size.w, size.h, NEWGAME_MAINONLY);
  createextraplanes(size.w, size.h);
  createallspecterr(0);
  clearmapsetup();
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < PLAYERS ? CTRL_AI : CTRL_NONE;
    playerclass[p] = static_cast<int16_t>(p < PLAYERS ? 1 + p : -1);
    playertab[p].team = -1;
    playertab[p].ailevel = 5;
  }
  defaultteams();
  // Each player's citadels lie in its own band of columns of the main world;
  // one in five is a city, and the first holds the army and two guild halls.
  const plane &main = planes[0];
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  for (int32_t p = 0; p < PLAYERS; p++) {
    const int32_t x0 = main.x0 + p * main.w / PLAYERS, bandw = main.w / PLAYERS;
    int32_t placed = 0;
    for (int32_t tries = 0; placed < CITADELS && tries < 100000; tries++) {
      const int32_t x = x0 + rnd(bandw), y = main.y0 + 1 + rnd(main.h - 2);
      if (sqiswater(x, y) || squares[x][y].owner == p) continue;
      squares[x][y].terrain = placed % 5 == 4 ? CITY : CASTLE;
      claim(p, x, y);
      if (placed == 0) {
        const int32_t c = newcom(x, y, p, captain);
        for (int32_t f = 0; f < FOLLOWERS; f++) newunit(x, y, p, c, spearman);
        newench(comtab[c].unr, ENCH_FIRSTGUILD + p % 21, x, y, 0, ENCH_SPARE, 0, 1);
        newench(comtab[c].unr, 41 + p % 11, x, y, 0, ENCH_SPARE, 0, 1);
      }
      placed++;
    }
  }
  made = true;
}

void BM_ShopsOf24Players(benchmark::State &state) {
  makeonce();
  for (auto _ : state) {
    seedrnd(SHOPSEED);
    shopchainflag = 0;
    for (int32_t p = 0; p < PLAYERS; p++) createshoplist(p);
  }
  int32_t entries = 0;
  for (int32_t p = 0; p < PLAYERS; p++) entries += playertab[p].nshop + 1;
  state.counters["players"] = PLAYERS;
  state.counters["entries"] = entries;
}
BENCHMARK(BM_ShopsOf24Players)->Unit(benchmark::kMillisecond);

}  // namespace
