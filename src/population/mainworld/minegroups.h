// The dwellers of the main world's mines, lairs and temples: the mine, lair
// and temple group generators (population tables run under their own names)
// and the groups among them told as code, above all the dwarven courts of
// Dvalin, which raise their halls with rituals as they are placed.
#pragma once
#include <cstdint>

constexpr int32_t DVALINCHANCE = 82;  // percent for the mine court with no daughter alive
constexpr int32_t DVALINFALL = 20;    // less for every living daughter
constexpr int32_t IRONGATECHANCE = 75;  // percent for the young queen's iron gate

// Ritual names the dwarven courts cast as they are placed.
constexpr const char *RIT_IRONGATE = "Create Iron Gate";
constexpr const char *RIT_DVALINPORTAL = "Portal of Dvalin";

// One mine group of strength s; sets the square's hold flag.
void popminegroup(int32_t x, int32_t y, int32_t s);
// One lair group of strength s; sets the square's hold flag.
void poplairgroup(int32_t x, int32_t y, int32_t s);
// One temple group of strength s with a chance of treasure on the square;
// sets the hold flag, or clears it for bandits.
void poptemplegroup(int32_t x, int32_t y, int32_t s);

// Living units anywhere in the world whose template has exactly that name.
int32_t countlivingnamed(const char *name);
// The sum of the square's four gem incomes; 0 off the map.
int32_t squaregemsum(int32_t x, int32_t y);

// The groups told as code; each answers the last unit placed, -1 none.
// The dwarves of a mine, with the court of Dvalin first in the Dwarf Ages on
// a square whose gems add up to 2 or more, unless too many daughters live.
int32_t minedwarves(int32_t x, int32_t y, int32_t s);
// A kobold tribe: the black kobolds one time in ten, else the tribe of the
// square's first gem income (none without one); then perhaps a stone drake.
int32_t minekobolds(int32_t x, int32_t y, int32_t s);
// A beholder among the dwarves, spiders, goblins and beasts it has gathered,
// with up to two items on the floor.
int32_t lairbeholder(int32_t x, int32_t y, int32_t s);
// The goblin king's court; each of its leaders may be given an item.
int32_t goblinking(int32_t x, int32_t y, int32_t s);
// A great dragon: the rare elder or dusk dragon, else frost on a square of
// temperature 0 or below and fire above; it clears the woods round its lair.
int32_t greatdragon(int32_t x, int32_t y);
// The Gold Mine's court of Dvalin, its treasure and the hold flag.
int32_t dvalincourt(int32_t x, int32_t y);
// The young queen of a gold mine, who raises an iron gate three times in four.
int32_t youngdvala(int32_t x, int32_t y);
// The Empire's king "Sigebert" at the King's Castle.
int32_t kingsigebert(int32_t x, int32_t y);
