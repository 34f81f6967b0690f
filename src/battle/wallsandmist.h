// The lasting effects laid on battleground cells strike the units standing
// on them once per round: clouds and gas traps always, and in the fight's
// own rounds also the magic walls, mirror walls and walls of torment that
// the defenders raised. A poisonous mist on the battle square seeds poison
// clouds on the attackers' half.
#pragma once
#include <cstdint>

constexpr int32_t ENCH_POISONMIST = 11;
constexpr int32_t MISTCHANCE = 5;          // percent of the attackers' cells a mist clouds per round
constexpr int32_t MIRRORSTART = 80;        // percent chance of an illusion, falling 5 per round
constexpr int32_t MIRRORFADE = 5;
constexpr int32_t WALLLEVEL = 100;         // the strikes' level argument
constexpr int32_t WALLKIND = 16;

// Mode 0 in the rounds of the fight, 1 in the after-battle rounds, where
// only clouds and gas traps act.
void wallsandmist(int32_t aftermath);
