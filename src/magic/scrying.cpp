/*
 * Turns squares near a point, at the ends of random walks or meeting a terrain requirement into
 * map knowledge of a player and its team, and runs a paid action and its screen on top. The
 * reveals all write through marksquare. The two bulk ones mark cheaply first and finish with a
 * one-square scryreveal in sending mode, which recomputes the views and tells the server once. The
 * screen calls doscry, which checks the unit, asks for a square, checks again, pays, reveals and
 * then charges action points.
 */
#include "magic/scrying.h"

#include <cmath>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/actionpage.h"
#include "magic/comaction.h"
#include "magic/targetchoice.h"
#include "mapview/shownunit.h"
#include "movement/movecheck.h"
#include "net/netsync.h"
#include "runtime/rng.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/followers.h"
#include "units/limits.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/treq.h"
#include "world/vision.h"
#include "worldgen/planes.h"

// Marks one revealed square: team mates see it at least in view, a human
// sees it blink, and p knows it at exactly k.
static void marksquare(int32_t p, int32_t x, int32_t y, int32_t k) {
  square &sq = squares[x][y];
  for (int32_t m = 0; m < MAXPLAYERS; m++)
    if (sameteam(p, m) && sq.known[m] < KNOWN_MAGICAL) sq.known[m] = KNOWN_INVIEW;
  if (controller[p] == CTRL_HUMAN) sq.flash = SCRY_FLASH;
  // Comes after the team loop, so k stands for p itself whatever the loop wrote and even if p knew
  // the square better.
  sq.known[p] = static_cast<int8_t>(k);
}

void scryreveal(int32_t p, int32_t x, int32_t y, int32_t k, int32_t mode, float r) {
  const int32_t plane = getplane(x, y);
  if (p < 0 || p >= MAXPLAYERS || plane < 0) return;
  // Rounds the radius up to whole squares for the box to scan: 0.5 gives 1, 2.5 gives 3. The
  // circle test below makes the exact cut: with 2.5 the offset (2,1) stays, as 5 is within 6.25,
  // and (2,2) with 8 falls out.
  const int32_t reach = static_cast<int32_t>(r + 0.99f);
  for (int32_t dx = -reach; dx <= reach; dx++)
    for (int32_t dy = -reach; dy <= reach; dy++) {
      if (static_cast<float>(dx * dx + dy * dy) > r * r) continue;
      const int32_t sx = x + dx, sy = y + dy;
      // The planes share one grid, so a circle near a border would spill into the next plane
      // without this test.
      if (!onmap(sx, sy) || getplane(sx, sy) != plane) continue;
      marksquare(p, sx, sy, k);
    }
  // Recomputes the whole world for each team mate, too dear to repeat for each square of a bulk
  // reveal, so scatterreveal passes REVEAL_MAPONLY for its walks.
  if (mode >= REVEAL_LOCAL) {
    for (int32_t m = 0; m < MAXPLAYERS; m++)
      if (sameteam(p, m)) updatevision(m, 0, 0, worldw - 1, worldh - 1);
  }
  resetdrawcache();
  if (mode > REVEAL_LOCAL) sendscrying(p, plane, k, k);
}

void scatterreveal(int32_t p, int32_t x, int32_t y, int32_t n, int32_t steps) {
  const int32_t plane = getplane(x, y);
  if (plane < 0) return;
  for (int32_t i = 0; i < n; i++) {
    int32_t ex = x, ey = y;
    // Each step adds -1, 0 or 1 on both axes, so 4 steps end at most 4 squares off on either. The
    // end square alone is tested: walks that end on another plane or on the same square leave
    // fewer than n revealed.
    for (int32_t s = 0; s < steps; s++) {
      ex += rnd(3) - 1;
      ey += rnd(3) - 1;
    }
    if (getplane(ex, ey) == plane) scryreveal(p, ex, ey, KNOWN_MAGICAL, REVEAL_MAPONLY, SCRY_SINGLE);
  }
  scryreveal(p, x, y, KNOWN_MAGICAL, REVEAL_SEND, SCRY_SINGLE);
}

int32_t planereveal(int32_t p, int32_t plane, int32_t treq) {
  const bool marks = p >= 0 && p < MAXPLAYERS;
  int32_t count = 0, lastx = -1, lasty = -1;
  for (int32_t x = 0; x < scanwidth; x++) {
    // A column is taken to belong to the plane found at its row 1, so one lookup skips it whole.
    if (plane != PLANES_ALL && getplane(x, 1) != plane) continue;
    for (int32_t y = 0; y < worldh; y++) {
      if (!checktreq(treq, x, y)) continue;
      count++;
      lastx = x;
      lasty = y;
      // Marked cheaply; the views are recomputed once at the end. A negated
      // requirement also holds below a short plane, where no square is to
      // be marked.
      if (marks && getplane(x, y) >= 0) marksquare(p, x, y, KNOWN_REMEMBERED);
    }
  }
  if (count > 0 && marks) {
    resetdrawcache();
    scryreveal(p, lastx, lasty, KNOWN_REMEMBERED, REVEAL_SEND, SCRY_SINGLE);
  }
  return count;
}

// The scry power and the gold a scrying costs the unit.
static int32_t scrypower(int32_t unr) { return unitability(unr, FX_SCRY, FXBEST, nullptr, 0, nullptr); }
static int32_t scrycost(int32_t unr) { return unitability(unr, FX_SCRYCOST, FXBEST, nullptr, 0, nullptr); }

// The commander's unit when it has an owner, else -1.
static int32_t ownedunit(int32_t cnr) {
  if (cnr < 0 || cnr >= MAXCOMS) return -1;
  const int32_t unr = comtab[cnr].unr;
  // The owner's range is checked too, so callers may index playertab with it.
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].owner < 0 || unittab[unr].owner >= MAXPLAYERS) return -1;
  return unr;
}

void doscry(int32_t cnr) {
  const int32_t unr = ownedunit(cnr);
  if (unr < 0) return;
  const unit &u = unittab[unr];
  const int32_t owner = u.owner;
  int32_t power = scrypower(unr), cost = scrycost(unr);
  if (power < 1) return;
  // One point left is enough to start, though SCRY_AP is charged at the end.
  if (u.apused >= appermonth(unr)) {
    showmsg(ACTIONPOPUP_MS, "No action points left");
    return;
  }
  if (!maystartmove(cnr)) {
    showmsg(ACTIONPOPUP_MS, "Not possible at the moment");
    return;
  }
  if (playertab[owner].res[RES_GOLD] < cost) {
    showmsg(ACTIONPOPUP_MS, "Not enough money");
    return;
  }

  // The square, on the unit's own plane.
  int32_t x, y;
  // Nothing is paid yet, so cancelling or picking a square of another plane costs nothing.
  if (chooselocation("Scry where?", x, y, PLANEMODE_SHOWN, u.x, u.y, SCRY_RANGE) != CHOSEN) return;
  if (getplane(x, y) != getplane(u.x, u.y)) return;

  // The choice took time: power and price are what they are now.
  power = scrypower(unr);
  cost = scrycost(unr);
  if (cost > 0) {
    if (playertab[owner].res[RES_GOLD] < cost) return;
    payresource(owner, RES_GOLD, cost);
  }
  // Tenths become squares: power 25 gives a radius of 2.5.
  scryreveal(owner, x, y, KNOWN_MAGICAL, REVEAL_SEND, static_cast<float>(power) * 0.1f);
  centerview(x, y);

  chargeap(unr, SCRY_AP);
  resetunitfollowercount(unr);
  resetfollowercount(cnr);
  sendriches2server(owner);
}

// The commander still has an owned unit standing on a square with terrain.
static bool mayscreen(int32_t cnr) {
  const int32_t unr = ownedunit(cnr);
  return unr >= 0 && sqterrain(unittab[unr].x, unittab[unr].y) >= 0;
}

void scryscreen(int32_t cnr) {
  while (mayscreen(cnr)) {
    const int32_t unr = comtab[cnr].unr;
    pageclear("Scrying");
    drawcomtitle(cnr);
    pageadd(PI_TREASURY, 0, 0, curplayer, "");
    pagenewrow();
    char header[PAGETEXT_SIZE];
    translate("Scryings", header, sizeof header);
    pageadd(PI_HEADER, 0, 0, 0, header);
    pagenewrow();
    if (scrypower(unr) >= 1) {
      actionbutton(SCRYID_SCRY, 0, actpage.row, "Scry", RES_GOLD, scrycost(unr), -1, 0, -1, 0, -1, 0,
                   "(alt+s) Scry to reveal a part of the world map.", 1, 1, -1, "");
      pageshortcut(SCRYID_SCRY, KEYMOD_ALT, 's');
      pagenewrow();
    }
    char exittext[PAGETEXT_SIZE];
    translate("Exit", exittext, sizeof exittext);
    pageadd(PI_BUTTON, PAGEID_EXIT, 0, 0, exittext);
    pageshortcut(PAGEID_EXIT, KEYMOD_NONE, KEY_EXITKEYS);

    const int32_t id = runpage();
    // Without a window no button could end the loop, so that result must leave it too.
    if (id == PAGEID_EXIT || id == PAGE_NOWINDOW) return;
    if (id == PAGEID_PORTRAIT && showstatshook) showstatshook(unr);
    if (id == SCRYID_SCRY) doscry(cnr);
  }
}
