#include "battle/batpath.h"

#include <algorithm>
#include <cstring>

#include "battle/battlefield.h"
#include "battle/freecells.h"
#include "runtime/log.h"
#include "runtime/rng.h"

namespace {

constexpr int16_t UNVISITED = -1;
constexpr int8_t UNTESTED = -1;
constexpr int32_t WORDBITS = 64;
constexpr int32_t ROWWORDS = MAXBATWIDTH / WORDBITS;

// Steps to the destination of every cell, column by column like the grid.
int16_t batpathcost[MAXBATWIDTH * BATROWS];
// Whether the mover may stand on a cell, tested once per search: the wave
// asks again and again about the same cells and the answer cannot change
// while it runs.
int8_t batpathroom[MAXBATWIDTH * BATROWS];
// The cells whose cost changed since they last spread to their neighbours,
// one bit per cell, row by row. Neighbours only ever get cheaper, so a cell
// that spread with its present cost would change nothing by spreading again;
// the sweeps pass over it without looking.
uint64_t batpathpending[BATROWS][ROWWORDS];

// The mover whose tests batpathroom holds for a held field, and the width
// they were made on; -1 when they belong to no one.
int32_t roomholder = -1;
int32_t roomtestedfor = -1;
int32_t roomtestedwidth = 0;
// The held mover whose last search spread its wave as far as it could go
// without reaching it, -1 none: the costs that search left mark the whole
// part of the field its destination connects to.
int32_t exhaustedfor = -1;

int16_t &costat(int32_t col, int32_t row) { return batpathcost[col * BATROWS + row]; }

bool roomat(const dangermover &u, int32_t col, int32_t row) {
  int8_t &known = batpathroom[col * BATROWS + row];
  if (known == UNTESTED) known = static_cast<int8_t>(canstandindanger(u, col, row));
  return known != 0;
}

void setpending(int32_t col, int32_t row) {
  batpathpending[row][col / WORDBITS] |= uint64_t{1} << (col % WORDBITS);
}

// The first pending cell of the row in from..to, -1 none; it is taken off.
int32_t nextpending(int32_t row, int32_t from, int32_t to) {
  for (int32_t w = from / WORDBITS; w <= to / WORDBITS; w++) {
    uint64_t bits = batpathpending[row][w];
    if (w == from / WORDBITS) bits &= ~uint64_t{0} << (from % WORDBITS);
    if (!bits) continue;
    const int32_t col = w * WORDBITS + __builtin_ctzll(bits);
    if (col > to) return -1;
    batpathpending[row][w] &= ~(uint64_t{1} << (col % WORDBITS));
    return col;
  }
  return -1;
}

// One sweep over the window; the number of costs it wrote.
int32_t sweep(const dangermover &u, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  int32_t changes = 0;
  for (int32_t r = r0; r <= r1; r++)
    for (int32_t c = nextpending(r, c0, c1); c >= 0; c = c < c1 ? nextpending(r, c + 1, c1) : -1) {
      const int16_t here = costat(c, r);
      const int16_t next = static_cast<int16_t>(here + 1);
      // The neighbours on the grid, in the same order as ever.
      const int32_t nr0 = std::max(r - 1, 0), nr1 = std::min(r + 1, BATROWS - 1);
      const int32_t nc0 = std::max(c - 1, 0), nc1 = std::min(c + 1, batwidth - 1);
      for (int32_t nr = nr0; nr <= nr1; nr++) {
        for (int32_t nc = nc0; nc <= nc1; nc++) {
          int16_t &there = costat(nc, nr);
          if (there != UNVISITED && there <= next) continue;
          if (!roomat(u, nc, nr)) continue;
          there = next;
          setpending(nc, nr);
          changes++;
        }
      }
    }
  return changes;
}

}  // namespace

int32_t batpath(int32_t u, int32_t col, int32_t row, int32_t &dx, int32_t &dy) {
  dx = dy = 0;
  if (u < 0 || col < 0 || row < 0) return PATH_BADARG;
  // A destination in the part of the field that a wave of the held mover
  // already filled without reaching it leads nowhere either: the wave from
  // there would fill the same part. Only the debug lines of the wave would
  // tell the difference.
  if (exhaustedfor == u && roomholder == u && debuglevel < 2 && col < batwidth && row < BATROWS &&
      costat(col, row) >= 0)
    return PATH_UNREACHABLE;
  exhaustedfor = -1;
  // Only the columns in use are ever read, so only they are reset.
  const size_t cells = static_cast<size_t>(std::max(0, std::min(batwidth, MAXBATWIDTH))) * BATROWS;
  std::memset(batpathcost, 0xff, cells * sizeof batpathcost[0]);
  int32_t x0, y0;
  if (batwidth < 1 || !findbatsquare(u, x0, y0)) return PATH_NOTONFIELD;
  const dangermover mover = dangermoverof(u);
  if (!canstandindanger(mover, col, row)) return PATH_NOROOM;
  if (roomholder != u || roomtestedfor != u || roomtestedwidth != batwidth) {
    std::memset(batpathroom, UNTESTED, cells);
    roomtestedfor = roomholder == u ? u : -1;
    roomtestedwidth = batwidth;
  }
  std::memset(batpathpending, 0, sizeof batpathpending);
  costat(col, row) = 0;
  setpending(col, row);

  // Spread the wave from the destination, one cell wider each time; a cost
  // written in a sweep already feeds the rest of that sweep.
  int32_t c0 = col, c1 = col, r0 = row, r1 = row;
  int32_t waves = 0, changes = 0;
  while (waves < PATHMAXWAVES) {
    changes = sweep(mover, c0, c1, r0, r1);
    if (changes == 0 || costat(x0, y0) >= 0) break;
    if (c0 > 0) c0--;
    if (r0 > 0) r0--;
    if (c1 < batwidth - 1) c1++;
    if (r1 < BATROWS - 1) r1++;
    waves++;
  }
  const int16_t cost = costat(x0, y0);
  logdebug2("  pathfinding: k%d, a%d, cost%d\n", waves, changes, cost);
  if (cost < 0) {
    if (changes == 0 && roomholder == u) exhaustedfor = u;
    return PATH_UNREACHABLE;
  }

  // The first step: the cheapest cell around the unit, a draw deciding ties.
  int32_t best = -1;
  for (int32_t r = y0 - 1; r <= y0 + 1; r++)
    for (int32_t c = x0 - 1; c <= x0 + 1; c++) {
      if (!batcell(c, r)) continue;
      const int16_t v = costat(c, r);
      if (v < 0) continue;
      if (best >= 0 && v == best && rnd(100) >= 50) continue;
      if (best >= 0 && v > best) continue;
      best = v;
      dx = c - x0;
      dy = r - y0;
    }
  if (best < 0) fatalexit("ffp2");
  return cost;
}

heldroom::heldroom(int32_t u) {
  roomholder = u;
  roomtestedfor = -1;
  exhaustedfor = -1;
}

heldroom::~heldroom() {
  roomholder = -1;
  roomtestedfor = -1;
  exhaustedfor = -1;
}

int32_t pathtounit(int32_t u, int32_t target, int32_t &dx, int32_t &dy) {
  dx = dy = 0;
  int32_t col, row;
  findbatsquare(target, col, row);
  return batpath(u, col, row, dx, dy);
}
