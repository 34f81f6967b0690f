// The ground a battle on a square is fought on: the square's own ground, or
// for the squares that join land and water (bridges, fords, ports) the
// ground that prevails on the land around.
#pragma once
#include <cstdint>

// The ground class 0..28 of a battle on (x, y); the void (23) off the map
// or without terrain.
int32_t dominantground(int32_t x, int32_t y);
