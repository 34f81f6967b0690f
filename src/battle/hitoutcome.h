// What a weapon's hit does once its final value is known: damage, fear,
// poison, afflictions, blessings, side changes, summons, transformations or
// healing by the damage type, the waking of a sleeper, and the after-effects
// the weapon's bits add (life drain, reanimation, replication, ghouls,
// dispossession, mutation). weaponhit ends here.
#pragma once
#include <cstdint>

constexpr int32_t DEFAULTMAXSUMMONS = 25;  // summons of a template per battle without its own limit
constexpr int32_t SND_RELEASE = 70;
constexpr int32_t FX_STOREDPHANTASMS = 83; // extra ability: phantasms the unit holds

// One resolved strike as weaponhit hands it over.
struct hitresult {
  int32_t attacker;  // -1 none
  int32_t target;
  int32_t weapon;
  int64_t extra;     // added damage, a bit mask or the animation's sub-kind
  int32_t value;     // the final value
  int32_t count;     // the count roll: summons, phantasms, mirror images
  int32_t col, row;  // the target's cell, -1 off the field
  int32_t attmnr;    // the attacker's template when the strike began, -1 none
  uint64_t wspec;    // the weapon's bits for this strike
  bool moraleknown;  // the strike asked for the target's morale, and nothing
  int32_t morale;    // has changed the target since: the answer
};

// The summoned monster of a "Summon " weapon name, with the sea's stand-ins
// in a sea battle; -1 unknown. Fatal "bad summon" without the prefix.
int32_t summonedmonster(const char *weaponname, int32_t sea);
// Applies the strike; returns its value and sets the overflow (may be null)
// to the damage beyond the target's hit points.
int32_t hitoutcome(const hitresult &h, int32_t *overflow);
// A summoning or releasing strike on a cell rather than a unit (target -1):
// the same limits, counters and texts, the new units placed on the cell.
void squareoutcome(const hitresult &h);
