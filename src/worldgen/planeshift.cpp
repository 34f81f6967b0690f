#include "worldgen/planeshift.h"

#include <cstring>

#include "classes/players.h"
#include "movement/entersquare.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/vision.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

uint8_t planeshiftquiet = 0;

static constexpr int32_t ARRIVALVIEW = 3;  // the owner sees this far around the arrival

// Moves one unit alone to (x, y) as a teleport does, without its followers
// and without a new look around: the square-entering steps of movement run
// around the move (an arrival may spring an ambush, overrun a few weak
// enemies or take an empty square), both squares' counts follow it, and a
// battle pending where it arrives takes its owner's points there.
static void teleportunit(int32_t u, int32_t x, int32_t y) {
  unit &un = unittab[u];
  const int32_t ox = un.x, oy = un.y;
  const int32_t mover = un.owner >= 0 && un.owner < MAXPLAYERS ? un.owner : -1;
  logdebug1("teleport %s(%d,%d) to %d,%d", unitname(u), ox, oy, x, y);
  beforeentersq(mover, x, y);
  un.x = x;
  un.y = y;
  sqindexunit(u);
  if (onmap(ox, oy)) updatesqarmy(ox, oy);
  updatesqarmy(x, y);
  square &dst = squares[x][y];
  if (squnits[x][y] < 0 && mover >= 0) {
    useupapsq(mover, x, y);
    if (dst.attacker < 0) dst.attacker = static_cast<int16_t>(mover);
  }
  afterentersq(mover, x, y);
}

// Carries the unit to its relative square of plane q; a plane without that
// square leaves it where it is.
static void shiftunit(int32_t u, int32_t q) {
  int32_t x = unittab[u].x, y = unittab[u].y;
  coordtoplane(q, x, y);
  logdebug1("planeshiftunit %s to %d (%d,%d)", fullunitname(u), q, x, y);
  if (onmap(x, y)) teleportunit(u, x, y);
}

// The unit no longer follows anyone and stays where it stands.
static void leavebehind(int32_t u) {
  resetunitfollowercount(u);
  setunitfol(u, FOL_NONE);
}

void planeshiftcom(int32_t cnr, int32_t q, int32_t ability, uint64_t mtreq, uint64_t benreq) {
  // Only a living commander standing on a plane shifts.
  const int32_t u = cnr >= 0 && cnr <= comlast ? comtab[cnr].unr : -1;
  if (u < 0 || u > unitlast || q < 0 || unittab[u].hp <= 0) return;
  if (getplane(unittab[u].x, unittab[u].y) < 0) return;
  const int32_t owner = unittab[u].owner;
  // The followers first, each from its own square.
  planeshiftquiet = 1;
  for (int32_t v = 0; v <= unitlast; v++) {
    if (unittab[v].hp <= 0 || unittab[v].fol != cnr) continue;
    if (mtreq != 0 && (gmt(v) & mtreq) != mtreq) {
      logdebug1("planeshiftcom: %s removed because mtreq", fullunitname(v));
      leavebehind(v);
    } else if (ability > 0 && unitability(v, ability, FXSUM, nullptr, 0, nullptr) <= 0) {
      logdebug1("planeshiftcom: %s removed because fxreq %d", fullunitname(v), ability);
      leavebehind(v);
    } else if (benreq != 0 && (unittab[v].flags2 & benreq) != benreq) {
      logdebug1("planeshiftcom: %s removed because benreq", fullunitname(v));
      leavebehind(v);
    } else {
      shiftunit(v, q);
    }
  }
  planeshiftquiet = 0;
  // Then the commander, and its owner sees around the square it reaches.
  shiftunit(u, q);
  const int32_t x = unittab[u].x, y = unittab[u].y;
  if (onmap(x, y) && owner >= 0 && owner < MAXPLAYERS)
    updatevision(owner, x - ARRIVALVIEW, y - ARRIVALVIEW, x + ARRIVALVIEW, y + ARRIVALVIEW);
}

void planeshiftmonsters(int32_t sqchance, int32_t unitchance, const char *name) {
  logdebug1("planeshiftmonsters");
  if (planelast < PLANE_HADES) return;
  const plane &hades = planes[PLANE_HADES];
  for (int32_t y = hades.y0; y < hades.y0 + hades.h; y++)
    for (int32_t x = hades.x0; x < hades.x0 + hades.w; x++) {
      if (rnd(100) >= sqchance || x >= scanwidth || !onmap(x, y) || squnits[x][y] == 0) continue;
      int32_t owner = PL_INDEPENDENTS, tx = -1, ty = -1, crossed = 0;
      for (int32_t v = 0; v <= unitlast; v++) {
        const unit &un = unittab[v];
        if (un.hp <= 0 || un.x != x || un.y != y || un.mnr < 0 || strcmp(montab[un.mnr].name, name) != 0) continue;
        if (rnd(100) >= unitchance) continue;
        owner = un.owner;
        tx = x;
        ty = y;
        coordtoplane(PLANE_VELTMARK, tx, ty);
        logdebug1("planeshiftunit %s to %d (%d,%d)", fullunitname(v), PLANE_VELTMARK, tx, ty);
        if (!onmap(tx, ty)) continue;
        teleportunit(v, tx, ty);
        crossed++;
      }
      // Each spirit that crosses arrives with a companion.
      if (crossed > 0) populate(tx, ty, name, crossed, owner, FOL_NONE);
    }
}
