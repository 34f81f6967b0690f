// The enchantments of the battle's square on its battleground: the magic
// walls of a besieged square rise along the wall line every round, and the
// clouds units leave behind thin out.
#pragma once
#include <cstdint>

#include "battle/battlefield.h"

// Enchantment kinds that raise a magic wall, in the order they are laid,
// and the cell flag of each.
struct magicwall {
  int32_t enchtype;
  uint32_t flag;
};
constexpr int32_t MAGICWALLKINDS = 5;
inline constexpr magicwall magicwalls[MAGICWALLKINDS] = {
    {8, BSQ_VAFUR},     // Vafur Flames
    {21, BSQ_STORM},    // Curtain of Storms
    {22, BSQ_RAINBOW},  // Rainbow Curtain
    {28, BSQ_UNLIFE},   // Wall of Unlife
    {30, BSQ_DARKNESS}, // Shroud of Darkness
};

// Lays the magic walls where they are missing and ages the clouds and the
// walls that defenders stand in; called when the battleground is built and
// at the start of every round.
void batenchantments();
