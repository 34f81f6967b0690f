#include "population/mainworld/goldmine.h"

#include "classes/players.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "units/unitstore.h"
#include "worldgen/placement.h"

void attackgoldmine(int32_t x, int32_t y) {
  logdebug1("attack gold mine p%d %d,%d\n", PL_SPECIALMONSTERS, x, y);
  // The table draws the kind, places its groups and sends its world news.
  const int32_t table = poptablenamed("goldmineinvasion");
  fatalif(table < 0, "attackgoldmine, no table goldmineinvasion");
  popruntable(table, x, y, 0);
  setholdit(x, y, 1);
  // The invaders are still in disarray when the players first meet them.
  for (int32_t u = 0; u <= unitlast && u < MAXUNITS; u++) {
    unit &un = unittab[u];
    if (un.hp > 0 && un.owner == PL_SPECIALMONSTERS && un.x == x && un.y == y) un.flags |= UST_PANICKED;
  }
}
