// Random squares of a given kind for world creation, population, events and
// the computer players. Every picker draws from the game generator in a fixed
// order, so a replayed seed picks the same squares, and every picker sets its
// out values to -1, -1 before it looks.
#pragma once
#include <cstdint>

constexpr int32_t RANDLOC_TRIES = 500000;
constexpr int32_t RANDCITADEL_TRIES = 200;
constexpr int32_t RANDLOC2_TRIES = 100000;
constexpr int32_t RANDOWNED_KEEP = 1000;
constexpr int32_t NEARRAND_KEEP = 1024;

// Kinds of square that randloc2 looks for.
constexpr int32_t RL2_ANY = 0;
constexpr int32_t RL2_DRYLAND = 1;   // dry passable land
constexpr int32_t RL2_PASSABLE = 2;  // anything but walls
constexpr int32_t RL2_NEAR = 3;      // dry passable land near the square given

// A square of the plane (-1 the scanned world, -2 planes 0, 2 and 3) that
// meets the requirement; 1 when found.
int32_t randloc(int32_t plane, int32_t treq, int32_t &x, int32_t &y);
// The draws randloc of the plane makes when no square meets its
// requirement; -1 when the draws of its tries vary.
int64_t randlocmisseddraws(int32_t plane);
// A square meeting requirement a whose 3x3 block holds min..max squares
// meeting requirement b; 1 when found.
int32_t randlocnbors(int32_t plane, int32_t treqa, int32_t treqb, int32_t min, int32_t max, int32_t &x, int32_t &y);
// A citadel of the plane that neither p nor an ally of p owns; 1 when found.
int32_t randforeigncitadel(int32_t p, int32_t plane, int32_t &x, int32_t &y);
// 1 when some square owned by p on the plane meets the requirement; with out
// values, one of the first 1,000 such squares in row order.
int32_t randownedloc(int32_t p, int32_t plane, int32_t treq, int32_t *x, int32_t *y);
// A square of the plane meeting the requirement, biased toward (x, y); 1 when found.
int32_t nearrandloc(int32_t plane, int32_t treq, int32_t x, int32_t y, int32_t &ox, int32_t &oy);
// A square of a kind (RL2_*), free of units when asked, in the plane (-1
// any), of terrain a or b (a -1: any), with room for a start site of size 1
// or 4. Kind RL2_NEAR reads the square to look near from x and y. 1 when found.
int32_t randloc2(int32_t plane, int32_t kind, int32_t nounits, int32_t size, int32_t ta, int32_t tb, int32_t &x,
                 int32_t &y);
