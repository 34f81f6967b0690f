// A player's value of an effect key: its class's parameter, alone or together
// with the abilities of its units.
#pragma once
#include <cstdint>

// The class parameter of the player's class; 0 for a negative player, fatal
// ("gpfx: bad p %d") above the last slot.
int32_t gpclassfx(int32_t player, int32_t key);
// The class value of the key plus the units' values: summed (summode not 0)
// or the largest; 0 for a negative player, fatal above the last slot.
int32_t gpfx(int32_t player, int32_t key, int32_t summode);
