// Three hundred field battles on the open squares of a generated world,
// each between an army led by creatures with battle abilities (fear, auras,
// clouds, trample, explosions, splitting ...) and an army of plain troops,
// with the movement, attack, round action and turn effect steps in the round.
// The counters give the rounds per battle, the attacker's share of the wins
// and the battles that ran into starvation or stayed undecided. Run from the
// build folder (or with VRK5_DATA set), where the data directory lies.
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "worldseeds.h"

#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "battle/fightloop.h"
#include "battle/roundactions.h"
#include "battle/turneffects.h"
#include "classes/newgame.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

namespace {

constexpr uint32_t WORLDSEED = 5;
constexpr int32_t BATTLES = 300;
constexpr int32_t ARMY = 24;
constexpr int32_t CARRIEREVERY = 4;  // one unit in four of the attackers carries a battle ability
constexpr int32_t MAXSQUARES = 30;

// The abilities the battle rules read that make a creature fight apart.
constexpr int32_t battlefx[] = {
    fxid("fear"),        fxid("awe"),          fxid("fireaura"),     fxid("coldaura"),    fxid("shockaura"),
    fxid("poisonaura"),  fxid("acidblood"),    fxid("seduceaura"),   fxid("petriaura"),   fxid("combustionaura"),
    fxid("confusionaura"), fxid("poisoncloud"), fxid("diseasecloud"), fxid("desolcloud"), fxid("trample"),
    fxid("tunnelmove"),  fxid("sleeper"),      fxid("mirrorimages"), fxid("poisonexpl"),  fxid("fireexpl"),
    fxid("shardexpl"),   fxid("putridexpl"),   fxid("mindexpl"),     fxid("split"),       fxid("evasion")};

struct abilityworld {
  std::vector<int32_t> sqx, sqy;
  std::vector<int32_t> carriers, plain;
};

bool walker(int32_t m) {
  const monster &t = montab[m];
  if (t.hp <= 0 || !t.name[0] || (t.spec & SPEC_INANIMATE)) return false;
  if (t.move & (MV_IMMOBILE | MV_NOLAND | MV_WATER | MV_STATIONARY)) return false;
  for (const fxpair &p : t.fx) {
    if (p.id == 0) break;
    if (p.id == FX_UNIQUE || p.id == fxid("ship")) return false;
  }
  return t.weapons[0].kind == 1;
}

bool carries(int32_t m) {
  for (const fxpair &p : montab[m].fx) {
    if (p.id == 0) break;
    for (int32_t id : battlefx)
      if (p.id == id) return true;
  }
  return false;
}

const abilityworld &theworld() {
  static abilityworld w;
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
  installturneffects();
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t x = pl.x0 + 1; x < pl.x0 + pl.w - 1 && static_cast<int32_t>(w.sqx.size()) < MAXSQUARES; x += 3)
    for (int32_t y = 1; y < pl.h - 1 && static_cast<int32_t>(w.sqx.size()) < MAXSQUARES; y += 3) {
      const int32_t t = sqterrain(x, y);
      if (t < 0 || sqfort(x, y) != 0 || (squares[x][y].spec & SQ_AMBUSH) || terrainhas(t, TSPEC_WATER)) continue;
      w.sqx.push_back(x);
      w.sqy.push_back(y);
    }
  for (int32_t m = 0; m <= monlast; m++)
    if (walker(m)) (carries(m) ? w.carriers : w.plain).push_back(m);
  return w;
}

void raisearmies(const abilityworld &w, int32_t battle, int32_t x, int32_t y) {
  unitlast = comlast = -1;
  for (int32_t i = 0; i < ARMY; i++) {
    const bool carrier = i % CARRIEREVERY == 0;
    const std::vector<int32_t> &kind = carrier ? w.carriers : w.plain;
    newunit(x, y, 0, -1, kind[static_cast<size_t>(battle * 13 + i * 7) % kind.size()]);
    newunit(x, y, 1, -1, w.plain[static_cast<size_t>(battle * 11 + i * 5 + 3) % w.plain.size()]);
  }
}

void BM_AbilityBattles(benchmark::State &state) {
  const abilityworld &w = theworld();
  if (w.sqx.empty() || w.carriers.empty() || w.plain.empty()) {
    state.SkipWithError("no open square or too few templates");
    return;
  }
  int64_t rounds = 0, attackerwins = 0, undecided = 0, starved = 0, battles = 0;
  for (auto _ : state) {
    for (int32_t b = 0; b < BATTLES; b++) {
      state.PauseTiming();
      const size_t s = static_cast<size_t>(b) % w.sqx.size();
      const int32_t x = w.sqx[s], y = w.sqy[s];
      seedrnd(WORLDSEED + static_cast<uint32_t>(b));
      raisearmies(w, b, x, y);
      batx = x;
      baty = y;
      batatt = 0;
      batdef = 1;
      viewarmyplayer = -1;
      batseed = WORLDSEED * 1000 + b;
      state.ResumeTiming();
      createbattleground(x, y, BATTLE_FIELD);
      setupsides(-1, x, y);
      const int32_t winner = fightthefight(x, y);
      rounds += batround;
      battles++;
      if (winner == 0) attackerwins++;
      if (winner == FIGHT_UNDECIDED) undecided++;
      if (batround >= batstarve) starved++;
    }
  }
  const double n = static_cast<double>(battles);
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds) / n);
  state.counters["attackershare"] = benchmark::Counter(static_cast<double>(attackerwins) / n);
  state.counters["undecided"] = benchmark::Counter(static_cast<double>(undecided));
  state.counters["starved"] = benchmark::Counter(static_cast<double>(starved));
  state.counters["carriers"] = benchmark::Counter(static_cast<double>(w.carriers.size()));
}

}  // namespace

BENCHMARK(BM_AbilityBattles)->Unit(benchmark::kMillisecond)->Iterations(1);
