// What the world rules ask of the map view: its per-player, per-plane ground
// state and two entry points. The entry points are hooks that the drawing
// installs, so the rules never call into the display library; without them
// they do nothing.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "worldgen/planes.h"

constexpr int8_t GROUNDSTALE = -1;

// The ground state of a viewer's plane, stale after a vision update, and the
// planes whose ground a dug wall altered.
extern int8_t groundstate[MAXPLAYERS][MAXPLANES];
extern uint8_t groundaltered[MAXPLANES];
extern void (*updatedrawsqhook)(int32_t player);
extern void (*validategroundhook)(int32_t plane, int32_t player);
// Rebuilds the draw flags of a viewer (-1 all) from its knowledge.
void updatedrawsq(int32_t player);
// Re-checks the background ground tiles of a plane (-1 all) for a viewer.
void validateground(int32_t plane, int32_t player);
