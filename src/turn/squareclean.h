// Keeping a square's owner, army owner and pending battle in line with the
// units that stand on it, and handing units of an ability over to Inferno.
#pragma once
#include <cstdint>

// Brings the square's owner, defender, attacker and hold flag in line with
// its units. keep 1 leaves the defender as it is (the month's end); keep 0
// also refreshes it (ritual effects). When the owner has nobody left there
// and the first other fighting unit's owner may hold the square and is
// present, the square is conquered by that owner.
void cleansq(int32_t x, int32_t y, int32_t keep);
// Living units on the square (x -1: anywhere) that have the ability pass to
// Inferno; nothing else about them changes.
void infernoconvert(int32_t x, int32_t y, int32_t ability);
