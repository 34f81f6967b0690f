#include "classes/startpos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/teamcluster.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "world/squares.h"
#include "world/temperature.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

startsectors startang;

namespace {

constexpr double SYSRANDSPAN = 2147483648.0;  // rand() / this lies in 0..1
constexpr double PI = 3.14159265358979323846;

// What the log lines of a search count, for the attempts at one distance.
struct searchcounts {
  int32_t tried = 0;    // candidates that came to the distance test
  int32_t tooclose = 0;
  int32_t waysok = 0;
  int32_t waysfailed = 0;
};

// One draw of the system generator into 0..n-1; 0, after drawing, for n
// below 1.
int32_t sysoffset(int32_t n) {
  const int32_t r = rand();
  return n > 0 ? r % n : 0;
}

double sysfraction() { return rand() / SYSRANDSPAN; }

// Dry land: in the world, not sea, no water terrain, not flooded.
bool landsq(int32_t x, int32_t y) {
  return onmap(x, y) && !issea(x, y) && !terrainhas(squares[x][y].terrain, TSPEC_WATER) &&
         !(squares[x][y].spec & SQ_FLOODED);
}

bool coastsq(int32_t x, int32_t y) {
  return coastnorth(x, y) || coastsouth(x, y) || coasteast(x, y) || coastwest(x, y);
}

// A square a home may take: a terrain other than the Void that a player may
// start on, no portal, no earlier start site.
bool freesite(int32_t x, int32_t y) {
  const int32_t t = sqterrain(x, y);
  if (!validterrain(t) || t == TERR_VOID || terrainhas(t, TSPEC_NOSTART)) return false;
  return squares[x][y].portal == 0 && !(squares[x][y].spec & SQ_STARTAREA);
}

// The class's terrain requirement for its home, 0 for none. A code that no
// square could meet is dropped with a warning, since checking it would end
// the program.
int32_t classtreq(int32_t cl) {
  const int32_t t = getclassfx(cl, CLASSFX_HOMETREQ, 0);
  if (t == 0 || validtreq(t)) return t;
  logwarning("*** class %d: bad home terrain requirement %d, ignored\n", cl, t);
  return 0;
}

// The class's requirement holds for the draw, or is dropped after 5,000.
bool meetstreq(int32_t treq, int32_t draw, int32_t x, int32_t y) {
  return treq == 0 || draw >= STARTTREQDRAWS || checktreq(treq, x, y);
}

// The kind of square a citadel is built on: a coast for a coastal citadel
// (or, close to other homes, land), land for any other. bycoast tells that
// the coast test took it.
bool sitekind(bool coastal, int32_t dist, int32_t x, int32_t y, bool &bycoast) {
  bycoast = coastal && coastsq(x, y);
  if (bycoast) return true;
  if (coastal && dist >= STARTCOASTLANDDIST) return false;
  return landsq(x, y);
}

// The middle of the main world that a home must reach: its centre, moved
// west along the row off water.
void startmiddle(int32_t &mx, int32_t &my) {
  const plane &pl = planes[PLANE_VELTMARK];
  mx = pl.x0 + pl.w / 2;
  my = pl.y0 + pl.h / 2;
  while (mx > 0 && iswatersq(mx, my) != 0) mx--;
}

// A way leads from the home (from its land side when it lies on a coast) to
// the middle, or to a square beside it.
bool reachesmiddle(int32_t x, int32_t y, int32_t mx, int32_t my) {
  int32_t sx = x, sy = y;
  if (coastsouth(x, y)) sy = y + 1;
  else if (coastwest(x, y)) sx = x - 1;
  else if (coasteast(x, y)) sx = x + 1;
  else if (coastnorth(x, y)) sy = y - 1;
  int32_t dx = 0, dy = 0;
  int32_t r = waytogo2(-1, sx, sy, mx, my, STARTWAYSTRENGTH, &dx, &dy);
  if (r < 0) r = waytogo2(-1, sx, sy, mx - STARTMIDOFFSET, my - STARTMIDOFFSET, STARTWAYSTRENGTH, &dx, &dy);
  if (r < 0) r = waytogo2(-1, sx, sy, mx + STARTMIDOFFSET, my + STARTMIDOFFSET, STARTWAYSTRENGTH, &dx, &dy);
  if (r < 0) logdebug3("waytogo returned %d\n", r);
  return r >= 0;
}

// The distance test and the way test of a candidate, counted.
bool farandreachable(int32_t p, int32_t dist, int32_t x, int32_t y, int32_t mx, int32_t my, searchcounts &n) {
  n.tried++;
  if (nearesthomedist(x, y, p) < dist) {
    n.tooclose++;
    return false;
  }
  if (!reachesmiddle(x, y, mx, my)) {
    n.waysfailed++;
    return false;
  }
  n.waysok++;
  return true;
}

// Free-search candidates over the main world, off its rim where it has one,
// until one passes the class's requirement and the site's kind; false when
// none of 100,000 does. x, y hold the last square drawn.
bool drawfree(int32_t treq, bool coastal, int32_t dist, int32_t &x, int32_t &y, bool &bycoast) {
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t i = 0; i < STARTDRAWS; i++) {
    x = pl.x0 + std::min(sysoffset(pl.w - 2) + 1, pl.w - 1);
    y = pl.y0 + std::min(sysoffset(pl.h - 2) + 1, pl.h - 1);
    if (meetstreq(treq, i, x, y) && sitekind(coastal, dist, x, y, bycoast)) return true;
  }
  return false;
}

// Gives every team in the game a sector: sectors of equal size with gaps as
// wide between them, two teams facing each other across the world.
void assignsectors(bool reset) {
  if (reset) memset(&startang, 0, sizeof startang);
  int32_t teams = 0;
  for (int32_t t = 0; t < MAXTEAMS; t++) teams += teamused(t);
  logdebug1("westeast: init, %d teams\n", teams);
  teams = std::max(teams, 1);
  const float size = 360.0f / static_cast<float>(2 * teams);
  float from = teams == 2 ? WESTEAST_TWOTEAMANGLE : static_cast<float>(sysfraction() * 360.0);
  for (int32_t t = 0; t < MAXTEAMS; t++) {
    if (!teamused(t) || startang.ang[t] != 0.0f) continue;
    startang.ang[t] = from;
    from += 2.0f * size;
  }
  startang.size = size;
  startang.teams = teams;
  startang.ready = 1;
}

// Sector candidates until one passes the class's requirement and the site's
// kind; false when none of 100,000 does. x, y hold the last square drawn.
bool drawsector(float from, float size, int32_t treq, bool coastal, int32_t dist, int32_t &x, int32_t &y,
                bool &bycoast) {
  const plane &pl = planes[PLANE_VELTMARK];
  const double radius = static_cast<double>((pl.w + pl.h) / 2);
  for (int32_t i = 0; i < STARTDRAWS; i++) {
    const double angle = from + size * sysfraction();
    const double r = (WESTEAST_MINRADIUS + WESTEAST_RADIUSSPAN * sysfraction()) * radius;
    const int32_t cx = static_cast<int32_t>(pl.w / 2 + std::cos(angle * PI / 180.0) * r);
    const int32_t cy = static_cast<int32_t>(pl.h / 2 + std::sin(angle * PI / 180.0) * r);
    // Away from the rim, and on a main world too small for that on it.
    x = pl.x0 + std::clamp(std::max(WESTEAST_RIM, std::min(cx, pl.w - 1 - WESTEAST_RIM)), 0, std::max(pl.w - 1, 0));
    y = pl.y0 + std::clamp(std::max(WESTEAST_RIM, std::min(cy, pl.h - 1 - WESTEAST_RIM)), 0, std::max(pl.h - 1, 0));
    if (meetstreq(treq, i, x, y) && sitekind(coastal, dist, x, y, bycoast)) return true;
  }
  return false;
}

// A sector candidate the home may take, its distance and way aside.
bool sectorsite(int32_t p, int32_t dist, int32_t x, int32_t y, bool bycoast) {
  if (!freesite(x, y)) return false;
  if (!bycoast && !landsq(x, y)) return false;
  if (dist >= WESTEAST_LIKEDIST && classlikessquare(p, x, y) == -1) {
    logdebug1("westeast: player %d doesn't like %s\n", p, sqname(x, y));
    return false;
  }
  return true;
}

// The home of slot p inside its team's sector.
void westeasthome(int32_t p, int32_t cl, int32_t &x, int32_t &y) {
  const int32_t team = playertab[p].team;
  if (team < 0 || team >= MAXTEAMS) fatalexit("gcpwe: bad team");
  if (!startang.ready) assignsectors(false);
  logdebug1("westeast: p%d t%d startang %.1f, angsize %.1f\n", p, team, startang.ang[team], startang.size);
  const bool coastal = terrainhas(citadelterrain(cl), TSPEC_EASTCOAST);
  const int32_t treq = classtreq(cl);
  int32_t mx = 0, my = 0;
  startmiddle(mx, my);
  float size = startang.size;
  int32_t dist = WESTEAST_DIST;
  searchcounts n;
  for (int32_t k = 0;;) {
    if (k % WESTEAST_STATUS == 0) showmsg(-1, "Creating Citadels");
    bool bycoast = false;
    const bool drawn = drawsector(startang.ang[team], size, treq, coastal, dist, x, y, bycoast);
    if (drawn && sectorsite(p, dist, x, y, bycoast) && farandreachable(p, dist, x, y, mx, my, n)) return;
    // The distance falls after its attempts, or at once when the draws find
    // no square of the right kind at all: more attempts would not either.
    k++;
    const int32_t limit = dist > WESTEAST_FARDIST ? WESTEAST_FARATTEMPTS : WESTEAST_ATTEMPTS;
    if (dist == 1 && (!drawn || k > WESTEAST_ATTEMPTS)) {
      logwarning("*** westeast: No start loc found for %d %d (cit %d/%d, way %d/%d)\n", p, cl, n.tried, n.tooclose,
                 n.waysok, n.waysfailed);
      return;
    }
    if (dist > 1 && (!drawn || k >= limit)) {
      logdebug1("westeast: no start loc found for %d %d at dist %d, angsize %.1f (cit %d/%d, way %d/%d)\n", p, cl,
                dist, size, n.tried, n.tooclose, n.waysok, n.waysfailed);
      dist--;
      size *= WESTEAST_GROWTH;
      k = 0;
      n = searchcounts{};
    }
  }
}

}  // namespace

int32_t citadelterrain(int32_t cl) {
  if (cl < 0 || cl >= MAXCLASSES || classtab[cl].hometerr < 1) return CITADEL_DEFAULT;
  return classtab[cl].hometerr;
}

int32_t classlikessquare(int32_t p, int32_t x, int32_t y) {
  if (p < 0 || p >= MAXPLAYERS) return 0;
  const int32_t cl = playerclass[p];
  const bool on = onmap(x, y);
  int32_t d = 0;
  if (getclassfx(cl, CLASSFX_LIKESNORTH, 0) > 0) d = on && squares[x][y].temp <= 0 ? 1 : -1;
  if (getclassfx(cl, CLASSFX_LIKESSOUTH, 0) > 0) d = on && squares[x][y].temp >= TEMP_HOT ? 1 : -1;
  if (d >= 0 && getclassfx(cl, CLASSFX_LIKESCOAST, 0) > 0) d = nearcoast(x, y) ? 1 : -1;
  return d;
}

int32_t nearesthomedist(int32_t x, int32_t y, int32_t p) {
  int32_t best = NOHOMEDIST;
  for (int32_t q = 0; q < MAXHUMANSLOTS; q++) {
    if (q == p || homex[q] < 0 || homey[q] < 0 || controller[q] < 0) continue;
    best = std::min(best, std::abs(x - homex[q]) + std::abs(y - homey[q]));
  }
  return best;
}

void westeast(int32_t p, int32_t cl, int32_t *x, int32_t *y) {
  if (p < 0) {
    assignsectors(true);
    return;
  }
  if (p >= MAXPLAYERS) fatalexit("gcpwe: bad team");
  int32_t hx = -1, hy = -1;
  westeasthome(p, cl, hx, hy);
  if (x) *x = hx;
  if (y) *y = hy;
}

void randomstartloc(int32_t p, int32_t cl, int32_t &x, int32_t &y) {
  const bool coastal = terrainhas(citadelterrain(cl), TSPEC_EASTCOAST);
  const int32_t treq = classtreq(cl);
  int32_t mx = 0, my = 0;
  startmiddle(mx, my);
  int32_t dist = RANDSTART_DIST;
  searchcounts n;
  for (int32_t k = 0;;) {
    if (k % RANDSTART_STATUS == 0) showmsg(-1, "Creating Citadels");
    bool bycoast = false;
    const bool drawn = drawfree(treq, coastal, dist, x, y, bycoast);
    if (drawn && freesite(x, y) && (bycoast || landsq(x, y)) && farandreachable(p, dist, x, y, mx, my, n)) return;
    // The distance falls after its attempts, or at once when the draws find
    // no square of the right kind at all: more attempts would not either.
    k++;
    if (dist == 1 && (!drawn || k >= RANDSTART_ATTEMPTS)) {
      logwarning("*** No start loc found for %d %d (cit %d/%d, way %d/%d)\n", p, cl, n.tried, n.tooclose, n.waysok,
                 n.waysfailed);
      return;
    }
    if (dist > 1 && (!drawn || (dist > RANDSTART_FARDIST && k >= RANDSTART_FARATTEMPTS) || k >= RANDSTART_ATTEMPTS)) {
      logdebug1("no start loc found for %d %d at dist %d (cit %d/%d, way %d/%d)\n", p, cl, dist, n.tried, n.tooclose,
                n.waysok, n.waysfailed);
      dist--;
      k = 0;
      n = searchcounts{};
    }
  }
}

int32_t citposteam(int32_t p, int32_t cl, int32_t &x, int32_t &y) {
  if (p < 0 || p >= MAXPLAYERS || cl < 0 || cl >= MAXCLASSES) fatalexit("gcpt: badt");
  const int32_t team = playertab[p].team;
  if (team < 0 || team >= MAXTEAMS) fatalexit("gcpt: badt");
  if (teammidx < 0 || teammidy < 0) fatalexit("gcpt: bad mid");
  const int32_t tx = teampos[team].x, ty = teampos[team].y;
  fatalif(tx < 0 || ty < 0, "gcpt: bad teampos p%d, t%d", p, team);
  const plane &pl = planes[PLANE_VELTMARK];
  const int32_t size = teamsize(team);
  // -1 passes any square.
  const int32_t classreq = classtreq(cl);
  const int32_t treq = classreq != 0 ? classreq : -1;
  const bool coastal = terrainhas(citadelterrain(cl), TSPEC_EASTCOAST);
  logdebug1("citposteam: p%d, teamsize%d, %d,%d (veltmark %d*%d), mid %d,%d\n", p, size, tx, ty, pl.w, pl.h,
            teammidx, teammidy);
  int32_t radius = size < 2 ? 0 : TEAMSTART_RADIUS;
  for (int32_t tries = 0;;) {
    // A square around the location, inside the main world's rim.
    for (int32_t redraws = 0;; redraws++) {
      if (radius > 1) {
        x = tx - radius / 2 + rnd(radius);
        y = ty - radius / 2 + rnd(radius);
      } else {
        x = tx;
        y = ty;
      }
      if (x > pl.x0 && x < pl.x0 + pl.w - 1 && y > pl.y0 && y < pl.y0 + pl.h - 1) break;
      if (redraws >= TEAMSTART_REDRAWS) {
        logdebug1("citposteam: failed to get good x,y (dist %d)\n", radius);
        x = std::clamp(x, pl.x0 + 1, pl.x0 + pl.w - 2);
        y = std::clamp(y, pl.y0 + 1, pl.y0 + pl.h - 2);
        break;
      }
    }
    // Its grade: 1 will do; a negative one says what is wrong with it.
    int32_t grade = 1, d = -1;
    if (coastal ? !coastsq(x, y) : !landsq(x, y)) grade = coastal ? -1 : -2;
    else if (!freesite(x, y)) grade = -3;
    else if (radius <= TEAMSTART_TREQRADIUS && !checktreq(treq, x, y)) grade = -9;
    if (grade > 0) {
      d = nearesthomedist(x, y, p);
      if (radius < TEAMSTART_FARRADIUS) {
        if (d <= 1) grade = -6;
        else if (d == 2 && rnd(100) < TEAMSTART_NEARCHANCE) grade = -7;
      } else if (d < 1) {
        grade = -5;
      }
    }
    if (grade > 0) {
      // A coastal home is left by its land side.
      int32_t sx = x, sy = y;
      if (coastsouth(x, y)) sy = y + 1;
      else if (coastwest(x, y)) sx = x - 1;
      if (mtway(0, sx, sy, teammidx, teammidy, TEAMLOC_WAYLIMIT) < 0) grade = -8;
    }
    if (grade > 0) return 0;
    logdebug1("citposteam: ok %d at %s\n", grade, sqname(x, y));
    if (radius > TEAMSTART_MAXRADIUS) {
      logwarning("*** No start loc found for %d %d (pos %s)\n", p, cl, sqname(tx, ty));
      x = y = -1;
      return -1;
    }
    // The tries of a radius grow with its area; a lone member has one.
    tries++;
    if (radius == 0 || tries >= std::min(4 * radius * radius, TEAMSTART_MAXTRIES)) {
      logdebug1("citposteam: no start loc found at dist %d (pos %s) ok%d, nc%d, %s\n", radius, sqname(tx, ty), grade,
                d, classtab[cl].name);
      radius = std::max(TEAMSTART_MINRADIUS, radius + 1);
      tries = 0;
    }
  }
}

void randomcitadel(int32_t p, int32_t cl, int32_t &x, int32_t &y) {
  const int32_t cluster = (mapsetup.setupflags & SETUP_CLUSTERSTART) != 0 ? 1 : 0;
  logdebug1("randomcitadel p%d, c%d, clust%d\n", p, cl, cluster);
  if (cl < 0 || cl > classlast || cl >= MAXCLASSES) fatalexit("rc: bad1");
  if (p < 0 || p >= MAXPLAYERS) fatalexit("ip");
  x = y = -1;
  bool found = false;
  // A start the map fixes counts only on the world.
  const fixedsquare &fixed = mapsetup.fixedstart[p];
  if (fixed.x != -1) {
    if (onmap(fixed.x, fixed.y)) {
      x = fixed.x;
      y = fixed.y;
      found = true;
      logdebug1("randomcitadel p%d, fixedstart at %s\n", p, sqname(x, y));
    } else {
      logwarning("*** fixed start of player %d at %d,%d lies off the world; its start is searched instead\n", p,
                 fixed.x, fixed.y);
    }
  }
  // A slot that has its home keeps it.
  if (!found && homex[p] >= 1) {
    x = homex[p];
    y = homey[p];
    found = true;
  }
  if (!found && cluster && !teamclusteroff) {
    found = citposteam(p, cl, x, y) == 0;
    if (!found) {
      char why[100];
      snprintf(why, sizeof why, "no home found near the location of team %d for player %d", playertab[p].team, p);
      teamclusterabandon(why);
    }
  }
  if (!found && (mapsetup.setupflags & SETUP_WESTEAST)) {
    westeast(p, cl, &x, &y);
    found = true;
  }
  if (!found) randomstartloc(p, cl, x, y);
  if (x < 0 || x >= worldw) fatalexit("rc: citx");
  if (y < 0 || y >= worldh) fatalexit("rc: city");
  logdebug1("randomcitadel: cit %d at %s\n", citadelterrain(cl), sqname(x, y));
}
