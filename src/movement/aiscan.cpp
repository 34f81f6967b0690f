/*
 * Answers the questions computer commanders ask about the map: how strong an army looks, whether a
 * square is threatened, where teammates are heading and what the units on a square can do.
 * Markings and seen strengths are kept between calls, so markcomunits must run before iscomunit,
 * and again once commanders change units. Likewise, countaiming only reads the list that takeaims
 * filled.
 */
#include "movement/aiscan.h"

#include <cstdlib>

#include "classes/classfx.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "movement/complan.h"
#include "runtime/log.h"
#include "units/ability.h"
#include "units/squarequeries.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"

// A unit is marked when its entry holds the stamp of the last marking, so
// that a marking needs no clearing of the whole table.
static uint32_t comunitstamp[MAXUNITS];
static uint32_t stamp = 0;

void markcomunits() {
  // When the counter wraps to 0, entries from old markings could match again, so the table is
  // cleared and counting restarts at 1.
  if (++stamp == 0) {
    for (uint32_t &s : comunitstamp) s = 0;
    stamp = 1;
  }
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u >= 0 && u < MAXUNITS) comunitstamp[u] = stamp;
  }
}

bool iscomunit(int32_t u) { return u >= 0 && u < MAXUNITS && comunitstamp[u] == stamp; }

// A negative laststr means not yet worked out; any other value is returned as it stands until it
// is made negative again. The square must be on the map, as nothing here checks it.
int32_t aiseenstrength(int32_t p, int32_t x, int32_t y) {
  int32_t &s = squares[x][y].laststr[p];
  // A square without units shows no strength; the count spares the scan of
  // the unit table.
  if (s < 0) s = squnits[x][y] == 0 ? 0 : seenarmystrength(-1, x, y);
  return s;
}

int32_t aithreatened(int32_t p, int32_t x, int32_t y, int32_t limit) {
  for (int32_t i = x - AITHREATRADIUS; i <= x + AITHREATRADIUS; i++)
    for (int32_t j = y - AITHREATRADIUS; j <= y + AITHREATRADIUS; j++) {
      if (!onmap(i, j)) continue;
      const int32_t d = squares[i][j].defender;
      // Independents and the other special slots never count as a threat.
      if (d < 0 || d >= MAXHUMANSLOTS || sameteam(p, d)) continue;
      // With a limit of 500, a strength of 50 is tolerated and 51 is a threat; the 64-bit product
      // cannot overflow.
      if (static_cast<int64_t>(aiseenstrength(p, i, j)) * 10 > limit) return 1;
    }
  return 0;
}

// Commander c must have a valid unit, since its owner decides whose aims are taken.
void takeaims(int32_t c, aimlist &aims) {
  aims.n = 0;
  const int32_t p = unittab[comtab[c].unr].owner;
  for (int32_t k = 0; k <= comlast; k++) {
    const int32_t u = comtab[k].unr;
    if (k == c || u < 0 || u >= MAXUNITS || unittab[u].hp <= 0 || !sameteam(p, unittab[u].owner)) continue;
    aims.x[aims.n] = comexplorex[k];
    aims.y[aims.n++] = comexplorey[k];
  }
}

// The distance is tested per axis, so within 1 covers a 3 x 3 block.
int32_t countaiming(const aimlist &aims, int32_t x, int32_t y, int32_t within) {
  int32_t n = 0;
  for (int32_t k = 0; k < aims.n; k++)
    if (std::abs(aims.x[k] - x) <= within && std::abs(aims.y[k] - y) <= within) n++;
  return n;
}

int32_t aidistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
  return dx > dy ? dx : dy;
}

void gpfxeach(int32_t p, int32_t n, const int32_t keys[], const int32_t summodes[], int32_t v[]) {
  fatalif(n > AIFXKEYS, "gpfxeach: %d keys", n);
  for (int32_t k = 0; k < n; k++) v[k] = gpclassfx(p, keys[k]);
  if (p < 0) {
    for (int32_t k = 0; k < n; k++) v[k] = 0;
    return;
  }
  // Each key keeps a run of its own, as its own pass would.
  abilityrun runs[AIFXKEYS];
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].hp < 1 || unittab[u].owner != p) continue;
    for (int32_t k = 0; k < n; k++) {
      const int32_t w = runability(u, keys[k], summodes[k], runs[k]);
      // From a class value of 2, units giving 3 and 1 make 6 when summed, but 3 when the best
      // counts.
      v[k] = summodes[k] ? v[k] + w : (w > v[k] ? w : v[k]);
    }
  }
}

int32_t aisquarebest(int32_t p, int32_t x, int32_t y, int32_t id) {
  if (!onmap(x, y) || squnits[x][y] == 0) return 0;
  // Starting at 0 means negative values never show.
  int32_t best = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    if (unittab[u].owner != p) continue;
    const int32_t v = unitability(u, id, FXBEST, nullptr, 0, nullptr);
    if (v > best) best = v;
  }
  return best;
}

int32_t aiunledstrength(int32_t x, int32_t y) {
  // Reset before the early return, so the count always matches the returned sum.
  unledcount = 0;
  if (!onmap(x, y) || squnits[x][y] == 0) return 0;
  int32_t sum = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    fatalif(s.fol >= MAXCOMS, "gfol");
    // Commanders are left out even when they follow nobody.
    if (s.fol != FOL_NONE || unitcom(u) >= 0) continue;
    sum += unitstrength(u, -1, s.hp);
    unledcount++;
  }
  return sum;
}
