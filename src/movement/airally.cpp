#include "movement/airally.h"

#include "classes/citadels.h"
#include "movement/aiguards.h"
#include "movement/aiscan.h"
#include "movement/aitargets.h"
#include "movement/aiturn.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

int32_t countcitadels(int32_t p) {
  int32_t n = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p && iscitadel(p, x, y)) n++;
  return n;
}

namespace {

// The running troop step of one commander.
struct troopstep {
  int32_t c;
  int32_t p, x, y;
  int32_t picked = 0;
  int32_t nbrof = 0;
  int32_t budget = 0;
};

void take(troopstep &t, int32_t v) {
  setfollower(t.c, v);
  t.picked++;
  t.nbrof--;
  t.budget -= unitstrength(v, -1, unittab[v].hp);
}

void leave(troopstep &t, int32_t v) {
  leavearmy(v);
  t.picked--;
}

// An unled unit of the player on the square that c may take.
bool candidate(const troopstep &t, int32_t v) {
  const unit &s = unittab[v];
  fatalif(s.fol >= MAXCOMS, "gfol");
  return s.hp > 0 && s.fol == FOL_NONE && s.owner == t.p && !iscomunit(v);
}

// Leaves every living follower of c that the test picks.
template <typename F>
void leavefollowers(troopstep &t, F test) {
  for (int32_t v = 0; v <= unitlast; v++) {
    fatalif(unittab[v].fol >= MAXCOMS, "gfol");
    if (unittab[v].fol == t.c && unittab[v].hp > 0 && test(v)) leave(t, v);
  }
}

// Takes the unled troops, keeping def percent of their strength as the
// garrison; troops only c can lead go along whatever the garrison.
void pickup(troopstep &t, int32_t sc, int32_t def) {
  if (sc * (100 - def) < 100) return;
  t.budget = sc * (100 - def) / 100;
  for (int32_t v = firstunitat(t.x, t.y); v >= 0; v = nextunitat(v))
    if (candidate(t, v) && aicanlead(t.c, v) == 2) take(t, v);
  // Four sweeps over every fourth unit mix the kinds of troops taken.
  const auto goon = [&] { return t.budget >= 1 && t.nbrof >= 1 && !(def > 0 && t.nbrof < 2); };
  for (int32_t start = 0; start < 4; start++) {
    for (int32_t v = firstunitat(t.x, t.y); v >= 0 && goon(); v = nextunitat(v))
      if (v % 4 == start && candidate(t, v) && aicanlead(t.c, v) >= 1) take(t, v);
  }
}

// With no unled troops, leaves guards from c's own army: at most def percent
// of its strength beyond c's bodyguard.
void leavegarrison(troopstep &t, int32_t comarmy, int32_t bodyguard, int32_t def) {
  int32_t g = comarmy * def / 100;
  for (int32_t parity = 0; parity < 2 && bodyguard < g; parity++)
    for (int32_t v = parity; v <= unitlast && bodyguard < g; v += 2) {
      fatalif(unittab[v].fol >= MAXCOMS, "gfol");
      if (unittab[v].fol != t.c || unittab[v].hp <= 0) continue;
      const int32_t s = unitstrength(v, -1, unittab[v].hp);
      if (g - s < bodyguard || !isguardunit(v)) continue;
      leave(t, v);
      g -= s;
    }
}

// Followers that do not share c's speed stay behind when they are a small
// part of the army.
void shapespeed(troopstep &t, int32_t u) {
  const uint64_t mt = gmt(u);
  if (mt & MV_FAST) {
    const int32_t all = comarmystrength(t.c);
    if (all - comarmystrengthbymove(t.c, MV_FAST) < all / 2)
      leavefollowers(t, [](int32_t v) { return !(gmt(v) & MV_FAST); });
  }
  if (mt & MV_HUGE) {
    const int32_t all = comarmystrength(t.c);
    if (all - comarmystrengthbymove(t.c, MV_HUGE) < all / 4)
      leavefollowers(t, [](int32_t v) { return !(gmt(v) & MV_HUGE); });
  }
  if (!(mt & MV_SLOW)) {
    const int32_t all = comarmystrength(t.c);
    const int32_t s = comarmystrengthbymove(t.c, MV_SLOW);
    const bool drop = s < all / 10 || (s < all / 4 && rnd(100) < 50);
    if (drop) leavefollowers(t, [](int32_t v) { return (gmt(v) & MV_SLOW) != 0; });
  }
}

}  // namespace

void rallymen(int32_t c) {
  const int32_t u = comtab[c].unr;
  if (unitmonsterflags(u) & SPEC_NOLEADER) return;
  if (unittab[u].flags & UST_SHIPCREW) {
    logdebug2("ailog: %s is a sailor, no rally (ship)\n", fullcomname(c));
    return;
  }
  aiframe();
  troopstep t;
  t.c = c;
  t.p = unittab[u].owner;
  t.x = unittab[u].x;
  t.y = unittab[u].y;
  const int32_t terr = sqterrain(t.x, t.y);
  if (terr < 0) {
    logdebug1("rm: bad t\n");
    return;
  }

  // The share of the unled troops that stays as the garrison.
  const bool citadel = iscitadel(t.p, t.x, t.y) != 0;
  int32_t def = 0;
  if (citadel) def = countcitadels(t.p) < 2 ? GARRISONLASTCITADEL : GARRISONCITADEL;
  else if (terraintab[terr].gold >= GARRISONRICHGOLD) def = GARRISONRICH;
  if (immortalhomeat(t.p, t.x, t.y) && def <= GARRISONIMMORTAL) def = GARRISONIMMORTAL;

  const int32_t bodyguard = unitstrength(u, -1, unittab[u].hp) + magebonus(c);
  const int32_t sc = aiunledstrength(t.x, t.y);
  t.nbrof = unledcount;
  const int32_t comarmy = comarmystrength(c);
  logdebug2("ailog: rallymen %d. sc %d, nbrof %d, def %d, bodygrd %d\n", c, sc, t.nbrof, def, bodyguard);

  markcomunits();
  indexunits(t.x, t.y, t.x, t.y);
  if (def < sc && t.nbrof >= 2) pickup(t, sc, def);
  else if (t.nbrof == 0 && bodyguard < comarmy && def > 0) leavegarrison(t, comarmy, bodyguard, def);

  // Wall holders stay on the walls.
  aiframe();
  if (sqfort(t.x, t.y) & WALL_WALLS)
    leavefollowers(t, [](int32_t v) { return unitability(v, FX_AIHOLD, FXBEST, nullptr, 0, nullptr) == 1; });

  if (terraintab[terr].gold >= SPEEDSHAPEGOLD || citadel) shapespeed(t, u);
  if (t.picked != 0) logdebug1("ailog: %s picked up %d units at %s\n", fullcomname(c), t.picked, sqterrname(t.x, t.y));
}
