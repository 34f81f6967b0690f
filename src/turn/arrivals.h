// Random arrivals and class events at the start of a turn.
#pragma once
#include <cstdint>

// Rolls the slot's random arrivals. Does nothing yet.
void randomarrivals(int32_t p);
// The holy cause of the Voice of El. Does nothing yet.
void holycause(int32_t p);
// Class events of the first group. Does nothing yet.
void classevents1(int32_t p);
// Class events of the second group. Does nothing yet.
void classevents2(int32_t p);
