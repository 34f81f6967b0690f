/*
 * Portals are kept as a signed number on each square, with no separate table of links: squares
 * sharing the same absolute number belong together. A positive number marks an entrance, a
 * negative one a square that can only be arrived at. Every question about a link is therefore
 * answered by scanning squares, and destruction has to sweep the world for both signs. Placing a
 * portal writes only the squares' numbers, while destroying one also turns gateway sites to ruins
 * and reports each changed square.
 */
#include "worldgen/portals.h"

#include <cstdlib>

#include "classes/players.h"
#include "net/netsync.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "turn/messages.h"
#include "units/names.h"
#include "world/squares.h"
#include "world/terrainchange.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

constexpr int16_t TERR_PILLAROFPOWER = 255;
constexpr int32_t MSGTYPE_WORLDNEWS = 4;

static bool inscanned(int32_t x, int32_t y) { return x >= 0 && x < scanwidth && y >= 0 && y < worldh; }

// Squares of the scanned world carrying n or -n, counted up to the cap.
static int32_t portaluses(int32_t n) {
  int32_t count = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (std::abs(squares[x][y].portal) == n && ++count >= PORTAL_INUSECAP) return count;
  return count;
}

// Tries a limited number of random draws and stops at the first number no square carries in either
// sign. If every draw is taken, the last one is returned anyway, and the new portal then joins the
// squares already using it.
int32_t newportalnumber() {
  int32_t n = 0;
  for (int32_t i = 0; i < PORTAL_DRAWS; i++) {
    n = rnd(PORTAL_RANDOMSPAN) + PORTAL_RANDOMFIRST;
    if (portaluses(n) == 0) break;
  }
  return n;
}

void createportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t twoway) {
  // The number is drawn before the bounds test, so a call refused for a bad square still uses up
  // random draws.
  const int32_t n = newportalnumber();
  if (!inscanned(x1, y1) || !inscanned(x2, y2)) return;
  logdebug1("wlo: portal created at %s", sqname(x1, y1));
  squares[x1][y1].portal = static_cast<int16_t>(n);
  if (twoway) {
    logdebug1("wlo: portal2 created at %s", sqname(x2, y2));
    squares[x2][y2].portal = static_cast<int16_t>(n);
  } else {
    // The negated number keeps the far end findable by searches on the absolute value, while the
    // counts of entrances, which want a number above 0, pass over it.
    squares[x2][y2].portal = static_cast<int16_t>(-n);
  }
}

void linkportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n) {
  if (!inscanned(x1, y1) || !inscanned(x2, y2)) return;
  logdebug1("wlo: portal created at %s", sqname(x1, y1));
  logdebug1("wlo: portal2 created at %s", sqname(x2, y2));
  squares[x1][y1].portal = static_cast<int16_t>(n);
  squares[x2][y2].portal = static_cast<int16_t>(n);
}

// Every pair linked here shares one number, so all of them form a single network and an arrival
// may come out at any other member.
void linkhadesportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { linkportal(x1, y1, x2, y2, PORTAL_KATABATIC); }

int32_t countportals(int32_t owner, int32_t plane, int32_t n) {
  int32_t count = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const square &sq = squares[x][y];
      // A filter of 0 for n, or -1 for owner or plane, lets everything through; arrival-only
      // squares are never counted.
      if (sq.portal <= 0 || (n != 0 && sq.portal != n) || (owner != -1 && sq.owner != owner)) continue;
      if (plane != -1 && getplane(x, y) != plane) continue;
      count++;
    }
  return count;
}

// 1 when some square of the target area carries n or -n: plane dst, or the
// whole scanned world for a negative dst.
static bool occursin(int32_t n, int32_t dst) {
  int32_t x0 = 0, x1 = scanwidth, h = worldh;
  if (dst >= 0) {
    if (dst > planelast) return false;
    x0 = planes[dst].x0;
    x1 = x0 + planes[dst].w;
    h = planes[dst].h;
  }
  for (int32_t x = x0; x < x1; x++)
    for (int32_t y = 0; y < h; y++)
      if (std::abs(squares[x][y].portal) == n) return true;
  return false;
}

// Entrances of one source area that lead into the target.
static int32_t countfrom(int32_t src, int32_t dst) {
  int32_t x0 = 0, x1 = scanwidth, h = worldh;
  if (src >= 0) {
    if (src > planelast) return 0;
    x0 = planes[src].x0;
    x1 = x0 + planes[src].w;
    h = planes[src].h;
  }
  int32_t count = 0;
  for (int32_t x = x0; x < x1 && x < scanwidth; x++)
    for (int32_t y = 0; y < h; y++) {
      const int32_t n = squares[x][y].portal;
      // An entrance lying inside the target area finds its own number there, so with src equal to
      // dst each entrance of the plane counts.
      if (n > 0 && (dst == -1 || occursin(n, dst))) count++;
    }
  return count;
}

int32_t countportalsto(int32_t src, int32_t dst) {
  // Only src is split into the three main planes; any negative dst reaches the search as the whole
  // scanned world.
  if (src >= -1) return countfrom(src, dst);
  return countfrom(PLANE_VELTMARK, dst) + countfrom(PLANE_SKY, dst) + countfrom(PLANE_AGARTHA, dst);
}

int32_t randportalexit(int32_t n, int32_t *x, int32_t *y, int32_t ex, int32_t ey) {
  if (x && y) *x = *y = -1;
  int32_t keptx[PORTALEXIT_KEEP], kepty[PORTALEXIT_KEEP];
  int32_t count = 0;
  for (int32_t cx = 0; cx < scanwidth && count < PORTALEXIT_KEEP; cx++)
    for (int32_t cy = 0; cy < worldh && count < PORTALEXIT_KEEP; cy++)
      if (std::abs(squares[cx][cy].portal) == n && (cx != ex || cy != ey)) {
        keptx[count] = cx;
        kepty[count] = cy;
        count++;
      }
  if (count == 0) return 0;
  // Candidates are gathered column by column up to the cap, so squares beyond it cannot be drawn.
  // A lone candidate costs no random draw.
  const int32_t pick = count > 1 ? rnd(count) : 0;
  if (x && y) {
    *x = keptx[pick];
    *y = kepty[pick];
  }
  return 1;
}

int32_t revealportal(int32_t p, int32_t n) {
  if (p < 0 || p >= MAXPLAYERS) return 0;
  int32_t changed = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      // Knowledge is only raised from below 1 to 1, so squares known better keep their level and
      // are not counted.
      if (std::abs(sq.portal) == n && sq.known[p] < 1) {
        sq.known[p] = 1;
        changed++;
      }
    }
  return changed;
}

void learnportalexits(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS || (controller[p] != CTRL_AI && controller[p] != CTRL_SPECIAL)) return;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].known[p] >= 2 && squares[x][y].portal > 0) revealportal(p, squares[x][y].portal);
}

static bool isgatewaysite(int32_t t) { return t >= TERR_GATEWAYTOINFERNO && t <= TERR_GATEWAY; }

// A gateway site falls to ruin; false when the change is refused.
static bool ruingateway(int32_t p, int32_t x, int32_t y, int32_t t) {
  return alterterrainonserver(p, x, y, t, t, TERR_DESTROYEDGATEWAY) != 0;
}

static void infernonews(int32_t p, int32_t x, int32_t y) {
  msg(-1, -2, x, y, MSGTYPE_WORLDNEWS, 0, "Wonderful News", "The Gateway to Inferno has been destroyed by %s.",
      playername(p));
}

// Matches the sign exactly: 7 leaves squares with -7 alone, so removing a whole link takes two
// calls. A gateway site that refuses its ruin keeps its number.
void destroyportalnumber(int32_t p, int32_t n) {
  if (n == 0) return;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const int32_t t = squares[x][y].terrain;
      if (squares[x][y].portal != n || t < 0) continue;
      if (isgatewaysite(t) && !ruingateway(p, x, y, t)) continue;
      squares[x][y].portal = 0;
      sendsquarealteration(p, x, y);
      if (t == TERR_GATEWAYTOINFERNO) infernonews(p, x, y);
    }
}

void destroyportal(int32_t p, int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (t < 0) return;
  if (isgatewaysite(t)) {
    if (!ruingateway(p, x, y, t)) return;
  } else if (squares[x][y].portal == 0) {
    return;
  }
  // Both ends of the link go, and every other square of either sign.
  const int32_t m = squares[x][y].portal;
  // This square is cleared first so that the two sweeps pass over it. With m = -7 they remove -7,
  // then 7; a gateway site without a number is ruined with no sweep.
  if (m != 0) {
    squares[x][y].portal = 0;
    destroyportalnumber(p, m);
    destroyportalnumber(p, -m);
  }
  sendsquarealteration(p, x, y);
  if (t == TERR_GATEWAYTOINFERNO) infernonews(p, x, y);
}

void razepowersite(int32_t p, int32_t x, int32_t y) {
  if (sqterrain(x, y) == TERR_PILLAROFPOWER) destroyterrain(p, x, y);
}
