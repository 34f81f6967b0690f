// Guards of the computer players: units left behind on a square that follow
// no commander and that the commanders neither pick up nor take along.
#pragma once
#include <cstdint>

// 1 when the unit may be left as a guard: a shooter of some reach that is not
// a commander, not in the fleet, not a mirror and not bound to a leader's
// magic; else 0.
int32_t isguardunit(int32_t u);
// Marks up to n units of player p on (x, y), or anywhere with x -1, as guards:
// first units fit to guard, then, while some are still missing, any unit but a
// commander's own, each pass from the highest unit number down.
void createaiguard(int32_t p, int32_t x, int32_t y, int32_t n);
// The unit leaves the army it follows, if any.
void leavearmy(int32_t u);
