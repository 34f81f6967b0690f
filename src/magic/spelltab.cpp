/*
 * Name and count lookups that scan the spell table linearly, stopping at the SPELLEND marker or at
 * MAXSPELLS, whichever comes first.
 */
#include "magic/spelltab.h"

#include <strings.h>

int32_t spellbyname(const char *name) {
  if (!name) return -1;
  for (int32_t s = 0; s < MAXSPELLS && spelltab[s].path != SPELLEND; s++)
    if (strcasecmp(spelltab[s].name, name) == 0) return s;
  return -1;
}

const char *pathname(int32_t path) { return path >= 0 && path < SPELLPATHNAMES ? pathnames[path] : pathnames[0]; }

int32_t spellcount() {
  int32_t s = 0;
  while (s < MAXSPELLS && spelltab[s].path != SPELLEND) s++;
  return s;
}
