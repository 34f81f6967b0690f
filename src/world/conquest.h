// Conquest of squares: who holds a square after units moved onto it, fought
// or were placed there, and the hand-over with everything that goes with it.
#pragma once
#include <cstdint>

// Settles the army owner and the ownership of a square from the armies on it.
void checkconqsq(int32_t x, int32_t y);
// Hands the square to player p (below 0: to nobody): army owner, ownership,
// the enemies' enchantments, the items lying there and the hold flag.
void conqsq(int32_t x, int32_t y, int32_t p);
