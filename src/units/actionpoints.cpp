#include "units/actionpoints.h"

#include "runtime/log.h"
#include "units/folindex.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"

constexpr int32_t APFAST = 4;
constexpr int32_t APSLOW = 2;
constexpr int32_t APNORMAL = 3;
constexpr int32_t APLEFTLIMIT = 90;  // the cache is a signed byte

int32_t appermonth(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0) return 0;
  const uint64_t w = gmt(unr);
  if (w & MV_FAST) return APFAST;
  return (w & MV_SLOW) ? APSLOW : APNORMAL;
}

int32_t unitapleft(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  return appermonth(unr) - unittab[unr].apused;
}

void gapl(int32_t cnr) { fatalif(cnr >= MAXCOMS, "gapl"); }

int32_t gaplwu(int32_t cnr) {
  fatalif(cnr >= MAXCOMS, "gaplwu");
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0) return 0;
  com &c = comtab[cnr];
  if (c.aplcache != APLNOTCACHED) return c.aplcache;
  int32_t left = unitapleft(c.unr);
  // The army's own list names its members, so that every move, which forgets
  // the cache, is not followed by a walk of the whole unit table.
  for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u)) {
    if (u == c.unr || unittab[u].hp <= 0 || unittab[u].fol != cnr) continue;
    const int32_t l = unitapleft(u);
    if (l < left) left = l;
  }
  if (left < -APLEFTLIMIT) left = -APLEFTLIMIT;
  if (left > APLEFTLIMIT) left = APLEFTLIMIT;
  c.aplcache = static_cast<int8_t>(left);
  return left;
}
