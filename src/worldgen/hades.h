// Three further planes that are not grown from noise: Hades (plane 5), a dead
// mirror of the main world; the Void (plane 9), a small empty plane of strange
// sites whose portals lead back to the upper planes; and the Primal Plane
// (plane 7), read from its map file in the data directory.
#pragma once
#include <cstdint>

constexpr int32_t VOID_SIZE = 36;
constexpr int16_t MARK_VOID = 100;
constexpr const char *PRIMAL_MAPFILE = "primal.vrkm";

// Appends Hades with the main world's size, every square the ghostly
// counterpart of the main-world terrain at the same place.
void createhades();
// Appends the Void, all of it Void terrain.
void createvoid();
// Appends the Primal Plane from its map file and marks its cold squares.
void createprimalplane();
// The ghost settlements of Hades, its citadel, temple and gateways.
void createhadesspecterr();
// The Void's sites, the one-way returns to the void-return sites and the
// Nexus, and the Corkscrew Towers.
void createvoidspecterr();
// The Hades terrain that a main-world terrain turns into when Hades is made.
int32_t hadesterrain(int32_t t);
