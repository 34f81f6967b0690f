// Units left without a commander.
#pragma once
#include <cstdint>

// Moves the slot's loners. Does nothing yet.
void moveloners(int32_t p);
// Moves the slot's strays. Does nothing yet.
void movestrays(int32_t p);
