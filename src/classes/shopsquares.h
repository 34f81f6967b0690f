// The squares a player owns, as the monthly shop reads them: one scan of the
// owner grid per build, column by column, with each square's citadel test
// made once.
#pragma once
#include <cstdint>
#include <vector>

struct treqanswer {
  int32_t treq, citadel, answer;
};

struct shopsquares {
  int32_t p = -1;
  std::vector<int16_t> x, y;       // the owned squares in scan order
  std::vector<int32_t> citadels;   // those that are citadels for p, as indices into x and y
  // ownsmeeting's answers since the scan: a build asks the same few
  // requirements of many records, and no square changes during it.
  mutable std::vector<treqanswer> answers;
};

// The owned squares of p: those the running build took, else a fresh scan.
const shopsquares &ownedsquares(int32_t p);
// Takes p's squares for a build and keeps them until endshopsquares.
const shopsquares &beginshopsquares(int32_t p);
void endshopsquares();
// 1 when p owns a square that meets the terrain requirement (-1 every square),
// and is a citadel for p where citadel is set.
int32_t ownsmeeting(const shopsquares &own, int32_t treq, int32_t citadel);
