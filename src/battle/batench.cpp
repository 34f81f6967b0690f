#include "battle/batench.h"

#include "battle/battlestate.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/unitstore.h"

// Lays one wall on the cells d columns right of the wall line (d 0 or
// below), except where a wall already stands or the cell is a wall piece.
static void laymagicwall(uint32_t flag, int32_t d) {
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      if (!(battlefield[c * BATROWS + r].flags & BSQ_WALLLINE)) continue;
      batsquare *target = batcell(c + d, r);
      if (!target || (target->flags & BSQ_MAGICWALLS)) continue;
      const int32_t t = getbatterr(c + d, r, 0);
      if (t >= 0 && unittab[t].owner == PL_TERRAIN &&
          unitability(t, FX_WALLPART, FXSUM, nullptr, 0, nullptr) > 0)
        continue;
      target->flags |= flag;
    }
}

// A cloud of the kind fades from the cell on a coin flip.
static void fadecloud(batsquare &s, uint32_t cloud) {
  if ((s.flags & cloud) && rnd(100) < 50) s.flags &= ~cloud;
}

void batenchantments() {
  int32_t counts[MAGICWALLKINDS];
  for (int32_t i = 0; i < MAGICWALLKINDS; i++) counts[i] = countench(-1, magicwalls[i].enchtype, batx, baty);
  logdebug2("ench vafur %d (he %d) wallx %d, eda %d\n", counts[0], enchlast, wallx, counts[4]);
  // Each further wall stands a column nearer the attackers than the one before.
  int32_t d = 0;
  for (int32_t i = 0; i < MAGICWALLKINDS; i++) {
    if (counts[i] < 1 || !batsiege || wallx < 2) continue;
    laymagicwall(magicwalls[i].flag, d);
    d--;
  }
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      batsquare &s = battlefield[c * BATROWS + r];
      // Most cells hold neither a cloud nor a wall.
      if (!(s.flags & (BSQ_POISON | BSQ_DISEASE | BSQ_DESOLATION | BSQ_MAGICWALLS))) continue;
      fadecloud(s, BSQ_POISON);
      fadecloud(s, BSQ_DISEASE);
      fadecloud(s, BSQ_DESOLATION);
      // A defender standing in a wall of its own side opens it.
      for (const magicwall &wall : magicwalls) {
        if (!(s.flags & wall.flag)) continue;
        int32_t v = getbatunit(c, r);
        if (v < 0) v = getbatterr(c, r, 0);
        if (v >= 0 && v < MAXUNITS && sameteam(unittab[v].owner, batdef)) s.flags &= ~wall.flag;
      }
    }
}
