// The groups of the wild lands that are told as procedures rather than rows:
// the beholder's lair and the enchantress's court of the Ancient Forest.
#pragma once
#include <cstdint>

// A beholder with its guards, one kind of captives, a menagerie and up to two
// items of treasure laid on the square; the last unit placed.
int32_t beholderlair(int32_t x, int32_t y, int32_t s);
// Three green enchantresses with their escort and companions.
int32_t enchantresscourt(int32_t x, int32_t y, int32_t s);
// The procedure a table names (PP_*); the last unit placed, -1 none.
int32_t runpopproc(int32_t id, int32_t x, int32_t y, int32_t s);
// Lays an item on the square: the first slot holding -1 takes it and the slot
// after it, unless it was the last, closes the list with -1. A full square
// drops it.
void laysquareitem(int32_t x, int32_t y, int32_t item);
