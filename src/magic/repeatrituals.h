// Rituals that commanders repeat every month.
#pragma once
#include <cstdint>

// Performs the repeated rituals of the slot's commanders. Does nothing yet.
void preformrepeatrituals(int32_t p);
