#include "magic/comaction.h"

#include <algorithm>

#include "classes/players.h"
#include "magic/rituals.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "turn/stars.h"
#include "units/afflictions.h"
#include "units/followers.h"
#include "units/limits.h"
#include "units/names.h"
#include "units/unitstore.h"

int32_t actingunit(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr >= MAXUNITS) return -1;
  const unit &u = unittab[unr];
  if (u.hp <= 0 || u.owner < 0 || u.owner >= MAXPLAYERS) return -1;
  return unr;
}

void chargeap(int32_t unr, int32_t points) {
  if (unr < 0 || unr >= MAXUNITS) return;
  unit &u = unittab[unr];
  const int16_t was = u.apused;
  u.apused = static_cast<int16_t>(std::clamp(u.apused + points, 0, int32_t{INT16_MAX}));
  // The army's points left, kept for its commander, change with the unit's.
  if (u.apused != was) resetunitfollowercount(unr);
}

void payresource(int32_t player, int32_t kind, int32_t amount) {
  if (player < 0 || player >= MAXPLAYERS || kind < 0 || kind >= STOCKKINDS) return;
  int32_t &stock = playertab[player].res[kind];
  stock = std::max(stock - amount, 0);
}

// A ritual draws on tainted magic when its cost list holds anything before
// its end: a kind or an amount that is not 0.
static int32_t taintedritual(int32_t rnr) {
  if (rnr < 0) return 1;
  if (rnr >= MAXRITUALS) return 0;
  const int32_t *c = &rittab[rnr].cost[0][0];
  for (int32_t k = 0; k < RITUALCOSTS * 2 && c[k] >= 0; k++)
    if (c[k] != 0) return 1;
  return 0;
}

void horrormark(int32_t cnr, int32_t rnr) {
  if (cnr < 0 || cnr >= MAXCOMS || comtab[cnr].unr < 0 || comtab[cnr].unr >= MAXUNITS) return;
  const int32_t unr = comtab[cnr].unr;
  if (taintleft >= 1) {
    const int32_t tainted = taintedritual(rnr);
    logdebug1("performed tainted ritual (taint %d)\n", tainted);
    // The draw is made whether the ritual is tainted or not.
    if (rnd(100) < HORRORMARK_CHANCE && tainted) {
      addaffliction(unr, UST_HORRORMARK);
      if (batshow)
        showmsg(HORRORPOPUP_MS,
                "%s felt the prescence of something terrible watching him as he finished the ritual.", comname(cnr));
    }
  }
  resetfollowercount(cnr);
  sendriches2server(unittab[unr].owner);
}
