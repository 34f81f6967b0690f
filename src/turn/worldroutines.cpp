#include "turn/worldroutines.h"

#include <utility>

#include "classes/players.h"
#include "population/sharedgroups.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/prefetch.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

const char *const singlehorrors[4] = {"Dream Horror", "Moon Horror", "Horror Olm", "Soulshatter Horror"};

// The strength of a horror group from one draw v; the strongest roll opens
// further draws that add half their sum.
static int32_t horrorstrength(uint32_t v) {
  int32_t s = 1 + static_cast<int32_t>(v % HORRORGROUP_RANGE);
  if (s == HORRORGROUP_RANGE) {
    int32_t sum = 0;
    uint32_t w;
    do {
      w = rnddraw() % HORRORGROUP_RANGE;
      sum += static_cast<int32_t>(w);
    } while (w == HORRORGROUP_RANGE - 1);
    s += sum / 2;
  }
  return s;
}

// Whether any item lends a horror mark to its wearer.
static bool itemsmark() {
  for (const itemdef &it : itemtab)
    if (it.aff & (UST_HORRORMARK | UST_GREATHORRORMARK)) return true;
  return false;
}

void pophorrors(int32_t chance) {
  // Without an item that lends a mark, a unit's own status bits tell.
  const bool lent = itemsmark();
  for (int32_t u = 0; u <= unitlast; u++) {
    // The records are read far apart: the next ones are asked for early.
    if (u + UNITSAHEAD < MAXUNITS) {
      __builtin_prefetch(&unittab[u + UNITSAHEAD].flags);
      __builtin_prefetch(&unittab[u + UNITSAHEAD].hp);
    }
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x < 0) continue;
    const uint64_t f = lent ? unitstatusflags(u) : s.flags;
    if (!(f & (UST_HORRORMARK | UST_GREATHORRORMARK))) continue;
    // Every unit starts from the caller's chance, so that one unit's raised
    // chance neither carries over to the next nor grows without bound.
    int32_t c = chance;
    if (f & UST_GREATHORRORMARK) c *= HORRORMARK_GREATFACTOR;
    const int32_t t = sqterrain(s.x, s.y);
    if (validterrain(t) && (terraintab[t].spec & TSPEC_VOIDRET)) {
      c *= HORRORMARK_VOIDFACTOR;
      if (c < HORRORMARK_VOIDLEAST) c = HORRORMARK_VOIDLEAST;
    }
    logdebug1("pophorrors %s %d\n", unitname(u), c);
    if (rnd(100) >= c || s.owner < 0 || s.owner == PL_HORRORS) continue;
    const int32_t single = rnd(100);
    const uint32_t v = rnddraw();
    const int32_t x = s.x, y = s.y;
    if (single < c) populate(x, y, singlehorrors[v % 4], 1, PL_HORRORS, -1);
    else pophorrorgroup(x, y, horrorstrength(v), PL_HORRORS);
  }
}

int32_t nexusflag() {
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squares[x][y].terrain != TERR_NEXUS) continue;
      // A Nexus on the grid's first row or column is no working one.
      if (x == 0 || y == 0) return 0;
      return (squares[x][y].spec & SQ_ACTIVE) ? 1 : 0;
    }
  return 0;
}

static int32_t clampto(int32_t v, int32_t n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

int32_t makeunstablecloud(int32_t x, int32_t y, int32_t steps) {
  for (int32_t k = 0; k < steps; k++) {
    x = clampto(x + rnd(3) - 1, worldw);
    y = clampto(y + rnd(3) - 1, worldh);
    if (squares[x][y].terrain == TERR_SKY) {
      if (terrainlast >= TERR_UNSTABLECLOUDS) squares[x][y].terrain = TERR_UNSTABLECLOUDS;
      return 1;
    }
  }
  return 0;
}

void swapplanesquares(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return;
  if (getplane(x1, y1) < 0 || getplane(x2, y2) < 0) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.x == x1 && s.y == y1) {
      s.x = x2;
      s.y = y2;
    } else if (s.x == x2 && s.y == y2) {
      s.x = x1;
      s.y = y1;
    }
    sqindexunit(u);
  }
  std::swap(squares[x1][y1], squares[x2][y2]);
  std::swap(sqowners[x1][y1], sqowners[x2][y2]);
  updatesqarmy(x1, y1);
  updatesqarmy(x2, y2);
}
