// The Academy of Higher Magic: its Archmage, a faculty of mages, warlocks,
// necromancers and demonologists with their servants, familiars and guard,
// all for the Empire, up to three enchantments on its square and a treasure.
#pragma once
#include <cstdint>

// The enchantment kinds that the academy's casters lay on their square.
constexpr int32_t ACADEMYENCH_TORMENT = 10;  // the Demonologist's
constexpr int32_t ACADEMYENCH_FLAMES = 8;    // the Warlock of Fire's
constexpr int32_t ACADEMYENCH_MIRROR = 9;    // the Illusionist's

// Populates an academy square; holds.
void popacademy(int32_t x, int32_t y);
// Lays an enchantment of a kind by the caster on (x, y) from the ritual of
// that name (any case; -1 when no ritual bears it); the enchantment, -1 none.
int32_t academyench(int32_t caster, int32_t kind, int32_t x, int32_t y, const char *ritual);
