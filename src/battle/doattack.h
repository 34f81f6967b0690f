// A battle unit's attack: whether it can act, the attack slot it uses, and
// either the casting of its memorised spells (chosen, targeted, prepared over
// two rounds, paid for in life force, cast several times at higher levels)
// or the use of a weapon (reloading, targeting, volleys). Every blow and
// spell leaves as flying weapons that strike on arrival.
#pragma once
#include <cstdint>

constexpr int32_t PREPAREDSPELL = 1000;   // a reload counter of this + spell: prepared two-round spell
constexpr int32_t ATTACKPOSE = 500;       // the attack pose's time after an attack
constexpr int32_t ONESHOTRELOAD = 100;    // no second use in the battle
constexpr int32_t SPELLTRIES = 50;
constexpr int32_t VOLLEYRETRIES = 15;
constexpr int32_t WEAPONTRIES = 4;
constexpr int32_t WPN_DANCE = 339;        // "Hypnotizing Dance": dancing on is not reloading
constexpr int32_t SMP_RELOAD = 6;         // the reload sample without one of the weapon's own
constexpr int32_t SNDKEY_VOLUME = 1;
constexpr int32_t SNDKEY_EXTRAVOLUME = 3;
constexpr int32_t SNDKEY_RELOAD = 6;
constexpr int32_t PATH_SCOURGE = 62;      // the path a scourge defiler pays life force for
constexpr int32_t LIFEFORCETRIES = 100;   // tries per point still owed
constexpr int32_t MAXDEFILERREACH = 9;

// The reload counter of an attack slot (kept in the battle scratch), or the
// prepared spell of a spell slot as PREPAREDSPELL + spell.
int16_t getreload(int32_t unr, int32_t slot);
void setreload(int32_t unr, int32_t slot, int16_t value);
// The time the unit is still drawn in its attack pose.
extern int16_t attackanim[];

// Slot n of the unit's template with the wielded weapon in place of its
// melee weapons: kind 0 and weapon -1 when the slot does not exist.
void unitattack(int32_t unr, int32_t n, int32_t &kind, int32_t &weapon, int64_t &value);
// Performs attack slot 0..15, or with itemspell 0 or above casts that spell
// (slot may then be -1).
void doattack(int32_t unr, int32_t slot, int32_t itemspell);
// Drains up to amount life force from the victim for the caster; the points
// drained.
int32_t drainlifeforce(int32_t caster, int32_t victim, int32_t amount);
// A defiler pays the spell's life force from the land, the living around it
// and itself; 1 when paid.
int32_t payspelllifeforce(int32_t unr, int32_t spell);
// The life force a spell of the level costs.
int32_t lifeforceprice(int32_t level);
// Whether the unit is kept from acting by its state (no draw).
bool incapacitated(int32_t unr);
