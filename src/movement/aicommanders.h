// The computer player's commanders: each in turn plans where to go and
// marches toward it, one step at a time.
#pragma once
#include <cstdint>

// Plannings of one commander in a computer turn at most: a commander that
// arrives with action points left, or stands still, is planned again.
constexpr int32_t AIMAXPLANNINGS = 4;

// Lets every commander of computer player p act, plan and move.
void moveallcomputercommanders(int32_t p);
