#include "worldgen/blobs.h"

#include <algorithm>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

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
