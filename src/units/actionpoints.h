// Action points: a unit's points per month and what is left of them, and the
// cached points left of a commander's whole army.
#pragma once
#include <cstdint>

// 4 for a fast unit, 2 for a slow one, else 3; 0 without template.
int32_t appermonth(int32_t unr);
// appermonth minus the points used; may be negative.
int32_t unitapleft(int32_t unr);
// The check of a commander number before the turn screen handles an entered
// square: fatal "gapl" for 9,990 or more.
void gapl(int32_t cnr);
// The points left of the slowest member of the army, -90..90, cached in
// com.aplcache; 0 for a bad or free commander.
int32_t gaplwu(int32_t cnr);
