/*
 * Copies the whole weapon table aside and back; restoring before any copy exists does nothing.
 */
#include "battle/weapon.h"

#include <cstring>

#include "runtime/mem.h"

weapon *weaponorig = nullptr;

void takeweaponorig() {
  if (!weaponorig) weaponorig = static_cast<weapon *>(mymalloc(sizeof weapontab));
  memcpy(weaponorig, weapontab, sizeof weapontab);
}

void restoreweaponorig() {
  if (weaponorig) memcpy(weapontab, weaponorig, sizeof weapontab);
}
