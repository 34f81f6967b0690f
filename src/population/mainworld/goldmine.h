// A monster tribe's invasion of a gold mine, a world event of the later
// years: the invaders, the world news of them, and the mine held by them.
#pragma once
#include <cstdint>

// Places one of nine invasions on (x, y), tells every player, holds the
// square and panics the invaders there. The caller decides when and marks
// the mine as invaded.
void attackgoldmine(int32_t x, int32_t y);
