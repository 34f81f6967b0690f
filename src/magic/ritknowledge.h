// The rituals commanders know. So far the entry points the unit stores call
// and the range of the path powers; the ritual table and what a commander
// learns come with the magic rules, and until then commanders learn nothing.
#pragma once
#include <cstdint>

constexpr int32_t FIRSTPATHPOWER = 501;  // the ability of magic path n is 500 + n

// The highest path power id: BUILTINPATHLAST built in, raised by mods that add paths.
extern int32_t pathlast;

// The commander learns the rituals its path levels give.
void getstartrituals(int32_t cnr);
// The commander learns the rituals of a path power and level.
void learnrituals(int32_t cnr, int32_t powtype, int32_t level);
