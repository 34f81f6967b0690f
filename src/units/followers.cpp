#include "units/followers.h"

#include <algorithm>

#include "battle/battlefield.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/folindex.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/planetransit.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/planes.h"
#include "worldgen/planeshift.h"

int32_t fcc[MAXCOMS];

constexpr uint64_t UST_NOREORDER = bit(13);  // a commander's unit that keeps its place in the hierarchy
constexpr int32_t FX_WANDER = fxid("wander");

// The first count after start-up finds every cache unknown.
static bool fccready = false;

static void forgetcom(int32_t cnr) {
  fcc[cnr] = -1;
  comtab[cnr].aplcache = APLNOTCACHED;
}

// A commander and, when it serves under another, its leader, whose army
// counts it as a member.
static void invalidate(int32_t cnr) {
  fatalif(cnr >= MAXCOMS, "fcc: bad cnr");
  forgetcom(cnr);
  const int32_t u = comtab[cnr].unr;
  if (u < 0 || u >= MAXUNITS) return;
  const int32_t leader = unittab[u].fol;
  if (leader < 0) return;
  fatalif(leader >= MAXCOMS, "fcc: bad f");
  forgetcom(leader);
}

void resetfollowercount(int32_t cnr) {
  if (cnr >= 0) {
    invalidate(cnr);
    return;
  }
  for (int32_t c = 0; c < MAXCOMS; c++) forgetcom(c);
  fccready = true;
  // Forgetting every army is what follows a wholesale write of the tables.
  rebuildfolindex();
  rebuildcomindex();
  rebuildmonindex();
}

int32_t countfollowers(int32_t cnr) {
  if (cnr < 0) return 0;
  fatalif(cnr >= MAXCOMS, "fcc: bad cnr");
  if (!fccready) resetfollowercount(-1);
  if (fcc[cnr] == -1) {
    int32_t n = 0;
    for (int32_t u = firstfollower(cnr); u >= 0 && u <= unitlast; u = nextfollower(u))
      if (unittab[u].hp > 0 && unittab[u].fol == cnr) n++;
    fcc[cnr] = n;
  }
  return fcc[cnr];
}

void resetunitfollowercount(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS) return;
  const int32_t c = unitcom(unr);
  if (c >= 0) invalidate(c);
  if (unittab[unr].fol >= 0) invalidate(unittab[unr].fol);
}

static bool isstationary(int32_t unr) { return (gmtor(unr, "isst") & MV_STATIONARY) != 0; }
static bool isstupid(int32_t unr) { return (gmtor(unr, "iss") & MV_STUPIDGROUP) != 0; }

// The owner of a commander's unit, -1 for a bad or free commander.
static int32_t comowner(int32_t cnr) {
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0 || comtab[cnr].unr >= MAXUNITS) return -1;
  return unittab[comtab[cnr].unr].owner;
}

int32_t canfollow(int32_t cnr, int32_t unr) {
  // Never a bad number, the commander's own unit, a unit that cannot move, or
  // another player's unit.
  if (cnr < 0 || unr < 0 || cnr >= MAXCOMS || unr >= MAXUNITS || comtab[cnr].unr == unr) return -1;
  if (isstationary(unr)) return -1;
  if (unittab[unr].owner != comowner(cnr)) return -1;
  // A stupid unit can follow, but not by order.
  return isstupid(unr) ? 0 : 1;
}

int32_t joincom(int32_t unr, int32_t cnr) {
  // Refused: bad numbers, a unit that could not follow by order, and a
  // commander's unit that keeps its place in the hierarchy.
  if (unr < 0 || unr >= MAXUNITS || cnr >= MAXCOMS) return 0;
  unit &u = unittab[unr];
  if (cnr >= 0) {
    if (comtab[cnr].unr == unr || isstationary(unr) || u.owner != comowner(cnr) || isstupid(unr)) return 0;
    if ((u.flags & UST_NOREORDER) && unitcom(unr) >= 0) return 0;
  }
  // Wanderers and the stupid keep their followers.
  const int32_t old = u.fol;
  if (old >= 0) {
    fatalif(old >= MAXCOMS, "gfol");
    const int32_t leader = comtab[old].unr;
    if (leader >= 0 && leader < MAXUNITS && unittab[leader].hp > 0 &&
        (unitability(leader, FX_WANDER, FXBEST, nullptr, 0, nullptr) > 0 || isstupid(leader)))
      return 0;
    invalidate(old);
  }
  setunitfol(unr, cnr);
  // The army the unit joins counts its members anew.
  if (cnr >= 0) invalidate(cnr);
  return 1;
}

int32_t setfollower(int32_t cnr, int32_t unr) {
  if (cnr < 0 || cnr > comlast || unr < 0 || unr > unitlast) return 0;
  // The army the unit leaves loses a member too.
  resetunitfollowercount(unr);
  setunitfol(unr, cnr);
  invalidate(cnr);
  // A commander's unit brings along those of its followers that may follow.
  const int32_t s = unitcom(unr);
  if (s < 0) return 1;
  invalidate(s);
  const int32_t owner = comowner(cnr);
  int32_t moved = 0;
  for (int32_t u = firstfollower(s), next; u >= 0 && u <= unitlast; u = next) {
    next = nextfollower(u);
    const unit &f = unittab[u];
    if (f.fol != s || f.owner != owner || f.mnr < 0 || isstationary(u) || isstupid(u)) continue;
    setunitfol(u, cnr);
    moved++;
  }
  return 1 + moved;
}

// Releases the units whose link names a commander they cannot follow.
void fixallfollowers() {
  for (int32_t u = 0; u <= unitlast; u++) {
    const int32_t c = unittab[u].fol;
    if (c < 0) continue;
    fatalif(c >= MAXCOMS, "gfol");
    const int32_t own = c <= comlast ? comtab[c].unr : -1;
    if (own < 0 || own >= MAXUNITS || unittab[own].hp < 1 || unittab[own].owner != unittab[u].owner) {
      setunitfol(u, FOL_NONE);
      if (c <= comlast) invalidate(c);
    }
  }
}

void removebadfollowers(int32_t cnr) {
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0 || comtab[cnr].unr >= MAXUNITS) return;
  const unit &own = unittab[comtab[cnr].unr];
  if (own.hp <= 0) {
    fixallfollowers();
    return;
  }
  checkfollowerlinks();
  for (int32_t u = firstfollower(cnr), next; u >= 0 && u <= unitlast; u = next) {
    next = nextfollower(u);
    const unit &f = unittab[u];
    if (f.fol != cnr) continue;
    if (u == comtab[cnr].unr || f.hp <= 0 || f.x != own.x || f.y != own.y || f.owner != own.owner) {
      setunitfol(u, FOL_NONE);
      invalidate(cnr);
    }
  }
}

void removeeverybadfollower() {
  // A commander whose own unit is dead sends the repair over every army, so
  // that case keeps the commander-by-commander order.
  bool inuse = false;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t cu = comtab[c].unr;
    if (cu < 0 || cu >= MAXUNITS) continue;
    if (unittab[cu].hp <= 0) {
      for (int32_t d = 0; d <= comlast; d++)
        if (comtab[d].unr >= 0) removebadfollowers(d);
      return;
    }
    inuse = true;
  }
  if (!inuse) return;
  // Otherwise a unit follows one commander at most and only its own mark
  // changes, so one pass over the units checks every army alike.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &f = unittab[u];
    fatalif(f.fol >= MAXCOMS, "gfol");
    const int32_t c = f.fol;
    if (c < 0 || c > comlast) continue;
    const int32_t cu = comtab[c].unr;
    if (cu < 0 || cu >= MAXUNITS) continue;
    const unit &own = unittab[cu];
    if (u == cu || f.hp <= 0 || f.x != own.x || f.y != own.y || f.owner != own.owner) {
      setunitfol(u, FOL_NONE);
      invalidate(c);
    }
  }
}

void commandrect(int32_t cnr, int32_t unr1, int32_t unr2) {
  if (cnr < 0 || cnr > comlast || comtab[cnr].unr < 0 || comtab[cnr].unr > unitlast) return;
  const int32_t owner = unittab[comtab[cnr].unr].owner;
  int32_t c1 = -1, r1 = -1, c2 = -1, r2 = -1;
  findbatsquare(unr1, c1, r1);
  findbatsquare(unr2, c2, r2);
  // The first unit's link decides for the whole block: a block under the
  // commander already is released.
  const bool release = unr1 >= 0 && unr1 <= unitlast && unittab[unr1].fol == cnr;
  for (int32_t r = std::max(std::min(r1, r2), 0); r <= std::min(std::max(r1, r2), BATROWS - 1); r++)
    for (int32_t c = std::max(std::min(c1, c2), 0); c <= std::min(std::max(c1, c2), batwidth - 1); c++) {
      const int32_t u = batcell(c, r)->unit;
      if (u < 0 || u > unitlast || unittab[u].owner != owner || unitcom(u) >= 0) continue;
      joincom(u, release ? -1 : cnr);
    }
}

int32_t countfreecoms(int32_t player) {
  int32_t n = 0;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && u < MAXUNITS && unittab[u].owner == player && unittab[u].fol < 0) n++;
  }
  return n;
}

// The commander's own unit, -1 for a bad or free commander.
static int32_t comunit(int32_t cnr) {
  if (cnr < 0 || cnr > comlast) return -1;
  const int32_t u = comtab[cnr].unr;
  return u >= 0 && u <= unitlast ? u : -1;
}

static int32_t clampplane(int32_t p) { return p < PLANE_VELTMARK ? PLANE_VELTMARK : p > PLANE_VOID ? PLANE_VOID : p; }

int32_t shifttargetplane(int32_t cnr, int32_t dir) {
  const int32_t u = comunit(cnr);
  const int32_t q = clampplane(u >= 0 ? getplane(unittab[u].x, unittab[u].y) : -1);
  if (dir == 0) return q;
  int32_t t;
  if (q == PLANE_VELTMARK) t = dir == -1 ? PLANE_AGARTHA : PLANE_SKY;
  else if (q == PLANE_VOID || (q == PLANE_CELESTIAL && dir == 1) || (q >= PLANE_HADES && q <= PLANE_ELEMENTAL) ||
           (q == PLANE_INFERNO && dir == -1))
    t = PLANE_VOID;
  else if ((q == PLANE_SKY && dir == -1) || (q == PLANE_AGARTHA && dir == 1)) t = PLANE_VELTMARK;
  else t = q - dir;
  return clampplane(t);
}

// The commander's unit and every unit still following pay for the journey.
static void chargearmy(int32_t cnr, int32_t (*cost)(int32_t unr)) {
  const int32_t own = comtab[cnr].unr;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (u != own && (unittab[u].fol != cnr || unittab[u].hp <= 0)) continue;
    int32_t used = unittab[u].apused + cost(u);
    unittab[u].apused = static_cast<int16_t>(used < 0 ? 0 : used);
    resetunitfollowercount(u);
  }
}

constexpr int32_t PLANESHIFTAP = 3;
constexpr int32_t FLYUPAP = 2;

void planeshiftarmy(int32_t cnr, int32_t dir) {
  if (comunit(cnr) < 0) return;
  planeshiftcom(cnr, shifttargetplane(cnr, dir), 0, MV_PASSWALL, 0);
  chargearmy(cnr, [](int32_t) { return PLANESHIFTAP; });
}

void flyplanes(int32_t cnr, int32_t dir) {
  const int32_t u = comunit(cnr);
  if (u < 0) return;
  const int32_t p = getplane(unittab[u].x, unittab[u].y);
  if (p == PLANE_VELTMARK && dir == 1) {
    planeshiftcom(cnr, PLANE_SKY, 0, MV_FLYING, 0);
    chargearmy(cnr, [](int32_t) { return FLYUPAP; });
  } else if (p == PLANE_SKY && dir == -1) {
    planeshiftcom(cnr, PLANE_VELTMARK, 0, MV_FLYING, 0);
  }
}

constexpr int16_t TERR_PIT = 104;
constexpr int32_t TUNNELFIRST = 1000;
constexpr int32_t TUNNELNUMBERS = 10000;
constexpr int32_t TUNNELMONTHS = 4;

// Four months of action points of a unit.
static int32_t tunnelcost(int32_t unr) { return TUNNELMONTHS * appermonth(unr); }

// Open ground at the mouth of a tunnel becomes a pit.
static void openpit(int32_t owner, int32_t x, int32_t y) {
  if (isopenground(sqterrain(x, y))) alterterrainonserver(owner, x, y, -1, -1, TERR_PIT);
}

void tunnelplanes(int32_t cnr, int32_t dir, int32_t chargeap) {
  // Only a commander standing on the map digs.
  const int32_t u = comunit(cnr);
  if (u < 0 || !onmap(unittab[u].x, unittab[u].y)) return;
  const int32_t owner = unittab[u].owner;
  const int32_t sx = unittab[u].x, sy = unittab[u].y;
  const int32_t from = getplane(sx, sy);
  const int32_t target = shifttargetplane(cnr, dir);
  // Both ends of the tunnel carry its number.
  const int16_t tunnel = static_cast<int16_t>(TUNNELFIRST + rnd(TUNNELNUMBERS));
  squares[sx][sy].portal = tunnel;
  sendsquarealteration(owner, sx, sy);
  if (dir == -1) openpit(owner, sx, sy);
  // The army goes through and pays for the months of digging.
  planeshiftcom(cnr, target, 0, 0, 0);
  if (chargeap) chargearmy(cnr, tunnelcost);
  // The far end, where the army now stands, is dug out and marked the same way.
  const int32_t dx = unittab[u].x, dy = unittab[u].y;
  if (!onmap(dx, dy)) fatalexit("tunneling failed");
  digsquare(owner, dx, dy);
  squares[dx][dy].portal = tunnel;
  sendsquarealteration(owner, dx, dy);
  if (dir == 1) openpit(owner, dx, dy);
  // The ground tiles of both planes are checked again for the digger.
  validateground(from, owner);
  validateground(target, owner);
}
