// Monthly effects on the units of a slot.
#pragma once
#include <cstdint>

// Applies the monthly unit effects of the slot. Does nothing yet.
void mue(int32_t p);
