#include "content/descriptions.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "magic/rituals.h"
#include "units/montab.h"

static bool isend(const char *entry) { return entry == nullptr || strcasecmp(entry, ":end") == 0; }

// The text the key names: the first entry after the key that is not a key itself.
static int32_t findkey(const char *key) {
  for (int32_t i = 0; i < MAXDESCR && !isend(descrtab[i]); i++) {
    if (descrtab[i][0] != ':' || strcasecmp(descrtab[i] + 1, key) != 0) continue;
    for (int32_t t = i + 1; t < MAXDESCR && !isend(descrtab[t]); t++)
      if (descrtab[t][0] != ':') return t;
    return 0;
  }
  return 0;
}

int32_t descrkey(const char *key) { return key ? findkey(key) : 0; }

int32_t descrindex2(const char *kind, const char *name) {
  char key[DESCRKEY_SIZE];
  snprintf(key, sizeof key, "%s %s", kind, name);
  return findkey(key);
}

int32_t findmondescr(int32_t mnr) {
  char key[DESCRKEY_SIZE];
  snprintf(key, sizeof key, "mon%d", mnr);
  int32_t d = findkey(key);
  if (d || mnr < 0 || mnr >= MAXMONSTERS) return d;
  const char *name = montab[mnr].name;
  if ((d = descrindex2("mon", name))) return d;
  // Templates sharing a name are told apart by how many of them come just before.
  int32_t before = 0;
  while (before < mnr && strcmp(montab[mnr - before - 1].name, name) == 0) before++;
  snprintf(key, sizeof key, "+%d %s", before, name);
  if ((d = findkey(key))) return d;
  return findkey(name);
}

int32_t findritdescr(int32_t rnr) {
  if (rnr < 0 || rnr >= MAXRITUALS) return 0;
  char key[DESCRKEY_SIZE];
  snprintf(key, sizeof key, "rit%d %s", rittab[rnr].pow, rittab[rnr].name);
  const int32_t d = findkey(key);
  return d ? d : descrindex2("rit", rittab[rnr].name);
}
