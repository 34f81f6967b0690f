// The population of Inferno when a new world is set up: its wild lairs, the
// hosts of its towers and bridges, its sinners, devils and courts. The groups
// themselves are population tables (gamedata/population/inferno.txt); this
// walk hands each square to the table of its terrain.
#pragma once
#include <cstdint>

// What the 5 x 5 block around a square is mostly made of; it decides which
// host, pit and oven a square gets.
constexpr int32_t INFERNOSURR_PLAIN = 0;
constexpr int32_t INFERNOSURR_FIERY = 1;
constexpr int32_t INFERNOSURR_INFERNAL = 2;
constexpr int32_t INFERNOSURR_FROZEN = 3;
constexpr int32_t INFERNOBLOCK = 2;  // squares the block reaches from its centre

// Squares of "Frozen Waste", "Infernal Waste" and "Magma" in the block.
struct infernoblock {
  int32_t frozen, infernal, magma;
};

// Counts the block around (x, y), the square itself included and the squares
// outside the world left out.
infernoblock infernoblockcount(int32_t x, int32_t y);
// INFERNOSURR_*: frozen wins ties with infernal wastes, infernal ties with magma.
int32_t infernosurroundings(int32_t x, int32_t y);
// The table of a terrain in the Inferno walk, -1 none.
int32_t infernotable(int32_t terrain);
// Populates one square of the walk: squares of other owners than the
// independents and Inferno and squares with units are left alone.
void popinfernosquare(int32_t x, int32_t y);
// Populates Inferno once for a new world.
void populateinferno();
