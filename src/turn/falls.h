// Falls from the sky and drowning: units left on open sky fall to the main
// world, units in water or fish on land drown. Flyers are given one month of
// grace, marked by the exposure mark (UST_FATIGUED) in their status word.
#pragma once
#include <cstdint>

#include "units/unitstore.h"

constexpr uint64_t UST_EXPOSED = UST_FATIGUED;
constexpr int32_t FALLDAMAGE = 999;

// Units on the open sky squares of the Sky plane fall or, flying, are marked
// and brought down with their armies a month later. 1 when anything fell or
// moved.
int32_t skyfalls();
// Clears the exposure mark of every unit standing on safe ground or carried
// by its side's transport.
void clearexposure();
// Units in water that cannot swim, float or be carried drown, and so do water
// creatures on dry land.
void drowning();
