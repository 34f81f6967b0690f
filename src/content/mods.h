// Mods: discovery of mod files, their table and their application.
#pragma once
#include <cstdint>

constexpr int MAXMODS = 500;
constexpr int MODDIR_SIZE = 2500;
constexpr int MODVARS = 10000;

struct modrec {
  char name[256];          // file name without ".v5m"
  char dir[MODDIR_SIZE];   // the folder that holds it
  int16_t enabled;
  int16_t priority;        // default 5
};

extern modrec modtab[MAXMODS];
extern int32_t modlast;  // highest index in use, -1 none
extern int32_t modvars[MODVARS];
extern uint8_t moderrorstolog;  // report mod errors in the log, not in a box

// Hands the configuration file the mod table, whose enabled mods it keeps.
void installmodlist();

// Keeps byte copies of the tables that mods change, taken before any mod is
// parsed.
void takepristinecopies();
// Puts the tables back as they were before any mod ran and forgets every
// translation.
void resetmods();

// Adds every ".v5m" file of a folder to the mod table.
void findamod(const char *dir);
void parsemod(int modnr, int level);
void runenabledmods(int level);
