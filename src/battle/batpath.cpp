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

// The cells whose room a wave's searches tested afresh (a piece lies near),
// with the answers: the only ones that may differ for another mover of the
// same kind. Each cell is tested at most once between two emptyings of the
// wave's room tests.
struct freshtest {
  int32_t at;
  int8_t room;
};

// A cost a wave wrote, with the sweep that wrote it, each cell's writes
// chained from the newest: they give the costs as the wave left them after
// any earlier sweep. A wave with more writes is not kept.
struct costwrite {
  int16_t sweep;
  int16_t cost;
  int32_t older;  // the cell's previous write, -1 none
};
constexpr int32_t MAXCOSTWRITES = 1 << 18;

// What a wave holds cell by cell.
struct wavecells {
  // Steps to the destination of every cell, column by column like the
  // grid; a cell found to have no room is marked so that its neighbours do
  // not ask again.
  int16_t cost[MAXBATWIDTH * BATROWS];
  // Whether the mover may stand on a cell, tested once per search: the wave
  // asks again and again about the same cells and the answer cannot change
  // while it runs.
  int8_t room[MAXBATWIDTH * BATROWS];
  // The cells whose cost changed since they last spread to their
  // neighbours, one bit per cell, row by row. Neighbours only ever get
  // cheaper, so a cell that spread with its present cost would change
  // nothing by spreading again; the sweeps pass over it without looking.
  uint64_t pending[BATROWS][ROWWORDS];
  // The newest write of each cell; read only for a cell whose cost the wave
  // wrote.
  int32_t newest[MAXBATWIDTH * BATROWS];
  int32_t changes[PATHMAXWAVES];  // the costs each sweep wrote
  // How many of the fresh tests had been made when each sweep ended: a
  // mover the wave reached in a sweep reads only costs those tests led to.
  int32_t freshafter[PATHMAXWAVES];
  freshtest fresh[MAXBATWIDTH * BATROWS];
  costwrite writes[MAXCOSTWRITES];
};

// A wave kept for the next search of a mover of the same kind to the same
// cell. Its costs do not depend on where the mover stands: a search stops
// after the first sweep that reaches it or changes nothing, so a mover the
// wave reached in an earlier sweep reads the costs as they were after that
// sweep, and one it has not reached yet lets it sweep on from where it
// stopped.
struct keptwave {
  bool valid;
  int32_t kind, col, row, width;
  int32_t sweeps;          // sweeps done
  int32_t c0, c1, r0, r1;  // the window of the last sweep
  int32_t freshcount, writecount;
  uint32_t used;  // when a search last used it, to replace the longest unused
};

// Several waves are kept: the movers of a side head for a few cells at a
// time, and a single kept wave would mostly be replaced before the next
// mover to its cell came.
constexpr int32_t KEPTWAVES = 8;
wavecells wavegrid[KEPTWAVES];
keptwave keptwaves[KEPTWAVES];
uint32_t waveclock = 0;

// The wave of the present search, or of the last one when none runs, and
// its parts.
int32_t curwave = 0;
keptwave *wave = &keptwaves[0];
int16_t *batpathcost = wavegrid[0].cost;
int8_t *batpathroom = wavegrid[0].room;
uint64_t (*batpathpending)[ROWWORDS] = wavegrid[0].pending;
int32_t *newestwrite = wavegrid[0].newest;
int32_t *wavechanges = wavegrid[0].changes;
freshtest *freshtests = wavegrid[0].fresh;
costwrite *costwrites = wavegrid[0].writes;
int32_t cursweep = 0;

void usewave(int32_t w) {
  curwave = w;
  wave = &keptwaves[w];
  wave->used = ++waveclock;
  wavecells &g = wavegrid[w];
  batpathcost = g.cost;
  batpathroom = g.room;
  batpathpending = g.pending;
  newestwrite = g.newest;
  wavechanges = g.changes;
  freshtests = g.fresh;
  costwrites = g.writes;
}

// The mover whose tests the present wave's room holds for a held field, and
// the width they were made on; -1 when they belong to no one.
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

// Whether the footprint at the anchor leaves the grid or, for a mover that
// does not pass obstacles, holds rock or an obstacle: it has no room then,
// whatever the pieces near it.
bool solidunder(const dangermover &m, int32_t col, int32_t row) {
  if (row + m.h > BATROWS || col + m.w > batwidth) return true;
  if (m.passes) return false;
  for (int32_t c = col; c < col + m.w; c++)
    for (int32_t r = row; r < row + m.h; r++)
      if (batcell(c, r)->flags & (BSQ_ROCK | BSQ_BLOCKED)) return true;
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
    known = piecenear(s.m, col, row) && !solidunder(s.m, col, row) ? NEARPIECE
                                                                   : static_cast<int8_t>(canstandindanger(s.m, col, row));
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
    if (fresh) freshtests[wave->freshcount++] = {at, known};
  }
  return known != 0;
}

// Records a cost the present sweep writes, first the cell's first one.
void logcost(int32_t at, int16_t cost, bool first) {
  if (wave->writecount >= MAXCOSTWRITES) {
    wave->valid = false;
    return;
  }
  costwrites[wave->writecount] = {static_cast<int16_t>(cursweep), cost, first ? -1 : newestwrite[at]};
  newestwrite[at] = wave->writecount++;
}

// The cell's cost after the sweep, negative when it had none yet; after the
// last sweep it is the cost the wave holds.
int16_t costafter(int32_t at, int32_t sweep) {
  if (sweep >= wave->sweeps - 1 || batpathcost[at] < 0) return batpathcost[at];
  for (int32_t i = newestwrite[at]; i >= 0; i = costwrites[i].older)
    if (costwrites[i].sweep <= sweep) return costwrites[i].cost;
  return UNVISITED;
}

// The sweep of the wave w that first gave the cell a cost, -1 none.
int32_t firstreached(int32_t w, int32_t at) {
  const wavecells &g = wavegrid[w];
  if (g.cost[at] < 0) return -1;
  int32_t first = -1;
  for (int32_t i = g.newest[at]; i >= 0; i = g.writes[i].older) first = g.writes[i].sweep;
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

// The eight neighbours of a cell, with how far each lies in the grid. What
// a neighbour gets depends only on its own cost and the cell's, so the
// order they are taken in changes nothing.
struct neighbour {
  int32_t dc, dr, step;
};
constexpr neighbour AROUND[8] = {{-1, -1, -BATROWS - 1}, {0, -1, -1},          {1, -1, BATROWS - 1},
                                 {-1, 0, -BATROWS},      {1, 0, BATROWS},      {-1, 1, -BATROWS + 1},
                                 {0, 1, 1},              {1, 1, BATROWS + 1}};

// One sweep over the window, row by row and each row from left to right;
// the number of costs it wrote. A cell that becomes pending ahead of the
// sweep spreads in the same sweep, one behind it in the next.
int32_t sweep(const searchroom &s, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  int32_t changes = 0;
  int16_t *const cost = batpathcost;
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
      const int16_t next = static_cast<int16_t>(cost[at] + 1);
      if (c > 0 && c < batwidth - 1 && r > 0 && r < BATROWS - 1) {
        // Inside the field every neighbour is on the grid.
        for (const neighbour &d : AROUND)
          if (mightlower(cost[at + d.step], next)) changes += relax(s, c + d.dc, r + d.dr, next);
        continue;
      }
      // On the field's edge only the neighbours on the grid.
      for (const neighbour &d : AROUND) {
        const int32_t nc = c + d.dc, nr = r + d.dr;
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
    if (wave->sweeps >= PATHMAXWAVES) return PATHMAXWAVES;
    if (wave->sweeps > 0) {
      if (wave->c0 > 0) wave->c0--;
      if (wave->r0 > 0) wave->r0--;
      if (wave->c1 < batwidth - 1) wave->c1++;
      if (wave->r1 < BATROWS - 1) wave->r1++;
    }
    cursweep = wave->sweeps;
    const int32_t changes = sweep(room, wave->c0, wave->c1, wave->r0, wave->r1);
    wavegrid[curwave].freshafter[wave->sweeps] = wave->freshcount;
    wavechanges[wave->sweeps++] = changes;
    if (changes == 0 || costat(x0, y0) >= 0) return wave->sweeps - 1;
  }
}

// Whether the first count cells the wave w tested afresh give the mover the
// same answers as they gave the mover of the wave; the other answers came
// from what is kept for the kind.
bool sameroom(const searchroom &room, int32_t w, int32_t count) {
  const freshtest *tests = wavegrid[w].fresh;
  for (int32_t i = 0; i < count; i++) {
    const freshtest &t = tests[i];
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

// The kept wave of the kind to the cell, -1 none.
int32_t keptwaveto(int32_t kind, int32_t col, int32_t row) {
  for (int32_t w = 0; w < KEPTWAVES; w++) {
    const keptwave &k = keptwaves[w];
    if (k.valid && k.kind == kind && k.col == col && k.row == row && k.width == batwidth) return w;
  }
  return -1;
}

// The search of u from its anchor on a kept wave, when one holds u's kind to
// the cell and every answer it was built on holds for u; false when none
// does. found is the wave of u's kind to the cell that could not serve, -1
// none.
bool searchkeptwave(int32_t u, const searchroom &room, int32_t x0, int32_t y0, int32_t col, int32_t row,
                    int32_t &dx, int32_t &dy, int32_t &result, int32_t &found) {
  found = -1;
  if (!room.kept) return false;
  found = keptwaveto(roomkind(room.m), col, row);
  if (found < 0 || !canstandindanger(room.m, col, row)) return false;
  // A mover the wave reached reads only the costs of the sweeps up to the
  // one that reached it, so only the tests made by then must still hold.
  const int32_t first = firstreached(found, x0 * BATROWS + y0);
  const int32_t tests = keptwaves[found].freshcount;
  const int32_t needed = first >= 0 ? wavegrid[found].freshafter[first] : tests;
  if (!sameroom(room, found, needed)) return false;
  usewave(found);
  // The room tests serve the held mover's next search only when all of
  // them were found to hold for it.
  roomtestedfor = roomholder == u && needed == tests ? u : -1;
  roomtestedwidth = batwidth;
  const int32_t last = wave->sweeps - 1;
  int32_t stop = first, waves = first;
  // Not reached yet: the wave stopped changing, gave up, or sweeps on.
  if (first < 0) {
    stop = waves = last;
    if (wavechanges[last] != 0 && wave->sweeps >= PATHMAXWAVES) {
      waves = PATHMAXWAVES;
    } else if (wavechanges[last] != 0) {
      waves = spreadwave(room, x0, y0);
      stop = wave->sweeps - 1;
    }
  }
  result = pathresult(u, x0, y0, stop, waves, dx, dy);
  return true;
}

// The wave a fresh search spreads in: the one to the same cell that could
// not serve, else one kept for nothing, else the one longest unused.
int32_t wavetoreplace(int32_t found) {
  if (found >= 0) return found;
  int32_t oldest = 0;
  for (int32_t w = 0; w < KEPTWAVES; w++) {
    if (!keptwaves[w].valid) return w;
    if (keptwaves[w].used < keptwaves[oldest].used) oldest = w;
  }
  return oldest;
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
  int32_t x0, y0;
  if (batwidth < 1 || !findbatsquare(u, x0, y0)) return PATH_NOTONFIELD;
  const searchroom room = searchroomof(u);
  int32_t kept, found;
  if (searchkeptwave(u, room, x0, y0, col, row, dx, dy, kept, found)) return kept;
  if (!canstandindanger(room.m, col, row)) return PATH_NOROOM;
  // The held mover's room tests, made on the wave of its last search, serve
  // the new one too.
  const int32_t last = curwave;
  const bool sameholder = roomholder == u && roomtestedfor == u && roomtestedwidth == batwidth;
  usewave(wavetoreplace(found));
  // Only the columns in use are ever read, so only they are reset.
  const size_t cells = static_cast<size_t>(std::min(batwidth, MAXBATWIDTH)) * BATROWS;
  std::memset(batpathcost, 0xff, cells * sizeof batpathcost[0]);
  if (!sameholder) {
    std::memset(batpathroom, UNTESTED, cells);
    wave->freshcount = 0;
    roomtestedfor = roomholder == u ? u : -1;
    roomtestedwidth = batwidth;
  } else if (last != curwave) {
    std::memcpy(batpathroom, wavegrid[last].room, cells);
    wave->freshcount = keptwaves[last].freshcount;
    std::memcpy(freshtests, wavegrid[last].fresh, static_cast<size_t>(wave->freshcount) * sizeof(freshtest));
  }
  std::memset(batpathpending, 0, sizeof(uint64_t) * BATROWS * ROWWORDS);
  const int32_t fresh = wave->freshcount;
  *wave = {room.kept != nullptr, roomkind(room.m), col, row, batwidth, 0, col, col, row, row, fresh, 0, waveclock};
  cursweep = 0;
  costat(col, row) = 0;
  logcost(col * BATROWS + row, 0, true);
  setpending(col, row);
  const int32_t waves = spreadwave(room, x0, y0);
  return pathresult(u, x0, y0, wave->sweeps - 1, waves, dx, dy);
}

bool standroomaudit = false;
int32_t standroomchecks = 0, standroommisses = 0;

// A new generation leaves every kind's answers behind; should the count
// wrap, no kind may still claim the new one.
void batgroundchanged() {
  for (keptwave &k : keptwaves) k.valid = false;
  batterrchanged();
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
