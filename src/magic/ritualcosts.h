// What rituals cost: the percentage that rebates and surcharges make of a
// ritual's costs for its caster, the test whether a player can pay them and
// the payment, in all the resource kinds; and the units a price is paid
// with, which rituals and purchases that cost expendable units or goblins
// count on the square and kill.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Units that exist to be given up; kobolds (FX_KOBOLD) serve when they run out.
constexpr int32_t FX_EXPENDABLE = fxid("expendable");

// Abilities of casters that price rituals.
constexpr int32_t FX_CLASSCOST = fxid("classcost");  // percent more for every ritual (summed)
constexpr int32_t FX_REBATE = fxid("rebate");        // the kind of rebate rituals grant the caster
constexpr int32_t FX_PATHREBATE10 = 162;  // 10 % off the rituals of the path that is its value
constexpr int32_t FX_PATHREBATE20 = 163;  // 20 % off likewise
constexpr int32_t FX_PATHREBATE30 = 164;  // 30 % off likewise
constexpr int32_t FX_LEVELUPPRICE = 816;  // a fixed first cost of rituals that raise its path level

// Each counts and kills living units only, visiting them by unit number. An
// owner of -1 is anybody's; x and y both -1 are anywhere on the map.

// The owner's units on the square that are kobolds or expendable.
int32_t countexpendables(int32_t owner, int32_t x, int32_t y);
// The owner's units on the square whose ship kind ("ship", summed) lies in lo..hi.
int32_t countships(int32_t owner, int32_t x, int32_t y, int32_t lo, int32_t hi);
// The owner's units on the square that have the ability (summed) above 0.
int32_t countwithability(int32_t owner, int32_t x, int32_t y, int32_t ability);
// Kills up to n of those units, the lowest numbers first, and tells the server
// which; the number killed.
int32_t killwithability(int32_t owner, int32_t x, int32_t y, int32_t ability, int32_t n);

// Can the player (-1: the owner of the commander's unit) pay the ritual at the
// chosen power percentage (100 normal)? 1 yes; -1 no ritual or the commander
// has no unit; -2 short of a resource, gems, expendable units or goblins; -3
// short of humanoid corpses; -4 short of corpses. verbose shows the refusal.
int32_t canpayritual(int32_t player, int32_t cnr, int32_t rnr, int32_t power, int32_t verbose);
// Pays the ritual as canpayritual tests it, and the caster uses an action
// point unless the ritual takes none; 1 paid, 0 nothing paid.
int32_t payritual(int32_t player, int32_t cnr, int32_t rnr, int32_t power, int32_t verbose);
// The percentage (0 or more) of every cost of the ritual when the commander
// performs it; 100 for a commander without a unit on the map.
int32_t ritualcostpct(int32_t cnr, int32_t rnr);
