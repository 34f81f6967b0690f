#include "battle/batpath.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "battle/battlefield.h"
#include "battle/freecells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/limits.h"
#include "units/unitstore.h"

namespace {

// A cell's cost in the grid: a step count, or one of these. A cell without
// a cost yet holds more than any count can reach and one without room less
// than any, so a single comparison tells whether an offered cost lowers it.
// Every byte of UNVISITED is the same, so the grid is emptied by memset.
constexpr int16_t UNVISITED = 0x7f7f;
constexpr int16_t NOROOM = -2;
static_assert(MAXBATWIDTH * BATROWS < UNVISITED, "a step count could look unvisited");
// What costafter and the first step read for a cell with no cost.
constexpr int16_t NOCOST = -1;
constexpr int8_t UNTESTED = -1;
constexpr int32_t WORDBITS = 64;
constexpr int32_t ROWWORDS = MAXBATWIDTH / WORDBITS;

// The cells whose room a wave's searches tested afresh (a piece covers them),
// with the answers: the only ones that may differ for another mover of the
// same kind. Each cell is tested at most once between two emptyings of the
// wave's room tests. A wave that tests more cells afresh than are listed is
// not kept: few waves come near so many pieces, and each kept wave holds
// its list. Each test keeps how its answer follows from the state of the
// piece over the cell (roomway), so that most are made again by reading a
// word or two of the piece: that holds as long as the wave does, as the
// ground, the pieces and their templates do not change under a kept wave.
struct freshtest {
  int16_t col, row;  // kept apart, as the tests are made again by column and row
  int8_t room;
  int8_t way;
  int32_t piece;
};
constexpr int32_t MAXFRESHTESTS = 1 << 12;

// The first cost a wave wrote to a cell, with the sweep that wrote it, and
// the cell's newest later write. Together with the later writes, each
// chained to the one before, they give the costs as the wave left them
// after any earlier sweep. Most cells are written only once, so only the
// later writes go to a log; a wave with more of them is not kept.
struct firstwrite {
  int16_t sweep;
  int16_t cost;
  int32_t newer;  // the cell's newest later write, -1 none
};
struct costwrite {
  int16_t sweep;
  int16_t cost;
  int32_t older;  // the cell's previous later write, -1 none
};
constexpr int32_t MAXCOSTWRITES = 1 << 13;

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
  // The first write of each cell; read only for a cell whose cost the wave
  // wrote, so never emptied.
  firstwrite first[MAXBATWIDTH * BATROWS];
  int32_t changes[PATHMAXWAVES];  // the costs each sweep wrote
  // How many of the fresh tests had been made when each sweep ended: a
  // mover the wave reached in a sweep reads only costs those tests led to.
  int32_t freshafter[PATHMAXWAVES];
  freshtest fresh[MAXFRESHTESTS];
  costwrite writes[MAXCOSTWRITES];  // the later writes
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
  // writecount counts the later writes only; freshcount is MAXFRESHTESTS + 1
  // once more cells were tested afresh than the list holds.
  int32_t freshcount, writecount;
  uint32_t used;  // when a search last used it, to replace the longest unused
};

// Several waves are kept: the movers of a side head for a few cells at a
// time, and a single kept wave would mostly be replaced before the next
// mover to its cell came. As the waves last from round to round, the cells
// the movers of both sides head for in a few rounds are worth keeping.
// Each wave takes some 430 KB, most of it the first write of every cell.
constexpr int32_t KEPTWAVES = 64;
wavecells wavegrid[KEPTWAVES];
static_assert(sizeof wavegrid < (32 << 20), "the kept waves outgrow their room");
keptwave keptwaves[KEPTWAVES];
uint32_t waveclock = 0;

// The wave of the present search, or of the last one when none runs, and
// its parts.
int32_t curwave = 0;
keptwave *wave = &keptwaves[0];
int16_t *batpathcost = wavegrid[0].cost;
int8_t *batpathroom = wavegrid[0].room;
uint64_t (*batpathpending)[ROWWORDS] = wavegrid[0].pending;
firstwrite *firstwrites = wavegrid[0].first;
int32_t *wavechanges = wavegrid[0].changes;
freshtest *freshtests = wavegrid[0].fresh;
costwrite *costwrites = wavegrid[0].writes;
int32_t cursweep = 0;

// The columns of each wave's grids that may hold something other than what
// an emptied grid holds: the costs and pending cells, and the room tests.
// A fresh wave empties only these, as most waves keep to a narrow part of a
// wide field. The grids start out zeroed, not emptied, so the columns from
// untouched on, never emptied yet, are emptied once the field reaches them;
// no search reads or writes a column past the field's width.
struct columnspan {
  int32_t lo = MAXBATWIDTH, hi = -1;  // none when lo > hi
  int32_t untouched = 0;
};
columnspan costspan[KEPTWAVES];
columnspan roomspan[KEPTWAVES];

void widen(columnspan &s, int32_t lo, int32_t hi) {
  s.lo = std::min(s.lo, lo);
  s.hi = std::max(s.hi, hi);
}

// Empties what the span names of the grid, every byte of it set to fill,
// and what the field reaches of the columns never emptied.
void emptyspan(columnspan &s, void *grid, size_t cellsize, int fill) {
  const auto empty = [&](int32_t lo, int32_t hi) {
    if (lo > hi) return;
    const size_t column = BATROWS * cellsize;
    std::memset(static_cast<char *>(grid) + static_cast<size_t>(lo) * column, fill,
                static_cast<size_t>(hi - lo + 1) * column);
  };
  empty(s.lo, s.hi);
  if (s.untouched < batwidth) {
    empty(s.untouched, batwidth - 1);
    s.untouched = batwidth;
  }
  s.lo = MAXBATWIDTH;
  s.hi = -1;
}

void emptycosts(int32_t w) {
  columnspan &s = costspan[w];
  wavecells &g = wavegrid[w];
  // Pending bits are set only in columns given a cost, and start cleared.
  if (s.lo <= s.hi) {
    const int32_t w0 = s.lo / WORDBITS, w1 = s.hi / WORDBITS;
    for (int32_t r = 0; r < BATROWS; r++)
      std::memset(&g.pending[r][w0], 0, static_cast<size_t>(w1 - w0 + 1) * sizeof g.pending[r][0]);
  }
  emptyspan(s, g.cost, sizeof g.cost[0], UNVISITED & 0xff);
}

void emptyroom(int32_t w) { emptyspan(roomspan[w], wavegrid[w].room, 1, UNTESTED); }

// The room tests of the wave from become those of the wave to.
void copyroom(int32_t from, int32_t to) {
  emptyroom(to);
  const columnspan &s = roomspan[from];
  if (s.lo <= s.hi) {
    const size_t at = static_cast<size_t>(s.lo) * BATROWS, cols = static_cast<size_t>(s.hi - s.lo + 1);
    std::memcpy(&wavegrid[to].room[at], &wavegrid[from].room[at], cols * BATROWS);
  }
  roomspan[to].lo = s.lo;
  roomspan[to].hi = s.hi;
}

void usewave(int32_t w) {
  curwave = w;
  wave = &keptwaves[w];
  wave->used = ++waveclock;
  wavecells &g = wavegrid[w];
  batpathcost = g.cost;
  batpathroom = g.room;
  batpathpending = g.pending;
  firstwrites = g.first;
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

// The rows of a column with no more than n rows between them and row.
uint32_t band(int32_t row, int32_t n) { return batrowspan(std::max(row - n, 0), std::min(row + n, BATROWS - 1)); }

// The answers kept across searches, by kind of mover and cell: UNTESTED,
// 0 or 1, or NEARPIECE for an anchor a piece covers, whose answer follows
// the piece's state and is worked out at every asking.
constexpr int32_t ROOMKINDS = MAXBATFOOTPRINT * MAXBATFOOTPRINT * 8;
constexpr int8_t NEARPIECE = 2;
int8_t keptroom[ROOMKINDS][MAXBATWIDTH * BATROWS];
// The kept answers of each column by kind, a row a bit: those that are 1,
// and those that are 0 or 1. Written with the answers, they let the
// straight ways read a column at once.
struct keptcolumn {
  uint32_t room, settled;
};
keptcolumn keptcolumns[ROOMKINDS][MAXBATWIDTH];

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

// Whether a piece covers a cell of the footprint at the anchor, as the
// danger test finds it. Most pieces anchored beside a footprint are too
// small to reach into it, and then the footprint's ground alone decides.
// A piece without a template counts as covering, leaving the cell to the
// danger test, which tells of it.
bool piecescover(const dangermover &m, int32_t col, int32_t row) {
  for (int32_t c = col; c < col + m.w; c++)
    for (int32_t r = row; r < row + m.h; r++) {
      bool anchored = false;
      for (int32_t dc = 0; dc <= 1; dc++)
        for (int32_t dr = 0; dr <= 1; dr++) {
          const batsquare *s = batcell(c - dc, r - dr);
          if (!s || s->terr < 0) continue;
          const int32_t t = s->terr;
          if (t >= MAXUNITS || unittab[t].mnr < 0 || unittab[t].mnr >= MAXMONSTERS) return true;
          anchored = true;
        }
      if (anchored && getbatterr(c, r, 0) >= 0) return true;
    }
  return false;
}

// How far a piece reaches follows from its template, so the answers kept for
// anchors beside pieces that do not reach them hold only while every piece
// on the grid keeps the template it had when the generation began; these
// are the pieces and templates of the present generation. A new template of
// any unit moves the grid's stamp of pieces while it keeps its answers, so
// the templates are compared again only once that stamp moved, and at every
// search while the grid keeps none.
struct piecetemplate {
  int32_t at;  // the cell in the grid
  int32_t unr;
  int16_t mnr;
};
piecetemplate piecetemplates[MAXBATWIDTH * BATROWS];
int32_t piececount = 0;
uint32_t piecesgeneration = 0;  // 0: none taken, as no generation is 0
int32_t pieceswidth = 0;
uint32_t piecescheckedstamp = 0;

void dropwaves() {
  for (keptwave &k : keptwaves) k.valid = false;
}

// Every wave and every kind's answers are left behind.
void dropkeptroom() {
  dropwaves();
  // Should the count wrap, no kind may still claim the new generation.
  if (++roomgeneration == 0) {
    std::memset(keptgeneration, 0, sizeof keptgeneration);
    roomgeneration = 1;
    piecesgeneration = 0;
  }
}

// Makes a new generation when a piece took a new template since the
// present one began, and lists the pieces for a new generation.
void holdpiecereach() {
  if (piecesgeneration == roomgeneration) {
    if (pieceswidth == batwidth) {
      if (batterrkeeping && piecescheckedstamp == batterrstamp) return;
      bool same = true;
      for (int32_t i = 0; i < piececount && same; i++)
        same = unittab[piecetemplates[i].unr].mnr == piecetemplates[i].mnr;
      piecescheckedstamp = batterrstamp;
      if (same) return;
    }
    dropkeptroom();
  }
  piececount = 0;
  const int32_t cells = std::min(batwidth, MAXBATWIDTH) * BATROWS;
  for (int32_t i = 0; i < cells; i++) {
    const int32_t t = battlefield[i].terr;
    if (t >= 0 && t < MAXUNITS) piecetemplates[piececount++] = {i, t, unittab[t].mnr};
  }
  piecesgeneration = roomgeneration;
  pieceswidth = batwidth;
  piecescheckedstamp = batterrstamp;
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

// For the kinds of movers of one cell, which roomkind numbers first, how
// the answer at each cell kept as NEARPIECE follows from the piece over it
// (roomway), and the piece. Written with the NEARPIECE and read only while
// it stands, it holds as long as the answers kept beside it.
struct nearpiece {
  int32_t piece;
  int8_t way;
};
constexpr int32_t ONECELLKINDS = 8;
nearpiece nearpieces[ONECELLKINDS][MAXBATWIDTH * BATROWS];

// The mover of a search and its kind's kept answers, null when none are
// kept, with the ways of its cells near pieces, null for a mover of more
// than one cell; nothing they depend on changes while the search runs.
struct searchroom {
  dangermover m;
  int8_t *kept;
  keptcolumn *columns;
  nearpiece *near;
};

searchroom searchroomof(int32_t u) {
  searchroom s{dangermoverof(u), nullptr, nullptr, nullptr};
  const int32_t k = roomkept ? roomkind(s.m) : -1;
  if (k < 0) return s;
  holdpiecereach();
  if (keptgeneration[k] != roomgeneration || keptwidth[k] != batwidth) {
    std::memset(keptroom[k], UNTESTED, static_cast<size_t>(batwidth) * BATROWS);
    std::memset(keptcolumns[k], 0, static_cast<size_t>(batwidth) * sizeof keptcolumns[k][0]);
    keptgeneration[k] = roomgeneration;
    keptwidth[k] = batwidth;
  }
  s.kept = keptroom[k];
  s.columns = keptcolumns[k];
  if (k < ONECELLKINDS) s.near = nearpieces[k];
  return s;
}

// The kind's answer kept for the cell while the fight runs, worked out at
// the first asking: 0 or 1, or NEARPIECE for a cell to be tested afresh,
// as is every cell when nothing is kept.
int8_t keptstandroom(const searchroom &s, int32_t col, int32_t row) {
  if (!s.kept) return NEARPIECE;
  int8_t &known = s.kept[col * BATROWS + row];
  if (known == UNTESTED) {
    known = piecenear(s.m, col, row) && !solidunder(s.m, col, row) && piecescover(s.m, col, row)
                ? NEARPIECE
                : static_cast<int8_t>(canstandindanger(s.m, col, row));
    if (known != NEARPIECE) {
      keptcolumn &k = s.columns[col];
      k.settled |= uint32_t{1} << row;
      if (known) k.room |= uint32_t{1} << row;
    } else if (s.near) {
      nearpiece &n = s.near[col * BATROWS + row];
      n.way = roomway(s.m, col, row, n.piece);
    }
  } else if (standroomaudit && known != NEARPIECE) {
    standroomchecks++;
    if (known != canstandindanger(s.m, col, row)) standroommisses++;
  }
  return known;
}

// canstandindanger of the cell through the way its answer follows from the
// piece over it, held against the whole test while the answers are audited.
[[gnu::always_inline]] inline int8_t roomthrough(const dangermover &m, int8_t way, int32_t piece, int32_t col,
                                                  int32_t row) {
  const int8_t known = static_cast<int8_t>(roombyway(m, way, piece, col, row));
  if (standroomaudit && way != ROOMWAY_TEST) {
    standroomchecks++;
    if (known != canstandindanger(m, col, row)) standroommisses++;
  }
  return known;
}

// Whether the cell holds a step count.
bool hascost(int16_t cost) { return static_cast<uint16_t>(cost) < static_cast<uint16_t>(UNVISITED); }

// The first test of the cell in the present search, kept in the wave's room
// tests; the sweep asks it only for a cell it might give a cost.
[[gnu::noinline]] int8_t testroom(const searchroom &s, int32_t col, int32_t row) {
  const int32_t at = col * BATROWS + row;
  const int8_t kept = keptstandroom(s, col, row);
  if (kept != NEARPIECE) {
    batpathroom[at] = kept;
    return kept;
  }
  // Only a kept wave's tests are made again.
  int32_t piece = -1;
  int8_t way = ROOMWAY_TEST;
  if (s.near) {
    piece = s.near[at].piece;
    way = s.near[at].way;
  }
  const int8_t known = roomthrough(s.m, way, piece, col, row);
  batpathroom[at] = known;
  if (wave->freshcount < MAXFRESHTESTS) {
    freshtests[wave->freshcount++] = {static_cast<int16_t>(col), static_cast<int16_t>(row), known, way, piece};
  } else {
    wave->freshcount = MAXFRESHTESTS + 1;
    wave->valid = false;
  }
  return known;
}

// Records a later write of the cell by the present sweep.
void logrewrite(int32_t at, int16_t cost) {
  if (wave->writecount >= MAXCOSTWRITES) {
    wave->valid = false;
    return;
  }
  costwrites[wave->writecount] = {static_cast<int16_t>(cursweep), cost, firstwrites[at].newer};
  firstwrites[at].newer = wave->writecount++;
}

// The cell's cost after the sweep, NOCOST when it had none yet; after the
// last sweep it is the cost the wave holds.
int16_t costafter(int32_t at, int32_t sweep) {
  const int16_t now = batpathcost[at];
  if (!hascost(now)) return NOCOST;
  if (sweep >= wave->sweeps - 1) return now;
  const firstwrite &f = firstwrites[at];
  for (int32_t i = f.newer; i >= 0; i = costwrites[i].older)
    if (costwrites[i].sweep <= sweep) return costwrites[i].cost;
  return f.sweep <= sweep ? f.cost : NOCOST;
}

// The sweep of the wave w that first gave the cell a cost, -1 none.
int32_t firstreached(int32_t w, int32_t at) {
  const wavecells &g = wavegrid[w];
  return hascost(g.cost[at]) ? g.first[at].sweep : -1;
}

void setpending(int32_t col, int32_t row) {
  batpathpending[row][col / WORDBITS] |= uint64_t{1} << (col % WORDBITS);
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

// What a sweep reads and writes. The grids stay where they are for the
// whole sweep: held here, they are not loaded again after every write.
struct sweeper {
  const searchroom &s;
  int16_t *cost;
  const int8_t *room;
  // The kind's kept answers settle most cells at their first touch, a cell
  // being asked at most once a search: it gets a cost or is marked. Cells
  // a piece covers, and every cell while the answers are audited, go through
  // the search's own room tests.
  const int8_t *kept;
  firstwrite *first;
  uint64_t (*pending)[ROWWORDS];
  int16_t sweep;
  int32_t changes;

  // Gives the neighbour at (nc, nr), at n in the grid, the cost next when
  // that lowers its cost and the mover may stand there. A cell with a cost
  // had room when it got it; one found to have none is marked so that it is
  // not asked again.
  [[gnu::always_inline]] void offer(int32_t nc, int32_t nr, int32_t n, int16_t next) {
    const int16_t there = cost[n];
    if (there <= next) return;
    if (there == UNVISITED) {
      int8_t known = kept ? kept[n] : UNTESTED;
      if (known != 0 && known != 1) known = room[n];
      if (known == UNTESTED) known = testroom(s, nc, nr);
      if (!known) {
        cost[n] = NOROOM;
        return;
      }
      first[n] = {sweep, next, -1};
    } else {
      logrewrite(n, next);
    }
    cost[n] = next;
    const uint32_t bit = static_cast<uint32_t>(nc);  // a column on the grid: no sign to mind
    pending[nr][bit / WORDBITS] |= uint64_t{1} << (bit % WORDBITS);
    changes++;
  }

  // Offers next to the neighbours of the cell at (c, r), at in the grid,
  // that lie on the grid: those to the left only when left is set, and so
  // on. Spelt out neighbour by neighbour, each place is a constant offset
  // from the cell's and each side a test known when compiled: most offers
  // are turned down at their first comparison, so the few instructions
  // around it are most of a wave's work.
  template <size_t... I>
  [[gnu::always_inline]] void offeraround(int32_t c, int32_t r, int32_t at, int16_t next, bool left, bool right,
                                          bool up, bool down, std::index_sequence<I...>) {
    const auto ongrid = [&](const neighbour &d) {
      return (d.dc < 0 ? left : d.dc > 0 ? right : true) && (d.dr < 0 ? up : d.dr > 0 ? down : true);
    };
    ((ongrid(AROUND[I]) ? offer(c + AROUND[I].dc, r + AROUND[I].dr, at + AROUND[I].step, next) : void()), ...);
  }
};

// One sweep over the window, row by row and each row from left to right;
// the number of costs it wrote. A cell that becomes pending ahead of the
// sweep spreads in the same sweep, one behind it in the next.
int32_t sweep(const searchroom &s, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  sweeper k{s,           batpathcost,    batpathroom, standroomaudit ? nullptr : s.kept,
            firstwrites, batpathpending, static_cast<int16_t>(cursweep), 0};
  const int32_t width = batwidth;
  // A column c is inside the field's edges when c - 1 lies below width - 2,
  // read without sign: column 0 wraps round to the largest value.
  const uint32_t innercols = static_cast<uint32_t>(width - 2);
  for (int32_t r = r0; r <= r1; r++) {
    const bool innerrow = r > 0 && r < BATROWS - 1;
    uint64_t *pending = k.pending[r];
    // The word of the row the sweep is in and the columns of it the sweep
    // has not passed yet; the word is read again after every cell, as the
    // cell may have made the next ones pending.
    int32_t w = c0 / WORDBITS;
    uint64_t ahead = ~uint64_t{0} << (c0 % WORDBITS);
    for (;;) {
      const uint64_t bits = pending[w] & ahead;
      if (bits == 0) {
        if (++w > c1 / WORDBITS) break;
        ahead = ~uint64_t{0};
        continue;
      }
      const int32_t b = std::countr_zero(bits);
      const int32_t c = w * WORDBITS + b;
      if (c > c1) break;
      pending[w] &= ~(uint64_t{1} << b);
      ahead = ~uint64_t{1} << b;
      const int32_t at = c * BATROWS + r;
      const int16_t next = static_cast<int16_t>(k.cost[at] + 1);
      constexpr auto around = std::make_index_sequence<std::size(AROUND)>{};
      // Inside the field every neighbour is on the grid; on its edge only
      // those on the grid are offered.
      if (innerrow && static_cast<uint32_t>(c - 1) < innercols)
        k.offeraround(c, r, at, next, true, true, true, true, around);
      else
        k.offeraround(c, r, at, next, c > 0, c < width - 1, r > 0, r < BATROWS - 1, around);
    }
  }
  return k.changes;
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
    // A sweep writes the costs and room tests of the window's cells and of
    // their neighbours.
    const int32_t lo = std::max(wave->c0 - 1, 0), hi = std::min(wave->c1 + 1, MAXBATWIDTH - 1);
    widen(costspan[curwave], lo, hi);
    widen(roomspan[curwave], lo, hi);
    const int32_t changes = sweep(room, wave->c0, wave->c1, wave->r0, wave->r1);
    wavegrid[curwave].freshafter[wave->sweeps] = wave->freshcount;
    wavechanges[wave->sweeps++] = changes;
    if (changes == 0 || hascost(costat(x0, y0))) return wave->sweeps - 1;
  }
}

// Whether the first count cells the wave w tested afresh give the mover the
// same answers as they gave the mover of the wave; the other answers came
// from what is kept for the kind.
bool sameroom(const searchroom &room, int32_t w, int32_t count) {
  const freshtest *tests = wavegrid[w].fresh;
  for (int32_t i = 0; i < count; i++) {
    const freshtest &t = tests[i];
    if (roomthrough(room.m, t.way, t.piece, t.col, t.row) != t.room) return false;
  }
  return true;
}

// The counts of the cells around a mover, row by row, each from the top
// left; NOCOST for a cell without one or off the field.
using countsaround = int16_t[3][3];

// The first step from the counts around the mover: the cheapest cell, a
// draw deciding ties as they are met; false when no cell holds a count.
bool drawfirststep(const countsaround &counts, int32_t &dx, int32_t &dy) {
  int32_t best = -1;
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++) {
      const int16_t v = counts[r][c];
      if (v < 0) continue;
      if (best >= 0 && v == best && rnd(100) >= 50) continue;
      if (best >= 0 && v > best) continue;
      best = v;
      dx = c - 1;
      dy = r - 1;
    }
  return best >= 0;
}

// The result of a search of u from its anchor that stopped after the sweep
// stop, debug line and first step included; waves is what the line counts.
int32_t pathresult(int32_t u, int32_t x0, int32_t y0, int32_t stop, int32_t waves, int32_t &dx, int32_t &dy) {
  const int32_t changes = wavechanges[stop];
  const int16_t cost = costafter(x0 * BATROWS + y0, stop);
  logdebug2("  pathfinding: k%d, a%d, cost%d\n", waves, changes, cost);
  if (cost < 0) {
    if (changes == 0 && roomholder == u) exhaustedfor = u;
    return PATH_UNREACHABLE;
  }
  countsaround counts;
  for (int32_t r = y0 - 1; r <= y0 + 1; r++)
    for (int32_t c = x0 - 1; c <= x0 + 1; c++)
      counts[r - y0 + 1][c - x0 + 1] = batcell(c, r) ? costafter(c * BATROWS + r, stop) : NOCOST;
  if (!drawfirststep(counts, dx, dy)) fatalexit("ffp2");
  return cost;
}

// Whether the mover may stand at the cell near a piece: through the way
// its answer follows from the piece, or the whole test.
bool roomnearpiece(const searchroom &s, int32_t col, int32_t row) {
  if (!s.near) return canstandindanger(s.m, col, row) != 0;
  const nearpiece &n = s.near[col * BATROWS + row];
  return roomthrough(s.m, n.way, n.piece, col, row) != 0;
}

// Whether the mover may stand at the cell, from the kind's kept answer. A
// cell near a piece, the one most often asked, is read without a call.
bool roomat(const searchroom &s, int32_t col, int32_t row) {
  const int8_t kept = s.kept[col * BATROWS + row];
  const int8_t known = kept == NEARPIECE ? kept : keptstandroom(s, col, row);
  return known == NEARPIECE ? roomnearpiece(s, col, row) : known == 1;
}

// The rows of the column among cand where the mover may stand.
uint32_t roomamong(const searchroom &s, int32_t col, uint32_t cand) {
  const keptcolumn &k = s.columns[col];
  uint32_t room = cand & k.room;
  for (uint32_t open = cand & ~k.settled; open != 0; open &= open - 1)
    if (const int32_t r = std::countr_zero(open); roomat(s, col, r)) room |= uint32_t{1} << r;
  return room;
}

// The rows next to or at those of the mask.
uint32_t grown(uint32_t rows) { return (rows | rows << 1 | rows >> 1) & BATALLROWS; }

// Whether the mover may stand at every cell of the box, from the kind's
// kept answers alone: a cell a piece covers counts as none.
bool openbox(const searchroom &s, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  const uint32_t rows = batrowspan(r0, r1);
  for (int32_t c = c0; c <= c1; c++) {
    const keptcolumn &k = s.columns[c];
    if ((k.room & rows) == rows) continue;
    if (k.settled & ~k.room & rows) return false;
    for (uint32_t open = rows & ~k.settled; open != 0; open &= open - 1)
      if (keptstandroom(s, c, std::countr_zero(open)) != 1) return false;
  }
  return true;
}

// For each column, the rows that a straight way from the destination (see
// searchstraight) reaches. One cell outside the field on either side stays
// empty.
uint32_t straightrows[MAXBATWIDTH + 2];

// Adds to straightrows the ring of cells n steps from the destination at
// (col, row) that straight ways reach, in the columns c0 to c1, from the
// ring before: the whole columns n to either side, and the rows n above and
// below in the columns between, which lie off the field from n = BATROWS
// on. A cell of a ring leads to none of the same ring, so each column is
// grown from the columns beside it as they were before the ring.
void straightring(const searchroom &room, int32_t col, int32_t row, int32_t n, int32_t c0, int32_t c1) {
  uint32_t *rows = straightrows + 1;
  c0 = std::max(c0, 0);
  c1 = std::min(c1, batwidth - 1);
  const uint32_t inner =
      (row - n >= 0 ? uint32_t{1} << (row - n) : 0) | (row + n < BATROWS ? uint32_t{1} << (row + n) : 0);
  const uint32_t outer = band(row, n);
  // With the rows n above and below off the field, only the whole columns
  // n to either side hold cells of the ring; they lie apart.
  if (inner == 0) {
    for (const int32_t c : {col - n, col + n}) {
      if (c < c0 || c > c1) continue;
      const uint32_t cand = (grown(rows[c - 1]) | grown(rows[c]) | grown(rows[c + 1])) & outer;
      if (cand) rows[c] |= roomamong(room, c, cand);
    }
    return;
  }
  uint32_t left = rows[c0 - 1];
  for (int32_t c = c0; c <= c1; c++) {
    const uint32_t here = rows[c];
    const uint32_t cand = (grown(left) | grown(here) | grown(rows[c + 1])) & (std::abs(c - col) == n ? outer : inner);
    left = here;
    if (cand) rows[c] = here | roomamong(room, c, cand);
  }
}

// The search of a mover to which straight ways lead, made without a wave.
// A cell's distance is its steps from the destination along rows, columns
// or diagonals, whichever are more, and a straight way one whose every step
// comes a step closer, on cells the mover may stand on. Two things hold of
// every wave:
// - no cell gets a count before the sweep one before its distance, as a
//   count comes from a neighbour in the sweep's window, which widens by a
//   cell a sweep;
// - a cell whose shortest way takes k steps holds k after the sweep k - 1,
//   as the cell before it on that way holds k - 1 after the sweep before
//   and lies in the window of the sweep k - 1, where it spreads if it has
//   not yet.
// So the wave first reaches a mover to which a straight way leads in the
// sweep one before its distance, and after that sweep a cell around the
// mover holds its distance where a straight way reaches it and that is no
// more than the mover's (1 for a mover at the destination), and no count
// where it is further or the mover may not stand. A cell no further with
// room but no straight way may hold a count that depends on the order of
// the sweeps; then, and when no straight way reaches the mover, the wave
// spreads. The first step is drawn from those counts as the wave's would
// be. The number of costs the wave wrote in its last sweep is told only by
// the debug line, so with that line shown the wave spreads in full.
bool searchstraight(const searchroom &room, int32_t x0, int32_t y0, int32_t col, int32_t row, int32_t &dx,
                    int32_t &dy, int32_t &result) {
  if (!room.kept || debuglevel >= 2 || col >= batwidth || row >= BATROWS) return false;
  const auto distance = [&](int32_t c, int32_t r) { return std::max(std::abs(c - col), std::abs(r - row)); };
  const int32_t cost = distance(x0, y0);
  // The furthest cell around the mover that the stopping sweep gives a count.
  const int32_t reach = std::max(cost, 1);
  // Where the mover may stand on every cell of the box the mover and the
  // destination span, grown by a cell, every cell in it has straight ways.
  const bool open = openbox(room, std::max(std::min(x0, col) - 1, 0), std::min(std::max(x0, col) + 1, batwidth - 1),
                            std::max(std::min(y0, row) - 1, 0), std::min(std::max(y0, row) + 1, BATROWS - 1));
  uint32_t *rows = straightrows + 1;
  if (!open) {
    const int32_t lo = std::max(col - reach - 1, 0), hi = std::min(col + reach + 1, batwidth - 1);
    std::fill(rows + lo - 1, rows + hi + 2, 0u);
    if (!roomat(room, col, row)) return false;
    rows[col] = uint32_t{1} << row;
    // A straight way to a cell around the mover is n steps from the
    // destination no further along the columns from that cell than the
    // steps it has left, so only the columns of each ring within that reach
    // of the mover's are followed.
    for (int32_t n = 1; n <= reach; n++)
      straightring(room, col, row, n, std::max(col - n, x0 - 1 - (reach - n)), std::min(col + n, x0 + 1 + (reach - n)));
  }
  // The counts around the mover after the sweep that reaches it.
  countsaround counts;
  for (int32_t r = y0 - 1; r <= y0 + 1; r++)
    for (int32_t c = x0 - 1; c <= x0 + 1; c++) {
      int16_t &v = counts[r - y0 + 1][c - x0 + 1];
      v = NOCOST;
      if (!batcell(c, r) || distance(c, r) > reach) continue;
      if (open || rows[c] >> r & 1) {
        v = static_cast<int16_t>(distance(c, r));
      } else if (roomat(room, c, r)) {
        return false;
      }
    }
  if (counts[1][1] < 0) return false;
  drawfirststep(counts, dx, dy);
  straightsearches++;
  result = cost;
  return true;
}

// The kept wave of the kind to the cell, -1 none.
int32_t keptwaveto(int32_t kind, int32_t col, int32_t row) {
  for (int32_t w = 0; w < KEPTWAVES; w++) {
    const keptwave &k = keptwaves[w];
    if (k.valid && k.kind == kind && k.col == col && k.row == row && k.width == batwidth) return w;
  }
  return -1;
}

// The kept wave of u's kind to the cell whose answers hold for u as far as
// it serves u, -1 none; found is the wave of the kind to the cell even when
// it could not serve, -1 none, and first the sweep of the wave that reached
// u's anchor, -1 not yet.
int32_t keptwavefor(const searchroom &room, int32_t x0, int32_t y0, int32_t col, int32_t row, int32_t &found,
                    int32_t &first) {
  found = first = -1;
  if (!room.kept) return -1;
  found = keptwaveto(roomkind(room.m), col, row);
  if (found < 0 || !canstandindanger(room.m, col, row)) return -1;
  // A mover the wave reached reads only the costs of the sweeps up to the
  // one that reached it, so only the tests made by then must still hold.
  first = firstreached(found, x0 * BATROWS + y0);
  const int32_t needed = first >= 0 ? wavegrid[found].freshafter[first] : keptwaves[found].freshcount;
  return sameroom(room, found, needed) ? found : -1;
}

// The search of u from its anchor on the kept wave w, which first reached
// the anchor in that sweep, -1 not yet.
int32_t searchkeptwave(int32_t u, const searchroom &room, int32_t w, int32_t first, int32_t x0, int32_t y0,
                       int32_t &dx, int32_t &dy) {
  usewave(w);
  // The room tests serve the held mover's next search only when all of
  // them were found to hold for it.
  const bool alltests = first < 0 || wavegrid[w].freshafter[first] == wave->freshcount;
  roomtestedfor = roomholder == u && alltests ? u : -1;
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
  return pathresult(u, x0, y0, stop, waves, dx, dy);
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
      hascost(costat(col, row)))
    return PATH_UNREACHABLE;
  exhaustedfor = -1;
  int32_t x0, y0;
  if (batwidth < 1 || !findbatsquare(u, x0, y0)) return PATH_NOTONFIELD;
  const searchroom room = searchroomof(u);
  // A kept wave that reached the mover answers at once, straight ways next;
  // only then does a kept wave sweep on to the mover, or a new one spread.
  int32_t found, first, straight;
  const int32_t kept = keptwavefor(room, x0, y0, col, row, found, first);
  if (kept >= 0 && first >= 0) return searchkeptwave(u, room, kept, first, x0, y0, dx, dy);
  if (searchstraight(room, x0, y0, col, row, dx, dy, straight)) return straight;
  if (kept >= 0) return searchkeptwave(u, room, kept, first, x0, y0, dx, dy);
  if (!canstandindanger(room.m, col, row)) return PATH_NOROOM;
  // The held mover's room tests, made on the wave of its last search, serve
  // the new one too.
  const int32_t last = curwave;
  const bool sameholder = roomholder == u && roomtestedfor == u && roomtestedwidth == batwidth;
  usewave(wavetoreplace(found));
  emptycosts(curwave);
  if (!sameholder) {
    emptyroom(curwave);
    wave->freshcount = 0;
    roomtestedfor = roomholder == u ? u : -1;
    roomtestedwidth = batwidth;
  } else if (last != curwave) {
    copyroom(last, curwave);
    wave->freshcount = keptwaves[last].freshcount;
    const int32_t listed = std::min(wave->freshcount, MAXFRESHTESTS);
    std::memcpy(freshtests, wavegrid[last].fresh, static_cast<size_t>(listed) * sizeof(freshtest));
  }
  const int32_t fresh = wave->freshcount;
  const bool keep = room.kept != nullptr && fresh <= MAXFRESHTESTS;
  *wave = {keep, roomkind(room.m), col, row, batwidth, 0, col, col, row, row, fresh, 0, waveclock};
  cursweep = 0;
  widen(costspan[curwave], col, col);
  costat(col, row) = 0;
  firstwrites[col * BATROWS + row] = {0, 0, -1};
  setpending(col, row);
  const int32_t waves = spreadwave(room, x0, y0);
  return pathresult(u, x0, y0, wave->sweeps - 1, waves, dx, dy);
}

bool standroomaudit = false;
int32_t standroomchecks = 0, standroommisses = 0;
int32_t straightsearches = 0;

void batgroundchanged() {
  dropkeptroom();
  batterrchanged();
}

// The answer of an anchor reads the ground and flags of its footprint, the
// pieces anchored there or a cell left or up of it and how far they reach:
// so a change of one cell reaches the anchors whose footprint, grown by a
// cell left and up, holds it. Every kind's answers there are dropped, and
// the cell's entry in the list of pieces follows its piece, so that a piece
// that took a new template there does not drop the rest; a new template of
// any other piece still does at the next search. The waves are left behind
// all the same: nearly every kept wave has tested cells near a change.
void batgroundchangedat(int32_t col, int32_t row) {
  if (!batcell(col, row) || piecesgeneration != roomgeneration || pieceswidth != batwidth) {
    batgroundchanged();
    return;
  }
  dropwaves();
  for (int32_t k = 0; k < ROOMKINDS; k++) {
    if (keptgeneration[k] != roomgeneration || keptwidth[k] != batwidth) continue;
    // The footprint of the kind, as roomkind numbers the kinds.
    const int32_t w = k / 8 / MAXBATFOOTPRINT + 1, h = k / 8 % MAXBATFOOTPRINT + 1;
    const int32_t c0 = std::max(col - w + 1, 0), c1 = std::min(col + 1, batwidth - 1);
    const int32_t r0 = std::max(row - h + 1, 0), r1 = std::min(row + 1, BATROWS - 1);
    const uint32_t dropped = ~batrowspan(r0, r1);
    for (int32_t c = c0; c <= c1; c++) {
      std::memset(&keptroom[k][c * BATROWS + r0], UNTESTED, static_cast<size_t>(r1 - r0 + 1));
      keptcolumns[k][c].room &= dropped;
      keptcolumns[k][c].settled &= dropped;
    }
  }
  const int32_t at = col * BATROWS + row;
  const int32_t t = battlefield[at].terr;
  int32_t i = 0;
  while (i < piececount && piecetemplates[i].at != at) i++;
  if (t >= 0 && t < MAXUNITS) {
    piecetemplates[i] = {at, t, unittab[t].mnr};
    if (i == piececount) piececount++;
  } else if (i < piececount) {
    piecetemplates[i] = piecetemplates[--piececount];
  }
  batterrchanged();
}

void keepstandroom() {
  if (roomkept) return;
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
