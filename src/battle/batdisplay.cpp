#include "battle/batdisplay.h"

#include <algorithm>
#include <cmath>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "units/movetype.h"

batpacing batpacer = {0, 0};
void (*battleframehook)(int32_t) = nullptr;

namespace {

// The cell under a screen point; false off the grid.
bool cellat(float x, float y, int32_t &col, int32_t &row) {
  if (batview.cell <= 0.0f) return false;
  col = static_cast<int32_t>(std::floor((x - batview.x0 - batview.sx) / batview.cell));
  row = static_cast<int32_t>(std::floor((y - batview.y0 - batview.sy) / batview.cell));
  return batcell(col, row) != nullptr;
}

int32_t anchoredterr(int32_t col, int32_t row) {
  const batsquare *s = batcell(col, row);
  return s ? s->terr : -1;
}

}  // namespace

int32_t pacedms(batpacing &p, int32_t t, int32_t now, int32_t frametime) {
  const int32_t gap = std::max(2 * frametime, MINFRAMEGAP);
  const bool due = now < p.lastframe || now - p.lastframe >= gap;
  p.carried += t;
  const int64_t d = p.carried / PACEUNIT;
  if (d < std::max(frametime, 1)) {
    // Too short to run: carried over whole, so that no time runs twice; a
    // frame that is due still refreshes the view, running no time.
    p.carried = std::max<int64_t>(p.carried, 0);
    if (!due) return -1;
    p.lastframe = now;
    return 0;
  }
  p.carried = 0;
  p.lastframe = now;
  return static_cast<int32_t>(std::min<int64_t>(d, MAXSLICEMS));
}

void drawunits(int32_t t) {
  if (!batshow || autorun || !battleframehook) return;
  const int32_t e = pacedms(batpacer, t, msclock(), frametime);
  if (e < 0) return;
  battleframehook(e);
  // The frames ran until now: the next is due a gap after the last of them.
  batpacer.lastframe = msclock();
}

void calcbatlayout(int32_t screenw, int32_t screenh) {
  const float s = static_cast<float>(screenh) * BATSQUARESCREEN;
  if (s <= 0.0f) return;
  batview.cell = s;
  batview.x0 = s * 0.5f * (std::floor(static_cast<float>(screenw) / s) - static_cast<float>(batwidth)) + BATLEFTMARGIN;
  batview.y0 = 0.0f;
  batview.screenw = screenw;
  batview.screenh = screenh;
}

int32_t batunitatscreen(float x, float y) {
  int32_t col, row;
  if (!cellat(x, y, col, row)) return -1;
  const int32_t u = getbatunit(col, row);
  if (u >= 0) return u;
  const int32_t t = getbatterr(col, row, 0);
  if (t >= 0) return t;
  // Units still gliding into their cells are drawn beside them.
  const batsquare *left = batcell(col - 1, row);
  if (left && left->unit >= 0 && left->anim[0] > 0) return left->unit;
  const batsquare *right = batcell(col + 1, row);
  if (right && right->unit >= 0 && right->anim[0] < 0) return right->unit;
  return -1;
}

int32_t batterrunitatscreen(float x, float y) {
  int32_t col, row;
  if (!cellat(x, y, col, row)) return -1;
  int32_t t = anchoredterr(col, row);
  if (t >= 0) return t;
  t = anchoredterr(col - 1, row);
  if (t >= 0 && unitwidth(t) > 1) return t;
  t = anchoredterr(col, row - 1);
  if (t >= 0 && unitheight(t) > 1) return t;
  t = anchoredterr(col - 1, row - 1);
  if (t >= 0 && unitwidth(t) > 1 && unitheight(t) > 1) return t;
  return -1;
}
