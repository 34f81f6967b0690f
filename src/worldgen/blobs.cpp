#include "worldgen/blobs.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// After these steps a walk starts again from the centre.
static bool restartstep(int32_t step) {
  return step == 10 || step == 20 || step == 40 || step == 70 || step == 110 || step == 160;
}

// Dry land that the blob may paint: not already its terrain, not Void, no
// water of any kind, and no site that must stay.
static bool blobroom(int32_t x, int32_t y, int32_t ta, int32_t tb) {
  const int32_t t = squares[x][y].terrain;
  return t != ta && t != tb && t != TERR_VOID && issea(x, y) == 0 && !terrainhas(t, TSPEC_WATER) &&
         !(squares[x][y].spec & SQ_FLOODED) && !terrainhas(t, TSPEC_NOSTART);
}

// One step of the walk: in a random direction, or pulled by the chances.
static void blobstep(int32_t hc, int32_t vc, int32_t &px, int32_t &py) {
  if (hc == SPECBLOB_RANDOMWALK) {
    const bool alongx = rnd(100) < 50;
    const int32_t d = rnd(3) - 1;
    if (alongx) px += d;
    else py += d;
    return;
  }
  if (rnd(100) < hc) px += rnd(3) - 1;
  if (rnd(100) < vc) py += rnd(3) - 1;
}

void specblob(int32_t x, int32_t y, int32_t hc, int32_t vc, int32_t count, int32_t ta, int32_t tb, uint32_t flags,
              int32_t hotonly) {
  if (x < 0 || y < 0 || count < 1 || worldw < 1 || worldh < 1) return;
  for (int32_t n = 0; n < count; n++) {
    int32_t px = x, py = y;
    for (int32_t step = 1;; step++) {
      blobstep(hc, vc, px, py);
      px = std::clamp(px, 0, worldw - 1);
      py = std::clamp(py, 0, worldh - 1);
      if (blobroom(px, py, ta, tb)) break;
      if (step >= SPECBLOB_MAXSTEPS) {
        logdebug1("specblob %d x %d,%d failed\n", count, x, y);
        return;
      }
      if (restartstep(step)) {
        px = x;
        py = y;
      }
    }
    if (hotonly && squares[px][py].temp <= 49) continue;
    const int32_t t = rnd(2) ? tb : ta;
    if (t <= terrainlast) squares[px][py].terrain = static_cast<int16_t>(t);
    squares[px][py].spec |= flags;
    initcorpses(px, py);
    initgems(px, py);
  }
}

// The rectangle a blob's walks stay in: the plane of the centre, or the map
// when no plane holds it.
struct blobbounds {
  int32_t x0, y0, x1, y1;
  void clamp(int32_t &x, int32_t &y) const {
    x = std::clamp(x, x0, x1);
    y = std::clamp(y, y0, y1);
  }
};

static blobbounds boundsaround(int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  if (p < 0) return {0, 0, worldw - 1, worldh - 1};
  const plane &pl = planes[p];
  return {pl.x0, pl.y0, pl.x0 + pl.w - 1, pl.y0 + pl.h - 1};
}

void terrblob(int32_t t, int32_t x, int32_t y, int32_t size, int32_t on, int32_t maxdist) {
  if (worldw < 1 || worldh < 1) return;
  // The blob stays on the plane of its centre, moved onto it if need be.
  const blobbounds b = boundsaround(x, y);
  int32_t cx = x, cy = y;
  b.clamp(cx, cy);
  const bool verbose = maxdist <= TERRBLOB_VERBOSEDIST;
  if (verbose) logdebug2("terrblob %d on %d, loc %s, maxdist %d, size %d", t, on, sqname(cx, cy), maxdist, size);
  // Each square walks from the centre until it stands on the terrain to
  // cover, or gives up.
  int32_t put = 0;
  for (int32_t n = 0; n < size; n++) {
    int32_t px = cx, py = cy;
    for (int32_t step = 1; sqterrain(px, py) != on; step++) {
      if (verbose) logdebug2("terrblob bad try at %s (%d/%d)", sqname(px, py), step, TERRBLOB_STEPS + 1);
      if (step > TERRBLOB_STEPS) break;
      const int32_t dir = (rnddraw() & 1) ? 1 : -1;
      if ((rnddraw() & 1) == 0) px += dir;
      else py += dir;
      if (std::abs(px - cx) > maxdist) px = cx;
      if (std::abs(py - cy) > maxdist) py = cy;
      b.clamp(px, py);
    }
    if (sqterrain(px, py) != on || !onmap(px, py) || !validterrain(t)) continue;
    squares[px][py].terrain = static_cast<int16_t>(t);
    put++;
    if (verbose) logdebug2("terrblob put %d on %s (%d/%d)", t, sqname(px, py), put, size);
  }
}
