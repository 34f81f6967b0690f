#include "classes/classdata.h"

// Record 0 is "no class"; the record whose home terrain is -1 ends the table.
// The playable classes are added with the class rules.
classdef classtab[MAXCLASSES] = {
    {"No class", 0, {}, ""},
    {"", -1, {}, ""},
};
classdef classorig[MAXCLASSES];
recruitrec recruittab[MAXCLASSES][MAXRECRUITS];
int32_t classlast = 0;

// Player colours: the 24 player slots first, then the fixed owners.
float pcolortab[32][3] = {
    {0.85f, 0.10f, 0.10f}, {0.10f, 0.30f, 0.90f}, {0.10f, 0.70f, 0.15f}, {0.95f, 0.85f, 0.10f},
    {0.60f, 0.15f, 0.75f}, {0.95f, 0.50f, 0.05f}, {0.10f, 0.75f, 0.80f}, {0.95f, 0.45f, 0.70f},
    {0.55f, 0.35f, 0.15f}, {0.95f, 0.95f, 0.95f}, {0.25f, 0.25f, 0.25f}, {0.50f, 0.80f, 0.30f},
    {0.40f, 0.10f, 0.10f}, {0.10f, 0.15f, 0.45f}, {0.05f, 0.40f, 0.20f}, {0.70f, 0.65f, 0.30f},
    {0.75f, 0.55f, 0.90f}, {0.95f, 0.70f, 0.45f}, {0.45f, 0.90f, 0.85f}, {0.60f, 0.30f, 0.45f},
    {0.75f, 0.75f, 0.55f}, {0.55f, 0.55f, 0.65f}, {0.80f, 0.95f, 0.50f}, {0.30f, 0.50f, 0.60f},
    {0.60f, 0.60f, 0.60f}, {0.70f, 0.20f, 0.60f}, {0.20f, 0.05f, 0.25f}, {0.35f, 0.40f, 0.45f},
    {0.90f, 0.25f, 0.00f}, {0.95f, 0.95f, 0.70f}, {0.80f, 0.70f, 0.10f}, {0.45f, 0.35f, 0.25f},
};

void countclasses() {
  classlast = 0;
  for (int k = 1; k < MAXCLASSES && classtab[k].hometerr != -1; k++) classlast = k;
}

int getclassfx(int cl, int key, int n) {
  if (cl < 0 || cl >= MAXCLASSES) return 0;
  for (const auto &fx : classtab[cl].classfx) {
    if (fx[0] == key && n-- == 0) return fx[1];
  }
  return 0;
}
