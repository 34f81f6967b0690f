// Free cells: may a unit stand with its footprint on a cell, putting a unit
// there and pushing aside whoever stands in the way, and whether an attack
// of a kind can affect a unit at all. Deployment, units joining a fight,
// target choice and the fight loop's movement ask these again and again.
#pragma once
#include <cstdint>

#include "units/ability.h"
#include "units/unitstore.h"

constexpr int32_t MAXDISPLACED = 16;  // occupants one placement may push aside
constexpr int32_t CROWDSIZE = 9;      // cells from which a unit tramples single immobile ones
constexpr int32_t PROTECTED = 100;    // a resistance that shields from its damage kind

// Modes of canstandat: how much the mover may push aside.
constexpr int32_t STAND_EMPTY = 0;    // nothing, and the anchor cell must be free
constexpr int32_t STAND_ALLIES = 1;   // smaller allies
constexpr int32_t STAND_PUSH = 2;     // allies up to its size, smaller enemies; panicked allies stay
constexpr int32_t STAND_NEW = 3;      // smaller allies, enemies up to its trampling size
constexpr int32_t STAND_DANGER = 4;   // nothing; also no drowning and no burning
constexpr int32_t STAND_PUSH2 = 5;    // as STAND_PUSH, panicked allies too
constexpr int32_t STAND_RETURN = 6;   // smaller units of either side

// 1 when the unit passes obstacles: flying, huge or through walls, or
// ethereal while the walls are not magic.
bool passesobstacles(int32_t u);
// 1 when u (-1: an empty 1 x 1 footprint) may stand anchored at the cell in
// the mode, else 0.
int32_t canstandat(int32_t u, int32_t col, int32_t row, int32_t mode);
// What canstandat in STAND_DANGER mode asks about the mover, gathered once
// for a search that asks about many cells while nothing changes.
struct dangermover {
  int32_t u, w, h;
  bool drowns;  // open water endangers it
  bool burns;   // fire endangers it
  bool passes;  // passesobstacles
  uint32_t barground;  // bit g: ground g endangers it where no living piece stands
};
dangermover dangermoverof(int32_t u);
// canstandat(m.u, col, row, STAND_DANGER) of the gathered mover.
int32_t canstandindanger(const dangermover &m, int32_t col, int32_t row);
// How canstandindanger answers a mover of one cell at a cell a piece covers
// while the cell's ground, rock and obstacle flags, the pieces on the grid
// and their templates stay as they are: only the piece's state may change
// the answer then, and for most cells little of it. ROOMWAY_TEST leaves it
// to the whole test; the others name the piece (into piece) and hold for
// every mover of the kind.
constexpr int8_t ROOMWAY_TEST = 0;
constexpr int8_t ROOMWAY_OPEN = 1;        // room whatever the piece's state
constexpr int8_t ROOMWAY_UNBURNT = 2;     // room unless the piece burns
constexpr int8_t ROOMWAY_OVERFIRE = 3;    // room unless the piece burns or has fallen
int8_t roomway(const dangermover &m, int32_t col, int32_t row, int32_t &piece);
// canstandindanger(m, col, row) through the way roomway gave for the kind
// of m and the cell. A piece that carries items may burn by them, so the
// whole test answers for it.
inline int32_t roombyway(const dangermover &m, int8_t way, int32_t piece, int32_t col, int32_t row) {
  if (way == ROOMWAY_OPEN) return 1;
  if (way != ROOMWAY_TEST && carriesnoitems(piece)) {
    if (unittab[piece].flags & UST_BURNING) return 0;
    return way == ROOMWAY_OVERFIRE && unittab[piece].hp <= 0 ? 0 : 1;
  }
  return canstandindanger(m, col, row);
}
// Puts u (-1: nobody, emptying the cell) on the cell; the units in its
// footprint re-enter the fight nearby. Nothing for a cell off the grid or a
// unit already on it.
void displacehere(int32_t u, int32_t col, int32_t row);
// 1 when an attack of the damage kind and weapon flags cannot affect u.
int32_t itdt(int32_t u, int32_t dmgtype, uint64_t wspec);
