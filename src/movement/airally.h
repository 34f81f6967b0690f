// Picking up and leaving troops: on the square it stands on, a computer
// commander takes unled troops of its player along, leaving a share as the
// garrison, or leaves some of its own followers when there are none; it drops
// wall holders on walls and sheds followers too slow for it on valuable
// squares.
#pragma once
#include <cstdint>

constexpr int32_t GARRISONLASTCITADEL = 60;  // percent of the troops left on the player's only citadel
constexpr int32_t GARRISONCITADEL = 20;      // on any other of its citadels
constexpr int32_t GARRISONRICH = 10;         // on a square of GARRISONRICHGOLD gold or more
constexpr int32_t GARRISONRICHGOLD = 4;
constexpr int32_t GARRISONIMMORTAL = 50;     // where one of its immortals re-forms
constexpr int32_t SPEEDSHAPEGOLD = 2;        // squares of this much gold are worth reshaping an army on

// The squares owned by p that are citadels for p; 0 on an empty map.
int32_t countcitadels(int32_t p);
// The troop step of commander c on its square.
void rallymen(int32_t c);
