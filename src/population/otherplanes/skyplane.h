// The population of the Sky when a new world is set up: its cloud folk,
// tengu, giants, storm beings, temples, the wizards of its libraries, the
// cloud cities and towers, the ghosts of the cloud graveyards and the
// Empire's Castle Arcanum. The groups are population tables
// (gamedata/population/sky.txt); this walk hands each square to the table of
// its terrain and places the temples and the castle itself.
#pragma once
#include <cstdint>

constexpr int32_t SKYTEMPLEROWS = 10;         // the rows of a sky temple
constexpr int32_t SKYTEMPLEHORRORS = 2;       // the row of a horror group
constexpr int32_t SKYTEMPLEGREATHORROR = 8;   // the row of a single great horror
constexpr int32_t SKYTEMPLEHORRORCAP = 90;    // percent: the horrors' greatest hold on the temples

// The table of a terrain in the Sky walk, -1 none (the temple and the Castle
// Arcanum are placed by the walk itself).
int32_t skytable(int32_t terrain);
// The row of a sky temple: the first draw, remembered, gives it unless the
// horrors of the world's society take the temple.
int32_t skytemplerow();
// A sky temple: its strength, treasure and the occupants of its row; holds.
void popskytemple(int32_t x, int32_t y);
// The Castle Arcanum: the Empire's wizards, their beasts and guard, and
// treasure; holds.
void popcastlearcanum(int32_t x, int32_t y);
// One group of the Sky's cloud folk of strength s; holds.
void popskygroup(int32_t x, int32_t y, int32_t s);
// One group of the Sky's ghosts; holds.
void popskyghosts(int32_t x, int32_t y);
// Populates one square of the walk: squares with the start flag, owned by
// anyone but the independents or with units are left alone.
void popskysquare(int32_t x, int32_t y);
// Populates the Sky once for a new world.
void populatesky();
