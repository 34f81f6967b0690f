/*
 * Puts the computer players' globals at their base values around each test and offers helpers that
 * edit units, templates and map knowledge in place. SetUp and TearDown wrap the base fixture's and
 * write the same values, so fresh can run one after the other between table cases. The arming and
 * strength helpers write through the unit's template, so units sharing a template change together.
 */
#include "aiworld.h"

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "movement/aiturn.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

void aiworld::SetUp() {
  moveworld::SetUp();
  aithreshold[0] = 200;
  aithreshold[1] = 200;
  aithreshold[2] = 175;
  aicitadels = 0;
  aiinterest = {};
}

void aiworld::TearDown() {
  waysure = 0;
  // Computer turns set the thresholds; other tests search with the usual ones.
  aithreshold[0] = 200;
  aithreshold[1] = 200;
  aithreshold[2] = 175;
  aiinterest = {};
  aicitadels = 0;
  moveworld::TearDown();
}

void aiworld::fresh() {
  TearDown();
  SetUp();
}

int32_t weaponinrange(int32_t lo, int32_t hi) {
  for (int32_t w = 0; w < MAXWEAPONS; w++)
    if (weapontab[w].range >= lo && weapontab[w].range <= hi) return w;
  ADD_FAILURE() << "no weapon of range " << lo << ".." << hi;
  return 0;
}

void arm(int32_t unr, int64_t kind, int32_t wnr) {
  montab[unittab[unr].mnr].weapons[0] = monattack{kind, wnr, 1};
  montab[unittab[unr].mnr].weapons[1] = monattack{0, 0, 0};
}

void armlong(int32_t unr) { arm(unr, 2, weaponinrange(4, 99)); }

int32_t troop(int32_t x, int32_t y, int32_t p, uint64_t move) { return putunit(x, y, p, movetemplate(move)); }

void sethp(int32_t unr, int16_t hp) {
  montab[unittab[unr].mnr].hp = hp;
  unittab[unr].hp = hp;
}

void know(int32_t p, int32_t x, int32_t y, int32_t w, int32_t h, int8_t v) {
  for (int32_t i = x; i < x + w; i++)
    for (int32_t j = y; j < y + h; j++) squares[i][j].known[p] = v;
}

// Draws for real and then puts the saved state back. The bounds must come in the order in which
// the code under test will draw them.
std::vector<int32_t> peekdraws(std::initializer_list<int32_t> ns) {
  const randstate s = rndstate();
  std::vector<int32_t> out;
  for (int32_t n : ns) out.push_back(rnd(n));
  setrndstate(s);
  return out;
}
