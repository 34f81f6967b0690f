// The cost of resolving one battle around its fight on a world of 20,000
// units: parking everyone else in the pre-battle file, emptying the whole
// unit and commander tables, reading the parked records back, and the two
// statistics files. Argument 0 times the whole round trip; 1, 2 and 3 time
// the writing, the emptying and the reading back alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "battle/batfiles.h"
#include "battle/battlestate.h"
#include "net/tmpnp.h"
#include "runtime/dirs.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t WORLDUNITS = 20000;
constexpr int32_t FIGHTERS = 200;
constexpr int32_t EVERYTENTH = 10;  // one unit in ten leads an army
constexpr int32_t BATTLESQX = 10, BATTLESQY = 10;

enum part { WHOLE, WRITE, EMPTY, READBACK };

std::vector<uint8_t> keep(MAXUNITS, 0);

// A world of units spread over many squares, a few hundred of them fighting
// on the battle square, one in ten a commander's own unit.
void fillworld() {
  memset(unittab, 0, sizeof unittab); rebuildfolindex();
  memset(comtab, 0, sizeof comtab);
  for (int32_t u = 0; u < WORLDUNITS; u++) {
    unit &un = unittab[u];
    const bool fighter = u % (WORLDUNITS / FIGHTERS) == 0;
    un.x = fighter ? BATTLESQX : 20 + u % 300;
    un.y = fighter ? BATTLESQY : u / 300;
    un.owner = static_cast<int16_t>(fighter ? u % 2 : 2 + u % 20);
    un.hp = 10;
    un.mnr = static_cast<int16_t>(u % 200);
    setunitfol(un, -1);
    for (int16_t &it : un.items) it = -1;
    keep[u] = fighter;
  }
  unitlast = WORLDUNITS - 1;
  comlast = -1;
  for (int32_t u = 0; u < WORLDUNITS; u += EVERYTENTH) {
    comlast++;
    setcomunit(comlast, u);
    comtab[comlast].reservedfor = -1;
    snprintf(comtab[comlast].name, sizeof comtab[comlast].name, "Leader %d", comlast);
  }
  batx = BATTLESQX;
  baty = BATTLESQY;
  batatt = 0;
  batdef = 1;
}

void BM_ResolutionAroundAFight(benchmark::State &state) {
  char dir[] = "/tmp/vrk5fightsXXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temp folder");
    return;
  }
  snprintf(filepath_temp, sizeof filepath_temp, "%s", dir);
  const std::string before = std::string(dir) + "/tmp_befbat.vcrs";
  const std::string after = std::string(dir) + "/tmp_aftbat.vcrs";
  const part p = static_cast<part>(state.range(0));
  // Each part runs with the clock on only when it is the one measured.
  const auto timed = [&](part q, const auto &f) {
    if (p == WHOLE || p == q) state.ResumeTiming();
    f();
    if (p == WHOLE || p == q) state.PauseTiming();
  };
  for (auto _ : state) {
    state.PauseTiming();
    fillworld();
    timed(WRITE, [&] {
      if (p == WHOLE) savepartstats(before.c_str());
      savetmpnp(keep.data());
    });
    timed(EMPTY, [&] { emptyparked(keep.data()); });
    timed(READBACK, [&] {
      if (p == WHOLE) savepartstats(after.c_str());
      loadtmpnp();
    });
    benchmark::DoNotOptimize(unitlast);
    state.ResumeTiming();
  }
  for (const char *name : {"tmp_np", "tmp_befbat.vcrs", "tmp_aftbat.vcrs"})
    remove((std::string(dir) + "/" + name).c_str());
  rmdir(dir);
  filepath_temp[0] = 0;
}
BENCHMARK(BM_ResolutionAroundAFight)->Arg(WHOLE)->Arg(WRITE)->Arg(EMPTY)->Arg(READBACK)->Unit(benchmark::kMillisecond);

}  // namespace
