// Upkeep after a slot has played.
#pragma once
#include <cstdint>

// Auto-recruitment, returns from Hades, temporary units and square months of the slot. Does nothing yet.
void slotupkeep(int32_t p);
