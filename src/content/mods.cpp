#include "content/mods.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "battle/weapon.h"
#include "classes/classdata.h"
#include "classes/recruitedit.h"
#include "magic/rituals.h"
#include "runtime/config.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/translate.h"
#include "units/montab.h"
#include "world/terrain.h"

modrec modtab[MAXMODS];
int32_t modlast = -1;

static_assert(MAXMODS == CONFIGMODS && sizeof modtab[0].name == CONFIGMODNAME_SIZE,
              "the configuration file keeps every mod of the table by its whole name");

void installmodlist() {
  configmods.count = [] { return modlast + 1; };
  configmods.name = [](int32_t k) -> const char * { return modtab[k].name; };
  configmods.enabled = [](int32_t k) { return modtab[k].enabled != 0; };
  configmods.enable = [](int32_t k) { modtab[k].enabled = 1; };
}

int32_t modvars[MODVARS];
uint8_t moderrorstolog = 0;

struct pristinecopy {
  void *table;
  size_t size;
  void *copy;
};
static pristinecopy pristine[] = {
    {pcolortab, sizeof pcolortab, nullptr}, {montab, sizeof montab, nullptr},
    {classtab, sizeof classtab, nullptr},   {recruittab, sizeof recruittab, nullptr},
    {weapontab, sizeof weapontab, nullptr}, {rittab, sizeof rittab, nullptr},
    {terraintab, sizeof terraintab, nullptr},
};

void takepristinecopies() {
  for (pristinecopy &p : pristine) {
    if (!p.copy) p.copy = mymalloc(static_cast<int64_t>(p.size));
    memcpy(p.copy, p.table, p.size);
  }
  memset(modvars, 0, sizeof modvars);
}

// Copies back only the pages of a table that differ from its pristine copy.
// The compiled-in tables start as the program file's own pages, and writing
// one makes the system copy it; a table that nothing changed (nearly all of
// them, nearly always) then costs a compare and no copy at all.
static void restorechanged(const pristinecopy &p) {
  constexpr size_t PAGE = 4096;
  auto *to = static_cast<uint8_t *>(p.table);
  const auto *from = static_cast<const uint8_t *>(p.copy);
  for (size_t at = 0; at < p.size; at += PAGE) {
    const size_t n = p.size - at < PAGE ? p.size - at : PAGE;
    if (memcmp(to + at, from + at, n) != 0) memcpy(to + at, from + at, n);
  }
}

void resetmods() {
  for (const pristinecopy &p : pristine)
    if (p.copy) restorechanged(p);
  // The classes that mods added are gone with the restored table.
  countclasses();
  forgetmodrecords();
  cleartranslations();
}

void findamod(const char *dir) {
  logdebug1("findamod: '%s'\n", dir);
  DIR *d = opendir(dir);
  if (!d) {
    logdebug1("Failed to open a mod's directory '%s'\n", dir);
    return;
  }
  while (dirent *e = readdir(d)) {
    if (modlast >= MAXMODS - 1) break;
    const char *dot = strrchr(e->d_name, '.');
    if (!dot || strcmp(dot, ".v5m") != 0) continue;
    // A file of the bare extension would be a mod without a name, and the
    // configuration file ends its list of enabled mods with an empty name.
    if (dot == e->d_name) continue;
    modrec &m = modtab[++modlast];
    int namelen = static_cast<int>(dot - e->d_name);
    if (namelen > static_cast<int>(sizeof m.name) - 1) namelen = sizeof m.name - 1;
    memcpy(m.name, e->d_name, namelen);
    m.name[namelen] = 0;
    snprintf(m.dir, sizeof m.dir, "%s", dir);
    m.priority = 5;
    logdebug1("found mod %d = %s\n", modlast, m.name);
  }
  closedir(d);
}

void parsemod(int modnr, int level) {
  // The mod language arrives with the mod system; a mod is only named here.
  if (modnr < 0 || modnr > modlast) return;
  logdebug2("parsemod %d '%s' level %d\n", modnr, modtab[modnr].name, level);
}

void runenabledmods(int level) {
  // Priority order: lower numbers first, table order within a priority.
  for (int prio = 0; prio <= 10; prio++)
    for (int k = 0; k <= modlast; k++)
      if (modtab[k].enabled && modtab[k].priority == prio) parsemod(k, level);
  // Limiters are judged once every mod has run: a later mod may add the
  // monster one of them names.
  checkmodlimiters(nullptr);
}
