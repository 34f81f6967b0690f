/*
 * Choosers here fill the shared page actpage and loop on the answers of pickhook until one settles
 * the choice. chooselocation builds its page anew on each pass, so the plane buttons follow the
 * shared viewedplane, and it tests the square's plane and range after the loop has ended. The
 * button states join a per-player cache of known planes with the plane mode. Outside the pages
 * stand the press, move and release steps of the click rule and the draw of a random enemy.
 */
#include "magic/targetchoice.h"

#include <cmath>
#include <cstdlib>

#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/translate.h"
#include "turn/gameloop.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"

int32_t (*pickhook)(const actionpage &page, int32_t &x, int32_t &y) = nullptr;

// Bounds the loop of randenemyplayer, which would not end if no slot qualified.
constexpr int32_t ENEMYDRAWS = 1000;
// The buttons of the planes in the order they are shown: the Celestial
// Plane and the Sky before the main world.
constexpr int32_t planeorder[CHOOSEPLANES] = {1, 2, 0, 3, 4, 5, 6, 7, 8, 9};

// Per player and plane: -1 not yet known, 0 no square known, 1 a square known.
static int8_t planeknown[MAXPLAYERS][MAXPLANES];
static bool planeknownready = false;

void mapclickpress(mapclick &c, int32_t ms) { c = {1, ms, 0}; }

// Adds up the path, not the net shift: 15 pixels out and 15 back make 30, which is past
// CLICK_MAXMOVE.
void mapclickmove(mapclick &c, int32_t dx, int32_t dy) {
  if (c.down) c.moved += std::abs(dx) + std::abs(dy);
}

int32_t mapclickrelease(mapclick &c, int32_t ms) {
  // Both limits are exclusive: a press at 1000 released at 1499 still counts, at 1500 it does not.
  const int32_t counted = c.down && ms - c.pressms < CLICK_MAXMS && c.moved < CLICK_MAXMOVE;
  c.down = 0;
  return counted;
}

void resetplaneknowledge() {
  for (auto &row : planeknown)
    for (int8_t &k : row) k = -1;
  planeknownready = true;
}

int32_t knowsplane(int32_t p, int32_t plane) {
  // Comes before the player test, so a viewer outside the player slots, who otherwise knows each
  // plane, gets 0 for a plane that does not exist.
  if (plane < 0 || plane > planelast) return 0;
  if (p < 0 || p >= MAXPLAYERS) return 1;
  if (!planeknownready) resetplaneknowledge();
  // Knowledge only grows, so a known plane stays known; an unknown one is
  // looked at again.
  int8_t &k = planeknown[p][plane];
  // Both -1 and 0 lead to a new scan, so an unknown plane costs a walk over its squares on each
  // call.
  if (k == 1) return 1;
  const struct plane &pl = planes[plane];
  k = 0;
  for (int32_t x = pl.x0; x < pl.x0 + pl.w && k == 0; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++)
      if (onmap(x, y) && squares[x][y].known[p] > 0) {
        // The break leaves just the inner loop; the outer one stops on its own test of k.
        k = 1;
        break;
      }
  return k;
}

int32_t planeallowed(int32_t mode, int32_t startplane, int32_t plane) {
  // Even PLANEMODE_ALL cannot offer a plane without a button.
  if (plane < 0 || plane >= CHOOSEPLANES) return 0;
  if (mode >= PLANEMODE_ALL) return 1;
  if (plane == startplane) return 1;
  if (mode < PLANEMODE_LINKED) return 0;
  // The main world, its Sky and Agartha belong together.
  const auto mainworld = [](int32_t p) { return p == PLANE_VELTMARK || p == PLANE_SKY || p == PLANE_AGARTHA; };
  // Both planes must be in the group, so a chooser opened elsewhere offers its start plane alone
  // in linked mode.
  return mainworld(startplane) && mainworld(plane);
}

int32_t planebutton(int32_t viewer, int32_t mode, int32_t startplane, int32_t shown, int32_t plane) {
  // The order sets which state wins: the shown plane needs no knowledge, and a plane both unknown
  // and forbidden is reported as unknown.
  if (plane == shown) return PLANEBUTTON_SHOWN;
  if (!knowsplane(viewer, plane)) return PLANEBUTTON_UNKNOWN;
  if (!planeallowed(mode, startplane, plane)) return PLANEBUTTON_UNAVAILABLE;
  return PLANEBUTTON_OPEN;
}

int32_t choosedistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = x1 - x2, dy = y1 - y2;
  const int64_t d2 = dx * dx + dy * dy;
  // The floating-point root may be slightly off, so the loops settle it in integers: offsets 3 and
  // 3 give 18, and 4 stays because 16 <= 18 < 25.
  int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(d2)));
  while (d * d > d2) d--;
  while ((d + 1) * (d + 1) <= d2) d++;
  return static_cast<int32_t>(d);
}

// The row of plane buttons of a chooser.
static void planebuttons(int32_t mode, int32_t startplane) {
  for (int32_t p : planeorder) {
    const int32_t state = planebutton(curplayer, mode, startplane, viewedplane, p);
    int32_t n;
    switch (state) {
      case PLANEBUTTON_SHOWN:
        pageadd(PI_ICON, 0, 0, PIC_PLANESHOWN + p, "");
        break;
      case PLANEBUTTON_OPEN:
        pageadd(PI_ICON, CHOOSEID_PLANE + p, 0, PIC_PLANE + p, "");
        break;
      default:
        n = pageadd(PI_ICON, 0, 0, PIC_PLANE + p, "");
        // A negative n must not index actpage.items below.
        if (n < 0) break;
        actpage.items[n].alpha = DIMMED_ALPHA;
        translate(state == PLANEBUTTON_UNKNOWN ? "unknown plane" : "This plane is currently unavailable",
                  actpage.items[n].tip, PAGETEXT_SIZE);
        break;
    }
  }
  pagenewrow();
}

// "Cancel", also on the keys that leave a screen.
static void cancelbutton() {
  char text[PAGETEXT_SIZE];
  translate("Cancel", text, sizeof text);
  pageadd(PI_BUTTON, CHOOSEID_CANCEL, 0, 0, text);
  pageshortcut(CHOOSEID_CANCEL, KEYMOD_NONE, KEY_EXITKEYS);
}

// Asks the map view for a pick; without one the choice is cancelled.
static int32_t pick(int32_t &x, int32_t &y) {
  x = y = -1;
  if (!pickhook) return CHOOSEID_CANCEL;
  return pickhook(actpage, x, y);
}

int32_t chooselocation(const char *prompt, int32_t &x, int32_t &y, int32_t planemode, int32_t centrex,
                       int32_t centrey, int32_t range) {
  x = y = -1;
  // Kept from before the loop, because the plane mode is judged against the plane the chooser
  // opened on, not the one viewed later.
  const int32_t startplane = viewedplane;
  int32_t px, py, id;
  for (;;) {
    pageclear(prompt);
    actpage.attop = 1;  // the map stays visible below
    if (planemode >= PLANEMODE_LINKED) planebuttons(planemode, startplane);
    cancelbutton();
    id = pick(px, py);
    if (id == PICK_SQUARE) break;
    if (id == CHOOSEID_CANCEL || id == PAGE_NOWINDOW) {
      logdebug1("chooselocation canceled\n");
      return CHOOSE_CANCELLED;
    }
    // The state is checked again on the answer, so the id of a plane that is not open changes
    // nothing and the page is built again.
    const int32_t p = id - CHOOSEID_PLANE;
    if (id >= CHOOSEID_PLANE && p < CHOOSEPLANES &&
        planebutton(curplayer, planemode, startplane, viewedplane, p) == PLANEBUTTON_OPEN)
      viewplane(p);
  }

  x = px;
  y = py;
  logdebug1("chooselocation = %d %d (%d)\n", x, y, sqterrain(x, y));
  const int32_t plane = getplane(x, y);
  if (plane < 0 || plane != viewedplane || (planemode <= PLANEMODE_SHOWN && plane != startplane)) {
    logdebug1("chooselocation, bad plane\n");
    x = y = -1;
    return CHOOSE_BADPLANE;
  }
  // Up to 9998 the distance is measured and the limit is inclusive: offsets 3 and 3 give 4, which
  // range 4 accepts.
  if (range > UNLIMITEDRANGE) return CHOSEN;
  if (choosedistance(centrex, centrey, x, y) <= range) return CHOSEN;
  logdebug1("chooselocation, out of range\n");
  x = y = -1;
  return CHOOSE_OUTOFRANGE;
}

int32_t choosedirection() {
  static const struct {
    int32_t id;
    const char *name;
  } directions[] = {{DIR_UP, "up"},       {DIR_DOWN, "down"}, {DIR_NORTH, "north"},
                    {DIR_SOUTH, "south"}, {DIR_WEST, "west"}, {DIR_EAST, "east"}};
  int32_t x, y;
  for (;;) {
    pageclear("Target ritual where?");
    actpage.attop = 1;
    for (const auto &d : directions) {
      char name[PAGETEXT_SIZE];
      translate(d.name, name, sizeof name);
      pageadd(PI_BUTTON, d.id, 0, 0, name);
    }
    cancelbutton();
    const int32_t id = pick(x, y);
    // Other answers, such as a click on the map, fall through and build the page again.
    if (id >= DIR_UP && id <= DIR_LAST) return id;
    if (id == CHOOSEID_CANCEL || id == PAGE_NOWINDOW) {
      logdebug1("chooselocation canceled\n");
      return -1;
    }
  }
}

// Draws until a slot fits instead of listing the fitting ones, so -1 does not strictly prove that
// there is no enemy.
int32_t randenemyplayer(int32_t p) {
  for (int32_t k = 0; k < ENEMYDRAWS; k++) {
    const int32_t s = rnd(MAXPLAYERS);
    if (controller[s] != CTRL_HUMAN && controller[s] != CTRL_AI) continue;
    if (p >= 0 && p < MAXPLAYERS && sameteam(p, s)) continue;
    return s;
  }
  return -1;
}
