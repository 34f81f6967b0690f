#include "world/squareunits.h"

#include <algorithm>

#include "classes/teams.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"

static int32_t first[MAPW][MAPH];
static int32_t next[MAXUNITS];
static int32_t ix1, iy1, ix2 = -1, iy2 = -1;  // the indexed rectangle

void indexunits(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ix1 = std::max(x1, 0);
  iy1 = std::max(y1, 0);
  ix2 = std::min(x2, MAPW - 1);
  iy2 = std::min(y2, MAPH - 1);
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

static int32_t livefirst[MAPW][MAPH];
static int32_t livenext[MAXUNITS];
static bool live;

static bool ongrid(int32_t x, int32_t y) { return x >= 0 && x < MAPW && y >= 0 && y < MAPH; }

void startliveindex() {
  for (int32_t x = 0; x < MAPW; x++)
    for (int32_t y = 0; y < MAPH; y++) livefirst[x][y] = -1;
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.hp < 1 || !ongrid(s.x, s.y)) continue;
    livenext[u] = livefirst[s.x][s.y];
    livefirst[s.x][s.y] = u;
  }
  live = true;
}

void stopliveindex() { live = false; }

void liveindexmoved(int32_t unr, int32_t x, int32_t y) {
  if (!live || unr < 0 || unr > unitlast) return;
  // Out of the old square's chain.
  if (ongrid(x, y)) {
    int32_t *link = &livefirst[x][y];
    while (*link >= 0 && *link != unr) link = &livenext[*link];
    if (*link == unr) *link = livenext[unr];
  }
  // Into the new one's, in unit order.
  const unit &s = unittab[unr];
  if (s.hp < 1 || !ongrid(s.x, s.y)) return;
  int32_t *link = &livefirst[s.x][s.y];
  while (*link >= 0 && *link < unr) link = &livenext[*link];
  livenext[unr] = *link;
  *link = unr;
}

static int32_t scanfrom(int32_t u, int32_t x, int32_t y) {
  for (; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && s.x == x && s.y == y) return u;
  }
  return -1;
}

int32_t sqwalkfirst(int32_t x, int32_t y) {
  if (live) return ongrid(x, y) ? livefirst[x][y] : -1;
  return scanfrom(0, x, y);
}

int32_t sqwalknext(int32_t unr, int32_t x, int32_t y) {
  if (live) return livenext[unr];
  return scanfrom(unr + 1, x, y);
}
