// Questions the computer players ask before acting: is a computed step one
// the army would regret, and how many of a player's forces of each kind
// stand on a square.
#pragma once
#include <cstdint>

constexpr int16_t PLANNEDRIT_BOOSTER = -1;  // com.plannedrit of a spawn booster that stays put
constexpr int32_t RANGEDREACH = 4;          // the range from which an attack counts as ranged
constexpr int32_t MELTWARNMONTHS = 3;       // melting ground is shunned when fewer months of the season remain

// 1 when the commander's army should not take the step (dx, dy), else 0.
int32_t badstep(int32_t cnr, int32_t dx, int32_t dy);
// The player's commanders, plain and ranged units on (x, y), leaving out
// guards, fleet crews and spawn boosters.
void countarmykinds(int32_t p, int32_t x, int32_t y, int32_t &ncoms, int32_t &nplain, int32_t &nranged);
