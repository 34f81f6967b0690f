// What the square an army stands on or has just entered does to it.
#pragma once
#include <cstdint>

// Applies the square's effects to the army of commander cnr (-1: all living
// units of owner there) standing on (x, y).
void terraindamage(int32_t owner, int32_t cnr, int32_t x, int32_t y);
// The ambush test around a step: before it, the square about to be entered
// by a player's army; after it, what the arrival brings about. Ambushes are
// not sprung yet, so both are calls that change nothing.
void beforeentersq(int32_t player, int32_t x, int32_t y);
void afterentersq(int32_t player, int32_t x, int32_t y);
