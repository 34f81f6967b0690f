#include "world/squareunits.h"

#include <algorithm>

#include "classes/teams.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"

static int32_t first[MAPW][MAPH];
static int32_t next[MAXUNITS];
static int32_t ix1, iy1, ix2 = -1, iy2 = -1;  // the indexed rectangle

// The running index of the whole grid: each square's chain in unit order.
static int32_t livefirst[MAPW][MAPH];
static int32_t livelast[MAPW][MAPH];  // the chain's last unit, -1 none
static int32_t livenext[MAXUNITS];
// The square each unit is chained on, -1 none: a unit that moved or died
// leaves the chain it is on, wherever its record now says it stands.
static int16_t livex[MAXUNITS], livey[MAXUNITS];
static int32_t livedepth;
static int32_t livepaused;
// The highest unit number chained since the chains were last emptied, and
// whether the grid has been emptied once: later starts empty only the
// squares the last run left chains on, not the whole grid.
static int32_t livetop = -1;
static bool livegridclear = false;

// Whether the square queries read the running index.
static bool liveanswers() { return livedepth > 0 && livepaused == 0; }

// Does the unit stand on the square, alive, as a walk of the table sees it.
static bool standson(int32_t u, int32_t x, int32_t y) {
  const unit &s = unittab[u];
  return u <= unitlast && s.hp > 0 && s.x == x && s.y == y;
}

bool liveindexaudit = false;
int32_t liveindexmisses = 0;

// The audit of a rectangle indexed from the running index: each square's
// chain against the one a pass over the unit table builds, each square
// whose chains differ counted.
static int32_t auditfirst[MAPW][MAPH];
static int32_t auditnext[MAXUNITS];

static void auditrectangle() {
  for (int32_t x = ix1; x <= ix2; x++)
    for (int32_t y = iy1; y <= iy2; y++) auditfirst[x][y] = -1;
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x < ix1 || s.x > ix2 || s.y < iy1 || s.y > iy2) continue;
    auditnext[u] = auditfirst[s.x][s.y];
    auditfirst[s.x][s.y] = u;
  }
  for (int32_t x = ix1; x <= ix2; x++)
    for (int32_t y = iy1; y <= iy2; y++) {
      int32_t a = first[x][y], b = auditfirst[x][y];
      while (a >= 0 && a == b) {
        a = next[a];
        b = auditnext[b];
      }
      if (a != b) liveindexmisses++;
    }
}

void indexunits(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ix1 = std::max(x1, 0);
  iy1 = std::max(y1, 0);
  ix2 = std::min(x2, MAPW - 1);
  iy2 = std::min(y2, MAPH - 1);
  // While the whole grid is indexed, its chains give the same units square by
  // square without a pass over the table.
  if (liveanswers()) {
    for (int32_t x = ix1; x <= ix2; x++)
      for (int32_t y = iy1; y <= iy2; y++) {
        int32_t *link = &first[x][y];
        for (int32_t u = livefirst[x][y]; u >= 0; u = livenext[u]) {
          if (!standson(u, x, y)) continue;
          *link = u;
          link = &next[u];
        }
        *link = -1;
      }
    if (liveindexaudit) auditrectangle();
    return;
  }
  for (int32_t x = ix1; x <= ix2; x++)
    for (int32_t y = iy1; y <= iy2; y++) first[x][y] = -1;
  // Backwards, so that each square's chain runs in unit order.
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x < ix1 || s.x > ix2 || s.y < iy1 || s.y > iy2) continue;
    next[u] = first[s.x][s.y];
    first[s.x][s.y] = u;
  }
}

int32_t firstunitat(int32_t x, int32_t y) {
  if (x < ix1 || x > ix2 || y < iy1 || y > iy2) return -1;
  return first[x][y];
}

int32_t nextunitat(int32_t unr) { return next[unr]; }

int32_t sideability(int32_t p, int32_t x, int32_t y, int32_t ability, bool best) {
  int32_t v = 0;
  abilityrun run;
  for (int32_t u = firstunitat(x, y); u >= 0; u = nextunitat(u)) {
    if (p != -1 && !sameteam(unittab[u].owner, p)) continue;
    const int32_t w = runability(u, ability, FXSUM, run);
    v = best ? std::max(v, w) : v + w;
  }
  return v;
}

static bool ongrid(int32_t x, int32_t y) { return x >= 0 && x < MAPW && y >= 0 && y < MAPH; }

// Empties every chain. A square's chain is never empty while it reads a
// unit, and each chained unit names its square, so the chained units lead
// to every square that needs emptying.
static void emptychains() {
  if (!livegridclear) {
    for (int32_t x = 0; x < MAPW; x++)
      for (int32_t y = 0; y < MAPH; y++) livefirst[x][y] = livelast[x][y] = -1;
    for (int32_t u = 0; u < MAXUNITS; u++) livex[u] = livey[u] = -1;
    livegridclear = true;
  }
  for (int32_t u = 0; u <= livetop; u++) {
    if (livex[u] < 0) continue;
    livefirst[livex[u]][livey[u]] = livelast[livex[u]][livey[u]] = -1;
    livex[u] = livey[u] = -1;
  }
  livetop = -1;
}

void startliveindex() {
  if (livedepth++ > 0) return;
  emptychains();
  livetop = std::min(unitlast, MAXUNITS - 1);
  // Backwards, so that each square's chain runs in unit order.
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.hp < 1 || !ongrid(s.x, s.y)) continue;
    if (livefirst[s.x][s.y] < 0) livelast[s.x][s.y] = u;
    livenext[u] = livefirst[s.x][s.y];
    livefirst[s.x][s.y] = u;
    livex[u] = static_cast<int16_t>(s.x);
    livey[u] = static_cast<int16_t>(s.y);
  }
}

void stopliveindex() {
  if (livedepth > 0) livedepth--;
}

void pauseliveindex() { livepaused++; }

void resumeliveindex() {
  if (livepaused > 0) livepaused--;
  if (livepaused > 0 || livedepth == 0) return;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && ongrid(s.x, s.y) && (livex[u] != s.x || livey[u] != s.y)) sqindexunit(u);
  }
}

void sqindexunit(int32_t unr) {
  if (livedepth == 0 || unr < 0 || unr >= MAXUNITS) return;
  const unit &s = unittab[unr];
  const bool stays = s.hp > 0 && ongrid(s.x, s.y);
  if (stays && livex[unr] == s.x && livey[unr] == s.y) return;
  // Out of the chain it was on.
  if (livex[unr] >= 0) {
    const int32_t x = livex[unr], y = livey[unr];
    int32_t *link = &livefirst[x][y];
    int32_t before = -1;
    while (*link != unr) {
      before = *link;
      link = &livenext[*link];
    }
    *link = livenext[unr];
    if (livelast[x][y] == unr) livelast[x][y] = before;
    livex[unr] = livey[unr] = -1;
  }
  if (!stays) return;
  // Into the new square's, in unit order; a new unit mostly comes last.
  int32_t &last = livelast[s.x][s.y];
  if (last < unr) {
    livenext[unr] = -1;
    if (last >= 0) livenext[last] = unr;
    else livefirst[s.x][s.y] = unr;
    last = unr;
  } else {
    int32_t *link = &livefirst[s.x][s.y];
    while (*link < unr) link = &livenext[*link];
    livenext[unr] = *link;
    *link = unr;
  }
  livex[unr] = static_cast<int16_t>(s.x);
  livey[unr] = static_cast<int16_t>(s.y);
  livetop = std::max(livetop, unr);
}

void liveindexmoved(int32_t unr, int32_t, int32_t) { sqindexunit(unr); }

static int32_t scanfrom(int32_t u, int32_t x, int32_t y) {
  for (; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y) return u;
  }
  return -1;
}

// The first unit from chain link u on that stands on the square: a unit that
// died or left since it was chained is passed over as the table walk would.
static int32_t chainfrom(int32_t u, int32_t x, int32_t y) {
  while (u >= 0 && !standson(u, x, y)) u = livenext[u];
  return u;
}

// The index's answer, counted when an audit finds that the table walk from
// unit `from` on gives another.
static int32_t audited(int32_t got, int32_t from, int32_t x, int32_t y) {
  if (liveindexaudit && got != scanfrom(from, x, y)) liveindexmisses++;
  return got;
}

int32_t sqwalkfirst(int32_t x, int32_t y) {
  if (!liveanswers() || !ongrid(x, y)) return scanfrom(0, x, y);
  return audited(chainfrom(livefirst[x][y], x, y), 0, x, y);
}

int32_t sqwalknext(int32_t unr, int32_t x, int32_t y) {
  if (!liveanswers() || !ongrid(x, y)) return scanfrom(unr + 1, x, y);
  if (unr >= 0 && unr < MAXUNITS && livex[unr] == x && livey[unr] == y)
    return audited(chainfrom(livenext[unr], x, y), unr + 1, x, y);
  // The unit has left the square since the walk met it: go on from the
  // first unit after it in the square's chain.
  int32_t u = livefirst[x][y];
  while (u >= 0 && u <= unr) u = livenext[u];
  return audited(chainfrom(u, x, y), unr + 1, x, y);
}

bool liveindexagrees() {
  if (livedepth == 0) return true;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && ongrid(s.x, s.y) && (livex[u] != s.x || livey[u] != s.y)) return false;
  }
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) {
      int32_t last = -1;
      for (int32_t u = livefirst[x][y]; u >= 0; u = livenext[u]) {
        if (u <= last || livex[u] != x || livey[u] != y) return false;
        last = u;
      }
      if (livelast[x][y] != last) return false;
    }
  return true;
}
