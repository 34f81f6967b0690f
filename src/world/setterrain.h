// Setting a square's terrain, which keeps the square consistent with it
// (gems, owner, conversion flags, ground), and the starting contents a square
// gets when a world is made: gems and corpses.
#pragma once
#include <cstdint>

// Sets the terrain and tidies the square; ignored off the map or for a
// terrain outside 0..terrainlast.
void setterrain(int32_t x, int32_t y, int32_t t);
// 1 when the square is worth owning for the player (-1: for anybody).
int32_t sqownable(int32_t p, int32_t x, int32_t y);
// Rolls the square's four gem incomes from its terrain.
void initgems(int32_t x, int32_t y);
// Rolls the square's eight corpse counters from its terrain.
void initcorpses(int32_t x, int32_t y);
// The starting contents of a square: gems and corpses, and no name.
void initsquare(int32_t x, int32_t y);
// Lets the Void spread from (x, y): count random walks through Void and void
// gateways, each turning the first other square of the plane it reaches into
// Void.
void alterterrains(int32_t x, int32_t y, int32_t count);
// The ruined form of a settlement or castle, -1 when there is none.
int32_t ruinterrain(int32_t t);
