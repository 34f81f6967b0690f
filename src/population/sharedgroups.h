// The groups shared by the population of every plane and by the world events:
// horrors, dream horrors, the Void's creatures, the Celestial Plane's hosts
// and holy men, and the cavern peoples of Agartha. Each puts one group on one
// square, every creature as a plain unit following nobody.
#pragma once
#include <cstdint>

constexpr int32_t HORRORROWS = 10;  // the horror group's d10

// One horror group of strength s for the owner; the last unit placed, -1 none.
// The Soultorn rows are drawn again on a wet square.
int32_t pophorrorgroup(int32_t x, int32_t y, int32_t s, int32_t owner);
// One dream horror for the horrors.
void popdreamhorror(int32_t x, int32_t y);
// One group of the Void, mostly for the horrors; some rows hold the square.
void popvoidgroup(int32_t x, int32_t y, int32_t s);
// One host of the Celestial Plane; holds the square.
void popcelestialgroup(int32_t x, int32_t y, int32_t s);
// A few holy men of the Celestial Plane, each by its own chance.
void popholymen(int32_t x, int32_t y);
// One cavern group of Agartha for the independents; holds the square.
void popagarthagroup(int32_t x, int32_t y, int32_t s);
// True where the horror group's Soultorn rows are drawn again: water terrain,
// a flooded square, or no square of the world.
bool popwetsquare(int32_t x, int32_t y);
