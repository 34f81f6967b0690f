/*
 * Changes whose a unit is, what it is or where it is directly in unittab, then informs the
 * battle's bookkeeping through batownerchanged, noteholder or noteburrowed, each called after the
 * fields it concerns are written. changeside and transformunit leave it to the caller to put the
 * unit on a battle cell, while swallowunit and banishunit take it off the field before they
 * rewrite its position. transformunit also calls endberserk, which is fatal for a unit without a
 * valid template.
 */
#include "battle/hiteffects.h"

#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "units/afflictions.h"
#include "units/combat.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

static bool hastemplate(int32_t unr) { return unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS; }

int32_t changeside(int32_t unr, int32_t master, int32_t newowner, int32_t enslave) {
  if (unr < 0 || unr > unitlast) return 0;
  if (master < 0 && newowner < 0) return 0;
  if (newowner < 0 && master > unitlast) return 0;
  // A master without an owner is refused even when newowner names one.
  if (master >= 0 && master < MAXUNITS && unittab[master].owner < 0) return 0;
  if (unitmonsterflags(unr) & SPEC_CHARMRES) return 0;
  unit &u = unittab[unr];
  // A commander that changes side leaves its army and its throne behind.
  const int32_t c = unitcom(unr);
  if (c >= 0) {
    // Its throne is left whichever player held it: a commander may have
    // been turned before without being taken off it.
    for (player &p : playertab)
      if (p.maincom == c) p.maincom = -1;
    for (int32_t f = 0; f <= unitlast; f++)
      if (unittab[f].fol == c) setunitfol(f, FOL_NONE);
  }
  u.owner = static_cast<int16_t>(newowner >= 0 ? newowner : unittab[master].owner);
  batownerchanged(unr);
  if (master >= 0 && master < MAXUNITS) {
    const int32_t mc = unitcom(master);
    // A commander that follows nobody becomes the leader itself; otherwise the unit gets the same
    // leader as the master.
    setunitfol(u, mc >= 0 && unittab[master].fol < 0 ? mc : unittab[master].fol);
  } else {
    setunitfol(u, FOL_NONE);
    u.flags |= UST_SIDECHANGED;
  }
  if (hastemplate(unr) && (gmt(unr) & (MV_STATIONARY | MV_STUPIDGROUP))) setunitfol(u, FOL_NONE);
  if (enslave && c >= 0) setcomunit(c, -1);
  return 1;
}

void swallowunit(int32_t swallower, int32_t victim) {
  if (victim < 0 || victim >= MAXUNITS) return;
  if (swallower == victim) {
    logdebug1("*** %s trying to swallow himself\n", fullunitname(victim));
    return;
  }
  removefrombattlefield(victim);
  unittab[victim].x = UNITX_SWALLOWED;
  // While x is UNITX_SWALLOWED, y holds the swallower's index instead of a coordinate, so both are
  // set before noteholder is called.
  unittab[victim].y = swallower;
  noteholder(victim);
}

void banishunit(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  removefrombattlefield(unr);
  if (unittab[unr].flags & UST_TEMPORARY) killunit(unr);
  else unittab[unr].x = -6;
}

void endberserk(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  fatalif(!hastemplate(unr), "gob: bad m");
  unit &u = unittab[unr];
  if (!(u.flags2 & BONUS_BERSERK)) return;
  const int32_t thp = montab[u.mnr].hp;
  // With 4 or fewer the fifth would round to 0, so the rage ends without cost or message. With 23
  // the cost is 4: a unit with 4 hit points left falls dead, one with 5 lives on.
  if (thp > 4) {
    const int32_t before = u.hp;
    const int32_t dmg = thp / 5;
    hitnoaff = 1;
    hit(unr, dmg);
    if (before >= 1) {
      if (dmg < before) battlelogline(BATLOG_NOUNIT, unr, BATLOG_EVENT, "%s stops being berserk", unitname(unr));
      else
        battlelogline(BATLOG_NOUNIT, unr, BATLOG_EVENT, "%s stops being berserk and falls down dead",
                      unitname(unr));
    }
  }
  u.flags2 &= ~BONUS_BERSERK;
}

void transformunit(int32_t unr, int32_t mnr, int32_t master) {
  if (unr < 0 || mnr < 0 || master < 0 || unr >= MAXUNITS || mnr >= MAXMONSTERS || master >= MAXUNITS) return;
  unit &u = unittab[unr];
  const unit &m = unittab[master];
  // It follows where the master follows, unless it cannot move at all.
  setunitfol(u, FOL_NONE);
  if (!(montab[mnr].move & (MV_IMMOBILE | MV_STATIONARY))) {
    const int32_t mc = unitcom(master);
    setunitfol(u, m.fol >= 0 ? m.fol : mc >= 0 ? mc : FOL_NONE);
  }
  setunitmnr(u, mnr);
  u.flags &= ~(UST_AFRAID | UST_PANICKED);
  // Read after setunitmnr, so that the maximum is the new template's.
  u.hp = static_cast<int16_t>(getmaxhp(unr));
  u.x = m.x;
  u.y = m.y;
  // Taking the place of a swallowed master puts the unit inside its
  // swallower, that of a burrowed one under the ground.
  if (u.x == UNITX_SWALLOWED) noteholder(unr);
  if (u.x == BURROWED1 || u.x == BURROWED2) noteburrowed(unr);
  u.owner = m.owner;
  batownerchanged(unr);
  u.poison = 0;
  u.spells[0] = u.memspells[0] = -1;
  // Since the template has already changed, a unit that is still berserk pays a fifth of the new
  // template's hit points, not of the old one's.
  endberserk(unr);
  u.apused = 0;
  addaffliction(unr, 0);
  enforceitems(unr);
}
