// Setting a forest alight: how well an army burns, and the burning of the
// forest its commander stands in.
#pragma once
#include <cstdint>

// The burn value of the commander's army, 0 for a bad commander or a free slot.
int32_t burnability(int32_t cnr);
// Sets the forest of the commander's square on fire for one action point.
void doburnforest(int32_t cnr);
