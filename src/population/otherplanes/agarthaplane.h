// Agartha's population when a new world is set up: the beasts and peoples of
// its cave floors, magma, fungus and crystal forests, the cavern groups of its
// deep deposits, and the fixed courts of the Granite Citadel, the Sealed
// Chamber, the Katabatic Cave and the cave temples. All are independents.
#pragma once
#include <cstdint>

// Populates plane 3 once for a new world.
void populateagartha();
// The walk's handling of one square: skipped in a start area, when anybody
// but the independents owns it, or when units stand there.
void popagarthasquare(int32_t x, int32_t y);
