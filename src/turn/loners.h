// Units left without a commander: loners roam alone, and a player's stupid
// and semi-stupid units wander like independents.
#pragma once
#include <cstdint>

constexpr int32_t LONERTRIES = 3;  // steps a loner tries in one pass

// Moves the slot's loners.
void moveloners(int32_t p);
// Moves the stupid and semi-stupid units of a player slot below 24.
void movestrays(int32_t p);
