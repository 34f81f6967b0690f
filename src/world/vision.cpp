#include "world/vision.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "classes/players.h"
#include "classes/teams.h"
#include "magic/enchant.h"
#include "units/ability.h"
#include "units/finders.h"
#include "units/predicates.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

static constexpr int32_t FX_FARSIGHT = fxid("farsight");
static constexpr int32_t FARVISRANGE = 3;  // far-visible squares are seen from this far
static constexpr int32_t WIDERANGE = 2;    // the block a farsighted source sees

// A sight line from a source: up to three steps out, each seen only while
// the one before lets the eye pass (sea, rivers, bridges ...).
struct sightray {
  int8_t dx[3], dy[3];
};

// Rays toward every square of the ring of radius 256 / 256 in steps of
// spacing / 256, i outer, j inner, each step truncated toward zero.
template <int N>
static constexpr std::array<sightray, N> makerays(int32_t spacing) {
  std::array<sightray, N> rays{};
  int n = 0;
  for (int32_t i = -256; i <= 256; i += spacing)
    for (int32_t j = -256; j <= 256; j += spacing) {
      if (i != 256 && i != -256 && j != 256 && j != -256) continue;
      auto steps = [](int32_t v) { return std::array<int8_t, 3>{int8_t(v / 256), int8_t(v / 128), int8_t(3 * v / 256)}; };
      const auto sx = steps(i), sy = steps(j);
      rays[n++] = sightray{{sx[0], sx[1], sx[2]}, {sy[0], sy[1], sy[2]}};
    }
  return rays;
}

static constexpr auto NEARRAYS = makerays<16>(128);  // two steps: the neighbours, past water the next ring
static constexpr auto SEARAYS = makerays<32>(64);    // three steps: sea sight

static bool inrect(const plane *pl, int32_t x, int32_t y) {
  return pl && x >= pl->x0 && x < pl->x0 + pl->w && y >= pl->y0 && y < pl->y0 + pl->h;
}

static const plane *planeof(int32_t x, int32_t y) {
  const int32_t p = getplane(x, y);
  return p < 0 ? nullptr : &planes[p];
}

// Does no square lie on two planes, so that a square's plane is the one
// whose rectangle holds it.
static bool planesdisjoint() {
  for (int32_t a = 0; a <= planelast; a++)
    for (int32_t b = a + 1; b <= planelast; b++) {
      const plane &pa = planes[a], &pb = planes[b];
      const bool apart = pa.x0 + pa.w <= pb.x0 || pb.x0 + pb.w <= pa.x0 || pa.y0 + pa.h <= pb.y0 || pb.y0 + pb.h <= pa.y0;
      if (!apart && pa.w > 0 && pa.h > 0 && pb.w > 0 && pb.h > 0) return false;
    }
  return true;
}

static bool inmist(int32_t x, int32_t y) { return squares[x][y].spec & SQ_MIST; }
static bool terrainflag(int32_t x, int32_t y, uint64_t flag) { return terrainhas(squares[x][y].terrain, flag); }

// Raises q's knowledge of a square on the map to v.
static void raise(int32_t q, int32_t x, int32_t y, int8_t v) {
  int8_t &k = squares[x][y].known[q];
  if (k < v) k = v;
}

// A look over a large rectangle keeps its own index of the units there: the
// chains the shared index would give, found in one pass over the unit table,
// with each square stamped by the look that chained it instead of a grid
// cleared for every look. Smaller looks read the shared index.
static int32_t lookfirst[MAPW][MAPH];
static uint32_t lookstamp[MAPW][MAPH];
static int32_t looknext[MAXUNITS];
static uint32_t lookindex;  // the stamp of the squares chained now
static bool ownindex;       // whether the look reads its own index
static int32_t lookunits[MAXUNITS];  // the units chained now, the last first
static int32_t lookunitn;

// Chains the living units of the rectangle (within the grid), as indexunits
// would.
static void indexlook(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, MAPW - 1);
  y2 = std::min(y2, MAPH - 1);
  if (++lookindex == 0) {
    memset(lookstamp, 0, sizeof lookstamp);
    lookindex = 1;
  }
  lookunitn = 0;
  // Backwards, so that each square's chain runs in unit order.
  for (int32_t u = unitlast; u >= 0; u--) {
    const unit &s = unittab[u];
    if (s.hp < 1 || s.x < x1 || s.x > x2 || s.y < y1 || s.y > y2) continue;
    if (lookstamp[s.x][s.y] != lookindex) {
      lookstamp[s.x][s.y] = lookindex;
      lookfirst[s.x][s.y] = -1;
    }
    looknext[u] = lookfirst[s.x][s.y];
    lookfirst[s.x][s.y] = u;
    lookunits[lookunitn++] = u;
  }
}

// The first indexed unit on the square, -1 none.
static int32_t unitsat(int32_t x, int32_t y) {
  if (!ownindex) return firstunitat(x, y);
  if (x < 0 || x >= MAPW || y < 0 || y >= MAPH || lookstamp[x][y] != lookindex) return -1;
  return lookfirst[x][y];
}

static int32_t unitafter(int32_t u) { return ownindex ? looknext[u] : nextunitat(u); }

// The first living unit of q's side on an indexed square, -1 none.
static int32_t firstsideunit(int32_t q, int32_t x, int32_t y) {
  for (int32_t u = unitsat(x, y); u >= 0; u = unitafter(u))
    if (sameteam(unittab[u].owner, q)) return u;
  return -1;
}

static void castray(int32_t q, int32_t x, int32_t y, const plane *pl, const sightray &r, int32_t steps) {
  raise(q, x, y, KNOWN_INVIEW);
  for (int32_t k = 0; k < steps; k++) {
    const int32_t sx = x + r.dx[k], sy = y + r.dy[k];
    if (!inrect(pl, sx, sy)) return;
    raise(q, sx, sy, KNOWN_INVIEW);
    if (!terrainflag(sx, sy, TSPEC_SEEPAST)) return;
  }
}

// The neighbours in view, and two squares out where water lies between.
static void nearpattern(int32_t q, int32_t x, int32_t y, const plane *pl) {
  for (const sightray &r : NEARRAYS) castray(q, x, y, pl, r, 2);
}

static void searays(int32_t q, int32_t x, int32_t y, const plane *pl) {
  for (const sightray &r : SEARAYS) castray(q, x, y, pl, r, 3);
}

// Raises the box of radius d around (x, y), within the plane, to v.
static void block(int32_t q, int32_t x, int32_t y, const plane *pl, int32_t d, int8_t v) {
  for (int32_t i = x - d; i <= x + d; i++)
    for (int32_t j = y - d; j <= y + d; j++)
      if (inrect(pl, i, j)) raise(q, i, j, v);
}

// The look over a rectangle asks the same questions of every square: whose
// side each owner is on, whether a terrain is seen from afar and whether the
// eye passes over it. Their answers are kept for the look under way (-1 not
// asked yet).
static bool lookside[MAXPLAYERS];  // sameteam(a, q) for the viewer q
static int8_t lookfarvis[MAXTERRAINS];
static int8_t lookseepast[MAXTERRAINS];

static bool onlookside(int32_t a) { return a >= 0 && a < MAXPLAYERS && lookside[a]; }

// The terrain of a square the look walks, which lies within the table.
static bool farvisterrain(int32_t t) {
  if (lookfarvis[t] < 0) lookfarvis[t] = terrainhas(t, TSPEC_FARVIS) ? 1 : 0;
  return lookfarvis[t] == 1;
}

// Whether the eye passes over a square of the terrain.
static bool seepastterrain(int32_t t) {
  if (t < 0 || t >= MAXTERRAINS) return terrainhas(t, TSPEC_SEEPAST);
  if (lookseepast[t] < 0) lookseepast[t] = terrainhas(t, TSPEC_SEEPAST) ? 1 : 0;
  return lookseepast[t] == 1;
}

// A square of q's side sees its neighbours, unless it is hidden in
// woods or mist, where it only knows itself.
static void ownedsource(int32_t q, int32_t x, int32_t y, const plane *pl) {
  if (!onlookside(squares[x][y].owner)) return;
  if (terrainflag(x, y, TSPEC_NOSIGHT) || inmist(x, y)) {
    raise(q, x, y, KNOWN_INVIEW);
    return;
  }
  nearpattern(q, x, y, pl);
}

// The highest farsight of q's side among the units from first on, the first
// of equals becoming sightunit.
static int32_t bestfarsight(int32_t q, int32_t first) {
  sightunit = -1;
  int32_t best = 0;
  abilityrun run;
  for (int32_t u = first; u >= 0; u = unitafter(u)) {
    if (!sameteam(unittab[u].owner, q)) continue;
    const int32_t v = runability(u, FX_FARSIGHT, FXBEST, run);
    if (sightunit < 0 || v > best) {
      best = v;
      sightunit = u;
    }
  }
  return best;
}

// The best sea sight of the commanders of q's side on the square, as
// bestcomsightonsq gives it (with sightunit); that scan of every commander is
// made only when a unit of the side there has sea sight at all.
static int32_t seasight(int32_t q, int32_t x, int32_t y, int32_t first) {
  abilityrun run;
  for (int32_t u = first; u >= 0; u = unitafter(u))
    if (sameteam(unittab[u].owner, q) && runability(u, FX_FARSIGHTSEA, FXBEST, run) > 0)
      return bestcomsightonsq(q, x, y);
  sightunit = -1;
  return 0;
}

// The first unit of q's side on the square when its units look out from it
// with their own eyes (not hidden in mist, not all blind), -1 otherwise.
static int32_t seeingunits(int32_t q, int32_t x, int32_t y) {
  const square &sq = squares[x][y];
  if (squnits[x][y] == 0) return -1;
  if (squnits[x][y] != -1 && sq.defender != -1 && !sameteam(sq.defender, q)) return -1;
  const int32_t first = firstsideunit(q, x, y);
  if (first < 0 || inmist(x, y)) return -1;
  for (int32_t u = first; u >= 0; u = unitafter(u))
    if (sameteam(unittab[u].owner, q) && blindlevel(u) != 2) return first;
  return -1;
}

// The units of q's side standing on the square; true when they looked out
// with their own eyes, which leaves sightunit as their sea sight sets it.
static bool unitsource(int32_t q, int32_t x, int32_t y, const plane *pl) {
  const square &sq = squares[x][y];
  if (squnits[x][y] == 0) return false;
  if (squnits[x][y] != -1 && sq.defender != -1 && !sameteam(sq.defender, q)) return false;
  const int32_t first = firstsideunit(q, x, y);
  if (first < 0) return false;
  bool allblind = true;
  for (int32_t u = first; u >= 0 && allblind; u = unitafter(u))
    allblind = !sameteam(unittab[u].owner, q) || blindlevel(u) == 2;
  if (inmist(x, y) || allblind) {
    raise(q, x, y, KNOWN_INVIEW);
    block(q, x, y, pl, 1, KNOWN_REMEMBERED);
    return false;
  }
  nearpattern(q, x, y, pl);
  // A farsight site of the side always sees the wide block; elsewhere it
  // takes a farsighted unit.
  const bool lookout = sameteam(sq.owner, q) && terrainflag(x, y, TSPEC_FARSIGHT);
  const int32_t far = lookout ? 1 : bestfarsight(q, first);
  const int32_t sea = seasight(q, x, y, first);
  if (far >= 1) block(q, x, y, pl, WIDERANGE, KNOWN_INVIEW);
  if (sea > 0) searays(q, x, y, pl);
  return true;
}

// Does every square of the box of radius d around (x, y), within the plane,
// stand in q's view.
static bool boxinplaneview(int32_t q, int32_t x, int32_t y, const plane *pl, int32_t d) {
  for (int32_t i = x - d; i <= x + d; i++)
    for (int32_t j = y - d; j <= y + d; j++)
      if (inrect(pl, i, j) && squares[i][j].known[q] < KNOWN_INVIEW) return false;
  return true;
}

// Does a neighbour within the plane let the eye pass.
static bool seepastbeside(int32_t x, int32_t y, const plane *pl) {
  for (int32_t i = x - 1; i <= x + 1; i++)
    for (int32_t j = y - 1; j <= y + 1; j++)
      if ((i != x || j != y) && inrect(pl, i, j) && seepastterrain(squares[i][j].terrain)) return true;
  return false;
}

// The highest farsight of q's side among the units from first on, as
// bestfarsight finds it, leaving sightunit alone.
static int32_t sidefarsight(int32_t q, int32_t first) {
  int32_t best = 0;
  bool any = false;
  abilityrun run;
  for (int32_t u = first; u >= 0; u = unitafter(u)) {
    if (!sameteam(unittab[u].owner, q)) continue;
    const int32_t v = runability(u, FX_FARSIGHT, FXBEST, run);
    if (!any || v > best) best = v;
    any = true;
  }
  return best;
}

// The units of q's side on the square, raising what unitsource raises: 1
// when they looked out (sightunit as their sea sight sets it), 0 when they
// did not, -1 when it was not asked whether they did (sightunit untouched).
// Once the square and its neighbours are in view and no neighbour lets the
// eye pass, every ray of theirs ends on a square in view already and only
// the wide block of far sight can show more; their blindness and sea sight
// are then asked only where that block is out of view and they see far.
static int8_t unitlook(int32_t q, int32_t x, int32_t y, const plane *pl) {
  const square &sq = squares[x][y];
  if (squnits[x][y] == 0) return 0;
  if (squnits[x][y] != -1 && sq.defender != -1 && !sameteam(sq.defender, q)) return 0;
  const int32_t first = firstsideunit(q, x, y);
  if (first < 0) return 0;
  // Mist hides the square whether its units are blind or not.
  if (inmist(x, y)) {
    raise(q, x, y, KNOWN_INVIEW);
    block(q, x, y, pl, 1, KNOWN_REMEMBERED);
    return 0;
  }
  // The square itself is raised off any plane too.
  if (sq.known[q] < KNOWN_INVIEW || !boxinplaneview(q, x, y, pl, 1) || seepastbeside(x, y, pl))
    return unitsource(q, x, y, pl) ? 1 : 0;
  if (boxinplaneview(q, x, y, pl, WIDERANGE)) return -1;
  const bool lookout = sameteam(sq.owner, q) && terrainflag(x, y, TSPEC_FARSIGHT);
  if (!lookout && sidefarsight(q, first) < 1) return -1;
  for (int32_t u = first; u >= 0; u = unitafter(u))
    if (sameteam(unittab[u].owner, q) && blindlevel(u) != 2) {
      block(q, x, y, pl, WIDERANGE, KNOWN_INVIEW);
      return -1;
    }
  return -1;
}

// A far-visible square is seen from a square of q's side near it.
static void farvisible(int32_t q, int32_t x, int32_t y) {
  if (squares[x][y].known[q] >= KNOWN_INVIEW || !farvisterrain(squares[x][y].terrain)) return;
  for (int32_t i = x - FARVISRANGE; i <= x + FARVISRANGE; i++)
    for (int32_t j = y - FARVISRANGE; j <= y + FARVISRANGE; j++) {
      if (sqterrain(i, j) < 0) continue;
      const square &s = squares[i][j];
      const bool owned = sameteam(s.owner, q) && !terrainflag(i, j, TSPEC_NOSIGHT);
      const bool held = (squnits[i][j] == -1 || (s.defender != -1 && sameteam(s.defender, q))) &&
                        firstsideunit(q, i, j) >= 0;
      if (!owned && !held) continue;
      if (!inmist(x, y)) raise(q, x, y, KNOWN_INVIEW);
      return;
    }
}

// Is q a viewer of an update for p.
static bool viewerof(int32_t q, int32_t p) { return p == -1 || q == p || sameteam(q, p); }

// Open sky in view shows the land below it as remembered.
static void skystep(int32_t p, int32_t x1, int32_t x2) {
  if (planelast < PLANE_SKY) return;
  const plane &sky = planes[PLANE_SKY], &main = planes[PLANE_VELTMARK];
  if (x1 > x2 || x2 < sky.x0 || x1 > sky.x0 + sky.w - 1) return;
  for (int32_t q = 0; q < MAXPLAYERS; q++) {
    if (!viewerof(q, p)) continue;
    for (int32_t x = sky.x0; x < sky.x0 + sky.w; x++)
      for (int32_t y = sky.y0; y < sky.y0 + sky.h; y++) {
        const square &s = squares[x][y];
        if ((s.terrain != TERR_SKY && s.terrain != TERR_DISPERSINGCLOUDS) || s.known[q] < KNOWN_INVIEW || inmist(x, y))
          continue;
        const int32_t bx = x - sky.x0 + main.x0, by = y - sky.y0 + main.y0;
        if (inrect(&main, bx, by)) raise(q, bx, by, KNOWN_REMEMBERED);
      }
  }
}

// The map view redraws what the viewer now knows.
static void viewrefresh(int32_t p) {
  if (p >= 0) {
    for (int8_t &g : groundstate[p]) g = GROUNDSTALE;
    if (controller[p] != CTRL_HUMAN && controller[p] != CTRL_LASTTURN && controller[p] != CTRL_NETSELF) return;
  } else {
    for (auto &player : groundstate)
      for (int8_t &g : player) g = GROUNDSTALE;
  }
  updatedrawsq(p);
  validateground(-1, p);
}

bool visionfullscan = false;

// The squares of the look where a living unit of q's side stands, one bit a
// square: a unit index holds nobody else, so a square without a bit has no
// unit of the side to see from.
static constexpr int32_t SIDEWORDS = (MAPH + 63) / 64;
static uint64_t sideunits[MAPW][SIDEWORDS];

static bool sideunitat(int32_t x, int32_t y) { return (sideunits[x][y / 64] >> (y % 64)) & 1; }

// Marks the squares of the rectangle (within the grid) holding a living unit
// of q's side, the rectangle's columns cleared first.
static void marksideunits(int32_t q, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int32_t x = x1; x <= x2; x++) memset(sideunits[x], 0, sizeof sideunits[x]);
  // A small rectangle (a teleport's arrival) reads its squares' chains of the
  // unit index built over it; a large one is cheaper to find in one pass over
  // the unit table. Both mark the same squares.
  if (static_cast<int64_t>(x2 - x1 + 1) * (y2 - y1 + 1) <= unitlast) {
    for (int32_t x = x1; x <= x2; x++)
      for (int32_t y = y1; y <= y2; y++)
        for (int32_t u = unitsat(x, y); u >= 0; u = unitafter(u))
          if (unittab[u].hp >= 1 && sameteam(unittab[u].owner, q)) {
            sideunits[x][y / 64] |= uint64_t{1} << (y % 64);
            break;
          }
    return;
  }
  // The look's own index holds the living units around the rectangle.
  const int32_t n = ownindex ? lookunitn : unitlast + 1;
  for (int32_t k = 0; k < n; k++) {
    const unit &s = unittab[ownindex ? lookunits[k] : k];
    if (s.hp < 1 || s.x < x1 || s.x > x2 || s.y < y1 || s.y > y2 || !sameteam(s.owner, q)) continue;
    sideunits[s.x][s.y / 64] |= uint64_t{1} << (s.y % 64);
  }
}

// Does (i, j) let q see a far-visible square near it: a square of the side
// that is not hidden, or one its army holds.
static bool farseer(int32_t q, int32_t i, int32_t j) {
  if (sqterrain(i, j) < 0) return false;
  const square &s = squares[i][j];
  if (sameteam(s.owner, q) && !terrainflag(i, j, TSPEC_NOSIGHT)) return true;
  return (squnits[i][j] == -1 || (s.defender != -1 && sameteam(s.defender, q))) && firstsideunit(q, i, j) >= 0;
}

// Raises the far-visible squares of the rectangle within FARVISRANGE of the
// seer (i, j). A square raised once is in view for the seers after it.
static void seefarfrom(int32_t q, int32_t i, int32_t j, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t xa = std::max(i - FARVISRANGE, x1), xb = std::min({i + FARVISRANGE, x2, worldw - 1});
  const int32_t ya = std::max(j - FARVISRANGE, y1), yb = std::min({j + FARVISRANGE, y2, worldh - 1});
  for (int32_t x = xa; x <= xb; x++)
    for (int32_t y = ya; y <= yb; y++) {
      const square &sq = squares[x][y];
      // A negative terrain is none.
      if (sq.known[q] >= KNOWN_INVIEW || static_cast<uint16_t>(sq.terrain) >= MAXTERRAINS) continue;
      if (farvisterrain(sq.terrain) && !inmist(x, y)) raise(q, x, y, KNOWN_INVIEW);
    }
}

// Is every square of the grid within FARVISRANGE of (x, y) in q's view
// already. Nothing a square raises lies farther out: its own sight reaches
// three steps, and the far-visible squares it lets q see lie as near.
static bool boxinview(int32_t q, int32_t x, int32_t y) {
  const int32_t i2 = std::min(x + FARVISRANGE, MAPW - 1), j1 = std::max(y - FARVISRANGE, 0);
  const int32_t j2 = std::min(y + FARVISRANGE, MAPH - 1);
  for (int32_t i = std::max(x - FARVISRANGE, 0); i <= i2; i++)
    for (int32_t j = j1; j <= j2; j++)
      if (squares[i][j].known[q] < KNOWN_INVIEW) return false;
  return true;
}

// The squares with units of the side that the look passed over, in the
// walk's order, and whether they looked out (1), did not (0) or were passed
// over or not asked (-1).
struct lookedsquare {
  int16_t x, y;
  int8_t looked;
};
static lookedsquare looked[MAPW * MAPH];

// The side of the viewer q of the look under way, for the owners' grid.
static int32_t lookmembers[MAXPLAYERS];
static int32_t lookmembern;
// While above 0, the owners are read from the compact grid of sqowners,
// which the first look of the hold brings in step with the squares.
static int32_t ownersheld;
static bool ownerssynced;

static void syncheldowners() {
  if (ownersheld == 0 || ownerssynced) return;
  ownerssynced = true;
  for (int32_t x = 0; x < std::min(worldw, MAPW); x++)
    for (int32_t y = 0; y < std::min(worldh, MAPH); y++) syncsqowner(x, y);
}

static_assert(MAPH % 8 == 0, "the look reads the owners eight rows at a time");

// The rows of column x from 64 w on (64 of them, fewer at the grid's end)
// owned by q's side, one bit a row; the squares' own owners are read only
// for the rows a to b of them.
static uint64_t sideownedrows(int32_t x, int32_t w, int32_t a, int32_t b) {
  const int32_t rows = std::min(64, MAPH - 64 * w);
  uint64_t owned = 0;
  if (ownersheld == 0) {
    for (int32_t k = a; k <= b; k++)
      if (onlookside(squares[x][64 * w + k].owner)) owned |= uint64_t{1} << k;
    return owned;
  }
  // Eight owners at once: a byte equal to a member of the side becomes 0,
  // and every zero byte marks its top bit.
  constexpr uint64_t ONES = 0x0101010101010101ull, LOW7 = 0x7f7f7f7f7f7f7f7full;
  for (int32_t k = 0; k < rows; k += 8) {
    uint64_t chunk;
    memcpy(&chunk, &sqowners[x][64 * w + k], sizeof chunk);
    uint64_t zero = 0;
    for (int32_t m = 0; m < lookmembern; m++) {
      const uint64_t t = chunk ^ (ONES * static_cast<uint8_t>(lookmembers[m]));
      zero |= ~(((t & LOW7) + LOW7) | t | LOW7);
    }
    // The top bits gathered into one byte, the first row lowest.
    if (zero != 0) owned |= (((zero >> 7) * 0x0102040810204080ull) >> 56) << k;
  }
  return owned;
}

// The look of viewer q over the rectangle, visiting only the squares that
// can raise anything: those of q's side, those where the side's units stand,
// and the far-visible squares near either; a square whose whole reach is in
// view already is passed over. Every raise only lifts knowledge and what it
// tests is never the knowledge it lifts, so the result is the walk's over
// every square. sightunit is left as the last square whose units looked out
// leaves it in the walk.
static void lookquick(int32_t q, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool disjoint) {
  // The seers of far-visible squares lie up to FARVISRANGE outside.
  const int32_t ex1 = std::max(x1 - FARVISRANGE, 0), ex2 = std::min(x2 + FARVISRANGE, worldw - 1);
  const int32_t ey1 = std::max(y1 - FARVISRANGE, 0), ey2 = std::min(y2 + FARVISRANGE, worldh - 1);
  if (ex1 > ex2 || ey1 > ey2) return;
  marksideunits(q, ex1, ey1, ex2, ey2);
  int32_t lookedn = 0;
  const plane *pl = nullptr;
  for (int32_t x = ex1; x <= ex2; x++) {
    const bool incolumns = x >= x1 && x <= x2;
    // 64 rows at a time, in order, only those of the side or its units.
    for (int32_t w = ey1 / 64; w <= ey2 / 64; w++) {
      const int32_t a = std::max(ey1 - 64 * w, 0), b = std::min(ey2 - 64 * w, 63);
      const uint64_t within = (~uint64_t{0} >> (63 - b)) & (~uint64_t{0} << a);
      for (uint64_t rows = (sideownedrows(x, w, a, b) | sideunits[x][w]) & within; rows != 0; rows &= rows - 1) {
        const int32_t y = 64 * w + std::countr_zero(rows);
        const square &sq = squares[x][y];
        if (sq.terrain < 0 || sq.terrain >= MAXTERRAINS) continue;
        const bool units = sideunitat(x, y), seen = boxinview(q, x, y);
        if (incolumns && y >= y1 && y <= y2) {
          int8_t how = -1;
          if (!seen) {
            if (!disjoint || !inrect(pl, x, y)) pl = planeof(x, y);
            ownedsource(q, x, y, pl);
            how = units ? unitlook(q, x, y, pl) : 0;
          }
          if (units) looked[lookedn++] = {static_cast<int16_t>(x), static_cast<int16_t>(y), how};
        }
        if (!seen && farseer(q, x, y)) seefarfrom(q, x, y, x1, y1, x2, y2);
      }
    }
  }
  // The sea sight of the last units that looked out, when it was not asked.
  for (int32_t k = lookedn - 1; k >= 0; k--) {
    const lookedsquare &l = looked[k];
    if (l.looked == 1) return;
    if (l.looked == 0) continue;
    const int32_t first = seeingunits(q, l.x, l.y);
    if (first >= 0) {
      seasight(q, l.x, l.y, first);
      return;
    }
  }
}

// The look of viewer q as a walk over every square of the rectangle.
static void lookwalk(int32_t q, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool disjoint) {
  const plane *pl = nullptr;
  for (int32_t x = x1; x <= x2; x++)
    for (int32_t y = y1; y <= y2; y++) {
      if (!onmap(x, y) || squares[x][y].terrain < 0 || squares[x][y].terrain >= MAXTERRAINS) continue;
      // Where no two planes overlap, the plane of the square before
      // holds this one too unless the scan has crossed its edge.
      if (!disjoint || !inrect(pl, x, y)) pl = planeof(x, y);
      ownedsource(q, x, y, pl);
      unitsource(q, x, y, pl);
      farvisible(q, x, y);
    }
}

void updatevision(int32_t p, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (p < -1 || p >= MAXPLAYERS) return;
  // A world without squares has an empty rectangle.
  const bool world = scanwidth >= 1 && worldh >= 1;
  if (world) {
    x1 = std::clamp(x1, 0, scanwidth - 1);
    x2 = std::clamp(x2, 0, scanwidth - 1);
    y1 = std::clamp(y1, 0, worldh - 1);
    y2 = std::clamp(y2, 0, worldh - 1);
  }
  if (world && x1 <= x2 && y1 <= y2) {
    // The far-visible squares look at the units up to FARVISRANGE outside.
    const int32_t ix1 = std::max(x1 - FARVISRANGE, 0), ix2 = std::min(x2 + FARVISRANGE, MAPW - 1);
    const int32_t iy1 = std::max(y1 - FARVISRANGE, 0), iy2 = std::min(y2 + FARVISRANGE, MAPH - 1);
    // A large rectangle is cheaper to index in one pass over the unit table
    // than square by square.
    ownindex = !visionfullscan && static_cast<int64_t>(ix2 - ix1 + 1) * (iy2 - iy1 + 1) > unitlast;
    if (ownindex) indexlook(ix1, iy1, ix2, iy2);
    else indexunits(ix1, iy1, ix2, iy2);
    const bool disjoint = planesdisjoint();
    memset(lookfarvis, -1, sizeof lookfarvis);
    memset(lookseepast, -1, sizeof lookseepast);
    if (!visionfullscan) syncheldowners();
    for (int32_t q = 0; q < MAXPLAYERS; q++) {
      if (!viewerof(q, p)) continue;
      lookmembern = 0;
      for (int32_t a = 0; a < MAXPLAYERS; a++) {
        lookside[a] = sameteam(a, q);
        if (lookside[a]) lookmembers[lookmembern++] = a;
      }
      if (visionfullscan) lookwalk(q, x1, y1, x2, y2, disjoint);
      else lookquick(q, x1, y1, x2, y2, disjoint);
    }
    ownindex = false;
  }
  skystep(p, x1, x2);
  viewrefresh(p);
}

void holdvisionowners() { ownersheld++; }

void releasevisionowners() {
  if (ownersheld > 0 && --ownersheld == 0) ownerssynced = false;
}

void refreshvision(int32_t p) {
  if (p < 0 || p >= MAXPLAYERS) return;
  // What the active players of the side have seen.
  for (int32_t q = 0; q < MAXHUMANSLOTS; q++) {
    if (q == p || !sameteam(q, p) || (controller[q] != CTRL_HUMAN && controller[q] != CTRL_AI)) continue;
    for (int32_t x = 0; x < scanwidth; x++)
      for (int32_t y = 0; y < worldh; y++) raise(p, x, y, squares[x][y].known[q]);
  }
  // Nothing stays in view by itself.
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].known[p] > KNOWN_REMEMBERED) squares[x][y].known[p] = KNOWN_REMEMBERED;
  // What the side sees now, over the whole world.
  updatevision(p, 0, 0, scanwidth - 1, worldh - 1);
  // A known square not shown under a false terrain has been seen as it is.
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      square &sq = squares[x][y];
      if (sq.known[p] >= KNOWN_REMEMBERED && sq.trueseen[p] < 1 && !disguisedsq(p, x, y, nullptr)) sq.trueseen[p] = 1;
    }
}

void revealarea(int32_t x, int32_t y, int32_t p, int32_t d, int32_t v) {
  if (p < 0 || p >= MAXPLAYERS) return;
  const plane *pl = planeof(x, y);
  block(p, x, y, pl, d, static_cast<int8_t>(v));
}

void revealcircle(int32_t p, int32_t x, int32_t y, int32_t v, float r) {
  if (p < -1 || p >= MAXPLAYERS) return;
  const plane *pl = planeof(x, y);
  const int32_t box = static_cast<int32_t>(r + 0.99f);
  for (int32_t i = x - box; i <= x + box; i++)
    for (int32_t j = y - box; j <= y + box; j++) {
      if (!inrect(pl, i, j) || static_cast<float>((i - x) * (i - x) + (j - y) * (j - y)) > r * r) continue;
      for (int32_t q = 0; q < MAXPLAYERS; q++)
        if (viewerof(q, p)) squares[i][j].known[q] = static_cast<int8_t>(v);
    }
}

void revealmap(int32_t p, int32_t planenr) {
  if (p < 0 || p >= MAXPLAYERS) return;
  // The whole map is every column the world loops scan; one plane is its rectangle.
  int32_t x1 = 0, y1 = 0, x2 = scanwidth - 1, y2 = worldh - 1;
  if (planenr != -1) {
    if (planenr < 0 || planenr > planelast) x2 = -1;
    else {
      const plane &pl = planes[planenr];
      x1 = pl.x0;
      y1 = pl.y0;
      x2 = pl.x0 + pl.w - 1;
      y2 = pl.y0 + pl.h - 1;
    }
  }
  for (int32_t x = x1; x <= x2; x++)
    for (int32_t y = y1; y <= y2; y++) {
      squares[x][y].known[p] = KNOWN_INVIEW;
      squares[x][y].ownedago[p] = -1;
    }
  updatevision(p, 0, 0, scanwidth - 1, worldh - 1);
}

// The terrain a disguised square shows: a crossing shows the river, other
// squares the plain land of their kind.
static int32_t falseterrainof(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  if (t == 48 || t == 49 || t == 168 || t == 169 || t == 280 || t == 281) return TERR_RIVER;
  static constexpr struct {
    uint64_t flag;
    int16_t shown;
  } byflag[] = {{TSPEC_MOUNTAIN, 12}, {TSPEC_FOREST, TERR_FOREST}, {TSPEC_JUNGLE, TERR_JUNGLE},
                {TSPEC_DESERT, TERR_DESERT}, {TSPEC_REALPORT, 69}, {TSPEC_WATER, TERR_SEA}};
  for (const auto &f : byflag)
    if (terrainhas(t, f.flag)) return f.shown;
  switch (squares[x][y].ground) {
    case 2: return TERR_JUNGLE;
    case GR_SAVANNA: return 119;
    case GR_SAND: return TERR_DESERT;
    default: return TERR_PLAIN;
  }
}

// Does p see through a disguise laid by owner on the square.
static bool seesthrough(int32_t p, int32_t owner, int32_t x, int32_t y) {
  const square &sq = squares[x][y];
  if (sq.owner == p || sq.known[p] >= KNOWN_MAGICAL) return true;
  if (sq.known[p] == KNOWN_INVIEW)
    for (int32_t i = x - 1; i <= x + 1; i++)
      for (int32_t j = y - 1; j <= y + 1; j++)
        if (squarehasflagunit(p, i, j, SPEC_SPIRITSIGHT)) return true;
  return sameteam(p, owner) && squnits[x][y] != 0 && firstownunitonsq(p, x, y) >= 0;
}

int32_t disguisedsq(int32_t p, int32_t x, int32_t y, int32_t *falseterrain) {
  if (sqterrain(x, y) < 0 || p >= MAXPLAYERS) return 0;
  const int32_t e = findench(-1, ENCH_DISGUISE, x, y);
  if (e < 0 || enchs[e].owner == p) return 0;
  if (p >= 0 && seesthrough(p, enchs[e].owner, x, y)) return 0;
  if (falseterrain) *falseterrain = falseterrainof(x, y);
  return 1;
}
