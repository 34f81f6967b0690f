// Where a unit may sensibly be deployed, and the searches for such a cell.
#include "battle/deploycells.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"

namespace {

// Given at 100 in the cases below, where it makes a unit proof against poison clouds.
constexpr int32_t FX_POISONRES = 129;

// The tests change the log level and the sea flag, which are globals. TearDown sets both back to 0
// before the base class's own teardown, so that a test which ends at sea, as BestDeploy does,
// leaves nothing behind for the next.
class DeployCells : public batworld {
 protected:
  void TearDown() override {
    debuglevel = 0;
    batsea = 0;
    batworld::TearDown();
  }
};

// Lays lava, ice or flames as well when given another ground. The cell must be on the grid,
// because the pointer from batcell is used unchecked.
void water(int32_t col, int32_t row, int16_t ground = BGR_WATER) { batcell(col, row)->ground = ground; }

// A unit of player 0 whose template moves with the bits.
int32_t mover(uint64_t move, int32_t mnr = body(1, 1)) {
  // The bits are added to the template, not to the one unit, so they hold for other units of the
  // same template and stay until move is assigned afresh. Two units that must move differently in
  // one case therefore need different bodies.
  montab[mnr].move |= move;
  return soldier(0, mnr);
}

}  // namespace

// The 2 x 2 cases pin down which cells decide: the anchor and the corner opposite. At 3,3 the unit
// drowns with 3,3 and 4,4 wet although the other two cells are dry, but not with 4,4 dry and the
// other three wet. A footprint that reaches past column 39 does not drown.
TEST_F(DeployCells, WhoDrowns) {
  const struct {
    const char *what;
    int32_t mnr;
    uint64_t move;
    std::vector<std::pair<int32_t, int32_t>> wet;
    int32_t col, row, drowns;
  } cases[] = {
      {"a walker in water", body(1, 1), 0, {{3, 3}}, 3, 3, 1},
      {"a flier over water", body(1, 1), MV_FLYING, {{3, 3}}, 3, 3, 0},
      {"a swimmer", body(1, 1), MV_WATER, {{3, 3}}, 3, 3, 0},
      {"a floater", body(1, 1), MV_FLOAT, {{3, 3}}, 3, 3, 0},
      {"on land", body(1, 1), 0, {}, 3, 3, 0},
      {"2 x 2 with both far corners wet", body(2, 2), 0, {{3, 3}, {4, 4}}, 3, 3, 1},
      {"2 x 2 with one far corner dry", body(2, 2), 0, {{3, 3}, {4, 3}, {3, 4}}, 3, 3, 0},
      {"2 x 2 on a dry anchor", body(2, 2), 0, {{4, 3}, {3, 4}, {4, 4}}, 3, 3, 0},
      {"2 x 2 reaching off the grid", body(2, 2), 0, {{39, 3}}, 39, 3, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    // Assigned rather than added to, since several cases share a template: the swimmer must not
    // inherit the flying bit that the case before it left on body(1, 1).
    montab[k.mnr].move = k.move;
    for (const auto &[c, r] : k.wet) water(c, r);
    const int32_t u = soldier(0, k.mnr);
    EXPECT_EQ(willdrown(u, k.col, k.row), k.drowns);
  }
}

// Each case checks the logged reason along with the answer, because a plain 0 does not tell which
// test refused: a walker in water and a floating catapult in a puddle both get 0 but log different
// lines. Accepted cells log nothing, and neither does a footprint that leaves the grid.
TEST_F(DeployCells, DeployHere) {
  // Three templates, because move bits belong to the template: the neighbour can be slow while the
  // unit asked about is immobile. A neighbour anchored at 6,6 touches 5,5 diagonally; one at 7,5
  // leaves column 6 free between them.
  const int32_t catapult = body(1, 1), heavy = body(2, 1), other = body(3, 1);
  const struct {
    const char *what;
    int32_t strict, sea;
    std::function<int32_t()> setup;  // lays out the grid, returns the unit
    int32_t want;
    const char *log;
  } cases[] = {
      {"a catapult beside an immobile unit", 1, 0, [&] { stand(mover(MV_IMMOBILE, other), 6, 6); return mover(MV_IMMOBILE, catapult); }, 0, "  no safeloc2\n"},
      {"a catapult beside a slow unit", 1, 0, [&] { stand(mover(MV_BATTLESLOW2, other), 6, 6); return mover(MV_IMMOBILE, catapult); }, 0, "  no safeloc2\n"},
      {"at sea only immobile neighbours count", 1, 1, [&] { stand(mover(MV_BATTLESLOW2, other), 6, 6); return mover(MV_IMMOBILE, catapult); }, 1, ""},
      {"at sea slow units need no room", 1, 1, [&] { stand(mover(MV_IMMOBILE, other), 6, 6); return mover(MV_BATTLESLOW2, catapult); }, 1, ""},
      {"on land slow units keep apart", 1, 0, [&] { stand(mover(MV_IMMOBILE, other), 6, 6); return mover(MV_BATTLESLOW2, catapult); }, 0, "  no safeloc2\n"},
      {"at sea an immobile neighbour", 1, 1, [&] { stand(mover(MV_IMMOBILE, other), 6, 6); return mover(MV_IMMOBILE, catapult); }, 0, "  no safeloc2\n"},
      {"a catapult two cells away", 1, 0, [&] { stand(mover(MV_IMMOBILE, other), 7, 5); return mover(MV_IMMOBILE, catapult); }, 1, ""},
      {"not strict", 0, 0, [&] { stand(mover(MV_IMMOBILE, other), 6, 6); return mover(MV_IMMOBILE, catapult); }, 1, ""},
      {"a catapult on a bridge", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_BRIDGE; return mover(MV_IMMOBILE, catapult); }, 0, "  no safeloc2\n"},
      {"a soldier on a bridge", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_BRIDGE; return soldier(0); }, 1, ""},
      {"no deployment", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_NODEPLOY; return soldier(0); }, 0, "  no safeloc2\n"},
      {"no deployment, not strict", 0, 0, [&] { batcell(5, 5)->flags |= BSQ_NODEPLOY; return soldier(0); }, 1, ""},
      {"a sea creature on land", 1, 0, [&] { return mover(MV_NOLAND); }, 0, "  no safeloc2\n"},
      {"lava, not strict", 0, 0, [&] { water(5, 5, BGR_LAVA); return soldier(0); }, 0, "  no safeloc2\n"},
      {"lava for a fire-proof unit", 1, 0, [&] { water(5, 5, BGR_LAVA); const int32_t u = soldier(0); setextraability(u, fxid("fireres"), 100); return u; }, 1, ""},
      {"a burning piece", 0, 0, [&] { unittab[piece(WALKPIECE, 5, 5)].flags |= UST_BURNING; return soldier(0); }, 0, "  no safeloc2\n"},
      {"a poison cloud on the cell", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_POISON; return soldier(0); }, 0, "  no safeloc2\n"},
      {"a poison-proof unit in the cloud", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_POISON; const int32_t u = soldier(0); setextraability(u, FX_POISONRES, 100); return u; }, 1, ""},
      {"a disease cloud on the cell", 1, 0, [&] { batcell(5, 5)->flags |= BSQ_DISEASE; return soldier(0); }, 0, "  no safeloc2\n"},
      {"a strong poisoner two cells away", 1, 0, [&] { setextraability(stand(soldier(1), 7, 5), FX_POISONCLOUD, 3); return soldier(0); }, 0, "  no safeloc2\n"},
      {"a weak poisoner two cells away", 1, 0, [&] { setextraability(stand(soldier(1), 7, 5), FX_POISONCLOUD, 2); return soldier(0); }, 1, ""},
      {"a weak poisoner beside", 1, 0, [&] { setextraability(stand(soldier(1), 6, 5), FX_POISONCLOUD, 2); return soldier(0); }, 0, "  no safeloc2\n"},
      {"a diseased neighbour", 1, 0, [&] { setextraability(stand(soldier(1), 6, 5), FX_DISEASECLOUD, 2); return soldier(0); }, 0, "  no safeloc2\n"},
      {"a poisoner beside its commander", 1, 0, [&] { stand(comtab[newcom(BATX, BATY, 0, body(1, 1))].unr, 6, 5); const int32_t u = soldier(0); setextraability(u, FX_POISONCLOUD, 2); setextraability(u, FX_POISONRES, 100); return u; }, 0, "  no safeloc2\n"},
      {"a poisoner two cells from its commander", 1, 0, [&] { stand(comtab[newcom(BATX, BATY, 0, body(1, 1))].unr, 7, 5); const int32_t u = soldier(0); setextraability(u, FX_POISONCLOUD, 2); setextraability(u, FX_POISONRES, 100); return u; }, 1, ""},
      {"a poisoner beside a poison-proof commander", 1, 0, [&] { const int32_t c = comtab[newcom(BATX, BATY, 0, body(1, 1))].unr; setextraability(c, FX_POISONRES, 100); stand(c, 6, 5); const int32_t u = soldier(0); setextraability(u, FX_POISONCLOUD, 2); setextraability(u, FX_POISONRES, 100); return u; }, 1, ""},
      {"a walker in water", 0, 0, [&] { water(5, 5); return soldier(0); }, 0, "  will drown here\n"},
      {"a floating catapult in a puddle", 1, 0, [&] { water(5, 5); return mover(MV_IMMOBILE | MV_FLOAT, catapult); }, 0, "  no immobiles in puddles\n"},
      {"a floating catapult at sea", 1, 1, [&] { water(5, 5); return mover(MV_IMMOBILE | MV_FLOAT, catapult); }, 1, ""},
      {"a 2 x 1 unit whose right cell burns", 0, 0, [&] { water(6, 5, BGR_FLAMES); return soldier(0, heavy); }, 0, "  no safeloc2\n"},
      {"off the grid", 0, 0, [&] { return soldier(0, heavy); }, 0, ""},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    // mover only adds bits, so without this the neighbour made immobile in the first case would
    // still be immobile in the second, which is meant to show that a merely slow one is enough.
    for (int32_t m : {catapult, heavy, other}) montab[m].move = 0;
    batsea = k.sea;
    // Has to run after the field is emptied and the move bits are cleared, as it lays out both
    // anew, and before the capture starts, so that the log holds nothing but what deployhere
    // prints.
    const int32_t u = k.setup();
    // The label chooses the cell, so renaming that case means changing this line too. The unit is
    // two cells wide, and from column 39 it would need column 40 of a grid that ends at 39.
    const int32_t col = std::string(k.what) == "off the grid" ? 39 : 5;
    debuglevel = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(deployhere(u, col, 5, k.strict), k.want);
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_EQ(log, k.log);
  }
}

// Nearness here is one cell in any direction, diagonals included, and pieces count as well as
// units. 5,5 touches the soldier at 4,4 and finds 2; 7,5 touches the piece at 8,4 and finds 5; 6,4
// lies two columns from both and finds 0. A cell off the grid gives 0 as well.
TEST_F(DeployCells, NearbyAbilitiesAndFreeCells) {
  const int32_t a = stand(soldier(1), 4, 4);
  setextraability(a, FX_POISONCLOUD, 2);
  const int32_t t = piece(WALKPIECE, 8, 4);
  setextraability(t, FX_POISONCLOUD, 5);
  const struct {
    int32_t col, row, near;
  } cells[] = {{5, 5, 2}, {3, 3, 2}, {6, 4, 0}, {7, 5, 5}, {-1, 0, 0}};
  for (const auto &k : cells) {
    SCOPED_TRACE(testing::Message() << k.col << "," << k.row);
    EXPECT_EQ(maxabilitynear(k.col, k.row, FX_POISONCLOUD), k.near);
  }
  const int32_t b = soldier(0);
  // A cell counts as free for whoever already holds it, unit or piece, so 4,4 is free for a but
  // not for b. Column 40 is off the grid and free for nobody.
  EXPECT_EQ(batsqfreefor(4, 4, a), 1);
  EXPECT_EQ(batsqfreefor(4, 4, b), 0);
  EXPECT_EQ(batsqfreefor(8, 4, b), 0);
  EXPECT_EQ(batsqfreefor(8, 4, t), 1);
  EXPECT_EQ(batsqfreefor(9, 4, b), 1);
  EXPECT_EQ(batsqfreefor(40, 4, b), 0);
}

// A flag asked for outweighs distance: from an ideal of 2,2 the search goes all the way to the
// flagged cell at 30,15. At sea the ideal column gives way to the side's own half; on 40 columns
// both sides may still use column 20, where an ideal of 3 for owner 1 and of 36 for owner 0 both
// end.
TEST_F(DeployCells, BestDeploy) {
  const struct {
    const char *what;
    int32_t sea, owner, idealcol, idealrow;
    uint32_t flags;
    int32_t col, row;
  } cases[] = {
      {"the ideal cell", 0, 0, 12, 7, 0, 12, 7},
      {"never the left edge", 0, 0, 0, 7, 0, 1, 7},
      {"never the right edge", 0, 0, 39, 7, 0, 38, 7},
      {"a taken ideal: the first of the equals", 0, 0, 20, 10, 0, 20, 9},
      {"the flagged cell far away", 0, 0, 2, 2, BSQ_CATAPULT, 30, 15},
      {"defenders keep right at sea", 1, 1, 3, 7, 0, 20, 7},
      {"attackers keep left at sea", 1, 0, 36, 7, 0, 20, 7},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsea = k.sea;
    // The blocker and the flagged cell are there in each case, but they matter just to the case
    // whose ideal is 20,10 and the one that asks for the flag.
    stand(soldier(1), 20, 10);
    batcell(30, 15)->flags |= BSQ_CATAPULT;
    const int32_t u = soldier(k.owner);
    int32_t col = 0, row = 0;
    bestdeploy(u, k.idealcol, k.idealrow, k.flags, col, row, 0);
    EXPECT_EQ(col, k.col);
    EXPECT_EQ(row, k.row);
  }
  // No room at all.
  emptyfield(40);
  // Started at 0 so that the -1 expected below can come only from the search itself.
  int32_t col = 0, row = 0;
  // The field holds no other unit, yet no cell carries the flag, so nothing qualifies: a flag is a
  // condition, not a preference.
  bestdeploy(soldier(0), 5, 5, BSQ_CATAPULT, col, row, 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
}

// The count limits how far from row 10 the search goes: 1 tries row 10 alone, 2 reaches row 11 but
// neither 8 nor 12, and 10 reaches row 19, nine rows off. Nearer rows win, so with 0 and 19 both
// free the answer is 19, and at equal distance the row above wins, 9 before 11.
TEST_F(DeployCells, DeployRowWorksOutwardsFromTheMiddle) {
  const struct {
    const char *what;
    int32_t count;
    std::vector<int32_t> free;  // the rows left free in column 5
    int32_t want;
  } cases[] = {
      {"the middle", 1, {10}, 10},
      {"one row tries only the middle", 1, {9, 11}, -1},
      {"above first", 3, {9, 11}, 9},
      {"then below", 3, {11}, 11},
      {"two rows reach below", 2, {11}, 11},
      {"not beyond the count", 2, {8, 12}, -1},
      {"the top row last but one", 20, {0, 19}, 19},
      {"the top row", 20, {0}, 0},
      {"the bottom row", 10, {19}, 19},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    // Fills column 5 except for the listed rows, so the answer can only be one of those or -1.
    for (int32_t r = 0; r < BATROWS; r++)
      if (std::find(k.free.begin(), k.free.end(), r) == k.free.end()) stand(soldier(1), 5, r);
    EXPECT_EQ(deployrow(soldier(0), 5, k.count), k.want);
  }
}

// The whole footprint must be on water or ice, though the two may be mixed. What lies on the ice
// counts too: an ice sheet leaves the answer at 1, a bush turns it to 0.
TEST_F(DeployCells, OnIceOrWater) {
  const struct {
    const char *what;
    int32_t mnr;
    std::function<void()> setup;
    int32_t want;
  } cases[] = {
      {"open water", body(1, 1), [] { water(5, 5); }, 1},
      {"bare ice", body(1, 1), [] { water(5, 5, BGR_ICE); }, 1},
      {"an ice sheet", body(1, 1), [] { water(5, 5, BGR_ICE); placeterrunit("Ice", 5, 5, -1, 0, 0, 0); }, 1},
      {"a bush on the ice", body(1, 1), [] { water(5, 5, BGR_ICE); placeterrunit("Bush", 5, 5, -1, 0, 0, 0); }, 0},
      {"land", body(1, 1), [] {}, 0},
      {"half on land", body(2, 1), [] { water(5, 5); }, 0},
      {"water and ice", body(2, 1), [] { water(5, 5); water(6, 5, BGR_ICE); }, 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    k.setup();
    EXPECT_EQ(oniceorwater(soldier(0, k.mnr), 5, 5), k.want);
  }
  water(39, 5);
  // The anchor is wet but the second cell would be column 40, and a footprint that leaves the grid
  // does not count as on water.
  EXPECT_EQ(oniceorwater(soldier(0, body(2, 1)), 39, 5), 0);
}

// Both searches run on the same grid for a unit that never stands on it, so any difference comes
// from the logging alone. The remainders of the round number mix the conditions: round 7 is at
// sea, for side 1, with a 2 x 2 body, asking for cover.
TEST_F(DeployCells, BestDeployAnswersAlikeWhetherCandidatesAreLoggedOrNot) {
  // Without the candidate log the search skips cells that cannot win; it
  // must find the very cell the full search finds, ties included.
  seedrnd(99);
  for (int32_t round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    emptyfield(40);
    batsea = round % 4 == 3;
    for (int32_t c = 0; c < 40; c++)
      for (int32_t r = 0; r < BATROWS; r++) {
        if (rnd(3) == 0) batcell(c, r)->flags |= BSQ_COVER;
        if (rnd(8) == 0) batcell(c, r)->flags |= BSQ_NODEPLOY;
        if (rnd(10) == 0) stand(soldier(1), c, r);
      }
    const int32_t u = soldier(round % 2, body(1 + round % 3, 1 + round % 2));
    const int32_t ic = rnd(40), ir = rnd(BATROWS);
    const uint32_t flags = round % 2 ? BSQ_COVER : 0;
    const int32_t skip = round % 5 == 0;
    // Left unset, because bestdeploy writes both results even when it finds no cell, giving -1 for
    // each.
    int32_t c0, r0, c2, r2;
    bestdeploy(u, ic, ir, flags, c0, r0, skip);
    debuglevel = 2;
    testing::internal::CaptureStdout();
    bestdeploy(u, ic, ir, flags, c2, r2, skip);
    // The text is thrown away, but the call is needed: it ends the capture, and googletest allows
    // only one capture of stdout at a time, so the next round could not start its own.
    testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_EQ(c0, c2);
    EXPECT_EQ(r0, r2);
  }
}

// Answers are taken outside a pass, inside it, inside it again after units have arrived, and once
// more after it has ended. The last set comes from the tests without a pass and is the reference
// for the one before.
TEST_F(DeployCells, APassAnswersAsTheTestsDoAfresh) {
  // Within a side's deployment the tests keep what they learnt of the grid;
  // after every unit placed they must answer as the tests asked afresh,
  // with and without clouds on the grid, on land and at sea.
  auto withcloud = [](int32_t u, int32_t kind) {
    // Strengths run from 2 to 4, which takes in both reaches that DeployHere shows: 2 spoils just
    // the cells beside the unit, 3 also those two cells away.
    if (kind == 1) setextraability(u, FX_POISONCLOUD, 2 + rnd(3));
    if (kind == 2) setextraability(u, FX_DISEASECLOUD, 2 + rnd(3));
    return u;
  };
  const int32_t sizes[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  seedrnd(31);
  for (int32_t round = 0; round < 12; round++) {
    SCOPED_TRACE(round);
    emptyfield(40);
    batsea = round % 4 == 3;
    const int32_t clouds = round % 3;  // none, poison, disease
    // Decides whether the first cloud is known when a pass begins or turns up during it. Round 1
    // has poison but none early, so it comes with a unit placed inside the pass; round 4 also has
    // poison, and soldiers may carry it from the start.
    const int32_t early = round / 3 % 2 ? clouds : 0;  // clouds on the grid before the pass
    for (int32_t c = 0; c < 40; c++)
      for (int32_t r = 0; r < BATROWS; r++) {
        if (rnd(4) == 0) batcell(c, r)->flags |= BSQ_COVER;
        if (rnd(12) == 0) batcell(c, r)->flags |= BSQ_NODEPLOY;
        if (rnd(15) == 0) batcell(c, r)->flags |= BSQ_DISEASE;
        if (rnd(10) == 0) water(c, r);
        if (rnd(14) == 0) stand(withcloud(soldier(rnd(2)), rnd(6) == 0 ? early : 0), c, r);
        else if (rnd(25) == 0) piece(rnd(2) ? WALLPIECE : WALKPIECE, c, r);
      }
    std::vector<int32_t> probes;
    for (const auto &s : sizes) probes.push_back(soldier(round % 2, body(s[0], s[1])));
    // The 2 x 2 probe is slow in odd rounds, which brings in the rule that slow units keep apart
    // on land. The bit is on the template, so it is cleared again at the end of the round.
    montab[body(2, 2)].move = round % 2 ? MV_BATTLESLOW2 : 0;
    // Every answer the deployment asks of the probes.
    auto answers = [&] {
      std::vector<int32_t> a;
      for (int32_t u : probes) {
        for (int32_t c = 0; c < 40; c += 3)
          for (int32_t r = 0; r < BATROWS; r++) {
            a.push_back(standsempty(u, c, r));
            a.push_back(deployhere(u, c, r, 1));
          }
        // 999 is far more than the number of rows, so the whole column is searched.
        for (int32_t c = 2; c < 40; c += 9) a.push_back(deployrow(u, c, 999));
        int32_t col, row;
        bestdeploy(u, 20, DEPLOYMIDROW, BSQ_COVER, col, row, 0);
        a.push_back(col);
        a.push_back(row);
      }
      return a;
    };
    for (int32_t placed = 0; placed < 4; placed++) {
      const std::vector<int32_t> before = answers();
      begindeploypass();
      // Besides checking the fresh pass, this makes it learn the grid before anything is placed.
      // Without it the answers after the placing could be worked out for the first time then, and
      // an outdated one would go unnoticed.
      EXPECT_EQ(answers(), before);
      // Units join the grid as deployunit puts them there.
      for (int32_t k = 0; k <= placed % 2; k++) {
        const int32_t u = withcloud(soldier(rnd(2), body(1 + rnd(2), 1 + rnd(2))), clouds);
        for (int32_t tries = 0; tries < 50; tries++) {
          // The bounds keep a body of up to 2 x 2 on the grid: the last column drawn is 37, so the
          // footprint ends at 38 at most. A unit that finds no room in 50 tries stays off the
          // grid, and the pass is not told of it.
          const int32_t c = rnd(38), r = rnd(BATROWS - 1);
          if (!standsempty(u, c, r)) continue;
          stand(u, c, r);
          // Must follow each stand within a pass, since this is how the pass hears that what it
          // keeps about the grid has changed.
          deploypassplaced(u, c, r);
          break;
        }
      }
      const std::vector<int32_t> inpass = answers();
      enddeploypass();
      EXPECT_EQ(inpass, answers());
    }
    montab[body(2, 2)].move = 0;
  }
}

TEST_F(DeployCells, APassAnswersAsTheTestsDoAfreshAmongObstacles) {
  // Rock, blocked cells, wall pieces, pieces to stand on, large pieces and
  // pieces that refuse deployment; walkers, fliers that pass the walls, and
  // units three cells wide that step over pieces. Inside a pass every answer
  // must be the one asked afresh, however the units' facts became known.
  giveability(BIGPIECE, FX_NODEPLOY, 1);
  const struct {
    const char *what;
    int32_t w, h;
    uint64_t move;
  } kinds[] = {
      {"walker", 1, 1, 0},           {"wide walker", 2, 1, 0},         {"flier", 1, 1, MV_FLYING},
      {"tall flier", 1, 2, MV_FLYING}, {"giant", 3, 3, 0},              {"slow", 2, 2, MV_BATTLESLOW2},
  };
  seedrnd(57);
  for (int32_t round = 0; round < 8; round++) {
    SCOPED_TRACE(round);
    emptyfield(36);
    batsea = round % 4 == 3;
    for (int32_t c = 0; c < 36; c++)
      for (int32_t r = 0; r < BATROWS; r++) {
        // The else makes a cell rock or blocked but not both, while cover and water are drawn
        // separately and can come on top of either.
        if (rnd(9) == 0) batcell(c, r)->flags |= BSQ_ROCK;
        else if (rnd(7) == 0) batcell(c, r)->flags |= BSQ_BLOCKED;
        if (rnd(5) == 0) batcell(c, r)->flags |= BSQ_COVER;
        if (rnd(8) == 0) water(c, r);
        if (rnd(12) == 0) stand(soldier(rnd(2)), c, r);
        else if (rnd(9) == 0) piece(rnd(2) ? WALLPIECE : WALKPIECE, c, r);
        else if (rnd(60) == 0) piece(rnd(2) ? BIGPIECE : HUGEPIECE, c, r);
      }
    std::vector<int32_t> probes;
    for (const auto &k : kinds) {
      montab[body(k.w, k.h)].move = k.move;
      probes.push_back(soldier(round % 2, body(k.w, k.h)));
    }
    auto answers = [&] {
      std::vector<int32_t> a;
      for (int32_t u : probes) {
        for (int32_t c = 0; c < 36; c++)
          for (int32_t r = 0; r < BATROWS; r++) {
            a.push_back(standsempty(u, c, r));
            a.push_back(deployhere(u, c, r, 1));
          }
        for (int32_t c = 1; c < 36; c += 4) a.push_back(deployrow(u, c, 999));
        int32_t col, row;
        bestdeploy(u, 18, DEPLOYMIDROW, round % 2 ? BSQ_COVER : 0, col, row, round % 3 == 0);
        a.push_back(col);
        a.push_back(row);
      }
      return a;
    };
    const std::vector<int32_t> before = answers();
    // The first pass has to find out each probe's facts as it is asked; the second is handed
    // template, cloud strengths and size beforehand. Both are held against the same answers, so it
    // must not matter which way the facts came.
    for (bool told : {false, true}) {
      SCOPED_TRACE(told ? "facts told" : "facts learnt");
      begindeploypass();
      if (told)
        for (int32_t u : probes)
          deploypassknown(u, gmt(u), unitability(u, FX_POISONCLOUD, FXSUM, nullptr, 0, nullptr),
                          unitability(u, FX_DISEASECLOUD, FXSUM, nullptr, 0, nullptr), unitwidth(u), unitheight(u));
      EXPECT_EQ(answers(), before);
      // A unit arrives; the answers around it change in and out of the pass alike.
      const int32_t arrival = soldier(1 - round % 2, body(1, 2));
      int32_t c = 17, r = 0;
      while (r < BATROWS - 1 && !standsempty(arrival, c, r)) r++;
      stand(arrival, c, r);
      deploypassplaced(arrival, c, r);
      const std::vector<int32_t> inpass = answers();
      enddeploypass();
      EXPECT_EQ(inpass, answers());
      // The arrival is taken off again because the second pass is compared with the answers from
      // before it came.
      batcell(c, r)->unit = -1;
      unittab[arrival].hp = 0;
    }
    // Templates outlast the round, so the bits are cleared before the next field is filled with
    // soldiers.
    for (const auto &k : kinds) montab[body(k.w, k.h)].move = 0;
  }
}
