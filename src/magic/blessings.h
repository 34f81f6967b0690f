// Blessings a player gains: effects added to the player's blessing list.
#pragma once
#include <cstdint>

constexpr int32_t BLESSTYPES = 10;  // types 0..9

// Gives player p one blessing of the type; announce 1 shows it. Until the
// blessing effects are in place no effect is legal: it says so in the log and
// counts nothing.
void gainblessfx(int32_t p, int32_t type, int32_t announce);
