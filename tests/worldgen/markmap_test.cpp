/*
 * Checks the routines that write marks into markmap, a grid laid over the world, and those that
 * turn marked squares into terrain or pick a square at random. Most tests build a small world,
 * clear the old marks, seed where draws matter, mark, and then count the result over the whole
 * world. The clearing matters because markmap is shared by all tests and the counts would include
 * marks left by an earlier one.
 */
#include "worldgen/markmap.h"

#include <gtest/gtest.h>

#include "genworld.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"

namespace {

// Only squares inside the current world are counted, so a mark written beyond its edges does not
// show here.
int32_t marked(int32_t mark) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += markmap[x][y] == mark;
  return n;
}

int32_t terraincount(int32_t t) {
  int32_t n = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) n += squares[x][y].terrain == t;
  return n;
}

// Every marked square is reachable from (x, y) through marked squares.
bool connected(int32_t x, int32_t y, int32_t mark) {
  uint8_t seen[MAPW][MAPH] = {};
  // A square is pushed at most once, so the stacks need no more room than there are marked
  // squares. The largest blob checked this way has 150.
  int32_t stackx[MAPW * 4], stacky[MAPW * 4], top = 0, reached = 0;
  stackx[top] = x;
  stacky[top++] = y;
  seen[x][y] = 1;
  while (top > 0) {
    // The first declarator lowers top before the second one reads it, so both coordinates come
    // from the same entry.
    const int32_t i = stackx[--top], j = stacky[top];
    reached++;
    const int32_t nb[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
    for (const auto &n : nb)
      if (onmap(n[0], n[1]) && !seen[n[0]][n[1]] && markmap[n[0]][n[1]] == mark) {
        // Set on pushing, not on popping. Otherwise a square with two visited neighbours could be
        // pushed twice and reached would come out too high.
        seen[n[0]][n[1]] = 1;
        stackx[top] = n[0];
        stacky[top++] = n[1];
      }
  }
  // The start square is counted without a look at its mark, so callers check that (x, y) is marked
  // first.
  return reached == marked(mark);
}

}  // namespace

TEST(Markmap, BlobMarksDistinctConnectedSquares) {
  const int32_t counts[] = {0, 1, 7, 40, 150};
  for (const int32_t count : counts) {
    SCOPED_TRACE(count);
    makeworld({{30, 30, TERR_PLAIN}});
    clearmarkmap();
    seedworld(51);
    markmapblob(15, 15, count, 4);
    EXPECT_EQ(marked(4), count);
    if (count > 0) {
      EXPECT_EQ(markmap[15][15], 4);
      EXPECT_TRUE(connected(15, 15, 4));
    }
  }
}

// The square marked beforehand does not count towards the five asked for, which makes 5 + 1 = 6.
TEST(Markmap, BlobOnAMarkedCentreWalksOn) {
  makeworld({{30, 30, TERR_PLAIN}});
  clearmarkmap();
  markmap[15][15] = 4;
  seedworld(52);
  markmapblob(15, 15, 5, 4);
  EXPECT_EQ(marked(4), 6);
  markmapblob(-1, 15, 5, 4);  // nothing for a negative column
  EXPECT_EQ(marked(4), 6);
}

// Only 6 x 5 = 30 squares exist for the 100 asked for, so the walk must notice that the world is
// full and end.
TEST(Markmap, BlobLargerThanTheWorldFillsIt) {
  makeworld({{6, 5, TERR_PLAIN}});
  clearmarkmap();
  seedworld(53);
  markmapblob(2, 2, 100, 1);
  EXPECT_EQ(marked(1), 30);
}

TEST(Markmap, CaveStaysInsideSolidRock) {
  for (uint32_t seed = 1; seed <= 5; seed++) {
    SCOPED_TRACE(seed);
    makeworld({{30, 30, TERR_PLAIN}});
    paint(3, 3, 20, 20, TERR_CAVEWALL);
    clearmarkmap();
    seedworld(seed);
    markmapcave(12, 12, TERR_CAVEWALL, 60, 2);
    EXPECT_EQ(marked(2), 60);
    for (int32_t x = 0; x < 30; x++)
      for (int32_t y = 0; y < 30; y++)
        if (markmap[x][y] == 2) {
          // Nine means the square and its eight neighbours are all rock, so the cave never touches
          // the plain. The 20 x 20 block leaves 18 x 18 such squares, ample for 60.
          ASSERT_EQ(countnearby(x, y, TERR_CAVEWALL, 1), 9) << x << "," << y;
        }
  }
}

TEST(Markmap, CaveKeepsOffTheWorldsEdge) {
  makeworld({{8, 8, TERR_PLAIN}});
  clearmarkmap();
  seedworld(54);
  // The start lies in a corner that may not be marked itself, and the count asks for each inner
  // square, so the walk has to get inside and fill it completely.
  markmapcave(0, 0, TREQ_ANYWHERE, 36, 3);  // the inner 6 x 6 only
  EXPECT_EQ(marked(3), 36);
  for (int32_t i = 0; i < 8; i++) {
    EXPECT_EQ(markmap[0][i], 0);
    EXPECT_EQ(markmap[7][i], 0);
    EXPECT_EQ(markmap[i][0], 0);
    EXPECT_EQ(markmap[i][7], 0);
  }
}

// A rectangle from (-2, -2) of 4 x 4 keeps columns and rows 0 and 1, which is 4 squares. One from
// (8, 8) of 10 x 10 keeps 8 and 9. A width or height of 0 or less marks nothing.
TEST(Markmap, RectanglesAreClippedToTheWorld) {
  const struct {
    int32_t x, y, w, h, expect;
  } cases[] = {{2, 3, 4, 5, 20}, {-2, -2, 4, 4, 4}, {8, 8, 10, 10, 4}, {3, 3, 0, 5, 0}, {3, 3, 5, -1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    makeworld({{10, 10, TERR_PLAIN}});
    clearmarkmap();
    markmaprect(c.x, c.y, c.w, c.h, 5);
    EXPECT_EQ(marked(5), c.expect);
  }
}

TEST(Markmap, MarksBecomeTerrain) {
  makeworld({{10, 10, TERR_PLAIN}});
  paint(0, 0, 5, 10, TERR_FOREST);
  clearmarkmap();
  markmaprect(3, 0, 4, 10, 6);  // 20 forest and 20 plain
  // Only the marked forest in columns 3 and 4 changes. The marks stay after a conversion, so the
  // next calls work on the same 40 squares, and -1 accepts whatever terrain is there.
  mmct(6, TERR_FOREST, TERR_DESERT);
  EXPECT_EQ(terraincount(TERR_DESERT), 20);
  mmct(6, -1, TERR_JUNGLE);
  EXPECT_EQ(terraincount(TERR_JUNGLE), 40);
  mm2t(6, TERR_SEA);
  EXPECT_EQ(terraincount(TERR_SEA), 40);
  mm2t(6, terrainlast + 1);  // no such terrain: nothing is written
  EXPECT_EQ(terraincount(TERR_SEA), 40);
}

TEST(Markmap, NeighboursOfATerrain) {
  makeworld({{12, 12, TERR_PLAIN}});
  paint(5, 5, 2, 2, TERR_FOREST);
  clearmarkmap();
  mmnbors(TERR_PLAIN, TERR_FOREST, 8);
  EXPECT_EQ(marked(8), 16 - 4);  // the ring of plains around the forest
  EXPECT_EQ(markmap[4][4], 8);
  EXPECT_EQ(markmap[5][5], 0);

  makeworld({{12, 12, TERR_VOID}});
  squares[6][6].terrain = TERR_PLAIN;
  clearmarkmap();
  // Distance 2 around the single plain square gives a 5 x 5 block. The plain square itself is not
  // void and stays unmarked.
  mmnborsvoid(TERR_PLAIN, 9, 2);
  EXPECT_EQ(marked(9), 25 - 1);
}

TEST(Markmap, RandomMarkedSquares) {
  makeworld({{20, 20, TERR_PLAIN}});
  paint(0, 0, 10, 20, TERR_SHALLOWSEA);
  clearmarkmap();
  // Columns 5 to 9 of the marked block are water and 10 to 14 are land, so half the marked squares
  // are wrong whenever the third argument asks for dry ones.
  markmaprect(5, 5, 10, 10, 2);
  srand(55);
  bool sawwater = false;
  for (int32_t i = 0; i < 200; i++) {
    int32_t x, y;
    randommarkloc(2, TREQ_ANYWHERE, 0, x, y);
    ASSERT_EQ(markmap[x][y], 2);
    sawwater = sawwater || iswatersq(x, y) == 1;
    randommarkloc(2, TREQ_ANYWHERE, 1, x, y);
    ASSERT_EQ(markmap[x][y], 2);
    ASSERT_EQ(iswatersq(x, y), 0);
  }
  EXPECT_TRUE(sawwater);
  // Set to 0 first, so the -1 pair shows that the call writes its failure result.
  int32_t x = 0, y = 0;
  randommarkloc(3, TREQ_ANYWHERE, 0, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

TEST(Markmap, RandomWallSquares) {
  makeworld({{20, 20, TERR_PLAIN}, {20, 20, TERR_PLAIN}});
  paint(24, 4, 3, 3, TERR_CAVEWALL);  // one solid 3 x 3 block on plane 1
  paint(31, 10, 1, 5, TERR_CAVEWALL);  // a thin wall
  seedworld(56);
  for (int32_t i = 0; i < 50; i++) {
    int32_t x, y;
    // Plane 1 starts at column 20. Nine walls need a full 3 x 3 block, and only the centre of the
    // solid one, (25, 5), has that. The thin wall offers three at most.
    randwallloc(1, 9, x, y);
    ASSERT_EQ(x, 25);
    ASSERT_EQ(y, 5);
  }
  int32_t x, y;
  randwallloc(0, 1, x, y);  // no wall on plane 0
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  randwallloc(1, 10, x, y);  // no 5 x 5 block holds ten walls
  EXPECT_EQ(x, -1);
  randwallloc(4, 1, x, y);  // no such plane
  EXPECT_EQ(x, -1);
}
