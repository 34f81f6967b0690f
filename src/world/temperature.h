// The base temperature of the squares, set when a world or a plane is made
// or loaded; the month's temperature, snow and freezing derive from it.
#pragma once
#include <cstdint>

constexpr int16_t TEMP_NEUTRAL = 25;
constexpr int16_t TEMP_HOT = 50;

// Base temperature 25 on every square of the rectangle.
void setfixtemp(int32_t x, int32_t y, int32_t w, int32_t h);
// Base temperatures of the rectangle by the rules of the plane that holds
// (x, y): climate bands on the main world, neutral elsewhere; mountains cool
// their surroundings, deserts and jungles are warmer.
void settemp(int32_t x, int32_t y, int32_t w, int32_t h);
