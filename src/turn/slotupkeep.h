// Upkeep after a slot has played: standing recruitment orders are carried
// out, visitors of Hades come back, monkey cloaks are renewed, temporary
// units vanish and the months since each square was owned advance.
#pragma once
#include <cstdint>

#include "units/unitstore.h"

constexpr int32_t AUTORECPICKS = 640;         // random order picks per upkeep
constexpr uint64_t BONUS_LEAVESHADES = bit(25);  // unit.flags2: back to the main world after its owner's turn
constexpr uint64_t BONUS_MONKEYCLOAK = BONUS_DISGUISED;
constexpr int32_t FX_MONKEYCLOAK = 1083;      // units of the square it cloaks, itself included
constexpr int32_t COST_ANYGEMS = 15;
constexpr int32_t COST_EXPENDABLE = 16;
constexpr int32_t COST_GOBLINS = 18;
constexpr int8_t OWNEDAGO_MAX = 100;

// The whole upkeep of slot p.
void slotupkeep(int32_t p);
// Its parts.
void autorecruit(int32_t p);
void returnfromhades(int32_t p);
void monkeycloaks(int32_t p);
void advanceownedago(int32_t p);
