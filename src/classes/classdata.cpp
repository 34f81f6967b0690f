#include "classes/classdata.h"

// classtab, recruittab and pcolortab are generated from gamedata/.
classdef classorig[MAXCLASSES];
int32_t classlast = 0;

void countclasses() {
  classlast = 0;
  for (int k = 1; k < MAXCLASSES && classtab[k].hometerr != CLASSEND_HOMETERR; k++) classlast = k;
}

int getclassfx(int cl, int key, int n) {
  if (cl < 0 || cl >= MAXCLASSES) return 0;
  for (const auto &fx : classtab[cl].classfx) {
    if (fx[0] == 0) break;
    if (fx[0] == key && n-- == 0) return fx[1];
  }
  return 0;
}
