// Battle spells of units. So far the two entry points the unit stores call;
// the spell table and the choice of spells come with the magic rules, and
// until then units learn nothing.
#pragma once
#include <cstdint>

// The unit learns random spells of its magic paths.
void givestartspells(int32_t unr);
// Drops memorised spells the unit can no longer cast and fills free memory.
void updatememspells(int32_t unr);
