#include "worldgen/specialsites.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/randloc.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"
#include "worldgen/portals.h"
#include "worldgen/raresquares.h"

uint16_t sitechance = 300;
uint16_t ancientforests = 25;
uint16_t libchance = 750;
uint16_t marvelchance = 200;

static constexpr int32_t TREQ_OPENLAND = -103;  // Plain, Tundra and Savanna
static constexpr int32_t BROKENPORTAL_PCT = 25;  // strange portals whose twin lies broken

static void put(int32_t x, int32_t y, int32_t t) {
  if (onmap(x, y) && validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

static bool haveplane(int32_t p) { return p <= planelast; }

int32_t veltmarkarea() { return planes[PLANE_VELTMARK].w * planes[PLANE_VELTMARK].h; }

// A random dry land square of Veltmark; false when none is found.
static bool randland(int32_t &x, int32_t &y) {
  return randloc2(PLANE_VELTMARK, RL2_DRYLAND, 0, 0, -1, -1, x, y) == 1;
}

void placespecialsites() {
  const int32_t n = std::clamp(veltmarkarea() / SITES_AREA, 1, SITES_MAX);
  // A unique site never stands twice within 999 squares of where it is
  // sought; seen from the centre of Veltmark that is all of Veltmark.
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t cx = pl.x0 + pl.w / 2, cy = pl.y0 + pl.h / 2;
  for (int32_t i = 0; i < n; i++) {
    if (rnd(1000) >= sitechance) continue;
    const int32_t t = drawraresite(cx, cy);
    int32_t x, y;
    if (!randland(x, y)) continue;
    put(x, y, t);
    initsquare(x, y);
  }
}

void placestrangeportals() {
  if (rnd(1000) >= 2 * sitechance || rnd(PORTALS_AREA) >= veltmarkarea()) return;
  int32_t x1, y1, x2, y2;
  randloc(PLANE_VELTMARK, TREQ_OPENLAND, x1, y1);
  randloc(PLANE_VELTMARK, TREQ_OPENLAND, x2, y2);
  if (x1 <= 0 || y1 <= 0 || x2 <= 0 || y2 <= 0) return;
  put(x1, y1, TERR_STRANGEPORTAL);
  if (rnd(100) >= 100 - BROKENPORTAL_PCT) {
    // A one-way portal into the Void; its twin on the main world is broken.
    put(x2, y2, TERR_BROKENPORTAL);
    int32_t vx, vy;
    if (!haveplane(PLANE_VOID) || !randloc(PLANE_VOID, TERR_VOID, vx, vy)) return;
    put(vx, vy, TERR_BROKENPORTAL);
    createportal(x1, y1, vx, vy, 0);
  } else {
    put(x2, y2, TERR_STRANGEPORTAL);
    createportal(x1, y1, x2, y2, 1);
  }
}

void placedeepseasites() {
  int32_t x, y;
  if (rnd(1000) < sitechance && randloc(PLANE_VELTMARK, TERR_DEEPSEA, x, y)) put(x, y, TERR_CORALTOWERS);
  if (rnd(1000) >= sitechance || !randloc(PLANE_VELTMARK, TERR_DEEPSEA, x, y)) return;
  // A Maelstrom whose waters lead nowhere is none: without the Elemental
  // Planes' deep sea (a main world made before its further planes) it stays
  // open sea.
  int32_t ex, ey;
  if (!haveplane(PLANE_ELEMENTAL) || !randloc(PLANE_ELEMENTAL, TERR_DEEPSEA, ex, ey)) return;
  put(x, y, TERR_MAELSTROM);
  squares[x][y].portal = PORTAL_MAELSTROM;
  put(ex, ey, TERR_MAELSTROM);
  squares[ex][ey].portal = -PORTAL_MAELSTROM;
}

// Nothing within ANCIENTFOREST_SPACING - 1 steps is an Ancient Forest or a
// square without terrain.
static bool apartfromforests(int32_t x, int32_t y) {
  const int32_t r = ANCIENTFOREST_SPACING - 1;
  for (int32_t dx = -r; dx <= r; dx++) {
    const int32_t ry = r - std::abs(dx);
    for (int32_t dy = -ry; dy <= ry; dy++) {
      if (!onmap(x + dx, y + dy)) continue;
      const int32_t t = squares[x + dx][y + dy].terrain;
      if (t == TERR_ANCIENTFOREST || t < 0) return false;
    }
  }
  return true;
}

// A Forest of Veltmark in a 3x3 block of at least minwoods forest squares,
// on dry ground and apart from other Ancient Forests.
static bool ancientforestsite(int32_t x, int32_t y, int32_t minwoods) {
  const plane &pl = planes[PLANE_VELTMARK];
  if (x < pl.x0 || x >= pl.x0 + pl.w || y < pl.y0 || y >= pl.y0 + pl.h) return false;
  const square &sq = squares[x][y];
  if (sq.terrain != TERR_FOREST || terrainhas(sq.terrain, TSPEC_WATER) || (sq.spec & SQ_FLOODED)) return false;
  if (issea(x, y)) return false;
  return countnearby(x, y, TERR_FOREST, 1) >= minwoods && apartfromforests(x, y);
}

// Whether any square the draws can land on is a site for minwoods.
static bool anyancientforestsite(int32_t minwoods) {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t x1 = std::min(pl.x0 + pl.w - 1, worldw >= 4 ? worldw - 2 : 1);
  const int32_t y1 = std::min(pl.y0 + pl.h - 1, worldh >= 4 ? worldh - 2 : 1);
  for (int32_t x = std::max(pl.x0, 1); x <= x1; x++)
    for (int32_t y = std::max(pl.y0, 1); y <= y1; y++)
      if (ancientforestsite(x, y, minwoods)) return true;
  return false;
}

// One Ancient Forest; the longer none is found, the thinner the wood may be.
// The world stands still while the draws go on, so while no square can
// pass, the draws up to the next thinning are skipped without being made.
static void placeancientforest() {
  const int32_t perdraw = (worldw >= 4) + (worldh >= 4);
  int32_t minwoods = ANCIENTFOREST_MINWOODS;
  int32_t draw = 0;
  while (draw < ANCIENTFOREST_DRAWS) {
    const int32_t levelend = minwoods > ANCIENTFOREST_LEASTWOODS
                                 ? std::min((draw / ANCIENTFOREST_PATIENCE + 1) * ANCIENTFOREST_PATIENCE,
                                            ANCIENTFOREST_DRAWS)
                                 : ANCIENTFOREST_DRAWS;
    if (!anyancientforestsite(minwoods)) {
      skiprnd(int64_t{perdraw} * (levelend - draw));
      draw = levelend;
    }
    while (draw < levelend) {
      draw++;
      const int32_t x = 1 + (worldw >= 4 ? rnd(worldw - 2) : 0);
      const int32_t y = 1 + (worldh >= 4 ? rnd(worldh - 2) : 0);
      if (!ancientforestsite(x, y, minwoods)) continue;
      put(x, y, TERR_ANCIENTFOREST);
      logdebug1("placerandomterrain %d, min %d\n", TERR_ANCIENTFOREST, minwoods);
      return;
    }
    if (draw % ANCIENTFOREST_PATIENCE == 0 && minwoods > ANCIENTFOREST_LEASTWOODS) {
      minwoods--;
      // A wood of four is as rare as one of three; there is no waiting at four.
      if (minwoods == ANCIENTFOREST_LEASTWOODS + 1) minwoods = ANCIENTFOREST_LEASTWOODS;
    }
  }
  logdebug1("placerandomterrain failed\n");
}

void placeancientforests() {
  const int32_t k = (veltmarkarea() * ancientforests + ANCIENTFOREST_AREA / 2) / ANCIENTFOREST_AREA;
  for (int32_t i = 0; i < k; i++) placeancientforest();
}

void placelibraries() {
  const int32_t n = std::clamp((rnd(LIBRARIES_AREA) + veltmarkarea()) / LIBRARIES_AREA, 1, LIBRARIES_MAX);
  logdebug1("libraries %d\n", n);
  for (int32_t i = 0; i < n; i++) {
    int32_t x, y;
    if (rnd(1000) >= libchance || !randland(x, y)) continue;
    put(x, y, TERR_MAGICLIBRARY);
    logdebug1("library %d %d\n", x, y);
  }
}

// Up to MARVELS_MAX draws of one marvel, by the area.
static void placemarvel(int32_t t, const char *many, const char *one) {
  const int32_t n = std::clamp((rnd(MARVELS_AREA) + veltmarkarea()) / MARVELS_AREA, 0, MARVELS_MAX);
  logdebug1("%s %d\n", many, n);
  for (int32_t i = 0; i < n; i++) {
    int32_t x, y;
    if (rnd(1000) >= marvelchance || !randland(x, y)) continue;
    put(x, y, t);
    logdebug1("%s %d %d\n", one, x, y);
  }
}

void placemarvels() {
  placemarvel(TERR_RAINBOW, "rainbows", "rainbow");
  placemarvel(TERR_BEANSTALK, "beanstalks", "beanstalk");
}
