/*
 * Rates how well an army can burn forest and sets its square alight. doburnforest asks burnability
 * first, and a positive answer also proves that the commander and unit numbers are in range for
 * the lookups that follow. Terrain, snow and an existing fire can each still stop it before burnsq
 * runs and the action point is charged.
 */
#include "magic/forestburning.h"

#include "magic/spells.h"
#include "magic/spelltab.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"

static constexpr int32_t FX_BURNFOREST = fxid("burnforest");

// 1 when the unit knows a fire-setting battle spell it can cast now.
static bool knowsburnspell(const unit &u, int32_t unr) {
  // A negative entry ends the spell list early.
  for (int32_t i = 0; i < MAXUNITSPELLS && u.spells[i] >= 0; i++) {
    const int32_t s = u.spells[i];
    if (s >= MAXSPELLS || spelltab[s].path == SPELLEND) continue;
    if ((spelltab[s].spec & SPELL_BURNFOREST) && pathlevel(unr, spelltab[s].path) >= spelltab[s].level) return true;
  }
  return false;
}

int32_t burnability(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return 0;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own > unitlast) return 0;
  int32_t best = 0;
  bool spell = false;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // The commander's own unit counts whatever its fol says; other units count when they follow
    // cnr.
    if (s.hp < 1 || (u != own && s.fol != cnr)) continue;
    const int32_t v = unitability(u, FX_BURNFOREST, FXBEST, nullptr, 0, nullptr);
    if (v > best) best = v;
    if (!spell) spell = knowsburnspell(s, u);
  }
  // A castable spell lifts a best of 0 to 1, while an ability value of 3 stays 3.
  if (spell && best < 1) best = 1;
  return best;
}

void doburnforest(int32_t cnr) {
  if (burnability(cnr) < 1 || maystartmove(cnr) <= 0) return;
  const unit &u = unittab[comtab[cnr].unr];
  if (!onmap(u.x, u.y)) return;
  const int32_t t = sqterrain(u.x, u.y);
  if (t < 0) return;
  if (!(terraintab[t].spec & TSPEC_BURNABLE)) {
    logdebug1("not burnable\n");
    return;
  }
  if (issnowy(u.x, u.y)) {
    logdebug1("no burning in snow\n");
    return;
  }
  if (squares[u.x][u.y].fire > 99) {
    logdebug1("already burning\n");
    return;
  }
  burnsq(u.owner, u.x, u.y);
  addcomapused(cnr, 0, 1);
}
