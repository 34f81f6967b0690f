#include "units/followers.h"

#include "runtime/log.h"
#include "units/unitstore.h"

int32_t fcc[MAXCOMS];

static void forgetcom(int32_t cnr) {
  fcc[cnr] = -1;
  comtab[cnr].aplcache = APLNOTCACHED;
}

void resetfollowercount(int32_t cnr) {
  if (cnr < 0) {
    for (int32_t c = 0; c < MAXCOMS; c++) forgetcom(c);
    return;
  }
  fatalif(cnr >= MAXCOMS, "fcc: bad cnr");
  forgetcom(cnr);
  // A sub-commander is counted in its leader's army.
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u >= MAXUNITS) return;
  const int32_t leader = unittab[u].fol;
  if (leader < 0) return;
  fatalif(leader >= MAXCOMS, "fcc: bad f");
  forgetcom(leader);
}
