#include "magic/ritualbyname.h"

#include "magic/executeritual.h"
#include "magic/rituals.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/unitstore.h"

int32_t (*executeritualhook)(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power, int32_t payafter) =
    executeritual;

int32_t castritualbyname(int32_t unr, const char *name) {
  if (unr < 0 || unr >= MAXUNITS || name == nullptr) return 0;
  const int32_t rnr = nthritualbyname(name, 0);
  // Without the casting rules a known name casts as little as an unknown one.
  if (rnr < 1 || executeritualhook == nullptr) {
    logdebug1("castritualbyname %d: no ritual %s\n", unr, name);
    return 0;
  }
  // A ritual cast while the world is made shows no battle it may cause.
  const uint8_t shown = batshow;
  batshow = 0;
  const int32_t result = executeritualhook(unr, rnr, unittab[unr].x, unittab[unr].y, RITBYNAMEPOWER, 0);
  batshow = shown;
  return result;
}
