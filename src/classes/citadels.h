// Whether a square counts as a citadel for a player: where it recruits and
// which squares a class holds as its strongholds.
#pragma once
#include <cstdint>

// 1 when the square is a citadel for the player (-1: for any player).
int32_t iscitadel(int32_t p, int32_t x, int32_t y);
