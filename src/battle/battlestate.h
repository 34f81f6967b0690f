// Battle state that outlives a single fight: drawing fractions, replay pace
// and the flags the rest of the program reads.
#pragma once
#include <cstdint>

#include "runtime/settings.h"  // batshow

constexpr int BATRANDFRACS = 128;

extern float batrandfrac[BATRANDFRACS];  // fixed fractions for the battle drawing
extern int32_t batreplaydelay;
extern uint8_t battleinprogress;
extern int32_t batseed;

// The start-up values: fractions from the standard generator, replay delay
// 400,000 and battle drawing on.
void initbattledefaults();
