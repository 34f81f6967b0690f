/*
 * Peoples settlements from population tables found by name, and decides in code whether an
 * imperial statue is added. The statue depends on the square's owner, so impstatue has to run
 * after the garrison.
 */
#include "population/mainworld/settlements.h"

#include "classes/players.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"

static int32_t settlementtable(const char *name) {
  const int32_t t = poptablenamed(name);
  fatalif(t < 0, "popgen, no table %s", name);
  return t;
}

void popgarrison(int32_t x, int32_t y, int32_t s, int32_t inhabited) {
  popruntable(settlementtable(inhabited ? "popgarrison" : "popgarrisonpost"), x, y, s);
}

void popvillagegroup(int32_t x, int32_t y, int32_t s) { popruntable(settlementtable("popvillagegroup"), x, y, s); }

void impstatue(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= worldw || y >= worldh || x >= MAPW || y >= MAPH) return;
  const int32_t t = squares[x][y].terrain;
  if (t <= 0 || t > terrainlast) return;
  // A yield of 5 gives 5 * 5 - 10 = 15 percent; 2 or less gives none and 22 or more makes it
  // certain. The draw is spent even where society or owner then rules the statue out.
  if (rnd(100) >= 5 * terraintab[t].sacr - 10) return;
  const int16_t soc = mapsetup.society;
  if (soc != SOC_FALLENEMPIRE && soc != SOC_FALLENUNDEAD && soc != SOC_BARBARIAN) return;
  // Only a square the garrison made the Empire's gets a statue.
  if (squares[x][y].owner != PL_EMPIRE) return;
  populate(x, y, "Imperial Statue", 1, PL_EMPIRE, -1);
  logdebug1("impstatue at %s\n", sqname(x, y));
}
