// The Celestial Plane's population when a new world is set up: the heavenly
// host in its castles, towns, villages and farms and on patrol over the
// plains, the beasts of its woods, the Great Archon in the Divine Castle and
// the four Apocalyptic Riders in the Bronze Castles. The host serves the
// Celestial slot; the beasts are independents.
#pragma once
#include <cstdint>

constexpr int32_t RIDERS = 4;  // one Apocalyptic Rider of each rank 0..3

// Populates plane 1 once for a new world.
void populatecelestial();
// The walk's handling of one square: skipped when a player or fixed slot
// other than the independents owns it, or when units stand there.
void popcelestialsquare(int32_t x, int32_t y);
// The four Riders, each on a random Bronze Castle of the plane; none when the
// plane has no Bronze Castle.
void popriders();
