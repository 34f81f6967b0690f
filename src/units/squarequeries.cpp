/*
 * Answers questions about units from the unit table. Questions about a single square mostly follow
 * its chain with sqwalkfirst and sqwalknext, while unledstrength and the random picks scan the
 * table up to unitlast. The random picks share one collector, which gathers matching unit numbers
 * and draws from them. The search for a square draws coordinates and tests them instead, loosening
 * its demands as the tries run up.
 */
#include "units/squarequeries.h"

#include <cstring>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/predicates.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

int32_t unledcount;

static bool livingon(const unit &u, int32_t x, int32_t y) { return u.hp >= 1 && u.x == x && u.y == y; }
static bool isspy(const unit &u) {
  return u.mnr >= 0 && u.mnr < MAXMONSTERS && (montab[u.mnr].spec & SPEC_NOCOMBAT);
}

// The maximum hit points of the fighting units of each owner 0..30 on the square.
static void maxhpbyowner(int32_t x, int32_t y, int32_t (&sum)[PL_TERRAIN]) {
  // Adds to sum without clearing it, so callers must pass a zeroed array.
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (s.owner >= 0 && s.owner < PL_TERRAIN && !isspy(s)) sum[s.owner] += getmaxhp(u);
  }
}

int32_t strongestowner(int32_t x, int32_t y) {
  int32_t sum[PL_TERRAIN] = {};
  maxhpbyowner(x, y, sum);
  int32_t best = -1;
  // The strict comparison keeps the earlier owner: sums of 40, 60 and 60 for owners 2, 5 and 7
  // give 5.
  for (int32_t p = 0; p < PL_TERRAIN; p++)
    if (sum[p] > 0 && (best < 0 || sum[p] > sum[best])) best = p;
  return best;
}

int32_t ownermaxhp(int32_t owner, int32_t x, int32_t y) {
  if (owner < 0 || owner >= PL_TERRAIN) return 0;
  int32_t sum[PL_TERRAIN] = {};
  maxhpbyowner(x, y, sum);
  return sum[owner];
}

int32_t countsqunits(int32_t owner, int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) {
    const unit &s = unittab[u];
    if (owner == -1 ? s.owner != PL_TERRAIN : s.owner == owner) n++;
  }
  return n;
}

int32_t allunitsstationed(int32_t x, int32_t y) {
  // A negative x gives 0, unlike an empty square, which gives 1.
  if (x < 0) return 0;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y))
    if (livingon(unittab[u], x, y) && !isst(u)) return 0;
  return 1;
}

int32_t unledstrength(int32_t x, int32_t y) {
  // Cleared before the early return, so an empty square leaves no count from an earlier call.
  unledcount = 0;
  if (!onmap(x, y) || squnits[x][y] == 0) return 0;
  int32_t sum = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    fatalif(s.fol >= MAXCOMS, "gfol");
    if (!livingon(s, x, y) || s.fol != FOL_NONE || unitcom(u) >= 0) continue;
    sum += unitstrength(u, -1, s.hp);
    unledcount++;
  }
  return sum;
}

// A random living unit standing anywhere in the planes that passes the test,
// among the first candidates in unit order.
template <typename F>
static int32_t randomplacedunit(int32_t owner, F test) {
  int32_t candidates[MAXSQUARECANDIDATES];
  int32_t count = 0;
  // The limit keeps writes inside the array; with 1500 matches, the last 500 can never be drawn.
  for (int32_t u = 0; u <= unitlast && count < MAXSQUARECANDIDATES; u++) {
    const unit &s = unittab[u];
    if (s.hp < 1 || (owner >= 0 && s.owner != owner) || !checktreq(TREQ_ANYWHERE, s.x, s.y)) continue;
    if (test(u, s)) candidates[count++] = u;
  }
  return pickcandidate(candidates, count);
}

int32_t randomunitofmon(int32_t owner, int32_t mnr) {
  return randomplacedunit(owner, [=](int32_t, const unit &s) { return mnr == -1 || s.mnr == mnr; });
}

int32_t randomnamedunitinrange(int32_t owner, const char *name, int32_t id, int32_t min, int32_t max) {
  return randomplacedunit(owner, [=](int32_t u, const unit &s) {
    // The range test must precede the montab lookup; an empty name skips both.
    if (name[0] != '\0' && (s.mnr < 0 || s.mnr >= MAXMONSTERS || strcmp(montab[s.mnr].name, name) != 0)) return false;
    if (id < 1) return true;
    const int32_t v = unitability(u, id, FXSUM, nullptr, 0, nullptr);
    return v >= min && v <= max;
  });
}

// One coordinate of a square inside a plane's rectangle, never its border.
static int32_t innercoord(int32_t start, int32_t extent) {
  // With start 10 and extent 4 the borders are 10 and 13, and rnd(2) is added to 11. An extent of
  // 3 has a single inner coordinate, so nothing is drawn.
  return extent >= 4 ? start + 1 + rnd(extent - 2) : start + 1;
}

// May the player put something on the square at try n.
static bool friendlysquare(int32_t player, int32_t empty, uint32_t mask, const int32_t (&terrains)[4], int32_t n,
                           int32_t x, int32_t y) {
  if (!onmap(x, y)) return false;
  const square &sq = squares[x][y];
  if (n < FRIENDLY_SEENTRIES && sq.known[player] < 2) return false;
  const int32_t units = squnits[x][y];
  // A count of -1 is refused outright; an occupied square passes only when empty is 0 and the
  // player is its defender.
  if (units == -1 || (units > 0 && (empty || sq.defender != player))) return false;
  if (sq.owner != PL_INDEPENDENTS && sq.owner >= 0 && sq.owner != player) return false;
  const int32_t t = sq.terrain;
  if (t == TERR_VOID || terrainhas(t, TSPEC_WATER) || terrainhas(t, TSPEC_MELTS) || (sq.spec & SQ_FLOODED))
    return false;
  if ((sq.spec & mask) != mask) return false;
  // The terrain wish is dropped at try 3999999, a million tries before the need for sight.
  if (terrains[0] == -1 || n >= FRIENDLY_ANYTERRAINTRIES) return true;
  for (int32_t wanted : terrains)
    if (t == wanted) return true;
  return false;
}

int32_t getfriendlylocation(int32_t player, int32_t usehome, int32_t empty, uint32_t mask, int32_t t1, int32_t t2,
                            int32_t t3, int32_t t4, int32_t &x, int32_t &y) {
  x = y = -1;
  if (player < 0 || player >= MAXPLAYERS) return 0;
  // The home skips friendlysquare, so empty, mask and the terrains do not apply to it.
  if (usehome && onmap(homex[player], homey[player]) && squares[homex[player]][homey[player]].owner == player) {
    x = homex[player];
    y = homey[player];
    return 1;
  }
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t terrains[4] = {t1, t2, t3, t4};
  for (int32_t n = 0;; n++) {
    x = innercoord(pl.x0, pl.w);
    y = innercoord(pl.y0, pl.h);
    // Tested after the draw, so on failure x and y hold one further square that was never checked.
    if (n >= FRIENDLY_TRIES) break;
    if (friendlysquare(player, empty, mask, terrains, n, x, y)) return 1;
  }
  logdebug1("getfriendlylocation failed\n");
  return 0;
}
