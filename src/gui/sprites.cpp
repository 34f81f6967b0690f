/*
 * Loads sprite files on demand into a table indexed by file number. initsprfiles empties the table
 * and sets the folder, then CacheTRSFile fills one entry per call; the entry owns its buffer until
 * the next initsprfiles frees it.
 */
#include "gui/sprites.h"

#include <cstdio>

#include "runtime/fileutil.h"
#include "runtime/mem.h"

// The position is the file number: item.trs stands third and SPRFILE_ITEM is 2, so reordering
// breaks the constants.
const char *const sprfilenames[SPRFILES] = {
    "guistuff.trs", "mapstuff.trs", "item.trs",    "blast.trs",  "tree.trs",    "build.trs",   "ship.trs",
    "debris.trs",   "flag.trs",     "bullets.trs", "res.trs",    "army.trs",    "army2.trs",   "army3.trs",
    "army4.trs",    "army5.trs",    "army6.trs",   "army7.trs",  "army8.trs",   "army9.trs",   "army10.trs",
    "army11.trs",   "army12.trs",   "army13.trs",  "army14.trs", "army15.trs",  "mineral.trs", "misc.trs",
    "misc2.trs",    "unit1.trs",    "trade1.trs",  "weapon.trs", "terrain.trs", "monster.trs", "ground.trs",
    "walls.trs",    "sites.trs",    "rituals.trs"};

uint8_t *sprfile[SPRFILES];
int64_t sprfilelen[SPRFILES];
char sprdatapath[2500];

void initsprfiles(const char *datapath) {
  for (int k = 0; k < SPRFILES; k++) {
    if (sprfile[k]) myfree(sprfile[k]);
    sprfile[k] = nullptr;
    sprfilelen[k] = 0;
  }
  snprintf(sprdatapath, sizeof sprdatapath, "%s", datapath);
}

void CacheTRSFile(int file) {
  // Nothing records a failed load, so a missing file is looked for again on each call.
  if (file < 0 || file >= SPRFILES || sprfile[file]) return;
  char path[FILEPATH_SIZE];
  snprintf(path, sizeof path, "%s/%s", sprdatapath, sprfilenames[file]);
  if (filesizef(path) <= 0) return;
  sprfile[file] = static_cast<uint8_t *>(myloadmalloc(path));
  sprfilelen[file] = loadedlen;
}
