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

// The cells whose room was tested afresh (a piece lies near) since
// batpathroom was last emptied, with the answers: the only ones that may
// differ for another mover of the same kind. Each cell is tested at most
// once between two emptyings.
struct freshtest {
  int32_t at;
  int8_t room;
};
freshtest freshtests[MAXBATWIDTH * BATROWS];
int32_t freshtestcount = 0;

// Every cost a wave wrote, with the sweep that wrote it, each cell's writes
// chained from the newest: they give the costs as the wave left them after
// any earlier sweep. A wave with more writes is not kept.
struct costwrite {
  int16_t sweep;
  int16_t cost;
  int32_t older;  // the cell's previous write, -1 none
};
constexpr int32_t MAXCOSTWRITES = 1 << 18;
costwrite costwrites[MAXCOSTWRITES];
int32_t costwritecount = 0;
// The newest write of each cell; read only for a cell whose cost the wave
// wrote.
int32_t newestwrite[MAXBATWIDTH * BATROWS];
int32_t cursweep = 0;

// The wave batpathcost holds, kept for the next search of a mover of the
// same kind to the same cell. Its costs do not depend on where the mover
// stands: a search stops after the first sweep that reaches it or changes
// nothing, so a mover the wave reached in an earlier sweep reads the costs
// as they were after that sweep, and one it has not reached yet lets it
// sweep on from where it stopped.
struct keptwave {
  bool valid;
  int32_t kind, col, row, width;
  int32_t sweeps;          // sweeps done
  int32_t c0, c1, r0, r1;  // the window of the last sweep
};
keptwave wave = {};
int32_t wavechanges[PATHMAXWAVES];  // the costs each sweep wrote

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

// canstandindanger, through the answers kept while the fight runs; fresh
// tells whether it was tested afresh.
int32_t keptstandroom(const searchroom &s, int32_t col, int32_t row, bool &fresh) {
  fresh = true;
  if (!s.kept) return canstandindanger(s.m, col, row);
  int8_t &known = s.kept[col * BATROWS + row];
  if (known == UNTESTED) {
    known = piecenear(s.m, col, row) ? NEARPIECE : static_cast<int8_t>(canstandindanger(s.m, col, row));
  } else if (standroomaudit && known != NEARPIECE) {
    standroomchecks++;
    if (known != canstandindanger(s.m, col, row)) standroommisses++;
  }
  fresh = known == NEARPIECE;
  return fresh ? canstandindanger(s.m, col, row) : known;
}

bool roomat(const searchroom &s, int32_t col, int32_t row) {
  const int32_t at = col * BATROWS + row;
  int8_t &known = batpathroom[at];
  if (known == UNTESTED) {
    bool fresh;
    known = static_cast<int8_t>(keptstandroom(s, col, row, fresh));
    if (fresh) freshtests[freshtestcount++] = {at, known};
  }
  return known != 0;
}

// Records a cost the present sweep writes, first the cell's first one.
void logcost(int32_t at, int16_t cost, bool first) {
  if (costwritecount >= MAXCOSTWRITES) {
    wave.valid = false;
    return;
  }
  costwrites[costwritecount] = {static_cast<int16_t>(cursweep), cost, first ? -1 : newestwrite[at]};
  newestwrite[at] = costwritecount++;
}

// The cell's cost after the sweep, negative when it had none yet; after the
// last sweep it is the cost the wave holds.
int16_t costafter(int32_t at, int32_t sweep) {
  if (sweep >= wave.sweeps - 1 || batpathcost[at] < 0) return batpathcost[at];
  for (int32_t i = newestwrite[at]; i >= 0; i = costwrites[i].older)
    if (costwrites[i].sweep <= sweep) return costwrites[i].cost;
  return UNVISITED;
}

// The sweep that first gave the cell a cost, -1 none.
int32_t firstreached(int32_t at) {
  if (batpathcost[at] < 0) return -1;
  int32_t first = -1;
  for (int32_t i = newestwrite[at]; i >= 0; i = costwrites[i].older) first = costwrites[i].sweep;
  return first;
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
  const bool first = there == UNVISITED;
  there = next;
  setpending(col, row);
  logcost(col * BATROWS + row, next, first);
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

// Sweeps the kept wave on, one cell wider each time, until it reaches the
// mover's anchor, changes nothing or gives up; a cost written in a sweep
// already feeds the rest of that sweep. The widenings, as the debug line
// counts them.
int32_t spreadwave(const searchroom &room, int32_t x0, int32_t y0) {
  for (;;) {
    if (wave.sweeps >= PATHMAXWAVES) return PATHMAXWAVES;
    if (wave.sweeps > 0) {
      if (wave.c0 > 0) wave.c0--;
      if (wave.r0 > 0) wave.r0--;
      if (wave.c1 < batwidth - 1) wave.c1++;
      if (wave.r1 < BATROWS - 1) wave.r1++;
    }
    cursweep = wave.sweeps;
    const int32_t changes = sweep(room, wave.c0, wave.c1, wave.r0, wave.r1);
    wavechanges[wave.sweeps++] = changes;
    if (changes == 0 || costat(x0, y0) >= 0) return wave.sweeps - 1;
  }
}

// Whether every cell the kept wave tested afresh gives the mover the same
// answer as it gave the mover of the wave; the other answers came from what
// is kept for the kind.
bool sameroom(const searchroom &room) {
  for (int32_t i = 0; i < freshtestcount; i++) {
    const freshtest &t = freshtests[i];
    if (canstandindanger(room.m, t.at / BATROWS, t.at % BATROWS) != t.room) return false;
  }
  return true;
}

// The result of a search of u from its anchor that stopped after the sweep
// stop, debug line and first step included; waves is what the line counts.
int32_t pathresult(int32_t u, int32_t x0, int32_t y0, int32_t stop, int32_t waves, int32_t &dx, int32_t &dy) {
  const int32_t changes = wavechanges[stop];
  const int16_t cost = std::max(costafter(x0 * BATROWS + y0, stop), UNVISITED);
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
      const int16_t v = costafter(c * BATROWS + r, stop);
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

// The search of u on the kept wave, when it holds one of u's kind to the
// cell and every answer it was built on holds for u; false when it does not.
bool searchkeptwave(int32_t u, int32_t col, int32_t row, int32_t &dx, int32_t &dy, int32_t &result) {
  int32_t x0, y0;
  if (!wave.valid || !roomkept || col != wave.col || row != wave.row || batwidth != wave.width ||
      !findbatsquare(u, x0, y0))
    return false;
  const searchroom room = searchroomof(u);
  if (!room.kept || roomkind(room.m) != wave.kind || !canstandindanger(room.m, col, row) || !sameroom(room))
    return false;
  roomtestedfor = roomholder == u ? u : -1;
  roomtestedwidth = batwidth;
  const int32_t last = wave.sweeps - 1;
  const int32_t first = firstreached(x0 * BATROWS + y0);
  int32_t stop = first, waves = first;
  // Not reached yet: the wave stopped changing, gave up, or sweeps on.
  if (first < 0) {
    stop = waves = last;
    if (wavechanges[last] != 0 && wave.sweeps >= PATHMAXWAVES) {
      waves = PATHMAXWAVES;
    } else if (wavechanges[last] != 0) {
      waves = spreadwave(room, x0, y0);
      stop = wave.sweeps - 1;
    }
  }
  result = pathresult(u, x0, y0, stop, waves, dx, dy);
  return true;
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
  int32_t kept;
  if (searchkeptwave(u, col, row, dx, dy, kept)) return kept;
  // Only the columns in use are ever read, so only they are reset.
  const size_t cells = static_cast<size_t>(std::max(0, std::min(batwidth, MAXBATWIDTH))) * BATROWS;
  std::memset(batpathcost, 0xff, cells * sizeof batpathcost[0]);
  wave.valid = false;
  int32_t x0, y0;
  if (batwidth < 1 || !findbatsquare(u, x0, y0)) return PATH_NOTONFIELD;
  const searchroom room = searchroomof(u);
  if (!canstandindanger(room.m, col, row)) return PATH_NOROOM;
  if (roomholder != u || roomtestedfor != u || roomtestedwidth != batwidth) {
    std::memset(batpathroom, UNTESTED, cells);
    freshtestcount = 0;
    roomtestedfor = roomholder == u ? u : -1;
    roomtestedwidth = batwidth;
  }
  std::memset(batpathpending, 0, sizeof batpathpending);
  wave = {room.kept != nullptr, roomkind(room.m), col, row, batwidth, 0, col, col, row, row};
  costwritecount = 0;
  cursweep = 0;
  costat(col, row) = 0;
  logcost(col * BATROWS + row, 0, true);
  setpending(col, row);
  const int32_t waves = spreadwave(room, x0, y0);
  return pathresult(u, x0, y0, wave.sweeps - 1, waves, dx, dy);
}

bool standroomaudit = false;
int32_t standroomchecks = 0, standroommisses = 0;

// A new generation leaves every kind's answers behind; should the count
// wrap, no kind may still claim the new one.
void batgroundchanged() {
  wave.valid = false;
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
