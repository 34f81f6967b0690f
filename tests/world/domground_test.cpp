// The ground a battle on a square is fought on.
#include "world/domground.h"

#include <gtest/gtest.h>

#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t BRIDGE = 48, FORD = 280, PORT = 79;
constexpr int32_t X = 5, Y = 5;

// The 3 x 3 block's grounds, row by row; the middle one is the square's.
void blockgrounds(const int16_t (&g)[9], int32_t x = X, int32_t y = Y) {
  // Row j and column i read g[j * 3 + i], so index 4 is the square itself. Block squares off the
  // map are skipped.
  for (int32_t j = 0; j < 3; j++)
    for (int32_t i = 0; i < 3; i++)
      if (onmap(x - 1 + i, y - 1 + j)) squares[x - 1 + i][y - 1 + j].ground = g[j * 3 + i];
}

}  // namespace

// Crossings and ports take the commonest land class in the block. The ford finds five 4s against
// three 0s and gets 4; the port with four 3s and four 4s gets the lower, 3. Temperature chooses
// between 0 and 10, both when these lie around and when there is no land to count: -20 gives 10
// and 25 gives 0.
TEST(DominantGround, CrossingsAndPortsTakeTheLandAround) {
  const struct {
    const char *what;
    int16_t terrain;
    int16_t temp;
    int16_t block[9];
    int32_t expected;
  } cases[] = {
      {"a plain square keeps its own", TERR_PLAIN, 25, {4, 4, 4, 4, 7, 4, 4, 4, 4}, 7},
      {"a plain square without a ground", TERR_PLAIN, 25, {4, 4, 4, 4, -1, 4, 4, 4, 4}, 23},
      {"a bridge over water", BRIDGE, 25, {11, 13, 11, 13, 13, 13, 11, 13, 12}, 0},
      {"a snowy bridge", BRIDGE, -20, {11, 13, 11, 13, 13, 13, 11, 13, 12}, 10},
      {"a ford among sand and grass", FORD, 25, {4, 4, 0, 4, 13, 0, 4, 4, 0}, 4},
      {"a tie goes to the lower class", PORT, 25, {4, 4, 3, 4, 11, 3, 4, 3, 3}, 3},
      {"water, ice, lava and the black sea never win", PORT, 25, {11, 12, 13, 14, 11, 17, 24, 24, 24}, 0},
      {"a port in the cold", PORT, -20, {0, 0, 10, 10, 11, 11, 11, 11, 11}, 10},
      {"a port in the warmth", PORT, 25, {0, 0, 10, 10, 11, 11, 11, 11, 11}, 0},
      {"classes past the last are not counted", PORT, 25, {29, 29, 29, 99, 11, 5, -3, 11, 11}, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeworld({{12, 12, TERR_PLAIN}});
    squares[X][Y].terrain = c.terrain;
    squares[X][Y].temp = c.temp;
    blockgrounds(c.block);
    EXPECT_EQ(dominantground(X, Y), c.expected);
  }
}

TEST(DominantGround, EdgesAndEmptySquares) {
  makeworld({{12, 12, TERR_PLAIN}});
  EXPECT_EQ(dominantground(-1, 3), 23);
  // Row 12 is one past the last of a world 12 high.
  EXPECT_EQ(dominantground(3, 12), 23);
  // A square without terrain gives 23 although its ground is 4, so a missing terrain overrides the
  // stored ground.
  squares[3][3].terrain = -1;
  squares[3][3].ground = 4;
  EXPECT_EQ(dominantground(3, 3), 23);
  // A port in the corner counts only the squares on the map.
  squares[0][0].terrain = PORT;
  squares[0][0].ground = 11;
  squares[1][0].ground = 5;
  squares[0][1].ground = 5;
  squares[1][1].ground = 11;
  EXPECT_EQ(dominantground(0, 0), 5);
}
