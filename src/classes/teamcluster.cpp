#include "classes/teamcluster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/portals.h"

int16_t teaminuse[MAXTEAMS];
teamsquare teampos[MAXTEAMS];
teamsquare teambest[MAXTEAMS];
int32_t teammidx = -1, teammidy = -1;
int32_t teamclusteroff = 0;

namespace {

// What a square offers the climate and coast wishes of the classes.
constexpr uint8_t LIKE_COLD = 1, LIKE_HOT = 2, LIKE_COAST = 4;
constexpr uint8_t MARK_DRY = 8;  // a trimmed team may move there

uint8_t readlikes(int32_t x, int32_t y) {
  uint8_t likes = 0;
  if (onmap(x, y) && squares[x][y].temp < 1) likes |= LIKE_COLD;
  if (onmap(x, y) && squares[x][y].temp >= TEMP_HOT) likes |= LIKE_HOT;
  if (nearcoast(x, y)) likes |= LIKE_COAST;
  return likes;
}

// The main world as the search reads it, gathered once: which squares a team
// may stand on and what each offers the wishes. The search reads them
// millions of times and the world does not change meanwhile.
struct mainview {
  bool ready = false;
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the main world's rectangle
  uint8_t marks[MAPW][MAPH];  // LIKE_* and MARK_DRY
  // The squares of the coarse sampling's rectangle a team may stand on.
  teamsquare coarse[MAPW * MAPH];
  int32_t ncoarse = 0;

  bool inside(int32_t x, int32_t y) const { return ready && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

mainview view;

uint8_t squarelikes(int32_t x, int32_t y) {
  return view.inside(x, y) ? view.marks[x][y] & (LIKE_COLD | LIKE_HOT | LIKE_COAST) : readlikes(x, y);
}

// What the scoring reads of the players, gathered once: the teams in use and
// each player's climate and coast wishes. The classes and teams stay the
// same through a search, and the scoring runs a million and a half times.
struct teamscorer {
  int32_t used[MAXTEAMS];
  int32_t nused = 0;
  struct wish {
    int32_t team, north, south, coast;
  } wishes[MAXHUMANSLOTS];
  int32_t nwishes = 0;
  int64_t maxbonus = 0;  // the most the wishes can add

  void prepare() {
    nused = 0;
    for (int32_t t = 0; t < MAXTEAMS; t++)
      if (teaminuse[t]) used[nused++] = t;
    nwishes = 0;
    for (int32_t p = 0; p < MAXHUMANSLOTS; p++) {
      if (controller[p] == CTRL_NONE) continue;
      const int32_t team = playertab[p].team;
      if (team < 0 || team >= MAXTEAMS) fatalexit("tps: bad team");
      const int32_t cl = playerclass[p];
      const wish w{team, getclassfx(cl, CLASSFX_LIKESNORTH, 0), getclassfx(cl, CLASSFX_LIKESSOUTH, 0),
                   getclassfx(cl, CLASSFX_LIKESCOAST, 0)};
      if (w.north != 0 || w.south != 0 || w.coast != 0) wishes[nwishes++] = w;
    }
    maxbonus = 0;
    for (int32_t i = 0; i < nwishes; i++)
      for (const int32_t v : {wishes[i].north, wishes[i].south, wishes[i].coast})
        maxbonus += std::max<int64_t>(0, int64_t{TEAMLOC_LIKEWEIGHT} * v);
  }

  // With cutoff, a layout whose teams lie too close to beat best whatever
  // their wishes is given up as soon as that shows, with the score best:
  // the searches keep only better layouts, and most are not.
  int32_t score(int32_t best, int32_t mx, int32_t my, int32_t *mindist, bool cutoff = false) const {
    const int64_t need = int64_t{best} - TEAMLOC_BASESCORE - maxbonus;
    const int64_t nmin = need < 0 ? 0 : need / TEAMLOC_DISTWEIGHT + 1;
    const int64_t mcut = cutoff ? nmin * nmin : 0;
    int32_t m = TEAMLOC_NODIST;
    if (nused >= 2) {
      int32_t xs[MAXTEAMS], ys[MAXTEAMS];
      for (int32_t i = 0; i < nused; i++) {
        xs[i] = teampos[used[i]].x;
        ys[i] = teampos[used[i]].y;
      }
      for (int32_t i = 0; i < nused; i++) {
        for (int32_t j = i + 1; j < nused; j++) {
          const int32_t dx = xs[i] - xs[j], dy = ys[i] - ys[j];
          m = std::min(m, dx * dx + dy * dy);
        }
        if (m < mcut) return best;
      }
    }
    int64_t s = int64_t{isqrtfloor(m)} * TEAMLOC_DISTWEIGHT + TEAMLOC_BASESCORE;
    for (int32_t i = 0; i < nwishes; i++) {
      const wish &w = wishes[i];
      const uint8_t likes = squarelikes(teampos[w.team].x, teampos[w.team].y);
      if (likes & LIKE_COLD) s += int64_t{TEAMLOC_LIKEWEIGHT} * w.north;
      if (likes & LIKE_HOT) s += int64_t{TEAMLOC_LIKEWEIGHT} * w.south;
      if (likes & LIKE_COAST) s += int64_t{TEAMLOC_LIKEWEIGHT} * w.coast;
    }
    const int32_t score = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN + 1, INT32_MAX));
    // Only a layout that would be kept pays for the ways to the middle.
    if (score > best)
      for (int32_t i = 0; i < nused; i++) {
        const teamsquare &q = teampos[used[i]];
        const int32_t ap = mtway(0, q.x, q.y, mx, my, TEAMLOC_WAYLIMIT);
        if (ap < 0 || ap > TEAMLOC_WAYMAX) {
          logdebug2("teamloc: no way (%d) to %s for team %d\n", ap, sqname(mx, my), used[i]);
          return 0;
        }
      }
    *mindist = m;
    return score;
  }

  static int32_t isqrtfloor(int32_t m) {
    if (m < 1) return 0;
    int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(m)));
    while (int64_t{n} * n > m) n--;
    while (int64_t{n + 1} * (n + 1) <= m) n++;
    return n;
  }

  void keep(teamsquare *to, const teamsquare *from) const {
    for (int32_t i = 0; i < nused; i++) to[used[i]] = from[used[i]];
  }
};

teamscorer scorer;

// Dry land a team may stand on: on the map, a terrain other than the Void and
// the Sky, no sea or water, not flooded, no start site, no portal, and a
// terrain a player may start on.
bool goodlandsq(int32_t x, int32_t y) {
  if (!onmap(x, y)) return false;
  const square &sq = squares[x][y];
  const int32_t t = sq.terrain;
  if (!validterrain(t) || t == TERR_VOID || t == TERR_SKY || issea(x, y)) return false;
  if (terraintab[t].spec & (TSPEC_WATER | TSPEC_NOSTART)) return false;
  return (sq.spec & (SQ_FLOODED | SQ_STARTAREA)) == 0 && sq.portal == 0;
}

// A square a trimmed team may move to: on the map, neither water nor flooded.
bool trimmablesq(int32_t x, int32_t y) {
  return onmap(x, y) && !terrainhas(squares[x][y].terrain, TSPEC_WATER) && !(squares[x][y].spec & SQ_FLOODED);
}

bool dryforteam(int32_t x, int32_t y) {
  return view.inside(x, y) ? (view.marks[x][y] & MARK_DRY) != 0 : trimmablesq(x, y);
}

// Counting the land reachable from a candidate for the middle: marks spread
// over land and through portals, in passes over the marked area. A pass
// reads the squares in the order a scan of the whole world would, and the
// area grows as it marks, so a square marked ahead of the scan spreads in
// the same pass, as in a whole-world scan.
struct landcount {
  int32_t x0, y0, x1, y1;  // the marked area
  int32_t count = 0;
  int32_t added = 0;

  void mark(int32_t x, int32_t y, bool counted) {
    markmap[x][y] = 1;
    added++;
    if (counted) count++;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }

  // Marks the land of the 3x3 block around (x, y), and a random exit when
  // (x, y) is a portal.
  void spread(int32_t x, int32_t y) {
    for (int32_t i = x - 1; i <= x + 1; i++)
      for (int32_t j = y - 1; j <= y + 1; j++) {
        if (!onmap(i, j) || markmap[i][j]) continue;
        const int32_t t = squares[i][j].terrain;
        if (!validterrain(t) || terrainhas(t, TSPEC_WATER) || t == TERR_SKY) continue;
        mark(i, j, true);
      }
    const int32_t n = squares[x][y].portal;
    int32_t ex = -1, ey = -1;
    if (n != 0 && randportalexit(n, &ex, &ey, x, y) && onmap(ex, ey) && !markmap[ex][ey]) mark(ex, ey, false);
  }

  // Land reached from (x, y), counted until it passes the need.
  int32_t from(int32_t x, int32_t y, int32_t need) {
    clearmarkmap();
    x0 = x1 = x;
    y0 = y1 = y;
    spread(x, y);
    const int32_t w = std::min(scanwidth, worldw);
    for (int32_t pass = 0; pass < TEAMLOC_MIDPASSES && count < need; pass++) {
      added = 0;
      for (int32_t i = std::max(x0, 1); i <= std::min(x1, w - 2); i++)
        for (int32_t j = std::max(y0, 1); j <= std::min(y1, worldh - 2); j++)
          if (markmap[i][j]) spread(i, j);
      if (added == 0) break;
    }
    return count;
  }
};

void gatherview(const plane &pl) {
  view.ready = false;
  view.x0 = pl.x0;
  view.y0 = pl.y0;
  view.x1 = std::min(pl.x0 + pl.w, MAPW) - 1;
  view.y1 = std::min(pl.y0 + pl.h, MAPH) - 1;
  for (int32_t x = view.x0; x <= view.x1; x++)
    for (int32_t y = view.y0; y <= view.y1; y++) {
      const uint8_t likes = scorer.nwishes > 0 ? readlikes(x, y) : 0;
      view.marks[x][y] = static_cast<uint8_t>(likes | (trimmablesq(x, y) ? MARK_DRY : 0));
    }
  // Off the rim by two; a side of 4 or less leaves one column or row.
  const int32_t cx = pl.x0 + TEAMLOC_COARSEMARGIN, cy = pl.y0 + TEAMLOC_COARSEMARGIN;
  const int32_t cw = pl.w > TEAMLOC_MINSIDE ? pl.w - 2 * TEAMLOC_COARSEMARGIN : 1;
  const int32_t ch = pl.h > TEAMLOC_MINSIDE ? pl.h - 2 * TEAMLOC_COARSEMARGIN : 1;
  view.ncoarse = 0;
  for (int32_t x = cx; x < cx + cw; x++)
    for (int32_t y = cy; y < cy + ch; y++)
      if (goodlandsq(x, y)) view.coarse[view.ncoarse++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  view.ready = true;
}

// The middle: the centre of the main world, or the first square near it from
// which enough land is reached. 0 when found.
int32_t findmiddle(const plane &pl) {
  int32_t x = pl.x0 + pl.w / 2, y = pl.y0 + pl.h / 2;
  int32_t spread = TEAMLOC_MIDSPREAD;
  for (int32_t tries = 0;; tries++) {
    const bool inside = x > 0 && x <= scanwidth - 2 && y > 0 && y <= worldh - 2;
    if (inside && goodlandsq(x, y)) {
      landcount land;
      if (land.from(x, y, TEAMLOC_MIDLAND) >= TEAMLOC_MIDLAND) {
        teammidx = x;
        teammidy = y;
        if (tries > 0) logdebug1("teamloc: mid changed to %s\n", sqname(x, y));
        return 0;
      }
    }
    if (tries >= TEAMLOC_MIDTRIES) return -1;
    const int32_t a = rnd(spread);
    const int32_t b = rnd(spread);
    x = pl.x0 + pl.w / 2 - spread / 2 + a;
    y = pl.y0 + pl.h / 2 - spread / 2 + b;
    spread = std::min(spread + 1, pl.w / 2);
  }
}

// The system draws of the search: a stream seeded from the system generator
// when the search starts. Like the system generator it leaves the game
// generator alone, but it takes no lock: the search draws some fifty million
// numbers, which through rand() would cost most of a second.
struct sysstream {
  uint64_t state = 0;

  void seed() {
    const uint64_t hi = static_cast<uint32_t>(rand());
    const uint64_t lo = static_cast<uint32_t>(rand());
    state = hi << 32 | lo;
  }
  // 0..2^31-1, as rand() gives.
  int32_t draw() {
    uint64_t z = state += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<int32_t>((z ^ (z >> 31)) >> 33);
  }
};

// a % d for a fixed d of 1 or more, by multiplying: the phases divide
// millions of times.
struct fastmodulo {
  uint64_t m;
  uint32_t d;
  explicit fastmodulo(int32_t divisor)
      : m(UINT64_MAX / static_cast<uint32_t>(divisor) + 1), d(static_cast<uint32_t>(divisor)) {}
  int32_t of(uint32_t a) const {
    const uint64_t low = m * a;
    return static_cast<int32_t>((static_cast<unsigned __int128>(low) * d) >> 64);
  }
};

// rnd(n) of the game generator for a fixed n: the same draw and the same
// number.
struct fixedrnd {
  int32_t n;
  fastmodulo mod;
  explicit fixedrnd(int32_t range) : n(range), mod(std::max(range, 1)) {}
  int32_t draw() const { return n < 2 ? 0 : mod.of(rnddraw()); }
};

sysstream sysdraws;

// Coarse sampling: every team on a random land square, many times over.
int32_t coarsephase(int32_t &best) {
  // A random square of dry land off the rim for every team, uniform over
  // them as drawing squares until one is dry would be, with one draw.
  if (view.ncoarse == 0) return -1;
  const fastmodulo pick(view.ncoarse);
  for (int32_t it = 0; it < TEAMLOC_COARSE; it++) {
    if (it % TEAMLOC_COARSESTATUS == 0) showmsg(-1, "Creating World");
    for (int32_t i = 0; i < scorer.nused; i++)
      teampos[scorer.used[i]] = view.coarse[pick.of(static_cast<uint32_t>(sysdraws.draw()))];
    int32_t mindist = 0;
    const int32_t s = scorer.score(best, teammidx, teammidy, &mindist, true);
    if (s > best) {
      scorer.keep(teambest, teampos);
      best = s;
      logdebug1("teamloc:  [%d]  score %d, mindist %d\n", it, s, mindist);
    }
  }
  return 0;
}

void checkpositions(const char *tag) {
  for (int32_t i = 0; i < scorer.nused; i++) {
    const int32_t t = scorer.used[i];
    fatalif(teampos[t].x < 0 || teampos[t].y < 0, "%s t%d [%d,%d]", tag, t, teampos[t].x, teampos[t].y);
  }
}

// Fresh locations for trimmed teams, away from the rim.
struct freshsquares {
  int32_t x0, y0;
  fixedrnd w, h;
  explicit freshsquares(const plane &pl)
      : x0(pl.x0 + TEAMLOC_FRESHMARGIN), y0(pl.y0 + TEAMLOC_FRESHMARGIN), w(pl.w - 2 * TEAMLOC_FRESHMARGIN),
        h(pl.h - 2 * TEAMLOC_FRESHMARGIN) {}
  teamsquare draw() const {
    const int32_t x = x0 + w.draw();
    const int32_t y = y0 + h.draw();
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }
};

// Whether the area of fresh locations holds a square a team may move to, so
// that drawing fresh locations until one is dry comes to an end.
bool anyfreshdry(const plane &pl) {
  const int32_t fw = std::max(pl.w - 2 * TEAMLOC_FRESHMARGIN, 1), fh = std::max(pl.h - 2 * TEAMLOC_FRESHMARGIN, 1);
  for (int32_t x = pl.x0 + TEAMLOC_FRESHMARGIN; x < pl.x0 + TEAMLOC_FRESHMARGIN + fw; x++)
    for (int32_t y = pl.y0 + TEAMLOC_FRESHMARGIN; y < pl.y0 + TEAMLOC_FRESHMARGIN + fh; y++)
      if (trimmablesq(x, y)) return true;
  return false;
}

// Trimming: from the best set, a tenth of the teams move each time, most to
// a fresh location and some a square or two.
void trimphase(const plane &pl, int32_t &best) {
  const bool anydry = anyfreshdry(pl);
  const freshsquares fresh(pl);
  for (int32_t it = 0; it < TEAMLOC_TRIMS; it++) {
    if (it % TEAMLOC_STATUS == 0) showmsg(-1, "Trimming World");
    scorer.keep(teampos, teambest);
    int32_t weight = 0;
    for (int32_t i = 0; i < scorer.nused; i++) {
      if (sysdraws.draw() % 100 > TEAMLOC_CHANGEPERCENT) continue;
      teamsquare &q = teampos[scorer.used[i]];
      const teamsquare was = q;
      if (sysdraws.draw() % 100 > TEAMLOC_NUDGEPERCENT) {
        q = fresh.draw();
        weight += TEAMLOC_FRESHWEIGHT;
      } else {
        const int32_t dx = rnd(5) - 2;
        const int32_t dy = rnd(5) - 2;
        q = {static_cast<int16_t>(q.x + dx), static_cast<int16_t>(q.y + dy)};
        weight += TEAMLOC_NUDGEWEIGHT;
      }
      // A team never moves onto water; it stays where it was when no dry
      // square can be drawn.
      for (int32_t draws = 0; anydry && draws < TEAMLOC_FRESHDRAWS && !dryforteam(q.x, q.y); draws++)
        q = fresh.draw();
      if (!dryforteam(q.x, q.y)) q = was;
    }
    if (weight <= 0) continue;
    int32_t mindist = 0;
    const int32_t s = scorer.score(best, teammidx, teammidy, &mindist, true);
    if (s > best) {
      scorer.keep(teambest, teampos);
      best = s;
      logdebug1("teamloc:  [%d]  score %d, mindist %d (trims %d)\n", it, s, mindist, weight);
    }
  }
}

// Swapping: a tenth of the teams trade places with a random team each time.
void swapphase(int32_t &best) {
  for (int32_t it = 0; it < TEAMLOC_SWAPS; it++) {
    if (it % TEAMLOC_STATUS == 0) showmsg(-1, "Swapping");
    scorer.keep(teampos, teambest);
    int32_t swaps = 0;
    for (int32_t i = 0; i < scorer.nused; i++) {
      if (sysdraws.draw() % 100 > TEAMLOC_CHANGEPERCENT) continue;
      const int32_t k = scorer.used[i];
      int32_t q;
      do q = rnd(MAXTEAMS);
      while (!teaminuse[q]);
      if (q == k) continue;
      std::swap(teampos[k], teampos[q]);
      swaps++;
    }
    if (swaps == 0) continue;
    int32_t mindist = 0;
    const int32_t s = scorer.score(best, teammidx, teammidy, &mindist, true);
    if (s > best) {
      scorer.keep(teambest, teampos);
      best = s;
      logdebug1("teamloc:  [%d]  score %d, mindist %d (swaps %d)\n", it, s, mindist, swaps);
    }
  }
}

}  // namespace

int32_t teamloc(int32_t best, int32_t mx, int32_t my, int32_t *mindist) {
  scorer.prepare();
  int32_t unused = 0;
  return scorer.score(best, mx, my, mindist ? mindist : &unused);
}

void teamclusterabandon(const char *why) {
  teamclusteroff = 1;
  logwarning("*** Cluster start off for this world: %s; the players start as without it\n", why);
}

int32_t teamclusterstart() {
  teamclusteroff = 0;
  teammidx = teammidy = -1;
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t w = planelast >= PLANE_VELTMARK ? pl.w : 0, h = planelast >= PLANE_VELTMARK ? pl.h : 0;
  // A map may give a main world too small for the search, or without land.
  if (w < TEAMLOC_MINSIDE) {
    teamclusterabandon("the main world is narrower than 4 columns");
    return -1;
  }
  if (h < TEAMLOC_MINSIDE) {
    teamclusterabandon("the main world is lower than 4 rows");
    return -1;
  }
  showmsg(-1, "Creating World");
  for (int32_t t = 0; t < MAXTEAMS; t++) teampos[t] = teambest[t] = {-1, -1};

  if (findmiddle(pl) < 0) {
    teamclusterabandon("no land mass of 50 squares near the middle of the main world");
    return -1;
  }

  for (int32_t t = 0; t < MAXTEAMS; t++) teaminuse[t] = static_cast<int16_t>(teamused(t));
  scorer.prepare();
  gatherview(pl);
  logdebug1("teamloc: setup (%d teams)\n", scorer.nused);

  int32_t best = TEAMLOC_NOSCORE;
  sysdraws.seed();
  if (coarsephase(best) < 0) {
    view.ready = false;
    teamclusterabandon("no dry land for the teams on the main world");
    return -1;
  }
  scorer.keep(teampos, teambest);
  checkpositions("stl: bad coarse teampos");
  logdebug1("teamloc:  Trim locations\n");

  trimphase(pl, best);
  scorer.keep(teampos, teambest);
  checkpositions("stl: bad trimmed teampos");
  logdebug1("teamloc:  Swap locations\n");

  swapphase(best);
  view.ready = false;
  scorer.keep(teampos, teambest);
  logdebug1("teamloc:  final pos\n");
  for (int32_t i = 0; i < scorer.nused; i++) {
    const int32_t t = scorer.used[i];
    logdebug1("teamloc: t%d, %s\n", t, sqname(teampos[t].x, teampos[t].y));
  }
  checkpositions("stl: bad teampos");
  return 0;
}
