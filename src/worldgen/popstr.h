// Population strings: armies written as short texts such as
// "c*Captain & 1d6+1*Halberdier & 1d4+1*Crossbowman", placed on one square
// for one owner; spawning such an army at a site; and three companions: is a
// lair producing now, the Empire's garrisons, and named monsters going over
// to Hades.
#pragma once
#include <cstdint>

constexpr int32_t POPSTR_SIZE = 2000;  // the working copy of a string

// Lair states of lairstate.
constexpr int32_t LAIR_NONE = 0;
constexpr int32_t LAIR_IDLE = 1;
constexpr int32_t LAIR_PRODUCING = 2;

// Modes of sitepop.
constexpr int32_t SITEPOP_PLAIN = 0;
constexpr int32_t SITEPOP_LAND = 1;  // never at sea, the site itself first
constexpr int32_t SITEPOP_HOLD = 2;  // as plain; an army placed on the site holds it

// An extra percentage for the next sitepop, cleared by every sitepop.
extern int32_t spawnbonus;

// Places the string's creatures on the square for the player, dice sides
// scaled by percent; the number placed, a commander counting 1.
int32_t popstr(int32_t player, int32_t x, int32_t y, const char *str, int32_t percent);
// Dice of 2 or more sides scaled by percent, rounded to nearest and kept
// within 1..INT32_MAX; other sides and a percent of 100 leave them as they are.
int32_t scalesides(int32_t sides, int32_t percent);
// Spawns the string at a site or beside it.
void sitepop(int32_t player, int32_t x, int32_t y, int32_t mode, const char *str);
// LAIR_NONE, LAIR_IDLE or LAIR_PRODUCING.
int32_t lairstate(int32_t x, int32_t y);
// Spawns an Empire garrison fitting the game's society at the square.
void empiregarrison(int32_t x, int32_t y);
// Living units of that template name (empty: any) of owner from (-1: anyone
// but Hades) on the square go over to Hades; how many did.
int32_t changeloyalty(int32_t x, int32_t y, const char *name, int32_t from);
