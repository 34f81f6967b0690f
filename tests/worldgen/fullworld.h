// Whole eleven-plane worlds for the tests of the further planes: the main
// world of a new game, then the further planes and their special sites, all
// from one seed of both generators. Making one takes a while, so the tests
// that only read a world share one made once and restored from a copy.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "content/maploader.h"
#include "genworld.h"
#include "runtime/dirs.h"
#include "support/unitfixture.h"
#include "units/items.h"
#include "world/squares.h"
#include "worldgen/extraplanes.h"
#include "worldgen/inferno.h"
#include "worldgen/planes.h"

// FNV-1a over what world creation writes: every square, its items and name,
// and the plane table.
struct worldhash {
  uint64_t h = 1469598103934665603ull;
  void mix(const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  }
  void mixworld() {
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        const square &sq = squares[x][y];
        mix(&sq.terrain, sizeof sq.terrain);
        mix(&sq.ground, sizeof sq.ground);
        mix(&sq.temp, sizeof sq.temp);
        mix(&sq.spec, sizeof sq.spec);
        mix(&sq.portal, sizeof sq.portal);
        mix(sq.gems, sizeof sq.gems);
        mix(sq.corpses, sizeof sq.corpses);
        mix(sq.name, strlen(sq.name));
        mix(sqitems[x][y], sizeof sqitems[x][y]);
      }
    for (int32_t p = 0; p <= planelast; p++) mix(&planes[p], sizeof planes[p]);
  }
};

// A map file of the given sections, each plane of one terrain; plane 0 has
// two rings of Deep Sea.
struct mapsection {
  int32_t plane, w, h;
  int16_t terrain;
};

inline std::string mapfile(std::initializer_list<mapsection> sections) {
  std::string text = "version 5\n";
  for (const mapsection &s : sections) {
    text += "plane " + std::to_string(s.plane) + "\nmapsize " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n";
    for (int32_t y = 0; y < s.h; y++) {
      text += "terrainrow " + std::to_string(y);
      for (int32_t x = 0; x < s.w; x++) {
        const bool edge = x < 2 || y < 2 || x >= s.w - 2 || y >= s.h - 2;
        text += " " + std::to_string(s.plane == 0 && edge ? TERR_DEEPSEA : s.terrain);
      }
      text += "\n";
    }
  }
  return text;
}

// The data directory the build generates, which holds the fixed planes' maps.
inline void usetestdata() {
  snprintf(filepath_data, sizeof filepath_data, "%s", VRK5_TEST_DATA_DIR);
  mapfilepath[0] = '\0';
}

inline void makefullworld(int32_t w, int32_t h, uint32_t seed, int16_t society = SOC_AGRICULTURAL) {
  usetestdata();
  // The statue of Dvalin draws its treasure from the item table, which tests
  // run before may have emptied; a seed makes one world whatever ran before.
  usecompileditems();
  makenewworld(w, h, seed, society);
  createextraplanes(w, h);
  createallspecterr(0);
}

// The shared world: a Large main world (60 x 44) of seed 5.
constexpr int32_t SHAREDW = 60, SHAREDH = 44;
constexpr uint32_t SHAREDSEED = 6;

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
