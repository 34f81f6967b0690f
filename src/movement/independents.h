// The independents' moves.
#pragma once
#include <cstdint>

// Moves the independents of a special slot. Does nothing yet.
void moveallindependents(int32_t p);
