#include "world/randloc.h"

#include <algorithm>
#include <cstdlib>

#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

// An offset into an extent; an extent of 1 or less draws no number.
static int32_t drawoffset(int32_t extent) { return extent > 1 ? rnd(extent) : 0; }

// A square of one plane: x first, then y.
static void drawinplane(int32_t p, int32_t &x, int32_t &y) {
  const plane &pl = planes[p];
  x = pl.x0 + drawoffset(pl.w);
  y = pl.y0 + drawoffset(pl.h);
}

// A rectangle of squares that the draws of a picker can land on.
struct drawarea {
  int32_t x0, y0, w, h;  // w and h at least 1
};

// The squares drawinplane draws from, and how many draws it makes.
static drawarea planearea(int32_t p) {
  const plane &pl = planes[p];
  return {pl.x0, pl.y0, std::max(pl.w, 1), std::max(pl.h, 1)};
}
static int32_t planedraws(int32_t p) { return (planes[p].w > 1) + (planes[p].h > 1); }

// A square of a plane or a plane code; the main planes draw their plane anew
// each time, the Sky and Agartha a quarter of the time each.
static void drawsquare(int32_t p, int32_t &x, int32_t &y) {
  if (p >= 0) {
    drawinplane(p, x, y);
  } else if (p == PLANES_MAIN) {
    const int32_t r = rnd(4);
    drawinplane(r <= 1 ? PLANE_VELTMARK : r == 2 ? PLANE_SKY : PLANE_AGARTHA, x, y);
  } else {
    x = drawoffset(scanwidth);
    y = drawoffset(worldh);
  }
}

// The squares drawsquare can land on, at most three areas; the draws of
// one try, -1 when they vary from try to try.
static int32_t drawareas(int32_t p, drawarea areas[3], int32_t &draws) {
  if (p >= 0) {
    areas[0] = planearea(p);
    draws = planedraws(p);
    return 1;
  }
  if (p == PLANES_MAIN) {
    const int32_t main[3] = {PLANE_VELTMARK, PLANE_SKY, PLANE_AGARTHA};
    for (int32_t i = 0; i < 3; i++) areas[i] = planearea(main[i]);
    const int32_t d = planedraws(PLANE_VELTMARK);
    draws = d == planedraws(PLANE_SKY) && d == planedraws(PLANE_AGARTHA) ? 1 + d : -1;
    return 3;
  }
  areas[0] = {0, 0, std::max(scanwidth, 1), std::max(worldh, 1)};
  draws = (scanwidth > 1) + (worldh > 1);
  return 1;
}

// Which squares of a picker's areas pass its test, filled once a picker has
// missed for long.
static uint8_t fitmap[MAPW][MAPH];

// The tries of a picker: each try draws a square and tests it; the first
// that passes is the pick. A picker that misses for long would ask the same
// squares again and again, so from then on each square of its areas is
// tested once and the tries only look up the answer; when no square passes,
// the draws of the remaining tries are skipped without being made.
// A test that could end the program (an invalid code) is never asked of
// squares the tries do not draw: nareas 0 keeps to the tries.
template <typename Draw, typename Fits>
static bool picksquare(int32_t tries, const drawarea *areas, int32_t nareas, int32_t drawspertry, Draw draw,
                       Fits fits, int32_t &x, int32_t &y) {
  int64_t squaresin = 0;
  for (int32_t a = 0; a < nareas; a++) squaresin += int64_t{areas[a].w} * areas[a].h;
  const int32_t direct =
      nareas == 0 ? tries : static_cast<int32_t>(std::min<int64_t>(tries, std::max<int64_t>(16, squaresin / 4)));
  for (int32_t i = 0; i < direct; i++) {
    int32_t cx, cy;
    draw(cx, cy);
    if (fits(cx, cy)) {
      x = cx;
      y = cy;
      return true;
    }
  }
  if (direct == tries) return false;
  int64_t hits = 0;
  for (int32_t a = 0; a < nareas; a++)
    for (int32_t i = areas[a].x0; i < areas[a].x0 + areas[a].w; i++)
      for (int32_t j = areas[a].y0; j < areas[a].y0 + areas[a].h; j++) hits += fitmap[i][j] = fits(i, j);
  if (hits == 0 && drawspertry >= 0) {
    skiprnd(int64_t{drawspertry} * (tries - direct));
    return false;
  }
  for (int32_t i = direct; i < tries; i++) {
    int32_t cx, cy;
    draw(cx, cy);
    if (fitmap[cx][cy]) {
      x = cx;
      y = cy;
      return true;
    }
  }
  return false;
}

int32_t randloc(int32_t plane, int32_t treq, int32_t &x, int32_t &y) {
  x = y = -1;
  drawarea areas[3];
  int32_t draws = -1;
  const int32_t n = drawareas(plane, areas, draws);
  return picksquare(
      RANDLOC_TRIES, areas, n, draws, [plane](int32_t &cx, int32_t &cy) { drawsquare(plane, cx, cy); },
      [treq](int32_t cx, int32_t cy) { return checktreq(treq, cx, cy) != 0; }, x, y);
}

int64_t randlocmisseddraws(int32_t plane) {
  drawarea areas[3];
  int32_t draws = -1;
  drawareas(plane, areas, draws);
  return draws < 0 ? -1 : int64_t{draws} * RANDLOC_TRIES;
}

int32_t randlocnbors(int32_t plane, int32_t treqa, int32_t treqb, int32_t min, int32_t max, int32_t &x,
                     int32_t &y) {
  x = y = -1;
  drawarea areas[3];
  int32_t draws = -1;
  // An invalid treqb ends the program only once a square meeting treqa is drawn.
  const int32_t n = validtreq(treqb) ? drawareas(plane, areas, draws) : 0;
  auto fits = [=](int32_t cx, int32_t cy) {
    if (!checktreq(treqa, cx, cy)) return false;
    int32_t around = 0;
    for (int32_t nx = cx - 1; nx <= cx + 1; nx++)
      for (int32_t ny = cy - 1; ny <= cy + 1; ny++)
        if (checktreq(treqb, nx, ny)) around++;
    return around >= min && around <= max;
  };
  return picksquare(
      RANDLOC_TRIES, areas, n, draws, [plane](int32_t &cx, int32_t &cy) { drawsquare(plane, cx, cy); }, fits, x, y);
}

int32_t randforeigncitadel(int32_t p, int32_t plane, int32_t &x, int32_t &y) {
  x = y = -1;
  for (int32_t i = 0; i < RANDCITADEL_TRIES; i++) {
    int32_t cx, cy;
    drawsquare(plane, cx, cy);
    if (checktreq(TREQ_CITADELS, cx, cy) && !sameteam(squares[cx][cy].owner, p)) {
      x = cx;
      y = cy;
      return 1;
    }
  }
  return 0;
}

int32_t randownedloc(int32_t p, int32_t plane, int32_t treq, int32_t *x, int32_t *y) {
  if (x) *x = -1;
  if (y) *y = -1;
  int32_t keptx[RANDOWNED_KEEP], kepty[RANDOWNED_KEEP];
  int32_t n = 0;
  for (int32_t cy = 0; cy < worldh && n < RANDOWNED_KEEP; cy++)
    for (int32_t cx = 0; cx < scanwidth && n < RANDOWNED_KEEP; cx++) {
      const bool owned = onmap(cx, cy) ? squares[cx][cy].owner == p : p == -1;
      if (!owned || !planeincode(plane, getplane(cx, cy)) || !checktreq(treq, cx, cy)) continue;
      keptx[n] = cx;
      kepty[n] = cy;
      n++;
    }
  logdebug1("randownedloc p%d, treq %d = %d\n", p, treq, n);
  if (n == 0) return 0;
  if (x && y) {
    const int32_t pick = n > 1 ? rnd(n) : 0;
    *x = keptx[pick];
    *y = kepty[pick];
  }
  return 1;
}

int32_t nearrandloc(int32_t plane, int32_t treq, int32_t x, int32_t y, int32_t &ox, int32_t &oy) {
  ox = oy = -1;
  if (plane < 0 || plane > planelast) return 0;
  struct candidate {
    int32_t x, y, dist;
  };
  candidate kept[NEARRAND_KEEP];
  int32_t n = 0;
  const struct plane &pl = planes[plane];
  for (int32_t cx = pl.x0; cx < pl.x0 + pl.w && n < NEARRAND_KEEP; cx++)
    for (int32_t cy = pl.y0; cy < pl.y0 + pl.h && n < NEARRAND_KEEP; cy++)
      if (checktreq(treq, cx, cy)) kept[n++] = {cx, cy, std::max(std::abs(x - cx), std::abs(y - cy))};
  if (n == 0) return 0;
  std::stable_sort(kept, kept + n, [](const candidate &a, const candidate &b) { return a.dist < b.dist; });
  int32_t pick = 0;
  for (int32_t i = 0; i < n; i++)
    if (rnd(100) < 30) {
      pick = i;
      break;
    }
  ox = kept[pick].x;
  oy = kept[pick].y;
  return 1;
}

// Dry land: no water, not flooded, and no sea for ships.
static bool dryland(int32_t x, int32_t y) { return iswatersq(x, y) == 0 && issea(x, y) == 0; }

// A square where a start site fits: terrain, dry land and no "nostart" flag.
static bool startroom(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  return t >= 0 && dryland(x, y) && !terrainhas(t, TSPEC_NOSTART);
}

// Whether the square lies in plane p's rectangle; getplane answers p only there.
static bool inplanerect(int32_t p, int32_t x, int32_t y) {
  if (p >= MAXPLANES) return true;
  const plane &pl = planes[p];
  return x >= pl.x0 && x < pl.x0 + pl.w && y >= pl.y0 && y < pl.y0 + pl.h;
}

int32_t randloc2(int32_t plane, int32_t kind, int32_t nounits, int32_t size, int32_t ta, int32_t tb, int32_t &x,
                 int32_t &y) {
  const int32_t nearx = x, neary = y;
  x = y = -1;
  for (int32_t i = 0; i < RANDLOC2_TRIES; i++) {
    int32_t cx, cy;
    if (kind == RL2_NEAR) {
      cx = std::clamp(nearx - 2 + rnd(5), 0, worldw - 1);
      cy = std::clamp(neary - 2 + rnd(5), 0, worldh - 1);
    } else {
      cx = worldw > 3 ? 1 + rnd(worldw - 2) : 1;
      cy = worldh >= 4 ? 1 + rnd(worldh - 2) : 1;
    }
    const int32_t t = sqterrain(cx, cy);
    if (t < 0) fatalexit("rl2, bad t");
    // The tests only read the world, so the cheap ones go first.
    if (ta != -1 && t != ta && t != tb) continue;
    if (plane >= 0 && (!inplanerect(plane, cx, cy) || getplane(cx, cy) != plane)) continue;
    const terrain &T = terraintab[t];
    if (kind > RL2_ANY && (t == TERR_VOID || T.apcost >= 99)) continue;
    if (nounits && cx < scanwidth && squnits[cx][cy] != 0) continue;
    if ((kind == RL2_DRYLAND || kind == RL2_NEAR) && !dryland(cx, cy)) continue;
    if (size >= 1 && !startroom(cx, cy)) continue;
    if (size >= 4 && (!startroom(cx + 1, cy) || !startroom(cx, cy + 1) || !startroom(cx + 1, cy + 1))) continue;
    x = cx;
    y = cy;
    return 1;
  }
  return 0;
}
