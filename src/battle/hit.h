// Damage and death: hit is the one routine that takes hit points from a
// unit, in battle and on the world map alike. Around the subtraction it
// decides lasting afflictions, splitting, shape changes, berserk rage and the
// ways a unit escapes death, and for a real death what the death sets off.
// The small routines beside it take units off the grid, end their battle
// states and count their corpses.
#pragma once
#include <algorithm>
#include <cstdint>

#include "units/unitstore.h"

// Words of the battle scratch unit.bat that outlive a round. Unit creation
// sets the last three to -1.
constexpr int BATKILLS = 5;                    // kills in this battle
constexpr int BATMARKER = 6;                   // display marker: kind * 65536 + timer
constexpr int BATDEATHCOL = UNITBATWORDS - 3;  // where the unit died, -1 unknown
constexpr int BATDEATHROW = UNITBATWORDS - 2;
constexpr int BATMAKER = UNITBATWORDS - 1;     // a mirror image's maker; stone rubble: -(former template)

constexpr uint64_t BONUS_BERSERK = BONUS_CHAMPION;  // the rage that adds a fifth to the hit points

// Abilities of dying and ruin that have no keyword.
constexpr int32_t FX_DIVINEFORM = 178;
constexpr int32_t FX_LIVESAGAIN = 407;
constexpr int32_t FX_TREEKIND = 418;     // 1 a tree, 2 a bush ...: the ruin k - 1 rows after "Destroyed Tree"
constexpr int32_t FX_RUBBLEKIND = 419;   // 2 house, 3 clouds, below 10 stone, else palisade rows
constexpr int32_t FX_COLLAPSE = 493;     // percent chance that neighbours of the same kind collapse
constexpr int32_t FX_MIRRORIMAGES = 423; // extra ability: mirror images held
constexpr int32_t RUBBLEPALISADE = 10;   // FX_RUBBLEKIND from which the palisade rows count
constexpr int32_t KILLINGBLOW = 8999;    // damage above this skips every escape but lives again

// Hit points are held in 16 bits: what a rule works out for them is kept
// inside this.
constexpr int32_t HPLIMIT = 32000;
inline int16_t clamphp(int64_t hp) { return static_cast<int16_t>(std::clamp<int64_t>(hp, -HPLIMIT, HPLIMIT)); }

// The death explosions' weapons.
constexpr int32_t WPN_POISONEXPL = 283;
constexpr int32_t WPN_FIREEXPL = 284;
constexpr int32_t WPN_SHARDEXPL = 285;
constexpr int32_t WPN_PUTRIDEXPL = 286;
constexpr int32_t WPN_MINDEXPL = 739;
constexpr int32_t MINDEXPLDAMAGE = 16;
constexpr int32_t EXPLOSIONKIND = 16;
constexpr int32_t EXPLOSIONLEVEL = 8;

// One-shot flags a caller sets just before hit; hit reads and clears them.
extern uint8_t hitdisintegrate;  // a killing hit leaves nothing: no corpse, no explosion
extern uint8_t hitnoaff;         // no roll for a lasting affliction
extern uint8_t hitnoberserk;     // the damage does not enrage a berserker

// The attack of one weapon on a square (attacker, weapon, damage, kind,
// column, row, forced area, level, hits so far) that death explosions strike
// with: doweaponattack; unset, they are logged but strike nothing.
extern int32_t (*doweaponattackhook)(int32_t attacker, int32_t weapon, int64_t damage, int32_t kind, int32_t col,
                                     int32_t row, int32_t forcedaoe, int32_t level, int32_t hits);

// Takes damage hit points from the unit (negative damage heals); unit -1
// does nothing.
void hit(int32_t unr, int32_t damage);
// Steps a living unit's template by its hit points: on while they are at or
// below the template's shrink value, back while they reach its grow value.
void growshrink(int32_t unr);
// Marks the terrain objects around the cell that collapse with it: those of
// the name (empty: all), or failing that those whose template has the
// ability; group, when not 0, must be their ship.
void spreadcollapse(int32_t col, int32_t row, const char *name, int32_t ability, int32_t group);
// While a fight runs, the units that may be inside another or be another's
// mirror image are listed at the first death that asks, and each death
// reads the list instead of the whole unit table. In a fight a unit comes
// to be inside another only through swallowunit, or by taking the place of
// a unit that is (transformunit, the summons of a weapon), and those note
// it; only hit writes a maker word. A test or a record read that writes a
// position or a maker word directly does so outside a fight, where every
// death walks the table. Opens nest; the list is dropped at the last close.
void openholdlist();
void closeholdlist();
// The unit may now be inside another: an open list takes it in.
void noteholder(int32_t unr);
// For the checks: while holdlistaudit is set, every answer the list gives
// is held against the walk of the unit table, and each difference counted.
extern bool holdlistaudit;
extern int32_t holdlistchecks, holdlistmisses;
// Releases or digests the units inside a swallower (-1: every swallowed unit).
void unswallow(int32_t swallower, int32_t x, int32_t y, int32_t forcedeath, int32_t col, int32_t row);
// Takes the unit off the battleground grid, unit and terrain layers.
void removefrombattlefield(int32_t unr);
// Ends the battle states of a unit after a battle or an immortal's death.
void resettempeffects(int32_t unr);
// Counts the unit's corpse on its world square by the kind of body.
void addcorpse(int32_t unr);
