// The open field and the ships' decks: each side forms columns from the
// middle outwards, the front rank first, each unit joining the column of
// the one before it until that column is full.
#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/deployside.h"
#include "battle/freecells.h"
#include "runtime/log.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"

static constexpr int32_t MAXDECKTRIES = 9999;
static constexpr int32_t FIELDEDGE = 3;  // columns at either edge that no column of a side starts in

static bool infield(int32_t col) { return col >= FIELDEDGE && col <= batwidth - 1 - FIELDEDGE; }

// After a rank the next one starts a column further out, and leaves out up
// to two more columns that are taken already.
static int32_t nextrankcolumn(const deployside &d, int32_t cursor) {
  cursor += d.dir;
  for (int32_t k = 0; k < 2 && columnholdsunit(cursor); k++) cursor += d.dir;
  return cursor;
}

void deploydecks(deployside &d) {
  int32_t cursor = d.start;
  for (int32_t rank : {1, 0, -1}) {
    bool placedany = false;
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != rank) continue;
      // Swimmers stay in the water; c.move is the unit's gmt, read when the
      // side was gathered, and units do not change while a side deploys.
      if (c.move & (MV_WATER | MV_FLOAT)) continue;
      for (int32_t tries = 0;; tries++) {
        if (tries > MAXDECKTRIES) fatalexitf("setupship failed (%s) %d", unitname(c.unr), tries);
        if (!infield(cursor)) {
          if (debuglevel >= 1) logdebug1("  setup %s at ship failed\n", unitname(c.unr));
          break;
        }
        const int32_t col = anchorcolumn(d, cursor, c.width);
        if (!batcell(col, 0)) fatalexitf("out of space on ship bg (dx) (xx %d, dir %d)", cursor, d.dir);
        const int32_t row = deployrow(c.unr, col, 999);
        if (row >= 0) {
          if (debuglevel >= 1) logdebug1("  setup %s at %d,%d (ship)\n", unitname(c.unr), col, row);
          deployunit(d, i, col, row, d.facing);
          placedany = true;
          break;
        }
        cursor += d.dir;
      }
    }
    if (placedany || rank == 0) cursor = nextrankcolumn(d, cursor);
  }
}

// The first of the rows around the middle where the unit may stand in the
// column; forced, room to stand is enough. Rows another unit covers are
// passed over: the candidate is not on the grid.
static int32_t fieldrow(const deploycand &c, int32_t col, bool forced) {
  const uint32_t covered = coveredrows(col);
  for (int32_t r : middlerows)
    if (!(covered & (1u << r)) && standsempty(c.unr, col, r) && (forced || deployhere(c.unr, col, r, 1))) return r;
  return -1;
}

void deployfield(deployside &d) {
  int32_t cursor = d.start;
  bool forced = false;
  for (int32_t rank : {1, 0, -1}) {
    if (!infield(cursor)) {
      cursor = d.start + (2 - rank) * d.dir;
      forced = true;
    }
    if (!batcell(cursor, 0)) {
      const char *first = "";
      for (int32_t i = 0; i < d.n && !first[0]; i++)
        if (!d.c[i].placed && d.c[i].rank == rank) first = unitname(d.c[i].unr);
      fatalexitf("out of space on bg1 (xx %d, dir %d) %s", cursor, d.dir, first);
    }
    const int32_t rankstart = cursor;
    bool placedany = false, afterslow = false;
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != rank) continue;
      // Mobile units do not queue behind the engines.
      if (!c.slow && afterslow && !forced) cursor = rankstart;
      bool wrapped = false;
      for (;;) {
        if (!batcell(cursor, 0)) fatalexitf("out of space on bg (xx %d, dir %d) %s", cursor, d.dir, unitname(c.unr));
        const int32_t col = anchorcolumn(d, cursor, c.width);
        if (!batcell(col, 0)) fatalexitf("out of space on bg (dx) (xx %d, dir %d)", cursor, d.dir);
        const int32_t row = fieldrow(c, col, forced);
        if (row >= 0) {
          if (debuglevel >= 1) logdebug1("  setup %s at %d,%d (field)\n", unitname(c.unr), col, row);
          deployunit(d, i, col, row, d.facing);
          placedany = true;
          afterslow = c.slow;
          break;
        }
        if (debuglevel >= 1) logdebug1("  setup %s at %d failed\n", unitname(c.unr), cursor);
        cursor += d.dir;
        if (!infield(cursor)) {
          // A second lap already forced finds no room anywhere: the army is
          // more than its half of the field holds in these columns, and the
          // unit stays off the field, out of this battle, as a unit that
          // joins a full field does. The next one starts a lap of its own.
          if (wrapped && forced) {
            if (debuglevel >= 1) logdebug1("  setup %s found no room\n", unitname(c.unr));
            cursor = d.start;
            break;
          }
          logdebug1("force placement in effect\n");
          cursor = d.start;
          forced = true;
          wrapped = true;
        }
      }
    }
    if (placedany || rank == 0) cursor = nextrankcolumn(d, cursor);
  }
}
