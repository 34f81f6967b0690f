// The moves themselves: displacing and trampling, flying, burrowing and
// surfacing, and the sliding offsets running out.
#include "battle/batmove.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/freecells.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

using BatMove = movefield;

// Makes a unit of template mnr for the player and puts it on the cell. The result is the unit's
// number, by which the tests look it up in unittab and move it. Player 0 is the attacker in these
// battles and player 1 the defender.
int32_t at(int32_t player, int32_t mnr, int32_t col, int32_t row) { return stand(soldier(player, mnr), col, row); }

TEST_F(BatMove, FightMoveRefusesCellsOffTheFieldOrWithoutRoom) {
  const int32_t u = at(0, FOOTMAN, 5, 5);
  flag(6, 6, BSQ_ROCK);
  const struct {
    // The first four cells lie one step beyond each edge of the field of 40 by 20. The last is on
    // the field but taken by rock.
    int32_t col, row;
  } cells[] = {{-1, 5}, {5, -1}, {40, 5}, {5, 20}, {6, 6}};
  for (const auto &c : cells) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    // The same unit serves all cases, which works because a refused move must leave it where it
    // stood.
    EXPECT_EQ(fightmove(u, c.col, c.row, STAND_ALLIES, 1), 0);
    EXPECT_EQ(where(u), "5,5");
  }
}

TEST_F(BatMove, FightMoveSlidesAndFaces) {
  const struct {
    // The offsets point back to the cell the unit came from, so that it seems to start there: a
    // step to the right gives -999, a step to the left or up 999. Facing follows the column alone,
    // so a step straight down keeps the 7 set beforehand, and a move without a slide still turns
    // the unit.
    int32_t col, row, slide;
    int16_t anim0, anim1;
    uint8_t facing;
  } cases[] = {
      {6, 5, 1, -999, 0, 1},  {4, 4, 1, 999, 999, FACELEFT}, {5, 6, 1, 0, -999, 7},
      {6, 6, 0, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    emptyfield(40);
    const int32_t u = at(0, FOOTMAN, 5, 5);
    batbytes(u)[BATFACING] = 7;
    // A third offset left on the old cell must be gone once the unit has moved away.
    batcell(5, 5)->anim[2] = 12;
    EXPECT_EQ(fightmove(u, c.col, c.row, STAND_ALLIES, c.slide), 1);
    EXPECT_EQ(where(u), std::to_string(c.col) + "," + std::to_string(c.row));
    EXPECT_EQ(batcell(5, 5)->unit, -1);
    EXPECT_EQ(batcell(5, 5)->anim[2], 0);
    EXPECT_EQ(batcell(c.col, c.row)->anim[0], c.anim0);
    EXPECT_EQ(batcell(c.col, c.row)->anim[1], c.anim1);
    EXPECT_EQ(batbytes(u)[BATFACING], c.facing);
  }
}

TEST_F(BatMove, AUnitPutDownWithoutSlidingKeepsNoOffsetsItFinds) {
  // Offsets left on a cell by a unit taken off mid-glide; one moving in
  // without a slide, and one coming onto the grid from off it, stand still.
  const struct {
    const char *what;
    bool ongrid;
    int32_t slide;
  } cases[] = {{"moving without a slide", true, 0}, {"coming onto the grid", false, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    // The second unit is made but put on no cell. Although its move asks for a slide, there is no
    // cell for it to slide from.
    const int32_t u = c.ongrid ? at(0, FOOTMAN, 5, 5) : soldier(0, FOOTMAN);
    batsquare *to = batcell(6, 6);
    to->anim[0] = 300;
    to->anim[1] = -200;
    to->anim[2] = 12;
    EXPECT_EQ(fightmove(u, 6, 6, STAND_ALLIES, c.slide), 1);
    EXPECT_EQ(where(u), "6,6");
    EXPECT_EQ(to->anim[0], 0);
    EXPECT_EQ(to->anim[1], 0);
    EXPECT_EQ(to->anim[2], 12);  // the piece's own offset is not the unit's
  }
}

TEST_F(BatMove, DisplacedUnitsStepRoundOrRejoinAndTramplersHurtThem) {
  const int32_t digger2 = 1949;
  plaintemplate(digger2, "Test Borer", 120, 120);
  montab[digger2].rank = 1;
  giveability(digger2, FX_TUNNELMOVE, 4);
  // monlast has to reach the number of the added template, or it would lie beyond the last one in
  // use.
  if (monlast < digger2) monlast = digger2;
  const struct {
    const char *what;
    int32_t movermnr;
    uint64_t moverflags;
    int32_t tocol, torow;
    int32_t owner, col, row;  // the one in the way
    // The mover needs more cells than the one named: at 11,10 it also takes 12,10, where the ally
    // stands. The ally ends at 10,10, in the column the mover has just left. In the mirrored case
    // it goes from 9,11 to 11,11.
    const char *putat;        // where it ends, "" somewhere else on the grid
    bool trampled;
  } cases[] = {
      {"an ally steps round to the mover's left", TRAMPLER, 0, 11, 10, 0, 12, 10, "10,10", false},
      {"an ally steps round to the mover's right", TRAMPLER, 0, 9, 10, 0, 9, 11, "11,11", false},
      {"an ally under a straight move rejoins nearby", TRAMPLER, 0, 10, 11, 0, 10, 12, "", false},
      {"a panicked trampler hurts its allies", TRAMPLER, UST_PANICKED, 11, 10, 0, 12, 10, "10,10", true},
      {"an enemy is trampled and rejoins nearby", TRAMPLER, 0, 11, 10, 1, 12, 10, "", true},
      {"a tunneller hurts allies too", digger2, 0, 11, 10, 0, 12, 10, "10,10", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    const int32_t u = at(0, c.movermnr, 10, 10);
    unittab[u].flags |= c.moverflags;
    const int32_t v = at(c.owner, FOOTMAN, c.col, c.row);
    // An enemy may not be displaced under the mode for allies, so each case asks for the mode that
    // fits the owner of the unit in the way.
    const int32_t mode = c.owner == 0 ? STAND_ALLIES : STAND_NEW;
    const std::string log = logof([&] { EXPECT_EQ(fightmove(u, c.tocol, c.torow, mode, 1), 1); });
    EXPECT_EQ(where(u), std::to_string(c.tocol) + "," + std::to_string(c.torow));
    EXPECT_NE(log.find("displacing Test Footman at " + std::to_string(c.col) + "," + std::to_string(c.row)),
              std::string::npos)
        << log;
    if (c.putat[0]) {
      EXPECT_EQ(where(v), c.putat);
    } else if (unittab[v].hp >= 1) {
      EXPECT_NE(where(v), "off");
    }
    EXPECT_EQ(log.find("tramples") != std::string::npos, c.trampled) << log;
    checkbattleground();
  }
}

// A unit pushed aside that also stands in the piece layer leaves it, its
// obstacle with it, while a unit standing in no cell of that layer leaves
// the pieces alone; with the grid's index running (which knows who stands
// in the piece layer) the moves leave the same grid, units and generator
// as with none.
TEST_F(BatMove, PushedAsideUnitsLeaveThePieceLayerAsWithoutTheIndex) {
  const struct {
    const char *what;
    bool inlayer;  // the unit in the way is also a piece
    bool placed;   // the mover is put down rather than moved
  } cases[] = {
      {"a plain unit in the way of a move", false, false},
      {"a unit also in the piece layer in the way of a move", true, false},
      {"a plain unit where another is put down", false, true},
      {"a unit also in the piece layer where another is put down", true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The run without the index fills grids[0] and is the reference for the run with it in
    // grids[1]. Each run builds the same field from nothing.
    batsquare grids[2][40 * BATROWS];
    std::string places[2];
    int32_t draws[2];
    for (const bool indexed : {false, true}) {
      emptyfield(40);
      // Starting the unit numbers over gives the units the same numbers in both runs. The cells
      // hold those numbers, so the grids could not be compared otherwise.
      unitlast = -1;
      // Both runs start from the same seed, and the draws counted from start show whether the
      // index made the code roll more or less often.
      seedrnd(77);
      const randstate start = rndstate();
      const int32_t mover = c.placed ? soldier(0, GIANT) : at(0, TRAMPLER, 10, 10);
      const int32_t v = at(0, FOOTMAN, 12, 10);
      const int32_t w = at(1, FOOTMAN, 30, 4);
      // This piece has nothing to do with the move. It and its obstacle have to survive in every
      // case.
      const int32_t wall = piece(WALLPIECE, 20, 15);
      batcell(20, 15)->flags |= BSQ_BLOCKED;
      if (c.inlayer) {
        // The unit is entered as a piece on a cell far from where it stands, so clearing only the
        // cells around the move would not remove it.
        batcell(25, 7)->terr = v;
        batcell(25, 7)->flags |= BSQ_BLOCKED;
      }
      // The index is built after the cells have been written by hand, because it has to take in
      // the entry in the piece layer.
      if (indexed) indexbatunits();
      if (c.placed)
        displacehere(mover, 11, 10);
      else
        EXPECT_EQ(fightmove(mover, 11, 10, STAND_ALLIES, 1), 1);
      EXPECT_EQ(where(mover), "11,10");
      EXPECT_EQ(batcell(25, 7)->terr, -1);
      EXPECT_EQ(batcell(25, 7)->flags & BSQ_BLOCKED, 0u);
      EXPECT_EQ(batcell(20, 15)->terr, wall);
      EXPECT_NE(batcell(20, 15)->flags & BSQ_BLOCKED, 0u);
      if (indexed) {
        // The index must still agree with the grid after the move. It is dropped before the next
        // case writes to the cells directly.
        EXPECT_TRUE(batunitsagree());
        dropbatunits();
      }
      std::copy(battlefield, battlefield + 40 * BATROWS, grids[indexed]);
      places[indexed] = where(mover) + " " + where(v) + " " + where(w);
      draws[indexed] = drawssince(start);
    }
    EXPECT_EQ(places[1], places[0]);
    EXPECT_EQ(draws[1], draws[0]);
    for (int32_t i = 0; i < 40 * BATROWS; i++) {
      const batsquare &a = grids[0][i], &b = grids[1][i];
      ASSERT_EQ(a.unit, b.unit) << i;
      ASSERT_EQ(a.terr, b.terr) << i;
      ASSERT_EQ(a.flags, b.flags) << i;
      ASSERT_EQ(a.ground, b.ground) << i;
    }
  }
}

TEST_F(BatMove, FlyMove) {
  const struct {
    const char *what;
    int32_t owner, rank, col;
    std::vector<std::pair<int32_t, int32_t>> others;  // player, column, in row 10
    // For the gates 0 is closed and 1 open, and wall is the column of the wall, with -1 for a
    // field that has none.
    int32_t gates, wall;
    // The result is 1 also where the flyer stays in place, beside an enemy or behind closed gates.
    // Only 0 leaves the unit to walk.
    int32_t result;
    const char *reached;
  } cases[] = {
      {"a front-rank flyer flies three", 0, 1, 5, {{1, 35}}, -1, -1, 1, "8,10"},
      {"a defender flies three the other way", 1, 1, 34, {{0, 5}}, -1, -1, 1, "31,10"},
      {"already on the enemy's half it walks", 0, 1, 20, {{1, 35}}, -1, -1, 0, "20,10"},
      {"beside an enemy it stays", 0, 1, 5, {{1, 6}}, -1, -1, 1, "5,10"},
      {"a lower rank alone stops short of a mobile unit", 0, 0, 5, {{0, 7}, {1, 35}}, -1, -1, 1, "6,10"},
      {"behind closed gates a defender stays", 1, 1, 34, {{0, 5}}, 0, 33, 1, "34,10"},
      {"open gates let it out", 1, 1, 34, {{0, 5}}, 1, 33, 1, "31,10"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    // The rank belongs to the template, so it is set before the ranks are counted, and anew for
    // each case.
    montab[FLYER].rank = static_cast<int16_t>(c.rank);
    batgates = c.gates;
    wallx = c.wall;
    for (const auto &o : c.others) at(o.first, o.first == 0 ? SPEARMAN : FOOTMAN, o.second, 10);
    const int32_t u = at(c.owner, FLYER, c.col, 10);
    // The count comes after all units have been placed, the flyer among them, and before the move
    // that depends on it.
    countranks();
    const std::string log = logof([&] { EXPECT_EQ(flymove(u), c.result); });
    EXPECT_EQ(where(u), c.reached) << log;
  }
  // Gates and wall are globals, put back so that later tests find a field without them.
  batgates = -1;
  wallx = -1;
}

TEST_F(BatMove, FlyMoveLimitsItsSpeedToTheFirstMobileUnitAhead) {
  montab[FLYER].rank = 0;
  at(0, SPEARMAN, 7, 10);
  at(1, FOOTMAN, 35, 10);
  const int32_t u = at(0, FLYER, 5, 10);
  countranks();
  const std::string log = logof([&] { flymove(u); });
  // The flyer at 5 would cover three columns, but the spearman at 7 is two ahead, so the speed
  // drops to 2. As that cell is taken, the flyer in the same position in the test above ends at 6.
  EXPECT_NE(log.find("Test Harpy limit speed 3 -> 2"), std::string::npos) << log;
  // A battle-slow unit ahead does not hold it back.
  emptyfield(40);
  // The flag goes on the template and so holds for the spearman placed next. The flyer then keeps
  // its speed of 3 and passes over column 7 to reach 8.
  montab[SPEARMAN].move |= MV_BATTLESLOW;
  at(0, SPEARMAN, 7, 10);
  at(1, FOOTMAN, 35, 10);
  const int32_t w = at(0, FLYER, 5, 10);
  countranks();
  EXPECT_EQ(flymove(w), 1);
  EXPECT_EQ(where(w), "8,10");
}

TEST_F(BatMove, TunnelMoveBurrowsOnlyWhereItMay) {
  const struct {
    const char *what;
    int32_t mnr;
    bool rockbed;
    // A burrowed unit leaves the grid and its x holds BURROWED2 in place of BATX. A refused one
    // keeps both its cell and its x.
    int32_t result, x;
  } cases[] = {
      {"a tunneller burrows", DIGGER, false, 1, BURROWED2},
      {"not under a piece that forbids it", DIGGER, true, 0, BATX},
      {"not a unit that holds back", ARCHER, false, 0, BATX},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    at(0, SPEARMAN, 3, 3);
    at(1, FOOTMAN, 30, 3);
    countranks();
    const int32_t u = at(0, c.mnr, 10, 10);
    if (c.rockbed) {
      piece(WALKPIECE, 10, 10);
      giveability(WALKPIECE, FX_NOBURROW, 1);
    }
    EXPECT_EQ(tunnelmove(u), c.result);
    EXPECT_EQ(unittab[u].x, c.x);
    EXPECT_EQ(where(u), c.result ? "off" : "10,10");
  }
}

TEST_F(BatMove, SiegeBurrowersGoUnderInTheFirstRoundAndSurfaceInTheMiddle) {
  giveability(FOOTMAN, FX_SIEGETUNNEL, 100);
  const struct {
    const char *what;
    int32_t owner, round, siege;
    // Only the attacker that may burrow rolls, and it rolls once. The refused cases must return
    // before any draw, or the rolls that follow in the battle would shift.
    int32_t result, draws;
  } cases[] = {
      {"an attacker in a siege's first round", 0, FIRSTROUND, 1, 1, 1},
      {"not after the first round", 0, FIRSTROUND + 1, 1, 0, 0},
      {"not outside a siege", 0, FIRSTROUND, 0, 0, 0},
      {"not a defender", 1, FIRSTROUND, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batsiege = c.siege;
    batround = c.round;
    const int32_t u = at(c.owner, FOOTMAN, 10, 10);
    const randstate before = rndstate();
    EXPECT_EQ(siegebur(u), c.result);
    EXPECT_EQ(drawssince(before), c.draws);
    EXPECT_EQ(unittab[u].x, c.result ? BURROWED1 : BATX);
  }
  // With nobody to find it comes up in the middle half of the field.
  emptyfield(40);
  batround = 3;
  const int32_t u = soldier(0, FOOTMAN);
  // The unit is set as burrowed by hand and never stands on the grid, so this checks the surfacing
  // apart from the going under.
  unittab[u].x = BURROWED1;
  const std::string log = logof([&] { EXPECT_EQ(siegebur(u), 1); });
  EXPECT_NE(log.find("  siege notarg (q0)"), std::string::npos);
  int32_t c, r;
  ASSERT_TRUE(findbatunit(u, c, r));
  // The middle half of 40 columns runs from 10 to 29. The test allows five more on either side, so
  // 5 to 34.
  EXPECT_GE(c, 40 / 4 - 5);
  EXPECT_LE(c, 40 / 4 + 40 / 2 - 1 + 5);
  EXPECT_EQ(unittab[u].x, BATX);
  batround = 0;
  batsiege = 0;
}

TEST_F(BatMove, SettlingTakesFourOffEveryOffsetAndStopsWhenNoneIsLeft) {
  static int32_t frames;
  frames = 0;
  // A lambda without captures can still reach a static variable, which is why the frames are
  // counted in one. It keeps its value between tests and is set to 0 before each count.
  batsteps.display = [](int32_t) { frames++; };
  batcell(1, 1)->anim[0] = 999;
  batcell(1, 1)->anim[1] = -999;
  // An offset smaller than a step, or exactly one step like the -4 below, ends at 0 and does not
  // swing to the other side.
  batcell(2, 3)->anim[2] = 3;
  batcell(39, 19)->anim[3] = -4;
  settlebatanim(1);
  EXPECT_EQ(batcell(1, 1)->anim[0], 995);
  EXPECT_EQ(batcell(1, 1)->anim[1], -995);
  EXPECT_EQ(batcell(2, 3)->anim[2], 0);
  EXPECT_EQ(batcell(39, 19)->anim[3], 0);
  EXPECT_EQ(frames, 1);
  frames = 0;
  batcell(1, 1)->anim[0] = 8;
  batcell(1, 1)->anim[1] = 0;
  settlebatanim(-1);
  EXPECT_EQ(batcell(1, 1)->anim[0], 0);
  // The 8 goes to 4 and then to 0, which makes two frames. The look that finds nothing left to
  // move shows none.
  EXPECT_EQ(frames, 2);
  frames = 0;
  settlebatanim(-1);
  EXPECT_EQ(frames, 0);
  // Without a display the steps are taken all at once, to the same values.
  batsteps.display = nullptr;
  const int16_t before[] = {999, -12, 6, 8};
  // Two steps take 8 off at once: 999 becomes 991 and -12 becomes -4, while 6 and 8 stop at 0.
  const int16_t after[] = {991, -4, 0, 0};
  for (int32_t i = 0; i < 4; i++) batcell(5, 5)->anim[i] = before[i];
  settlebatanim(2);
  for (int32_t i = 0; i < 4; i++) EXPECT_EQ(batcell(5, 5)->anim[i], after[i]) << i;
  batcell(7, 7)->anim[0] = -999;
  settlebatanim(-1);
  EXPECT_EQ(batcell(7, 7)->anim[0], 0);
  // The 991 left over from before runs out in the same call, as settling to the end covers the
  // whole field.
  EXPECT_EQ(batcell(5, 5)->anim[0], 0);
}

// The settling as it was first written, every offset of every cell looked
// at, kept as the reference of the one that passes over still cells; the
// frames it would show.
int32_t referencesettle(int32_t steps, bool shown) {
  if (steps < 0) steps = SETTLEFOREVER;
  const int32_t cells = batwidth * BATROWS;
  if (!shown) {
    // Many steps that stop at 0 come to the same as one subtraction that stops at 0: three steps
    // take 12, so 10 becomes 0 and 999 becomes 987. The product is formed in 64 bits because the
    // number of steps may be very large.
    const int64_t take = int64_t{SLIDESTEP} * steps;
    for (int32_t i = 0; i < cells; i++)
      for (int16_t &a : battlefield[i].anim) {
        if (a == 0) continue;
        a = static_cast<int16_t>(std::abs(a) <= take ? 0 : a > 0 ? a - take : a + take);
      }
    return 0;
  }
  int32_t shownframes = 0;
  for (int32_t k = 0; k < steps; k++) {
    bool any = false;
    for (int32_t i = 0; i < cells; i++)
      for (int16_t &a : battlefield[i].anim) {
        if (a == 0) continue;
        any = true;
        a = static_cast<int16_t>(std::abs(a) <= SLIDESTEP ? 0 : a > 0 ? a - SLIDESTEP : a + SLIDESTEP);
      }
    // A pass that finds every offset at 0 is not counted as a frame, and it ends the loop even
    // when steps are left.
    if (!any) return shownframes;
    shownframes++;
  }
  return shownframes;
}

// Offsets scattered over single slots of cells and whole cells, shown and
// not shown, a step, a few and to the end: the same offsets and frames as
// the reference.
TEST_F(BatMove, SettlingMatchesTheWalkOfEveryOffset) {
  static int32_t frames;
  for (uint32_t seed : {1u, 2u, 3u})
    for (bool shown : {false, true})
      for (int32_t steps : {1, 3, 40, -1}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << (shown ? ", shown" : ", not shown") << ", steps "
                                        << steps);
        // The generator starts anew for every combination, so a seed gives the same scattered
        // offsets whether shown or not and for any number of steps.
        std::mt19937 gen(seed);
        emptyfield(40);
        for (int32_t i = 0; i < 30; i++) {
          batsquare &s = battlefield[gen() % (40 * BATROWS)];
          // The remainder is made signed before 1000 is taken off, or the values below zero would
          // wrap. The offsets run from -1000 to 1000.
          const int16_t v = static_cast<int16_t>(static_cast<int32_t>(gen() % 2001) - 1000);
          if (gen() % 2)
            s.anim[gen() % 4] = v;
          else
            for (int16_t &a : s.anim) a = static_cast<int16_t>(v / 2 + static_cast<int32_t>(gen() % 7) - 3);
        }
        batsquare want[40 * BATROWS];
        std::copy(battlefield, battlefield + 40 * BATROWS, want);
        const int32_t wantframes = referencesettle(steps, shown);
        // The reference works on the battlefield itself. The swap brings the untouched copy back
        // for settlebatanim and leaves the reference's result in want.
        std::swap_ranges(battlefield, battlefield + 40 * BATROWS, want);
        frames = 0;
        batsteps.display = nullptr;
        if (shown) batsteps.display = [](int32_t) { frames++; };
        settlebatanim(steps);
        batsteps.display = nullptr;
        EXPECT_EQ(frames, wantframes);
        for (int32_t i = 0; i < 40 * BATROWS; i++)
          for (int32_t k = 0; k < 4; k++) ASSERT_EQ(battlefield[i].anim[k], want[i].anim[k]) << i << " " << k;
      }
}

}  // namespace
