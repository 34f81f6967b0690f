#include "net/savegame.h"

#include "runtime/fileutil.h"
#include "runtime/log.h"

int load(const char *path, int flag) {
  logdebug1("load '%s' (%d)\n", path, flag);
  if (!fileexists(path)) return 0;
  // Reading saved games arrives with the saved-game format.
  logwarning("'%s': saved games cannot be read by this version.\n", path);
  return 0;
}
