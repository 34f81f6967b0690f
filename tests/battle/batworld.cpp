/*
 * Builds the small battle world the tests start from: SetUp writes the test templates, names the
 * square and the two sides, and ends with an empty field and a fixed seed. The helpers then fill
 * it in two steps, a unit record first and its anchor on the grid second. Units and terrain pieces
 * use separate fields of a cell, so one of each can share it.
 */
#include "batworld.h"

#include <cstdio>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

void batworld::SetUp() {
  unitworld::SetUp();
  for (int32_t w = 1; w <= 3; w++)
    for (int32_t h = 1; h <= 3; h++) {
      char name[32];
      snprintf(name, sizeof name, "Test Body %dx%d", w, h);
      // Sizes of 40, 120 and 160 stand for footprints of one, two and three cells.
      plaintemplate(body(w, h), name, w == 1 ? 40 : w == 2 ? 120 : 160, h == 1 ? 40 : h == 2 ? 120 : 160);
    }
  plaintemplate(WALLPIECE, "Test Wall", 40, 40);
  plaintemplate(WALKPIECE, "Test Parapet", 40, 40);
  plaintemplate(BIGPIECE, "Test Tower", 120, 120);
  plaintemplate(HUGEPIECE, "Test Keep", 160, 160);
  for (int32_t m : {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE}) {
    montab[m].move = MV_IMMOBILE | MV_STATIONARY;
    montab[m].spec = SPEC_INANIMATE;
  }
  montab[WALKPIECE].spec |= SPEC_WALKON;
  giveability(WALLPIECE, FX_WALLPART, 1);
  if (monlast < HUGEPIECE) monlast = HUGEPIECE;
  batx = BATX;
  baty = BATY;
  batatt = 0;
  batdef = 1;
  viewarmyplayer = -1;
  batround = 0;
  infight = 0;
  emptyfield(40);
  seedrnd(4242);
}

void emptyfield(int32_t width) {
  clearbattleground();
  batwidth = width;
  batsiege = 0;
  batmagicwalls = 0;
  wallx = -1;
}

int32_t soldier(int32_t player, int32_t mnr) { return putunit(BATX, BATY, player, mnr); }

int32_t stand(int32_t u, int32_t col, int32_t row) {
  // Only the new cell is written; an anchor the unit had elsewhere stays.
  batcell(col, row)->unit = u;
  return u;
}

int32_t piece(int32_t mnr, int32_t col, int32_t row) {
  const int32_t u = newunit(BATX, BATY, PL_TERRAIN, FOL_BATTLE, mnr);
  batcell(col, row)->terr = u;
  return u;
}

void giveability(int32_t mnr, int32_t id, int32_t value) {
  // The pair goes into the first free slot, without merging equal ids; a full template stays
  // unchanged.
  for (fxpair &p : montab[mnr].fx)
    if (p.id == 0) {
      p = {id, value};
      return;
    }
}
