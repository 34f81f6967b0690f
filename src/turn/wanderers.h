// Commanders that wander on their own.
#pragma once
#include <cstdint>

// Moves the slot's wandering commanders. Does nothing yet.
void movewanderers(int32_t p);
