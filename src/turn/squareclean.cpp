#include "turn/squareclean.h"

#include "classes/players.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/placement.h"

// Spies and battlefield objects never hold a square.
static bool counts(const unit &u) {
  return u.hp > 0 && u.owner != PL_TERRAIN && u.mnr >= 0 && u.mnr < MAXMONSTERS &&
         !(montab[u.mnr].spec & SPEC_NOCOMBAT);
}

// The first living, counting unit on the square, -1 none.
static int32_t firstcounting(int32_t x, int32_t y) {
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (counts(unittab[u])) return u;
  return -1;
}

void cleansq(int32_t x, int32_t y, int32_t keep) {
  if (!onmap(x, y)) return;
  square &sq = squares[x][y];

  // A plain is owned only by someone it is worth something to.
  if (sq.owner >= 0 && sq.terrain == TERR_PLAIN && !sqownable(sq.owner, x, y)) setsqowner(x, y, -1);

  if (squnits[x][y] >= 0) {
    // A player's army that stood here no longer holds the square fast.
    if (sq.defender >= 0 && sq.defender < MAXHUMANSLOTS) {
      logdebug2("cleansq: def%d hold0 at %s\n", sq.defender, sqname(x, y));
      setholdit(x, y, 0);
    }
    // An owner with nobody left loses the square to whoever is present and
    // may hold it, as in any conquest.
    const int32_t o = sq.owner < 0 ? PL_INDEPENDENTS : sq.owner;
    bool anyunit = false, ownerhere = false;
    for (int32_t u = sqwalkfirst(x, y); u >= 0 && !ownerhere; u = sqwalknext(u, x, y)) {
      anyunit = true;
      if (unittab[u].owner == o) ownerhere = true;
    }
    if (anyunit && !ownerhere) {
      const int32_t f = firstcounting(x, y);
      const int32_t v = f >= 0 ? unittab[f].owner : -1;
      if (v >= 0 && sqownable(v, x, y) && haspresence(v, x, y)) conqsq(x, y, v);
    }
  }

  if (!keep) {
    // The army owner is one who has an army here.
    if (sq.defender >= 0 && firstunitonsq(sq.defender, x, y) < 0) sq.defender = -1;
    if (sq.defender == -1) {
      if (sq.owner >= 0 && firstunitonsq(sq.owner, x, y) >= 0) {
        sq.defender = sq.owner;
      } else {
        const int32_t f = firstcounting(x, y);
        if (f >= 0) sq.defender = unittab[f].owner;
      }
    }
  }

  // An attacker needs an army of its own here and another side to fight.
  if (sq.attacker == sq.defender || (sq.attacker >= 0 && firstunitonsq(sq.attacker, x, y) < 0)) sq.attacker = -1;

  if (squnits[x][y] == 0 && (sq.spec & SQ_HOLD)) {
    logdebug2("clean: hold0 at %s\n", sqname(x, y));
    setholdit(x, y, 0);
  }
}

void infernoconvert(int32_t x, int32_t y, int32_t ability) {
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp <= 0) continue;
    if (x != -1 && (s.x != x || s.y != y)) continue;
    if (unitability(u, ability, FXSUM, nullptr, 0, nullptr) > 0) s.owner = PL_INFERNO;
  }
}
