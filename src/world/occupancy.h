// Who holds a square: the unit count of every square, its army owner and the
// hostile player sharing it, derived from the unit table and recounted after
// every change of units on a square; and the library sums over a player's
// squares.
#pragma once
#include <cstdint>

// Recounts one square's units, army owner and pending battle.
void updatesqarmy(int32_t x, int32_t y);
// Recounts every occupied square and clears the others.
void updateallsqarmies();
// The library level of a square for its owner's team.
int32_t sqlibrarylevel(int32_t x, int32_t y);
// The summed library level of the squares a player owns.
int32_t countlibraries(int32_t p);
