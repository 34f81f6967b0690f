#include "magic/ritualcosts.h"

#include <algorithm>

#include "classes/players.h"
#include "classes/resources.h"
#include "magic/rituals.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/uihooks.h"
#include "units/ability.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_SHIP = fxid("ship");

// The first killed units whose numbers go to the server.
constexpr int32_t MAXKILLSSENT = 1000;
constexpr int32_t REFUSALMS = 1000;  // how long a refusal stays on the screen

static bool matches(const unit &u, int32_t owner, int32_t x, int32_t y) {
  if (u.hp <= 0 || (owner != -1 && u.owner != owner)) return false;
  return (x == -1 && y == -1) || (u.x == x && u.y == y);
}

static int32_t summed(int32_t unr, int32_t ability) { return unitability(unr, ability, FXSUM, nullptr, 0, nullptr); }
static int32_t best(int32_t unr, int32_t ability) { return unitability(unr, ability, FXBEST, nullptr, 0, nullptr); }

int32_t countexpendables(int32_t owner, int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (matches(unittab[u], owner, x, y) && (summed(u, FX_KOBOLD) > 0 || summed(u, FX_EXPENDABLE) > 0)) n++;
  return n;
}

int32_t countships(int32_t owner, int32_t x, int32_t y, int32_t lo, int32_t hi) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (!matches(unittab[u], owner, x, y)) continue;
    const int32_t kind = summed(u, FX_SHIP);
    if (kind >= lo && kind <= hi) n++;
  }
  return n;
}

int32_t countwithability(int32_t owner, int32_t x, int32_t y, int32_t ability) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (matches(unittab[u], owner, x, y) && summed(u, ability) > 0) n++;
  return n;
}

int32_t killwithability(int32_t owner, int32_t x, int32_t y, int32_t ability, int32_t n) {
  if (n <= 0) return 0;
  int32_t killed[MAXKILLSSENT];
  int32_t count = 0;
  for (int32_t u = 0; u <= unitlast && count < n; u++) {
    if (!matches(unittab[u], owner, x, y) || summed(u, ability) <= 0) continue;
    killunit(u);
    if (count < MAXKILLSSENT) killed[count] = u;
    count++;
  }
  if (count > 0) sendunitstoserver(owner, std::min(count, MAXKILLSSENT), killed);
  return count;
}

// An effect value of the ritual as a number the price arithmetic can take.
static int64_t fxvalue(int32_t rnr, int32_t code) {
  return std::clamp<int64_t>(getritualfx(rnr, code, 0, 0), INT32_MIN, INT32_MAX);
}

static int64_t clamp32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// The commander's unit, -1 for a bad commander or a free slot.
static int32_t casterunit(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  const int32_t unr = comtab[cnr].unr;
  return unr < MAXUNITS ? unr : -1;
}

// Does a unit with the ability stand on the plane of the square.
static bool onplanewith(int32_t x, int32_t y, int64_t ability) {
  return gplafx(getplane(x, y), static_cast<int32_t>(ability)) >= 1;
}

int32_t ritualcostpct(int32_t cnr, int32_t rnr) {
  // Without a caster on the map there is nothing to rebate.
  if (cnr < 0 || cnr > comlast || rnr < 0 || rnr >= MAXRITUALS) return 100;
  const int32_t unr = comtab[cnr].unr;
  if (unr < 0 || unr > unitlast) return 100;
  const unit &u = unittab[unr];
  const int32_t x = u.x, y = u.y;
  if (x < 0 || y < 0 || x >= worldw || y >= worldh || squares[x][y].terrain < 0 || u.owner < 0) return 100;
  const ritual &r = rittab[rnr];

  // Masters of the path pay half.
  const int64_t rebatelevel = fxvalue(rnr, FX_REBATELVL);
  int64_t pct = rebatelevel >= 1 && best(unr, r.pow) >= rebatelevel ? 50 : 100;
  // Every earlier cast by the player makes it dearer.
  const int64_t surcharge = fxvalue(rnr, FX_REPEATSURCHARGE);
  if (surcharge != 0 && u.owner < MAXPLAYERS) pct = clamp32(pct + surcharge * playertab[u.owner].ritcast[rnr]);
  // Casters of the right kind of rebate.
  const int64_t rebate25 = fxvalue(rnr, FX_REBATEFX25), rebate50 = fxvalue(rnr, FX_REBATEFX50);
  if (rebate25 >= 1 && best(unr, FX_REBATE) == rebate25) pct = pct * 75 / 100;
  if (rebate50 >= 1 && best(unr, FX_REBATE) == rebate50) pct = pct / 2;
  // Planes where a unit of some ability lives.
  const int64_t plane50 = fxvalue(rnr, FX_PLANEREBATE50), plane25 = fxvalue(rnr, FX_PLANEREBATE25),
                planefree = fxvalue(rnr, FX_PLANEFREE);
  if (plane50 >= 1 && onplanewith(x, y, plane50)) pct = pct / 2;
  if (plane25 >= 1 && onplanewith(x, y, plane25)) pct = pct * 75 / 100;
  if (planefree >= 1 && onplanewith(x, y, planefree)) pct = 0;
  // Squares of the right terrain.
  const int64_t terr20 = fxvalue(rnr, FX_REBATETERR20), terr50 = fxvalue(rnr, FX_REBATETERR50);
  if (terr20 != 0 && checktreq(static_cast<int32_t>(terr20), x, y)) pct = pct - pct / 5;
  if (terr50 != 0 && checktreq(static_cast<int32_t>(terr50), x, y)) pct = pct - pct / 2;
  // The caster's class makes every ritual dearer or cheaper.
  const int32_t classcost = summed(unr, FX_CLASSCOST);
  if (classcost != 0) pct = clamp32(pct + classcost * pct / 100);
  // Casters who favour the ritual's path.
  if (best(unr, FX_PATHREBATE10) == r.pow) pct = pct - pct / 10;
  if (best(unr, FX_PATHREBATE20) == r.pow) pct = pct - pct / 5;
  if (best(unr, FX_PATHREBATE30) == r.pow) pct = pct - 3 * pct / 10;
  // Sites where every ritual is cheaper.
  const int64_t site = std::clamp<int64_t>(terrainprop(squares[x][y].terrain, TPROP_RITREBATE), -1000000, 1000000);
  pct = pct - pct * site / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(pct, 0, INT32_MAX));
}

// The amount of cost slot k: pct percent of the amount at the power, which
// counts only for rituals of variable cost. A caster below the level that a
// level-raising ritual brings may pay a fixed first cost of its own instead.
static int32_t slotamount(int32_t unr, int32_t rnr, int32_t k, int32_t pct, int32_t power) {
  const ritual &r = rittab[rnr];
  if (k == 0 && fxvalue(rnr, FX_LEVELUP) > best(unr, r.pow)) {
    const int32_t fixed = best(unr, FX_LEVELUPPRICE);
    if (fixed != 0) return fixed;
  }
  const int64_t p = fxvalue(rnr, FX_VARCOST) != 0 ? power : 100;
  return static_cast<int32_t>(clamp32(int64_t{pct} * (p * r.cost[k][1] / 100) / 100));
}

// What the player has of a kind where the caster stands.
static int32_t available(int32_t player, int32_t kind, int32_t x, int32_t y) {
  const bool here = onmap(x, y);
  switch (kind) {
    case RES_HUMANOIDCORPSES: return here ? sqcorpses(x, y, -2) : 0;
    case RES_CORPSES: return here ? sqcorpses(x, y, -1) : 0;
    case RES_EXPENDABLES: return here ? countexpendables(player, x, y) : 0;
    case RES_GOBLINS: return here ? countwithability(player, x, y, FX_GOBLIN) : 0;
    default: return getresource(player, kind);
  }
}

// The refusal of a short kind: its result, with its text when it has one.
static int32_t shortfall(int32_t kind, int32_t verbose) {
  if (kind == RES_HUMANOIDCORPSES) return -3;
  if (kind == RES_CORPSES) return -4;
  if (verbose) {
    if (kind < STOCKKINDS) showmsg(REFUSALMS, "Not enough %s", resnames[kind]);
    else if (kind == RES_ANYGEMS) showmsg(REFUSALMS, "Not enough gems");
    else if (kind == RES_EXPENDABLES) showmsg(REFUSALMS, "Not enough expendable units here");
    else showmsg(REFUSALMS, "Not enough goblins here");
  }
  return -2;
}

int32_t canpayritual(int32_t player, int32_t cnr, int32_t rnr, int32_t power, int32_t verbose) {
  if (rnr < 1) return -1;
  if (rnr >= MAXRITUALS) fatalexit("cpr: bad rnr");
  const int32_t unr = casterunit(cnr);
  if (unr < 0) return -1;
  const unit &u = unittab[unr];
  if (player == -1) player = u.owner;
  const int32_t pct = ritualcostpct(cnr, rnr);
  for (int32_t k = 0; k < RITUALCOSTS; k++) {
    const int32_t kind = rittab[rnr].cost[k][0];
    if (kind < 0) break;
    if (kind >= RITCOSTKINDS) continue;
    if (available(player, kind, u.x, u.y) < slotamount(unr, rnr, k, pct, power)) return shortfall(kind, verbose);
  }
  return 1;
}

// Pays one cost where canpayritual counted it.
static void paycost(int32_t player, int32_t kind, int32_t amount, int32_t x, int32_t y) {
  switch (kind) {
    case RES_HUMANOIDCORPSES:
    case RES_CORPSES:
      if (!onmap(x, y)) return;
      removecorpses(x, y, kind == RES_CORPSES ? -1 : -2, amount);
      sendsquarealteration(player, x, y);
      return;
    case RES_EXPENDABLES: {
      // The units that exist to be given up go before the kobolds.
      const int32_t killed = killwithability(player, x, y, FX_EXPENDABLE, amount);
      killwithability(player, x, y, FX_KOBOLD, amount - killed);
      return;
    }
    case RES_GOBLINS: killwithability(player, x, y, FX_GOBLIN, amount); return;
    default: addresource(player, kind, -amount);
  }
}

int32_t payritual(int32_t player, int32_t cnr, int32_t rnr, int32_t power, int32_t verbose) {
  if (rnr >= MAXRITUALS) fatalexit("pr: bad rnr");
  if (cnr < 0 || rnr < 1) return 0;
  const int32_t unr = casterunit(cnr);
  if (unr < 0) return 0;
  if (player == -1) player = unittab[unr].owner;
  if (canpayritual(player, cnr, rnr, power, verbose) != 1) return 0;
  const int32_t pct = ritualcostpct(cnr, rnr);
  const int32_t x = unittab[unr].x, y = unittab[unr].y;
  for (int32_t k = 0; k < RITUALCOSTS; k++) {
    const int32_t kind = rittab[rnr].cost[k][0];
    if (kind < 0) break;
    if (kind < RITCOSTKINDS) paycost(player, kind, slotamount(unr, rnr, k, pct, power), x, y);
  }
  // Performing it takes an action point, unless the ritual says otherwise.
  if (getritualfx(rnr, FX_APCOST, 0, 0) >= 0 && cnr <= comlast && unr <= unitlast) {
    const int32_t used = unittab[unr].apused + 1;
    unittab[unr].apused = static_cast<int16_t>(used < 0 || used > INT16_MAX ? 0 : used);
    resetunitfollowercount(unr);
  }
  return 1;
}
