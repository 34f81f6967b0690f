// The Game Over screen: who views the end of the game, the text that names
// the winner and the victory tune of his class. The drawn page ("View Score
// Graphs", "Reveal Map", "Exit") and its map window belong to the GUI, which
// installs them through gameoverpagehook.
#pragma once
#include <cstdint>

#include "classes/classdata.h"

constexpr int32_t GAMEOVERTEXT_SIZE = 500;
constexpr int32_t TUNE_DEFEAT = 161;          // everyone defeated, an unknown winner, a team of the non-players
constexpr int32_t CLASSFX_VICTORYTUNE = classfxkey("classtune");

// The page with its map window, shown until the player chooses Exit; the
// GUI installs it. Without it (text-only and automatic mode) the screen
// returns at once.
extern void (*gameoverpagehook)(int32_t winner, int32_t viewer, const char *text, int32_t tune);

// The slot that views the end: the first human of slots 0..23, else the
// first on his last turn, else the first computer player, else slot 0.
int32_t gameoverviewer();
// The victory tune of a class, -1 none.
int32_t classtune(int32_t cl);
// The text of the screen for a findwinner result, and its tune.
void gameovertext(int32_t winner, char *text, int32_t size, int32_t *tune);
// Shows the end of the game for a findwinner result 0..31 or 999; a viewing
// computer slot becomes human, since nothing plays any more.
void gameoverscreen(int32_t winner);
