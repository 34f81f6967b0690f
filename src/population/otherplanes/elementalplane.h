// The population of the Elemental Planes when a new world is set up: the
// beings of the four regions, the courts of the citadels, the garrisons of the
// Gateways, the sites around the Nexus and the Nexus itself. The groups are
// population tables (gamedata/population/elemental.txt); this walk hands each
// square to the table of its terrain.
#pragma once
#include <cstdint>

constexpr int32_t NEXUSROWS = 15;          // the Nexus garrison's draw
constexpr int32_t NEXUSHOSTFIRST = 7;      // the elemental hosts, rows 7 to 10, that take a Gateway's place
constexpr int32_t NEXUSHOSTLAST = 10;
constexpr uint32_t SQ_NEXUS = 0x20;        // the Nexus is open to the world events
constexpr int32_t VAULTRUNELEVEL = 10;     // the Eternal Vault's rune traps
constexpr int32_t ENCH_FLAMERUNETRAP = 23;
constexpr int32_t ENCH_FROSTRUNETRAP = 24;

// The centre square of the plane, the Nexus; false when the plane is not in
// the table.
bool elementalcentre(int32_t &cx, int32_t &cy);
// The larger of the distances to the centre along each axis.
int32_t centredistance(int32_t x, int32_t y);
// The table of a terrain in the walk, -1 none (the Gateways and the Eternal
// Vault are handled by the walk itself).
int32_t elementaltable(int32_t terrain);
// The Eternal Vault: guardians, ballistas, a vessel casting two rune traps on
// the square, and treasure; holds.
void popeternalvault(int32_t x, int32_t y);
// Kills every living unit standing on (gx, gy) and recounts the square.
void cleargateway(int32_t gx, int32_t gy);
// The garrison of row r of the Nexus on (nx, ny), with the flag and the hold.
void popnexusrow(int32_t nx, int32_t ny, int32_t r);
// The Nexus garrison drawn by rnd(NEXUSROWS).
void popnexus(int32_t nx, int32_t ny);
// True for a square the walks populate: owned by the independents or by
// nobody, with no units.
bool elementalfree(int32_t x, int32_t y);
// Runs the case of one square's terrain.
void popelementalsquare(int32_t x, int32_t y);
// Populates the Elemental Plane once for a new world.
void populateelementalplane();
