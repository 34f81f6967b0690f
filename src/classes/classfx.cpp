/*
 * Reads the class's first pair of a key, and for gpfx folds in the ability values of the player's
 * living units.
 */
#include "classes/classfx.h"

#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/unitstore.h"

int32_t gpclassfx(int32_t player, int32_t key) {
  fatalif(player >= MAXPLAYERS, "gpfx: bad p %d", player);
  if (player < 0) return 0;
  return getclassfx(playerclass[player], key, 0);
}

int32_t gpfx(int32_t player, int32_t key, int32_t summode) {
  int32_t v = gpclassfx(player, key);
  if (player < 0) return 0;
  abilityrun run;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp < 1 || unittab[u].owner != player) continue;
    const int32_t w = runability(u, key, summode, run);
    // With class value 3 and units of 2 and 5, the sum is 10 and the largest 5.
    v = summode ? v + w : (w > v ? w : v);
  }
  return v;
}
