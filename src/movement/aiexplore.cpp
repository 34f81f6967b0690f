/*
 * Picks unexplored squares for a computer commander to head for, and scores them so that its
 * planner can weigh them against other plans. Both searches first look at the exploration already
 * under way, then draw random candidates and pass them through refusesquare, armycanenter and a
 * way search before one may replace the best so far. A candidate has to score strictly higher than
 * the current best, so an old target with a good score survives weak new ones. The near search
 * also shares one list of aims, filled before its first candidate is scored.
 */
#include "movement/aiexplore.h"

#include <cstdlib>

#include "movement/aiscan.h"
#include "movement/aiturn.h"
#include "movement/complan.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/combat.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/randloc.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

static constexpr int32_t FIREPROOF = 100;
static constexpr uint64_t MOVEBYTE = 0xff;

// Wet by its terrain or, for land, by the flood flag on the square itself.
static bool iswet(int32_t x, int32_t y) {
  return (terraintab[squares[x][y].terrain].spec & TSPEC_WATER) || (squares[x][y].spec & SQ_FLOODED);
}

int32_t refusesquare(int32_t c, uint64_t mt, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return 1;
  // Both bits are required here; flying or floating alone is not enough for open sky.
  if ((t == TERR_SKY || t == TERR_DISPERSINGCLOUDS) && (mt & (MV_FLYING | MV_FLOAT)) != (MV_FLYING | MV_FLOAT))
    return 1;
  if (t == TERR_DEEPSEA && getplane(x, y) == PLANE_AGARTHA) return 1;
  if (iswet(x, y)) {
    // Either floating or a water move will do. The melting terrain below is likewise refused only
    // to an army that has neither.
    if (!(mt & (MV_FLOAT | MV_WATER))) return 1;
  } else if (!(mt & MV_FLOAT) && (terraintab[t].spec & TSPEC_MELTS) && !(mt & MV_WATER)) {
    return 1;
  }
  if (t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL) return 1;
  const int32_t u = c >= 0 && c <= comlast ? comtab[c].unr : -1;
  // Without a valid commander u is -1 and burning ground is refused; otherwise the commander's own
  // unit needs a fire resistance of 100 or more.
  if (t == TERR_MAGMARIVER || t == TERR_MAGMA || t == TERR_FLAMES) return u < 0 || fireres(u) < FIREPROOF ? 1 : 0;
  // The void is open only to a commander that already stands on the void plane.
  if (t == TERR_VOID) return u >= 0 && getplane(unittab[u].x, unittab[u].y) == PLANE_VOID ? 0 : 1;
  return 0;
}

// Length of the way from where the commander stands, negative when there is none; the first step
// that waytogo2 also reports is dropped.
static int32_t wayto(int32_t c, int32_t x, int32_t y, int32_t comstr) {
  const unit &u = unittab[comtab[c].unr];
  int32_t sx = 0, sy = 0;
  return waytogo2(c, u.x, u.y, x, y, comstr, &sx, &sy);
}

// Indexes the square without a bounds check, so callers test the coordinates or the plane first.
static bool unexplored(int32_t p, int32_t x, int32_t y) { return squares[x][y].known[p] < 1; }

// The exploration c has under way: its target and way when the target is
// still unexplored and a way leads there, else d < 1.
static bool oldexploration(int32_t c, int32_t comstr, int32_t &ex, int32_t &ey, int32_t &d) {
  ex = comexplorex[c];
  ey = comexplorey[c];
  d = 0;
  if (complan[c][PLAN_KIND] != 2) return false;
  // Squares on the outermost edge are not carried on with. This test also keeps the -1 of an unset
  // target away from the index below.
  if (ex < 1 || ex >= scanwidth - 1 || ey < 1 || ey >= worldh - 1) return false;
  if (!unexplored(unittab[comtab[c].unr].owner, ex, ey)) return false;
  d = wayto(c, ex, ey, comstr);
  return d >= 1;
}

static aimlist aims;

int32_t explorescore(int32_t c, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  const unit &cu = unittab[comtab[c].unr];
  const int32_t p = cu.owner, ux = cu.x, uy = cu.y;
  const int32_t comstr = comarmystrength(c);
  const uint64_t mt = armymovetype(c) & MOVEBYTE;
  logdebug2("ailog_move:   exploration for %s (comstr %d)\n", fullcomname(c), comstr);

  // Carry on with an exploration under way; a near one is kept outright.
  int32_t es = 0;
  int32_t ex, ey, d;
  if (oldexploration(c, comstr, ex, ey, d)) {
    // A way of 12 scores 28 and is returned at once; a way of 25 scores 15 and only sets the mark
    // that new squares have to beat.
    es = EXPLOREBASE - d;
    tx = ex;
    ty = ey;
    if (d < EXPLOREKEEP) {
      logdebug2("ailog_move:   cont old exploration to %d,%d (score %d)\n", ex, ey, es);
      return es;
    }
    logdebug2("ailog_move:   maybe cont old exploration to %d,%d (score %d)\n", ex, ey, es);
  }
  const int32_t plane = getplane(ux, uy);
  if (plane < 0) {
    tx = ty = -1;
    return 0;
  }
  takeaims(c, aims);
  aiframe();
  logdebug2("ailog_move:   exploration nearby (bestscore %d)\n", es);

  // A quarter of the unexplored squares next to the army.
  for (int32_t y = uy - EXPLORENEAR; y <= uy + EXPLORENEAR; y++)
    for (int32_t x = ux - EXPLORENEAR; x <= ux + EXPLORENEAR; x++) {
      if (getplane(x, y) != plane || !unexplored(p, x, y) || (x == ux && y == uy)) continue;
      if (rnd(100) < 75 || refusesquare(c, mt, x, y)) continue;
      // At distance 1 this gives 35 to 44, at distance 4 only 20 to 29; a wet square then keeps a
      // third, so 35 becomes 11.
      int32_t s = EXPLOREBASE + rnd(10) - 5 * aidistance(x, y, ux, uy);
      if (iswet(x, y)) s /= 3;
      // Tested before and after the penalty for other commanders' aims: a square that already
      // loses needs no count, and the way search is left to squares that would win.
      if (s <= es) continue;
      s -= AIAIMPENALTY * countaiming(aims, x, y, 1);
      if (s <= es) continue;
      if (!armycanenter(c, x, y)) {
        logdebug2("mayentersquare (%s) failed\n", sqname(x, y));
        continue;
      }
      logdebug2("maybeexplore (%s)\n", sqname(x, y));
      if (wayto(c, x, y, comstr) < 0) continue;
      es = s;
      tx = x;
      ty = y;
    }

  // Unexplored squares around the far side of the portals the player knows.
  logdebug2("ailog_move:   exploration gates\n");
  for (int32_t y = uy - EXPLOREGATES; y <= uy + EXPLOREGATES; y++)
    for (int32_t x = ux - EXPLOREGATES; x <= ux + EXPLOREGATES; x++) {
      if (getplane(x, y) != plane || squares[x][y].portal < 1 || squares[x][y].known[p] < 1) continue;
      int32_t gx, gy;
      // A portal may have several exits; one draw decides which far side is searched this time.
      if (!randportalexit(squares[x][y].portal, &gx, &gy, x, y)) continue;
      const int32_t gplane = getplane(gx, gy);
      if (gplane < 0 || gplane == PLANE_VOID) continue;
      // Rolled once per portal, so its tries differ only by their number and the aims near them.
      const int32_t base = EXPLOREBASE + rnd(20);
      const int32_t px = std::abs(x - ux), py = std::abs(y - uy);
      for (int32_t q = 0; q < EXPLOREGATETRIES; q++) {
        // The box widens with q: the first try reaches 2 squares either side of the exit, the last
        // from 6 before it to 7 beyond.
        const int32_t sx = gx - 2 - q / 4 + rnd(q / 2 + 5);
        const int32_t sy = gy - 2 - q / 4 + rnd(q / 2 + 5);
        if (getplane(sx, sy) != gplane || !unexplored(p, sx, sy) || refusesquare(c, mt, sx, sy)) continue;
        // A square 3 or more away also needs a bearable square halfway to it.
        if ((std::abs(sx - gx) >= 3 || std::abs(sy - gy) >= 3) &&
            refusesquare(c, mt, gx + (sx - gx) / 2, gy + (sy - gy) / 2))
          continue;
        // With base 50, a portal 3 and 4 squares off and q 2, the score is 41.
        int32_t s = base - q - py - px;
        if (s <= es) continue;
        s -= AIAIMPENALTY * countaiming(aims, sx, sy, 1);
        if (s <= es) continue;
        const int32_t way = wayto(c, sx, sy, comstr);
        logdebug2("ailog_move:   through portal %s to %s, dist %d (q %d)\n", sqname(x, y), sqname(sx, sy), way, q);
        if (way < 0) continue;
        es = s;
        tx = sx;
        ty = sy;
        // The first square that wins ends the tries, since later ones start from a lower score.
        break;
      }
    }

  // Failing those, a tenth of the unexplored squares further out.
  if (es < 1) {
    const uint64_t amt = armymovetype(c);
    logdebug2("ailog_move:   exploration further away (mt_water %d, mt_noland %d)\n", (amt & MV_WATER) ? 1 : 0,
              (amt & MV_NOLAND) ? 1 : 0);
    for (int32_t y = uy - EXPLOREFURTHER; y <= uy + EXPLOREFURTHER; y++)
      for (int32_t x = ux - EXPLOREFURTHER; x <= ux + EXPLOREFURTHER; x++) {
        if (getplane(x, y) != plane || !unexplored(p, x, y) || (x == ux && y == uy)) continue;
        if (rnd(100) < 90) continue;
        if (refusesquare(c, mt, x, y) || refusesquare(c, mt, ux + (x - ux) / 2, uy + (y - uy) / 2)) continue;
        int32_t s = 20 + rnd(10) - aidistance(x, y, ux, uy);
        if (squares[x][y].terrain == TERR_DEEPSEA) {
          if (rnd(100) < 75) continue;
          // Rounds up, so a positive score stays positive: 10 becomes 4 and 1 stays 1.
          s = (s + 2) / 3;
        }
        if (s <= es) continue;
        s -= AIAIMPENALTY * countaiming(aims, x, y, 1);
        if (s <= es) continue;
        if (!armycanenter(c, x, y)) {
          logdebug2("ailog_move: mayentersquare (%s) failed\n", sqname(x, y));
          continue;
        }
        logdebug2("ailog_move: maybeexplorefaraway (%s)\n", sqname(x, y));
        if (wayto(c, x, y, comstr) < 0) continue;
        es = s;
        tx = x;
        ty = y;
      }
  }
  logdebug2("ailog_move:   new exploration to %s (score %d)\n", sqname(tx, ty), es);
  return es;
}

int32_t farexplore(int32_t c, int32_t comstr, int32_t &tx, int32_t &ty) {
  tx = ty = -1;
  if (c < 0 || c > comlast || comtab[c].unr < 0) return 0;
  aiframe();
  const unit &cu = unittab[comtab[c].unr];
  const int32_t p = cu.owner;
  int32_t best = 0, bestd = -999;
  int32_t ex, ey, d;
  if (oldexploration(c, comstr, ex, ey, d)) {
    if (d < EXPLOREKEEP) {
      logdebug2("ailog_move:   cont old exploration to %d,%d (score %d)\n", ex, ey, EXPLOREBASE - d);
      tx = ex;
      ty = ey;
      return EXPLOREBASE - d;
    }
    logdebug2("ailog_move:   maybe cont old exploration to %d,%d (score %d)\n", ex, ey, EXPLOREBASE - d);
    best = EXPLOREBASE - d;
    bestd = d;
    tx = ex;
    ty = ey;
  }
  if (getplane(cu.x, cu.y) < 0) return 0;
  const uint64_t mt = armymovetype(c) & MOVEBYTE;
  for (int32_t j = 0; j < FAREXPLORETRIES; j++) {
    int32_t x, y;
    // Half the draws come from one plane, the other half from the whole map, whatever the plane;
    // the way search decides whether the square can be reached.
    if (rnd(100) <= 49) {
      randloc(PLANE_VELTMARK, -1, x, y);
    } else {
      x = scanwidth < 2 ? 0 : rnd(scanwidth);
      y = worldh < 2 ? 0 : rnd(worldh);
    }
    if (x < 0 || y < 0 || !unexplored(p, x, y) || (x == cu.x && y == cu.y) || refusesquare(c, mt, x, y)) continue;
    if (squares[x][y].terrain == TERR_DEEPSEA && rnd(100) < 75) continue;
    if (!armycanenter(c, x, y)) {
      logdebug2("mayentersquare (%s) failed\n", sqname(x, y));
      continue;
    }
    d = wayto(c, x, y, comstr);
    logdebug2("  farexplore try %d (%s), dist %d (bestscore %d)\n", j, sqname(x, y), d, best);
    // With no old target best starts at 0, so a way of 39 still wins with 1 and a way of 40 does
    // not.
    if (d > 0 && EXPLOREBASE - d > best) {
      best = EXPLOREBASE - d;
      bestd = d;
      tx = x;
      ty = y;
    }
  }
  logdebug2("ailog_move:   new farexploration to %d,%d (score %d) dist %d\n", tx, ty, best, bestd);
  return best;
}
