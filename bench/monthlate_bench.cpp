// The late half of the month's world events (droughts, mist, Evil Times,
// gateways, the seals, the Blood Sun, square enchantments, troll forests,
// fairy circles, fungi, Miasma, gold mines, conscription, the tithe,
// merchants, the chamber, the palace and strife) on an 80 x 60 world of all
// ten planes with 30,000 units, month after month.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <benchmark/benchmark.h>

#include "monthsum.h"

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/monthend.h"
#include "turn/conscription.h"
#include "turn/gameloop.h"
#include "turn/merchants.h"
#include "turn/messages.h"
#include "turn/seals.h"
#include "turn/squareeffects.h"
#include "turn/startofturn.h"
#include "turn/worldevents.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/planes.h"

constexpr int32_t BENCHW = 80, BENCHH = 60, BENCHUNITS = 30000,
                  BENCHENCHS = 300;
constexpr int16_t CITADEL = 30;

// Ten planes of 80 x 60 of mixed land with settlements and forests, a dozen
// each of troll forests, groves, fairy circles, gold mines, ruins, ports,
// chambers and woken palaces in the main world, clouds in the Sky
// and Void in the Void plane; units of eight players (Barons and servants
// of El among them) and the independents, most in the main world, some
// with hatreds; enchantments of the square kinds on owned squares; Evil
// Times running and the seals broken up to the riders.
static void latemonthworld() {
  static bool once = false;
  if (!once) {
    initlookuptables();
    countterrains();
    once = true;
  }
  seedrnd(23);
  srand(23);
  clearplanes();
  clearsquares();
  for (int32_t p = 0; p < 10; p++)
    addplane("plane", BENCHW, BENCHH);
  static constexpr int16_t land[] = {0,  0,  2,  2,  4,   5, 7,
                                     18, 17, 27, 14, 107, 12};
  // The wild places and sites, a few dozen of each kind on the main world.
  static constexpr int16_t sites[] = {130, 131, 236, 314, 197,
                                      34,  38,  79,  226, 271};
  constexpr int32_t SITESEACH = 12;
  static constexpr int16_t sky[] = {251, 251, 251, 194, 194,
                                    305, 306, 208, 268};
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      const int32_t p = getplane(x, y);
      if (p == PLANE_SKY)
        sq.terrain = sky[rnd(static_cast<int32_t>(std::size(sky)))];
      else if (p == PLANE_VOID)
        sq.terrain = TERR_VOID;
      else
        sq.terrain = land[rnd(static_cast<int32_t>(std::size(land)))];
      sq.temp = 25;
      sq.owner = static_cast<int8_t>(rnd(3) == 0 ? rnd(8) : PL_INDEPENDENTS);
      sq.defender = sq.attacker = -1;
      if (rnd(20) == 0)
        sq.corpses[rnd(CORPSEKINDS)] = static_cast<int16_t>(1 + rnd(5));
      if (rnd(400) == 0)
        sq.portal = 4;
    }
  for (const int16_t t : sites)
    for (int32_t k = 0; k < SITESEACH; k++) {
      square &sq = squares[1 + rnd(BENCHW - 2)][1 + rnd(BENCHH - 2)];
      sq.terrain = t;
      if (t == 271)
        sq.spec |= SQ_ACTIVE;
    }
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  initrituals();
  memset(enchs, 0, sizeof enchs);
  enchlast = -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = p < 8 ? CTRL_AI : CTRL_NONE;
    playerclass[p] = p < 8 ? (p % 2 == 0 ? 1 : 21) : -1;
    playertab[p].pflags = 0;
    homex[p] = static_cast<int16_t>(p < 8 ? 5 + 8 * p : -1);
    homey[p] = static_cast<int16_t>(p < 8 ? 5 : -1);
    // Every player holds its citadel, so that no conquest of the month counts
    // it out.
    if (p < 8) {
      squares[homex[p]][homey[p]].owner = static_cast<int8_t>(p);
      squares[homex[p]][homey[p]].terrain = CITADEL;
    }
  }
  const int32_t captain = mn2n("Captain", 0), spearman = mn2n("Spearman", 0);
  static constexpr int32_t share[10] = {60, 4, 3, 10, 4,
                                        4,  4, 4, 4,  3}; // percent by plane
  for (int32_t n = 0; n < BENCHUNITS; n++) {
    int32_t p = 0;
    for (int32_t r = rnd(100); r >= share[p]; p++)
      r -= share[p];
    const int32_t x = planes[p].x0 + rnd(BENCHW), y = rnd(BENCHH);
    const int32_t owner = rnd(3) == 0 ? PL_INDEPENDENTS : rnd(8);
    if (n % 20 == 0) {
      const int32_t c = newcom(x, y, owner, captain);
      if (c >= 0 && rnd(100) == 0)
        setextraability(comtab[c].unr, FX_VASSAL, 1);
    } else {
      const int32_t u = newunit(x, y, owner, -1, spearman);
      if (u >= 0 && rnd(500) == 0)
        setextraability(u, FX_HATRED, 3);
      if (u >= 0 && rnd(500) == 0)
        setextraability(u, FX_HATEDKIND, 3);
      if (u >= 0 && rnd(2000) == 0)
        setextraability(u, PFX_CHURCHRANK, 1);
    }
  }
  static constexpr int32_t kinds[] = {ENCH_REVELRY, ENCH_SHEPHERDS,
                                      ENCH_LORDOFTHEWILD, ENCH_MIASMA,
                                      ENCH_PERPETUALSTORM};
  for (int32_t e = 0; e < BENCHENCHS; e++) {
    const int32_t x = rnd(BENCHW), y = rnd(BENCHH);
    ench &en = enchs[e];
    en.type = kinds[rnd(static_cast<int32_t>(std::size(kinds)))];
    en.owner = squares[x][y].owner;
    en.x = x;
    en.y = y;
    en.caster = -1;
    en.terr = -1;
    enchlast = e;
  }
  syncsqowners();  // the owners above were written straight into the squares
  updateallsqarmies();
  gameturn = 60;
  eviltimesleft = 1000;
  sealsbroken = 3;
  sealstage = 0;
  eltithe = 1000;
  deletemsgs(-1);
}


// Argument: the months left of summer; 3 is the month of conscription and
// the tithe, 2 the month of the fairy circles.
static void BM_MonthLateSteps(benchmark::State &state) {
  for (auto _ : state) {
    // Every month starts from the same world: the year's duties come once
    // a year, not month after month on a world they have already filled.
    state.PauseTiming();
    latemonthworld();
    state.ResumeTiming();
    season = SEASON_SUMMER;
    seasonleft = static_cast<int16_t>(state.range(0));
    monthworldlate();
    benchmark::DoNotOptimize(unitlast);
  }
  state.counters["units"] = static_cast<double>(unitlast + 1);
  state.counters["sum"] = static_cast<double>(monthsum());
}
BENCHMARK(BM_MonthLateSteps)
    ->Arg(3)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
