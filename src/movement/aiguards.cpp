#include "movement/aiguards.h"

#include "movement/aiturn.h"
#include "movement/stepsafety.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/followers.h"
#include "units/names.h"
#include "units/unitstore.h"

static constexpr int32_t FX_MIRROR = fxid("mirror");

static int32_t unitvalue(int32_t u, int32_t id) { return unitability(u, id, FXSUM, nullptr, 0, nullptr); }

int32_t isguardunit(int32_t u) {
  if (u < 0 || u >= MAXUNITS || unitcom(u) >= 0) return 0;
  if (!hasrangeatleast(u, RANGEDREACH, 1)) return 0;
  if (unitvalue(u, FX_MIRROR) > 0 || (unittab[u].flags & UST_SHIPCREW)) return 0;
  // A unit that needs a leader with a magic of its own stays with that leader.
  if (unitvalue(u, FX_AIREQ1) > 0 || unitvalue(u, FX_AIREQ2) > 0) return 0;
  return unitvalue(u, FX_AIREQ3) < 1 ? 1 : 0;
}

void leavearmy(int32_t u) {
  resetunitfollowercount(u);
  setunitfol(u, FOL_NONE);
}

static bool guardcandidate(int32_t u, int32_t p, int32_t x, int32_t y) {
  const unit &s = unittab[u];
  if (s.owner != p || s.hp <= 0) return false;
  if (x != -1 && (s.x != x || s.y != y)) return false;
  return unitcom(u) < 0;
}

void createaiguard(int32_t p, int32_t x, int32_t y, int32_t n) {
  if (n < 1) return;
  int32_t left = n;
  for (int32_t u = unitlast; u >= 0; u--) {
    if (!guardcandidate(u, p, x, y) || !isguardunit(u)) continue;
    unittab[u].flags |= UST_AIGUARD;
    leavearmy(u);
    logdebug1("createaiguard: %s\n", unitname(u));
    if (--left == 0) return;
  }
  // Too few units fit to guard: any will do, and a unit marked above may be
  // met and counted again.
  for (int32_t u = unitlast; u >= 0; u--) {
    if (!guardcandidate(u, p, x, y)) continue;
    unittab[u].flags = (unittab[u].flags | UST_AIGUARD) & ~UST_SHIPCREW;
    leavearmy(u);
    logdebug1("createaiguard (bad): %s\n", unitname(u));
    if (--left == 0) return;
  }
}
