// The small operations of the world events: horrors drawn to marked units,
// the Nexus flag, unstable clouds and the exchange of two squares.
#include "turn/worldroutines.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/items.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t SOLDIER = 1900;
constexpr int16_t TERR_MYSTICALCOLUMN = 89;  // ground that opens to the Void

// Adds one plain template and a log level reset to the unit fixture. The table-driven tests below
// also call TearDown and SetUp themselves, so both have to work several times within one test.
class WorldRoutines : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = SOLDIER;
    plaintemplate(SOLDIER, "Test Soldier");
  }
  void TearDown() override {
    // The log level is global, so it is put back here for the next test however this one ended.
    debuglevel = 0;
    unitworld::TearDown();
  }
};

// The chances pophorrors logs, in unit order.
std::vector<int32_t> loggedchances(const std::string &out) {
  std::vector<int32_t> chances;
  std::istringstream in(out);
  // Only lines that begin with the prefix count, and the chance is the text after the last space:
  // a line ending in " 25" gives 25. A last word that is no number would make stoi throw.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("pophorrors ", 0) == 0) chances.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
  return chances;
}

TEST_F(WorldRoutines, HorrorsDrawOnlyForMarkedUnits) {
  const struct {
    const char *name;
    int32_t owner;
    uint64_t mark;
    uint64_t lent;  // the mark an item worn lends
    int32_t draws;
  } cases[] = {
      {"no marked unit draws nothing", 0, 0, 0, 0},
      {"a marked unit of the Horrors draws once", PL_HORRORS, UST_HORRORMARK, 0, 1},
      {"a marked unit of nobody draws once", -1, UST_HORRORMARK, 0, 1},
      {"a unit of the Horrors marked by its item draws once", PL_HORRORS, 0, UST_HORRORMARK, 1},
      {"a greater mark lent by an item counts too", PL_HORRORS, 0, UST_GREATHORRORMARK, 1},
      {"an item lending another state draws nothing", PL_HORRORS, 0, UST_TEMPORARY, 0},
  };
  // The last entry of the item table is borrowed for the marking item. It is global, so its old
  // contents are kept and put back after each case.
  constexpr int32_t MARKINGITEM = MAXITEMS - 1;
  const itemdef kept = itemtab[MARKINGITEM];
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case makes the marked unit number 0 and its neighbour number 1, which
    // the check of unitlast relies on.
    TearDown();
    SetUp();
    const int32_t u = putunit(4, 4, 0, SOLDIER);
    unittab[u].owner = static_cast<int16_t>(c.owner);
    unittab[u].flags |= c.mark;
    itemtab[MARKINGITEM].aff = c.lent;
    if (c.lent) unittab[u].items[0] = MARKINGITEM;
    // This second unit has no mark, so a draw made for it would push the count over the expected
    // one.
    putunit(5, 5, 1, SOLDIER);
    // Taken after both units are placed, so that only draws made by pophorrors are counted.
    const randstate before = rndstate();
    pophorrors(100);
    EXPECT_EQ(drawssince(before), c.draws);
    // Even at a chance of 100 no horror may appear beside a unit owned by the Horrors or by
    // nobody.
    EXPECT_EQ(unitlast, 1);
    unittab[u].items[0] = -1;
    itemtab[MARKINGITEM] = kept;
  }
}

// Each marked unit starts from the caller's chance; a greater mark and
// Void-touched ground raise it for that unit alone.
TEST_F(WorldRoutines, EveryUnitStartsFromTheCallersChance) {
  paint(9, 9, 1, 1, TERR_MYSTICALCOLUMN);
  // With a caller's chance of 1, the greater mark gives 10, the column 25 and both together 50.
  // The order matters: a plain mark follows the 10s and another follows the 50, so a raised chance
  // carried over to the next unit would show as something other than 1.
  const struct {
    int32_t x;
    uint64_t mark;
    int32_t chance;
  } units[] = {
      {4, UST_HORRORMARK | UST_GREATHORRORMARK, 10}, {4, UST_HORRORMARK | UST_GREATHORRORMARK, 10},
      {4, UST_HORRORMARK, 1},                        {9, UST_HORRORMARK, 25},
      {9, UST_HORRORMARK | UST_GREATHORRORMARK, 50}, {4, UST_HORRORMARK, 1},
  };
  std::vector<int32_t> want;
  for (const auto &u : units) {
    // Owned by the Horrors, so that the units draw no horrors of their own.
    const int32_t n = putunit(u.x, u.x, PL_HORRORS, SOLDIER);
    unittab[n].flags |= u.mark;
    want.push_back(u.chance);
  }
  debuglevel = 1;
  testing::internal::CaptureStdout();
  pophorrors(1);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(loggedchances(out), want);
}

TEST_F(WorldRoutines, ASureChancePlacesTheDrawnSingleHorror) {
  const int32_t u = putunit(6, 7, 0, SOLDIER);
  unittab[u].flags |= UST_HORRORMARK;
  // A copy of the generator foretells the draws without moving the game's own. It must be taken
  // after the unit is placed and before pophorrors runs: two rolls of 100 are passed over, then
  // the raw third value picks the horror, so 7 would give entry 7 % 4 = 3.
  randstate s = rndstate();
  rndfrom(s, 100);
  rndfrom(s, 100);
  const uint32_t v = rnddrawfrom(s);
  pophorrors(100);
  // Stops the test here if no horror came, since the checks below read unit 1.
  ASSERT_EQ(unitlast, 1);
  EXPECT_STREQ(unitname(1), singlehorrors[v % 4]);
  EXPECT_EQ(unittab[1].owner, PL_HORRORS);
  EXPECT_EQ(unittab[1].fol, -1);
  EXPECT_EQ(unittab[1].x, 6);
  EXPECT_EQ(unittab[1].y, 7);
}

TEST_F(WorldRoutines, TheNexusFlag) {
  const struct {
    const char *name;
    int32_t x, y;
    bool active;
    int32_t flag;
  } cases[] = {
      {"no Nexus", -1, -1, false, 0},
      {"a Nexus switched off", 5, 5, false, 0},
      {"a Nexus switched on", 5, 5, true, 1},
      {"a Nexus in the first column", 0, 5, true, 0},
      {"a Nexus in the first row", 5, 0, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A column of -1 stands for a map without a Nexus, so nothing is painted.
    if (c.x >= 0) {
      paint(c.x, c.y, 1, 1, TERR_NEXUS);
      if (c.active) squares[c.x][c.y].spec |= SQ_ACTIVE;
    }
    EXPECT_EQ(nexusflag(), c.flag);
  }
}

TEST_F(WorldRoutines, UnstableCloudsWhereTheDisturbanceMeetsSky) {
  const int32_t x0 = planes[PLANE_SKY].x0;
  const struct {
    const char *name;
    int16_t around;
    int32_t result;
  } cases[] = {{"open sky around", TERR_SKY, 1}, {"clouds all around", 194, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    paint(x0, 0, planes[PLANE_SKY].w, planes[PLANE_SKY].h, c.around);
    // The walk moves before it looks, even from a Sky square.
    randstate s = rndstate();
    // The column is drawn before the row, and each draw of 0, 1 or 2 becomes a step of -1, 0 or 1.
    // Draws of 0 and 2 lead to x0 + 9, 11.
    const int32_t tx = x0 + 10 + rndfrom(s, 3) - 1;
    const int32_t ty = 10 + rndfrom(s, 3) - 1;
    const randstate before = rndstate();
    EXPECT_EQ(makeunstablecloud(x0 + 10, 10, 1), c.result);
    // One step costs two draws, so this also shows that the walk ended after its single step when
    // no cloud was made.
    EXPECT_EQ(drawssince(before), 2);
    // Counting over the whole plane catches a cloud put on a wrong square as well as a missing
    // one.
    int32_t changed = 0;
    for (int32_t x = x0; x < x0 + planes[PLANE_SKY].w; x++)
      for (int32_t y = 0; y < planes[PLANE_SKY].h; y++)
        if (squares[x][y].terrain == TERR_UNSTABLECLOUDS) changed++;
    EXPECT_EQ(changed, c.result);
    if (c.result) {
      EXPECT_EQ(squares[tx][ty].terrain, TERR_UNSTABLECLOUDS);
    }
  }
}

TEST_F(WorldRoutines, SwappingSquaresTakesOwnersKnowledgeAndUnitsButNotItems) {
  paint(3, 3, 1, 1, TERR_FOREST);
  squares[3][3].owner = 2;
  squares[3][3].known[2] = 2;
  sqitems[3][3][0] = 17;
  const int32_t a = putunit(3, 3, 2, SOLDIER);
  const int32_t dead = putunit(3, 3, 2, SOLDIER);
  // Killed after being placed, this unit still has to move with its square but must not be counted
  // there: two units end on 20, 20 while squnits gives 1.
  unittab[dead].hp = 0;
  const int32_t b = putunit(20, 20, 4, SOLDIER);
  swapplanesquares(3, 3, 20, 20);
  EXPECT_EQ(squares[20][20].terrain, TERR_FOREST);
  EXPECT_EQ(squares[3][3].terrain, TERR_PLAIN);
  EXPECT_EQ(squares[20][20].owner, 2);
  EXPECT_EQ(squares[20][20].known[2], 2);
  EXPECT_EQ(squares[3][3].known[2], 0);
  EXPECT_EQ(sqitems[3][3][0], 17);
  EXPECT_EQ(sqitems[20][20][0], -1);
  EXPECT_EQ(unittab[a].x, 20);
  EXPECT_EQ(unittab[dead].x, 20);
  EXPECT_EQ(unittab[b].x, 3);
  EXPECT_EQ(squnits[20][20], 1);
  EXPECT_EQ(squnits[3][3], 1);

  // A square outside every plane changes nothing.
  const int32_t off = planes[1].x0 + 2;  // the second plane is only 20 rows high
  // The column lies within the second plane and only row 25 is beyond it, so checking the column
  // alone would not be enough to refuse the swap.
  swapplanesquares(3, 3, off, 25);
  EXPECT_EQ(squares[3][3].terrain, TERR_PLAIN);
  EXPECT_EQ(unittab[b].x, 3);
}

}  // namespace
