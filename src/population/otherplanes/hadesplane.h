// The population of Hades when a new world is set up: its shades, the wraith
// towers, the dead of its mines and cities, the ancestral spirits, the
// garrisons of its libraries, citadel, academy, ghost districts and Sheol
// Temple, and the spirits of the main world's dead. The groups are
// population tables (gamedata/population/hades.txt); this walk hands each
// square to the table of its terrain and raises the dead itself.
#pragma once
#include <cstdint>

constexpr int32_t CORPSESPERSPIRIT = 2;  // humanoid corpses that raise one Dispossessed Spirit

// The table of a terrain in the Hades walk, -1 none (the dark towers and tower
// bridges go to popuwtower).
int32_t hadestable(int32_t terrain);
// Shades, banes, wraiths or ghosts of strength s; holds except the roaming
// shade beasts.
void popuwshades(int32_t x, int32_t y, int32_t s);
// A wraith tower's garrison of strength s; holds.
void popuwtower(int32_t x, int32_t y, int32_t s);
// The dead of a mine; holds.
void popuwmine(int32_t x, int32_t y, int32_t s);
// The garrison of a ghost city; holds.
void popuwcity(int32_t x, int32_t y, int32_t s);
// Ancestral spirits; holds.
void popuwancestors(int32_t x, int32_t y, int32_t s);
// Humanoid corpses on the main-world square at the same place as the Hades
// square (x, y); 0 where that square lies outside the scanned world.
int32_t mainworldcorpses(int32_t x, int32_t y);
// One Dispossessed Spirit for every two of those corpses; the square's hold
// flag stays as it was.
void popuwcorpses(int32_t x, int32_t y);
// True for a square the walk populates: owned by nobody, the independents or
// Hades, with no units and no pending battle.
bool hadesfree(int32_t x, int32_t y);
// Populates one square of the walk: its terrain's case, then its dead.
void pophadessquare(int32_t x, int32_t y);
// Populates Hades once for a new world.
void populateunderworld();
