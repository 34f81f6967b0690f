// The population of Aztlan when a new world is set up: the temple villages,
// the beasts, dead and moon folk of its wild lands, swamp, sky, cloud and
// ghost groups, the Tlaloque and Chaac of the four winds, the gateway's
// Coatl and star demons and the garrisons of the six temple cities. The
// groups are population tables (gamedata/population/aztlan.txt); this walk
// hands each square to the table of its terrain.
#pragma once
#include <cstdint>

// The table of a terrain in the Aztlan walk, -1 none.
int32_t azttable(int32_t terrain);
// A temple village of strength s; holds.
void popaztvillage(int32_t x, int32_t y, int32_t s);
// A death or moon temple's folk of strength s; holds.
void popaztghosts(int32_t x, int32_t y, int32_t s);
// A swamp or rain group of strength s; roams.
void popaztswamp(int32_t x, int32_t y, int32_t s);
// A sky group of strength s; roams.
void popaztsky(int32_t x, int32_t y, int32_t s);
// A cloud village's group of strength s; roams.
void popaztcloud(int32_t x, int32_t y, int32_t s);
// A temple priest with two kinds of followers of strength s; holds.
void popaztpriests(int32_t x, int32_t y, int32_t s);
// Populates one square of the walk: squares with the start flag, owned by a
// slot other than the independents or with units are left alone.
void popaztsquare(int32_t x, int32_t y);
// Populates Aztlan once for a new world.
void populateaztlan();
