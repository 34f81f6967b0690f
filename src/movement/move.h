// Moving a commander and its followers by one step: to a neighbouring
// square, through a portal, into the Void, or from Agartha's underground sea
// up to the main world, with everything the step brings about.
#pragma once
#include <cstdint>

// Results of move.
constexpr int32_t MOVE_DONE = 0;
constexpr int32_t MOVE_BADCOM = -1;      // no such commander or no unit
constexpr int32_t MOVE_SAMESQUARE = -2;  // the target is where the commander stands
constexpr int32_t MOVE_NOAP = -3;        // the army has no action point left
constexpr int32_t MOVE_INSANE = -4;
constexpr int32_t MOVE_MAYNOT = -5;      // maymove refused
constexpr int32_t MOVE_CANNOTENTER = -6; // the army cannot enter the target
constexpr int32_t MOVE_STATIONARY = -7;
constexpr int32_t MOVE_NOPLANE = -8;     // a square on no plane, across planes, or an empty Void
constexpr int32_t MOVE_NOPORTAL = -9;    // a longer step without a usable portal link
constexpr int32_t MOVE_DIAGONALDIG = -10;

constexpr int32_t MOVEMAXAP = 10;        // the most one step is charged

// Moves the commander's army to (x, y); MOVE_DONE or a negative result, in
// which case nothing has changed. Callers announce the move.
int32_t move(int32_t cnr, int32_t x, int32_t y);
