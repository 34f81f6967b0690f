#include "worldgen/agartha.h"

#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "world/ground.h"
#include "world/income.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "world/terrainchange.h"
#include "worldgen/extraplanes.h"
#include "worldgen/mapsettings.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"

constexpr int16_t TERR_CAVERNPOOLS = 341;
constexpr int16_t TERR_STALAGMITES = 342;
constexpr int16_t TERR_DVALINSTATUE = 233;

constexpr int32_t STATUE_RARECHANCE = 25;  // percent for the rarer item levels

static void setterr(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

// A wall square with solid wall around it: the 5 x 5 block when one exists,
// else the 3 x 3 block; false when there is neither.
static bool solidwall(int32_t &x, int32_t &y) {
  randwallloc(PLANE_AGARTHA, 25, x, y);
  if (x < 0) randwallloc(PLANE_AGARTHA, 9, x, y);
  return x >= 0;
}

// Opens the 3 x 3 block around a square into rock ground.
static void clearing(int32_t x, int32_t y) {
  markmaprect(x - 1, y - 1, 3, 3, MARK_AG_CLEARING);
  mmct(MARK_AG_CLEARING, TERR_CAVEWALL, TERR_ROCKGROUND);
}

// Cave walks from random wall squares, count times; the walk's size is drawn
// once a square is found.
template <typename S>
static void cavewalks(int32_t count, int32_t treq, int32_t mark, S size) {
  for (int32_t i = 0; i < count; i++) {
    int32_t x, y;
    randwallloc(PLANE_AGARTHA, 9, x, y);
    if (x >= 0) markmapcave(x, y, treq, size(), mark);
  }
}

static int32_t twobits() { return static_cast<int32_t>((rnddraw() & 3) + (rnddraw() & 3)); }

// The statue's treasure: items in the first free slots of its square.
static void statuetreasure(int32_t x, int32_t y) {
  const int32_t n = static_cast<int32_t>(rnddraw() % 3 + rnddraw() % 3) + 2;
  for (int32_t i = 0; i < n; i++) {
    const int32_t item = randomitem(-1, -1, STATUE_RARECHANCE, 0, 0);
    int16_t *slots = sqitems[x][y];
    for (int32_t k = 0; k < SQITEMS; k++)
      if (slots[k] < 0) {
        slots[k] = static_cast<int16_t>(item);
        if (k + 1 < SQITEMS) slots[k + 1] = -1;
        break;
      }
  }
}

void createagartha() {
  // The plane, as large as the main world above it.
  const plane &main = planes[PLANE_VELTMARK];
  const int32_t p = addplane(planenames[PLANE_AGARTHA], main.w, main.h);
  if (p != PLANE_AGARTHA) fatalexit("wrong agartha plane");
  const int32_t x0 = planes[p].x0, y0 = planes[p].y0, w = planes[p].w, h = planes[p].h;
  logdebug1("creating agartha %d,%d %dx%d", x0, y0, w, h);
  // Rock under the land; the sea and the Void rings stay.
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      const int32_t t = sqterrain(main.x0 + x, main.y0 + y);
      setterr(x0 + x, y0 + y, t == TERR_DEEPSEA || t == TERR_VOID ? t : TERR_CAVEWALL);
    }
  // The great cavern.
  cavewalks(1, TERR_CAVEWALL, MARK_AG_CAVERN, [] { return twobits() + 27; });
  mmct(MARK_AG_CAVERN, TERR_CAVEWALL, TERR_CAVEROCK);
  // Magma pools, more on larger worlds.
  const int32_t area = w * h;
  int32_t pools = 0;
  if (area >= 2) {
    pools += rnd(area) > 500;
    pools += rnd(area) > 1000;
    pools += rnd(area) > 2000;
  }
  cavewalks(pools, TREQ_ANYWHERE, MARK_AG_MAGMA, [] { return static_cast<int32_t>(rnddraw() & 7) + 1; });
  mmct(MARK_AG_MAGMA, TERR_CAVEWALL, TERR_MAGMA);
  // Small caves.
  cavewalks(area / 80 + static_cast<int32_t>(rnddraw() & 3) + 1, TREQ_ANYWHERE, MARK_AG_CAVES,
            [] { return twobits() + 2; });
  mmct(MARK_AG_CAVES, TERR_CAVEWALL, TERR_ROCKGROUND);
  // A Katabatic Cave, unless the world has one.
  int32_t x, y;
  if (countterrain(TERR_KATABATIC, -1) == 0 && rnd(100) < 20 && solidwall(x, y)) {
    clearing(x, y);
    setterr(x, y, TERR_KATABATIC);
  }
  // The Ancient Statue of Dvalin and its treasure.
  if (solidwall(x, y)) {
    clearing(x, y);
    setterr(x, y, TERR_DVALINSTATUE);
    statuetreasure(x, y);
  }
  // Caves reached only through diagonal gaps are walled up; then the
  // temperatures.
  diagonalfix();
  settemp(x0, y0, w, h);
  // Water from the sea seeps into the caves.
  int32_t flooded = 0;
  for (int32_t pass = 0; pass < AGARTHA_FLOODPASSES; pass++) {
    const int32_t n = floodplane(PLANE_AGARTHA);
    flooded += n;
    if (n == 0) break;
  }
  if (flooded > 0) updatemoistwalls(PLANE_AGARTHA);
  updatemoistwalls(PLANE_AGARTHA);
}

static bool iswall(int32_t x, int32_t y) { return sqterrain(x, y) == TERR_CAVEWALL; }

// The diagonal gap (1..4) of a square: two orthogonal neighbours are wall
// and the square between them is not; 0 when there is none.
static int32_t diagonalgap(int32_t x, int32_t y) {
  static constexpr int32_t dirs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int32_t i = 0; i < 4; i++) {
    const int32_t dx = dirs[i][0], dy = dirs[i][1];
    if (iswall(x + dx, y) && iswall(x, y + dy) && !iswall(x + dx, y + dy)) return i + 1;
  }
  return 0;
}

void diagonalfix() {
  const plane &pl = planes[PLANE_AGARTHA];
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
        if (sqterrain(x, y) != TERR_ROCKGROUND || countnearby(x, y, TERR_DVALINSTATUE, 1) > 0) continue;
        const int32_t gap = diagonalgap(x, y);
        if (gap == 0) continue;
        logdebug2("diagonalfix %d at %d,%d", gap, x, y);
        setterr(x, y, TERR_CAVEWALL);
        calcground(x, y, 1, 1, -1);
        changed = true;
      }
  }
}

void spreadsite(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  for (int32_t i = 0; i < 3; i++) {
    const int32_t sx = x + rnd(3) - 1;
    const int32_t sy = y + rnd(3) - 1;
    if (sqterrain(sx, sy) == TERR_CAVEROCK) setterr(sx, sy, t);
  }
}

static int32_t grove() {
  static constexpr int16_t groves[4] = {TERR_FUNGUSFOREST, TERR_CRYSTALFOREST, TERR_CAVERNPOOLS, TERR_STALAGMITES};
  return groves[rnddraw() & 3];
}

static int32_t deposit() {
  const int32_t r = rnd(10);
  if (r <= 3) return TERR_DEEPGEM + static_cast<int32_t>(rnddraw() & 3);
  if (r <= 5) return TERR_DEEPIRON;
  if (r <= 7) return TERR_DEEPSILVER;
  return r == 8 ? TERR_DEEPGOLD : TERR_CAVETEMPLE;
}

// A random square of the great cavern; false when there is none.
static bool cavernsquare(int32_t &x, int32_t &y) {
  return randloc2(PLANE_AGARTHA, RL2_ANY, 0, 1, TERR_CAVEROCK, TERR_CAVEROCK, x, y) != 0;
}

void createagarthaspecterr() {
  const plane &pl = planes[PLANE_AGARTHA];
  logdebug1("creating agartha spec terr %d,%d %dx%d", pl.x0, pl.y0, pl.w, pl.h);
  // A lake, maybe a mirror pool, the citadel and maybe the sealed chamber.
  int32_t x, y;
  if (cavernsquare(x, y)) setterr(x, y, TERR_LAKE);
  if (rnd(10000) < pl.w * pl.h && cavernsquare(x, y)) {
    logdebug1("mirrorpool at %d,%d", x, y);
    setterr(x, y, TERR_MIRRORPOOL);
  }
  if (cavernsquare(x, y)) setterr(x, y, TERR_GRANITECITADEL);
  const bool sealed = rnd(100) < 25;
  if ((sealed || mapsetup.society == SOC_DARKAGES || mapsetup.society == SOC_DWARFAGES) &&
      randlocnbors(PLANE_AGARTHA, TERR_CAVEWALL, TERR_ROCKGROUND, 2, 3, x, y))
    setterr(x, y, TERR_SEALEDCHAMBER);
  // Groves and deposits in the caves, geodes deep in the rock.
  for (y = pl.y0; y < pl.y0 + pl.h; y++)
    for (x = pl.x0; x < pl.x0 + pl.w; x++) switch (sqterrain(x, y)) {
        case TERR_ROCKGROUND:
          if (rnd(100) < 10)
            setterr(x, y, grove());
          else if (rnd(100) < 8)
            setterr(x, y, deposit());
          break;
        case TERR_CAVEROCK:
          if (rnd(100) < 25) {
            setterr(x, y, grove());
            spreadsite(x, y);
          }
          break;
        case TERR_CAVEWALL:
          if (rnd(1000) < 7 && countnearby(x, y, TERR_CAVEWALL, 1) == 9) setterr(x, y, TERR_GIANTGEODE);
          break;
        default: break;
      }
  // Pits from the main world down into the caves.
  for (int32_t i = 0; i < AGARTHA_PITS; i++) {
    if (!randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 1, -1, -1, x, y)) continue;
    int32_t ax = x, ay = y;
    coordtoplane(PLANE_AGARTHA, ax, ay);
    if (sqterrain(ax, ay) != TERR_ROCKGROUND) continue;
    setterr(x, y, TERR_PIT);
    const int16_t n = static_cast<int16_t>(rnd(PORTAL_RANDOMSPAN) + PORTAL_RANDOMFIRST);
    squares[x][y].portal = n;
    squares[ax][ay].portal = n;
  }
}
