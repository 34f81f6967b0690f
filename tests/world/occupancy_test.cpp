/*
 * Checks the record of who stands on a square: the unit count in squnits and the defender and
 * attacker in squares. The tests place units in the shared world, have updatesqarmy recount one
 * square or updateallsqarmies recount them all, and compare the result through at(). A count of -1
 * marks a square where hostile armies meet, and a player of -1 means nobody. The random test also
 * holds the recount of single squares against the full one. The last test covers library levels,
 * which come from terrain, owner and enchantments instead of units.
 */
#include "world/occupancy.h"

#include <gtest/gtest.h>

#include <vector>

#include "magic/enchant.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

class Occupancy : public unitworld {};

// A unit that stands alone, following nobody.
int32_t place(int32_t x, int32_t y, int32_t p, const char *name = "Spearman") {
  const int32_t u = newunit(x, y, p, -1, tmpl(name));
  EXPECT_GE(u, 0);
  return u;
}

struct occupancy {
  int16_t units, defender, attacker;
  bool operator==(const occupancy &) const = default;
};

occupancy at(int32_t x, int32_t y) { return {squnits[x][y], squares[x][y].defender, squares[x][y].attacker}; }

// Squares go in by rising x, then y, so two snapshots compare square by square as long as
// scanwidth and worldh stay the same between them.
std::vector<occupancy> snapshot() {
  std::vector<occupancy> all;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) all.push_back(at(x, y));
  return all;
}

}  // namespace

TEST_F(Occupancy, OneArmyHoldsItsSquare) {
  place(3, 3, 2);
  place(3, 3, 2);
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{2, 2, -1}));
  updatesqarmy(4, 4);
  EXPECT_EQ(at(4, 4), (occupancy{0, -1, -1}));
  updatesqarmy(-1, 4);  // off the map: nothing
}

TEST_F(Occupancy, NonCombatantsCountButHoldNothing) {
  place(3, 3, 2, "Raven Spy");
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{1, -1, -1}));
  place(3, 3, 4);
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{2, 4, -1}));  // a hostile spy starts no battle
}

TEST_F(Occupancy, AlliesShareTheSquareWithTheFirstArmyOwner) {
  ally(2, 5);
  place(3, 3, 2);
  updatesqarmy(3, 3);
  for (int i = 0; i < 3; i++) place(3, 3, 5);
  updatesqarmy(3, 3);
  // Three units of player 5 outnumber the one of player 2, but they are allies: the count is 1 + 3
  // and the holder does not change.
  EXPECT_EQ(at(3, 3), (occupancy{4, 2, -1}));  // the owner keeps it while it has units there
}

TEST_F(Occupancy, EqualHostileArmiesGoToTheLowerPlayer) {
  const int32_t a = place(3, 3, 7);
  place(3, 3, 4);
  // Placing a unit already updates the record, so player 7, who came first, would count as the
  // holder. Clearing it makes the recount choose between one unit each.
  squares[3][3].defender = -1;
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{-1, 4, 7}));
  // The battle ends: the attacker's unit dies.
  killunit(a);
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{1, 4, -1}));
}

TEST_F(Occupancy, TheLargerArmyTakesAnEmptySquare) {
  place(3, 3, 4);
  for (int i = 0; i < 2; i++) place(3, 3, 7);
  squares[3][3].defender = -1;
  updatesqarmy(3, 3);
  // Player 4 came first and has the lower number, yet two units against one decide for 7.
  EXPECT_EQ(at(3, 3), (occupancy{-1, 7, 4}));
}

TEST_F(Occupancy, TerrainUnitsNeverCount) {
  newunit(3, 3, PL_TERRAIN, FOL_BATTLE, tmpl("Spearman"));
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{0, -1, -1}));
  place(3, 3, 4);
  updatesqarmy(3, 3);
  EXPECT_EQ(at(3, 3), (occupancy{1, 4, -1}));
}

TEST_F(Occupancy, RecountClearsEmptySquares) {
  place(3, 3, 2);
  // No unit stands on (5, 5), so only a recount that also visits empty squares can reset these
  // values.
  squnits[5][5] = 7;  // stale
  squares[5][5].defender = 3;
  squares[5][5].attacker = 4;
  updateallsqarmies();
  EXPECT_EQ(at(5, 5), (occupancy{0, -1, -1}));
  EXPECT_EQ(at(3, 3), (occupancy{1, 2, -1}));
}

TEST_F(Occupancy, StaysRightThroughCreationMoveAndRemoval) {
  // Random armies are made, moved and removed; after each change the rules
  // recount the squares that changed, and a full recount finds nothing else.
  ally(1, 2);
  const char *names[] = {"Spearman", "Archer", "Raven Spy"};
  seedrnd(99);
  std::vector<int32_t> alive;
  for (int step = 0; step < 400; step++) {
    const int32_t op = rnd(3);
    // With nothing alive there is no unit to move or remove, so the step creates one whatever was
    // drawn.
    if (op == 0 || alive.empty()) {
      const int32_t x = rnd(4), y = rnd(4);
      const int32_t u = newunit(x, y, rnd(4), -1, tmpl(names[rnd(3)]));
      ASSERT_GE(u, 0);
      alive.push_back(u);
      updatesqarmy(x, y);
    } else if (op == 1) {
      const size_t k = static_cast<size_t>(rnd(static_cast<int32_t>(alive.size())));
      unit &un = unittab[alive[k]];
      // The move writes the coordinates directly, so the old ones are kept first: both the square
      // left and the square entered need a recount.
      const int32_t ox = un.x, oy = un.y;
      un.x = rnd(4);
      un.y = rnd(4);
      updatesqarmy(ox, oy);
      updatesqarmy(un.x, un.y);
    } else {
      const size_t k = static_cast<size_t>(rnd(static_cast<int32_t>(alive.size())));
      // The position is read before the unit is killed, because the recount afterwards needs it.
      const int32_t ox = unittab[alive[k]].x, oy = unittab[alive[k]].y;
      killunit(alive[k]);
      alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(k));
      updatesqarmy(ox, oy);
    }
    const std::vector<occupancy> kept = snapshot();
    updateallsqarmies();
    ASSERT_EQ(snapshot(), kept) << "step " << step;
  }
  // And the counts are the units standing there.
  for (int32_t x = 0; x < 4; x++)
    for (int32_t y = 0; y < 4; y++) {
      int32_t n = 0;
      for (int32_t u : alive) n += unittab[u].x == x && unittab[u].y == y;
      // A contested square holds -1 instead of a number, so only the others can be compared with
      // n.
      if (squnits[x][y] >= 0) {
        EXPECT_EQ(squnits[x][y], n) << x << "," << y;
      }
    }
}

TEST_F(Occupancy, NewUnitsAreCountedAtOnce) {
  place(6, 6, 3);
  EXPECT_EQ(at(6, 6), (occupancy{1, 3, -1}));
  place(6, 6, 3);
  EXPECT_EQ(squnits[6][6], 2);
}

TEST_F(Occupancy, LibraryLevels) {
  squares[2][2].terrain = 13;   // Magic Library: 2
  squares[3][3].terrain = 88;   // Academy of Higher Magic: 3
  squares[4][4].terrain = 9;    // City: 1
  for (int32_t x : {2, 3, 4}) squares[x][x].owner = 6;
  EXPECT_EQ(sqlibrarylevel(2, 2), 2);
  EXPECT_EQ(sqlibrarylevel(3, 3), 3);
  EXPECT_EQ(sqlibrarylevel(5, 5), 0);
  EXPECT_EQ(sqlibrarylevel(-1, 5), 0);
  // The three squares of player 6 add up: 2 + 3 + 1.
  EXPECT_EQ(countlibraries(6), 6);
  EXPECT_EQ(countlibraries(7), 0);
  // A library enchantment of the owner's side adds its level; an enemy's does not.
  rittab[5].fx[0] = {1156, 2};
  putench(40, 6, 2, 2, 5);
  EXPECT_EQ(sqlibrarylevel(2, 2), 4);
  putench(40, 9, 4, 4, 5);
  EXPECT_EQ(sqlibrarylevel(4, 4), 1);
  ally(6, 9);
  EXPECT_EQ(sqlibrarylevel(4, 4), 3);
  // The levels are now 2 + 2, 3 and 1 + 2, since the ally's enchantment counts for player 6 too.
  EXPECT_EQ(countlibraries(6), 10);
  // The ritual table is shared by the whole test program, so the borrowed entry is cleared again.
  rittab[5].fx[0] = {0, 0};
}
