#include "worldgen/rivers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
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

// Whether each terrain blocks a river, -1 not yet asked: apart from a flood
// the answer hangs on the terrain alone, so a path asks once per terrain.
static int8_t blockingterrain[MAXTERRAINS];

static bool waterground(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  if (rockterrain(t)) return false;
  if (t < 0 || t >= MAXTERRAINS || (squares[x][y].spec & SQ_FLOODED)) return blocksriver(x, y);
  if (blockingterrain[t] < 0) blockingterrain[t] = blocksriver(x, y);
  return blockingterrain[t];
}

// The plane of every square of the world (-1 none), and for a path through
// cave rock how many of Cave Wall and Magma River each square is: filled
// once per path, so that the ground cost of a square reads them instead of
// looking up planes and neighbourhoods.
static int8_t planeof[MAPW][MAPH];
static int8_t rockof[MAPW][MAPH];

static void fillplaneof() {
  for (int32_t x = 0; x < worldw; x++) memset(planeof[x], -1, static_cast<size_t>(worldh));
  // Backwards, so that where planes overlap the first one holds the square.
  for (int32_t p = planelast; p >= 0; p--) {
    const plane &pl = planes[p];
    for (int32_t x = std::max(pl.x0, 0); x < std::min(pl.x0 + pl.w, worldw); x++)
      for (int32_t y = std::max(pl.y0, 0); y < std::min(pl.y0 + pl.h, worldh); y++)
        planeof[x][y] = static_cast<int8_t>(p);
  }
}

// Names are compared once per terrain rather than once per square.
static void fillrockof() {
  static int8_t rockname[MAXTERRAINS];
  for (int32_t t = 0; t < MAXTERRAINS; t++)
    rockname[t] = static_cast<int8_t>(sameterrainname(t, TERR_CAVEWALL) + sameterrainname(t, TERR_MAGMARIVER));
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      rockof[x][y] = x < scanwidth && t >= 0 && t < MAXTERRAINS ? rockname[t] : 0;
    }
}

// Cave Wall and Magma River squares of the 3x3 block, within the square's
// plane.
static int32_t rockaround(int32_t x, int32_t y) {
  const int32_t p = planeof[x][y];
  if (p < 0) return 0;
  const plane &pl = planes[p];
  int32_t n = 0;
  for (int32_t i = std::max(x - 1, pl.x0); i <= std::min(x + 1, pl.x0 + pl.w - 1); i++)
    for (int32_t j = std::max(y - 1, pl.y0); j <= std::min(y + 1, pl.y0 + pl.h - 1); j++) n += rockof[i][j];
  return n;
}

// The drawn part of the cost of entering a square: two draws.
static int32_t randomcost() {
  int32_t c = 1 + rnd(20);
  if (rnd(100) < 20) c += COST_DETOUR;
  return c;
}

// The ground's part of the cost of entering the square.
static int32_t groundcost(int32_t x, int32_t y, int32_t type) {
  int32_t c = 0;
  const int32_t t = squares[x][y].terrain;
  if (type == RIVER_OPENCAVE && (t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL)) c += COST_CAVEWALL;
  if (type == RIVER_CAVEROCK && rockaround(x, y) < 9) c += COST_OUTSIDEROCK;
  if (waterground(x, y)) c += COST_WATER;
  const int32_t p = planeof[x][y];
  if (p >= 0) {
    const plane &pl = planes[p];
    if (x <= pl.x0 || x >= pl.x0 + pl.w - 1 || y == 0 || y >= pl.h - 1) c += COST_PLANEEDGE;
  }
  return c;
}

// Every inner square that the path has reached offers its neighbours its
// distance plus their cost, until no offer is better: the cheapest
// distances from the target, found nearest first. Squares never get below
// their start value by other means, so the order of the offers does not
// change the result. Distances are small whole numbers and costs at least
// 1, so the squares wait in one bucket per distance; a square at
// RIVERDIST_UNREACHED or more passes nothing on.
static void spreaddistances() {
  if (worldw < 3 || worldh < 3) return;
  static constexpr int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, -1, 1};
  static std::vector<std::vector<int32_t>> waiting(RIVERDIST_UNREACHED);  // x * MAPH + y by distance
  for (int32_t y = 1; y <= worldh - 2; y++)
    for (int32_t x = 1; x <= worldw - 2; x++)
      if (riverdist[x][y] < RIVERDIST_UNREACHED) waiting[static_cast<size_t>(riverdist[x][y])].push_back(x * MAPH + y);
  for (int32_t d = 0; d < RIVERDIST_UNREACHED; d++) {
    std::vector<int32_t> &bucket = waiting[static_cast<size_t>(d)];
    for (const int32_t at : bucket) {
      const int32_t x = at / MAPH, y = at % MAPH;
      if (riverdist[x][y] != d) continue;  // bettered since
      if (x < 1 || x > worldw - 2 || y < 1 || y > worldh - 2) continue;  // edges pass nothing on
      for (int32_t k = 0; k < 4; k++) {
        const int32_t nx = x + dx[k], ny = y + dy[k];
        const int32_t v = std::min(d + rivercost[nx][ny], RIVERDIST_CAP);
        if (v >= riverdist[nx][ny]) continue;
        riverdist[nx][ny] = static_cast<int16_t>(v);
        if (v < RIVERDIST_UNREACHED) waiting[static_cast<size_t>(v)].push_back(nx * MAPH + ny);
      }
    }
    bucket.clear();
  }
}

void mapmarkriver(int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t mark, int32_t type) {
  // 1.
  const int32_t p = getplane(sx, sy);
  if (p < 0) fatalexit("mmr: bad plane");
  logdebug1("mapmarkriver %d,%d - %d,%d (plane %d (x=%d))\n", sx, sy, tx, ty, p, planes[p].x0);
  // 2. Costs: the draws in scan order so that they repeat, then the ground.
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      rivercost[x][y] = static_cast<int16_t>(randomcost());
      riverdist[x][y] = RIVERDIST_UNREACHED;
    }
  fillplaneof();
  memset(blockingterrain, -1, sizeof blockingterrain);
  if (type == RIVER_CAVEROCK) fillrockof();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      rivercost[x][y] = static_cast<int16_t>(rivercost[x][y] + groundcost(x, y, type));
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
