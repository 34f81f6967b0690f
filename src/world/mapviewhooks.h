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

// The plane the map view shows; screens that pick squares read it.
extern int32_t viewedplane;
extern void (*centerviewhook)(int32_t x, int32_t y);
extern void (*viewplanehook)(int32_t plane);
// Centres the map view on a square, switching to its plane; nothing without
// a map view.
void centerview(int32_t x, int32_t y);
// Switches the map view to a plane (0..10; others are ignored).
void viewplane(int32_t plane);
