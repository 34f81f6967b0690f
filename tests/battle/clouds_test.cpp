// Clouds left around units, pieces crushed under the tallest, and flames
// leaping to a neighbouring cell.
#include "battle/clouds.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/deploycells.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "classes/players.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

using Clouds = movefield;

int32_t at(int32_t player, int32_t mnr, int32_t col, int32_t row) { return stand(soldier(player, mnr), col, row); }

// The cells carrying the flag, as "col,row" in row order.
std::vector<std::string> flagged(uint32_t f) {
  // Rows run outside and columns inside, so the expected lists must name their cells in that
  // order.
  std::vector<std::string> out;
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 0; c < batwidth; c++)
      if (batcell(c, r)->flags & f) out.push_back(std::to_string(c) + "," + std::to_string(r));
  return out;
}

// A value of 2 reaches one cell out. The unit's own cell needs no draw, each of the four edge
// cells takes one and each of the four corners two, a column draw and then a row draw: 4 + 8 = 12.
// Draws of 40 to 99 let a cell through, those of 0 to 39 do not.
TEST_F(Clouds, MakeCloudsDrawsOnTheRimOnly) {
  using cells = std::vector<std::string>;
  const cells ring = {"9,9", "10,9", "11,9", "9,10", "10,10", "11,10", "9,11", "10,11", "11,11"};
  const std::vector<drawwant> allpass(12, {100, 40, 99});
  std::vector<drawwant> cornerfails = allpass;
  cornerfails[1] = {100, 0, 39};  // the row draw of the first corner
  std::vector<drawwant> columnfails(11, {100, 40, 99});
  columnfails[0] = {100, 0, 39};  // the first corner's column draw: no row draw follows
  const struct {
    const char *what;
    int32_t fx, value, col, row;
    std::vector<drawwant> draws;
    int32_t drawn;
    uint32_t flag;
    cells marked;
    const char *line;
  } cases[] = {
      {"a value of 1 makes no cloud", FX_POISONCLOUD, 1, 10, 10, {}, 0, BSQ_POISON, {}, "Test Stinker made 0 cloud"},
      {"poison 2 covers the unit and a ring", FX_POISONCLOUD, 2, 10, 10, allpass, 12, BSQ_POISON, ring,
       "Test Stinker made 9 cloud"},
      {"a corner needs its second draw too", FX_POISONCLOUD, 2, 10, 10, cornerfails, 12, BSQ_POISON,
       cells(ring.begin() + 1, ring.end()), "made 8 cloud"},
      {"a failed column draw skips the row draw", FX_POISONCLOUD, 2, 10, 10, columnfails, 11, BSQ_POISON,
       cells(ring.begin() + 1, ring.end()), "made 8 cloud"},
      {"at the corner of the field nothing outside is drawn", FX_DISEASECLOUD, 2, 0, 0,
       std::vector<drawwant>(4, {100, 40, 99}), 4, BSQ_DISEASE, {"0,0", "1,0", "0,1", "1,1"}, "made 4 cloud"},
      {"desolation", FX_DESOLCLOUD, 2, 10, 10, allpass, 12, BSQ_DESOLATION, ring, "made 9 cloud"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Both resets are needed in every case: the field still carries the last case's flags, and
    // giveability would add to the abilities the template already has.
    emptyfield(40);
    plaintemplate(STINKER, "Test Stinker");
    giveability(STINKER, c.fx, c.value);
    const int32_t u = at(0, STINKER, c.col, c.row);
    if (!c.draws.empty()) scriptdraws(c.draws);
    // The state is taken after the draws are scripted, so that only what makeclouds draws is
    // counted.
    const randstate before = rndstate();
    const std::string log = logof([&] { makeclouds(u); });
    EXPECT_EQ(drawssince(before), c.drawn);
    EXPECT_EQ(flagged(c.flag), c.marked);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
  // A wider cloud; none from under the ground, and not a line from a unit
  // without any cloud.
  emptyfield(40);
  plaintemplate(STINKER, "Test Stinker");
  giveability(STINKER, FX_POISONCLOUD, 3);
  const int32_t u = at(0, STINKER, 10, 10);
  // A value of 3 reaches two cells out, 25 cells in all. Only the outer 16 are drawn for: 12 edge
  // cells once and 4 corners twice, which makes 20.
  scriptdraws(std::vector<drawwant>(20, {100, 40, 99}));
  makeclouds(u);
  EXPECT_EQ(flagged(BSQ_POISON).size(), 25u);
  emptyfield(40);
  const int32_t under = soldier(0, STINKER);
  // This unit was never put on the grid; its x alone says that it is burrowed.
  unittab[under].x = BURROWED2;
  const randstate before = rndstate();
  EXPECT_EQ(logof([&] { makeclouds(under); }).find("cloud"), std::string::npos);
  EXPECT_EQ(drawssince(before), 0);
  const int32_t plain = at(0, FOOTMAN, 3, 3);
  EXPECT_EQ(logof([&] { makeclouds(plain); }).find("cloud"), std::string::npos);
}

// A unit's clouds sum every source of the ability, as each is asked of it
// alone: the template, an item, an extra slot and a blessing that reaches
// it; one that does not reach leaves no cloud.
TEST_F(Clouds, CloudsComeFromEverySource) {
  // Since a value of 1 makes no cloud, the case of two halves passes only if the template's 1 and
  // the item's 1 are added before the reach is worked out.
  enum source { TEMPLATE, ITEM, EXTRA, BLESSING, UNREACHED, TEMPLATEANDITEM };
  const struct {
    const char *what;
    source from;
    bool made;
  } cases[] = {
      {"the template", TEMPLATE, true},
      {"an item", ITEM, true},
      {"an extra slot", EXTRA, true},
      {"a blessing", BLESSING, true},
      {"a blessing that does not reach", UNREACHED, false},
      {"half from the template, half from an item", TEMPLATEANDITEM, true},
  };
  const struct {
    int32_t fx;
    uint32_t flag;
  } kinds[] = {{FX_POISONCLOUD, BSQ_POISON}, {FX_DISEASECLOUD, BSQ_DISEASE}, {FX_DESOLCLOUD, BSQ_DESOLATION}};
  constexpr int32_t CLOUDITEM = 7;
  for (const auto &k : kinds)
    for (const auto &c : cases) {
      SCOPED_TRACE(k.fx);
      SCOPED_TRACE(c.what);
      emptyfield(40);
      plaintemplate(STINKER, "Test Stinker");
      // The blessing sits in the player's table, which neither the new field nor the new template
      // touches, so it is wiped before each case and again after it.
      playertab[0].blessfx[0][0] = 0;
      const int32_t u = at(0, STINKER, 10, 10);
      if (c.from == TEMPLATE) giveability(STINKER, k.fx, 2);
      if (c.from == TEMPLATEANDITEM) giveability(STINKER, k.fx, 1);
      if (c.from == ITEM || c.from == TEMPLATEANDITEM) {
        makeitem(CLOUDITEM, {{k.fx, c.from == ITEM ? 2 : 1}});
        unittab[u].items[0] = static_cast<int16_t>(CLOUDITEM);
      }
      if (c.from == EXTRA) setextraability(u, k.fx, 2);
      if (c.from == BLESSING || c.from == UNREACHED) bless(0, k.fx, 2);
      // The two blessing cases differ in this flag alone: without it the same blessing does not
      // reach the unit.
      if (c.from == BLESSING) unittab[u].flags2 |= BONUS_BLESSABLE;
      // Scripted even where no cloud is due, so that a cloud made by mistake would show both in
      // the draws and on the field.
      scriptdraws(std::vector<drawwant>(12, {100, 40, 99}));
      const randstate before = rndstate();
      makeclouds(u);
      EXPECT_EQ(drawssince(before), c.made ? 12 : 0);
      // All three flags are looked at, so a cloud of the wrong kind fails as well as a missing
      // one.
      for (const uint32_t f : {BSQ_POISON, BSQ_DISEASE, BSQ_DESOLATION})
        EXPECT_EQ(flagged(f).size(), c.made && f == k.flag ? 9u : 0u) << f;
      playertab[0].blessfx[0][0] = 0;
    }
}

// The piece lies one cell right and one down from the unit's anchor, so it is crushed only if the
// whole footprint is searched. The trampling case has to stay last: giveability adds to the
// giant's template and nothing in the loop takes the ability off again.
TEST_F(Clouds, OnlyTheTallestCrushThePiecesUnderThem) {
  const struct {
    const char *what;
    int32_t mnr;
    uint64_t move;
    int32_t trample;
    int32_t piecemnr;
    bool crushed;
  } cases[] = {
      {"a huge unit crushes a bush", GIANT, 0, 0, WALKPIECE, true},
      {"a wall piece is spared", GIANT, 0, 0, WALLPIECE, false},
      {"a unit two cells tall crushes nothing", TRAMPLER, 0, 0, WALKPIECE, false},
      {"a huge flyer crushes nothing", GIANT, MV_FLYING, 0, WALKPIECE, false},
      {"a huge flyer that tramples crushes", GIANT, MV_FLYING, 2, WALKPIECE, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    // The whole move word is assigned, so flying does not carry over from one case to the next.
    montab[GIANT].move = MV_HUGE | c.move;
    if (c.trample) giveability(GIANT, FX_TRAMPLE, c.trample);
    const int32_t p = piece(c.piecemnr, 11, 11);
    const int32_t u = at(0, c.mnr, 10, 10);
    const std::string log = logof([&] { crushunder(u); });
    EXPECT_EQ(unittab[p].hp < 10, c.crushed) << log;
    EXPECT_EQ(log.find("crushes Test") != std::string::npos, c.crushed) << log;
  }
  // crushall goes through everyone and clears the round marks.
  emptyfield(40);
  // Drops the flying flag the last case left on the giant.
  montab[GIANT].move = MV_HUGE;
  const int32_t p = piece(WALKPIECE, 21, 6);
  const int32_t u = at(0, GIANT, 20, 5);
  const int32_t f = at(1, FOOTMAN, 2, 2);
  batbytes(u)[BATROUNDMARK] = 1;
  // The footman crushes nothing, yet his mark must be cleared too.
  batbytes(f)[BATROUNDMARK] = 1;
  crushall();
  EXPECT_LT(unittab[p].hp, 1);
  EXPECT_EQ(batbytes(u)[BATROUNDMARK], 0);
  EXPECT_EQ(batbytes(f)[BATROUNDMARK], 0);
}

// A tree catches on a draw below 50, and fire resistance is taken off that limit: with 30 it is
// 20, so a draw of 19 catches and one of 20 does not. Units that cannot catch, being no tree,
// immune or already burning, cost no draw.
TEST_F(Clouds, CatchFire) {
  const struct {
    const char *what;
    uint64_t state;
    int32_t fireres;
    bool immune;
    std::vector<drawwant> draws;
    int32_t drawn, caught;
  } cases[] = {
      {"an ordinary unit never catches fire", 0, 0, false, {}, 0, 0},
      {"a tree catches on a low draw", UST_TREE, 0, false, {{100, 0, 49}}, 1, 1},
      {"a tree resists on a high draw", UST_TREE, 0, false, {{100, 50, 99}}, 1, 0},
      {"fire resistance narrows the chance", UST_TREE, 30, false, {{100, 20, 20}}, 1, 0},
      {"fire resistance leaves some chance", UST_TREE, 30, false, {{100, 19, 19}}, 1, 1},
      {"a fire-immune tree never catches", UST_TREE, 0, true, {}, 0, 0},
      {"a burning unit does not catch again", UST_TREE | UST_BURNING, 0, false, {}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    plaintemplate(STINKER, "Test Stinker");
    if (c.fireres) giveability(STINKER, FX_FIRERES, c.fireres);
    if (c.immune) montab[STINKER].spec |= SPEC_FIREIMMUNE;
    const int32_t u = at(0, STINKER, 4, 4);
    unittab[u].flags |= c.state;
    if (!c.draws.empty()) scriptdraws(c.draws);
    const randstate before = rndstate();
    EXPECT_EQ(catchfire(4, 4), c.caught);
    EXPECT_EQ(drawssince(before), c.drawn);
    // The unit that burned beforehand is not counted as caught but must still be burning
    // afterwards.
    EXPECT_EQ((unittab[u].flags & UST_BURNING) != 0, c.caught == 1 || (c.state & UST_BURNING));
  }
  // The unit and the piece of a cell both may catch; nothing off the field.
  emptyfield(40);
  const int32_t u = at(0, FOOTMAN, 4, 4);
  const int32_t p = piece(WALKPIECE, 4, 4);
  unittab[u].flags |= UST_TREE;
  unittab[p].flags |= UST_TREE;
  // Unit and piece each take a draw of their own, and the result counts both.
  scriptdraws({{100, 0, 49}, {100, 0, 49}});
  EXPECT_EQ(catchfire(4, 4), 2);
  EXPECT_EQ(catchfire(-1, 4), 0);
  // Columns run from 0 to 39 on a field of width 40, so 40 is the first one outside.
  EXPECT_EQ(catchfire(40, 4), 0);
}

}  // namespace
