// Magic walls along the siege wall and the fading of clouds.
#include "battle/batench.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"

using BatEnch = batworld;

namespace {

constexpr int32_t VAFUR = 8, STORMS = 21, RAINBOW = 22, UNLIFE = 28, DARKNESS = 30;
// Half of the 40 columns siegefield lays out; the expected columns below count down from it.
constexpr int32_t WALLCOL = 20;

// A besieged battleground whose wall line runs down the middle column.
void siegefield() {
  emptyfield(40);
  batsiege = 1;
  wallx = WALLCOL;
  for (int32_t r = 0; r < BATROWS; r++) batcell(WALLCOL, r)->flags = BSQ_WALLLINE;
}

// The columns of a row that carry the flag.
std::vector<int32_t> columnswith(uint32_t flag, int32_t row) {
  // Columns are gathered from left to right, so the expected lists must be in rising order.
  std::vector<int32_t> cols;
  for (int32_t c = 0; c < batwidth; c++)
    if (batcell(c, row)->flags & flag) cols.push_back(c);
  return cols;
}

}  // namespace

TEST_F(BatEnch, EachPresentWallStandsAColumnFurtherLeft) {
  using cols = std::vector<int32_t>;
  // The kinds take their columns in the order of the fields here, whatever order they were cast
  // in: all five are put in reverse and still stand at 20 down to 16. An absent kind leaves no
  // gap, so unlife without the first three stands at 20. With wallx 2 the flames still appear at
  // 20, where the wall line flags are, not at column 2.
  const struct {
    const char *what;
    std::vector<int32_t> enchantments;
    int32_t siege, wall;
    cols vafur, storm, rainbow, unlife, darkness;
  } cases[] = {
      {"storms alone on the wall line", {STORMS}, 1, WALLCOL, {}, {20}, {}, {}, {}},
      {"storms beside the flames", {STORMS, VAFUR}, 1, WALLCOL, {20}, {19}, {}, {}, {}},
      {"all five", {DARKNESS, UNLIFE, RAINBOW, STORMS, VAFUR}, 1, WALLCOL, {20}, {19}, {18}, {17}, {16}},
      {"two of a kind count once", {UNLIFE, UNLIFE, DARKNESS}, 1, WALLCOL, {}, {}, {}, {20}, {19}},
      {"no siege", {VAFUR, STORMS}, 0, WALLCOL, {}, {}, {}, {}, {}},
      {"a wall column below 2", {VAFUR}, 1, 1, {}, {}, {}, {}, {}},
      {"a wall column of 2", {VAFUR}, 1, 2, {20}, {}, {}, {}, {}},
      {"no enchantment", {}, 1, WALLCOL, {}, {}, {}, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{20, 20, 0}});
    siegefield();
    // Must come after siegefield, which sets both to its own values.
    batsiege = c.siege;
    wallx = c.wall;
    for (int32_t type : c.enchantments) putench(type, 1, BATX, BATY);
    // If this one counted, storms alone would be pushed from column 20 to 19.
    putench(VAFUR, 1, BATX + 1, BATY);  // on another square
    batenchantments();
    for (int32_t r : {0, 7, 19}) {
      EXPECT_EQ(columnswith(BSQ_VAFUR, r), c.vafur);
      EXPECT_EQ(columnswith(BSQ_STORM, r), c.storm);
      EXPECT_EQ(columnswith(BSQ_RAINBOW, r), c.rainbow);
      EXPECT_EQ(columnswith(BSQ_UNLIFE, r), c.unlife);
      EXPECT_EQ(columnswith(BSQ_DARKNESS, r), c.darkness);
    }
  }
}

TEST_F(BatEnch, WallPiecesGetNoMagicWallButStillShiftTheNext) {
  makeworld({{20, 20, 0}});
  siegefield();
  putench(VAFUR, 1, BATX, BATY);
  putench(STORMS, 1, BATX, BATY);
  // Row 4 loses its flames, yet the storm stays at 19 instead of moving up into the blocked
  // column. The piece at 19 in row 6 does the reverse: it stops the storm and leaves the flames.
  piece(WALLPIECE, WALLCOL, 4);
  piece(WALLPIECE, WALLCOL - 1, 6);
  // A piece that is no wall part, or a wall part of a player, takes the wall.
  piece(WALKPIECE, WALLCOL, 8);
  const int32_t gate = piece(WALLPIECE, WALLCOL, 9);
  unittab[gate].owner = 0;
  batenchantments();
  EXPECT_TRUE(columnswith(BSQ_VAFUR, 4).empty());
  EXPECT_EQ(columnswith(BSQ_STORM, 4), std::vector<int32_t>{19});
  EXPECT_EQ(columnswith(BSQ_VAFUR, 6), std::vector<int32_t>{20});
  EXPECT_TRUE(columnswith(BSQ_STORM, 6).empty());
  EXPECT_EQ(columnswith(BSQ_VAFUR, 8), std::vector<int32_t>{20});
  EXPECT_EQ(columnswith(BSQ_VAFUR, 9), std::vector<int32_t>{20});
}

TEST_F(BatEnch, OnlyDefendersOpenAWallAndItGrowsBack) {
  makeworld({{20, 20, 0}});
  ally(1, 3);
  siegefield();
  putench(VAFUR, 1, BATX, BATY);
  // Lays the whole wall before anyone stands there, so the next call has to take flags away and
  // not merely skip cells.
  batenchantments();
  stand(soldier(1), WALLCOL, 3);                    // a defender
  stand(soldier(0), WALLCOL, 5);                    // an attacker
  stand(soldier(3, body(2, 2)), WALLCOL - 1, 7);    // a defender's team mate, over (20, 7) and (20, 8)
  batenchantments();
  EXPECT_FALSE(batcell(WALLCOL, 3)->flags & BSQ_VAFUR);
  EXPECT_TRUE(batcell(WALLCOL, 5)->flags & BSQ_VAFUR);
  EXPECT_FALSE(batcell(WALLCOL, 7)->flags & BSQ_VAFUR);
  EXPECT_FALSE(batcell(WALLCOL, 8)->flags & BSQ_VAFUR);
  EXPECT_TRUE(batcell(WALLCOL, 9)->flags & BSQ_VAFUR);
  // While the defender stays the wall stays open; once it moves on the wall
  // is laid again.
  batenchantments();
  EXPECT_FALSE(batcell(WALLCOL, 3)->flags & BSQ_VAFUR);
  // Emptying the cell does not bring the wall back by itself; the next batenchantments call does.
  batcell(WALLCOL, 3)->unit = -1;
  batenchantments();
  EXPECT_TRUE(batcell(WALLCOL, 3)->flags & BSQ_VAFUR);
}

TEST_F(BatEnch, CloudsFadeWithOneDrawPerCloud) {
  makeworld({{20, 20, 0}});
  emptyfield(40);
  // The last two are listed out of row order on purpose: (12, 12) draws before (39, 19), hence
  // stays[4] and stays[5] below.
  const struct {
    int32_t col, row;
    uint32_t flags;
  } clouds[] = {
      {3, 0, BSQ_POISON},
      {7, 2, BSQ_POISON | BSQ_DISEASE | BSQ_DESOLATION},
      {39, 19, BSQ_DESOLATION | BSQ_MIST},
      {12, 12, BSQ_DISEASE},
  };
  // No cloud, no draw.
  randstate before = rndstate();
  batenchantments();
  EXPECT_EQ(drawssince(before), 0);
  // The cells in row order, and in a cell poison, disease, desolation.
  for (const auto &c : clouds) batcell(c.col, c.row)->flags = c.flags;
  before = rndstate();
  batenchantments();
  // One draw for (3, 0), three for (7, 2), and one each for (12, 12) and (39, 19), whose mist
  // draws nothing.
  EXPECT_EQ(drawssince(before), 6);
  // Winds the generator back to repeat the same six draws; a cloud stays on 50 or more and fades
  // below that.
  setrndstate(before);
  std::vector<bool> stays;
  for (int i = 0; i < 6; i++) stays.push_back(rnd(100) >= 50);
  EXPECT_EQ((batcell(3, 0)->flags & BSQ_POISON) != 0, stays[0]);
  EXPECT_EQ((batcell(7, 2)->flags & BSQ_POISON) != 0, stays[1]);
  EXPECT_EQ((batcell(7, 2)->flags & BSQ_DISEASE) != 0, stays[2]);
  EXPECT_EQ((batcell(7, 2)->flags & BSQ_DESOLATION) != 0, stays[3]);
  EXPECT_EQ((batcell(12, 12)->flags & BSQ_DISEASE) != 0, stays[4]);
  EXPECT_EQ((batcell(39, 19)->flags & BSQ_DESOLATION) != 0, stays[5]);
  EXPECT_TRUE(batcell(39, 19)->flags & BSQ_MIST);
}

TEST_F(BatEnch, TheCountsGoToTheLog) {
  makeworld({{20, 20, 0}});
  siegefield();
  putench(VAFUR, 1, BATX, BATY);
  // The log counts both castings, although a second one of a kind adds no wall.
  putench(VAFUR, 2, BATX, BATY);
  putench(DARKNESS, 1, BATX, BATY);
  // Raised only around the captured call and put back to 0 afterwards, as the level is global and
  // would carry over into later tests.
  debuglevel = 2;
  testing::internal::CaptureStdout();
  batenchantments();
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  // The number after "he" is taken from enchlast rather than written out, so the line does not
  // depend on where the world keeps its enchantments.
  EXPECT_EQ(log, "ench vafur 2 (he " + std::to_string(enchlast) + ") wallx 20, eda 1\n");
}
