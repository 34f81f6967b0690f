#include "worldgen/randommap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "runtime/log.h"
#include "runtime/mem.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "world/terrain.h"
#include "worldgen/features.h"
#include "worldgen/markmap.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

static constexpr float SEALEVEL_START = 999999.0f;
static constexpr float SEALEVEL_STEP = 1.0f;
static constexpr double SEAFRACTION_MIN = 0.2;
static constexpr float COAST_DEPTH = 3.0f;  // the edge line ends this far below the sea level
static constexpr int32_t SEARING = 2;       // rows and columns of water around the world
static constexpr int32_t SMALLTOP_MAXR = 8;  // tops up to this radius are added as vectors of rows

// The board of the current attempt and the copy of its heights that the
// cut-out samples.
static float *randboard = nullptr;
static int32_t boardw, boardh;
static float *heightcopy = nullptr;

// The one block of cells that the board and then the height copy live in:
// the copy takes the finished board's cells over instead of copying them,
// and the next attempt's board takes the copy's block back, so that an
// attempt neither copies the field nor has the system hand it fresh pages.
static float *cellblock = nullptr;
static int64_t cellblocksize = 0;  // cells

// Tops are added eight cells at a time, with the same single-precision
// operations per cell as one by one, so the levels come out the same.
constexpr int32_t LANES = 8;
using vf = float __attribute__((vector_size(4 * LANES)));
using vi = int32_t __attribute__((vector_size(4 * LANES)));
static constexpr vi LANEOFFSETS = {0, 1, 2, 3, 4, 5, 6, 7};
static_assert(LANES == 8, "LANEOFFSETS lists one offset per lane");

// Where the best world so far had sea, kept for the case that no attempt
// passes.
static uint8_t bestsea[MAPW][MAPH];

// A fraction 0..1 in steps of 1/50,000, in single precision.
static float fractionfrom(randstate &s) { return static_cast<float>(rndfrom(s, 50001) * 0.00002); }

static void releasecells() {
  if (cellblock) myfree(cellblock);
  cellblock = randboard = heightcopy = nullptr;
  cellblocksize = 0;
}

void releaserandboard() {
  randboard = nullptr;
  if (!heightcopy) releasecells();
}

void InitRandboard(int32_t w, int32_t h) {
  if (w < 1 || h < 1) fatalexit("InitRandboard, bad!\n");
  // The new board replaces the old one and any height copy, in their block.
  randboard = heightcopy = nullptr;
  const int64_t cells = int64_t{w} * h;
  if (cells > cellblocksize) {
    releasecells();
    cellblock = static_cast<float *>(mymalloc(cells * static_cast<int64_t>(sizeof(float))));
    cellblocksize = cells;
  }
  randboard = cellblock;
  boardw = w;
  boardh = h;
  randstate s = rndstate();
  for (int64_t i = 0; i < int64_t{w} * h; i++) randboard[i] = static_cast<float>(99.97 + 0.06 * fractionfrom(s));
  setrndstate(s);
}

float GetLevel(int32_t x, int32_t y) {
  if (!randboard) fatalexit("GetLevel: init randboard first");
  if (x < 0 || x >= boardw || y < 0 || y >= boardh) return BOARDDEFAULT;
  return randboard[int64_t{y} * boardw + x];
}

static inline void addshares(float *cells, const vf &share) {
  vf level;
  memcpy(&level, cells, sizeof level);
  level += share;
  memcpy(cells, &level, sizeof level);
}

// Adds the top's shares to the cells x0..x1 of one row or of the two rows
// (south, north) dy above and below its centre, dy2 = dy * dy.
static inline __attribute__((always_inline)) void raiserows(float *south, float *north, int32_t x0, int32_t x1,
                                                            int32_t cx, int32_t dy2, int32_t rr, float a) {
  const float frr = static_cast<float>(rr);
  int32_t x = x0;
  for (; x + LANES - 1 <= x1; x += LANES) {
    const vi dx = LANEOFFSETS + (x - cx);
    const vf share = __builtin_convertvector(rr - (dx * dx + dy2), vf) * a / frr;
    if (south) addshares(south + x, share);
    if (north) addshares(north + x, share);
  }
  for (; x <= x1; x++) {
    const float share = static_cast<float>(rr - ((x - cx) * (x - cx) + dy2)) * a / frr;
    if (south) south[x] += share;
    if (north) north[x] += share;
  }
}

// The small tops, the bulk of the hill clusters, are added as whole rows of
// vectors from the top's west end: lane i of row |dy| holds rr - d² of its
// cell, or 0 outside the circle. A share of 0 leaves a cell as it is (a level
// is never -0.0), so the cells beyond the circle may take part.
static constexpr int32_t SMALLTOP_LANES = 2 * LANES;
static constexpr int32_t SMALLTOP_VECTORS[SMALLTOP_MAXR + 1] = {0, 1, 1, 1, 1, 2, 2, 2, 2};
static_assert(2 * SMALLTOP_MAXR - 1 <= SMALLTOP_LANES);
using smalltoprow = std::array<float, SMALLTOP_LANES>;
static constexpr auto smalltopweights = [] {
  std::array<std::array<smalltoprow, SMALLTOP_MAXR>, SMALLTOP_MAXR + 1> t{};
  for (int32_t r = 1; r <= SMALLTOP_MAXR; r++)
    for (int32_t dy = 0; dy < r; dy++)
      for (int32_t i = 0; i < SMALLTOP_LANES; i++) {
        const int32_t dx = i - (r - 1), k = r * r - (dx * dx + dy * dy);
        t[r][dy][i] = static_cast<float>(k > 0 ? k : 0);
      }
  return t;
}();

// Whether the small top's rows of vectors lie wholly on the board.
static bool smalltopfits(int32_t cx, int32_t cy, int32_t r) {
  return r <= SMALLTOP_MAXR && cx >= r - 1 && cx - (r - 1) + LANES * SMALLTOP_VECTORS[r] <= boardw &&
         cy >= r - 1 && cy + r - 1 < boardh;
}

static inline __attribute__((always_inline)) void smalltop(int32_t cx, int32_t cy, int32_t r, float a) {
  const float frr = static_cast<float>(r * r);
  float *west = randboard + int64_t{cy} * boardw + cx - (r - 1);
  for (int32_t dy = 0; dy < r; dy++) {
    const float *k = smalltopweights[r][dy].data();
    float *south = west + int64_t{dy} * boardw, *north = west - int64_t{dy} * boardw;
    for (int32_t v = 0; v < LANES * SMALLTOP_VECTORS[r]; v += LANES) {
      vf share;
      memcpy(&share, k + v, sizeof share);
      share = share * a / frr;
      addshares(south + v, share);
      if (dy > 0) addshares(north + v, share);
    }
  }
}

// CreateTop on a board that exists. A top of radius 1 adds its whole
// amplitude to its one cell: (1 - 0) * a / 1 is a.
static inline __attribute__((always_inline)) void raisetop(int32_t cx, int32_t cy, int32_t r, float a) {
  if (r < 1) return;
  if (r == 1) {
    if (cx >= 0 && cx < boardw && cy >= 0 && cy < boardh) randboard[int64_t{cy} * boardw + cx] += a;
    return;
  }
  if (smalltopfits(cx, cy, r)) {
    smalltop(cx, cy, r, a);
    return;
  }
  const int32_t rr = r * r;
  // Row by row outward from the centre row: the half-width m of the cells
  // strictly inside the circle (m * m < rr - dy * dy) only shrinks.
  int32_t m = r - 1;
  for (int32_t dy = 0; dy < r; dy++) {
    const int32_t dy2 = dy * dy;
    while (m * m >= rr - dy2) m--;
    const int32_t x0 = std::max(cx - m, 0), x1 = std::min(cx + m, boardw - 1);
    if (x0 > x1) continue;
    const bool south = cy + dy >= 0 && cy + dy < boardh, north = dy > 0 && cy - dy >= 0 && cy - dy < boardh;
    if (!south && !north) continue;
    raiserows(south ? randboard + int64_t{cy + dy} * boardw : nullptr,
              north ? randboard + int64_t{cy - dy} * boardw : nullptr, x0, x1, cx, dy2, rr, a);
  }
}

void CreateTop(int32_t cx, int32_t cy, int32_t r, float a) {
  if (!randboard) fatalexit("CreateTop: init randboard first");
  raisetop(cx, cy, r, a);
}

// The two callers of raisetop are built twice: for processors with AVX2, whose
// eight-lane vectors add a row of cells in one step, and for any other. The
// operations per cell are the same, so the levels are too.
#define TOPS_TARGETS __attribute__((target_clones("avx2", "default")))

// Tops of halving radius and four times the number per level, down to
// single cells.
TOPS_TARGETS static void addtops(int32_t w, int32_t h) {
  randstate rs = rndstate();
  int32_t big = std::max(w, h), count = 1;
  for (;;) {
    const int32_t r = big / 2;
    for (int32_t i = 0; i < std::max(count, 1); i++) {
      const int32_t cx = rndfrom(rs, w);
      const int32_t cy = rndfrom(rs, h);
      const float u = fractionfrom(rs);
      raisetop(cx, cy, r, 2.0f * (0.3f * static_cast<float>(r)) * (u - 0.5f));
    }
    count *= 4;
    if (big <= 3) break;
    big = r;
  }
  setrndstate(rs);
}

// Clusters of hills: one top at a centre, then three times as many of
// half the radius scattered within the cluster's size, and so on.
TOPS_TARGETS static void addhillclusters(int32_t w, int32_t h) {
  if (w * h < 100) return;
  randstate rs = rndstate();
  const int32_t clusters = w * h / 100;
  for (int32_t c = 0; c < clusters; c++) {
    const int32_t ox = rndfrom(rs, static_cast<int32_t>(0.8 * w));
    const int32_t oy = rndfrom(rs, static_cast<int32_t>(0.8 * h));
    const float u = fractionfrom(rs);
    const int32_t size = static_cast<int32_t>((u * 0.09 + 0.01) * std::min(w, h));
    if (size < 1) continue;
    const int32_t cx = static_cast<int32_t>(0.1 * w + ox), cy = static_cast<int32_t>(0.1 * h + oy);
    int32_t r = size, count = 1;
    for (;;) {
      const float amp = 2.0f * (0.4f * static_cast<float>(r));
      const int32_t span = size - r, half = span / 2;
      for (int32_t i = 0; i < std::max(count, 1); i++) {
        int32_t x = cx - half, y = cy - half;
        if (span >= 2) {
          x += rndfrom(rs, span);
          y += rndfrom(rs, span);
        }
        raisetop(x, y, r, amp * (fractionfrom(rs) - 0.5f));
      }
      if (r <= 1) break;
      r /= 2;
      count *= 3;
    }
  }
  setrndstate(rs);
}

// The lowest level plus a half, raised in whole steps until at least a
// fifth of the squares' sample cells lie below it.
static float findsealevel(int32_t w, int32_t h) {
  const float m = std::min(SEALEVEL_START, *std::min_element(randboard, randboard + int64_t{w} * h));
  float s = m + 0.5f;
  for (;;) {
    int32_t below = 0, above = 0;
    for (int32_t y = 0; y < h; y += BOARDSCALE)
      for (int32_t x = 0; x < w; x += BOARDSCALE) (GetLevel(x, y) < s ? below : above)++;
    const float frac = static_cast<float>(below) / static_cast<float>(below + above);
    logdebug2("setting sealevel to %.1f (%.1f%%)\n", s, frac);
    if (frac >= SEAFRACTION_MIN) return s;
    s += SEALEVEL_STEP;
  }
}

// The highest level on three lines of cells: rows when alongx, else columns.
static float highestonlines(bool alongx, const int32_t lines[3], int32_t w, int32_t h) {
  float top = -99999.0f;
  for (int32_t k = 0; k < 3; k++)
    for (int32_t i = 0; i < (alongx ? w : h); i++)
      top = std::max(top, alongx ? GetLevel(i, lines[k]) : GetLevel(lines[k], i));
  return top;
}

// Each side in turn is lowered along a ramp that ends COAST_DEPTH below
// the sea level at the edge and fades out at 30 % of the extent.
static void sinkcoasts(float s, int32_t w, int32_t h) {
  struct side {
    const char *name;
    bool alongx;  // the side's lines are rows
    bool far;     // the south or east side
  };
  static constexpr side sides[4] = {{"north", true, false}, {"south", true, true}, {"west", false, false},
                                    {"east", false, true}};
  for (const side &sd : sides) {
    const int32_t extent = sd.alongx ? h : w;
    const int32_t squaresacross = extent / BOARDSCALE;
    const int32_t lines[3] = {sd.far ? extent - 1 : 0, sd.far ? extent - extent / 10 : extent / 10,
                              sd.far ? extent - squaresacross : squaresacross};
    const float top = highestonlines(sd.alongx, lines, w, h);
    const float dh = s - top - COAST_DEPTH;
    logdebug1("%scoast max %f, sealevel %f, dh %f\n", sd.name, top, s, dh);
    for (int32_t line = sd.far ? extent - 1 : 0; sd.far ? line >= 0.7 * extent : line < 0.3 * extent;
         line += sd.far ? -1 : 1) {
      const double depth = sd.far ? line - 0.7 * extent : 0.3 * extent - line;
      const float f = static_cast<float>(depth * 3.3333333333333335 / extent);
      const float add = dh * f;
      if (sd.alongx)
        for (int32_t x = 0; x < w; x++) randboard[int64_t{line} * w + x] += add;
      else
        for (int32_t y = 0; y < h; y++) randboard[int64_t{y} * w + line] += add;
    }
  }
}

// The outer ring of shallow sea.
static void addwater() {
  logdebug1("addwater\n");
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (x < SEARING || y < SEARING || x >= worldw - SEARING || y >= worldh - SEARING)
        squares[x][y].terrain = TERR_SHALLOWSEA;
}

static bool drynbor(int32_t x, int32_t y) { return sqterrain(x, y) >= 0 && !issea(x, y); }

// One-square ponds, sea with land on all four sides, filled until none is left.
static void removesmallislands() {
  logdebug1("removesmallislands\n");
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t y = 0; y < worldh; y++)
      for (int32_t x = 0; x < worldw; x++)
        if (squares[x][y].terrain == TERR_SHALLOWSEA && drynbor(x + 1, y) && drynbor(x - 1, y) &&
            drynbor(x, y - 1) && drynbor(x, y + 1)) {
          squares[x][y].terrain = TERR_PLAIN;
          changed = true;
        }
  }
}

// What an attempt made, for acceptance and for choosing the best of many.
struct worldshape {
  bool land;        // the board had land inside its edge
  float seashare;   // water squares over all squares
  bool centreland;  // the centre and the squares 3 west and east of it are land
};

static bool seashareok(float share) { return share >= SEASHARE_MIN && share <= SEASHARE_MAX; }

// How far the share lies outside the accepted range.
static float seamiss(float share) { return std::max({0.0f, SEASHARE_MIN - share, share - SEASHARE_MAX}); }

static bool bettershape(const worldshape &a, const worldshape &b) {
  if (a.centreland != b.centreland) return a.centreland;
  return seamiss(a.seashare) < seamiss(b.seashare);
}

static worldshape measureworld() {
  int32_t water = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) water += iswatersq(x, y) == 1;
  const float share = static_cast<float>(water) / static_cast<float>(worldw * worldh);
  bool centre = true;
  for (int32_t dx = -CENTRELAND_SPREAD; dx <= CENTRELAND_SPREAD; dx += CENTRELAND_SPREAD)
    centre = centre && iswatersq(worldw / 2 + dx, worldh / 2) == 0;
  return {true, share, centre};
}

// A fresh world of Plain, nobody's, with an empty mark map. An attempt
// writes nothing but the terrain of the world's squares, so after the first
// one, turning them back to Plain leaves the grid as fresh as clearing it.
static void clearworld(bool first) {
  if (first) clearsquares();
  else
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) squares[x][y].terrain = TERR_PLAIN;
  clearmarkmap();
}

// One attempt: a height board raised and its land cut out onto the squares,
// the rest turned to sea; the world it leaves is measured.
static worldshape makeattempt(bool first) {
  const int32_t w = BOARDSCALE * worldw, h = BOARDSCALE * worldh;
  // Start from a fresh world.
  showmsg(-1, "New World");
  clearworld(first);
  // A new height board of BOARDSCALE cells per square each way.
  logdebug1("CRH\n");
  logdebug1("InitRandboard %d %d\n", w, h);
  InitRandboard(w, h);
  // Raise the land, find the sea level and sink the coasts below it.
  addtops(w, h);
  addhillclusters(w, h);
  const float s = findsealevel(w, h);
  sinkcoasts(s, w, h);
  // The finished heights are kept as the height copy.
  logdebug1("maybebonushills spec %d\n", 1);
  heightcopy = randboard;
  releaserandboard();
  showmsg(-1, "New World");
  auto height = [w](int32_t x, int32_t y) { return heightcopy[int64_t{y} * w + x]; };
  // The box of the land inside the board's edge; without land the attempt
  // fails.
  int32_t minx = w, maxx = -1, miny = h, maxy = -1;
  for (int32_t y = 1; y <= h - 2; y++)
    for (int32_t x = 1; x <= w - 2; x++)
      if (height(x, y) > s) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
  if (maxx - minx <= 0 || maxy - miny <= 0) return {false, 1.0f, false};
  // The land's box with a margin, stretched over the squares.
  const float fx = static_cast<float>(maxx - minx) / static_cast<float>(worldw);
  const float fy = static_cast<float>(maxy - miny) / static_cast<float>(worldh);
  const int32_t x0 = std::clamp(static_cast<int32_t>(static_cast<float>(minx) - 4.0f * fx), 0, w - 1);
  const int32_t x1 = std::clamp(static_cast<int32_t>(static_cast<float>(maxx) + 4.0f * fx), 0, w - 1);
  const int32_t y0 = std::clamp(static_cast<int32_t>(static_cast<float>(miny) - 4.0f * fy), 0, h - 1);
  const int32_t y1 = std::clamp(static_cast<int32_t>(static_cast<float>(maxy) + 4.0f * fy), 0, h - 1);
  const float sx = static_cast<float>(x1 - x0) / static_cast<float>(worldw);
  const float sy = static_cast<float>(y1 - y0) / static_cast<float>(worldh);
  logdebug1("cutout: x %d-%d  z %d-%d  (%f*%f)\n", x0, x1, y0, y1, sx, sy);
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) {
      const int32_t col = static_cast<int32_t>((sx * static_cast<float>(x) + static_cast<float>(x0)) + 0.5f * sx);
      const int32_t row = static_cast<int32_t>((sy * static_cast<float>(y) + static_cast<float>(y0)) + 0.5f * sy);
      if (height(col, row) < s) squares[x][y].terrain = TERR_SHALLOWSEA;
    }
  // The sea round the edge, ponds filled, and the result measured.
  addwater();
  removesmallislands();
  return measureworld();
}

// An attempt passes with land, a share of sea in range and land at the centre.
static bool acceptable(const worldshape &ws) {
  if (!ws.land) {
    logdebug1("Map has no land, recreating\n");
    return false;
  }
  logdebug1("seapart: %f\n", ws.seashare);
  if (!seashareok(ws.seashare)) {
    logdebug1("seapart: Map has a bad amount of sea (%f), recreating\n", ws.seashare);
    return false;
  }
  if (!ws.centreland) {
    logdebug1("Map center is sea, recreating\n");
    return false;
  }
  return true;
}

static void keepworld() {
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) bestsea[x][y] = squares[x][y].terrain == TERR_SHALLOWSEA;
}

// The kept world; a world where no attempt found land is all sea.
static void restoreworld(bool kept) {
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++)
      squares[x][y].terrain = !kept || bestsea[x][y] ? TERR_SHALLOWSEA : TERR_PLAIN;
}

void createrandommap() {
  logdebug1("createrandommap\n");
  planelast = -1;
  if (addplane("Veltmark", worldw, worldh) != PLANE_VELTMARK) fatalexit("bad veltmark");
  worldshape best{};
  bool kept = false;
  for (int32_t attempt = 1;; attempt++) {
    const worldshape ws = makeattempt(attempt == 1);
    if (acceptable(ws)) break;
    if (ws.land && (!kept || bettershape(ws, best))) {
      keepworld();
      best = ws;
      kept = true;
    }
    if (attempt >= RANDOMMAP_MAXATTEMPTS) {
      logwarning("createrandommap: no world passed in %d attempts, keeping the best one\n", attempt);
      restoreworld(kept);
      break;
    }
  }
  addworldfeatures();
  releasecells();
}
