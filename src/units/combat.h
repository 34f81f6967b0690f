// A unit's combat values, computed on every call. So far the maximum hit
// points, which the stores need; the others come with the battle rules.
#pragma once
#include <cstdint>

// Experience a unit needs for each of its four steps.
constexpr int16_t XPSTEP1 = 20;
constexpr int16_t XPSTEP2 = 60;
constexpr int16_t XPSTEP3 = 120;
constexpr int16_t XPSTEP4 = 200;

// Maximum hit points, at least 1; 0 for a bad unit or one without template.
int32_t getmaxhp(int32_t unr);
