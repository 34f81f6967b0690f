#include "magic/rituals.h"

ritual rittab[MAXRITUALS];
int32_t ritlast = -1;

int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n) {
  if (rnr < 1 || rnr >= MAXRITUALS) return 0;
  for (const ritualeffect &e : rittab[rnr].fx) {
    if (e.code <= 0) break;
    if (e.code == code && n-- == 0) return e.value;
  }
  return def;
}
