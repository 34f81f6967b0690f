#include "turn/skymist.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "classes/players.h"
#include "magic/teleport.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/worldroutines.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/prefetch.h"
#include "world/rowscan.h"
#include "world/setterrain.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

int32_t mistleft = 0;

// Squares of the 3x3 block around (x, y) within its plane holding any of the
// terrains.
static int32_t countblock(int32_t x, int32_t y, std::initializer_list<int16_t> terrains) {
  const int32_t p = getplane(x, y);
  int32_t n = 0;
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++) {
      if (getplane(i, j) != p) continue;
      for (const int16_t t : terrains)
        if (squares[i][j].terrain == t) {
          n++;
          break;
        }
    }
  return n;
}

// The units on a square as the debug lines tell them.
static const char *armytext(int32_t x, int32_t y) {
  static char text[64];
  const int32_t n = onmap(x, y) ? squnits[x][y] : 0;
  if (n == 0) return "There are no units here";
  snprintf(text, sizeof text, "There are %d units here", n);
  return text;
}

// Clouds are born of lonely clouds, cloud forests and beanstalks, and
// unstable ones settle or begin to disperse.
static int32_t cloudgrowth(const plane &pl) {
  int32_t changes = 0;
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      switch (squares[x][y].terrain) {
        case TERR_CLOUDS:
          if (rnd(100) < 5 && countblock(x, y, {TERR_SKY}) >= 8) {
            setterrain(x, y, TERR_UNSTABLECLOUDS);
            changes++;
          }
          break;
        case TERR_CLOUDFOREST:
          if (rnd(100) < 50) changes += makeunstablecloud(x, y, CLOUDFOREST_STEPS);
          break;
        case TERR_BEANSTALK:
          changes += makeunstablecloud(x, y, 1);
          break;
        case TERR_UNSTABLECLOUDS:
          if (rnd(100) < 5 && countblock(x, y, {TERR_CLOUDS}) > 6) {
            setterrain(x, y, TERR_CLOUDS);
            changes++;
          } else if (rnd(100) < 10) {
            setterrain(x, y, TERR_DISPERSINGCLOUDS);
            changes++;
          }
          break;
        case TERR_DISPERSINGCLOUDS:
          // The strange mist holds dispersing clouds together.
          if (mistleft <= 0 || rnd(100) < 25) {
            logdebug1("sscloud: cloud dispersing at %d,%d (%s)\n", x, y, armytext(x, y));
            setterrain(x, y, TERR_SKY);
            changes++;
          }
          break;
        default:
          break;
      }
    }
  return changes;
}

// Clouds over a desert of the main world break up.
static int32_t desertheat(const plane &pl) {
  int32_t changes = 0;
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      const int16_t t = squares[x][y].terrain;
      if (t != TERR_UNSTABLECLOUDS && t != TERR_CLOUDS) continue;
      int32_t gx = x, gy = y;
      coordtoplane(PLANE_VELTMARK, gx, gy);
      if (!onmap(gx, gy) || squares[gx][gy].ground != GR_SAND) continue;
      if (t == TERR_UNSTABLECLOUDS) {
        if (rnd(100) < 50 && countblock(x, y, {TERR_CLOUDS}) >= 3) {
          logdebug1("sscloud: desert unstable -> dispersing at %d,%d (%s)\n", x, y, armytext(x, y));
          setterrain(x, y, TERR_DISPERSINGCLOUDS);
          changes++;
        }
      } else if (rnd(100) < 2 && countblock(x, y, {TERR_CLOUDS}) >= 3) {
        logdebug1("sscloud: desert cloud -> unstable at %d,%d (%s)\n", x, y, armytext(x, y));
        setterrain(x, y, TERR_UNSTABLECLOUDS);
        changes++;
      }
    }
  return changes;
}

// Loose clouds drift into open sky with whatever stands on them.
static int32_t clouddrift(const plane &pl) {
  int32_t changes = 0;
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      const int16_t t = squares[x][y].terrain;
      if (t != TERR_UNSTABLECLOUDS && t != TERR_DISPERSINGCLOUDS && t != TERR_DRIFTINGCLOUDS) continue;
      if (rnd(100) >= 50) continue;
      const int32_t tx = x + rnd(3) - 1;
      const int32_t ty = y + rnd(3) - 1;
      if (!onmap(tx, ty) || squares[tx][ty].terrain != TERR_SKY) continue;
      logdebug1("sscloud: move unstable cloud at %d,%d (%s)\n", x, y, armytext(x, y));
      square &from = squares[x][y];
      setterrain(tx, ty, t);
      if (squnits[x][y] != 0) dotele(-1, 0, x, y, tx, ty, 1);
      square &to = squares[tx][ty];
      setsqowner(tx, ty, from.owner);
      to.spec = from.spec;
      if (from.owner >= 0 && from.owner < MAXPLAYERS) from.ownedago[from.owner] = -1;
      setsqowner(x, y, PL_INDEPENDENTS);
      setterrain(x, y, TERR_SKY);
      from.spec = 0;
      changes++;
    }
  return changes;
}

// Open sky closed in by clouds becomes cloud itself.
static int32_t cloudfill(const plane &pl) {
  int32_t changes = 0;
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      if (squares[x][y].terrain != TERR_SKY) continue;
      const int32_t open = countblock(x, y, {TERR_SKY, TERR_VOID});
      const int32_t clouds = countblock(x, y, {TERR_CLOUDS, TERR_UNSTABLECLOUDS, TERR_DISPERSINGCLOUDS});
      if (open > 2 || clouds <= 4) continue;
      logdebug1("sscloud: fill in at %d,%d (%d %d)\n", x, y, open, clouds);
      setterrain(x, y, TERR_UNSTABLECLOUDS);
      changes++;
    }
  return changes;
}

void skystorms() {
  if (rnd(100) >= 50) return;
  if (PLANE_SKY > planelast || planes[PLANE_SKY].w <= 0) return;
  const plane &pl = planes[PLANE_SKY];
  int32_t changes = cloudgrowth(pl);
  changes += desertheat(pl);
  changes += clouddrift(pl);
  changes += cloudfill(pl);
  if (changes > 0) calcground(pl.x0, pl.y0, pl.w, pl.h, -1);
  logdebug1("sscloud: done %d\n", changes);
}

// A walk from a misty square lays mist on the first clear square within
// reach; a step out of the source's plane goes back to the source.
static void spreadmist(int32_t sx, int32_t sy, int32_t radius) {
  const int32_t p = getplane(sx, sy);
  int32_t x = sx, y = sy;
  for (int32_t k = 0; k < MIST_WALKTRIES; k++) {
    const int32_t dx = x - sx, dy = y - sy;
    if (radius >= 0 && !(squares[x][y].spec & SQ_MIST) && isqrt(dx * dx + dy * dy) <= radius) {
      squares[x][y].spec |= SQ_MIST;
      return;
    }
    const int32_t step = rnd(3) - 1;
    int32_t nx = x, ny = y;
    if (rnd(2) == 0) nx += step;
    else ny += step;
    if (getplane(nx, ny) != p) {
      nx = sx;
      ny = sy;
    }
    x = nx;
    y = ny;
  }
}

void mistmonth() {
  // The misty squares, and in the order of the grid the squares of misty
  // terrain, found in one pass: the mist lifting changes no terrain.
  static rowscan misty;
  static std::vector<int32_t> breathing;  // x * MAPH + y, columns outermost
  breathing.clear();
  rowscanpick(misty, scanwidth, worldh, [](int32_t x, int32_t y) {
    if (y == 0) {
      prefetchcolumn(x + 1, worldh, offsetof(square, terrain));
      prefetchcolumn(x + 1, worldh, offsetof(square, spec));
    }
    const square &sq = squares[x][y];
    const int32_t t = sq.terrain;
    if (t > 0 && validterrain(t) && (terraintab[t].spec & TSPEC_MISTY)) breathing.push_back(x * MAPH + y);
    return (sq.spec & SQ_MIST) != 0;
  });
  // Mist lifts, row by row; only the misty squares draw.
  rowscanvisit(misty, [](int32_t x, int32_t y) {
    if (rnd(100) < MIST_LIFTCHANCE) squares[x][y].spec &= ~SQ_MIST;
  });
  // Misty terrain breathes out more.
  for (const int32_t k : breathing) {
    const int32_t x = k / MAPH, y = k % MAPH;
    const int32_t t = squares[x][y].terrain;
    const int64_t rare = terrainprop(t, TPROP_MISTRARE);
    if (rare > 0 && rnd(100) >= rare) continue;
    logdebug1("mist: spread from %d,%d\n", x, y);
    const int64_t r = terrainprop(t, TPROP_MISTRADIUS);
    spreadmist(x, y, r == 0 ? MIST_RADIUS : static_cast<int32_t>(r));
  }
}
