/*
 * Looks up class parameters and names in classtab. Both searches stop at classlast, which
 * countclasses takes from the end record.
 */
#include "classes/classdata.h"

#include <cstring>

// classtab, recruittab, speclocrecs and pcolortab are generated from gamedata/.
classdef classorig[MAXCLASSES];
int32_t classlast = 0;

void countclasses() {
  classlast = 0;
  for (int k = 1; k < MAXCLASSES && classtab[k].hometerr != CLASSEND_HOMETERR; k++) classlast = k;
}

int32_t getclassfx(int32_t cl, int32_t key, int32_t n) {
  if (cl < 0 || cl > classlast || cl >= MAXCLASSES) return 0;
  for (const auto &fx : classtab[cl].fx) {
    if (fx[0] == 0) break;
    // n drops only on a matching key: with pairs (200, 5), (200, 7), n = 1 passes the first and
    // returns 7.
    if (fx[0] == key && n-- == 0) return fx[1];
  }
  return 0;
}

int32_t classbyname(const char *name) {
  if (!name) return -1;
  for (int32_t cl = 0; cl <= classlast && cl < MAXCLASSES; cl++)
    if (strcmp(classtab[cl].name, name) == 0) return cl;
  return -1;
}
