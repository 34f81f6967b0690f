// The fixture of the computer players' tests: the movement world with the
// computer turn's state at its base values, and helpers for shooters, unled
// troops and strengths.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "moveworld.h"

class aiworld : public moveworld {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the test's world afresh, for the next case of a table.
  void fresh();
};

// The first weapon whose range lies in [lo, hi].
int32_t weaponinrange(int32_t lo, int32_t hi);
// Gives the unit's template a single attack.
void arm(int32_t unr, int64_t kind, int32_t wnr);
// Gives the unit's template a single attack of range 4 or more.
void armlong(int32_t unr);
// A unit of a template of its own, moving as given, for player p on (x, y)
// following nobody.
int32_t troop(int32_t x, int32_t y, int32_t p, uint64_t move = 0);
// A template's strength at full health set through its hit points: the
// unit's template gets hp hit points and the unit is healed to them.
void sethp(int32_t unr, int16_t hp);
// Marks a rectangle known to player p (1 remembered).
void know(int32_t p, int32_t x, int32_t y, int32_t w, int32_t h, int8_t v = 1);
// The next draws of the game generator, left undrawn: rnd(n) for each n.
std::vector<int32_t> peekdraws(std::initializer_list<int32_t> ns);
