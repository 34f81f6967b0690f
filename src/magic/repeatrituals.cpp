#include "magic/repeatrituals.h"

#include "magic/executeritual.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "magic/squareactions.h"
#include "mapview/shownunit.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/vision.h"

static void clearorder(com &c) {
  c.repeat = REPEAT_NONE;
  c.repeatarg = 0;
}

// Casts the commander's repeated ritual while its action points last, up to
// REPEATCASTS times; 1 when the order is kept, 0 when it ends.
static int32_t repeatritual(int32_t cnr, int32_t p) {
  com &c = comtab[cnr];
  const int32_t rnr = c.repeat, power = c.repeatarg, unr = c.unr;
  int32_t result = 0;
  for (int32_t cast = 0; cast < REPEATCASTS; cast++) {
    // Out of action points: the order waits for next month.
    if (unitapleft(unr) < 1) return 1;
    // A ritual no longer allowed or paid for ends the order; a cast that
    // paid takes its action point in the payment.
    if (maycastritual(cnr, rnr) < 1 || maycastritualat(cnr, rnr, RITAT_OWNSQUARE, RITAT_OWNSQUARE, nullptr) < 1 ||
        payritual(p, cnr, rnr, power, 0) < 1) {
      clearorder(c);
      return 0;
    }
    // Nobody picks targets: the effects get a square anywhere on the map.
    int32_t x = -1, y = -1;
    randloc2(-1, RL2_ANY, 0, 0, -1, -1, x, y);
    result = executeritual(unr, rnr, x, y, power, 0);
  }
  // Only the last cast of a full pass decides whether the order goes on.
  if (result <= 0) {
    clearorder(c);
    return 0;
  }
  return 1;
}

int32_t preformrepeatrituals(int32_t p) {
  logdebug1("preformrepeatrituals %d\n", p);
  if (p < 0) return 0;
  const uint8_t shown = batshow;
  batshow = 0;
  // Every cast ends by marking the map view's answers stale; the pass does
  // it once, before the next question or at its end.
  holddrawcache();
  // Every cast ends by looking over the whole map for the caster's side; the
  // squares of a side are found in the owners' grid instead of the squares.
  holdvisionowners();
  int32_t served = 0;
  for (int32_t cnr = 0; cnr <= comlast && cnr < MAXCOMS; cnr++) {
    com &c = comtab[cnr];
    if (c.repeat == REPEAT_NONE) continue;
    const int32_t unr = c.unr;
    if (unr < 0 || unr >= MAXUNITS || unittab[unr].owner != p) continue;
    if (!maystartmove(cnr)) continue;
    if (c.repeat == REPEAT_SLAVEHUNT) {
      if (unitability(unr, FX_SLAVEHUNT, FXBEST, nullptr, 0, nullptr) >= 1) {
        slavehunt(cnr);
        served++;
      } else {
        clearorder(c);
      }
    } else if (c.repeat < 0 || c.repeat > ritlast) {
      // No such order, or a ritual the table does not hold.
      clearorder(c);
    } else {
      served += repeatritual(cnr, p);
    }
  }
  releasevisionowners();
  releasedrawcache();
  batshow = shown;
  return served;
}
