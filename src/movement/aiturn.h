// The computer players' turns.
#pragma once
#include <cstdint>

// The computer player's turn as the computer-player code plays it; until it
// is installed the turn passes at once.
extern void (*aiturnhook)(int32_t p);

// Plays the computer player's turn of slot p.
void runaiplayer(int32_t p);
