// Items in computer armies: the units of a computer player that share a
// square hand their magic items to whichever unit there profits most.
#pragma once
#include <cstdint>

constexpr int32_t REDISTRIBUTECHANCE = 25;  // percent of the squares handled in a pass

// How much item I is worth to unit v; 0 when either is negative.
int32_t itemvalue(int32_t v, int32_t I);
// One pass over the squares where player p's army stands with two units or
// more: at most one item leaves each unit.
void redistributeitems(int32_t p);
