#include "worldgen/rivers.h"

#include <algorithm>
#include <cstring>

#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

static constexpr int32_t COST_DETOUR = 100;   // a random fifth of the squares
static constexpr int32_t COST_CAVEWALL = 300;
static constexpr int32_t COST_OUTSIDEROCK = 200;
static constexpr int32_t COST_WATER = 1500;
static constexpr int32_t COST_PLANEEDGE = 500;

// Scratch fields of one path, rebuilt by every call.
static int16_t rivercost[MAPW][MAPH];
static int16_t riverdist[MAPW][MAPH];

// Rock and magma: the ground that channels and magma rivers cut through.
static bool rockterrain(int32_t t) {
  return t == TERR_CAVEWALL || t == TERR_MAGMARIVER || t == TERR_MAGMA || t == TERR_MOISTCAVEWALL;
}

// Ground a river should not cross: water, nothing, and ground armies may not
// stand on.
static bool blocksriver(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t < 0 || issea(x, y) || terrainhas(t, TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED) ||
         terrainhas(t, TSPEC_NOSTART);
}

// The cost of entering the square: two draws, then the ground.
static int32_t rivercostof(int32_t x, int32_t y, int32_t type) {
  int32_t c = 1 + rnd(20);
  if (rnd(100) < 20) c += COST_DETOUR;
  const int32_t t = squares[x][y].terrain;
  if (type == RIVER_OPENCAVE && (t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL)) c += COST_CAVEWALL;
  if (type == RIVER_CAVEROCK && countnearby(x, y, TERR_CAVEWALL, 1) + countnearby(x, y, TERR_MAGMARIVER, 1) < 9)
    c += COST_OUTSIDEROCK;
  if (!rockterrain(t) && blocksriver(x, y)) c += COST_WATER;
  const int32_t p = getplane(x, y);
  if (p >= 0) {
    const plane &pl = planes[p];
    if (x <= pl.x0 || x >= pl.x0 + pl.w - 1 || y == 0 || y >= pl.h - 1) c += COST_PLANEEDGE;
  }
  return c;
}

// Sweeps in scan order until nothing changes: every inner square that the
// path has reached offers its neighbours its distance plus their cost.
static void spreaddistances() {
  if (worldw < 3 || worldh < 3) return;
  static constexpr int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, -1, 1};
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t y = 1; y <= worldh - 2; y++)
      for (int32_t x = 1; x <= worldw - 2; x++) {
        const int32_t d = riverdist[x][y];
        if (d >= RIVERDIST_UNREACHED) continue;
        for (int32_t k = 0; k < 4; k++) {
          const int32_t nx = x + dx[k], ny = y + dy[k];
          const int32_t v = std::min(d + rivercost[nx][ny], RIVERDIST_CAP);
          if (v >= riverdist[nx][ny]) continue;
          riverdist[nx][ny] = static_cast<int16_t>(v);
          changed = true;
        }
      }
  }
}

void mapmarkriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t mark, int32_t type) {
  // 1.
  const int32_t p = getplane(sx, sy);
  if (p < 0) fatalexit("mmr: bad plane");
  logdebug1("mapmarkriver %d,%d - %d,%d (plane %d (x=%d))\n", sx, sy, tx, ty, p, planes[p].x0);
  // 2. Costs, in scan order so that the draws repeat.
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      rivercost[x][y] = static_cast<int16_t>(rivercostof(x, y, type));
      riverdist[x][y] = RIVERDIST_UNREACHED;
    }
  // 3. and 4.
  if (onmap(tx, ty)) riverdist[tx][ty] = 0;
  spreaddistances();
  // 5. Downhill from the source; every step raises the square it takes, so
  // the path climbs out of dips instead of swinging back, and always ends.
  static constexpr int32_t dx[4] = {-1, 0, 0, 1}, dy[4] = {0, -1, 1, 0};  // west, north, south, east
  int32_t x = sx, y = sy;
  for (;;) {
    int32_t best = -1, bestd = RIVERDIST_CHOOSABLE;
    for (int32_t k = 0; k < 4; k++)
      if (onmap(x + dx[k], y + dy[k]) && riverdist[x + dx[k]][y + dy[k]] < bestd) {
        best = k;
        bestd = riverdist[x + dx[k]][y + dy[k]];
      }
    if (best < 0) return;
    x += dx[best];
    y += dy[best];
    logdebug2("traversing river %d,%d %d\n", x, y, bestd);
    riverdist[x][y] = static_cast<int16_t>(bestd + RIVER_BACKTRACK);
    if (iswatersq(x, y) == 1) {
      logdebug2("river has reached water\n");
      return;
    }
    markmap[x][y] = static_cast<int16_t>(mark);
    if (x == tx && y == ty) return;
  }
}

void makeriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  auto *kept = static_cast<int16_t *>(mymalloc(sizeof markmap));
  memcpy(kept, markmap, sizeof markmap);
  mapmarkriver(sx, sy, tx, ty, MARK_RIVER, RIVER_PLAIN);
  mm2t(MARK_RIVER, TERR_RIVER);
  memcpy(markmap, kept, sizeof markmap);
  myfree(kept);
}
