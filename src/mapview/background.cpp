/*
 * Fills the nebula and light tables from rand, so its seed decides the values, and holds the
 * drawing counters. setbackgroundparams waits for the overlays, draws each layer, then the lights.
 */
#include "mapview/background.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "runtime/log.h"

nebulaparam nebula[NEBULALAYERS];
uint8_t nebulaset = 0;
float bglightcolor[BGLIGHTS][3];
float bglightcurrent[BGLIGHTS][3];
int32_t benchframes = 0;
int32_t benchpartms[DRAWPARTS];
int32_t framecount = 0;

static float frac() { return static_cast<float>(rand()) / 2147483647.0f; }

void emptybgcaches() {
  benchframes = 0;
  framecount = 0;
  memset(benchpartms, 0, sizeof benchpartms);
}

bool loadbgoverlays() {
  // The overlay pictures come with the map view's drawing; there is nothing
  // to wait for until then.
  return true;
}

void randombglights(int /*mode*/) {
  for (auto &c : bglightcolor)
    for (float &v : c) v = 0.4f + 0.6f * frac();
}

void setbackgroundparams() {
  while (!loadbgoverlays()) usleep(1000);
  nebulaset = 1;
  logdebug1("highestneb %d\n", 5);
  for (nebulaparam &n : nebula) {
    n.offx = frac();
    n.offy = frac();
    logdebug1("nebulaoffs %f %f\n", n.offx, n.offy);
    n.v1 = 1.0f + frac();
    n.v2 = 0.3f + 0.4f * frac();
    // Keeps v3 within 0.1 of v2.
    n.v3 = n.v2 + (-0.1f + 0.2f * frac());
  }
  static const float firsts[4] = {0.8f, 0.5f, 0.2f, 0.3f};
  static const float seconds[4] = {0.75f, 0.55f, 0.75f, 0.75f};
  static const float thirds[4] = {0.55f, 0.35f, 0.45f, 0.45f};
  // Replaces the values drawn above for layers 0 to 3, while 4 and 5 keep theirs; layer 0 gets v2
  // from 0.75 to 0.85.
  for (int k = 0; k < 4; k++) {
    nebula[k].v1 = firsts[k];
    nebula[k].v2 = seconds[k] + 0.1f * frac();
    nebula[k].v3 = thirds[k] + 0.1f * frac();
  }
  randombglights(0);
  // Starts the colours in use equal to the chosen ones.
  memcpy(bglightcurrent, bglightcolor, sizeof bglightcurrent);
}
