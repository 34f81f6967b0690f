#include "worldgen/planes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/log.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"

plane planes[MAXPLANES];
int32_t planelast = -1;

// Loops over "the world" stop in front of the map view's work plane.
static void setscanwidth() {
  scanwidth = planelast >= PLANE_VELTMARK2 && planes[PLANE_VELTMARK2].x0 > 0 ? planes[PLANE_VELTMARK2].x0 : worldw;
}

static void setworldsize(const plane &pl) {
  worldw = pl.x0 + pl.w;
  if (worldw > MAPW) fatalexit("world too wide");
  worldh = std::max(worldh, pl.h);
  if (worldh > MAPH) fatalexit("world too high");
  setscanwidth();
}

void clearplanes() {
  memset(planes, 0, sizeof planes);
  planelast = -1;
  worldw = 0;
  worldh = 0;
  scanwidth = 0;
}

int32_t getplane(int32_t x, int32_t y) {
  for (int32_t p = 0; p <= planelast; p++) {
    const plane &pl = planes[p];
    if (x >= pl.x0 && x < pl.x0 + pl.w && y >= pl.y0 && y < pl.y0 + pl.h) return p;
  }
  return -1;
}

void columnplanes(int32_t x, int8_t *rows) {
  memset(rows, -1, MAPH);
  if (x < 0 || x >= MAPW) return;
  // The first plane holding a square wins, so the earlier planes are written
  // last.
  for (int32_t p = planelast; p >= 0; p--) {
    const plane &pl = planes[p];
    if (x < pl.x0 || x >= pl.x0 + pl.w) continue;
    for (int32_t y = std::max(pl.y0, 0); y < std::min(pl.y0 + pl.h, MAPH); y++) rows[y] = static_cast<int8_t>(p);
  }
}

bool planeincode(int32_t code, int32_t p) {
  if (code == PLANES_ALL) return true;
  if (code == PLANES_MAIN) return p == PLANE_VELTMARK || p == PLANE_SKY || p == PLANE_AGARTHA;
  return p == code;
}

int32_t addplane(const char *name, int32_t w, int32_t h) {
  logdebug1("addplane: %s (%dx%d) %d", name, w, h, planelast + 1);
  if (planelast >= MAXPLANES - 1) {
    logwarning("*** addplane failed");
    return -1;
  }
  const int32_t x0 = planelast >= 0 ? planes[planelast].x0 + planes[planelast].w : 0;
  plane &pl = planes[++planelast];
  pl = plane{};
  snprintf(pl.name, sizeof pl.name, "%s", name);
  pl.x0 = x0;
  pl.y0 = 0;
  pl.w = w;
  pl.h = h;
  setworldsize(pl);
  return planelast;
}

// The temperature a new border square takes from the plane's content nearby.
static int16_t bordertemp(int32_t x, int32_t y) {
  const int32_t probes[4][2] = {{x + 4, y + 4}, {x - 4, y - 4}, {x, y - 4}, {x, y + 4}};
  for (const auto &pr : probes)
    if (onmap(pr[0], pr[1]) && squares[pr[0]][pr[1]].temp != 25) return squares[pr[0]][pr[1]].temp;
  return 25;
}

void enlargeplane(int32_t p, int32_t t) {
  logdebug1("enlargeplane %d  %dx%d", p, 4, 4);
  if (p < 0) return;
  if (t < 0) t = 0;
  if (p != planelast) fatalexit("elpl, only for last plane");
  plane &pl = planes[p];
  const int32_t oldw = pl.w, oldh = pl.h;
  pl.w += 4;
  if (pl.w <= 0) fatalexit("plane disapperead");
  pl.h += 4;
  if (pl.h <= 0) fatalexit("plane disappeared");
  setworldsize(pl);
  // From the far corner backwards, so that every source square is read
  // before the shift overwrites it.
  for (int32_t y = pl.y0 + pl.h - 1; y >= pl.y0; y--)
    for (int32_t x = pl.x0 + pl.w - 1; x >= pl.x0; x--) {
      const int32_t sx = x - 2, sy = y - 2;
      const bool inold = sx >= pl.x0 && sx < pl.x0 + oldw && sy >= pl.y0 && sy < pl.y0 + oldh;
      int32_t terr = t, ground = 0;
      int16_t temp;
      if (inold) {
        const square &src = squares[sx][sy];
        if (src.terrain >= 0) terr = src.terrain;
        ground = src.ground;
        temp = src.temp;
      } else {
        temp = bordertemp(x, y);
      }
      square &sq = squares[x][y];
      if (terr <= terrainlast) sq.terrain = static_cast<int16_t>(terr);
      setsqground(x, y, ground);
      sq.temp = temp;
    }
}

void coordtoplane(int32_t q, int32_t &x, int32_t &y) {
  const int32_t from = getplane(x, y);
  // A plane that is not in use has no squares to arrive on.
  if (q < 0 || q >= MAXPLANES || from < 0 || planes[q].w < 1 || planes[q].h < 1) {
    x = y = -1;
    return;
  }
  const plane &src = planes[from];
  const plane &dst = planes[q];
  // Wrapped into the target's size; a square of a plane always lies at or
  // right of its first column, so the remainder is the wrap.
  int32_t dx = (x - src.x0) % dst.w;
  int32_t dy = (y - src.y0) % dst.h;
  // A smaller target keeps arrivals away from its edges.
  if (dst.w < src.w || dst.h < src.h) {
    dx = dx < 4 ? 4 : std::min(dx, dst.w - 5);
    dy = dy < 4 ? 4 : std::min(dy, dst.h - 5);
  }
  dx = std::clamp(dx, 0, dst.w - 1);
  dy = std::clamp(dy, 0, dst.h - 1);
  x = dst.x0 + dx;
  y = dst.y0 + dy;
}

int32_t gplafx(int32_t p, int32_t a) {
  if (p >= MAXPLANES) fatalexit("gplafx");
  int32_t sum = 0;
  // Units of one template and owner answer alike, and neighbouring units
  // have different owners: one run for each owner (nobody first, the last
  // for any owner out of range).
  abilityrun runs[MAXPLAYERS + 2];
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &un = unittab[u];
    if (un.hp <= 0) continue;
    const bool known = un.owner >= -1 && un.owner < MAXPLAYERS;
    const int32_t w = runability(u, a, FXSUM, runs[known ? un.owner + 1 : MAXPLAYERS + 1]);
    // Only a unit that adds something is asked where it stands; a unit on no
    // plane counts only for the whole world.
    if (w == 0) continue;
    const int32_t up = getplane(un.x, un.y);
    if (p != PLANES_ALL && (up < 0 || !planeincode(p, up))) continue;
    sum += w;
  }
  return sum;
}
