// What the world rules ask of the subsystems that come after them: the map
// view, the player slots of the class rules, the enchantments, the turn
// engine and the network. Each is the least the world rules need: the map
// view's two entry points are hooks that the drawing installs (the rules
// never call into the display library), the network services act as in a
// game on one machine, and the turn engine's elimination of players waits
// for the turn engine.
#pragma once
#include <array>
#include <cstdint>

#include "classes/players.h"
#include "worldgen/planes.h"

constexpr int32_t INCOMEKINDS = 14;  // resource kinds 0..13 held by a player
constexpr int8_t GROUNDSTALE = -1;

// Map view. Its per-player, per-plane ground state, stale after a vision
// update, and the planes whose ground a dug wall altered.
extern int8_t groundstate[MAXPLAYERS][MAXPLANES];
extern uint8_t groundaltered[MAXPLANES];
extern void (*updatedrawsqhook)(int32_t player);
extern void (*validategroundhook)(int32_t plane, int32_t player);
// Rebuilds the draw flags of a viewer (-1 all) from its knowledge.
void updatedrawsq(int32_t player);
// Re-checks the background ground tiles of a plane (-1 all) for a viewer.
void validateground(int32_t plane, int32_t player);
// Non-zero while a human player's turn screen runs.
extern uint8_t turnscreenrunning;

// Player slots: home squares (-1 none), cached monthly incomes (-1 not
// computed) and the effect value of a key.
extern std::array<int16_t, MAXPLAYERS> homex, homey;
extern int32_t incomecache[MAXPLAYERS][INCOMEKINDS];
void resetincomecache();
// The class value of the key plus the units' values: summed (summode not 0)
// or the largest; 0 for a negative player, fatal above 31.
int32_t gpfx(int32_t player, int32_t key, int32_t summode);

// Enchantments: the conqueror p destroys those of its enemies on the square.
void conquerench(int32_t p, int32_t x, int32_t y);

// Turn engine: eliminates the players left without commanders or citadels.
void removedeadplayers();

// Network. A terrain change a player causes: made when the square's terrain
// is expected (-1 any); 1 when made.
int32_t alterterrainonserver(int32_t player, int32_t x, int32_t y, int32_t expected, int32_t expected2,
                             int32_t target);
// A network client sends a changed square, or a dug square's new ground, to
// the server; nothing in a game on one machine.
void sendsquarealteration(int32_t player, int32_t x, int32_t y);
void sendgroundchange(int32_t player, int32_t x, int32_t y, int32_t ground);
