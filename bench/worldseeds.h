// The worlds that the world benchmarks make: iteration i makes the world of
// seed i + 1, and every run makes the same WORLDSEEDS worlds, so that two runs
// or two builds compare like with like, attempts thrown away included.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "content/maploader.h"
#include "magic/rituals.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "units/items.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"

constexpr int WORLDSEEDS = 20;

// Seeds both generators: world creation draws from the game's and, for a
// few spots, from the standard one.
inline void seedworld(uint32_t seed) {
  seedrnd(seed);
  srand(seed);
}

// The square grid is tens of megabytes that the system hands over page by
// page when the first world of a process clears it; the benchmarks have that
// done before they time anything, so that each figure is what a world costs.
inline void touchgrid() { clearsquares(); }

// What whole worlds need before the first: the tables, the grid, and the data
// directory that holds the fixed planes' map files.
inline void startwholeworlds() {
  initlookuptables();
  touchgrid();
  countterrains();
  countitems();
  // Commanders placed by the population learn their start rituals.
  initrituals();
  finddatadir();
  mapfilepath[0] = '\0';
  mapsetup.society = SOC_AGRICULTURAL;
}
