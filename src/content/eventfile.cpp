/*
 * Logs the map path and game turn; an empty path logs nothing.
 */
#include "content/eventfile.h"

#include "content/maploader.h"
#include "runtime/log.h"
#include "turn/gameloop.h"

void runeventfile() {
  if (mapfilepath[0] == 0) return;
  logdebug1("mod: runeventfile: %s (gameturn %d)\n", mapfilepath, gameturn);
}
