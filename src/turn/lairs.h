// What enchanted squares and lairs produce at the start of a turn: summoned
// creatures, attackers, pirates, adventurers, brigands and mercenaries from
// the slot's enchantments, brigands from its lairs and kobolds from its mines.
#pragma once
#include <cstdint>

// Ritual effect codes of the lasting square enchantments.
constexpr int32_t FX_ENCHSUMMON = 1157;       // chance in % of a summoning on a friendly square
constexpr int32_t FX_ENCHATTACK = 1158;       // chance in % of attackers on a foreign square
constexpr int32_t FX_ENCHPIRATES = 1163;
constexpr int32_t FX_ENCHADVENTURERS = 1164;
constexpr int32_t FX_ENCHBRIGANDS = 1165;
constexpr int32_t FX_ENCHMERCENARIES = 1166;

// Spawns from the slot's enchantments on the squares where they lie.
void enchantedsquares(int32_t p);
// Brigands from the slot's Brigand Lairs, by its brigand-lair enchantments,
// and kobolds from its mines.
void lairspawns(int32_t p);
