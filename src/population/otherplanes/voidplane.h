// The Void's population when a new world is set up: its groups in the Forests
// of Cubes, the Glowing Groves and the empty reaches, the Void Lord in the
// Corkscrew Towers, and the two beings of which only one may exist, the
// Vastness and the King in Yellow. They serve the horrors, as do most rows of
// the Void's shared group table.
#pragma once
#include <cstdint>

// Populates plane 9 once for a new world.
void populatevoid();
// The walk's handling of one square: skipped when anybody but the
// independents or the horrors owns it, or when units stand there.
void popvoidsquare(int32_t x, int32_t y);
