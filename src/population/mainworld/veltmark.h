// Filling the main world, Veltmark, with its independents when a new world is
// made: a walk over plane 0, rows outer and columns inner, that hands every
// free square to the case of its terrain, then wandering groups scattered over
// dry land.
#pragma once
#include <cstdint>

constexpr int32_t WANDERAREA = 500;  // squares of plane 0 per wandering group
constexpr int32_t WANDERROWS = 39;   // rows of the wandering groups' table
constexpr int32_t WANDERCOLD = 37;   // the row that needs a cold square
constexpr int32_t WANDERHOT = 38;    // the row that needs a hot square
constexpr int16_t HOTTEMP = 50;      // base temperature from which a square is hot

// Populates plane 0 once for a new world.
void populateveltmark();
// The walk's handling of one square: skipped when the start flag is on, when
// a player or fixed slot other than the independents owns it, when units
// stand there (or a battle is pending), or when its terrain has no case.
void popveltmarksquare(int32_t x, int32_t y);
// The wandering groups of plane 0's area: one per WANDERAREA squares.
void popwanderers();
