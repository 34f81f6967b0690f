// The defenders of a fortification on their posts and in their courtyard,
// ranged defenders on battlements elsewhere, and the besiegers' siege
// weapons on a line beyond the reach of the walls.
#include <algorithm>
#include <iterator>
#include <vector>

#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "battle/deployment.h"
#include "battle/deployside.h"
#include "battle/freecells.h"
#include "battle/weapon.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/names.h"
#include "units/unitstore.h"

static constexpr int32_t FX_DEPLOYOUTSIDE = fxid("deployoutside");
static constexpr int32_t FX_MIRRORAMMO = fxid("mirrorammo");
static constexpr int32_t BATTLEMENTRANGE = 4;  // the least range that earns a place on a battlement
static constexpr int32_t CATAPULTCELLS = 4;    // the footprint of an engine on a catapult place
static constexpr int32_t TOWERMELEECELLS = 8;  // the largest front-rank unit a tower courtyard takes

static int32_t ability(int32_t u, int32_t id) { return heldability(u, id); }

static void logplaced(const deploycand &c, int32_t col, int32_t row, const char *what) {
  if (debuglevel >= 1) logdebug1("  setup %s at %d,%d (%s)\n", unitname(c.unr), col, row, what);
}

void deploybattlements(deployside &d) {
  const int32_t h = batwidth / 2;
  std::vector<uint8_t> archer(d.n);
  for (int32_t i = 0; i < d.n; i++) {
    const int32_t u = d.c[i].unr;
    archer[i] = !d.c[i].placed && unitsquares(u) == 1 && hasrangeatleast(u, BATTLEMENTRANGE, 0);
  }
  // The best places go to those who pass every test; then the rest.
  for (int32_t skiptest = 0; skiptest <= 1; skiptest++)
    for (int32_t rank : {0, -1})
      for (int32_t i = 0; i < d.n; i++) {
        deploycand &c = d.c[i];
        if (c.placed || !archer[i] || c.rank != rank) continue;
        int32_t col, row;
        bestdeploy(c.unr, h, DEPLOYMIDROW, BSQ_COVER, col, row, skiptest);
        if (col < 0) continue;
        logplaced(c, col, row, "battlement");
        deployunit(d, i, col, row, -1);
      }
}

// Each unplaced candidate that wants it onto the best cell carrying the
// flags near the ideal one; a log text of null logs nothing.
template <typename F>
static void onposts(deployside &d, F wants, uint32_t flags, int32_t idealcol, int32_t skiptest, const char *what) {
  for (int32_t i = 0; i < d.n; i++) {
    deploycand &c = d.c[i];
    if (c.placed || !wants(c)) continue;
    int32_t col, row;
    bestdeploy(c.unr, idealcol, DEPLOYMIDROW, flags, col, row, skiptest);
    if (col < 0) continue;
    if (what) logplaced(c, col, row, what);
    deployunit(d, i, col, row, -1);
  }
}

// The first of the rows in the column where the candidate may stand.
static int32_t freerow(const deploycand &c, int32_t col, const int32_t *rows, int32_t count, bool tested) {
  // Rows another unit covers are passed over: the candidate is not on the grid.
  const uint32_t covered = coveredrows(col);
  for (int32_t k = 0; k < count; k++)
    if (!(covered & (1u << rows[k])) && standsempty(c.unr, col, rows[k]) &&
        (!tested || deployhere(c.unr, col, rows[k], 1)))
      return rows[k];
  return -1;
}

// The courtyard: front-rank fighters behind the gate, then the middle rank,
// sea creatures on the water and the rest column by column. Tested, false
// when the rest ran out of columns; untested, the rest that finds no room
// stays off the field.
static bool courtyard(deployside &d, bool tested) {
  const int32_t h = batwidth / 2;
  const int32_t lastcol = std::min(h + 7, batwidth - 1);
  for (int32_t rank : {1, 0})
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != rank) continue;
      if (rank == 1 && battower && unitsquares(c.unr) > TOWERMELEECELLS) continue;
      const int32_t rows = rank == 1 ? POSTROWS : MIDDLEROWS;
      for (int32_t col = h; col <= lastcol; col++) {
        const int32_t row = freerow(c, col, middlerows, rows, tested);
        if (row < 0) continue;
        logplaced(c, col, row, rank == 1 ? "ccm" : "fcr");
        deployunit(d, i, col, row, -1);
        break;
      }
    }

  int32_t shipcol = h + 2;
  for (int32_t i = 0; i < d.n; i++) {
    deploycand &c = d.c[i];
    if (c.placed || ability(c.unr, FX_SHIP) <= 0 || !(gmt(c.unr) & MV_NOLAND)) continue;
    for (; shipcol < batwidth - 3; shipcol++) {
      int32_t row = -1;
      for (int32_t r : middlerows)
        if (standsempty(c.unr, shipcol, r) && oniceorwater(c.unr, shipcol, r)) {
          row = r;
          break;
        }
      if (row < 0) continue;
      logplaced(c, shipcol, row, "ship");
      deployunit(d, i, shipcol, row, -1);
      break;
    }
  }

  for (int32_t rank : {1, 0, -1}) {
    int32_t col = h;
    bool afterslow = false;
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != rank) continue;
      // Mobile units do not queue behind the engines.
      if (!c.slow && afterslow) col = h + 1;
      for (;;) {
        if (col < 2 || col >= batwidth - 3) {
          if (tested) return false;
          // Without the test too the courtyard holds no more of the army:
          // the unit stays off the field, out of this battle, and the next
          // one looks again from the middle.
          if (debuglevel >= 1) logdebug1("  setup %s found no room\n", unitname(c.unr));
          col = h;
          break;
        }
        const int32_t row = freerow(c, col, middlerows, MIDDLEROWS, tested);
        if (row >= 0) {
          logplaced(c, col, row, "rest");
          deployunit(d, i, col, row, -1);
          afterslow = c.slow;
          break;
        }
        col++;
      }
    }
  }
  return true;
}

void deploysiegedefence(deployside &d) {
  const int32_t h = batwidth / 2;
  const int32_t postcol = h - 5;

  // Sallying troops stand before the wall, above and below the gate by turns.
  const int32_t outcol = h - 3;
  int32_t outside = 0;
  for (int32_t i = 0; i < d.n; i++) {
    deploycand &c = d.c[i];
    if (c.placed || ability(c.unr, FX_DEPLOYOUTSIDE) <= 0) continue;
    const int32_t aim = outside++ % 2 == 0 ? 15 : 5 - c.height;
    int32_t col, row;
    bestdeploy(c.unr, outcol, aim, 0, col, row, 0);
    if (col < outcol - 1 || col > outcol) {
      col = outcol;
      row = deployrow(c.unr, outcol, BATROWS);
    }
    if (row < 0) continue;
    logplaced(c, outcol, DEPLOYMIDROW, "outside");
    deployunit(d, i, col, row, -1);
  }

  // The posts of the map: guards, the gateway, effigies and catapults.
  onposts(d, [](const deploycand &c) { return c.rank == 1; }, BSQ_GUARD, postcol, 0, nullptr);
  onposts(d, [](const deploycand &c) { return c.rank == 1; }, BSQ_GATEWAY, postcol, 0, "behind gates");
  onposts(
      d, [](const deploycand &c) { return ability(c.unr, FX_EFFIGY) > 0 || ability(c.unr, FX_MIRRORAMMO) > 0; },
      BSQ_EFFIGY, postcol, 1, "effigy");
  onposts(
      d,
      [](const deploycand &c) {
        const uint64_t move = gmt(c.unr);
        return c.rank <= 0 && unitsquares(c.unr) == CATAPULTCELLS && (move & MV_IMMOBILE) && !(move & MV_NOLAND);
      },
      BSQ_CATAPULT, postcol, 1, "catapults");
  onposts(d, [](const deploycand &c) { return c.rank == -1 && !(gmt(c.unr) & MV_NOLAND); }, BSQ_INNER, postcol, 0,
          "bment mages");

  // Archers on the battlements; in the corkscrew towers spread along them.
  for (int32_t rank : {0, -1})
    for (int32_t i = 0; i < d.n; i++) {
      deploycand &c = d.c[i];
      if (c.placed || c.rank != rank) continue;
      const int32_t ideal = h + (battowers == 1 ? rnd(30) : 0);
      int32_t col, row;
      bestdeploy(c.unr, ideal, DEPLOYMIDROW, BSQ_COVER, col, row, 0);
      if (col < 0) continue;
      if ((gmt(c.unr) & MV_NOLAND) && !openwater(col, row)) continue;
      logplaced(c, col, row, "bment archers");
      deployunit(d, i, col, row, -1);
    }
  if (battower)
    onposts(d, [](const deploycand &c) { return unitsquares(c.unr) == 1; }, BSQ_COVER, h, 0, "bment size1");

  // The courtyard, without the sensibility test once it is full.
  if (!courtyard(d, true)) courtyard(d, false);
}

// The longest reach of the unit's siege weapons, 0 without one.
static int32_t siegerange(int32_t u) {
  int32_t best = 0;
  monattack a;
  for (int32_t slot = 0; slot < MAXMONATTACKS && unitattack(u, slot, a); slot++)
    if (a.kind == SIEGEWEAPONKIND && a.wnr >= 0 && a.wnr < MAXWEAPONS) best = std::max(best, weapontab[a.wnr].range);
  return best;
}

void deploymissileline(deployside &d) {
  const int32_t h = batwidth / 2;
  std::vector<uint8_t> engine(d.n);
  for (int32_t i = 0; i < d.n; i++) {
    const deploycand &c = d.c[i];
    if (c.placed || montab[unittab[c.unr].mnr].rank == 1) continue;
    const int32_t r = siegerange(c.unr);
    engine[i] = r >= 1 && r < SIEGEREACH;
  }
  // A unit without room tries again a column further out in the next pass.
  for (int32_t q = 0; q < 10; q++)
    for (int32_t rank : {0, -1})
      for (int32_t i = 0; i < d.n; i++) {
        deploycand &c = d.c[i];
        if (c.placed || !engine[i] || c.rank != rank) continue;
        const int32_t col = h - 9 - q - c.width;
        // Wide engines keep off the middle rows.
        const int32_t first = c.width == 1 ? 0 : 4;
        int32_t row = -1;
        for (int32_t k = first; k < MIDDLEROWS && row < 0; k++)
          if (standsempty(c.unr, col, middlerows[k]) && deployhere(c.unr, col, middlerows[k], 1))
            row = middlerows[k];
        if (row >= 0) {
          logplaced(c, col, row, "siegeatt");
          deployunit(d, i, col, row, 1);
        } else if (debuglevel >= 1) {
          logdebug1("  setup failed %s at %d,%d (siegeatt) fits %d (%s)\n", unitname(c.unr), col, -1,
                    standsempty(c.unr, col, -1), unitname(getbatunit(col, -1)));
        }
      }
}
