// Alliances between player slots: the one test that every rule comparing two
// owners uses.
#pragma once
#include <cstdint>

// 1 when a and b are the same slot or share a team of 1 or more; 0 for a slot
// outside 0..31.
bool sameteam(int32_t a, int32_t b);
