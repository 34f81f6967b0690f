// New-game set-up as far as the world: the settings, the world parameters of
// the chosen society, the world itself and the final form of its squares.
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

// The new-game set-up up to a whole world: the command line's society and
// options, then the map file named there or the random world's settings, and
// the world with all its planes and sites. 1 when the world stands; 0 when
// the player backs out of the settings or the map file cannot be opened; -1
// when the map file is broken (the loader's warning names the file and line)
// or the size refused.
int32_t chooseyourgame();
