#include "magic/blessings.h"

#include "runtime/log.h"

void gainblessfx(int32_t p, int32_t type, int32_t announce) {
  (void)p;
  (void)announce;
  if (type < 0 || type >= BLESSTYPES) {
    logdebug1("*** no blessfx gained\n");
    return;
  }
  logdebug1("no legal blessfx found\n");
}
