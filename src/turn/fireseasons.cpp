#include "turn/fireseasons.h"

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/gameloop.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/planes.h"

void firemonth() {}

void clearturnflags() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) playertab[p].pflags &= ~PFLAG_TURNSTARTED;
}

void recoveractionpoints() {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &un = unittab[u];
    if (un.hp <= 0) continue;
    int16_t r = 0;
    if (un.mnr >= 0) {
      const uint64_t mt = gmt(u);
      r = (mt & MV_FAST) ? APRECOVERY_FAST : (mt & MV_SLOW) ? APRECOVERY_SLOW : APRECOVERY;
    }
    un.apused = static_cast<int16_t>(un.apused > r ? un.apused - r : 0);
    resetunitfollowercount(u);
  }
}

void seasonmonth() {}

// Winter leaves some spots of the main world mild.
static void mildspots() {
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t spots = pl.w * pl.h / MILDSPOT_AREA + 1;
  for (int32_t k = 0; k < spots; k++) {
    int32_t x, y;
    randloc(PLANE_VELTMARK, TREQ_ANYWHERE, x, y);
    if (x < 1) continue;
    const int32_t r = 1 + rnd(2);
    for (int32_t i = x - r; i <= x + r; i++)
      for (int32_t j = y - r; j <= y + r; j++) {
        if (getplane(i, j) != PLANE_VELTMARK) continue;
        int16_t &m = squares[i][j].tempmod;
        if (m <= MILDSPOT_MAXBEFORE) m = MILDSPOT_TEMP;
      }
  }
}

void temperaturemonth() {
  if (gameturn > 0) {
    if (season == SEASON_WINTER && seasonleft == 3) mildspots();
    tempchange();
  }
  // Snow lies on the planes left of the Void plane. Only the ground changes,
  // so the sites that warm or chill the squares are read once for all.
  const int32_t w = planelast >= PLANE_VOID ? planes[PLANE_VOID].x0 : scanwidth;
  holdtempsites();
  adjustforsnow(0, 0, w, worldh);
  releasetempsites();
}
