// Each square's owner once more, one byte a square beside the large square
// records: the squares of one player are found by reading this small grid
// instead of the whole map. Every write of a square's owner goes through
// setsqowner, and a write of whole square records is followed by
// syncsqowner or syncsqowners, so the copy always says what the squares say.
#pragma once
#include <cstdint>

#include "world/squares.h"

extern int8_t sqowners[MAPW][MAPH];

// Sets the owner of (x, y) and its copy.
void setsqowner(int32_t x, int32_t y, int32_t p);
// Takes the copy of (x, y) again from its square record.
void syncsqowner(int32_t x, int32_t y);
// Takes every copy again from the squares.
void syncsqowners();
// 1 when every copy says what its square says.
int32_t sqownersmatch();
