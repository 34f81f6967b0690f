#include "worldgen/features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "worldgen/blobs.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"
#include "worldgen/rivers.h"
#include "worldgen/worldterrains.h"

static constexpr int32_t LAND_PER_FOREST = 15;
static constexpr int32_t HOT_PER_DESERT = 50;
static constexpr int32_t DESERTS_MINHOT = 25;
static constexpr int32_t LAND_PER_RANGE = 30;
static constexpr int32_t FOOTHILL_CHANCE = 60;
static constexpr int32_t VOLCANO_WALK = 9;   // squares a volcano warms
static constexpr int32_t VOLCANO_WARMING = 4;
static constexpr int32_t MOUNTAIN_WALK = 5;  // squares a mountain cools
static constexpr int32_t MOUNTAIN_COOLING = -2;
static constexpr int32_t HILLS_COOLING = -2;
static constexpr int32_t TEMPWALK_MAXSQUARES = std::max(VOLCANO_WALK, MOUNTAIN_WALK);
static constexpr int32_t COLUMNS_PER_RIVER = 15;

static bool island(int32_t x, int32_t y) { return iswatersq(x, y) == 0; }

static bool hot(int32_t x, int32_t y) { return squares[x][y].temp >= TEMP_HOT; }

static void putterrain(int32_t x, int32_t y, int32_t t) {
  if (t <= terrainlast) squares[x][y].terrain = static_cast<int16_t>(t);
}

void randlandloc(int32_t kind, int32_t &x, int32_t &y) {
  const plane &pl = planes[PLANE_VELTMARK];
  for (;;) {
    x = pl.x0 + 1 + (pl.w >= 4 ? rnd(pl.w - 2) : 0);
    y = pl.y0 + 1 + (pl.h >= 4 ? rnd(pl.h - 2) : 0);
    if (!onmap(x, y) || squares[x][y].terrain == TERR_VOID || iswatersq(x, y) != 0) continue;
    if (kind == LANDLOC_COOL && hot(x, y)) continue;
    if (kind == LANDLOC_HOT && !hot(x, y)) continue;
    return;
  }
}

// Patches of forest of random shape.
static void addforests(int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    showmsg(-1, "New World");
    int32_t x, y;
    randlandloc(LANDLOC_ANY, x, y);
    const int32_t p = 40 + rnd(60);
    const int32_t q = 40 + rnd(60);
    const int32_t count = 3 + rnd(5);
    specblob(x, y, p, q, count, TERR_FOREST, TERR_FOREST, 0, 0);
  }
}

// Deserts, only on hot land.
static void adddeserts(int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    showmsg(-1, "New World");
    int32_t x, y;
    randlandloc(LANDLOC_HOT, x, y);
    specblob(x, y, SPECBLOB_RANDOMWALK, SPECBLOB_RANDOMWALK, rolldice(8, 4), TERR_DESERT, TERR_DESERT, 0, 1);
  }
}

void rangechances(int32_t draw, int32_t &p, int32_t &q) {
  const float unit = static_cast<float>(draw / 2147483647.0);
  const float a = static_cast<float>(2.0 * std::numbers::pi * unit);
  // The angle is kept in single precision, but its cosine and sine are taken
  // in double: the float versions round a cosine just below 1 up to 1, which
  // turns a chance of 99 into 100 and changes the blob's draws.
  p = static_cast<int32_t>(90.0 * std::cos(static_cast<double>(a)) + 10.0);
  q = static_cast<int32_t>(90.0 * std::sin(static_cast<double>(a)) + 10.0);
}

// Ranges: the two chances pull each blob along a random direction. The
// angle comes from the system generator.
static void addranges(int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    showmsg(-1, "New World");
    int32_t x, y;
    randlandloc(LANDLOC_ANY, x, y);
    int32_t p, q;
    rangechances(rand(), p, q);
    specblob(x, y, p, q, 3 + rnd(8), TERR_MOUNTAINS, TERR_MOUNTAINS, 0, 0);
  }
}

// Forest grows on the plains at the mountains' feet.
static void addfoothills() {
  if (worldh < 3) return;
  for (int32_t y = 1; y <= worldh - 2; y++) {
    showmsg(-1, "New World");
    for (int32_t x = 1; x <= worldw - 2; x++) {
      if (squares[x][y].terrain != TERR_MOUNTAINS || rnd(100) >= FOOTHILL_CHANCE) continue;
      const int32_t r = rnd(100);
      const int32_t k = rnd(3);
      const int32_t tx = r < 50 ? x - 1 + k : x, ty = r < 50 ? y : y - 1 + k;
      if (onmap(tx, ty) && squares[tx][ty].terrain == TERR_PLAIN) putterrain(tx, ty, TERR_FOREST);
    }
  }
}

// The squares one temperature walk has changed. Only they are unmarked
// afterwards, so a walk costs its own squares and not a cleared map.
static uint8_t walkmap[MAPW][MAPH];

// Changes the temperature of up to limit distinct squares grown around
// (x, y), the source first: every square changed, and every probe off the
// world, counts and sends the walk back to the source.
static void tempwalk(int32_t x, int32_t y, int32_t limit, int32_t change) {
  int32_t changedx[TEMPWALK_MAXSQUARES], changedy[TEMPWALK_MAXSQUARES], changed = 0;
  int32_t px = x, py = y, counted = 0;
  for (int32_t steps = 0;; steps++) {
    if (!onmap(px, py)) {
      counted++;
      px = x;
      py = y;
    } else if (!walkmap[px][py]) {
      walkmap[px][py] = 1;
      changedx[changed] = px;
      changedy[changed++] = py;
      counted++;
      squares[px][py].temp = static_cast<int16_t>(squares[px][py].temp + change);
      px = x;
      py = y;
    }
    if (steps > TEMPWALK_STEPS || counted >= limit) break;
    const bool alongx = rnd(100) < 50;
    const int32_t d = rnd(3) - 1;
    if (alongx) px += d;
    else py += d;
  }
  for (int32_t i = 0; i < changed; i++) walkmap[changedx[i]][changedy[i]] = 0;
}

void adjtemp() {
  if (getplane(0, 0) < 0) fatalexit("adjtemp: bad pn");
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      if (t == TERR_HILLS) squares[x][y].temp = static_cast<int16_t>(squares[x][y].temp + HILLS_COOLING);
      else if (t == TERR_VOLCANO) tempwalk(x, y, VOLCANO_WALK, VOLCANO_WARMING);
      else if (terrainhas(t, TSPEC_MOUNTAIN)) tempwalk(x, y, MOUNTAIN_WALK, MOUNTAIN_COOLING);
    }
}

// Hot land turns tropical, frozen plains to tundra.
static void addclimateterrain() {
  if (effectivenorthpart() <= 0 && effectivesouthpart() <= 0) return;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      if (hot(x, y)) {
        if (t == TERR_PLAIN) putterrain(x, y, TERR_SAVANNA);
        else if (t == TERR_FOREST || t == TERR_ANCIENTFOREST) putterrain(x, y, TERR_JUNGLE);
        else if (t == TERR_DEADFOREST || t == TERR_SHADOWWOOD) putterrain(x, y, TERR_DESTROYEDJUNGLE);
      } else if (squares[x][y].temp <= 0 && t == TERR_PLAIN) {
        putterrain(x, y, TERR_TUNDRA);
      }
    }
}

// The nearest square other than the source that a river may flow into;
// false when there is none. Ties go to the first in scan order.
static bool rivertarget(int32_t sx, int32_t sy, int32_t &tx, int32_t &ty, int32_t &dist) {
  dist = 99999;
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      const int32_t t = squares[x][y].terrain;
      if ((x == sx && y == sy) || (t != TERR_RIVER && t != TERR_SHALLOWSEA && t != -1)) continue;
      const int32_t d = std::abs(x - sx) + std::abs(y - sy);
      if (d >= dist) continue;
      dist = d;
      tx = x;
      ty = y;
    }
  return dist < 99999;
}

// Rivers run from mountains to the nearest water.
static void addrivers() {
  const int32_t n = rolldieopen(worldw / COLUMNS_PER_RIVER);
  for (int32_t attempt = 0; attempt <= n; attempt++) {
    int32_t tries = 0;
    for (; tries < RIVER_SOURCETRIES; tries++) {
      const int32_t sx = 1 + (worldw >= 4 ? rnd(worldw - 2) : 0);
      const int32_t sy = 1 + (worldh >= 4 ? rnd(worldh - 2) : 0);
      if (!onmap(sx, sy) || squares[sx][sy].terrain != TERR_MOUNTAINS || coastnorth(sx, sy) ||
          coastsouth(sx, sy) || coasteast(sx, sy) || coastwest(sx, sy))
        continue;
      int32_t tx, ty, dist;
      if (!rivertarget(sx, sy, tx, ty, dist)) return;
      if (dist < RIVER_MINLENGTH) logdebug1("river too short\n");
      else makeriver(sx, sy, tx, ty);
      break;
    }
    if (tries == RIVER_SOURCETRIES) return;
  }
}

static bool sealike(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t < 0 || t == TERR_SEA || t == TERR_DEEPSEA || t == TERR_SHALLOWSEA;
}

// Every square whose (2r+1)x(2r+1) block is all sea becomes terrain t.
static void deepen(int32_t r, int32_t t) {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      bool open = true;
      for (int32_t i = x - r; i <= x + r && open; i++)
        for (int32_t j = y - r; j <= y + r && open; j++) open = sealike(i, j);
      if (open) putterrain(x, y, t);
    }
}

// Ground classes, and the rings of Deep Sea and Void.
static void addborder() {
  showmsg(-1, "New World");
  const plane &pl = planes[PLANE_VELTMARK];
  calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
  enlargeplane(PLANE_VELTMARK, TERR_DEEPSEA);
  enlargeplane(PLANE_VELTMARK, TERR_VOID);
  showmsg(-1, "New World");
  calcground(pl.x0, pl.y0, pl.w, pl.h, TERR_DEEPSEA);
  calcground(pl.x0, pl.y0, pl.w, pl.h, TERR_VOID);
}

void addworldfeatures() {
  // The temperatures, then the land and the hot land counted.
  showmsg(-1, "New World");
  settemp(0, 0, worldw, worldh);
  showmsg(-1, "New World");
  int32_t land = 0, hotland = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (island(x, y)) {
        land++;
        hotland += hot(x, y);
      }
  // Forests, deserts and ranges by the amount of land and hot land. A world
  // without land (only a kept world that never passed can be one) gets no
  // forest, since no square could take it.
  logdebug1("  forests %d\n", land / LAND_PER_FOREST + 1);
  if (land > 0) addforests(land / LAND_PER_FOREST + 1);
  logdebug1("  deserts %d\n", (hotland + DESERTS_MINHOT) / HOT_PER_DESERT);
  if (hotland >= DESERTS_MINHOT) adddeserts((hotland + DESERTS_MINHOT) / HOT_PER_DESERT);
  logdebug1("  mountains %d\n", land / LAND_PER_RANGE);
  if (land >= LAND_PER_RANGE) addranges(land / LAND_PER_RANGE);
  // Forest at the mountains' feet, the heights' effect on temperature, the
  // climate's terrains and the rivers.
  addfoothills();
  adjtemp();
  addclimateterrain();
  addrivers();
  // Water beside land stays shallow; two squares out it is open sea,
  // three or more deep sea.
  deepen(1, TERR_SEA);
  deepen(2, TERR_DEEPSEA);
  addborder();
}
