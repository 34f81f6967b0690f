#include "magic/rituals.h"

#include "magic/enchant.h"
#include "runtime/log.h"

// rittab itself is generated from gamedata/rituals.txt.
int32_t ritlast = -1;

void initrituals() {
  enchlast = -1;
  ritlast = -1;
  int32_t end = 0;
  while (end < MAXRITUALS && rittab[end].pow != RITEND_POW) end++;
  if (end == MAXRITUALS) fatalexit("no ritual end found");
  ritlast = end - 1;
  logdebug1("initrituals: %d\n", ritlast);
}

int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n) {
  if (rnr < 1 || rnr >= MAXRITUALS) return 0;
  for (const ritualeffect &e : rittab[rnr].fx) {
    if (e.code <= 0) break;
    if (e.code == code && n-- == 0) return e.value;
  }
  return def;
}
