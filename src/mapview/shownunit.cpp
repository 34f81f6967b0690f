#include "mapview/shownunit.h"

#include "classes/players.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/vision.h"

// How strongly a unit asks to stand for its square.
static constexpr int32_t SHOW_UNIT = 100;
static constexpr int32_t SHOW_COMMANDER = 1100;
static constexpr int32_t SHOW_PERPATHLEVEL = 1000;
static constexpr int32_t SHOW_LEADER = 10000;    // follows no commander
static constexpr int32_t SHOW_OWN = 100000;      // the viewer's own
static constexpr int32_t SHOW_CARRIER = 20000;   // carries others across water
static constexpr int32_t COMID_UNSHOWN = -2;     // a commander shown as a plain unit

static int32_t drawcacheholds;  // holds open, 0 none
static bool drawcachedue;       // a reset waits for the cache's next use

// While tracked or listed, the squares holding an answer, each listed once;
// every other square's words are stale.
static int32_t drawcachetracks;  // tracks open, 0 none
static int32_t drawcachelists;   // listings open, 0 none
static int16_t answeredx[MAPW * MAPH], answeredy[MAPW * MAPH];
static int32_t nanswered;
static bool answered[MAPW][MAPH];

static void stale(square &sq) {
  sq.showunit = sq.showcom = SHOWSTALE;
  sq.showmark = SHOWSTALE;
}

// Most squares are stale already when the whole map is reset: reading them
// costs less than writing them.
static void staleifnot(square &sq) {
  if (sq.showunit != SHOWSTALE || sq.showcom != SHOWSTALE || sq.showmark != SHOWSTALE) stale(sq);
}

// Forgets the list of answered squares; their words are left as they are.
static void forgetanswered() {
  for (int32_t k = 0; k < nanswered; k++) answered[answeredx[k]][answeredy[k]] = false;
  nanswered = 0;
}

static void staleworld() {
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) staleifnot(squares[x][y]);
}

static bool listing() { return drawcachetracks > 0 || drawcachelists > 0; }

// Marks the listed squares stale; while listing, no other square holds an
// answer.
static void stalelisted() {
  for (int32_t k = 0; k < nanswered; k++) stale(squares[answeredx[k]][answeredy[k]]);
  forgetanswered();
}

static void staleall() {
  drawcachedue = false;
  if (listing())
    stalelisted();
  else
    staleworld();
}

static void noteanswered(int32_t x, int32_t y) {
  if (!listing() || answered[x][y]) return;
  answered[x][y] = true;
  answeredx[nanswered] = static_cast<int16_t>(x);
  answeredy[nanswered] = static_cast<int16_t>(y);
  nanswered++;
}

static bool inview(int32_t p, int32_t x, int32_t y) { return squares[x][y].known[p] >= KNOWN_INVIEW; }

// The base value of a unit: a plain unit, or a commander by its first magic
// path's level (paths left out when withpath is off).
static int32_t basevalue(int32_t c, bool withpath) {
  if (c < 0 || comtab[c].comid == COMID_UNSHOWN) return SHOW_UNIT;
  int32_t level = 0;
  if (withpath && firstmagicpath(c, &level) <= 0) level = 0;
  return SHOW_COMMANDER + SHOW_PERPATHLEVEL * level;
}

// Can player p see unit u on (x, y), or on the square it moves to.
static bool seen(int32_t p, int32_t u, int32_t x, int32_t y, int32_t x2, int32_t y2, bool second) {
  return canseeunit(p, u, x, y) || (second && canseeunit(p, u, x2, y2));
}

static bool standson(const unit &s, int32_t x, int32_t y) { return s.hp > 0 && s.x == x && s.y == y; }

static bool hastemplate(const unit &s) { return s.mnr >= 0 && s.mnr < MAXMONSTERS; }

int32_t getshownunit(int32_t p, int32_t x, int32_t y, int32_t x2, int32_t y2, int32_t *cnr) {
  if (cnr) *cnr = -1;
  if (!onmap(x, y) || p < -1 || p >= MAXPLAYERS) return -1;
  // A reset put off by a hold happens before the cache is read.
  if (drawcachedue) staleall();
  const bool second = onmap(x2, y2);
  const bool sees = p < 0 || inview(p, x, y);
  if (!sees && !(second && inview(p, x2, y2))) return -1;

  // The cached answer serves the all-seeing viewer and a viewer that sees
  // the square, as long as the unit it names is still standing there.
  square &sq = squares[x][y];
  const bool cached = sees && !second;
  if (cached) {
    if (sq.showunit == -1 || (sq.showunit >= 0 && sq.showunit < MAXUNITS && standson(unittab[sq.showunit], x, y))) {
      if (cnr) *cnr = sq.showcom;
      return sq.showunit;
    }
    sq.showunit = sq.showcom = SHOWSTALE;
  }

  // Choose among the units that may be shown: alive, not a spy or the like,
  // not the battlefield's own.
  const bool water = terrainhas(sq.terrain, TSPEC_WATER) || (sq.spec & SQ_FLOODED);
  int32_t best = -1, bestcom = -1, bestvalue = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (!standson(s, x, y) || !hastemplate(s) || (montab[s.mnr].spec & SPEC_NOCOMBAT) || s.owner == PL_TERRAIN)
      continue;
    const int32_t c = unitcom(u);
    int32_t value = basevalue(c, true) + unitstrength(u, -1, getmaxhp(u));
    if (s.fol < 0) value += SHOW_LEADER;
    if (p >= 0 && s.owner == p) value += SHOW_OWN;
    if (water && unitability(u, FX_TRANSPORT, FXSUM, nullptr, 0, nullptr) >= 1) value += SHOW_CARRIER;
    if (p >= 0 && value > bestvalue && !seen(p, u, x, y, x2, y2, second)) value = 0;
    if (value > bestvalue) {
      best = u;
      bestcom = c;
      bestvalue = value;
    }
  }

  // When no unit or no commander won, any unit that is there may stand in
  // for what is missing, by its base value alone; only the all-seeing
  // weighs commanders by their magic paths here.
  const bool needunit = best < 0, needcom = bestcom < 0;
  if (needunit || needcom) {
    int32_t unitvalue = 0, comvalue = 0;
    for (int32_t u = sqwalkfirst(x, y); u >= 0 && (best < 0 || bestcom < 0); u = sqwalknext(u, x, y)) {
      if (!standson(unittab[u], x, y)) continue;
      const int32_t c = unitcom(u);
      int32_t value = basevalue(c, p < 0);
      const bool beats = (needunit && value > unitvalue) || (needcom && c >= 0 && value > comvalue);
      if (p >= 0 && beats && !seen(p, u, x, y, x2, y2, second)) value = 0;
      if (needunit && value > unitvalue) {
        best = u;
        unitvalue = value;
      }
      if (needcom && c >= 0 && value > comvalue) {
        bestcom = c;
        comvalue = value;
      }
    }
  }

  if (cached) {
    sq.showunit = best;
    sq.showcom = bestcom;
    noteanswered(x, y);
  }
  if (cnr) *cnr = bestcom;
  return best;
}

void resetdrawcache() {
  if (drawcacheholds > 0) drawcachedue = true;
  else staleall();
}

void holddrawcache() { drawcacheholds++; }

void releasedrawcache() {
  if (drawcacheholds > 0 && --drawcacheholds == 0 && drawcachedue) staleall();
}

void trackdrawcache() {
  if (drawcachetracks++ > 0) return;
  drawcachedue = false;
  // A listing knows every answered square already.
  if (drawcachelists > 0) {
    stalelisted();
    return;
  }
  forgetanswered();
  staleworld();
}

void untrackdrawcache() {
  if (drawcachetracks == 0 || --drawcachetracks > 0) return;
  if (drawcachelists == 0) forgetanswered();
}

void listdrawcache() {
  if (drawcachelists++ > 0 || drawcachetracks > 0) return;
  forgetanswered();
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      const square &sq = squares[x][y];
      if (sq.showunit != SHOWSTALE || sq.showcom != SHOWSTALE || sq.showmark != SHOWSTALE) noteanswered(x, y);
    }
}

void unlistdrawcache() {
  if (drawcachelists == 0 || --drawcachelists > 0) return;
  if (drawcachetracks == 0) forgetanswered();
}
