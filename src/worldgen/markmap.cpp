#include "worldgen/markmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/planes.h"

int16_t markmap[MAPW][MAPH];

void clearmarkmap() { memset(markmap, 0, sizeof markmap); }

// Visits every square of the world, rows outer.
template <typename F>
static void eachworldsquare(F f) {
  for (int32_t y = 0; y < worldh; y++)
    for (int32_t x = 0; x < worldw; x++) f(x, y);
}

static void putterrain(int32_t x, int32_t y, int32_t t) {
  if (validterrain(t)) squares[x][y].terrain = static_cast<int16_t>(t);
}

// Whether a cave's walk may step onto (x, y): its whole 3x3 block in the
// plane meets treq. A walk draws only marks, so the answer stays the same
// for the whole walk; each square is asked once per walk and then looked up.
class stepcheck {
 public:
  explicit stepcheck(int32_t treq) : treq_(treq) {
    if (treq_ < 0) return;
    if (++walk_ == 0) {  // the stamps wrapped: forget every old answer
      memset(stamp_, 0, sizeof stamp_);
      walk_ = 1;
    }
  }
  bool allows(int32_t x, int32_t y) const {
    if (treq_ < 0) return true;
    if (x < 0 || x >= MAPW || y < 0 || y >= MAPH) return countnearby(x, y, treq_, 1) >= 9;
    if (stamp_[x][y] != walk_) {
      stamp_[x][y] = walk_;
      open_[x][y] = countnearby(x, y, treq_, 1) >= 9;
    }
    return open_[x][y];
  }

 private:
  int32_t treq_;
  static inline uint32_t walk_ = 0;
  static inline uint32_t stamp_[MAPW][MAPH];
  static inline bool open_[MAPW][MAPH];
};

// Whether a walk standing on (cx, cy) can ever reach a square not marked
// mark. A step goes to the square tried unless a cave's treq sends it back;
// a step off the kept area is clamped back at the start of the next step.
static bool walkcanplace(int32_t cx, int32_t cy, int32_t mark, int32_t lo, int32_t xhi, int32_t yhi,
                         const stepcheck &steppable) {
  constexpr int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  const int32_t w = xhi - lo + 1;
  std::vector<uint8_t> seen(static_cast<size_t>(w) * static_cast<size_t>(yhi - lo + 1), 0);
  std::vector<std::pair<int32_t, int32_t>> todo{{cx, cy}};
  seen[static_cast<size_t>((cy - lo) * w + cx - lo)] = 1;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (markmap[x][y] != mark) return true;
    for (const auto &s : steps) {
      const int32_t nx = x + s[0], ny = y + s[1];
      if (!steppable.allows(nx, ny)) continue;
      const int32_t tx = std::clamp(nx, lo, xhi), ty = std::clamp(ny, lo, yhi);
      uint8_t &was = seen[static_cast<size_t>((ty - lo) * w + tx - lo)];
      if (was) continue;
      was = 1;
      todo.emplace_back(tx, ty);
    }
  }
  return false;
}

// Steps without a new square after which a walk is checked for being shut
// in among its own marks; the wait doubles each time it is not.
constexpr int32_t MARKWALK_STUCKCHECK = 4096;

// The shared walk of blobs and caves: every newly marked square sends the
// walk back to the centre, so the shape grows as a compact cluster. lo is
// the distance from the world's edge the walk keeps; a cave with treq >= 0
// refuses steps next to squares that fail treq.
static bool markwalk(int32_t x, int32_t y, int32_t count, int32_t mark, int32_t lo, int32_t treq) {
  const int32_t xhi = worldw - 1 - lo, yhi = worldh - 1 - lo;
  if (xhi < lo || yhi < lo) return count <= 0;
  int32_t cx = x, cy = y, placed = 0, idle = 0, patience = MARKWALK_STUCKCHECK;
  const stepcheck steppable(treq);
  for (int32_t i = 0; i < MARKMAPBLOB_STEPS; i++) {
    if (placed >= count) return true;
    cx = std::clamp(cx, lo, xhi);
    cy = std::clamp(cy, lo, yhi);
    if (markmap[cx][cy] != mark) {
      markmap[cx][cy] = static_cast<int16_t>(mark);
      placed++;
      cx = x;
      cy = y;
      idle = 0;
    } else if (++idle == patience) {
      if (!walkcanplace(cx, cy, mark, lo, xhi, yhi, steppable)) {
        // Nothing changes any more, but the walk still owes the game
        // generator its two draws per remaining step.
        skiprnd(2 * static_cast<int64_t>(MARKMAPBLOB_STEPS - i));
        return false;
      }
      idle = 0;
      patience *= 2;
    }
    const int32_t px = cx, py = cy;
    const bool alongx = rnd(100) < 50;
    const int32_t d = rnd(3) - 1;
    if (alongx) cx += d;
    else cy += d;
    if (!steppable.allows(cx, cy)) {
      cx = px;
      cy = py;
    }
  }
  return false;
}

void markmapblob(int32_t x, int32_t y, int32_t count, int32_t mark) {
  if (x < 0) return;
  if (!markwalk(x, y, count, mark, 0, -1)) logdebug1("markmapblob failed\n");
}

void markmapcave(int32_t x, int32_t y, int32_t treq, int32_t count, int32_t mark) {
  if (x < 0) return;
  if (!markwalk(x, y, count, mark, 1, treq)) logdebug1("markmapcave failed\n");
}

void markmaprect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t mark) {
  for (int32_t i = std::max(x, 0); i < std::min(x + w, worldw); i++)
    for (int32_t j = std::max(y, 0); j < std::min(y + h, worldh); j++) markmap[i][j] = static_cast<int16_t>(mark);
}

void mm2t(int32_t mark, int32_t t) {
  int32_t n = 0;
  eachworldsquare([&](int32_t x, int32_t y) {
    if (markmap[x][y] != mark) return;
    putterrain(x, y, t);
    n++;
  });
  logdebug1("mm2t %d squares converted to %d\n", n, t);
}

void mmct(int32_t mark, int32_t from, int32_t to) {
  int32_t n = 0;
  eachworldsquare([&](int32_t x, int32_t y) {
    if (markmap[x][y] != mark || (from != -1 && squares[x][y].terrain != from)) return;
    putterrain(x, y, to);
    n++;
  });
  logdebug1("mmct %d squares changed to %d\n", n, to);
}

// Marks every square whose terrain passes the filter and that has a square
// meeting treq within dist; logs the count.
template <typename F>
static void marknear(F filter, int32_t treq, int32_t mark, int32_t dist) {
  int32_t n = 0;
  eachworldsquare([&](int32_t x, int32_t y) {
    if (!filter(squares[x][y].terrain) || countnearby(x, y, treq, dist) < 1) return;
    markmap[x][y] = static_cast<int16_t>(mark);
    n++;
  });
  logdebug1("mmnbors %d squares marked as %d\n", n, mark);
}

void mmnbors(int32_t t, int32_t treq, int32_t mark) {
  marknear([t](int32_t terr) { return terr == t; }, treq, mark, 1);
}

void mmnborsvoid(int32_t treq, int32_t mark, int32_t dist) {
  marknear([](int32_t terr) { return terr == TERR_VOID; }, treq, mark, dist);
}

void randommarkloc(int32_t mark, int32_t treq, int32_t usable, int32_t &x, int32_t &y) {
  if (worldw > 0 && worldh > 0)
    for (int32_t i = 0; i < RANDOMMARKLOC_TRIES; i++) {
      // The system generator, so that looking for a spot leaves the game's
      // sequence alone.
      x = rand() % worldw;
      y = rand() % worldh;
      if (markmap[x][y] != mark || !checktreq(treq, x, y)) continue;
      if (usable >= 1) {
        const int32_t t = squares[x][y].terrain;
        if (issea(x, y) || terrainhas(t, TSPEC_WATER) || terrainhas(t, TSPEC_NOSTART) ||
            (squares[x][y].spec & SQ_FLOODED))
          continue;
      }
      return;
    }
  logdebug1("randommarkloc %d failed\n", mark);
  x = y = -1;
}

// Cave Wall squares of the (2d+1)x(2d+1) block on the world.
static int32_t wallsaround(int32_t x, int32_t y, int32_t d) {
  int32_t n = 0;
  for (int32_t i = x - d; i <= x + d; i++)
    for (int32_t j = y - d; j <= y + d; j++) n += sqterrain(i, j) == TERR_CAVEWALL;
  return n;
}

void randwallloc(int32_t plane, int32_t need, int32_t &x, int32_t &y) {
  x = y = -1;
  if (plane < 0 || plane > planelast) return;
  const struct plane &pl = planes[plane];
  for (int32_t i = 0; i < RANDWALLLOC_TRIES; i++) {
    const int32_t tx = pl.x0 + 1 + (pl.w > 3 ? rnd(pl.w - 2) : 0);
    const int32_t ty = pl.y0 + 1 + (pl.h > 3 ? rnd(pl.h - 2) : 0);
    if (sqterrain(tx, ty) != TERR_CAVEWALL || wallsaround(tx, ty, need < 10 ? 1 : 2) < need) continue;
    x = tx;
    y = ty;
    return;
  }
}
