// Square clean-up: owners, army owners, pending battles and hold flags
// brought in line with the units on a square; Inferno's converts.
#include "turn/squareclean.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Checks cleansq against a table of single-square situations, and infernoconvert against four
// units on two squares. The fixture supplies three templates: a plain fighter, a carrier of the
// convert ability and a non-combatant. A table row rebuilds the world, places its units, then
// writes the square's owner, defender, attacker and hold bit, so cleansq starts from exactly the
// row's values. Its results are read back from the same square.
constexpr int32_t SOLDIER = 1900, CONVERT = 1901, SPY = 1902;
constexpr int32_t FX_TESTCONVERT = 77;
constexpr int16_t TERR_MYSTICALCOLUMN = 89;  // worth owning for anybody

class SquareClean : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = SPY;
    plaintemplate(SOLDIER, "Test Soldier");
    plaintemplate(CONVERT, "Test Convert");
    // infernoconvert is called with this same number, which is what sets converts apart from the
    // plain soldier.
    montab[CONVERT].fx[0] = {FX_TESTCONVERT, 1};
    plaintemplate(SPY, "Test Spy");
    montab[SPY].spec |= SPEC_NOCOMBAT;
  }
};

TEST_F(SquareClean, OwnersDefendersAttackersAndHoldFlags) {
  struct unitat {
    int32_t owner, mnr;
  };
  const struct {
    const char *name;
    int16_t terrain;
    int8_t owner;
    int16_t defender, attacker;
    bool hold;
    std::vector<unitat> units;
    // Third argument of cleansq. With 1, defender 2 stays although no unit of his is there; with 0
    // he becomes -1, or the owner when the owner's units stand there, as in the row for owner 4.
    int32_t keep;
    int8_t wantowner;
    int16_t wantdefender, wantattacker;
    bool wanthold;
  } cases[] = {
      {"a plain of no worth loses its owner", TERR_PLAIN, 3, -1, -1, false, {}, 1, -1, -1, -1, false},
      {"a forest keeps its owner", TERR_FOREST, 3, -1, -1, false, {}, 1, 3, -1, -1, false},
      {"keep 1 leaves a departed defender", TERR_FOREST, 24, 2, -1, false, {}, 1, 24, 2, -1, false},
      {"keep 0 drops a departed defender", TERR_FOREST, 24, 2, -1, false, {}, 0, 24, -1, -1, false},
      {"keep 0 names the owner's army", TERR_MYSTICALCOLUMN, 4, -1, -1, false, {{4, SOLDIER}}, 0, 4, 4, -1, false},
      {"an attacker without units goes", TERR_FOREST, 24, 2, 5, false, {{2, SOLDIER}}, 1, 24, 2, -1, false},
      {"an attacker equal to the defender goes", TERR_FOREST, 24, 2, 2, false, {{2, SOLDIER}}, 1, 24, 2, -1,
       false},
      {"an attacker with units stays", TERR_FOREST, 24, 2, 5, false, {{2, SOLDIER}, {5, SOLDIER}}, 1, 24, 2, 5,
       false},
      {"no hold flag without units", TERR_FOREST, 24, -1, -1, true, {}, 1, 24, -1, -1, false},
      {"independents keep holding", TERR_FOREST, 24, 24, -1, true, {{24, SOLDIER}}, 1, 24, 24, -1, true},
      {"the present player takes an abandoned square", TERR_MYSTICALCOLUMN, 1, 1, -1, false, {{0, SOLDIER}}, 1, 0,
       0, -1, false},
      {"a spy takes nothing", TERR_MYSTICALCOLUMN, 1, 1, -1, false, {{0, SPY}}, 1, 1, 1, -1, false},
      {"the owner still there keeps it", TERR_MYSTICALCOLUMN, 1, 1, -1, false, {{0, SOLDIER}, {1, SOLDIER}}, 1, 1,
       1, -1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // gtest calls these once per test, not per row. Without the rebuild, units of earlier rows
    // would still stand on the square and change the result.
    TearDown();
    SetUp();
    constexpr int32_t x = 7, y = 6;
    paint(x, y, 1, 1, c.terrain);
    for (const unitat &u : c.units) putunit(x, y, u.owner, u.mnr);
    square &sq = squares[x][y];
    // Written after the units are placed, so nothing that placing them may do to the square can
    // replace the row's values.
    sq.owner = c.owner;
    sq.defender = c.defender;
    sq.attacker = c.attacker;
    if (c.hold) sq.spec |= SQ_HOLD;
    cleansq(x, y, c.keep);
    EXPECT_EQ(sq.owner, c.wantowner);
    EXPECT_EQ(sq.defender, c.wantdefender);
    EXPECT_EQ(sq.attacker, c.wantattacker);
    EXPECT_EQ((sq.spec & SQ_HOLD) != 0, c.wanthold);
  }
}

TEST_F(SquareClean, InfernoTakesConvertsOnTheSquareOrAnywhere) {
  const int32_t here = putunit(3, 3, 0, CONVERT);
  const int32_t there = putunit(9, 9, 5, CONVERT);
  const int32_t plain = putunit(3, 3, 0, SOLDIER);
  // Right template and right square, so its zero hit points are the one reason it is passed over.
  const int32_t dead = putunit(3, 3, 2, CONVERT);
  unittab[dead].hp = 0;
  infernoconvert(3, 3, FX_TESTCONVERT);
  EXPECT_EQ(unittab[here].owner, PL_INFERNO);
  EXPECT_EQ(unittab[there].owner, 5);
  EXPECT_EQ(unittab[plain].owner, 0);
  EXPECT_EQ(unittab[dead].owner, 2);
  // Coordinates of -1 stand for the whole world, so the convert at 9,9, spared by the first call,
  // now changes hands.
  infernoconvert(-1, -1, FX_TESTCONVERT);
  EXPECT_EQ(unittab[there].owner, PL_INFERNO);  // a human player's unit too
  EXPECT_EQ(unittab[plain].owner, 0);
  EXPECT_EQ(unittab[dead].owner, 2);
  EXPECT_EQ(unittab[here].x, 3);
}

}  // namespace
