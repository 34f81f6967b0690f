// Agartha (plane 3): the underworld directly below the main world and of its
// size. Solid cave wall under the land, caverns of rock ground, magma pools,
// fungus and crystal groves, deep-earth deposits, the Ancient Statue of
// Dvalin with its treasure, and two pits up to the main world.
#pragma once
#include <cstdint>

// Marks of the builder.
constexpr int16_t MARK_AG_CAVES = 200;
constexpr int16_t MARK_AG_CAVERN = 201;
constexpr int16_t MARK_AG_CLEARING = 202;
constexpr int16_t MARK_AG_MAGMA = 203;

constexpr int32_t AGARTHA_FLOODPASSES = 100;
constexpr int32_t AGARTHA_PITS = 2;

// Appends Agartha and digs its caverns.
void createagartha();
// Places Agartha's sites, groves and deposits and its two ways up.
void createagarthaspecterr();
// Three times, a random Rock Ground (189) square next to (x, y) takes its terrain.
void spreadsite(int32_t x, int32_t y);
// Walls up every Rock Ground (47) square that meets open ground only
// through a diagonal gap between two Cave Walls.
void diagonalfix();
