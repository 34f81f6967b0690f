// Square enchantments, troll forests, fairy circles, Miasma and gold mines
// at the month's end.
#include "turn/squareeffects.h"

#include <gtest/gtest.h>

#include <vector>

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/arrivals.h"
#include "turn/monthkeeperfixture.h"
#include "units/followers.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Terrains of the tests, by number.
constexpr int16_t FAIRYCIRCLE = 197, GOLDMINE = 34;

// Two tests give player 0 a class. Both slots return to -1 afterwards, or a leftover Troll King
// could keep the forests of a later test alive.
class SquareEffects : public monthkeeper {
protected:
  void TearDown() override {
    playerclass[0] = playerclass[1] = -1;
    monthkeeper::TearDown();
  }
};

TEST_F(SquareEffects, EnchantmentsServeOnlyTheSquaresOwner) {
  constexpr int32_t x = 5, y = 5;
  const struct {
    const char *name;
    int32_t type, caster, squareowner;
    bool acts;
  } cases[] = {
      {"shepherds of the owner", ENCH_SHEPHERDS, 0, 0, true},
      {"shepherds of a former owner", ENCH_SHEPHERDS, 0, 1, false},
      {"Miasma of anyone", ENCH_MIASMA, 1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    squares[x][y].owner = static_cast<int8_t>(c.squareowner);
    putench(c.type, c.caster, x, y);
    // Finds a seed whose first roll is below 33, so the effect's chance succeeds in all rows and a
    // missing shepherd can only be due to the ownership rule. A result of 0 means no seed was
    // found and ends the test.
    ASSERT_NE(seedwhere([] { return rnd(100) < 33; }), 0u);
    // Miasma has its own step and leaves a fog bit on the square, whereas the shepherds'
    // enchantment leaves a unit to count.
    if (c.type == ENCH_MIASMA) {
      swampmiasma();
      EXPECT_EQ((squares[x][y].spec & SQ_POISONFOG) != 0, c.acts);
    } else {
      enchantmentsmonth();
      EXPECT_EQ(countnamedunits(x, y, "Forest Shepherd"), c.acts ? 1 : 0);
    }
  }
}

TEST_F(SquareEffects, StormsNeverStayOnTheirOwnSquare) {
  constexpr int32_t x = 6, y = 6;
  int32_t around = 0;
  // Where a storm drifts depends on the draws, so one seed would prove little; thirty are tried,
  // each on a fresh world.
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    again();
    squares[x][y].owner = 0;
    putench(ENCH_PERPETUALSTORM, 0, x, y);
    seedrnd(seed);
    enchantmentsmonth();
    EXPECT_EQ(countnamedunits(x, y, "Storm Cloud"), 0);
    EXPECT_EQ(countnamedunits(x, y, "Storm Elemental"), 0);
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++)
        around += countnamedunits(x + dx, y + dy, "Storm Cloud") +
                  countnamedunits(x + dx, y + dy, "Storm Elemental");
  }
  // Guards against an empty success: if no storm ever appeared, the zero counts on the centre
  // would hold too. The centre is part of the sum but was just checked to be 0, so whatever is
  // counted stands on a neighbouring square.
  EXPECT_GT(around, 0);
}

TEST_F(SquareEffects, TrollForestsFadeWithoutATrollKing) {
  constexpr int32_t x = 4, y = 4;
  for (const bool king : {false, true}) {
    SCOPED_TRACE(king);
    again();
    paint(x, y, 1, 1, TERR_ANCIENTTROLLFOREST);
    squares[x][y].owner = 0;
    playerclass[0] = king ? CLASS_TROLLKING : -1;
    // Both passes get a roll below 10, the one that lets a forest fade. The king is then the only
    // difference between a forest that turns ordinary and one that stays.
    ASSERT_NE(seedwhere([] { return rnd(100) < 10; }), 0u);
    enchantmentsmonth();
    EXPECT_EQ(squares[x][y].terrain,
              king ? TERR_ANCIENTTROLLFOREST : TERR_ANCIENTFOREST);
  }
}

TEST_F(SquareEffects, CarrionNeverTakesCorpsesThatAreNotThere) {
  constexpr int32_t x = 4, y = 4;
  paint(x, y, 1, 1, TERR_TROLLFOREST);
  squares[x][y].owner = 0;
  playerclass[0] = CLASS_TROLLKING;
  // Carrion this month, and the stalker that comes without a corpse.
  ASSERT_NE(seedwhere([] {
              // Mirrors the order of the step's draws: a raw draw below 50 of 100 brings carrion,
              // two results are thrown away, and a last roll below 7 brings the stalker.
              if (rnddraw() % 100 >= 50)
                return false;
              // The values of these two do not matter, but they must be consumed or the next roll
              // would be compared with the wrong draw.
              rnddraw();
              rnd(100);
              return rnd(100) < 7;
            }),
            0u);
  enchantmentsmonth();
  EXPECT_EQ(countnamedunits(x, y, "Carrion Stalker"), 1);
  // The square starts without corpses, so taking one unchecked would leave some kind at a value
  // other than 0.
  for (int32_t k = 0; k < CORPSEKINDS; k++)
    EXPECT_EQ(squares[x][y].corpses[k], 0) << k;
}

TEST_F(SquareEffects, FairyCirclesDanceInTheSecondMonthOfSummer) {
  constexpr int32_t x = 3, y = 3, fx = 12, fy = 10;
  for (const int16_t left : {int16_t{3}, int16_t{2}, int16_t{1}}) {
    SCOPED_TRACE(left);
    again();
    seasonleft = left;
    paint(x, y, 1, 1, FAIRYCIRCLE);
    // The destination the test looks for: a dancer at 3,3 should end at 12,10.
    paint(fx, fy, 1, 1, TERR_ANCIENTFOREST);
    const int32_t u = putunit(x, y, 0, MW_SOLDIER);
    seedrnd(7);
    fairycircles();
    // Compared as an equivalence, so it fails both when the unit stays in the right month and when
    // it moves in a wrong one.
    EXPECT_EQ(unittab[u].x == fx && unittab[u].y == fy,
              left == FAIRYCIRCLE_SEASONLEFT);
  }
}

// Hostile armies sharing a square wait for their battle with the square's
// count at -1; the square still holds units for the month's square effects.
TEST_F(SquareEffects, SquaresWhereABattleIsPendingStillHoldUnits) {
  constexpr int32_t x = 3, y = 3, fx = 12, fy = 10;
  seasonleft = FAIRYCIRCLE_SEASONLEFT;
  paint(x, y, 1, 1, FAIRYCIRCLE);
  paint(fx, fy, 1, 1, TERR_ANCIENTFOREST);
  const int32_t mine = putunit(x, y, 0, MW_SOLDIER), theirs = putunit(x, y, 1, MW_SOLDIER);
  updatesqarmy(x, y);
  // Without the -1 the rest would exercise an ordinary square and say nothing about pending
  // battles.
  ASSERT_EQ(squnits[x][y], -1);
  seedrnd(7);
  fairycircles();
  EXPECT_EQ(unittab[mine].x, fx);
  EXPECT_EQ(unittab[theirs].x, fx);

  // A corpse eater breeds on a square of a pending battle.
  again();
  const int32_t ghoul = tmpl("Ghoul");
  setmonability(ghoul, FX_EATDEAD, 100);
  squares[x][y].corpses[0] = 2;
  const int32_t eater = putcom(x, y, 0, ghoul);
  putunit(x, y, 1, MW_SOLDIER);
  squares[x][y].defender = 0;
  updatesqarmy(x, y);
  ASSERT_EQ(squnits[x][y], -1);
  seedrnd(7);
  enchantmentsmonth();
  // One meal turns one corpse into one follower: corpses go from 2 to 1 and followers from 0 to 1.
  EXPECT_EQ(countfollowers(eater), 1);
  EXPECT_EQ(squares[x][y].corpses[0], 1);
}

TEST_F(SquareEffects, AGoldMineIsInvadedOnce) {
  constexpr int32_t x = 9, y = 9;
  for (const bool invaded : {false, true}) {
    SCOPED_TRACE(invaded);
    again();
    paint(x, y, 1, 1, GOLDMINE);
    if (invaded)
      squares[x][y].spec |= SQ_ACTIVE;
    // Both passes get a winning roll, so an already active mine stays empty because of its mark
    // and not by luck.
    ASSERT_NE(seedwhere([] { return rnd(1000) < 10; }), 0u);
    goldmineinvasion();
    EXPECT_NE(squares[x][y].spec & SQ_ACTIVE, 0u);
    EXPECT_EQ(squnits[x][y] > 0, !invaded);
  }
}

} // namespace

// A player's units may come to keep troll forests in the middle of the pass:
// the units its enchantment calls up carry the power here, and a forest later
// in the pass must then live, while without them it fades in some months.
TEST_F(SquareEffects, TrollForestsSeeKeepersArrivingInTheSamePass) {
  constexpr int32_t early = 2, site = 4, late = 7; // rows, in pass order
  // The sites lie at x 6, 8, 10, 12 and 14 in row 4. What they call up may stand one square away,
  // so keepers are counted over x 5 to 15 and rows 3 to 5.
  constexpr int32_t fx = 3, sx = 6, sites = 5, lx = 13;
  const struct {
    const char *what;
    int32_t ench; // 0 none
    std::vector<const char *> keepers;
  } cases[] = {
      {"nothing called up", 0, {"Forest Shepherd"}},
      {"forest shepherds", ENCH_SHEPHERDS, {"Forest Shepherd"}},
      {"storms, some killed", ENCH_PERPETUALSTORM,
       {"Storm Cloud", "Storm Elemental"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t faded = 0, kept = 0;
    for (uint32_t seed = 1; seed <= 80; seed++) {
      SCOPED_TRACE(seed);
      again();
      for (const char *name : c.keepers) {
        monster &m = montab[tmpl(name)];
        // Walks to the first free ability slot so the template's own abilities survive. The bound
        // stops at the last slot, which is overwritten if the list is full.
        int32_t k = 0;
        while (k + 1 < MAXMONFX && m.fx[k].id != 0)
          k++;
        m.fx[k] = {PFX_TROLLFORESTS, 1};
      }
      // This forest is handled before anything has been called up. An answer of "no keepers"
      // worked out here and reused would be out of date when the pass reaches the later forest.
      paint(fx, early, 1, 1, TERR_TROLLFOREST);
      paint(lx, late, 1, 1, TERR_TROLLFOREST);
      squares[fx][early].owner = squares[lx][late].owner = 0;
      for (int32_t k = 0; k < sites; k++) {
        squares[sx + 2 * k][site].owner = 0;
        if (c.ench != 0)
          putench(c.ench, 0, sx + 2 * k, site);
      }
      seedrnd(seed);
      enchantmentsmonth();
      // The keepers that stayed keep the later forest alive.
      int32_t keepers = 0;
      for (int32_t y = site - 1; y <= site + 1; y++)
        for (int32_t x = sx - 1; x <= sx + 2 * sites - 1; x++)
          for (const char *name : c.keepers)
            keepers += countnamedunits(x, y, name);
      const bool lived = squares[lx][late].terrain == TERR_TROLLFOREST;
      // With no keeper left the later forest may live or fade by chance, so its survival is
      // demanded only when at least one was counted.
      if (keepers > 0) {
        EXPECT_TRUE(lived);
        kept++;
      }
      if (!lived)
        faded++;
    }
    // Shows that the runs meant something. Without an enchantment the forest must fade in at least
    // one of 80 seeds, proving it was at risk; with one, over 60 seeds must have had keepers, or
    // the check above would seldom have run.
    if (c.ench == 0)
      EXPECT_GT(faded, 0);
    else
      EXPECT_GT(kept, 60);
  }
}
