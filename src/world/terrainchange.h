// Changes of a square's terrain by rituals, world events, armies and
// battles: settlements sacked one step, land laid waste, sites destroyed,
// forests chopped or burnt, cave walls dug and caves flooded. Each change is
// a fixed mapping from terrain to terrain.
#pragma once
#include <cstdint>

constexpr int16_t FIRE_BURNING = 100;
constexpr int32_t REFLOODS = 100;  // floodings after a dig, at most

// 1 when the square holds a settlement or site that can be reduced one step;
// with apply it is reduced, and 1 says the change was made.
int32_t reducesettlement(int32_t player, int32_t x, int32_t y, int32_t apply);
// Lays the square waste one step.
void desolatesquare(int32_t x, int32_t y);
// Replaces a special site by its destroyed form.
void destroyterrain(int32_t player, int32_t x, int32_t y);
// Sets a burnable square on fire.
void burnsq(int32_t player, int32_t x, int32_t y);
// Chops the forest of a square; 1 when changed.
int32_t chopsq(int32_t x, int32_t y);
// Chops every square within radius r, sparing the players' homes.
void chopcircle(int32_t x, int32_t y, float r);
// Digs out a cave wall.
void digsquare(int32_t player, int32_t x, int32_t y);
// Spreads the water of a plane's seas and rivers into every dry square it
// reaches; the number of squares flooded.
int32_t floodplane(int32_t planenr);
// Makes the cave walls of a plane moist next to water and dry elsewhere.
void updatemoistwalls(int32_t planenr);
