#include "battle/batpath.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "battle/battlefield.h"
#include "battle/freecells.h"
#include "runtime/log.h"
#include "runtime/rng.h"

namespace {

constexpr int16_t UNVISITED = -1;
constexpr int16_t NOROOM = -2;  // a cost never written: the mover may not stand there
constexpr int8_t UNTESTED = -1;
constexpr int32_t WORDBITS = 64;
constexpr int32_t ROWWORDS = MAXBATWIDTH / WORDBITS;

// Steps to the destination of every cell, column by column like the grid;
// a cell found to have no room is marked so that its neighbours do not ask
// again.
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

// The answers kept across searches, by kind of mover and cell: UNTESTED,
// 0 or 1, or NEARPIECE for an anchor to be tested afresh every search.
constexpr int32_t ROOMKINDS = MAXBATFOOTPRINT * MAXBATFOOTPRINT * 8;
constexpr int8_t NEARPIECE = 2;
int8_t keptroom[ROOMKINDS][MAXBATWIDTH * BATROWS];
// The generation and field width each kind's answers were made for; a kind
// of another generation starts afresh when it is next asked.
uint32_t keptgeneration[ROOMKINDS];
int32_t keptwidth[ROOMKINDS];
uint32_t roomgeneration = 1;
bool roomkept = false;

int16_t &costat(int32_t col, int32_t row) { return batpathcost[col * BATROWS + row]; }

// The slot of the mover's kind, -1 for a footprint larger than any kept.
int32_t roomkind(const dangermover &m) {
  if (m.w < 1 || m.w > MAXBATFOOTPRINT || m.h < 1 || m.h > MAXBATFOOTPRINT) return -1;
  const int32_t traits = (m.drowns ? 4 : 0) + (m.burns ? 2 : 0) + (m.passes ? 1 : 0);
  return ((m.w - 1) * MAXBATFOOTPRINT + m.h - 1) * 8 + traits;
}

// Whether a piece lies where the danger test of the anchor would look for
// one: a piece covers a cell from its own anchor or one up to a cell left
// and up of it.
bool piecenear(const dangermover &m, int32_t col, int32_t row) {
  for (int32_t c = col - 1; c < col + m.w; c++)
    for (int32_t r = row - 1; r < row + m.h; r++) {
      const batsquare *s = batcell(c, r);
      if (s && s->terr >= 0) return true;
    }
  return false;
}

// The mover of a search and its kind's kept answers, null when none are
// kept; nothing they depend on changes while the search runs.
struct searchroom {
  dangermover m;
  int8_t *kept;
};

searchroom searchroomof(int32_t u) {
  searchroom s{dangermoverof(u), nullptr};
  const int32_t k = roomkept ? roomkind(s.m) : -1;
  if (k < 0) return s;
  if (keptgeneration[k] != roomgeneration || keptwidth[k] != batwidth) {
    std::memset(keptroom[k], UNTESTED, static_cast<size_t>(batwidth) * BATROWS);
    keptgeneration[k] = roomgeneration;
    keptwidth[k] = batwidth;
  }
  s.kept = keptroom[k];
  return s;
}

// canstandindanger, through the answers kept while the fight runs.
int32_t keptstandroom(const searchroom &s, int32_t col, int32_t row) {
  if (!s.kept) return canstandindanger(s.m, col, row);
  int8_t &known = s.kept[col * BATROWS + row];
  if (known == UNTESTED) {
    known = piecenear(s.m, col, row) ? NEARPIECE : static_cast<int8_t>(canstandindanger(s.m, col, row));
  } else if (standroomaudit && known != NEARPIECE) {
    standroomchecks++;
    if (known != canstandindanger(s.m, col, row)) standroommisses++;
  }
  return known == NEARPIECE ? canstandindanger(s.m, col, row) : known;
}

bool roomat(const searchroom &s, int32_t col, int32_t row) {
  int8_t &known = batpathroom[col * BATROWS + row];
  if (known == UNTESTED) known = static_cast<int8_t>(keptstandroom(s, col, row));
  return known != 0;
}

void setpending(int32_t col, int32_t row) {
  batpathpending[row][col / WORDBITS] |= uint64_t{1} << (col % WORDBITS);
}

// Whether a cell whose cost is there might take the cost next: it is not
// known to have no room, and it has no cost yet or a higher one. Most
// neighbours fail this, so the sweep asks it before relax.
bool mightlower(int16_t there, int16_t next) { return there != NOROOM && (there == UNVISITED || there > next); }

// Gives the cell the cost next when mightlower and the mover may stand
// there; 1 when it did. A cell with a cost had room when it got it.
int32_t relax(const searchroom &s, int32_t col, int32_t row, int16_t next) {
  int16_t &there = costat(col, row);
  if (!mightlower(there, next)) return 0;
  if (there == UNVISITED && !roomat(s, col, row)) {
    there = NOROOM;
    return 0;
  }
  there = next;
  setpending(col, row);
  return 1;
}

// The eight neighbours of a cell. What a neighbour gets depends only on its
// own cost and the cell's, so the order they are taken in changes nothing.
constexpr int32_t AROUND[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// One sweep over the window, row by row and each row from left to right;
// the number of costs it wrote. A cell that becomes pending ahead of the
// sweep spreads in the same sweep, one behind it in the next.
int32_t sweep(const searchroom &s, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  int32_t changes = 0;
  for (int32_t r = r0; r <= r1; r++) {
    uint64_t *pending = batpathpending[r];
    for (int32_t from = c0; from <= c1;) {
      const int32_t w = from / WORDBITS;
      const uint64_t bits = pending[w] & (~uint64_t{0} << (from % WORDBITS));
      if (bits == 0) {
        from = (w + 1) * WORDBITS;
        continue;
      }
      const int32_t c = w * WORDBITS + std::countr_zero(bits);
      if (c > c1) break;
      pending[w] &= ~(uint64_t{1} << (c % WORDBITS));
      from = c + 1;
      const int32_t at = c * BATROWS + r;
      const int16_t next = static_cast<int16_t>(batpathcost[at] + 1);
      if (c > 0 && c < batwidth - 1 && r > 0 && r < BATROWS - 1) {
        for (const auto &d : AROUND)
          if (mightlower(batpathcost[at + d[0] * BATROWS + d[1]], next)) changes += relax(s, c + d[0], r + d[1], next);
        continue;
      }
      // On the field's edge only the neighbours on the grid.
      for (const auto &d : AROUND) {
        const int32_t nc = c + d[0], nr = r + d[1];
        if (batcell(nc, nr) && mightlower(costat(nc, nr), next)) changes += relax(s, nc, nr, next);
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
  const searchroom room = searchroomof(u);
  if (!canstandindanger(room.m, col, row)) return PATH_NOROOM;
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
    changes = sweep(room, c0, c1, r0, r1);
    if (changes == 0 || costat(x0, y0) >= 0) break;
    if (c0 > 0) c0--;
    if (r0 > 0) r0--;
    if (c1 < batwidth - 1) c1++;
    if (r1 < BATROWS - 1) r1++;
    waves++;
  }
  const int16_t cost = std::max(costat(x0, y0), UNVISITED);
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

bool standroomaudit = false;
int32_t standroomchecks = 0, standroommisses = 0;

// A new generation leaves every kind's answers behind; should the count
// wrap, no kind may still claim the new one.
void batgroundchanged() {
  if (++roomgeneration == 0) {
    std::memset(keptgeneration, 0, sizeof keptgeneration);
    roomgeneration = 1;
  }
}

void keepstandroom() {
  roomkept = true;
  batgroundchanged();
}

void forgetstandroom() {
  roomkept = false;
  batgroundchanged();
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
