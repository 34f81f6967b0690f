#include "battle/battlefield.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "battle/batlog.h"
#include "battle/batpath.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/checker.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"

batsquare battlefield[MAXBATWIDTH * BATROWS];
int32_t batwidth = 0;

int32_t battlelist[MAXBATTLELIST];
int32_t battlekeys[MAXBATTLELIST];
int32_t battlelast = -1;

struct batposslot {
  int32_t unit;
  int16_t col, row;
};
static std::array<batposslot, BATPOSCACHE> batposcache = [] {
  std::array<batposslot, BATPOSCACHE> c;
  c.fill({-1, -1, -1});
  return c;
}();

static_assert(MAXMONSTERS < INT16_MAX);
batfootslot batfoot[MAXUNITS];
static int32_t batfootlast = -1;  // the highest unit measured since the cache was emptied

[[gnu::noinline]] static batfootslot measure(int32_t unr, int32_t key) {
  return {static_cast<int16_t>(key), static_cast<int8_t>(unitwidth(unr)), static_cast<int8_t>(unitheight(unr))};
}

// Asked for every anchor that every cover and distance lookup meets, so it
// is kept inline, the measuring apart.
[[gnu::always_inline]] static inline batfootslot footprint(int32_t unr) {
  if (unr < 0 || unr >= MAXUNITS || unittab[unr].mnr < 0) return measure(unr, 0);
  batfootslot &f = batfoot[unr];
  if (f.key != unittab[unr].mnr + 1) {
    f = measure(unr, unittab[unr].mnr + 1);
    batfootlast = std::max(batfootlast, unr);
  }
  return f;
}

// The index of the anchors: each unit's cell (c * BATROWS + r) while the
// index runs, -1 none; the units given a cell since the index started, so
// that starting it again resets only them.
int32_t batanchorat[MAXUNITS];
static int32_t anchored[MAXUNITS];
static uint8_t anchorlisted[MAXUNITS];
static int32_t anchoredlast = -1;
bool batanchorslive = false;
static bool anchorsready = false;  // batanchorat holds -1 for every unit not listed
// The rows of each column where a unit is anchored, one bit a row, kept
// with the index (and on, should a unit be found standing twice) while
// batrowslive.
uint32_t batanchorrows[MAXBATWIDTH];
// The same by the owner each anchor was filed under, and each anchor cell's
// slot in them, so that the bit is taken from the right rows even when the
// owner has changed since.
uint32_t batownerrows[MAXPLAYERS + 1][MAXBATWIDTH];
uint64_t batownersmet = 0;
static_assert(MAXPLAYERS + 1 <= 64, "one bit of batownersmet a slot");
static uint8_t cellslot[MAXBATWIDTH * BATROWS];
// The same by rows: the columns of each row where a unit is anchored.
constexpr int32_t COLWORDS = (MAXBATWIDTH + 63) / 64;
static uint64_t anchorcols[BATROWS][COLWORDS];
bool batrowslive = false;
static_assert(BATROWS <= 32);
// While the rows are kept, the cells whose bit is set in row order, and
// column order within a row, read from the bits when first asked after one
// of them changed; -1 to be read again. The rounds' lists are asked for
// many times between the moves.
static int32_t bitcells[MAXBATWIDTH * BATROWS];
static int32_t bitcelln = -1;
static int32_t bitcellwidth = 0;  // the width they were read at
// The cover of every cell, kept while the rows are: what searchbatunit
// answers for it; and by rows, whether some unit covers the cell, the bit
// of column c being bit c % 64 of word c / 64 (one word spare, so that a
// rectangle's words are read two at a time up to the last column).
int32_t batcover[BATROWS * MAXBATWIDTH];
uint64_t batcoverrowbits[BATROWS][COLWORDS + 1];
bool batcoverlive = false;
// The same bits again by the slot of batownerrows the covering unit's owner
// takes, and the slot each covered cell was filed under, so that the bit is
// taken from the right slot even when the owner has changed since.
uint64_t batownercoverrowbits[MAXPLAYERS + 1][BATROWS][COLWORDS + 1];
static uint8_t coverslot[BATROWS * MAXBATWIDTH];
uint64_t batcoverslotsmet = 0;

// The slot of batownerrows a unit is filed under.
static int32_t ownerslot(int32_t u) {
  if (u < 0 || u >= MAXUNITS) return BATNOSLOT;
  const int32_t o = unittab[u].owner;
  return o >= 0 && o < MAXPLAYERS ? o : BATNOSLOT;
}

static void fileowner(int32_t at, int32_t u) {
  const int32_t k = ownerslot(u);
  cellslot[at] = static_cast<uint8_t>(k);
  batownersmet |= uint64_t{1} << k;
  batownerrows[k][at / BATROWS] |= 1u << (at % BATROWS);
}

static void unfileowner(int32_t at) { batownerrows[cellslot[at]][at / BATROWS] &= ~(1u << (at % BATROWS)); }

static void setcover(int32_t c, int32_t r, int32_t u) {
  const int32_t at = r * MAXBATWIDTH + c;
  const uint64_t b = uint64_t{1} << (c % 64);
  if (batcover[at] >= 0) batownercoverrowbits[coverslot[at]][r][c / 64] &= ~b;
  batcover[at] = u;
  if (u >= 0) {
    const int32_t k = ownerslot(u);
    coverslot[at] = static_cast<uint8_t>(k);
    batcoverslotsmet |= uint64_t{1} << k;
    batownercoverrowbits[k][r][c / 64] |= b;
    batcoverrowbits[r][c / 64] |= b;
  } else {
    batcoverrowbits[r][c / 64] &= ~b;
  }
}

batterrslot batterrkept[MAXBATWIDTH * BATROWS];
uint32_t batterrstamp = 1;  // never 0, the stamp of a slot never taken
bool batterrkeeping = false;

// The piece layer by units: the first cell in row order whose piece each
// unit is, -1 none. Pieces change a few times a battle while the units off
// the unit layer are looked for by the thousand, so while getbatterr keeps
// its answers the whole grid is read once after each change, at the first
// question, and answers until the next one (the same stamp tells).
static int32_t pieceat[MAXUNITS];
static int32_t pieced[MAXBATWIDTH * BATROWS];  // the units given a cell, so that reading again resets only them
static int32_t piecedlast = -1;
static uint32_t piecestamp = 0;  // the batterrstamp the index was read at, 0 never
static bool piecesready = false;  // pieceat holds -1 for every unit not in pieced

void batterrchanged() {
  // Should the stamp wrap, no slot may still claim the new one.
  if (++batterrstamp == 0) {
    memset(batterrkept, 0, sizeof batterrkept);
    batterrstamp = 1;
    piecestamp = 0;
  }
}

// Whether pieceat answers, reading the grid when a piece changed since.
static bool piecesindexed() {
  if (!batterrkeeping) return false;
  if (piecestamp == batterrstamp) return true;
  if (!piecesready) {
    std::fill(pieceat, pieceat + MAXUNITS, -1);
    piecesready = true;
  }
  for (int32_t i = 0; i <= piecedlast; i++) pieceat[pieced[i]] = -1;
  piecedlast = -1;
  // Read in the order the cells are stored, a cell of a lower row takes
  // the unit's place from one found in an earlier column.
  const int32_t cells = batwidth * BATROWS;
  for (int32_t i = 0; i < cells; i++) {
    const int32_t t = battlefield[i].terr;
    if (t < 0 || t >= MAXUNITS) continue;
    int32_t &at = pieceat[t];
    if (at < 0) {
      at = i;
      pieced[++piecedlast] = t;
    } else if (i % BATROWS < at % BATROWS) {
      at = i;
    }
  }
  piecestamp = batterrstamp;
  return true;
}

bool batpieceabsent(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && piecesindexed() && pieceat[unr] < 0;
}

// Stops the index and everything kept with it, until it is started again.
static void stopbatunits() {
  batanchorslive = batrowslive = batcoverlive = batterrkeeping = false;
}

static void anchor(int32_t u, int32_t cell) {
  batanchorat[u] = cell;
  if (!anchorlisted[u]) {
    anchorlisted[u] = 1;
    anchored[++anchoredlast] = u;
  }
}

void dropbatunits() {
  stopbatunits();
  forgetstandroom();
}

// Sets the cover of the cells whose answer an anchor at the cell may take
// part in: those up to w - 1 cells right of and h - 1 below it, w and h at
// most MAXBATFOOTPRINT, as far as the search looks.
static void recover(int32_t at, int32_t w = MAXBATFOOTPRINT, int32_t h = MAXBATFOOTPRINT) {
  const int32_t col = at / BATROWS, row = at % BATROWS;
  const int32_t c1 = std::min(col + w, batwidth), r1 = std::min(row + h, BATROWS);
  for (int32_t c = col; c < c1; c++)
    for (int32_t r = row; r < r1; r++) setcover(c, r, searchbatunit(c, r));
}

// A new unit at an anchor changes the cover of its own cell and of those
// that the footprint of the unit that was there or the one that is now
// reaches: only there does the anchor's unit decide the search's answer.
static void recoverswap(int32_t at, int32_t was, int32_t now) {
  int32_t w = 1, h = 1;
  for (const int32_t v : {was, now}) {
    if (v < 0) continue;
    if (v >= MAXUNITS) return recover(at);
    const batfootslot f = footprint(v);
    w = std::max<int32_t>(w, f.w);
    h = std::max<int32_t>(h, f.h);
  }
  recover(at, std::min(w, MAXBATFOOTPRINT), std::min(h, MAXBATFOOTPRINT));
}

// setunitmnr tells of every new template: an anchored unit's may bring a
// new footprint.
static void coverunitchanged(int32_t unr) {
  // A piece's template decides whether it blocks and how far it reaches.
  batterrchanged();
  if (!batcoverlive) return;
  // A unit the index does not know leaves the cover to the search.
  if (!batanchorslive || unr < 0 || unr >= MAXUNITS) {
    batcoverlive = false;
    return;
  }
  if (batanchorat[unr] >= 0) recover(batanchorat[unr]);
}

// Paints the cover of the whole grid from the anchors: each anchor over its
// footprint, in row order and column order within a row, so that the last
// to paint a cell is the nearest anchor up and left of it, the one
// searchbatunit tries first.
static void paintcover() {
  for (int32_t r = 0; r < BATROWS; r++) {
    std::fill(batcover + r * MAXBATWIDTH, batcover + r * MAXBATWIDTH + batwidth, -1);
    std::fill(batcoverrowbits[r], batcoverrowbits[r] + COLWORDS + 1, 0);
  }
  for (uint64_t slots = batcoverslotsmet; slots != 0; slots &= slots - 1)
    memset(batownercoverrowbits[std::countr_zero(slots)], 0, sizeof batownercoverrowbits[0]);
  batcoverslotsmet = 0;
  const int32_t words = (batwidth + 63) / 64;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t w = 0; w < words; w++)
      for (uint64_t bits = anchorcols[r][w]; bits != 0; bits &= bits - 1) {
        const int32_t c = w * 64 + std::countr_zero(bits);
        const int32_t u = battlefield[c * BATROWS + r].unit;
        const batfootslot f = footprint(u);
        const int32_t h = std::min<int32_t>({f.h, MAXBATFOOTPRINT, BATROWS - r});
        const int32_t wd = std::min<int32_t>({f.w, MAXBATFOOTPRINT, batwidth - c});
        for (int32_t dc = 0; dc < wd; dc++)
          for (int32_t dr = 0; dr < h; dr++) setcover(c + dc, r + dr, u);
      }
}

// Whether the running index holds just what reading the grid afresh would
// give it: every unit on the grid anchored where the index has it, no unit
// anchored where it no longer stands, the rows of every column those
// holding a unit and every anchored unit's footprint measured for its
// template. setbatunit and the template hook keep the cover and the pieces'
// answers from there, so a fresh reading would leave them as they are.
static bool indexholds() {
  if (!batanchorslive || !batrowslive || !batcoverlive || !batterrkeeping || unitmnrhook != coverunitchanged)
    return false;
  for (int32_t i = 0; i <= anchoredlast; i++) {
    const int32_t u = anchored[i], at = batanchorat[u];
    if (at >= 0 && (at >= batwidth * BATROWS || battlefield[at].unit != u)) return false;
  }
  for (int32_t c = 0; c < batwidth; c++) {
    uint32_t m = 0;
    const batsquare *column = &battlefield[c * BATROWS];
    for (int32_t r = 0; r < BATROWS; r++) {
      const int32_t u = column[r].unit;
      if (u < 0) continue;
      if (u >= MAXUNITS || batanchorat[u] != c * BATROWS + r || batfoot[u].key != unittab[u].mnr + 1 ||
          cellslot[c * BATROWS + r] != ownerslot(u))
        return false;
      m |= 1u << r;
    }
    if (batanchorrows[c] != m) return false;
  }
  return true;
}

void indexbatunits() {
  if (indexholds()) return;
  if (!anchorsready) {
    std::fill(batanchorat, batanchorat + MAXUNITS, -1);
    anchorsready = true;
  }
  for (int32_t i = 0; i <= anchoredlast; i++) {
    batanchorat[anchored[i]] = -1;
    anchorlisted[anchored[i]] = 0;
  }
  anchoredlast = -1;
  batrowslive = true;
  // A unit number beyond the table or a unit standing twice leaves the
  // anchors to the search; the rows are read on.
  bool anchoring = true;
  bitcelln = -1;
  const int32_t words = (batwidth + 63) / 64;
  for (int32_t r = 0; r < BATROWS; r++) std::fill(anchorcols[r], anchorcols[r] + words, 0);
  for (uint32_t *slot : batownerrows) std::fill(slot, slot + batwidth, 0);
  batownersmet = 0;
  for (int32_t c = 0; c < batwidth; c++) {
    uint32_t m = 0;
    const batsquare *column = &battlefield[c * BATROWS];
    for (int32_t r = 0; r < BATROWS; r++) {
      const int32_t u = column[r].unit;
      if (u < 0) continue;
      m |= 1u << r;
      anchorcols[r][c / 64] |= uint64_t{1} << (c % 64);
      fileowner(c * BATROWS + r, u);
      if (!anchoring) continue;
      if (u >= MAXUNITS || batanchorat[u] >= 0) anchoring = false;
      else anchor(u, c * BATROWS + r);
    }
    batanchorrows[c] = m;
  }
  batanchorslive = anchoring;
  paintcover();
  batcoverlive = true;
  batterrchanged();
  batterrkeeping = true;
  unitmnrhook = coverunitchanged;
}

void setbatunit(batsquare *cell, int32_t u) {
  const int32_t old = cell->unit;
  cell->unit = u;
  // A unit put down stands still on its cell until a move slides it in; the
  // offsets a unit that left mid-glide leaves behind are not its.
  if (u >= 0) cell->anim[0] = cell->anim[1] = 0;
  const int32_t at = static_cast<int32_t>(cell - battlefield);
  if (batrowslive) {
    const int32_t c = at / BATROWS, r = at % BATROWS;
    const uint64_t colbit = uint64_t{1} << (c % 64);
    if ((batanchorrows[c] >> r & 1) != (u >= 0 ? 1u : 0u)) bitcelln = -1;
    if (batanchorrows[c] >> r & 1) unfileowner(at);
    if (u >= 0) {
      fileowner(at, u);
      batanchorrows[c] |= 1u << r;
      anchorcols[r][c / 64] |= colbit;
    } else {
      batanchorrows[c] &= ~(1u << r);
      anchorcols[r][c / 64] &= ~colbit;
    }
    if (batcoverlive) recoverswap(at, old, u);
  }
  if (!batanchorslive) return;
  if (old >= 0 && old < MAXUNITS && batanchorat[old] == at) batanchorat[old] = -1;
  if (u < 0) return;
  if (u >= MAXUNITS || (batanchorat[u] >= 0 && batanchorat[u] != at && battlefield[batanchorat[u]].unit == u)) {
    batanchorslive = false;
    return;
  }
  anchor(u, at);
}

void batownerchanged(int32_t u) {
  if (!batrowslive || u < 0 || u >= MAXUNITS) return;
  // A unit standing twice is filed afresh when the index starts again; the
  // enemy searches do not read the owners' rows until then.
  const int32_t at = indexedanchor(u);
  if (at < 0) return;
  unfileowner(at);
  fileowner(at, u);
  // So do the cells its footprint covers.
  if (!batcoverlive) return;
  const int32_t col = at / BATROWS, row = at % BATROWS;
  const int32_t c1 = std::min(col + MAXBATFOOTPRINT, batwidth), r1 = std::min(row + MAXBATFOOTPRINT, BATROWS);
  for (int32_t r = row; r < r1; r++)
    for (int32_t c = col; c < c1; c++)
      if (batcover[r * MAXBATWIDTH + c] == u) setcover(c, r, u);
}

// Empties the first cells of the grid: no unit, terrain unit or ground, the
// flags and the drawing's offsets zero. Each cell is written once, the grid
// being too large for the cache to keep it between a zeroing pass and a
// marking pass.
static void blankcells(int32_t cells) {
  static constexpr batsquare blank = {-1, -1, 0, -1, {0, 0, 0, 0}};
  for (int32_t i = 0; i < cells; i++) memcpy(&battlefield[i], &blank, sizeof blank);
}

// Empties the footprint cache. No slot above batfootlast was measured
// since the cache was last emptied, so only those up to it are cleared.
static void forgetfootprints() {
  memset(batfoot, 0, sizeof(batfootslot) * static_cast<size_t>(batfootlast + 1));
  batfootlast = -1;
}

void clearbattleground() {
  dropbatunits();
  blankcells(MAXBATWIDTH * BATROWS);
  forgetfootprints();
}

void clearbattlecolumns(int32_t width) {
  dropbatunits();
  blankcells(std::clamp(width, 0, MAXBATWIDTH) * BATROWS);
  forgetfootprints();
}

void forgetbattles() {
  clearbattleground();
  batwidth = 0;
  batx = baty = -1;
  batatt = batdef = -1;
  clearbattlelog();
  batlogsel = -1;
  batlogscroll = 0;
}

static bool hastemplate(int32_t unr) {
  return unr >= 0 && unr < MAXUNITS && unittab[unr].mnr >= 0 && unittab[unr].mnr < MAXMONSTERS;
}

int32_t searchbatunit(int32_t col, int32_t row) {
  const batsquare *own = batcell(col, row);
  if (!own) return -1;
  // Every footprint covers its own anchor.
  if (own->unit >= 0) return own->unit;
  // No anchor in reach: nobody covers the cell.
  if (batrowslive) {
    const uint32_t reach = (2u << row) - (1u << std::max(0, row - (MAXBATFOOTPRINT - 1)));
    uint32_t near = 0;
    for (int32_t c = std::max(0, col - (MAXBATFOOTPRINT - 1)); c <= col; c++) near |= batanchorrows[c];
    if ((near & reach) == 0) return -1;
    // The same tries as below, made only where the index has an anchor.
    for (int32_t dr = 0; dr < MAXBATFOOTPRINT && dr <= row; dr++)
      for (int32_t dc = 0; dc < MAXBATFOOTPRINT && dc <= col; dc++) {
        if ((dr == 0 && dc == 0) || !(batanchorrows[col - dc] >> (row - dr) & 1)) continue;
        const int32_t u = battlefield[(col - dc) * BATROWS + row - dr].unit;
        if (u < 0) continue;
        const batfootslot f = footprint(u);
        if (f.w > dc && f.h > dr) return u;
      }
    return -1;
  }
  // A unit anchored up to two cells left of or above the cell covers it when
  // it reaches that far; the nearest anchors are tried first.
  for (int32_t dr = 0; dr < MAXBATFOOTPRINT; dr++)
    for (int32_t dc = 0; dc < MAXBATFOOTPRINT; dc++) {
      if (dr == 0 && dc == 0) continue;
      const batsquare *s = batcell(col - dc, row - dr);
      if (!s || s->unit < 0) continue;
      const batfootslot f = footprint(s->unit);
      if (f.w > dc && f.h > dr) return s->unit;
    }
  return -1;
}

void batcoverrect(int32_t c0, int32_t r0, int32_t c1, int32_t r1, int32_t *out, uint64_t *covered) {
  static uint8_t nearest[MAXBATWIDTH * BATROWS];
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, batwidth - 1);
  r1 = std::min(r1, BATROWS - 1);
  if (c0 > c1 || r0 > r1) return;
  const int32_t w = c1 - c0 + 1;
  const int32_t words = batcoverwords(w);
  if (batcoverlive) {
    const int32_t shift = c0 % 64;
    const uint64_t lastmask = w % 64 ? (uint64_t{1} << (w % 64)) - 1 : ~uint64_t{0};
    for (int32_t r = r0; r <= r1; r++) {
      std::copy(batcover + r * MAXBATWIDTH + c0, batcover + r * MAXBATWIDTH + c1 + 1, out + (r - r0) * w);
      if (!covered) continue;
      // The row's bits from column c0 on, a word at a time.
      const uint64_t *from = batcoverrowbits[r] + c0 / 64;
      uint64_t *to = covered + (r - r0) * words;
      for (int32_t k = 0; k < words; k++)
        to[k] = shift ? (from[k] >> shift) | (from[k + 1] << (64 - shift)) : from[k];
      to[words - 1] &= lastmask;
    }
    return;
  }
  for (int32_t i = 0; i < w * (r1 - r0 + 1); i++) {
    out[i] = -1;
    nearest[i] = MAXBATFOOTPRINT * MAXBATFOOTPRINT;
  }
  if (covered) std::fill(covered, covered + words * (r1 - r0 + 1), 0);
  const auto paint = [&](int32_t c, int32_t r, int32_t k, int32_t u) {
    out[k] = u;
    if (covered) covered[(r - r0) * words + (c - c0) / 64] |= uint64_t{1} << ((c - c0) % 64);
  };
  // Each anchor paints its footprint; where footprints overlap, the anchor
  // getbatunit would try first keeps the cell. A cell has one anchor at each
  // offset, so the anchors may paint in any order: column by column.
  const int32_t ar0 = std::max(0, r0 - (MAXBATFOOTPRINT - 1));
  const uint32_t reach = (2u << r1) - (1u << ar0);
  for (int32_t ac = std::max(0, c0 - (MAXBATFOOTPRINT - 1)); ac <= c1; ac++)
    for (uint32_t rows = batunitrows(ac) & reach; rows != 0; rows &= rows - 1) {
      const int32_t ar = std::countr_zero(rows);
      const batsquare *s = batcell(ac, ar);
      if (s->unit < 0) continue;
      const batfootslot f = footprint(s->unit);
      // A body of one cell covers its anchor, which no other footprint
      // takes from it.
      if (f.w == 1 && f.h == 1) {
        if (ac >= c0 && ar >= r0 && ar <= r1) {
          const int32_t k = (ar - r0) * w + (ac - c0);
          nearest[k] = 0;
          paint(ac, ar, k, s->unit);
        }
        continue;
      }
      for (int32_t dr = 0; dr < std::min<int32_t>(f.h, MAXBATFOOTPRINT); dr++)
        for (int32_t dc = 0; dc < std::min<int32_t>(f.w, MAXBATFOOTPRINT); dc++) {
          const int32_t c = ac + dc, r = ar + dr;
          if (c < c0 || c > c1 || r < r0 || r > r1) continue;
          const int32_t k = (r - r0) * w + (c - c0);
          const uint8_t order = static_cast<uint8_t>(dr * MAXBATFOOTPRINT + dc);
          if (order < nearest[k]) {
            nearest[k] = order;
            paint(c, r, k, s->unit);
          }
        }
    }
}

// The path search asks for the pieces of nearly every cell it weighs, so
// the four cells are read straight from the grid, the empty ones costing a
// look each: the cell itself, then left, above and above-left, the order of
// the nearest anchor first.
static int32_t searchbatterr(int32_t col, int32_t row, int32_t blockingonly) {
  const batsquare *own = &battlefield[col * BATROWS + row];
  const int32_t left = col >= 1 ? own[-BATROWS].terr : -1;
  const int32_t up = row >= 1 ? own[-1].terr : -1;
  const int32_t upleft = col >= 1 && row >= 1 ? own[-BATROWS - 1].terr : -1;
  // The sign bit survives the and only when all four cells are empty.
  if ((own->terr & left & up & upleft) < 0) return -1;
  const int32_t tries[4] = {own->terr, left, up, upleft};
  for (int32_t k = 0; k < 4; k++) {
    const int32_t t = tries[k];
    if (t < 0) continue;
    if (!hastemplate(t)) fatalexit("bad tis m");
    if (blockingonly && (montab[unittab[t].mnr].spec & SPEC_WALKON)) continue;
    // Every footprint covers its own anchor.
    if (k == 0) return t;
    const batfootslot f = footprint(t);
    const int32_t dc = k & 1, dr = k >> 1;
    if (f.w > dc && f.h > dr) return t;
  }
  return -1;
}

int32_t workoutbatterr(int32_t col, int32_t row, int32_t blockingonly) {
  if (!batterrkeeping) return searchbatterr(col, row, blockingonly);
  batterrslot &k = batterrkept[col * BATROWS + row];
  const int32_t way = blockingonly ? 1 : 0;
  k.piece[way] = searchbatterr(col, row, blockingonly);
  k.stamp[way] = batterrstamp;
  return k.piece[way];
}

// The first cell in row order of every unit in the layer, -1 none, as a
// search of the grid finds it.
static void firstcellsof(int32_t batsquare::*layer, int32_t *first) {
  std::fill(first, first + MAXUNITS, -1);
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++) {
      const int32_t u = battlefield[c * BATROWS + r].*layer;
      if (u >= 0 && u < MAXUNITS && first[u] < 0) first[u] = c * BATROWS + r;
    }
}

// The first cell in row order whose layer holds the unit. The cells are
// read in the order they are stored, column by column, the lowest row
// found so far bounding the rest: the first column that holds the unit in
// the lowest row is the first cell in row order.
static bool scanbattlefield(int32_t unr, int32_t batsquare::*layer, int32_t &col, int32_t &row) {
  int32_t bestc = -1, bestr = BATROWS;
  for (int32_t c = 0; c < batwidth && bestr > 0; c++) {
    const batsquare *s = &battlefield[c * BATROWS];
    for (int32_t r = 0; r < bestr; r++)
      if (s[r].*layer == unr) {
        bestc = c;
        bestr = r;
        break;
      }
  }
  if (bestc < 0) return false;
  col = bestc;
  row = bestr;
  return true;
}

int32_t searchbatanchor(int32_t unr, int32_t &col, int32_t &row) {
  col = row = -1;
  if (unr < 0) return 0;
  if (batanchorslive && unr < MAXUNITS) {
    const int32_t at = batanchorat[unr];
    if (at < 0) return 0;
    if (at < batwidth * BATROWS && battlefield[at].unit == unr) {
      col = at / BATROWS;
      row = at % BATROWS;
      return 1;
    }
    // The cell was written behind the index's back: the search decides
    // until the index is started again.
    stopbatunits();
  }
  batposslot &slot = batposcache[unr & (BATPOSCACHE - 1)];
  const batsquare *cached = batcell(slot.col, slot.row);
  if (slot.unit == unr && cached && cached->unit == unr) {
    col = slot.col;
    row = slot.row;
    return 1;
  }
  if (!scanbattlefield(unr, &batsquare::unit, col, row)) return 0;
  slot = {unr, static_cast<int16_t>(col), static_cast<int16_t>(row)};
  return 1;
}

bool batunitsindexed() { return batanchorslive; }

// The kept cells of the set bits, read again when a bit changed; how many.
static int32_t setbitcells() {
  if (bitcelln >= 0 && bitcellwidth == batwidth) return bitcelln;
  int32_t n = 0;
  const int32_t words = (batwidth + 63) / 64;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t w = 0; w < words; w++)
      for (uint64_t bits = anchorcols[r][w]; bits != 0; bits &= bits - 1)
        bitcells[n++] = (w * 64 + std::countr_zero(bits)) * BATROWS + r;
  bitcelln = n;
  bitcellwidth = batwidth;
  return n;
}

int32_t batunitcells(int32_t *cells) {
  int32_t n = 0;
  if (!batrowslive) {
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++)
        if (battlefield[c * BATROWS + r].unit >= 0) cells[n++] = c * BATROWS + r;
    return n;
  }
  // A cell emptied behind the index's back keeps its bit; it is passed over.
  const int32_t bitn = setbitcells();
  for (int32_t i = 0; i < bitn; i++) {
    const int32_t at = bitcells[i];
    cells[n] = at;
    n += battlefield[at].unit >= 0 ? 1 : 0;
  }
  return n;
}

uint32_t searchbatunitrows(int32_t col) {
  if (col < 0 || col >= batwidth) return 0;
  if (batrowslive) return batanchorrows[col];
  uint32_t m = 0;
  for (int32_t r = 0; r < BATROWS; r++)
    if (battlefield[col * BATROWS + r].unit >= 0) m |= 1u << r;
  return m;
}

uint32_t batcoverablerows(int32_t col) {
  uint32_t m = 0;
  const int32_t c0 = std::max(0, col - (MAXBATFOOTPRINT - 1)), c1 = std::min(col, batwidth - 1);
  if (batrowslive)
    for (int32_t c = c0; c <= c1; c++) m |= batanchorrows[c];
  else
    for (int32_t c = c0; c <= c1; c++) m |= searchbatunitrows(c);
  uint32_t reach = m;
  for (int32_t d = 1; d < MAXBATFOOTPRINT; d++) reach |= m << d;
  return reach & BATALLROWS;
}

bool batunitsagree() {
  // The cover against the search of the grid itself, the index left aside.
  if (batcoverlive) {
    const bool rows = batrowslive, owners = batownersfiled();
    batrowslive = false;
    bool same = true;
    for (int32_t r = 0; r < BATROWS && same; r++)
      for (int32_t c = 0; c < batwidth && same; c++) {
        const int32_t u = batcover[r * MAXBATWIDTH + c];
        same = u == searchbatunit(c, r) && (batcoverrowbits[r][c / 64] >> (c % 64) & 1) == (u >= 0 ? 1u : 0u);
        // While owners are followed, every covered cell is filed under its
        // unit's owner, and under it alone.
        for (int32_t k = 0; k <= BATNOSLOT && same && owners; k++) {
          const bool filed = (batownercoverrowbits[k][r][c / 64] >> (c % 64) & 1) != 0;
          same = filed == (u >= 0 && k == ownerslot(u)) && (!filed || (batcoverslotsmet >> k & 1));
        }
      }
    batrowslive = rows;
    if (!same) return false;
  }
  // And so the kept answers of getbatterr.
  if (batterrkeeping)
    for (int32_t at = 0; at < batwidth * BATROWS; at++)
      for (int32_t way = 0; way < 2; way++)
        if (batterrkept[at].stamp[way] == batterrstamp &&
            batterrkept[at].piece[way] != searchbatterr(at / BATROWS, at % BATROWS, way))
          return false;
  // The first cell in row order of every unit, as the search finds it, in
  // the piece layer while its index answers, then in the unit layer.
  static int32_t first[MAXUNITS];
  if (piecestamp == batterrstamp && batterrkeeping) {
    firstcellsof(&batsquare::terr, first);
    if (!std::equal(first, first + MAXUNITS, pieceat)) return false;
  }
  if (!batanchorslive) return true;
  firstcellsof(&batsquare::unit, first);
  if (!std::equal(first, first + MAXUNITS, batanchorat)) return false;
  for (int32_t c = 0; c < batwidth; c++) {
    uint32_t m = 0;
    for (int32_t r = 0; r < BATROWS; r++)
      if (battlefield[c * BATROWS + r].unit >= 0) m |= 1u << r;
    if (batrowslive && batanchorrows[c] != m) return false;
    // Every anchor filed under its unit's owner, and under it alone.
    if (batrowslive) {
      uint32_t filed[BATNOSLOT + 1] = {};
      for (uint32_t rows = m; rows != 0; rows &= rows - 1) {
        const int32_t r = std::countr_zero(rows), k = ownerslot(battlefield[c * BATROWS + r].unit);
        filed[k] |= 1u << r;
        if (!(batownersmet >> k & 1)) return false;
      }
      for (int32_t k = 0; k <= BATNOSLOT; k++)
        if (batownerrows[k][c] != filed[k]) return false;
    }
    for (int32_t r = 0; r < BATROWS; r++)
      if (batrowslive && ((anchorcols[r][c / 64] >> (c % 64) & 1) != 0) != ((m >> r & 1) != 0)) return false;
  }
  return true;
}

// The cell each unit was last found at in the terrain layer, a cell
// number one up (0 none). An answer is taken only while its cell still
// holds the unit; a unit stands in one cell of the grid at most.
static int32_t terrfound[MAXUNITS];

int32_t searchbatsquare(int32_t unr, int32_t &col, int32_t &row) {
  if (findbatunit(unr, col, row)) return 1;
  if (unr >= 0 && unr < MAXUNITS) {
    const int32_t at = terrfound[unr] - 1;
    if (at >= 0 && at < batwidth * BATROWS && battlefield[at].terr == unr) {
      col = at / BATROWS;
      row = at % BATROWS;
      return 1;
    }
  }
  if (unr >= 0 && unr < MAXUNITS && piecesindexed()) {
    const int32_t at = pieceat[unr];
    if (at >= 0) {
      col = at / BATROWS;
      row = at % BATROWS;
      terrfound[unr] = at + 1;
      return 1;
    }
    col = row = -1;
    return 0;
  }
  if (unr >= 0 && scanbattlefield(unr, &batsquare::terr, col, row)) {
    if (unr < MAXUNITS) terrfound[unr] = col * BATROWS + row + 1;
    return 1;
  }
  col = row = -1;
  return 0;
}

bool openwater(int32_t col, int32_t row) {
  const batsquare *s = batcell(col, row);
  if (!s || s->ground < BGR_WATER || s->ground > BGR_RIVER) return false;
  const int32_t t = getbatterr(col, row, 0);
  if (t < 0 || unittab[t].hp <= 0) return true;
  return heldability(t, FX_WATERPLANT) > 0;
}

// The remembered template values, by template and ability id; a slot
// another pair took is asked again. Each hold starts afresh.
constexpr int32_t HELDSLOTS = 4096;  // a power of two
struct heldslot {
  int32_t mnr, id, value;
  uint32_t hold;  // the hold that asked it, 0 none
};
static heldslot heldslots[HELDSLOTS];
static int32_t holddepth = 0;
static uint32_t holdnumber = 0;

void holdmonabilities() {
  if (holddepth++ > 0) return;
  if (++holdnumber == 0) {
    for (heldslot &h : heldslots) h.hold = 0;
    holdnumber = 1;
  }
}

void releasemonabilities() {
  if (holddepth > 0) holddepth--;
}

int32_t heldability(int32_t u, int32_t id) {
  if (holddepth == 0 || id <= 0 || u < 0 || u > unitlast) return unitability(u, id, FXSUM, nullptr, 0, nullptr);
  const unit &s = unittab[u];
  if (s.mnr < 0 || s.mnr >= MAXMONSTERS) return 0;
  // Items and blessings add to the template's value: such units are asked in full.
  for (const int16_t item : s.items)
    if (item != -1) return unitability(u, id, FXSUM, nullptr, 0, nullptr);
  if (s.owner >= 0 && getblessfx(s.owner, id) != 0) return unitability(u, id, FXSUM, nullptr, 0, nullptr);
  heldslot &h = heldslots[(static_cast<uint32_t>(s.mnr) * 61u + static_cast<uint32_t>(id)) & (HELDSLOTS - 1)];
  if (h.hold != holdnumber || h.mnr != s.mnr || h.id != id) h = {s.mnr, id, monability(s.mnr, id), holdnumber};
  return h.value + getextraability(u, id);
}

// A footprint on the grid: its anchor and size.
struct batrect {
  int32_t col, row, w, h;
};

// Asked for both units of every distance, so it is kept inline.
[[gnu::always_inline]] static inline bool unitrect(int32_t unr, batrect &r) {
  if (!findbatsquare(unr, r.col, r.row)) return false;
  const batfootslot f = footprint(unr);
  r.w = f.w;
  r.h = f.h;
  return true;
}

// The smallest squared distance between two footprints, pairs taken over
// a's rows, a's columns, b's rows and b's columns; cheb gets the larger
// axis distance of the first pair that reached it. Cell by cell, for
// footprints without cells.
[[gnu::noinline]] static int32_t rectdistcells(const batrect &a, const batrect &b, int32_t *cheb) {
  int32_t best = -1, bestcheb = 9999;
  for (int32_t ar = a.row; ar < a.row + a.h; ar++)
    for (int32_t ac = a.col; ac < a.col + a.w; ac++)
      for (int32_t br = b.row; br < b.row + b.h; br++)
        for (int32_t bc = b.col; bc < b.col + b.w; bc++) {
          const int32_t dc = abs(ac - bc), dr = abs(ar - br);
          const int32_t d = dc * dc + dr * dr;
          if (best < 0 || d < best) {
            best = d;
            bestcheb = std::max(dc, dr);
          }
        }
  if (cheb) *cheb = bestcheb;
  return best;
}

// The same for every footprint. The nearest pairs are those the gaps
// between the columns and between the rows separate, so the sum of the
// squared gaps is the distance and the larger gap the axis distance of each
// of them.
[[gnu::always_inline]] static inline int32_t rectdist(const batrect &a, const batrect &b, int32_t *cheb) {
  if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return rectdistcells(a, b, cheb);
  const int32_t gc = std::max({0, b.col - (a.col + a.w - 1), a.col - (b.col + b.w - 1)});
  const int32_t gr = std::max({0, b.row - (a.row + a.h - 1), a.row - (b.row + b.h - 1)});
  if (cheb) *cheb = std::max(gc, gr);
  return gc * gc + gr * gr;
}

// For a unit the index does not hold or whose footprint has not been
// measured for its template.
int32_t searchbatunitrect(int32_t unr, int32_t &col, int32_t &row, int32_t &w, int32_t &h) {
  batrect r;
  if (!unitrect(unr, r)) {
    col = row = -1;
    w = h = 0;
    return 0;
  }
  col = r.col;
  row = r.row;
  w = r.w;
  h = r.h;
  return 1;
}

int32_t batdist(int32_t a, int32_t b, int32_t *cheb) {
  batrect ra, rb;
  if (!unitrect(a, ra) || !unitrect(b, rb)) {
    if (cheb) *cheb = 9999;
    return -1;
  }
  return rectdist(ra, rb, cheb);
}

// Can two anchors reach each other across the siege wall: always outside a
// siege and from a battlement; otherwise unless they stand on opposite
// sides of the middle column.
static int32_t wallside(int32_t cola, int32_t rowa, int32_t colb, int32_t rowb) {
  if (batsiege != 1) return 1;
  if ((batcell(cola, rowa)->flags | batcell(colb, rowb)->flags) & BSQ_COVER) return 1;
  const int32_t h = batwidth / 2;
  if ((cola < h && colb > h) || (cola > h && colb < h)) return 0;
  return 1;
}

int32_t samewallside(int32_t a, int32_t b) {
  int32_t ca, ra, cb, rb;
  if (!findbatsquare(a, ca, ra) || !findbatsquare(b, cb, rb)) return 0;
  return wallside(ca, ra, cb, rb);
}

// Visits the anchor cells of the box from (c0, r0) to (c1, r1), cut to the
// grid, in the order batunitcells gives them: row by row, by column within
// a row; visit receives the cell (c * BATROWS + r), its column and its row.
template <typename F>
static void eachanchorin(int32_t c0, int32_t r0, int32_t c1, int32_t r1, F visit) {
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min(c1, batwidth - 1);
  r1 = std::min(r1, BATROWS - 1);
  if (c0 > c1 || r0 > r1) return;
  if (!batrowslive) {
    for (int32_t r = r0; r <= r1; r++)
      for (int32_t c = c0; c <= c1; c++)
        if (battlefield[c * BATROWS + r].unit >= 0) visit(c * BATROWS + r, c, r);
    return;
  }
  const int32_t w0 = c0 / 64, w1 = c1 / 64;
  const uint64_t first = ~uint64_t{0} << (c0 % 64);
  const uint64_t last = ~uint64_t{0} >> (63 - c1 % 64);
  for (int32_t r = r0; r <= r1; r++)
    for (int32_t w = w0; w <= w1; w++) {
      uint64_t bits = anchorcols[r][w];
      if (w == w0) bits &= first;
      if (w == w1) bits &= last;
      for (; bits != 0; bits &= bits - 1) {
        const int32_t c = w * 64 + std::countr_zero(bits);
        const int32_t at = c * BATROWS + r;
        if (battlefield[at].unit >= 0) visit(at, c, r);
      }
    }
}

static int32_t ownerof(int32_t unr) { return unr >= 0 && unr < MAXUNITS ? unittab[unr].owner : -1; }

int32_t randomnearunit(int32_t u, int32_t range, int32_t mode, int32_t filter, uint64_t flags) {
  const int32_t owner = ownerof(u);
  // The search starts from u's footprint, or from the middle of the field
  // for nobody, for a search reaching everywhere and for a burrowed unit.
  batrect origin = {batwidth / 2, BATROWS / 2, 1, 1};
  bool hasorigin = true;
  if (u != RANDOMNEARNOBODY && range != NEARANYRANGE && !(u >= 0 && u < MAXUNITS && unittab[u].x == BURROWED1))
    hasorigin = unitrect(u, origin);
  auto eligible = [&](int32_t c) {
    if (c == u || unittab[c].hp < 0) return false;
    if (filter > 0 && (unittab[c].owner == owner || sameteam(unittab[c].owner, owner))) return false;
    return !(filter == 2 && (unittab[c].flags & UST_TEMPORARY));
  };
  // The enemies' rearmost column: the lowest one when u stands with the
  // defenders, else the highest.
  int32_t rearcol = -1;
  int32_t candidates[MAXRANDOMNEAR];
  int32_t n = 0;
  // The anchors come in row order, the order the candidates are drawn from.
  const auto consider = [&](int32_t at, int32_t c, int32_t r) __attribute__((always_inline)) {
    if (n >= MAXRANDOMNEAR) return;
    const int32_t v = battlefield[at].unit;
    if (v >= MAXUNITS || !eligible(v)) return;
    if (mode == NEARREARCOLUMN) {
      if (c != rearcol) return;
    } else if (range < NEARANYRANGE) {
      // Out of an origin off the grid every distance passes and no wall
      // side does.
      const batfootslot f = footprint(v);
      const batrect target = {c, r, f.w, f.h};
      if (hasorigin && rectdist(origin, target, nullptr) > range + range * range) return;
      if (!(flags & bit(33)) && (!hasorigin || !wallside(origin.col, origin.row, c, r))) return;
    }
    candidates[n++] = v;
  };
  if (mode != NEARREARCOLUMN && range >= 0 && range < NEARANYRANGE && hasorigin) {
    // A footprint within the range lies at most range cells off the
    // origin's on either axis (range squared is the largest square not
    // above range + range * range), so only the anchors of that box, widened
    // by the widest footprint, can pass; they are weighed as the box is read.
    const int32_t spread = range + MAXBATFOOTPRINT - 1;
    eachanchorin(origin.col - spread, origin.row - spread, origin.col + origin.w - 1 + range,
                 origin.row + origin.h - 1 + range, consider);
  } else {
    static int32_t anchors[MAXBATWIDTH * BATROWS];
    const int32_t anchorn = batunitcells(anchors);
    if (mode == NEARREARCOLUMN) {
      const bool defending = owner >= 0 && sameteam(owner, batdef);
      for (int32_t i = 0; i < anchorn; i++) {
        const int32_t c = anchors[i] / BATROWS;
        const int32_t v = battlefield[anchors[i]].unit;
        if (v == u || v >= MAXUNITS || unittab[v].hp < 0 || sameteam(unittab[v].owner, owner)) continue;
        if (rearcol < 0 || (defending ? c < rearcol : c > rearcol)) rearcol = c;
      }
    }
    for (int32_t i = 0; i < anchorn && n < MAXRANDOMNEAR; i++)
      consider(anchors[i], anchors[i] / BATROWS, anchors[i] % BATROWS);
  }
  if (n == 0) return -1;
  return candidates[rnd(n)];
}

int32_t unitfitsat(int32_t u, int32_t col, int32_t row) {
  const int32_t w = unitwidth(u), h = unitheight(u);
  if (!batcell(col, row) || row + h > BATROWS || col + w > batwidth) return 0;
  for (int32_t r = row; r < row + h; r++)
    for (int32_t c = col; c < col + w; c++) {
      const int32_t v = getbatunit(c, r);
      if (v >= 0 && v != u) return 0;
      if (v < 0) {
        const int32_t t = getbatterr(c, r, 0);
        if (t >= 0 && t != u) return 0;
      }
    }
  return 1;
}

void checkbattleground() {
  // The check that last saw each unit; each check takes the next number,
  // so that nothing is cleared between checks.
  static uint32_t seenin[MAXUNITS];
  static uint32_t check = 0;
  if (++check == 0) {
    memset(seenin, 0, sizeof seenin);
    check = 1;
  }
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      const batsquare &s = battlefield[c * BATROWS + r];
      // The sign survives the and only in a cell with neither.
      if ((s.unit & s.terr) < 0) continue;
      if (s.unit >= 0) {
        if (s.unit >= MAXUNITS) fatalexit("bad unr on battleground");
        if (seenin[s.unit] == check) {
          dumpunit(s.unit);
          fatalexitf("duplicate unit on battleground (unr %d)", s.unit);
        }
        seenin[s.unit] = check;
        // A unit the index does not know where it stands was put there
        // behind its back: the search decides from here on.
        if (batanchorslive && batanchorat[s.unit] != c * BATROWS + r) stopbatunits();
      }
      if (s.terr >= 0) {
        if (s.terr >= MAXUNITS) fatalexit("bad tunr on battleground");
        if (seenin[s.terr] == check) {
          dumpunit(s.terr);
          fatalexitf("duplicate tunit on battleground (unr %d)", s.terr);
        }
        seenin[s.terr] = check;
      }
    }
}

static void addtobattlelist(int32_t unr, int32_t key) {
  if (battlelast + 1 >= MAXBATTLELIST) fatalexit("cbl");
  battlelast++;
  battlelist[battlelast] = unr;
  battlekeys[battlelast] = key;
}

// Does the battle list take this unit for the player: everyone for a
// negative player, nobody for one above 31, else the player's side.
static bool listsfor(int32_t player, int32_t unr) {
  if (player < 0) return true;
  if (player >= MAXPLAYERS || unr >= MAXUNITS) return false;
  // A player slot is on its own side.
  const int32_t owner = unittab[unr].owner;
  return owner == player || sameteam(owner, player);
}

// Lists the units anchored in the column, top row first, that the list
// takes for the player, each keyed by the column.
static void listcolumn(int32_t player, int32_t c) {
  for (uint32_t rows = batunitrows(c); rows != 0; rows &= rows - 1) {
    const int32_t u = battlefield[c * BATROWS + std::countr_zero(rows)].unit;
    if (u >= 0 && listsfor(player, u)) addtobattlelist(u, c);
  }
}

// Moves the burrowed units listed after the first ones (keyed by their x)
// to the front when up, else keeps them at the back, either way the key
// order asks for first, equal keys keeping their order.
static void placeburrowed(int32_t first, bool up) {
  const int32_t n = battlelast + 1, count = n - first;
  if (count <= 0) return;
  static int32_t units[MAXBATTLELIST], keys[MAXBATTLELIST];
  int32_t k = 0;
  for (const int32_t x : {up ? BURROWED1 : BURROWED2, up ? BURROWED2 : BURROWED1})
    for (int32_t i = first; i < n; i++)
      if (battlekeys[i] == x) {
        units[k] = battlelist[i];
        keys[k++] = x;
      }
  const int32_t to = up ? 0 : first;
  if (up) {
    std::copy_backward(battlelist, battlelist + first, battlelist + n);
    std::copy_backward(battlekeys, battlekeys + first, battlekeys + n);
  }
  std::copy(units, units + count, battlelist + to);
  std::copy(keys, keys + count, battlekeys + to);
}

static bool burrowedx(int32_t x) {
  static_assert(BURROWED2 == BURROWED1 + 1);
  return static_cast<uint32_t>(x) - static_cast<uint32_t>(BURROWED1) <= 1u;
}

// Nearly no unit has burrowed, so the units are tried eight at a time: x
// less BURROWED1, taken unsigned, is below 2 for a burrowed unit only, and
// the least of the eight tells whether any of them is.
static int32_t walkburrowed(int32_t u, int32_t last) {
  const auto fromburrowed = [](int32_t x) { return static_cast<uint32_t>(x) - static_cast<uint32_t>(BURROWED1); };
  for (; u + 7 <= last; u += 8) {
    const unit *t = &unittab[u];
    const uint32_t a = std::min(fromburrowed(t[0].x), fromburrowed(t[1].x));
    const uint32_t b = std::min(fromburrowed(t[2].x), fromburrowed(t[3].x));
    const uint32_t c = std::min(fromburrowed(t[4].x), fromburrowed(t[5].x));
    const uint32_t d = std::min(fromburrowed(t[6].x), fromburrowed(t[7].x));
    if (std::min(std::min(a, b), std::min(c, d)) <= 1) break;
  }
  for (; u <= last; u++)
    if (burrowedx(unittab[u].x)) return u;
  return last + 1;
}

bool burrowlistaudit = false;
int32_t burrowlistchecks = 0, burrowlistmisses = 0;

namespace {
// The units that had burrowed when the list was built, and those noted
// since, in rising order; a unit may no longer be under: the answer reads
// each one's record.
fightlist burrowscope;
int32_t burrowlist[MAXUNITS];
int32_t burrowcount = 0;

void buildburrowlist() {
  burrowcount = 0;
  for (int32_t u = walkburrowed(0, unitlast); u <= unitlast; u = walkburrowed(u + 1, unitlast))
    burrowlist[burrowcount++] = u;
  burrowscope.built = true;
}

// nextburrowed from the list.
int32_t listedburrowed(int32_t u, int32_t last) {
  for (const int32_t *p = std::lower_bound(burrowlist, burrowlist + burrowcount, u); p < burrowlist + burrowcount;
       p++) {
    if (*p > last) break;
    if (burrowedx(unittab[*p].x)) return *p;
  }
  return last + 1;
}
}  // namespace

void openburrowlist() { burrowscope.open(); }

void closeburrowlist() { burrowscope.close(); }

void noteburrowed(int32_t unr) {
  if (!burrowscope.built || unr < 0 || unr >= MAXUNITS) return;
  int32_t *at = std::lower_bound(burrowlist, burrowlist + burrowcount, unr);
  if (at < burrowlist + burrowcount && *at == unr) return;
  // A full list is built anew by the next asking.
  if (burrowcount >= MAXUNITS) {
    burrowscope.built = false;
    return;
  }
  std::copy_backward(at, burrowlist + burrowcount, burrowlist + burrowcount + 1);
  *at = unr;
  burrowcount++;
}

int32_t nextburrowed(int32_t u, int32_t last) {
  if (!burrowscope.isopen()) return walkburrowed(u, last);
  if (!burrowscope.built) buildburrowlist();
  const int32_t found = listedburrowed(u, last);
  if (burrowlistaudit) {
    burrowlistchecks++;
    if (found != walkburrowed(u, last)) burrowlistmisses++;
  }
  return found;
}

void cbl(int32_t player, int32_t order) {
  battlelast = -1;
  // Sorted by column, the list is the grid read column by column, each
  // column top row first: so a sort keeping equal keys in row order leaves
  // it. Upward from the left, else from the right.
  const bool bycolumn = player != -2 && order >= 2 && order <= 4;
  if (bycolumn) {
    if (order == 2)
      for (int32_t c = 0; c < batwidth; c++) listcolumn(player, c);
    else
      for (int32_t c = batwidth - 1; c >= 0; c--) listcolumn(player, c);
  } else if (player == -2) {
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++) {
        const batsquare &s = battlefield[c * BATROWS + r];
        // Most cells hold neither: the sign survives the and only there.
        if ((s.unit & s.terr) < 0) continue;
        if (s.unit >= 0) addtobattlelist(s.unit, c);
        if (s.terr >= 0) addtobattlelist(s.terr, c);
      }
  } else {
    static int32_t anchors[MAXBATWIDTH * BATROWS];
    const int32_t n = batrowslive ? setbitcells() : batunitcells(anchors);
    const int32_t *cells = batrowslive ? bitcells : anchors;
    for (int32_t i = 0; i < n; i++) {
      const int32_t u = battlefield[cells[i]].unit;
      if (u >= 0 && listsfor(player, u)) addtobattlelist(u, cells[i] / BATROWS);
    }
  }
  // Units that burrowed fight on from under the ground.
  const int32_t listed = battlelast;
  const int32_t last = unitlast;
  for (int32_t u = nextburrowed(0, last); u <= last; u = nextburrowed(u + 1, last)) {
    if (!listsfor(player, u)) continue;
    bool already = false;
    for (int32_t i = 0; i <= listed && !already; i++) already = battlelist[i] == u;
    if (!already) addtobattlelist(u, unittab[u].x);
  }
  const int32_t n = battlelast + 1;
  if (bycolumn) {
    // Their keys lie below every column.
    placeburrowed(listed + 1, order == 2);
  } else if (order == 1) {
    for (int32_t k = 0; k < n; k++) std::swap(battlelist[k], battlelist[rnd(n)]);
  } else if (order >= 2 && order <= 4) {
    // Entries move with their keys, equal keys keeping their order.
    struct entry {
      int32_t unr, key;
    };
    static entry entries[MAXBATTLELIST];
    for (int32_t i = 0; i < n; i++) entries[i] = {battlelist[i], battlekeys[i]};
    if (order == 2)
      std::stable_sort(entries, entries + n, [](const entry &a, const entry &b) { return a.key < b.key; });
    else
      std::stable_sort(entries, entries + n, [](const entry &a, const entry &b) { return a.key > b.key; });
    for (int32_t i = 0; i < n; i++) {
      battlelist[i] = entries[i].unr;
      battlekeys[i] = entries[i].key;
    }
  }
}
