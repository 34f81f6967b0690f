// One weapon of one unit against one battleground cell: the aim when asked,
// the lucky strike and the range penalty, the charm and petrification auras
// of the target, the area of effect, every unit and piece in it struck once,
// summons on empty cells, follow-up weapons, sweeps on to new victims and
// the damage auras that strike back. The fight loop, flying weapons on
// arrival and death explosions all attack through it.
#pragma once
#include <cstdint>

constexpr int32_t AIMCELL = 999;        // column and row that ask for the cell to be chosen
constexpr int32_t MAXFOLLOWUPS = 10;    // follow-up weapons a chain may hold
constexpr int32_t EXPLOSIONFOLLOWUPS = 2;
constexpr uint64_t BONUS_LUCKYSTRIKE = uint64_t{1} << 34;
constexpr uint64_t BONUS_FIRESHIELD = uint64_t{1} << 10;
constexpr int32_t SNDKEY_VOLUME2 = 2;   // added to the volume with key 1
constexpr int32_t SNDKEY_CRATER = 4;    // percent chance that an empty area cell gets a crater

// Abilities read here that have no keyword.
constexpr int32_t FX_SCOURGEAURA = 238;

// The weapons of auras and reactions.
constexpr int32_t WPN_HEATAURA = 90;
constexpr int32_t WPN_COLDAURA = 91;
constexpr int32_t WPN_POISONAURA = 92;
constexpr int32_t WPN_SEDUCTIONAURA = 163;
constexpr int32_t WPN_PETRIFICATION = 291;
constexpr int32_t WPN_CAUSEDISEASE = 423;
constexpr int32_t WPN_SHOCKAURA = 482;
constexpr int32_t WPN_ACIDBLOOD = 612;
constexpr int32_t WPN_SCOURGEAURA = 777;
constexpr int32_t WPN_SLIMEAURA = 805;

// The battle display's parts an attack uses, installed by the display;
// unset, nothing is drawn.
extern void (*drawvisfxhook)(int32_t look, int32_t col, int32_t row);
extern void (*drawunitshook)(float fraction);  // one run of the display for a fraction of its time step

// Carries out the attack; the largest value any single hit of it and of its
// follow-ups produced, 0 when the weapon is negative or nothing was hit.
// Column and row AIMCELL let the attacker choose; forced area -1 uses the
// weapon's; level is 0 for a unit's own attack; hits counts the units hit
// before this call in the chain.
int32_t doweaponattack(int32_t attacker, int32_t weapon, int64_t damage, int32_t kind, int32_t col, int32_t row,
                       int32_t forcedaoe, int32_t level, int32_t hits);
