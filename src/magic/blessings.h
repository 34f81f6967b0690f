// Blessings a player gains: lasting effects on the player's blessing list
// that its blessed or tattooed units receive.
#pragma once
#include <cstdint>

constexpr int32_t BLESSTYPES = 10;     // types 0..9
constexpr int32_t BLESSATTEMPTS = 999;  // draws before a type gives up
constexpr int32_t BLESSPOPUP_MS = 2000;

// Adds a blessing effect to player p's list, or raises it by step up to
// cap; 1 when added or raised, 0 when not.
int32_t addblessfx(int32_t p, int32_t id, int32_t step, int32_t cap);
// Gives player p one blessing of the type; announce 1 shows it.
void gainblessfx(int32_t p, int32_t type, int32_t announce);
// The announcement of a blessing: the last effect given and the second one
// of a pair (0 none); "blessed" or "tattooed" units by the type.
void blessingtext(char *out, int size, int32_t type, int32_t id, int32_t second);
