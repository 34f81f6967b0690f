// One weapon striking one unit: the damage roll, then every immunity,
// multiplier, miss, defence and resistance in a fixed order, and the outcome
// of the weapon's damage type. Attacks, auras, terrain and per-round effects
// all strike through it; an effect without attacker passes attacker -1.
#pragma once
#include <cstdint>

// Levels of a strike: a unit's own attack, the follow-up weapons of a chain,
// and auras, terrain and per-round effects.
constexpr int32_t HITPRIMARY = 0;
constexpr int32_t HITCHAINLAST = 99;
constexpr int32_t HITEFFECT = 100;
constexpr int32_t KIND_ASSASSIN = 12;
constexpr int32_t KIND_EFFECT = 16;

// Weapon bits that have no keyword.
constexpr uint64_t WSPEC_EASYMR = uint64_t{1} << 4;
constexpr uint64_t WSPEC_FIREKILL = uint64_t{1} << 52;
constexpr uint64_t WSPEC_SURESTRIKE = uint64_t{1} << 56;  // no miss, displacement or mist
constexpr uint64_t WSPEC_NOTIMMOBILE = uint64_t{1} << 57;
constexpr uint64_t WSPEC_NOTTERRAIN = uint64_t{1} << 58;

// Abilities of defence without a keyword.
constexpr int32_t FX_FUNGUSBEING = 482;
constexpr int32_t FX_DIVINEPROTECTION = 472;
constexpr int32_t FX_STONEKIN = 1251;
constexpr int32_t FX_FIREBEING = 1252;

// Display markers of the battle scratch word BATMARKER.
constexpr int32_t MARKER_AWE = 1;
constexpr int32_t MARKER_AIRSHIELD = 2;

// The cover of the target's cell against an attack kind: its unit's and its
// terrain piece's, at most 1 against melee.
int32_t getcover(int32_t target, int32_t kind);
// Resolves the strike; the final value. extra is added damage, the bit mask
// of afflictions and blessings or the animation's sub-kind; overflow (may be
// null) receives the damage beyond the target's hit points; sweep is 1 when
// the strike carries a sweep's leftover damage.
int32_t weaponhit(int32_t attacker, int32_t target, int32_t weapon, int64_t extra, int32_t level, int32_t kind,
                  int32_t *overflow, int32_t sweep);
