#include "battle/joinfight.h"

#include <algorithm>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/freecells.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"

// Tries after which the search returns to the requested cell once more.
static bool restarttry(int32_t t) {
  switch (t) {
    case 1: case 3: case 6: case 9: case 13: case 17: case 22: case 27: case 33: case 39: return true;
    default: return false;
  }
}

// A unit put on the field pushes aside those in its way, and each of them is
// put back in turn. Two wall pieces that both pass obstacles (ethereal gates
// side by side) would take each other's cell for ever, so a unit put back
// this deep in such a chain takes only a place where it pushes nobody aside.
// A chain that ends is short: a unit put back pushes aside only smaller
// ones, but for wall pieces.
constexpr int32_t MAXJOINDEPTH = 32;
static int32_t joindepth = 0;

// Whether no other unit stands in the unit's footprint anchored there.
static bool pushesnobody(int32_t u, int32_t col, int32_t row) {
  const int32_t w = unitwidth(u), h = unitheight(u);
  for (int32_t r = row; r < row + h; r++)
    for (int32_t c = col; c < col + w; c++) {
      const int32_t v = getbatunit(c, r);
      if (v >= 0 && v != u) return false;
    }
  return true;
}

void putintofight(int32_t u, int32_t col, int32_t row, int32_t mode) {
  if (u < 0 || u >= MAXUNITS) return;
  int32_t c0, r0;
  if (findbatunit(u, c0, r0)) return;
  struct depthguard {
    depthguard() { joindepth++; }
    ~depthguard() { joindepth--; }
  } guard;
  const bool pushing = joindepth <= MAXJOINDEPTH;
  resetroundstate(u);
  // Attackers drift towards the left edge, everyone else towards the right.
  const int32_t dir = sameteam(unittab[u].owner, batatt) ? -1 : 1;
  auto clampcol = [](int32_t c) { return std::clamp(c, 0, std::max(batwidth - 1, 0)); };
  auto clamprow = [](int32_t r) { return std::clamp(r, 0, BATROWS - 1); };
  const int32_t startcol = clampcol(col), startrow = clamprow(row);
  int32_t c = startcol, r = startrow;
  for (int32_t t = 0; t < JOINTRIES; t++) {
    if (canstandat(u, c, r, mode) && (pushing || pushesnobody(u, c, r))) {
      displacehere(u, c, r);
      return;
    }
    if (restarttry(t)) {
      c = col;
      r = row;
    }
    c += (t <= JOINFORWARDTRIES ? rnd(2) : rnd(3) - 1) * dir;
    r += rnd(3) - 1;
    c = clampcol(c);
    r = clamprow(r);
    const batsquare *s = batcell(c, r);
    if (t <= JOINBLOCKEDTRIES && s && (s->flags & (BSQ_BLOCKED | BSQ_ROCK))) {
      c = startcol;
      r = startrow;
    }
  }
  logdebug1("*** putintofight failed for %s (round %d)(%s)\n", unitname(u), batround, sqname(batx, baty));
}
