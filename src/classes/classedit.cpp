/*
 * Edits classtab in place, keeping its lists readable for code that stops at the first key 0 or
 * empty name. Each append therefore ends the list again behind the new entry, and a removal leaves
 * a marker instead of a gap.
 */
#include "classes/classedit.h"

#include <cstdio>
#include <cstring>

#include "classes/classdata.h"

static bool editable(int32_t cl) { return cl >= 0 && cl <= classlast && cl < MAXCLASSES; }

void setclassfx(int32_t cl, int32_t key, int32_t value) {
  if (!editable(cl)) return;
  auto &fx = classtab[cl].fx;
  // The first fitting pair wins, even when the key stands further back: with (201, 0), (200, 5),
  // setting 200 to 9 fills the first pair.
  for (int32_t k = 0; k < CLASSFX; k++) {
    if (fx[k][0] == 0) {
      fx[k][0] = key;
      fx[k][1] = value;
      if (k + 1 < CLASSFX) fx[k + 1][0] = 0;
      return;
    }
    // A pair whose value is 0 does nothing, so the next key set takes it over.
    if (fx[k][0] == key || fx[k][1] == 0 || fx[k][0] == -1) {
      fx[k][0] = key;
      fx[k][1] = value;
      return;
    }
  }
}

void clearstdtroops(int32_t cl) {
  if (!editable(cl)) return;
  for (auto &pair : classtab[cl].fx) {
    if (pair[0] == 0) return;
    if (pair[0] == CLASSFX_STANDARDTROOPS) {
      // Key 0 here would end the list and hide the pairs behind it.
      pair[0] = -1;
      pair[1] = 0;
      return;
    }
  }
}

void addclassstartunit(int32_t cl, const char *name, int32_t count) {
  if (!editable(cl) || !name || count == 0) return;
  auto &lines = classtab[cl].startunits;
  for (int32_t k = 0; k < CLASSSTARTUNITS; k++) {
    if (lines[k][0] != 0) continue;
    if (count == -1) snprintf(lines[k], CLASSSTARTUNIT_SIZE, "%s", name);
    else snprintf(lines[k], CLASSSTARTUNIT_SIZE, "%d %s", count, name);
    if (k + 1 < CLASSSTARTUNITS) lines[k + 1][0] = 0;
    return;
  }
}

int32_t newclass() {
  if (classlast >= MAXCLASSES - 1) return -1;
  // Right after countclasses this slot holds the end record, whose hometerr is overwritten below;
  // classlast then marks the end.
  const int32_t cl = ++classlast;
  classdef &c = classtab[cl];
  snprintf(c.name, CLASSNAME_SIZE, "%s", "newclass");
  snprintf(c.maincom, CLASSMAINCOM_SIZE, "%s", "Spearman");
  c.hometerr = NEWCLASS_HOMETERR;
  c.startterr[0] = -1;
  c.startunits[0][0] = 0;
  // The first pair is a removed one and the list ends behind it.
  c.fx[0][0] = -1;
  c.fx[0][1] = 0;
  c.fx[1][0] = 0;
  // Zeroed names make the recruitment list empty.
  memset(recruittab[cl], 0, sizeof recruittab[cl]);
  return cl;
}
