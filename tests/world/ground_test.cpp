/*
 * Checks how squares get their ground class from terrain, plane, temperature and neighbours. The
 * tests build a fresh world, write terrain and temperature straight into the squares and then call
 * calcground over a rectangle; its last argument limits it to one terrain or, at -1, takes them
 * all. Hot squares can depend on the block around them, which hotground judges. setsqground
 * instead writes one class directly and marks the plane in bgdirty, which calcground leaves alone.
 */
#include "world/ground.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t HILLS = 73;
constexpr int16_t PORT = 79;
constexpr int16_t KATABATICCAVE = 331;

// Planes 0..8, each 10 x 10, all Plain at neutral temperature.
void nineplanes() {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}});
}

int16_t groundof(int32_t plane, int16_t terrain, int16_t temp) {
  // The middle of a 10 x 10 plane, so the neighbours that can sway the class lie on the same
  // plane.
  const int32_t x = planes[plane].x0 + 5, y = 5;
  squares[x][y].terrain = terrain;
  squares[x][y].temp = temp;
  calcground(x, y, 1, 1, -1);
  return squares[x][y].ground;
}

}  // namespace

TEST(Ground, ClassesByTerrainPlaneAndTemperature) {
  // The same terrain is listed on several planes because the plane can override the class: Plain
  // is grass on plane 0, but 1 on plane 5 and 8 on plane 8.
  const struct {
    int32_t plane;
    int16_t terrain, temp, ground;
  } cases[] = {
      {0, TERR_PLAIN, 25, GR_GRASS},      {5, TERR_PLAIN, 25, 1},         {8, TERR_PLAIN, 25, 8},
      {0, TERR_PLAIN, -20, GR_GRASS},     // Plain is grass whatever the cold
      {0, TERR_FOREST, 0, GR_SNOW},       {0, TERR_FOREST, 25, GR_GRASS}, {3, TERR_FOREST, 25, GR_STONE},
      {4, TERR_FOREST, 25, GR_STONE},     {2, TERR_FOREST, 25, GR_GRASS}, {2, TERR_FOREST, -10, GR_GRASS},
      {2, 12, 25, 21},                    // the Sky's provisional class
      {0, TERR_SEA, 25, 11},              {5, TERR_SEA, 25, 24},          {0, PORT, -30, 11},
      {0, HILLS, 50, GR_SAVANNA},         {5, HILLS, 50, 1},              {8, HILLS, 50, 8},
      {0, 12, 60, GR_SAVANNA},            {0, TERR_CAVEWALL, 25, 15},     {0, TERR_MOISTCAVEWALL, -5, 16},
      {0, 53, 25, GR_LAVA},               {0, 47, 25, GR_STONE},          {0, TERR_VOID, 25, 23},
      {0, TERR_RIVER, -5, 13},            {5, TERR_RIVER, 25, 24},        {0, TERR_FROZENRIVER, 25, GR_FROZEN},
      {0, TERR_DESERT, 25, GR_SAND},      {0, 119, 25, GR_SAVANNA},       {0, 119, -1, GR_SNOW},
      {0, TERR_JUNGLE, 25, 2},            {0, 107, 25, GR_SWAMP},         {0, 174, 25, GR_STONE},
      {0, TERR_SKY, 25, 25},              {0, 306, -5, 20},               {0, 307, 25, 19},
      {0, 55, 25, 7},                     {0, 338, 25, 9},                {0, KATABATICCAVE, 25, 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "plane " << c.plane << " terrain " << c.terrain << " temp " << c.temp);
    nineplanes();
    EXPECT_EQ(groundof(c.plane, c.terrain, c.temp), c.ground);
  }
}

TEST(Ground, KatabaticCaveBlowsAshOnTheGrassAround) {
  nineplanes();
  // This is the neighbour of (5, 5), the square that groundof classes on plane 0. It has to be in
  // place before the call, which computes the class at once.
  squares[6][5].terrain = KATABATICCAVE;
  EXPECT_EQ(groundof(0, TERR_PLAIN, 25), 9);
  squares[6][5].terrain = TERR_PLAIN;
  squares[7][5].terrain = KATABATICCAVE;  // two squares away
  EXPECT_EQ(groundof(0, TERR_PLAIN, 25), GR_GRASS);
}

TEST(Ground, HotSquaresByTheirNeighbours) {
  const struct {
    int d, j, o;
    int16_t ground;
  } cases[] = {{5, 2, 2, GR_SAND}, {2, 3, 4, GR_SAVANNA}, {1, 4, 1, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " desert " << c.j << " jungle " << c.o << " open");
    makeworld({{10, 10, TERR_SEA}});
    int placed = 0;
    // The centre (5, 5) is one of the open squares, so hotground goes by the block.
    squares[5][5].terrain = TERR_FOREST;
    int16_t order[9];
    int k = 0;
    // The open count includes the centre, so only o - 1 plains are laid. In the first case 1 + 5 +
    // 2 fills all eight neighbours; in the last 0 + 1 + 4 leaves three of them as sea.
    for (int i = 0; i < c.o - 1; i++) order[k++] = TERR_PLAIN;
    for (int i = 0; i < c.d; i++) order[k++] = TERR_DESERT;
    for (int i = 0; i < c.j; i++) order[k++] = TERR_JUNGLE;
    for (int32_t x = 4; x <= 6; x++)
      for (int32_t y = 4; y <= 6; y++)
        if (!(x == 5 && y == 5) && placed < k) squares[x][y].terrain = order[placed++];
    squares[5][5].temp = 60;
    calcground(5, 5, 1, 1, -1);
    EXPECT_EQ(squares[5][5].ground, c.ground);
  }
  makeworld({{10, 10, TERR_PLAIN}});
  squares[5][5].terrain = TERR_DESERT;
  EXPECT_EQ(hotground(5, 5), GR_SAND);  // the square's own desert decides at once
  squares[5][5].terrain = TERR_JUNGLE;
  EXPECT_EQ(hotground(5, 5), 2);
}

TEST(Ground, OnlyTheTerrainAsked) {
  makeworld({{10, 10, TERR_PLAIN}});
  squares[1][1].terrain = TERR_VOID;
  squares[2][2].terrain = TERR_SEA;
  // Both start from 0, so a changed value shows which squares calcground reached: first only the
  // void one, then with -1 the sea one too.
  squares[1][1].ground = squares[2][2].ground = 0;
  calcground(0, 0, 10, 10, TERR_VOID);
  EXPECT_EQ(squares[1][1].ground, 23);
  EXPECT_EQ(squares[2][2].ground, 0);
  calcground(0, 0, 0, 10, -1);  // no width: nothing
  EXPECT_EQ(squares[2][2].ground, 0);
  calcground(0, 0, 10, 10, -1);
  EXPECT_EQ(squares[2][2].ground, 11);
  EXPECT_EQ(bgdirty[0], 0);  // found later by the map view, not marked here
}

TEST(Ground, SetSquareGroundMarksThePlane) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}});
  setsqground(12, 3, GR_SNOW);
  EXPECT_EQ(squares[12][3].ground, GR_SNOW);
  EXPECT_EQ(bgdirty[1], 1);
  EXPECT_EQ(bgdirty[0], 0);
  // Clears the mark of the accepted call, so the sum below stays 0 unless a refused one marks a
  // plane.
  memset(bgdirty, 0, sizeof bgdirty);
  const struct {
    int32_t x, y, ground;
  } refused[] = {{12, 3, GR_SNOW}, {12, 3, 29}, {12, 3, -1}, {25, 3, 4}, {3, 12, 4}};
  for (const auto &r : refused) {
    setsqground(r.x, r.y, r.ground);
    EXPECT_EQ(bgdirty[0] + bgdirty[1], 0) << r.x << "," << r.y << " " << r.ground;
  }
  EXPECT_EQ(squares[12][3].ground, GR_SNOW);
}
