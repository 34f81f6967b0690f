// The wild-land group generators: one themed group of independents of
// strength s on the square (x, y), its kind drawn first and its counts after.
// Each answers the last unit placed, -1 none. The sea groups then hold the
// square.
#pragma once
#include <cstdint>

int32_t popforest(int32_t x, int32_t y, int32_t s);
int32_t popdesert(int32_t x, int32_t y, int32_t s);
int32_t popplains(int32_t x, int32_t y, int32_t s);
int32_t popnorth(int32_t x, int32_t y, int32_t s);
int32_t popsea(int32_t x, int32_t y, int32_t s);
int32_t popreef(int32_t x, int32_t y, int32_t s);
int32_t popswamp(int32_t x, int32_t y, int32_t s);
