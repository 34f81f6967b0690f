// The battle grid: footprints, the position cache, distances, siege walls,
// random neighbours, the battle list and the consistency check.
#include "battle/battlefield.h"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlestate.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitstore.h"

using Battlefield = batworld;
using BattlefieldDeath = batworld;

// Runs without the fixture, so it sets the width and empties the cells itself. A cell's index is
// column * BATROWS + row: 12 * BATROWS + 3 is column 12, row 3.
TEST(BattlefieldCache, LookupFindsTheCellThroughTheCache) {
  batwidth = 40;
  for (batsquare &s : battlefield) s = {-1, -1, 0, -1, {}};
  const int32_t u = 4100;  // shares its cache slot with unit 4
  battlefield[12 * BATROWS + 3].unit = 4;
  battlefield[20 * BATROWS + 9].unit = u;
  battlefield[30 * BATROWS + 1].terr = 77;
  int32_t col, row;
  EXPECT_EQ(findbatsquare(4, col, row), 1);
  EXPECT_EQ(col, 12);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(findbatsquare(u, col, row), 1);
  EXPECT_EQ(col, 20);
  EXPECT_EQ(row, 9);
  // A unit that moved is found at its new cell, not at the cached one.
  battlefield[20 * BATROWS + 9].unit = -1;
  // Column 20 is still what the lookup before remembered for this unit, so a hit has to be checked
  // against the cell before it is believed.
  battlefield[2 * BATROWS + 19].unit = u;
  EXPECT_EQ(findbatsquare(u, col, row), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 19);
  // The colliding unit whose slot was overwritten is still found.
  EXPECT_EQ(findbatsquare(4, col, row), 1);
  EXPECT_EQ(col, 12);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(findbatsquare(77, col, row), 1);
  EXPECT_EQ(col, 30);
  EXPECT_EQ(row, 1);
  // The terrain layer is not the unit layer.
  EXPECT_EQ(findbatunit(77, col, row), 0);
  // Only the columns in use count.
  batwidth = 25;
  // Unit 77 was found in column 30 a moment ago. With 25 columns in use that remembered place must
  // be refused as well, and a failed lookup sets both outputs to -1.
  EXPECT_EQ(findbatsquare(77, col, row), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
  // Empty cells hold -1, so a search for unit -1 would match the first of them if the number were
  // not refused beforehand.
  EXPECT_EQ(findbatsquare(-1, col, row), 0);
}

// Every field of every cell of the first columns is emptied, the other
// columns keep what they hold.
TEST_F(Battlefield, ClearingEmptiesTheWholeGrid) {
  // The unit, terrain and ground values written here are never -1, so a cell that was skipped
  // cannot pass for an emptied one. The differing moduli also show up fields or cells that were
  // mixed up.
  const auto fill = [] {
    for (int32_t i = 0; i < MAXBATWIDTH * BATROWS; i++)
      battlefield[i] = {i % 7, i % 5, BSQ_MIST | static_cast<uint32_t>(i), static_cast<int16_t>(i % 31),
                        {1, static_cast<int16_t>(i % 3), 3, 4}};
  };
  const struct {
    const char *what;
    int32_t width, cleared;  // width -1 clears the whole grid
  } cases[] = {
      {"the whole grid", -1, MAXBATWIDTH},
      {"the columns in use", 57, 57},
      {"no column", 0, 0},
      {"a width beyond the grid", MAXBATWIDTH + 9, MAXBATWIDTH},
  };
  for (const auto &t : cases) {
    SCOPED_TRACE(t.what);
    fill();
    if (t.width < 0) clearbattleground();
    else clearbattlecolumns(t.width);
    for (int32_t i = 0; i < MAXBATWIDTH * BATROWS; i++) {
      const batsquare &s = battlefield[i];
      // The cells of one column lie together, so clearing 57 columns empties the indexes below 57
      // * BATROWS and must leave the very next cell as it was filled.
      const bool cleared = i < t.cleared * BATROWS;
      // ASSERT ends the test at the first wrong cell and prints its index; EXPECT would report
      // each wrong cell of the grid.
      ASSERT_EQ(s.unit, cleared ? -1 : i % 7) << i;
      ASSERT_EQ(s.terr, cleared ? -1 : i % 5) << i;
      ASSERT_EQ(s.ground, cleared ? -1 : i % 31) << i;
      ASSERT_EQ(s.flags, cleared ? 0u : BSQ_MIST | static_cast<uint32_t>(i)) << i;
      ASSERT_EQ(s.anim[0], cleared ? 0 : 1) << i;
      ASSERT_EQ(s.anim[1], cleared ? 0 : i % 3) << i;
      ASSERT_EQ(s.anim[2], cleared ? 0 : 3) << i;
      ASSERT_EQ(s.anim[3], cleared ? 0 : 4) << i;
    }
  }
  clearbattleground();
}

// The cell a unit stands on is the lowest column and row of its footprint: a 2x3 body at (5, 4)
// covers columns 5 to 6 and rows 4 to 6. The scan goes past all its sides, so a footprint one cell
// too large fails too.
TEST_F(Battlefield, FootprintsCoverTheirCellsOnly) {
  for (int32_t w = 1; w <= 3; w++)
    for (int32_t h = 1; h <= 3; h++) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      emptyfield(40);
      const int32_t u = stand(soldier(0, body(w, h)), 5, 4);
      for (int32_t c = 2; c <= 10; c++)
        for (int32_t r = 1; r <= 9; r++) {
          const bool inside = c >= 5 && c < 5 + w && r >= 4 && r < 4 + h;
          EXPECT_EQ(getbatunit(c, r), inside ? u : -1) << c << "," << r;
        }
    }
  // Lookups outside the grid answer -1 rather than read a neighbouring cell. Column 40 and row 20
  // are the first ones past the end.
  EXPECT_EQ(getbatunit(-1, 0), -1);
  EXPECT_EQ(getbatunit(40, 0), -1);
  EXPECT_EQ(getbatunit(0, 20), -1);
}

// The wide unit covers columns 5 to 7 and rows 4 to 6, so (6, 5) belongs to both. The unit
// anchored in the asked cell is the answer there, while (7, 6), the far corner, still leads back
// to the wide one.
TEST_F(Battlefield, AnAnchorWinsOverAWideNeighbour) {
  const int32_t wide = stand(soldier(0, body(3, 3)), 5, 4);
  const int32_t small = stand(soldier(1), 6, 5);  // an inconsistency: inside the wide one
  EXPECT_EQ(getbatunit(6, 5), small);
  EXPECT_EQ(getbatunit(7, 6), wide);
}

// A terrain piece is found from its anchor and from the cells one column or row further, no more.
// The 3x3 piece at (5, 4) therefore answers at (6, 5) but not at (7, 6), unlike a 3x3 unit.
TEST_F(Battlefield, TerrainLookupStopsAtTwoByTwo) {
  const struct {
    const char *what;
    int32_t mnr;
    int32_t blockingonly;
    std::vector<std::pair<int32_t, int32_t>> found;  // cells found from the anchor (5, 4)
  } cases[] = {
      {"1x1", WALLPIECE, 0, {{5, 4}}},
      {"2x2", BIGPIECE, 1, {{5, 4}, {6, 4}, {5, 5}, {6, 5}}},
      {"3x3 from its first two columns and rows only", HUGEPIECE, 0, {{5, 4}, {6, 4}, {5, 5}, {6, 5}}},
      {"a piece to stand on", WALKPIECE, 0, {{5, 4}}},
      {"a piece to stand on does not block", WALKPIECE, 1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t t = piece(c.mnr, 5, 4);
    for (int32_t col = 3; col <= 9; col++)
      for (int32_t row = 2; row <= 8; row++) {
        const bool found = std::find(c.found.begin(), c.found.end(), std::make_pair(col, row)) != c.found.end();
        EXPECT_EQ(getbatterr(col, row, c.blockingonly), found ? t : -1) << col << "," << row;
      }
    // The piece must stay out of the unit lookup, even at its own anchor.
    EXPECT_EQ(getbatunit(5, 4), -1);
  }
  // Passing over a piece to stand on finds the blocking one behind it.
  emptyfield(40);
  // The 2x2 piece at (5, 3) reaches down to (6, 4), where the other piece has its anchor. Asked
  // for blocking terrain, the search has to go on past that nearer anchor instead of giving up.
  const int32_t tower = piece(BIGPIECE, 5, 3);
  piece(WALKPIECE, 6, 4);
  EXPECT_EQ(getbatterr(6, 4, 1), tower);
  EXPECT_NE(getbatterr(6, 4, 0), tower);
}

TEST_F(BattlefieldDeath, ATerrainUnitWithoutTemplateIsFatal) {
  const int32_t t = piece(WALLPIECE, 5, 4);
  unittab[t].mnr = -1;
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
  // so the test process and its tables live on.
  EXPECT_DEATH(getbatterr(5, 4, 0), "bad tis m");
}

// The distance is the squared gap between the nearest cells of the two footprints, the second
// result the larger of the two gaps. A 3x3 unit at (0, 0) ends at (2, 2), so to (5, 7) the gaps
// are 3 and 5: 9 + 25 = 34, and 5.
TEST_F(Battlefield, DistancesBetweenFootprints) {
  const struct {
    const char *what;
    int32_t amnr, ac, ar, bmnr, bc, br;
    int32_t dist, cheb;
  } cases[] = {
      {"neighbours", body(1, 1), 5, 5, body(1, 1), 6, 5, 1, 1},
      {"diagonal neighbours", body(1, 1), 5, 5, body(1, 1), 6, 6, 2, 1},
      {"a wide unit's near edge", body(2, 2), 5, 5, body(1, 1), 8, 5, 4, 2},
      {"from below a tall unit", body(1, 3), 5, 2, body(1, 1), 5, 9, 25, 5},
      {"corner to corner", body(3, 3), 0, 0, body(1, 1), 5, 7, 34, 5},
      {"overlapping footprints", body(3, 3), 10, 10, body(1, 1), 11, 11, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t a = stand(soldier(0, c.amnr), c.ac, c.ar);
    const int32_t b = stand(soldier(1, c.bmnr), c.bc, c.br);
    // Starts at a value that is no distance, so a call that forgets to write the result fails.
    int32_t cheb = -5;
    EXPECT_EQ(batdist(a, b, &cheb), c.dist);
    EXPECT_EQ(cheb, c.cheb);
    EXPECT_EQ(batdist(b, a), c.dist);
  }
  // A unit that is not on the grid has no distance, not even to itself. The -1 would pass a plain
  // upper limit, so a caller has to test for it; the 9999 fails such a limit by itself.
  const int32_t away = soldier(1);
  int32_t cheb = 0;
  EXPECT_EQ(batdist(away, away, &cheb), -1);
  EXPECT_EQ(cheb, 9999);
}

// Column 20 divides a field of 40: lower columns are one side, higher ones the other, and column
// 20 itself counts as the same side as either.
TEST_F(Battlefield, SiegeWallsSeparateTheSides) {
  const struct {
    const char *what;
    int32_t siege;
    int32_t ac, bc;
    uint32_t bflags;
    int32_t same;
  } cases[] = {
      {"across the wall", 1, 10, 30, 0, 0},
      {"across, the other way", 1, 30, 5, 0, 0},
      {"from a battlement", 1, 10, 30, BSQ_COVER, 1},
      {"on the middle column", 1, 10, 20, 0, 1},
      {"the same side", 1, 2, 19, 0, 1},
      {"the far side together", 1, 21, 39, 0, 1},
      {"no siege", 0, 10, 30, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batsiege = c.siege;
    const int32_t a = stand(soldier(0), c.ac, 3);
    const int32_t b = stand(soldier(1), c.bc, 7);
    // Just one of the two cells gets the flags. Asking in both directions below shows that a
    // battlement under either unit is enough.
    batcell(c.bc, 7)->flags = c.bflags;
    EXPECT_EQ(samewallside(a, b), c.same);
    EXPECT_EQ(samewallside(b, a), c.same);
  }
  emptyfield(40);
  const int32_t a = stand(soldier(0), 3, 3);
  // A unit that is not on the grid shares no side with one that is, whichever of them is named
  // first.
  EXPECT_EQ(samewallside(a, soldier(1)), 0);
  EXPECT_EQ(samewallside(soldier(1), a), 0);
}

// Every unit randomnearunit picks in many calls; the calls cover each.
static std::set<int32_t> nearpicks(int32_t u, int32_t range, int32_t mode, int32_t filter, uint64_t flags) {
  // When nobody is in reach the call gives -1, which lands in the set like a unit; that is why the
  // case of range 0 expects {-1}. If picks are even, 300 calls miss one of eight candidates with a
  // chance far below one in a billion.
  std::set<int32_t> picks;
  for (int i = 0; i < 300; i++) picks.insert(randomnearunit(u, range, mode, filter, flags));
  return picks;
}

// Range r reaches a squared distance of r * r + r: 2, 6 and 12 for ranges 1 to 3. Searching for
// nobody starts at (20, 10): range 11 reaches 132, which takes in (30, 15) at 125 and leaves out
// (30, 4) at 136.
TEST_F(Battlefield, RandomNeighboursByRangeFilterAndMode) {
  ally(0, 2);
  const int32_t me = stand(soldier(0), 10, 10);
  const int32_t friendly = stand(soldier(0), 11, 10);   // distance 1
  const int32_t teammate = stand(soldier(2), 10, 12);   // distance 4
  const int32_t enemy = stand(soldier(1), 12, 10);      // distance 4
  const int32_t summoned = stand(soldier(1), 13, 10);   // distance 9, temporary
  unittab[summoned].flags |= UST_TEMPORARY;
  const int32_t rear = stand(soldier(1), 30, 4);
  const int32_t rearfriend = stand(soldier(0), 30, 15);
  const int32_t fallen = stand(soldier(1), 10, 11);
  // Dead units are no candidates: this one is at distance 1 from the searcher and is missing from
  // every expected set.
  unittab[fallen].hp = -1;
  const int32_t stunned = stand(soldier(1), 9, 10);
  unittab[stunned].hp = 0;  // hit points of 0 still count
  // Terrain right beside the searcher must not be picked either; its number appears in none of the
  // sets.
  piece(WALLPIECE, 10, 9);
  const struct {
    const char *what;
    int32_t u, range, mode, filter;
    uint64_t flags;
    std::set<int32_t> picks;
  } cases[] = {
      {"range 0 reaches nobody", me, 0, 0, 0, 0, {-1}},
      {"range 1 reaches distance 2", me, 1, 0, 0, 0, {friendly, stunned}},
      {"range 2 reaches distance 6", me, 2, 0, 0, 0, {friendly, teammate, enemy, stunned}},
      {"range 3 reaches distance 12", me, 3, 0, 0, 0, {friendly, teammate, enemy, summoned, stunned}},
      {"enemies only", me, 3, 0, 1, 0, {enemy, summoned, stunned}},
      {"enemies that stay", me, 3, 0, 2, 0, {enemy, stunned}},
      {"everywhere", me, NEARANYRANGE, 0, 0, 0, {friendly, teammate, enemy, summoned, rear, rearfriend, stunned}},
      {"from the middle for nobody", RANDOMNEARNOBODY, 11, 0, 0, 0,
       {me, friendly, teammate, enemy, summoned, rearfriend, stunned}},
      {"everywhere for nobody", RANDOMNEARNOBODY, NEARANYRANGE, 0, 0, 0,
       {me, friendly, teammate, enemy, summoned, rear, rearfriend, stunned}},
      {"the enemies' rearmost column", me, 3, NEARREARCOLUMN, 0, 0, {rear, rearfriend}},
      {"its enemies", me, 3, NEARREARCOLUMN, 1, 0, {rear}},
      {"the attackers' rearmost column", rear, 3, NEARREARCOLUMN, 0, 0, {me, teammate}},
  };
  // In the rear column mode the range of 3 does not count, as column 30 is 20 away. The attackers'
  // rearmost column is 10, found from their own units: the stunned enemy in column 9 does not move
  // it.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nearpicks(c.u, c.range, c.mode, c.filter, c.flags), c.picks);
  }
}

// All three enemies are within range 20, so just the wall decides. The one in column 17 shares the
// searcher's side, the one in column 26 stands on a battlement, and the one in column 25 is
// reached when bit 33 of the flags lifts the wall test.
TEST_F(Battlefield, RandomNeighboursStayBehindTheWallUnlessLobbed) {
  emptyfield(40);
  batsiege = 1;
  const int32_t me = stand(soldier(0), 15, 10);
  const int32_t near = stand(soldier(1), 17, 10);
  const int32_t beyond = stand(soldier(1), 25, 10);
  const int32_t onwall = stand(soldier(1), 26, 11);
  batcell(26, 11)->flags = BSQ_COVER;
  EXPECT_EQ(nearpicks(me, 20, 0, 1, 0), (std::set<int32_t>{near, onwall}));
  EXPECT_EQ(nearpicks(me, 20, 0, 1, bit(33)), (std::set<int32_t>{near, beyond, onwall}));
  // A burrowed unit searches from the middle column, which reaches both sides.
  unittab[me].x = BURROWED1;
  EXPECT_EQ(nearpicks(me, 20, 0, 1, 0), (std::set<int32_t>{near, beyond, onwall}));
}

// The number of draws is part of the behaviour: a needless one would shift each later random
// result of a battle from the same seed. One candidate costs no draw, two cost one.
TEST_F(Battlefield, ASingleNeighbourIsPickedWithoutADraw) {
  const int32_t me = stand(soldier(0), 10, 10);
  const int32_t other = stand(soldier(1), 11, 10);
  const randstate before = rndstate();
  EXPECT_EQ(randomnearunit(me, 3, 0, 0, 0), other);
  EXPECT_EQ(drawssince(before), 0);
  stand(soldier(1), 12, 10);
  const randstate two = rndstate();
  randomnearunit(me, 3, 0, 0, 0);
  EXPECT_EQ(drawssince(two), 1);
}

// All cells of the footprint must be on the grid and free. A 2x2 body at column 38 ends at column
// 39, the last one, and at column 39 it no longer fits. Pieces to stand on are in the way here,
// although the blocking terrain lookup passes over them.
TEST_F(Battlefield, UnitsFitOnlyOverFreeCells) {
  const int32_t big = soldier(0, body(2, 2));
  const struct {
    const char *what;
    int32_t col, row;
    int32_t othermnr, oc, orow;  // another unit or piece, -1 none
    bool terrain;
    int32_t fits;
  } cases[] = {
      {"in the open", 5, 5, -1, 0, 0, false, 1},
      {"at the last columns", 38, 5, -1, 0, 0, false, 1},
      {"past the last column", 39, 5, -1, 0, 0, false, 0},
      {"past the last row", 5, 19, -1, 0, 0, false, 0},
      {"at the last rows", 5, 18, -1, 0, 0, false, 1},
      {"off the grid", -1, 5, -1, 0, 0, false, 0},
      {"over a unit", 5, 5, body(1, 1), 6, 6, false, 0},
      {"over a wide unit's reach", 5, 5, body(3, 1), 3, 5, false, 0},
      {"over a wall", 5, 5, WALLPIECE, 5, 6, true, 0},
      {"over a piece to stand on", 5, 5, WALKPIECE, 6, 5, true, 0},
      {"beside a unit", 5, 5, body(1, 1), 7, 5, false, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    if (c.othermnr >= 0) {
      if (c.terrain) piece(c.othermnr, c.oc, c.orow);
      else stand(soldier(1, c.othermnr), c.oc, c.orow);
    }
    EXPECT_EQ(unitfitsat(big, c.col, c.row), c.fits);
  }
  // A unit's own cells do not stand in its way.
  emptyfield(40);
  // At (6, 6) the new footprint overlaps the old one in that cell, so a unit that counted itself
  // as an obstacle could not take a step of one cell.
  stand(big, 5, 5);
  EXPECT_EQ(unitfitsat(big, 6, 6), 1);
}

// MAXUNITS is the first number past the table, which catches a limit that is off by one. Units and
// terrain pieces share one table, so a number seen in both layers is a double as well.
TEST_F(BattlefieldDeath, TheConsistencyCheckStopsAtBadNumbersAndDoubles) {
  const struct {
    const char *what;
    int32_t unit1, terr1, unit2, terr2;
    const char *message;
  } cases[] = {
      {"a unit number past the table", MAXUNITS, -1, -1, -1, "bad unr on battleground"},
      {"a terrain unit number past the table", -1, MAXUNITS, -1, -1, "bad tunr on battleground"},
      {"a unit twice", 17, -1, 17, -1, "duplicate unit on battleground \\(unr 17\\)"},
      {"a terrain unit twice", -1, 23, -1, 23, "duplicate tunit on battleground \\(unr 23\\)"},
      {"a unit also in the terrain layer", 23, -1, -1, 23, "duplicate tunit on battleground \\(unr 23\\)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    *batcell(3, 4) = {c.unit1, c.terr1, 0, 0, {}};
    *batcell(30, 2) = {c.unit2, c.terr2, 0, 0, {}};
    // The message is a regular expression, hence the escaped brackets in the cases.
    EXPECT_DEATH(checkbattleground(), c.message);
  }
}

// A unit and a terrain piece may share a cell as long as their numbers differ. Large bodies pass
// because their number is stored in the anchor cell alone; written into all nine cells it would be
// a double.
TEST_F(Battlefield, AConsistentGridPassesTheCheck) {
  stand(soldier(0), 3, 4);
  stand(soldier(1, body(3, 3)), 10, 10);
  piece(WALLPIECE, 3, 4);
  piece(HUGEPIECE, 20, 0);
  checkbattleground();
  checkbattleground();  // the counts start afresh each time
  // A failed check ends the process, so getting here is the result.
  SUCCEED();
}

// The battle list as (unit, key) pairs.
static std::vector<std::pair<int32_t, int32_t>> battlelistnow() {
  // battlelast is the index of the last entry, not a count, so the loop includes it and an empty
  // list leaves it below 0.
  std::vector<std::pair<int32_t, int32_t>> list;
  for (int32_t i = 0; i <= battlelast; i++) list.push_back({battlelist[i], battlekeys[i]});
  return list;
}

// The list is built row by row, by column within a row, and the burrowed units follow. The key is
// the column, or a negative number for a burrowed unit. Player -2 takes all, -1 leaves out
// terrain, and a player's number takes that side.
TEST_F(Battlefield, TheBattleListInEveryOrder) {
  ally(0, 2);
  const int32_t a = stand(soldier(0), 7, 2);
  const int32_t b = stand(soldier(1), 3, 5);
  const int32_t wall = piece(WALLPIECE, 3, 5);
  const int32_t c = stand(soldier(2), 9, 5);
  const int32_t d = stand(soldier(1), 1, 9);
  const int32_t e = stand(soldier(0), 7, 9);
  const int32_t dug = soldier(1);
  unittab[dug].x = BURROWED1;
  const int32_t dug2 = soldier(0);
  unittab[dug2].x = BURROWED2;
  using list = std::vector<std::pair<int32_t, int32_t>>;
  const struct {
    const char *what;
    int32_t player, order;
    list expected;
  } cases[] = {
      {"everything, a cell's unit before its terrain",
       -2, 0, {{a, 7}, {b, 3}, {wall, 3}, {c, 9}, {d, 1}, {e, 7}, {dug, -8}, {dug2, -7}}},
      {"every unit", -1, 0, {{a, 7}, {b, 3}, {c, 9}, {d, 1}, {e, 7}, {dug, -8}, {dug2, -7}}},
      {"a side with its team mates", 0, 0, {{a, 7}, {c, 9}, {e, 7}, {dug2, -7}}},
      {"the other side", 1, 0, {{b, 3}, {d, 1}, {dug, -8}}},
      {"nobody's", 32, 0, {}},
      {"by key upward, ties in order",
       -1, 2, {{dug, -8}, {dug2, -7}, {d, 1}, {b, 3}, {a, 7}, {e, 7}, {c, 9}}},
      {"by key downward, ties in order",
       -1, 3, {{c, 9}, {a, 7}, {e, 7}, {b, 3}, {d, 1}, {dug2, -7}, {dug, -8}}},
      {"order 4 as 3", -1, 4, {{c, 9}, {a, 7}, {e, 7}, {b, 3}, {d, 1}, {dug2, -7}, {dug, -8}}},
      {"another order as built", -1, 7, {{a, 7}, {b, 3}, {c, 9}, {d, 1}, {e, 7}, {dug, -8}, {dug2, -7}}},
  };
  // Units a and e share key 7 and keep their built order both upward and downward, so the downward
  // list is not simply the upward one reversed. None of these orders may draw from the generator.
  for (const auto &t : cases) {
    SCOPED_TRACE(t.what);
    const randstate before = rndstate();
    cbl(t.player, t.order);
    EXPECT_EQ(battlelistnow(), t.expected);
    EXPECT_EQ(drawssince(before), 0);
  }
}

// The grid entry wins: the unit gets its column 4 as key, and the later search for burrowed units
// must not add it a second time.
TEST_F(Battlefield, ABurrowedUnitStillOnTheGridIsListedOnce) {
  const int32_t a = stand(soldier(0), 4, 4);
  unittab[a].x = BURROWED1;
  cbl(-1, 0);
  EXPECT_EQ(battlelistnow(), (std::vector<std::pair<int32_t, int32_t>>{{a, 4}}));
}

// After order 1 a key no longer belongs to the unit at the same index: the keys stay 3 to 8 in
// built order while the units change places. Six entries cost six draws.
TEST_F(Battlefield, ShufflingMovesTheUnitsButNotTheKeys) {
  std::vector<int32_t> units;
  for (int32_t i = 0; i < 6; i++) units.push_back(stand(soldier(i % 2), 3 + i, 4));
  randstate before = rndstate();
  cbl(-1, 1);
  EXPECT_EQ(drawssince(before), 6);
  std::vector<int32_t> shuffled(battlelist, battlelist + battlelast + 1);
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), units.begin()));
  // This depends on the generator's state: a shuffle can also end in the order it began with, one
  // time in 720 if all orders of six are equally likely.
  EXPECT_NE(shuffled, units);
  for (int32_t i = 0; i <= battlelast; i++) EXPECT_EQ(battlekeys[i], 3 + i);
  // The same generator state shuffles the same way.
  setrndstate(before);
  cbl(-1, 1);
  EXPECT_EQ(std::vector<int32_t>(battlelist, battlelist + battlelast + 1), shuffled);
  // A single entry is not shuffled at all.
  emptyfield(40);
  stand(units[0], 5, 5);
  before = rndstate();
  cbl(-1, 1);
  EXPECT_EQ(battlelast, 0);
  EXPECT_EQ(drawssince(before), 0);
}

// The list has room for one entry per cell. With a different unit number in each cell it is
// exactly full, and a single terrain number more is one too many.
TEST_F(BattlefieldDeath, AFullBattleListIsFatal) {
  emptyfield(MAXBATWIDTH);
  for (int32_t c = 0; c < MAXBATWIDTH; c++)
    for (int32_t r = 0; r < BATROWS; r++) batcell(c, r)->unit = c * BATROWS + r;
  cbl(-2, 0);
  EXPECT_EQ(battlelast, MAXBATTLELIST - 1);
  batcell(0, 0)->terr = 0;
  EXPECT_DEATH(cbl(-2, 0), "cbl");
}

TEST_F(Battlefield, HeldAbilitiesAnswerAsUnitability) {
  // While held, a template's values are remembered; the unit's own items,
  // blessings and extra slot still count, and a new hold asks afresh.
  constexpr int32_t ID = 1271, OTHER = 1272;
  giveability(WALKPIECE, ID, 3);
  const int32_t plain = soldier(0, WALKPIECE);
  const int32_t extra = soldier(0, WALKPIECE);
  setextraability(extra, ID, 4);
  const int32_t carrier = soldier(0, WALKPIECE);
  // The template gives the ability to all units of its kind; the item, like the extra slot and the
  // blessing, adds to one unit's answer, so an answer remembered per template alone would be wrong
  // for it.
  unittab[carrier].items[0] = static_cast<int16_t>(makeitem(5, {{ID, 2}}));
  const int32_t blessed = soldier(1, WALKPIECE);
  bless(1, ID, 6);
  unittab[blessed].flags2 |= BONUS_BLESSABLE;  // the blessing reaches it
  const int32_t bare = soldier(0, WALLPIECE);
  const int32_t piecebody = piece(WALKPIECE, 3, 3);
  // The table reads unitlast as it is built, so all units have to be made before it; otherwise the
  // case past the last unit would name a real one.
  const struct {
    const char *what;
    int32_t u, id;
  } cases[] = {
      {"plain", plain, ID},          {"extra slot", extra, ID},    {"item", carrier, ID},
      {"blessing", blessed, ID},     {"no such ability", bare, ID}, {"other id", plain, OTHER},
      {"piece", piecebody, ID},      {"no unit", -1, ID},          {"past the last", unitlast + 1, ID},
      {"no id", plain, 0},
  };
  auto compare = [&] {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      // The plain lookup is the yardstick in each state, also for a missing unit, a number past
      // the last one and id 0.
      EXPECT_EQ(heldability(c.u, c.id), unitability(c.u, c.id, FXSUM, nullptr, 0, nullptr));
    }
  };
  compare();
  holdmonabilities();
  compare();
  holdmonabilities();  // holds nest
  compare();
  // Holds are counted: this release ends the inner one, and the outer one still stands.
  releasemonabilities();
  compare();
  releasemonabilities();
  // Out of every hold the template is read as it is now, and so in the next hold.
  montab[WALKPIECE].fx[0].value = 9;
  // The template's value went from 3 to 9 outside any hold. An answer still using the remembered 3
  // would differ from the plain lookup here, and again in the new hold below.
  compare();
  holdmonabilities();
  compare();
  // Each hold needs its release; one left open would carry remembered values into whatever changes
  // the templates next.
  releasemonabilities();
}
