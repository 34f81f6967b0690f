#include "magic/teleport.h"

#include "classes/players.h"
#include "mapview/shownunit.h"
#include "movement/entersquare.h"
#include "net/squarepackets.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/followers.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/conquest.h"
#include "world/mapviewhooks.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_BURNFOREST = fxid("burnforest");
static constexpr int32_t AUTOBURN_MIN = 100;  // the army's best value that sets forests alight

static void forgetshown(int32_t x, int32_t y) {
  if (!onmap(x, y)) return;
  square &sq = squares[x][y];
  sq.showunit = sq.showcom = SHOWSTALE;
  sq.showmark = SHOWSTALE;
}

int32_t dotele(int32_t unr, int32_t withfollowers, int32_t fromx, int32_t fromy, int32_t tox, int32_t toy,
               int32_t novision) {
  logdebug1("teleport %s(%d,%d) to %d,%d\n", unr >= 0 && unr < MAXUNITS ? unitname(unr) : "-", fromx, fromy, tox,
            toy);
  if (unr < 0 && fromx < 0) {
    logdebug1("  teleport fail 1\n");
    return -1;
  }
  if (getplane(tox, toy) < 0) {
    logdebug1("  teleport fail 2\n");
    return -1;
  }
  fatalif(fromx < 0 && unr >= MAXUNITS, "dotele: no unr");
  // A named unit moves as its owner, even when its whole square goes; a
  // square alone moves as its army's holder.
  int32_t mover = unr >= 0 && unr < MAXUNITS ? unittab[unr].owner
                  : onmap(fromx, fromy)     ? squares[fromx][fromy].defender
                                            : -1;
  if (mover >= MAXPLAYERS) mover = -1;
  beforeentersq(mover, tox, toy);

  // The unit and its army, or everybody on the square.
  int32_t moved = 0, cnr = -1, srcx = fromx, srcy = fromy;
  if (fromx < 0) {
    unit &s = unittab[unr];
    srcx = s.x;
    srcy = s.y;
    cnr = unitcom(unr);
    // The next unit is taken before one leaves the square's walk.
    if (withfollowers && cnr >= 0)
      for (int32_t u = sqwalkfirst(srcx, srcy), n = -1; u >= 0; u = n) {
        n = sqwalknext(u, srcx, srcy);
        unit &f = unittab[u];
        if (u == unr || f.fol != cnr) continue;
        f.x = tox;
        f.y = toy;
        sqindexunit(u);
        moved++;
      }
    s.x = tox;
    s.y = toy;
    sqindexunit(unr);
    moved++;
  } else {
    for (int32_t u = sqwalkfirst(fromx, fromy), n = -1; u >= 0; u = n) {
      n = sqwalknext(u, fromx, fromy);
      unit &s = unittab[u];
      s.x = tox;
      s.y = toy;
      sqindexunit(u);
      moved++;
    }
  }
  if (moved == 0) return 0;

  // The army's links, both squares' counts, and a pending battle that the
  // arrivals join.
  const int32_t leader = cnr >= 0 ? cnr : unr >= 0 && unr < MAXUNITS ? unittab[unr].fol : -1;
  if (leader >= 0) removebadfollowers(leader);
  if (onmap(srcx, srcy)) {
    setholdit(srcx, srcy, 0);
    updatesqarmy(srcx, srcy);
  }
  updatesqarmy(tox, toy);
  square &dst = squares[tox][toy];
  if (squnits[tox][toy] < 0 && mover >= 0) {
    useupapsq(mover, tox, toy);
    if (dst.attacker < 0) dst.attacker = static_cast<int16_t>(mover);
  }
  // An army that burns its way sets the forest it arrives in alight.
  if (cnr >= 0 && armyability(cnr, FX_BURNFOREST, 0, FXBEST) >= AUTOBURN_MIN && !issnowy(tox, toy))
    burnsq(mover, tox, toy);
  afterentersq(mover, tox, toy);

  // What the map shows changes on the two squares, and with new sight
  // anywhere around the arrival.
  if (!novision) {
    if (mover >= 0)
      updatevision(mover, tox - TELEVISION_REACH, toy - TELEVISION_REACH, tox + TELEVISION_REACH,
                   toy + TELEVISION_REACH);
    resetdrawcache();
  } else {
    forgetshown(srcx, srcy);
    forgetshown(tox, toy);
  }
  logdebug2("  %d units teleported\n", moved);
  return moved;
}

void teleportcom(int32_t cnr, int32_t x, int32_t y) {
  if (cnr < 0 || cnr >= MAXCOMS || comtab[cnr].unr < 0) return;
  dotele(comtab[cnr].unr, 1, -1, -1, x, y, 0);
}

int32_t randtele(int32_t unr, int32_t treq, int32_t withfollowers) {
  if (unr < 0 || unr >= MAXUNITS) return 0;
  for (int32_t k = 0; k < RANDTELE_TRIES; k++) {
    const int32_t x = rnd(worldw), y = rnd(worldh);
    const int32_t t = sqterrain(x, y);
    if (t < 0 || t == TERR_CAVEWALL || t == TERR_MOISTCAVEWALL || !checktreq(treq, x, y)) continue;
    dotele(unr, withfollowers, -1, -1, x, y, 0);
    centerview(unittab[unr].x, unittab[unr].y);
    logdebug1("randtele: to %s\n", sqname(x, y));
    return 1;
  }
  logdebug1("randtele: no dest found %d\n", treq);
  return 0;
}

// After a swap: the square's army and owner, and a battle on it waits for
// everybody's next month.
static void afterswap(int32_t x, int32_t y) {
  updatesqarmy(x, y);
  checkconqsq(x, y);
  if (squnits[x][y] < 0) useupapsq(-1, x, y);
  updatevision(-1, x - TELEVISION_REACH, y - TELEVISION_REACH, x + TELEVISION_REACH, y + TELEVISION_REACH);
}

void locswap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  logdebug1("locswap %s and %s\n", sqname(x1, y1), sqname(x2, y2));
  if (!onmap(x1, y1) || !onmap(x2, y2)) return;
  serverlocswap(x1, y1, x2, y2);
  // Each living unit is visited once, so a square swapped with itself keeps
  // its army.
  for (int32_t u = 0; u <= unitlast; u++) {
    unit &s = unittab[u];
    if (s.hp <= 0) continue;
    if (s.x == x1 && s.y == y1) {
      s.x = x2;
      s.y = y2;
    } else if (s.x == x2 && s.y == y2) {
      s.x = x1;
      s.y = y1;
    }
    sqindexunit(u);
  }
  afterswap(x1, y1);
  afterswap(x2, y2);
  resetdrawcache();
}
