// May a commander move now, may its army enter a square, and what entering a
// square costs. Costs are in thousandths of an action point (mAP); their low
// digits carry small markers that only break ties between ways of equal
// whole action points.
#pragma once
#include <cstdint>

constexpr int32_t MAPPERAP = 1000;      // mAP in one action point
constexpr int32_t MAPREFUSED = 99999;   // the square cannot be entered
constexpr int32_t MAPMARK_WATER = 3;    // water entered by an army that neither swims nor floats
constexpr int32_t MAPMARK_VOID = 4;     // a square of a void terrain

// Special values of terrain.apcost.
constexpr int16_t APCOST_CHEAP = 1;      // one point, or less with a discount
constexpr int16_t APCOST_LABYRINTH = 9;  // always nine points
constexpr int16_t APCOST_WALL = 99;      // a wall: entered only by passing or digging through it

// What pricing a square asks of an army, read once for the many squares of a
// path search, in which nothing moves: the commander, its own unit (-1 none)
// with the unit's owner, square and that square's terrain, the army's move
// type (-1: measured when a square needs it) and whether it stands still.
struct entrant {
  int32_t cnr, unr, owner, ux, uy, from;
  int64_t mt;
  bool stationary;
  bool hadesstride;  // its prices of Hades squares draw for a discount
};

// 1 when the commander may start a move now, else 0 (the reason is logged).
int32_t maystartmove(int32_t cnr);
// maystartmove without the action-point test, for the human turn screen.
int32_t maystartmove2(int32_t cnr);
// maystartmove, and the army has at least one action point left.
int32_t maymove(int32_t cnr);
// May the army enter (x, y) by terrain; mt is the army's move type, or -1 to
// compute it when needed. diagonalonly: walls are tested on diagonal steps
// only (the army digs through them straight ahead).
int32_t canentersq(int32_t cnr, int64_t mt, int32_t x, int32_t y, int32_t diagonalonly);
// canentersq with the army's own move type, tunnelling when a living member
// tunnels; 0 when the square lies on no plane or the commander is invalid.
int32_t armycanenter(int32_t cnr, int32_t x, int32_t y);
// The cost in mAP of entering (x, y) from the commander's square; tunnel is
// 1 or 0 when known whether the army digs, -1 to ask.
int32_t mayentersquare(int32_t cnr, int32_t x, int32_t y, int32_t tunnel);
// The entrant of the commander's army with move type mt (-1 to measure it
// when needed), not stationary.
entrant entrantof(int32_t cnr, int64_t mt);
// mayentersquare for an entrant with its move type known.
int32_t entrycost(const entrant &e, int32_t x, int32_t y, int32_t tunnel);
