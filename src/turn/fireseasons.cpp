#include "turn/fireseasons.h"

#include "classes/players.h"
#include "turn/gameloop.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/movetype.h"
#include "units/unitstore.h"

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

void temperaturemonth() {}
