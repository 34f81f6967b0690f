// The population engine: runs the compiled population tables on a square.
// A table either is one program or draws its row with one rnd(size); its
// steps place groups with populate, test chances, call other tables and hold
// or release the square. Every draw is taken when its step is reached.
#pragma once
#include <cstdint>

// The wild-land chance factor of the current world, 1 + 0.01 x p for the
// society's density p in percent; fchance(N) in a table tests rnd(100)
// against N times it.
extern float popwildfactor;

// Sets popwildfactor from the density p the way the main-world walk does:
// computed in double precision, held as a single-precision float.
void setpopwildfactor(int32_t p);
// The scaled chance N x popwildfactor, as the tables test it.
float popscaledchance(int32_t n);
// The table of a name, -1 none.
int32_t poptablenamed(const char *name);
// The table that handles a terrain in the main-world walk, -1 none.
int32_t popterraintable(int32_t terrain);
// Runs a table on a square with strength s (a table of rows draws its row);
// the last unit it placed, -1 none.
int32_t popruntable(int32_t table, int32_t x, int32_t y, int32_t s);
// Runs row v of a table of rows without drawing it; -1 also for a value no
// row holds.
int32_t poprunrow(int32_t table, int32_t v, int32_t x, int32_t y, int32_t s);
