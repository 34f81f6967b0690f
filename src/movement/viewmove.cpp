/*
 * Keeps one record of a single army step and plays that step to the watching player. startviewmove
 * has to run before the unit moves, because it takes the source square from the unit's current
 * position; endviewmove runs after the step, weighs the watcher's settings and fog, and then draws
 * frames through the installed hook. The frame hook and the waiting loop talk only through the
 * record: a negative view_destx is the sign that the animation is over.
 */
#include "movement/viewmove.h"

#include <algorithm>

#include "classes/players.h"
#include "mapview/shownunit.h"
#include "movement/wanderers.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/vision.h"
#include "worldgen/planes.h"

// The view_lastviewer of -1 equals no valid watcher, so the first step shown refreshes fog and
// ground.
viewmoverec viewmove = {-1, -1, -1, -1, -1, -1, 0, 0.0f, -1, -1, 0, -1, -1};
uint8_t viewshown;

int32_t (*viewmoveframehook)() = nullptr;
int32_t (*viewmoveinsidehook)(int32_t x, int32_t y) = nullptr;
int32_t (*viewmoveconfirmhook)(const char *question) = nullptr;

// Leaves vd and the last-viewer pair alone; the pair remembers a refresh that stays good for the
// whole turn, across many steps.
void disarmviewmove() {
  viewmove.view_srcx = viewmove.view_srcy = -1;
  viewmove.view_destx = viewmove.view_desty = -1;
  viewmove.view_unr = viewmove.view_player = -1;
  viewmove.view_destunit = viewmove.view_destowner = -1;
  viewmove.view_progress = 0.0f;
  viewmove.view_special = 0;
}

// Wanderers that the "important independents" setting singles out.
static bool importantwanderer(int32_t unr) {
  const int32_t owner = unittab[unr].owner;
  auto has = [unr](int32_t id) { return unitability(unr, id, FXBEST, nullptr, 0, nullptr) > 0; };
  return has(FX_WANDER) || (owner == PL_INDEPENDENTS && has(FX_INDWANDER)) ||
         (owner == PL_INFERNO && has(FX_INFWANDER)) || (owner == PL_HADES && has(FX_HADESWANDER));
}

void startviewmove(int32_t unr, int32_t x, int32_t y, int32_t delay) {
  disarmviewmove();
  const bool valid = unr >= 0 && unr <= unitlast;
  // The owner is recorded even when the checks below refuse to arm; endviewmove tells an armed
  // record by view_destx, not by view_player.
  viewmove.view_player = valid ? unittab[unr].owner : -1;
  viewmove.view_unr = unr;
  if (!valid || delay < 1 || x < 0 || y < 0) return;
  const int32_t sx = unittab[unr].x, sy = unittab[unr].y;
  if (sx < 0 || sy < 0) return;
  const int32_t from = getplane(sx, sy);
  // Both squares must lie on one plane, so a step that changes plane stays disarmed.
  if (from < 0 || getplane(x, y) != from || !onmap(x, y)) return;

  viewmove.view_special = importantwanderer(unr) ? 1 : 0;
  viewmove.view_srcx = sx;
  viewmove.view_srcy = sy;
  viewmove.vd = delay;
  viewmove.view_destx = x;
  viewmove.view_desty = y;
  // The sign of squnits chooses the case: negative is a pending battle, positive an army, and zero
  // keeps the -1 values set by disarmviewmove.
  if (squnits[x][y] < 0) {
    viewmove.view_destowner = -2;
  } else if (squnits[x][y] > 0) {
    viewmove.view_destowner = squares[x][y].defender;
    viewmove.view_destunit = getshownunit(watchplayer, x, y, -1, -1);
  }
  logdebug1("startviewmove p%d [%s]u%d, %d %d -> %d %d (delay %d)\n", watchplayer, unitname(unr), unr, sx, sy, x,
            y, delay);
}

// Do the watcher's settings hide a step of player v from player w.
static bool hiddenstep(int32_t w, int32_t v) {
  // Without a delay only the watcher's own steps are still shown.
  if (aidelay <= 0 && w != v) return true;
  // A team of 0 or less means no team, so two such players do not count as allies.
  if (!showallies && w != v && v >= 0 && v < MAXPLAYERS && playertab[w].team > 0 &&
      playertab[w].team == playertab[v].team)
    return true;
  if (!showindeps && v >= PL_INDEPENDENTS && !(showspecind && viewmove.view_special)) return true;
  return viewmove.vd < 1;
}

// Runs frames until the animation is over and the watcher's delay has
// passed. Each frame counts its real time, at least a millisecond, so that
// frames too quick to measure still bring the time-out nearer.
static void waitonstep() {
  // Starting at -1 lets the shortest frame, 1 ms, reach a limit of 0. With aidelay 250 the limit
  // is 25, and frames of 10 ms give 9, 19 and 29, ending on the third.
  int32_t t = 0, wait = -1;
  for (;;) {
    const int32_t start = msclock();
    const int32_t quit = viewmoveframehook();
    const int32_t f = std::max(1, msclock() - start);
    // The frame's time is taken before the question, so a slow answer does not use up the
    // time-out.
    if (quit && viewmoveconfirmhook && viewmoveconfirmhook("Are you sure you want to quit?")) fatalexit("");
    if (viewmove.view_destx >= 0) {
      t += f;
      if (t > VIEWMOVE_TIMEOUT) {
        logdebug1("*****  endviewmove timed out\n");
        return;
      }
    } else {
      wait += f;
      if (wait >= aidelay / 10) return;
    }
  }
}

void endviewmove(int32_t mr, int32_t pause) {
  const int32_t w = watchplayer, v = viewmove.view_player;
  logdebug2("endviewmove mr %d, vbp %d, vd %d, pause %d, view_unr %d, view_destx %d, view_player %d\n", mr, w,
            viewmove.vd, pause, viewmove.view_unr, viewmove.view_destx, v);
  if (viewmove.view_destx < 0 || viewmove.view_unr < 0) return;
  // The range test on w comes before hiddenstep, which indexes playertab with it.
  if (mr < 0 || w < 0 || w >= MAXPLAYERS || hiddenstep(w, v)) {
    disarmviewmove();
    return;
  }
  if (pause == 0) return;

  const int32_t dx = viewmove.view_destx, dy = viewmove.view_desty;
  // The refresh is done once per watcher and turn; later steps reuse it.
  if (w != viewmove.view_lastviewer || gameturn != viewmove.view_lastmonth) {
    updatedrawsq(w);
    validateground(getplane(dx, dy), w);
    viewmove.view_lastviewer = w;
    viewmove.view_lastmonth = gameturn;
  }
  logdebug2("  endviewmove %d %d %d (aidelay %d)\n", w, dx, dy, aidelay);
  // One end in view is enough to show the step; it is dropped only when both ends are out of view.
  if (squares[dx][dy].known[w] < KNOWN_INVIEW &&
      squares[viewmove.view_srcx][viewmove.view_srcy].known[w] < KNOWN_INVIEW) {
    logdebug2("  endviewmove unknown area\n");
    disarmviewmove();
    return;
  }

  viewshown = 1;
  if (!viewmoveinsidehook || !viewmoveinsidehook(dx, dy)) centerview(dx, dy);
  if (viewmoveframehook) waitonstep();
  // Ends the step also after a time-out or without a frame hook, where no frame has disarmed it.
  viewmove.view_destx = -1;
}
