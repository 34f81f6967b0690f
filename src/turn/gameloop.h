// The game loop and the game-wide state it keeps.
#pragma once
#include <cstdint>

extern uint8_t laddat;     // 1: play the loaded game, 0: a new one
extern int32_t gameturn;   // month number of the game
extern int16_t season;     // 0 summer, 1 autumn, 2 winter, 3 spring
extern int16_t seasonleft; // months left in the season, 3 at its start
extern int32_t gamewinner; // winning slot or team, -1 none yet
extern uint8_t ubr;
extern uint8_t pathfindmode;
extern int32_t bumperharvest, drought, eviltimes, fungusyear, elementalanomaly;
extern int32_t brokenseals, apocalypsemonths;

// Plays a whole game (a new one unless laddat) and returns when it ends.
void start(int arg);
