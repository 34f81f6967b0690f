#include "classes/shoplist.h"

#include "classes/players.h"
#include "runtime/log.h"

void createshoplist(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) fatalexitf("createshoplist: bad p %d", p);
  playertab[p].nshop = -1;
}
