#include "net/netsync.h"

#include "runtime/log.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

int32_t alterterrainonserver(int32_t player, int32_t x, int32_t y, int32_t expected, int32_t expected2,
                             int32_t target) {
  if (target < 0 || target >= MAXTERRAINS) {
    logdebug1("*** bad to terr %d\n", target);
    return 0;
  }
  const int32_t t = sqterrain(x, y);
  if (t < 0 || (expected != -1 && t != expected && (expected2 < 0 || t != expected2))) return 0;
  setterrain(x, y, target);
  logdebug1("atos p%d (%d %d)\n", player, x, y);
  return 1;
}

void sendsquarealteration(int32_t, int32_t, int32_t) {}

void sendgroundchange(int32_t, int32_t, int32_t, int32_t) {}

void sendunitstoserver(int32_t, int32_t, const int32_t *) {}

void sendmovement(int32_t, int32_t, int32_t) {}

void deleteservershopitem(int32_t, int32_t) {}

void sendriches2server(int32_t) {}

void sendunittoserver(int32_t, int32_t) {}

void sendscrying(int32_t, int32_t, int32_t, int32_t) {}

void sendautorecupd(int32_t) {}
