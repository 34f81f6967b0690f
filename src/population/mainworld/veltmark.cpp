#include "population/mainworld/veltmark.h"

#include <algorithm>

#include "classes/players.h"
#include "population/mainworld/sites.h"
#include "population/popengine.h"
#include "population/poptables.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "units/checker.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

static bool inworld(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < worldw && y < worldh && x < MAPW && y < MAPH;
}

void popveltmarksquare(int32_t x, int32_t y) {
  if (!inworld(x, y)) return;
  const square &sq = squares[x][y];
  if (sq.spec & SQ_STARTAREA) return;
  if (sq.owner >= 0 && sq.owner != PL_INDEPENDENTS) return;
  if (squnits[x][y] != 0) return;
  if (sq.terrain < 0 || sq.terrain > POPMAXTERRAIN) return;
  if (popsitecase(x, y, sq.terrain)) return;
  const int32_t table = popterraintable(sq.terrain);
  if (table >= 0) popruntable(table, x, y, 0);
}

// Plane 0's width x height, each clipped to the square table, so that a map
// file's bad rectangle cannot ask for more groups than the table has room for.
static int64_t mainarea() {
  const plane &pl = planes[PLANE_VELTMARK];
  return int64_t{std::clamp(pl.w, 0, MAPW)} * std::clamp(pl.h, 0, MAPH);
}

void popwanderers() {
  const int32_t table = poptablenamed("wandering");
  fatalif(table < 0, "pv, no table wandering");
  // The area is read again before every attempt.
  for (int64_t i = 0; i < mainarea() / WANDERAREA; i++) {
    int32_t x = -1, y = -1;
    randloc2(PLANE_VELTMARK, RL2_DRYLAND, 1, 0, -1, -1, x, y);
    const int32_t s = rolldiceopen(8 * mapsetup.indepstrength, 1);
    if (!inworld(x, y)) continue;
    setholdit(x, y, 0);
    // The ice and fire rows only come up where the square's climate fits.
    const int16_t temp = squares[x][y].temp;
    int32_t v = rnd(WANDERROWS);
    while ((v == WANDERCOLD && temp >= 1) || (v == WANDERHOT && temp < HOTTEMP)) v = rnd(WANDERROWS);
    poprunrow(table, v, x, y, s);
  }
}

void populateveltmark() {
  logdebug1("populateveltmark\n");
  bc("pe", debuglevel);
  setpopwildfactor(getsocietyfx(mapsetup.society, SOCFX_INDEPENDENTS));
  // Rows outer, columns inner; only the part of the rectangle that lies on
  // the square table is visited.
  const plane &pl = planes[PLANE_VELTMARK];
  const int64_t y0 = std::max<int64_t>(pl.y0, 0), y1 = std::min<int64_t>(int64_t{pl.y0} + pl.h, MAPH);
  const int64_t x0 = std::max<int64_t>(pl.x0, 0), x1 = std::min<int64_t>(int64_t{pl.x0} + pl.w, MAPW);
  for (int64_t y = y0; y < y1; y++)
    for (int64_t x = x0; x < x1; x++) popveltmarksquare(static_cast<int32_t>(x), static_cast<int32_t>(y));
  popwanderers();
  bc("pe2", debuglevel);
}
