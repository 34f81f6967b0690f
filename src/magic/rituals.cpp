/*
 * Keeps the ritual table as one run of records closed by an end record, with ritlast as the number
 * just before it. initrituals finds that end in the built-in data, and blankmodrituals and
 * newritual move it up as mods add rituals. The other functions search or change records by
 * number.
 */
#include "magic/rituals.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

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

// The record after the last ritual, which every scan stops at.
static void makeendrecord(int32_t rnr) {
  ritual &r = rittab[rnr];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "end");
  r.pow = RITEND_POW;
  r.level = RITEND_POW;
  r.cost[0][0] = -1;
  r.terr = -1;
}

void blankmodrituals() {
  if (ritlast >= RITBLANKLAST) return;
  // This also wipes the old end record: with ritlast at 600, records 601 to 749 are zeroed and the
  // end moves to 750, which newritual fills first.
  for (int32_t r = ritlast < 0 ? 1 : ritlast + 1; r <= RITBLANKLAST; r++) memset(&rittab[r], 0, sizeof rittab[r]);
  ritlast = RITBLANKLAST;
  makeendrecord(ritlast + 1);
}

int32_t newritual(const char *name) {
  if (ritlast >= RITLASTMAX) return -1;
  ritlast++;
  // The old end record becomes the new ritual, so the end moves up one; the limit above keeps it
  // within index 2999.
  makeendrecord(ritlast + 1);
  ritual &r = rittab[ritlast];
  memset(&r, 0, sizeof r);
  snprintf(r.name, RITUALNAME_SIZE, "%s", name);
  r.level = 1;
  r.cost[0][0] = -1;
  r.terr = -1;
  logdebug1("newritual: %d %s\n", ritlast, r.name);
  return ritlast;
}

int32_t nthritualbyname(const char *name, int32_t n) {
  // Blank records have no name to match.
  for (int32_t r = 0; r <= ritlast && r < MAXRITUALS; r++)
    if (rittab[r].name[0] != 0 && strcasecmp(rittab[r].name, name) == 0 && n-- == 0) return r;
  return -1;
}

void addritualstr(int32_t rnr, const char *text) {
  if (rnr < 0 || rnr >= MAXRITUALS) return;
  auto &strings = rittab[rnr].strings;
  for (int k = 0; k < RITUALSTRINGS; k++) {
    if (strings[k][0] != 0) continue;
    snprintf(strings[k], RITUALSTRING_SIZE, "%s", text);
    if (k + 1 < RITUALSTRINGS) strings[k + 1][0] = 0;
    return;
  }
}

int64_t getritualfx(int32_t rnr, int32_t code, int64_t def, int32_t n) {
  if (rnr < 1 || rnr >= MAXRITUALS) return 0;
  for (const ritualeffect &e : rittab[rnr].fx) {
    if (e.code <= 0) break;
    // n drops only on a matching code, so n = 1 passes the first match and returns the second.
    if (e.code == code && n-- == 0) return e.value;
  }
  return def;
}
