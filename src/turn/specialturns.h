// The own turns of the Hades, Inferno and Celestial slots.
#pragma once
#include <cstdint>

// Plays the turn of slot 27, 28 or 29. Does nothing yet.
void specialslotturn(int32_t p);
