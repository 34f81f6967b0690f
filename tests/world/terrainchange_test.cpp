// Terrain changes: sacked settlements, waste, destroyed sites, fire, chopped
// forests, dug walls and the flooding of caves.
#include "world/terrainchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/players.h"
#include "support/worldfixture.h"
#include "world/ground.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// Plane 0 20 x 10 of plain, planes 1 and 2 small, Agartha (plane 3) 8 x 5
// of cave walls.
void changeworld() {
  makeworld({{20, 10, TERR_PLAIN}, {4, 4, TERR_PLAIN}, {4, 4, TERR_PLAIN}, {8, 5, TERR_CAVEWALL}});
  // With every home at -1 no square of the map is a home, unless a test sets one after this call.
  homex.fill(-1);
  homey.fill(-1);
  // Digging raises this flag and it outlasts a test, so it is cleared here for the test that
  // expects to find it at 1.
  groundaltered[PLANE_AGARTHA] = 0;
}

// One terrain at (5, 5), named, with the ground given.
void site(int16_t t, int16_t ground = GR_GRASS) {
  // Rebuilding the world drops whatever the last case left behind, so the rows of a table do not
  // depend on each other or on their order.
  changeworld();
  paint(5, 5, 1, 1, t);
  squares[5][5].ground = ground;
  snprintf(squares[5][5].name, SQNAME_SIZE, "Named");
}

bool named() { return squares[5][5].name[0] != '\0'; }

}  // namespace

// Each row is sacked once, from a fresh site. The steps still link up across rows: 207 falls to 17
// and 17 to 185, while 18 falls to 7 and 7 to 184. The ground decides what a farm leaves, plain on
// grass and desert on sand. Turning to plain does not by itself cost the name: 109 keeps it, 239
// loses it.
TEST(Terrainchange, SettlementsAreSackedOneStep) {
  const struct {
    int16_t from, ground, to;
    bool keepsname;
  } cases[] = {
      {5, GR_GRASS, 0, false},   {6, GR_SAND, 117, false},  {7, 0, 184, true},     {9, 0, 17, true},
      {273, 0, 17, true},        {279, 0, 17, true},        {17, 0, 185, true},    {18, 0, 7, true},
      {199, 0, 7, true},         {206, 0, 7, true},         {207, 0, 17, true},    {74, 0, 78, true},
      {78, 0, 184, true},        {79, 0, 239, true},        {82, 0, 242, true},    {83, 0, 243, true},
      {84, 0, 244, true},        {85, 0, 245, true},        {86, 0, 246, true},    {161, 0, 239, true},
      {162, 0, 240, true},       {163, 0, 241, true},       {164, 0, 242, true},   {316, 0, 239, true},
      {319, 0, 242, true},       {239, 0, 0, false},        {242, 0, 0, false},    {243, 0, 135, true},
      {246, 0, 138, true},       {109, 0, 0, true},         {158, 0, 115, true},   {328, 0, 115, true},
      {348, 0, 115, true},       {188, 0, 119, true},       {327, 0, 119, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    site(c.from, c.ground);
    // A last argument of 0 only asks whether the square can be sacked; 1 does it. Both give the
    // same answer.
    EXPECT_EQ(reducesettlement(-1, 5, 5, 0), 1);
    EXPECT_EQ(squares[5][5].terrain, c.from);
    EXPECT_TRUE(named());  // asking changes nothing
    EXPECT_EQ(reducesettlement(-1, 5, 5, 1), 1);
    EXPECT_EQ(squares[5][5].terrain, c.to);
    EXPECT_EQ(named(), c.keepsname);
  }
  // Nothing here can be sacked. 184, 185 and 135 are what 7, 17 and 243 leave behind, so a second
  // sacking finds nothing to take.
  for (int16_t t : {0, 2, 20, 184, 185, 135}) {
    SCOPED_TRACE(t);
    site(t);
    EXPECT_EQ(reducesettlement(-1, 5, 5, 0), 0);
    EXPECT_EQ(reducesettlement(-1, 5, 5, 1), 0);
    EXPECT_EQ(squares[5][5].terrain, t);
  }
  EXPECT_EQ(reducesettlement(-1, -1, 5, 0), 0);
}

TEST(Terrainchange, AHoburgVillageFallsToAFarm) {
  site(70);
  // Asking must not draw from the game's random numbers, although the real fall picks between two
  // farms.
  const randstate before = rndstate();
  EXPECT_EQ(reducesettlement(-1, 5, 5, 0), 1);
  EXPECT_EQ(drawssince(before), 0);
  bool seen[2] = {};
  // The farm is picked at random, so the village is rebuilt and sacked thirty times to let both
  // forms turn up.
  for (int32_t k = 0; k < 30; k++) {
    site(70);
    EXPECT_EQ(reducesettlement(-1, 5, 5, 1), 1);
    const int32_t t = squares[5][5].terrain;
    // ASSERT leaves the test at once, which keeps t - 5 within the two entries of seen.
    ASSERT_TRUE(t == 5 || t == 6) << t;
    seen[t - 5] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// Wasting goes one step per call and stops at desert, so 117 maps to itself. Terrains 40 and 12 do
// not change either, yet they still lose SQ_HOLD. The name depends on the terrain left, not on the
// result: 36 and 37 both become 117, but only 37 loses it.
TEST(Terrainchange, LandIsLaidWaste) {
  const struct {
    int16_t from, to;
    bool keepsname;
  } cases[] = {
      {0, 119, true},   {119, 117, true}, {7, 184, true},  {4, 37, true},   {37, 117, false},
      {36, 117, true},  {116, 117, true}, {195, 47, true}, {197, 0, true},  {208, 194, true},
      {308, 194, true}, {309, 194, true}, {311, 27, true}, {40, 40, true},  {74, 78, true},
      {115, 116, true}, {349, 116, true}, {2, 36, true},   {127, 36, true}, {12, 12, true},
      {117, 117, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    site(c.from);
    squares[5][5].spec |= SQ_HOLD;
    desolatesquare(5, 5);
    EXPECT_EQ(squares[5][5].terrain, c.to);
    EXPECT_EQ(named(), c.keepsname);
    EXPECT_FALSE(squares[5][5].spec & SQ_HOLD);
  }
  site(0);
  desolatesquare(5, 5);
  desolatesquare(5, 5);
  EXPECT_EQ(squares[5][5].terrain, TERR_DESERT);  // two steps from plain to desert
  // Off the map the call must simply return.
  desolatesquare(-1, 5);
}

// Some terrains name their own ruin, such as a lake that becomes 107. Terrain 20 has none, so its
// rows differ only in the ground, which then picks the result: savanna gives 119, sand 117, and
// ground 0 falls through to plain. The shallow sea stays 69 but still loses SQ_HOLD.
TEST(Terrainchange, SitesAreDestroyed) {
  const struct {
    const char *what;
    int16_t from, ground, to;
  } cases[] = {
      {"ancient forest", 4, 0, 37},      {"troll forest", 131, 0, 37},     {"primal forest", 238, 0, 37},
      {"iron mine", 14, 0, 332},         {"gold mine", 34, 0, 332},        {"lake", 10, 0, 107},
      {"frozen lake", 133, 0, 107},      {"coal mine", 105, 0, 73},        {"shallow sea", 69, 0, 69},
      {"deep sea gems", 172, 0, 68},     {"deep earth gems", 175, 0, 47},  {"crystal forest", 196, 0, 47},
      {"kelp", 311, 0, 69},              {"jungle", 115, 0, 116},          {"forest", 2, 0, 36},
      {"savanna ground", 20, GR_SAVANNA, 119}, {"sand", 20, GR_SAND, 117}, {"water ground", 20, 11, 27},
      {"deep ground", 20, 12, 68},       {"rock", 282, 0, 47},             {"anything else", 20, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    site(c.from, c.ground);
    squares[5][5].spec |= SQ_HOLD;
    destroyterrain(-1, 5, 5);
    EXPECT_EQ(squares[5][5].terrain, c.to);
    EXPECT_FALSE(squares[5][5].spec & SQ_HOLD);
  }
}

// Where two kinds of waste touch the site, frozen waste goes before 56, and 56 before 55, so the
// order is not that of the numbers. Diagonal neighbours count, as (6, 6) shows. The last row has
// frozen waste only at (7, 5) and must end as plain.
TEST(Terrainchange, ADestroyedSiteTakesTheWasteAroundIt) {
  const struct {
    int16_t near1, near2, to;
  } cases[] = {
      {TERR_FROZENWASTE, 56, TERR_FROZENWASTE}, {56, 55, 56}, {55, 0, 55}, {0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.to);
    site(20);
    paint(6, 6, 1, 1, c.near1);
    paint(4, 5, 1, 1, c.near2);
    paint(7, 5, 1, 1, TERR_FROZENWASTE);  // two squares away: too far
    destroyterrain(-1, 5, 5);
    EXPECT_EQ(squares[5][5].terrain, c.to);
  }
}

TEST(Terrainchange, ATerrainNamesItsDestroyedForm) {
  site(20);
  // terraintab is shared by all tests in the program, so the pair is saved here and put back at
  // the end; otherwise terrain 20 would keep a false ruin.
  terrainproperty saved = terraintab[20].props[0];
  terraintab[20].props[0] = {TPROP_DESTROYTO, 184};
  destroyterrain(-1, 5, 5);
  EXPECT_EQ(squares[5][5].terrain, 184);
  // The first destruction turned the square into 184, so terrain 20 has to be laid again.
  site(20);
  terraintab[20].props[0] = {TPROP_DESTROYTO, 5000};  // beyond the table: the last terrain
  destroyterrain(-1, 5, 5);
  EXPECT_EQ(squares[5][5].terrain, terrainlast);
  terraintab[20].props[0] = saved;
}

TEST(Terrainchange, FireTakesOnlyWhatBurns) {
  site(TERR_FOREST);
  burnsq(-1, 5, 5);
  EXPECT_EQ(squares[5][5].fire, 100);
  site(TERR_PLAIN);
  burnsq(-1, 5, 5);
  EXPECT_EQ(squares[5][5].fire, 0);
  burnsq(-1, -5, 5);
}

// A to of -1 marks terrain that cannot be chopped: chopsq returns 0 and the square stays as it
// was. Thick growth takes two calls to clear, as 115 becomes 116 and 116 becomes plain.
TEST(Terrainchange, ForestsAreChopped) {
  const struct {
    int16_t from, to;
  } cases[] = {
      {4, 37},   {127, 37}, {131, 37}, {236, 37}, {293, 37}, {36, 0},  {37, 0},
      {116, 0},  {311, 27}, {115, 116}, {349, 116}, {2, 36},  {283, 36}, {12, -1}, {0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    site(c.from);
    EXPECT_EQ(chopsq(5, 5), c.to >= 0);
    EXPECT_EQ(squares[5][5].terrain, c.to >= 0 ? c.to : c.from);
  }
  EXPECT_EQ(chopsq(-1, 5), 0);
  // Row 10 is the first below the map, since the tallest plane has 10 rows.
  EXPECT_EQ(chopsq(5, 10), 0);
}

TEST(Terrainchange, ChoppingACircleSparesTheHomes) {
  changeworld();
  paint(0, 0, 20, 10, TERR_FOREST);
  homex[7] = 6;
  homey[7] = 5;
  homex[30] = 4;  // not a player's home
  homey[30] = 5;
  // Radius 1 reaches the centre and its four straight neighbours. Home 7 at (6, 5) is spared, home
  // 30 at (4, 5) is not, so the middle row reads FDDFF.
  chopcircle(5, 5, 1.0f);
  std::vector<std::string> rows;
  for (int32_t y = 3; y <= 7; y++) {
    std::string row;
    for (int32_t x = 3; x <= 7; x++) row += squares[x][y].terrain == TERR_FOREST ? 'F' : 'D';
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"FFFFF", "FFDFF", "FDDFF", "FFDFF", "FFFFF"}));
}

namespace {

// Agartha's terrain, one letter per square: W wall, M moist wall, S sea or
// river, R rock ground, lower case when flooded, ? anything else.
std::vector<std::string> agartha() {
  std::vector<std::string> rows;
  const plane &pl = planes[PLANE_AGARTHA];
  for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
    std::string row;
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++) {
      const int32_t t = squares[x][y].terrain;
      char c = t == TERR_CAVEWALL ? 'W' : t == TERR_MOISTCAVEWALL ? 'M' : t == 47 ? 'R' : '?';
      if (t == TERR_SEA || t == TERR_RIVER) c = 'S';
      // A question mark has no lower case and stays as it is, so the picture cannot tell whether
      // such a square is flooded.
      if ((squares[x][y].spec & SQ_FLOODED) && c != '?') c = static_cast<char>(c - 'A' + 'a');
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(Terrainchange, DiggingLetsTheWaterIntoTheCaves) {
  changeworld();
  const int32_t x0 = planes[PLANE_AGARTHA].x0;
  paint(x0 + 1, 2, 1, 1, TERR_SEA);
  paint(x0 + 3, 2, 3, 1, 47);
  digsquare(-1, x0 + 5, 2);  // not a wall: nothing
  EXPECT_EQ(squares[x0 + 5][2].terrain, 47);
  // This wall is all that parts the sea at x0 + 1 from the rock at x0 + 3 to x0 + 5. Once it is
  // dug, the water runs through all four squares, and the walls that touch water, corners
  // included, turn moist.
  digsquare(-1, x0 + 2, 2);
  EXPECT_EQ(agartha(), (std::vector<std::string>{"WWWWWWWW", "MMMMMMMW", "MSrrrrMW", "MMMMMMMW", "WWWWWWWW"}));
  EXPECT_EQ(squares[x0 + 2][2].ground, GR_STONE);
  EXPECT_EQ(groundaltered[PLANE_AGARTHA], 1);
}

// The dug square lies right beside the sea, which would flood it in Agartha; on plane 0 it only
// becomes rock.
TEST(Terrainchange, DiggingAMoistWallOnTheMainWorldFloodsNothing) {
  changeworld();
  paint(5, 5, 1, 1, TERR_MOISTCAVEWALL);
  paint(6, 5, 1, 1, TERR_SEA);
  digsquare(-1, 5, 5);
  EXPECT_EQ(squares[5][5].terrain, 47);
  EXPECT_FALSE(squares[5][5].spec & SQ_FLOODED);
}

TEST(Terrainchange, FloodingAPlane) {
  changeworld();
  EXPECT_EQ(floodplane(PLANE_AGARTHA), 0);  // no water
  EXPECT_EQ(floodplane(0), 0);
  EXPECT_EQ(floodplane(99), 0);
  // A cave of 6 x 3 squares behind its walls, with a lake and some magma.
  const int32_t x0 = planes[PLANE_AGARTHA].x0;
  paint(x0 + 1, 1, 6, 3, 47);
  paint(x0 + 1, 1, 1, 1, TERR_LAKE);
  paint(x0 + 6, 3, 1, 1, 53);
  EXPECT_EQ(floodplane(PLANE_AGARTHA), 0);  // a lake keeps its water to itself
  // The river is the source that was missing: with only the lake, the same call has just returned
  // 0.
  paint(x0 + 3, 2, 1, 1, TERR_RIVER);
  EXPECT_EQ(floodplane(PLANE_AGARTHA), 17);
  EXPECT_EQ(agartha(), (std::vector<std::string>{"WWWWWWWW", "W?rrrrrW", "WrrSrrrW", "WrrrrrrW", "WWWWWWWW"}));
  EXPECT_EQ(squares[x0 + 6][3].terrain, 47);  // flooded magma sets into rock
  EXPECT_EQ(squares[x0 + 1][1].terrain, TERR_LAKE);
  // Only newly flooded squares are counted, so a second call finds none.
  EXPECT_EQ(floodplane(PLANE_AGARTHA), 0);  // flooding stays
}

TEST(Terrainchange, CaveWallsTurnMoistByTheWater) {
  changeworld();
  const int32_t x0 = planes[PLANE_AGARTHA].x0;
  paint(x0, 0, 1, 1, TERR_MOISTCAVEWALL);  // far from water: dries
  paint(x0 + 7, 4, 1, 1, TERR_LAKE);      // lakes do not wet walls
  paint(x0 + 4, 2, 1, 1, TERR_SEA);
  // The update works both ways: the moist corner dries, and the eight walls around the sea turn
  // moist. The walls beside the lake stay dry.
  updatemoistwalls(PLANE_AGARTHA);
  EXPECT_EQ(agartha(), (std::vector<std::string>{"WWWWWWWW", "WWWMMMWW", "WWWMSMWW", "WWWMMMWW", "WWWWWWW?"}));
  EXPECT_EQ(squares[x0 + 3][1].ground, 16);  // the ground follows
}
