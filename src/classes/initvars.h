// The game-state reset: every table and word of a game back to the state in
// which no game is loaded, before a new game is set up.
#pragma once
#include <cstdint>

#include "classes/players.h"

// The names the fixed owners of slots 24..31 carry.
extern const char *const specialslotnames[MAXPLAYERS - PL_INDEPENDENTS];

// Resets squares, rituals counted afresh, the map settings, the planes,
// players, units, commanders and the game's counters, and what the last
// game's turns and battles leave in force (the battle field among them), so
// that a new game plays as the first game of the program would. Fatal "no
// ritual end found" when the ritual table has no end record.
void initvars();
