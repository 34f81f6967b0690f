#include "movement/move.h"

#include <algorithm>
#include <cstdlib>

#include "classes/players.h"
#include "mapview/shownunit.h"
#include "movement/entersquare.h"
#include "movement/movecheck.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/checker.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/planetransit.h"
#include "units/unitflags.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/vision.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

static constexpr int32_t FX_BURNFOREST = fxid("burnforest");
static constexpr int32_t BURNFOREST_MIN = 100;  // the army's summed ability that sets forests alight
static constexpr int32_t MOVE_MAXMAP = 9999;    // above this a step's price is a refusal, never a ship's half-steps

static bool validplayer(int32_t p) { return p >= 0 && p < MAXPLAYERS; }

// Is the portal jump from (ux, uy) to (x, y) open to the owner: an entrance
// under the commander linked with the target, which must be known unless it
// is an exit only.
static bool portaljumpok(int32_t owner, int32_t ux, int32_t uy, int32_t x, int32_t y) {
  if (!validplayer(owner)) return false;
  const int32_t n = squares[ux][uy].portal;
  const int32_t m = squares[x][y].portal;
  if (n < 1 || std::abs(m) != n) return false;
  return m < 0 || squares[x][y].known[owner] >= 1;
}

// Where a step onto the Void or onto Agartha's deep sea really ends; false
// when it cannot end anywhere.
static bool redirect(int32_t &x, int32_t &y) {
  if (!onmap(x, y) || getplane(x, y) == PLANE_VOID) return true;
  const int32_t t = sqterrain(x, y);
  if (t == TERR_VOID) {
    // An empty Void plane has no square to fall onto.
    if (planelast < PLANE_VOID || planes[PLANE_VOID].w < 1 || planes[PLANE_VOID].h < 1) return false;
    const plane &v = planes[PLANE_VOID];
    const int32_t vx = v.x0 + v.w / 4 + rnd(v.w / 2);
    const int32_t vy = v.y0 + v.h / 4 + rnd(v.h / 2);
    x = vx;
    y = vy;
    logdebug1("going into void -> %d,%d\n", x, y);
  } else if (getplane(x, y) == PLANE_AGARTHA && t == TERR_DEEPSEA) {
    int32_t cx = x, cy = y;
    coordtoplane(PLANE_VELTMARK, cx, cy);
    const int32_t ct = sqterrain(cx, cy);
    if (terrainhas(ct, TSPEC_WATER)) {
      x = cx;
      y = cy;
      logdebug1("going to veltmark -> %d,%d\n", x, y);
    } else {
      logdebug1("going to veltmark failed (tt %d)\n", ct);
    }
  }
  return true;
}

// Moves the followers standing with the commander on (ux, uy) along to
// (x, y) and releases those that are dead, another's or elsewhere.
static void movefollowers(int32_t cnr, int32_t own, int32_t ux, int32_t uy, int32_t x, int32_t y) {
  bool released = false;
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    fatalif(s.fol >= MAXCOMS, "gfol");
    if (u == own || s.fol != cnr) continue;
    if (s.hp < 1) {
      logdebug1("%s was following %s despite being dead\n", unitname(u), unitname(own));
    } else if (s.owner != unittab[own].owner) {
      logdebug1("*** %s was following %s despite being on the wrong team\n", unitname(u), unitname(own));
      dumpunit(u);
      dumpunit(own);
    } else if (s.x != ux || s.y != uy) {
      logdebug1("*** %s was following %s from a distance\n", unitname(u), unitname(own));
      dumpunit(u);
      dumpunit(own);
    } else {
      s.x = x;
      s.y = y;
      sqindexunit(u);
      updateshape(u);
      continue;
    }
    setunitfol(s, FOL_NONE);
    released = true;
  }
  if (released) resetfollowercount(cnr);
}

int32_t move(int32_t cnr, int32_t x, int32_t y) {
  if (cnr < 0) {
    logdebug1("move: neg cnr\n");
    return MOVE_BADCOM;
  }
  if (cnr > comlast) return MOVE_BADCOM;
  const int32_t own = comtab[cnr].unr;
  if (own < 0 || own >= MAXUNITS) return MOVE_BADCOM;
  const int32_t owner = own > unitlast ? -1 : unittab[own].owner;
  const int32_t ux = unittab[own].x, uy = unittab[own].y;
  if (x == ux && y == uy) return MOVE_SAMESQUARE;
  const int32_t fromplane = getplane(ux, uy);
  if (fromplane < 0 || getplane(x, y) < 0) return MOVE_NOPLANE;

  // A neighbouring square must lie on the same plane: planes lie side by
  // side in one grid, and only portals and the redirects lead across.
  const int32_t dx = x - ux, dy = y - uy;
  const bool adjacent = std::abs(dx) <= 1 && std::abs(dy) <= 1;
  if (adjacent && getplane(x, y) != fromplane) return MOVE_NOPLANE;
  if (!adjacent) {
    if (!portaljumpok(owner, ux, uy, x, y)) return MOVE_NOPORTAL;
    logdebug1("Moving through portal\n");
  }

  if (gaplwu(cnr) < 1) return MOVE_NOAP;
  if (unitstatusflags(own) & UST_INSANE) return MOVE_INSANE;
  if (!maymove(cnr)) return MOVE_MAYNOT;
  if (!armycanenter(cnr, x, y)) return MOVE_CANNOTENTER;
  if (gmt(own) & MV_STATIONARY) return MOVE_STATIONARY;

  // An army with a tunneller digs through a cave wall, straight ahead only.
  const int32_t tunnel = cantunnel(cnr, 0);
  const int32_t firstterrain = sqterrain(x, y);
  const bool digs = (firstterrain == TERR_CAVEWALL || firstterrain == TERR_MOISTCAVEWALL) && tunnel;
  if (digs && adjacent && std::abs(dx) == 1 && std::abs(dy) == 1) return MOVE_DIAGONALDIG;

  int32_t tx = x, ty = y;
  if (!redirect(tx, ty)) return MOVE_NOPLANE;

  // The price of the step, set on the final square: a portal costs one
  // point; ships pay their way over water in half-steps.
  int32_t cost = MAPPERAP;
  if (adjacent) cost = mayentersquare(cnr, tx, ty, -1);
  const int32_t mp = std::min(cost / MAPPERAP, MOVEMAXAP);
  const bool sails = cost >= 0 && cost <= MOVE_MAXMAP && terrainhas(firstterrain, TSPEC_WATER) &&
                     (armymovetype(cnr) & MV_SHIPMOVE);
  unittab[own].x = tx;
  unittab[own].y = ty;
  sqindexunit(own);
  if (sails) spendarmymoves(cnr, mp);
  else addcomapused(cnr, 1, mp);
  updateshape(own);
  movefollowers(cnr, own, ux, uy, tx, ty);
  logdebug1("move [->%d,%d] terr %d, cantunnel %d, mp %d\n", tx, ty, firstterrain, tunnel, mp);

  if (digs) digsquare(owner, tx, ty);
  terraindamage(owner, cnr, tx, ty);

  // The mover attacks a battle it starts; a battle already under way keeps
  // its attacker.
  const bool waspending = squnits[tx][ty] < 0;
  const int32_t attackerbefore = squares[tx][ty].attacker;
  updatesqarmy(ux, uy);
  updatesqarmy(tx, ty);
  if (squnits[tx][ty] < 0 && !(waspending && attackerbefore >= 0))
    squares[tx][ty].attacker = static_cast<int16_t>(owner);

  if (armyability(cnr, FX_BURNFOREST, 1, FXSUM) >= BURNFOREST_MIN && !issnowy(tx, ty)) burnsq(owner, tx, ty);
  if (validplayer(owner)) {
    updatevision(owner, tx, ty, tx, ty);
    if (squares[tx][ty].portal > 0) learnportalexits(owner);
  }
  resetdrawcache();
  return MOVE_DONE;
}
