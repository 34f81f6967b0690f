// Whole eleven-plane worlds for the tests of the further planes: the main
// world of a new game, then the further planes and their special sites, all
// from one seed of both generators. Making one takes a while, so the tests
// that only read a world share one made once and restored from a copy.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/maploader.h"
#include "genworld.h"
#include "runtime/dirs.h"
#include "units/items.h"
#include "world/squares.h"
#include "worldgen/extraplanes.h"
#include "worldgen/inferno.h"
#include "worldgen/planes.h"

// The data directory the build generates, which holds the fixed planes' maps.
inline void usetestdata() {
  snprintf(filepath_data, sizeof filepath_data, "%s", VRK5_TEST_DATA_DIR);
  mapfilepath[0] = '\0';
}

inline void makefullworld(int32_t w, int32_t h, uint32_t seed, int16_t society = SOC_AGRICULTURAL) {
  usetestdata();
  countitems();  // the statue of Dvalin draws its treasure from the item table
  makenewworld(w, h, seed, society);
  createextraplanes(w, h);
  createallspecterr(0);
}

// The shared world: a Large main world (60 x 44) of seed 5.
constexpr int32_t SHAREDW = 60, SHAREDH = 44;
constexpr uint32_t SHAREDSEED = 5;

struct worldcopy {
  square sq[MAPW][MAPH];
  int16_t items[MAPW][MAPH][SQITEMS];
  plane pl[MAXPLANES];
  int32_t last, w, h, scan;
  int32_t chamberx, chambery;  // Inferno's first cave chamber
};

// Makes the shared world the first time, restores it every later time.
inline void usesharedworld() {
  static std::unique_ptr<worldcopy> kept;
  if (!kept) {
    makefullworld(SHAREDW, SHAREDH, SHAREDSEED);
    kept = std::make_unique<worldcopy>();
    memcpy(kept->sq, squares, sizeof squares);
    memcpy(kept->items, sqitems, sizeof sqitems);
    memcpy(kept->pl, planes, sizeof planes);
    kept->last = planelast;
    kept->w = worldw;
    kept->h = worldh;
    kept->scan = scanwidth;
    kept->chamberx = infernochamberx;
    kept->chambery = infernochambery;
    return;
  }
  makeworld({});
  usetestdata();
  memcpy(squares, kept->sq, sizeof squares);
  memcpy(sqitems, kept->items, sizeof sqitems);
  memcpy(planes, kept->pl, sizeof planes);
  planelast = kept->last;
  worldw = kept->w;
  worldh = kept->h;
  scanwidth = kept->scan;
  infernochamberx = kept->chamberx;
  infernochambery = kept->chambery;
}

// Squares of a plane with the terrain.
inline int32_t countonplane(int32_t p, int32_t t) {
  int32_t n = 0;
  for (int32_t x = planes[p].x0; x < planes[p].x0 + planes[p].w; x++)
    for (int32_t y = planes[p].y0; y < planes[p].y0 + planes[p].h; y++) n += squares[x][y].terrain == t;
  return n;
}
