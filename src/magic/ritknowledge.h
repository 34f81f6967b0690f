// The rituals commanders know: a list of up to 64 ritual numbers in each
// commander record, in the order learned. A new commander draws its start
// rituals from its magic paths and levels; later it learns rituals of a path
// and level, forgets them, masters its path and relearns the paths it knows
// nothing of. Every draw goes through the game generator.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Abilities of casters that unlock rituals or master a path.
constexpr int32_t FX_MASTERY = fxid("mastery");  // masters its path as the template this many rows on
constexpr int32_t FX_ALLRIT = fxid("allrit");    // knows every ritual of this path (-1 every path) it draws
constexpr int32_t FX_LEVELUPMONOK = 812;  // may know the rituals that need FX_LEVELUPMON
constexpr int32_t FX_MASTERYTAG = 814;    // masters its path as a random template of this "montag"

constexpr int32_t PATHPOWERBASE = 500;   // magic paths are the abilities 500..pathlast
constexpr int32_t FIRSTPATHPOWER = 501;  // the ability of magic path n is 500 + n
constexpr int32_t STARTRITDRAWS = 15000; // random picks of start rituals per path
constexpr int32_t LEARNDRAWS = 10000;    // random picks of learnrituals
constexpr int32_t RANDOMRITDRAWS = 1000; // random picks of the two random queries
constexpr int32_t ALLRITQUOTA = 99;      // the quota of a level for a commander who knows all rituals
constexpr int32_t AIRARESTART = 21;      // computer players rarely start with rituals this rare
constexpr int32_t RARESTARTREFUSAL = 75; // percent of the random picks refused as rare
constexpr int32_t SPELLPATHS = 100;      // spell path numbers 0..99

// The highest path power id: BUILTINPATHLAST built in, raised by mods that add paths.
extern int32_t pathlast;

// 1 when the commander may know the ritual: its level in the path for rituals
// that raise it, its body, its class, its earlier rituals and its abilities.
int32_t mayknowritual(int32_t cnr, int32_t rnr);
// The commander learns the rituals its path levels give.
void getstartrituals(int32_t cnr);
// The commander learns the rituals of a path power and exactly that level:
// the free ones and those learned at start, else one random ritual with the
// ones it brings along. cnr -1 draws but learns nothing.
void learnrituals(int32_t cnr, int32_t powtype, int32_t level);
// For every path the commander has a level in but knows no ritual of, the
// rituals of that level.
void relearnpathrituals(int32_t cnr);
// Removes the first entry of the ritual from the commander's list.
void forgetritual(int32_t cnr, int32_t rnr);
// The unit masters its path: it becomes its mastered template at full health,
// learns the spells of the path levels it gains and, as a commander, the
// rituals of its paths.
void levelpath(int32_t unr);
// A random ritual of the path (-1 any) and level that the commander could
// learn and does not know; -1 none.
int32_t randomlearnableritual(int32_t cnr, int32_t powtype, int32_t level);
// A random ritual of the path (-1 any) that the commander knows; -1 none.
int32_t randomknownritual(int32_t cnr, int32_t powtype);
