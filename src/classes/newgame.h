// New-game set-up of a random main world: the world parameters of the
// chosen society, the world itself and the final form of its squares.
#pragma once
#include <cstdint>

constexpr int32_t NEWGAME_MAINONLY = 1;  // the caller makes the further planes

// The chances of settlements and sites for a society preset: the baseline,
// changed by the society.
void setworldparams(int32_t society);
// Generates the random main world of width x height squares for gamesociety
// and, unless flag is NEWGAME_MAINONLY, the further planes; -1 for a size
// that cannot hold the world with its rings of Deep Sea and Void. Fatal
// "ss: bad socnr" for a society above 11.
int32_t newgame(int32_t width, int32_t height, int32_t flag);
