// Standing orders that commanders carry out again after their player's slot:
// a ritual chosen with the "Repeat ritual" box of the Rituals screen, cast
// up to four times while the action points and the price allow it, or a
// slave hunt.
#pragma once
#include <cstdint>

constexpr int32_t REPEATCASTS = 4;  // casts of a repeated ritual per pass at most
constexpr int16_t REPEAT_NONE = 0;
constexpr int16_t REPEAT_SLAVEHUNT = -1;

// Carries out the orders of player p's commanders, with nothing shown; the
// number of commanders whose order was served or kept, 0 for a negative p.
int32_t preformrepeatrituals(int32_t p);
