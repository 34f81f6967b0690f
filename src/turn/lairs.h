// What enchanted squares and lairs produce at the start of a turn.
#pragma once
#include <cstdint>

// Spawns from the slot's enchanted squares. Does nothing yet.
void enchantedsquares(int32_t p);
// Spawns from the slot's lairs. Does nothing yet.
void lairspawns(int32_t p);
