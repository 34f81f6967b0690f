#include "world/climate.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "magic/enchant.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "world/ground.h"
#include "world/setterrain.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/genworld.h"
#include "worldgen/planes.h"

namespace {

constexpr int16_t SWAMP = 107;
constexpr int16_t PORT = 79;
constexpr int16_t FIMBULFORTRESS = 139;  // spreads cold
constexpr int16_t IDYLL = 122;           // turns the seasons round
constexpr int16_t OASIS = 98;            // never cold

// Planes 0..7; the main world 40 x 40, the Primal Plane 41 x 41 at column 110.
void climateworld() {
  makeworld({{40, 40, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {41, 41, TERR_PLAIN}});
  season = 0;
  sealsbroken = 0;
  apocalypsemonths = 0;
}

}  // namespace

TEST(Climate, SeasonsOfTheMainWorld) {
  climateworld();
  squares[5][5].temp = 40;
  season = 2;
  EXPECT_EQ(sqtemp(5, 5), -9);
  season = 0;
  EXPECT_EQ(sqtemp(5, 5), 55);
  season = 1;
  EXPECT_EQ(sqtemp(5, 5), 40);
  squares[5][5].tempmod = -7;
  EXPECT_EQ(sqtemp(5, 5), 33);
  EXPECT_EQ(sqtemp(-1, 5), 25);
  EXPECT_EQ(sqtemp(5, 40), 25);  // on the map, in no plane
  squares[6][6].terrain = -1;
  EXPECT_EQ(sqtemp(6, 6), 25);
}

TEST(Climate, ThePrimalPlaneHasSeasonsOnlyAwayFromItsHeart) {
  climateworld();
  const int32_t cx = planes[PLANE_PRIMAL].x0 + 20, cy = 20;
  season = 2;
  EXPECT_EQ(sqtemp(cx + 9, cy), 25);
  EXPECT_EQ(sqtemp(cx + 10, cy), -24);
  EXPECT_EQ(sqtemp(cx + 6, cy + 6), 25);  // isqrt(72) = 8
  EXPECT_EQ(sqtemp(planes[1].x0 + 5, 5), 25);  // other planes have no seasons
}

TEST(Climate, ColdSpreadsFromItsSites) {
  const struct {
    int32_t dx, dy, loss;
  } cases[] = {{1, 1, 46}, {1, 0, 48}, {0, 0, 50}, {3, 4, 5}, {5, 0, 5}, {5, 1, 0}, {4, 3, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    climateworld();
    season = 1;  // autumn: no season change
    squares[20][20].terrain = FIMBULFORTRESS;
    squares[20 + c.dx][20 + c.dy].temp = 60;
    EXPECT_EQ(sqtemp(20 + c.dx, 20 + c.dy), 60 - c.loss);
  }
}

TEST(Climate, TheNearestColdSiteCounts) {
  climateworld();
  season = 1;
  squares[20][20].terrain = FIMBULFORTRESS;
  squares[22][20].terrain = FIMBULFORTRESS;  // as near: not added
  squares[21][21].temp = 50;
  EXPECT_EQ(sqtemp(21, 21), 50 - 46);
  squares[20][20].terrain = squares[22][20].terrain = TERR_PLAIN;
  squares[19][19].terrain = FIMBULFORTRESS;
  squares[20][20].temp = 50;
  squares[20][21].temp = 50;
  EXPECT_EQ(sqtemp(20, 21), 50 - 40);  // squared distance 5
}

TEST(Climate, SeasonsTurnNearTheirSites) {
  climateworld();
  squares[20][20].terrain = IDYLL;
  squares[23][21].temp = 10;  // squared distance 10: inside
  squares[23][22].temp = 10;  // 13: outside
  season = 2;
  EXPECT_EQ(sqtemp(23, 21), 25);  // winter turns to summer
  EXPECT_EQ(sqtemp(23, 22), -39);
  season = 0;
  EXPECT_EQ(sqtemp(23, 21), -39);
}

TEST(Climate, NeverColdTerrain) {
  climateworld();
  squares[5][5].terrain = OASIS;
  squares[5][5].temp = 0;
  season = 2;
  EXPECT_EQ(sqtemp(5, 5), 25);
  squares[5][5].temp = 80;
  EXPECT_EQ(sqtemp(5, 5), 31);
  season = 0;
  EXPECT_EQ(sqtemp(5, 5), 95);
}

TEST(Climate, ApocalypseHeatsTheWorld) {
  climateworld();
  season = 1;
  squares[20][20].terrain = TERR_INFERNALPIT;
  squares[25][20].temp = 30;
  sealsbroken = 6;
  apocalypsemonths = 3;
  EXPECT_EQ(sqtemp(25, 20), 30);
  sealsbroken = 7;
  EXPECT_EQ(sqtemp(25, 20), 30 + (150 - 25) / 2 + 3);
  EXPECT_EQ(sqtemp(5, 35), 25 + 3);  // far from the pit: the months only
  int32_t px, py;
  nearestinfernalpit(25, 20, px, py);
  EXPECT_EQ(px, 20);
  EXPECT_EQ(py, 20);
  nearestinfernalpit(5, 35, px, py);
  EXPECT_EQ(px, -1);
  EXPECT_EQ(py, -1);
  sealsbroken = 0;
  apocalypsemonths = 0;
}

TEST(Climate, SecondSunsWarmTheirSurroundings) {
  climateworld();
  season = 1;
  putench(ENCH_SECONDSUN, -1, 20, 20);
  EXPECT_EQ(sqtemp(20, 20), 25 + 50);
  EXPECT_EQ(sqtemp(30, 20), 25 + (150 - 100) / 3);
  EXPECT_EQ(sqtemp(30, 25), 25 + (150 - 125) / 3);
  EXPECT_EQ(sqtemp(31, 20), 25);  // beyond the 21 x 21 box
  squares[20][20].spec &= ~SQ_ENCHANTED;  // the square's flag lets the table be read
  EXPECT_EQ(sqtemp(20, 20), 25);
}

TEST(Climate, SnowFollowsTheTemperature) {
  climateworld();
  season = 2;
  const struct {
    int16_t terrain, ground, temp, after;
  } cases[] = {
      {TERR_PLAIN, GR_GRASS, 30, GR_SNOW},  {TERR_PLAIN, GR_SAVANNA, 30, GR_SNOW}, {SWAMP, GR_SWAMP, 30, GR_SNOW},
      {TERR_PLAIN, GR_SAND, 30, GR_SAND},   {SWAMP, GR_SNOW, 60, GR_SWAMP},        {TERR_DESERT, GR_SNOW, 60, GR_SAND},
      {119, GR_SNOW, 60, GR_SAVANNA},       {TERR_FOREST, GR_SNOW, 60, GR_GRASS},   {TERR_RIVER, GR_GRASS, -10, 13},
      {TERR_FROZENRIVER, GR_GRASS, 60, GR_FROZEN}, {347, 11, 60, GR_FROZEN},        {PORT, 11, 30, GR_FROZEN},
      {PORT, GR_FROZEN, 60, 11},            {TERR_SEA, 13, 30, GR_FROZEN},          {TERR_SEA, GR_FROZEN, 60, 13},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "terrain " << c.terrain << " ground " << c.ground << " temp " << c.temp);
    squares[5][5].terrain = c.terrain;
    squares[5][5].ground = c.ground;
    squares[5][5].temp = c.temp;
    adjustforsnow(5, 5, 1, 1);
    EXPECT_EQ(squares[5][5].ground, c.after);
  }
  // A port of Hades thaws to its black water.
  const int32_t hx = planes[PLANE_HADES].x0 + 3;
  squares[hx][3].terrain = PORT;
  squares[hx][3].ground = GR_FROZEN;
  adjustforsnow(hx, 3, 1, 1);
  EXPECT_EQ(squares[hx][3].ground, 24);
  // Squares in no plane are left alone.
  squares[5][40].ground = GR_GRASS;
  squares[5][40].temp = -50;
  adjustforsnow(5, 40, 1, 1);
  EXPECT_EQ(squares[5][40].ground, GR_GRASS);
}

namespace {

// One square of plane 0 at (5, 5) whose temperature this autumn is temp.
void weather(int16_t terrain, int16_t temp, int16_t ground = GR_GRASS) {
  climateworld();
  season = 1;
  squares[5][5].terrain = terrain;
  squares[5][5].temp = temp;
  squares[5][5].ground = ground;
}

// The value the next rnd(n) will give, without taking it.
int32_t nextdraw(int32_t n) {
  const randstate s = rndstate();
  const int32_t v = rnd(n);
  setrndstate(s);
  return v;
}

}  // namespace

TEST(Climate, WaterFreezesAndThaws) {
  const struct {
    int16_t from, temp, to;
  } cases[] = {
      {TERR_LAKE, 0, TERR_FROZENLAKE}, {TERR_LAKE2, 0, TERR_FROZENLAKE2}, {TERR_RIVER, -5, TERR_FROZENRIVER},
      {69, 0, 346},                    {TERR_SEA, -30, TERR_SEA},         {TERR_SEA, -50, 347},
      {347, -30, TERR_SEA},            {347, -60, 347},                   {TERR_LAKE, 1, TERR_LAKE},
      {TERR_FROZENRIVER, 1, TERR_RIVER}, {TERR_FROZENLAKE, 5, TERR_LAKE}, {TERR_FROZENLAKE2, 5, TERR_LAKE2},
      {346, 5, 69},                    {347, 5, TERR_SEA},                {346, -70, 346},
      {TERR_PLAIN, -40, TERR_PLAIN},   {SWAMP, -40, SWAMP},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " at " << c.temp);
    weather(c.from, c.temp);
    EXPECT_EQ(tempchange(), c.to != c.from);
    EXPECT_EQ(squares[5][5].terrain, c.to);
  }
  // Winter takes 49 from the main world.
  weather(TERR_LAKE, 40);
  season = 2;
  tempchange();
  EXPECT_EQ(squares[5][5].terrain, TERR_FROZENLAKE);
}

// The month's freezing reads the sites around each square as the squares
// before it left them: water that freezes into a cold site (as a mod may
// make it) chills the squares that come after it in the same month.
TEST(Climate, WaterFreezingIntoAColdSiteChillsTheSquaresAfterIt) {
  const uint64_t spec = terraintab[TERR_FROZENLAKE].spec;
  terraintab[TERR_FROZENLAKE].spec |= TSPEC_SPREADCOLD;
  weather(TERR_LAKE, 0);
  squares[6][5].terrain = TERR_LAKE;  // the next column, one square away
  squares[6][5].temp = 30;
  squares[4][5].terrain = TERR_LAKE;  // the column before
  squares[4][5].temp = 30;
  EXPECT_EQ(tempchange(), 2);
  EXPECT_EQ(squares[5][5].terrain, TERR_FROZENLAKE);
  EXPECT_EQ(squares[6][5].terrain, TERR_FROZENLAKE);
  EXPECT_EQ(squares[4][5].terrain, TERR_LAKE);
  terraintab[TERR_FROZENLAKE].spec = spec;
}

TEST(Climate, ScorchingLandTurnsToDesert) {
  const struct {
    const char *what;
    int16_t from, ground;
    uint32_t flags;
    int16_t to, groundafter;
    int32_t changes;
  } cases[] = {
      {"plain", TERR_PLAIN, GR_GRASS, 0, TERR_DESERT, GR_SAND, 1},
      {"forest", TERR_FOREST, GR_GRASS, 0, TERR_DESERT, GR_SAND, 1},
      {"a mountain only dries its grass", 12, GR_GRASS, 0, 12, GR_SAND, 1},
      {"a citadel likewise", 22, GR_GRASS, 0, 22, GR_SAND, 1},
      {"a desert stays", TERR_DESERT, GR_SAND, 0, TERR_DESERT, GR_SAND, 0},
      {"a flooded plain never dries", TERR_PLAIN, GR_GRASS, SQ_FLOODED, TERR_PLAIN, GR_GRASS, 0},
      {"water does not dry", TERR_LAKE, 11, 0, TERR_LAKE, 11, 0},
      {"a port neither", 79, 11, 0, 79, 11, 0},
      {"nor what the heat cannot touch", 197, GR_GRASS, 0, 197, GR_GRASS, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    weather(c.from, 200, c.ground);  // hot enough for every draw to come up
    squares[5][5].spec = c.flags;
    EXPECT_EQ(tempchange(), c.changes);
    EXPECT_EQ(squares[5][5].terrain, c.to);
    EXPECT_EQ(squares[5][5].ground, c.groundafter);
  }
}

TEST(Climate, HotLandDriesByChance) {
  const struct {
    const char *what;
    int16_t from, temp, to, groundafter;
    int32_t changes;
  } cases[] = {
      {"a warm plain to savanna", TERR_PLAIN, 75, 119, GR_SAVANNA, 2},
      {"a hot plain to desert", TERR_PLAIN, 100, TERR_DESERT, GR_SAND, 2},
      {"a forest to savanna", TERR_FOREST, 90, 119, GR_SAND, 2},
      {"grass under a village", 18, 70, 18, GR_SAVANNA, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The draw comes up at some seed; the land dries exactly then.
    bool dried = false, kept = false;
    for (uint32_t seed = 1; seed < 200 && !(dried && kept); seed++) {
      weather(c.from, c.temp);
      seedrnd(seed);
      const bool comesup = nextdraw(100) < c.temp - 65;
      const int32_t changes = tempchange();
      if (comesup) {
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(squares[5][5].terrain, c.to);
        EXPECT_EQ(squares[5][5].ground, c.groundafter);
        dried = true;
      } else {
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(squares[5][5].terrain, c.from);
        kept = true;
      }
    }
    EXPECT_TRUE(dried && kept);
  }
  weather(TERR_PLAIN, 65);
  const randstate before = rndstate();
  tempchange();
  EXPECT_EQ(drawssince(before), 0);  // too cool to dry: no draw
}

TEST(Climate, TheUnitsWarmthFadesMonthByMonth) {
  const struct {
    int16_t mod;
    std::initializer_list<int16_t> after;
  } cases[] = {{150, {66, 43, 28}}, {-150, {-66, -43, -28}}, {7, {4, 2, 1}}, {-1, {0}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mod);
    weather(TERR_PLAIN, 25);
    squares[5][5].tempmod = c.mod;
    for (int16_t v : c.after) {
      tempchange();
      EXPECT_EQ(squares[5][5].tempmod, v);
    }
  }
}

namespace {

constexpr int32_t OTHERENCH = 5;  // an enchantment that is no second sun

// A tall main world, so that sites lie on both sides of 64-row boundaries,
// six small planes and the Primal Plane, with season-turning sites, cold
// sites (one just across the main world's edge), second suns and another
// enchantment; temperatures vary from square to square.
void sitesworld() {
  makeworld({{30, 150, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {10, 10, TERR_PLAIN}, {41, 41, TERR_PLAIN}});
  sealsbroken = 0;
  apocalypsemonths = 0;
  const int32_t cold[][2] = {{3, 62}, {20, 65}, {12, 128}, {29, 100}, {30, 5}};
  for (const auto &s : cold) squares[s[0]][s[1]].terrain = FIMBULFORTRESS;
  const int32_t turning[][2] = {{10, 63}, {25, 0}, {0, 149}, {14, 127}};
  for (const auto &s : turning) squares[s[0]][s[1]].terrain = IDYLL;
  putench(ENCH_SECONDSUN, -1, 15, 70);
  putench(ENCH_SECONDSUN, -1, 5, 140);
  putench(OTHERENCH, -1, 22, 100);
  const int32_t px = planes[PLANE_PRIMAL].x0;
  squares[px + 3][3].terrain = FIMBULFORTRESS;
  squares[px + 38][39].terrain = IDYLL;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) squares[x][y].temp = static_cast<int16_t>((x * 7 + y * 3) % 90 - 20);
}

// Every square's temperature on the main world and the Primal Plane.
std::vector<int32_t> alltemps() {
  std::vector<int32_t> t;
  for (const int32_t p : {PLANE_VELTMARK, PLANE_PRIMAL})
    for (int32_t x = planes[p].x0; x < planes[p].x0 + planes[p].w; x++)
      for (int32_t y = 0; y < planes[p].h; y++) t.push_back(sqtemp(x, y));
  return t;
}

}  // namespace

// A search holds the sites that warm and cool the squares around them; the
// temperatures it is told must be those of a square-by-square look.
TEST(Climate, HeldSitesGiveTheSameTemperatures) {
  sitesworld();
  for (const int16_t s : {SEASON_SUMMER, SEASON_AUTUMN, SEASON_WINTER, SEASON_SPRING}) {
    SCOPED_TRACE(s);
    season = s;
    const std::vector<int32_t> looked = alltemps();
    holdtempsites();
    const std::vector<int32_t> held = alltemps();
    releasetempsites();
    ASSERT_EQ(held.size(), looked.size());
    int32_t differ = 0;
    for (size_t i = 0; i < held.size(); i++) differ += held[i] != looked[i];
    EXPECT_EQ(differ, 0);
  }
  // The sites do change temperatures here.
  season = SEASON_AUTUMN;
  EXPECT_EQ(sqtemp(4, 62), (4 * 7 + 62 * 3) % 90 - 20 - 48);
  season = SEASON_SPRING;
  EXPECT_EQ(sqtemp(15, 72), (15 * 7 + 72 * 3) % 90 - 20 + (150 - 4) / 3);
  season = 0;
}

// What one hold read is forgotten by the next: sites that came or went in
// between count.
TEST(Climate, AHoldSeesTheSitesOfItsTime) {
  const struct {
    const char *what;
    int32_t x, y;
    bool sun;
  } cases[] = {{"a cold site laid", 20, 20, false}, {"a second sun laid", 20, 90, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sitesworld();
    season = SEASON_AUTUMN;
    holdtempsites();
    const int32_t before = sqtemp(c.x + 1, c.y);
    releasetempsites();
    if (c.sun)
      putench(ENCH_SECONDSUN, -1, c.x, c.y);
    else
      squares[c.x][c.y].terrain = FIMBULFORTRESS;
    const int32_t looked = sqtemp(c.x + 1, c.y);
    EXPECT_NE(looked, before);
    // Nested holds answer alike.
    holdtempsites();
    holdtempsites();
    EXPECT_EQ(sqtemp(c.x + 1, c.y), looked);
    releasetempsites();
    EXPECT_EQ(sqtemp(c.x + 1, c.y), looked);
    releasetempsites();
  }
  season = 0;
}

// A pass over the whole world keeps each square's shift by its season and
// surroundings; the temperatures must stay those of a square-by-square look,
// with few sites listed, with many searched for, with the apocalypse, and
// after the units' warmth changed under the kept shifts.
TEST(Climate, HeldShiftsGiveTheSameTemperatures) {
  const struct {
    const char *what;
    int32_t extracold;  // cold sites added in a row across the main world
    bool apocalypse;
  } cases[] = {{"a few sites", 0, false}, {"more sites than a list holds", 40, false}, {"the apocalypse", 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sitesworld();
    for (int32_t k = 0; k < c.extracold; k++) squares[k % 30][20 + 2 * (k / 30)].terrain = FIMBULFORTRESS;
    if (c.apocalypse) {
      sealsbroken = 7;
      apocalypsemonths = 3;
      squares[8][40].terrain = TERR_INFERNALPIT;
    }
    for (const int16_t s : {SEASON_SUMMER, SEASON_WINTER, SEASON_SPRING}) {
      SCOPED_TRACE(s);
      season = s;
      const std::vector<int32_t> looked = alltemps();
      holdtempsites();
      holdtempshifts();
      EXPECT_EQ(alltemps(), looked);
      // The units' warmth is not part of the kept shift.
      squares[4][62].tempmod = 40;
      squares[planes[PLANE_PRIMAL].x0 + 3][4].tempmod = -30;
      const std::vector<int32_t> warmed = alltemps();
      releasetempshifts();
      releasetempsites();
      EXPECT_EQ(warmed, alltemps());
      squares[4][62].tempmod = 0;
      squares[planes[PLANE_PRIMAL].x0 + 3][4].tempmod = 0;
    }
  }
  season = 0;
  sealsbroken = 0;
  apocalypsemonths = 0;
}

// Water that freezes into a cold site under kept shifts changes what the
// later squares are told, as it does without them.
TEST(Climate, AColdSiteFrozenUnderKeptShiftsIsFelt) {
  const uint64_t spec = terraintab[TERR_FROZENLAKE].spec;
  terraintab[TERR_FROZENLAKE].spec |= TSPEC_SPREADCOLD;
  std::vector<std::vector<int32_t>> runs;
  for (const bool kept : {false, true}) {
    weather(TERR_LAKE, 0);
    squares[6][5].terrain = TERR_LAKE;
    squares[6][5].temp = 30;
    squares[4][5].terrain = TERR_LAKE;
    squares[4][5].temp = 30;
    if (kept) holdtempshifts();
    std::vector<int32_t> seen = {tempchange()};
    for (int32_t x = 0; x < 10; x++)
      for (int32_t y = 0; y < 10; y++) seen.push_back(squares[x][y].terrain * 1000 + sqtemp(x, y));
    if (kept) releasetempshifts();
    runs.push_back(seen);
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[1][0], 2);
  terraintab[TERR_FROZENLAKE].spec = spec;
  season = 0;
}

namespace {

// The squares as the month's weather leaves them, the planes' ground marks
// and the generator.
std::string weathered() {
  std::string s;
  for (int32_t x = 0; x < worldw; x++)
    s.append(reinterpret_cast<const char *>(squares[x]), sizeof(square) * static_cast<size_t>(worldh));
  s.append(reinterpret_cast<const char *>(bgdirty), sizeof bgdirty);
  const randstate r = rndstate();
  s.append(reinterpret_cast<const char *>(&r), sizeof r);
  return s;
}

}  // namespace

// The month's weather reads the grid once, setting each column's ground a
// few columns behind the freezing, thawing and drying; the world it leaves
// must be that of the whole pass of changes followed by the whole pass of
// snow, each temperature looked up afresh, month after month, also when
// water freezes into a cold site in the middle of the pass and when the
// snow stops short of the last planes.
TEST(Climate, TheMonthsWeatherInOnePassIsThatOfTwoPasses) {
  const struct {
    const char *what;
    bool coldice;     // frozen lakes spread cold
    bool apocalypse;  // all seals broken, an Infernal Pit in the main world
    int32_t snowplanes;
  } cases[] = {{"sites and seasons", false, false, 8},
               {"lakes freezing into cold sites", true, false, 8},
               {"the apocalypse", false, true, 8},
               {"snow on the first planes only", true, false, 3}};
  static constexpr int16_t kinds[] = {TERR_PLAIN,  TERR_PLAIN, TERR_FOREST, TERR_LAKE, TERR_LAKE, TERR_RIVER,
                                      TERR_SEA,    SWAMP,      PORT,        OASIS,     TERR_DESERT};
  static constexpr int16_t grounds[] = {GR_GRASS, GR_SAVANNA, GR_SWAMP, GR_SNOW, GR_FROZEN, GR_SAND, 13};
  const uint64_t icespec = terraintab[TERR_FROZENLAKE].spec;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.coldice) terraintab[TERR_FROZENLAKE].spec |= TSPEC_SPREADCOLD;
    std::vector<std::string> runs;
    int32_t frozen = 0;
    for (const bool onepass : {false, true}) {
      sitesworld();
      seedrnd(616);
      for (int32_t x = 0; x < scanwidth; x++)
        for (int32_t y = 0; y < worldh; y++) {
          square &sq = squares[x][y];
          if (getplane(x, y) < 0) continue;
          if (sq.terrain == TERR_PLAIN) sq.terrain = kinds[rnd(static_cast<int32_t>(std::size(kinds)))];
          sq.ground = grounds[rnd(static_cast<int32_t>(std::size(grounds)))];
          sq.temp = static_cast<int16_t>(rnd(190) - 60);
          sq.tempmod = static_cast<int16_t>(rnd(5) == 0 ? rnd(261) - 130 : 0);
        }
      if (c.apocalypse) {
        sealsbroken = 7;
        apocalypsemonths = 2;
        squares[12][40].terrain = TERR_INFERNALPIT;
      }
      for (int32_t &d : bgdirty) d = 0;
      const int32_t w = planes[c.snowplanes - 1].x0 + planes[c.snowplanes - 1].w;
      for (int32_t m = 0; m < 8; m++) {
        season = static_cast<int16_t>(m % 4);
        const bool change = m > 0;  // the first month only lays the snow
        if (onepass) {
          holdtempshifts();
          weathermonth(change, w);
          releasetempshifts();
        } else {
          if (change) tempchange();
          adjustforsnow(0, 0, w, worldh);
        }
      }
      runs.push_back(weathered());
      frozen = 0;
      for (int32_t x = 0; x < planes[0].w; x++)
        for (int32_t y = 0; y < planes[0].h; y++) frozen += squares[x][y].terrain == TERR_FROZENLAKE;
    }
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_GT(frozen, 0);  // the cold came
    terraintab[TERR_FROZENLAKE].spec = icespec;
  }
  season = 0;
  sealsbroken = 0;
  apocalypsemonths = 0;
}

// A pass of path searches keeps the shifts that one search worked out for
// the next. What a search is told must be what a square-by-square look says
// after whatever changed between the searches (or, for the season, the
// seals and the apocalypse, in the middle of one), and the changes must be
// ones that move temperatures.
TEST(Climate, ShiftsKeptAcrossSearchesFollowWhatChanged) {
  const struct {
    const char *what;
    void (*before)();
    void (*change)();
    bool inside;  // made inside the second search
    bool moves;   // some temperature changes
  } cases[] = {
      {"nothing", [] {}, [] {}, false, false},
      {"a cold site laid", [] {}, [] { setterrain(20, 20, FIMBULFORTRESS); }, false, true},
      {"a cold site taken", [] {}, [] { setterrain(3, 62, TERR_PLAIN); }, false, true},
      {"a season-turning site laid", [] { season = SEASON_SUMMER; }, [] { setterrain(20, 30, IDYLL); }, false, true},
      {"a plain square forested", [] {}, [] { setterrain(20, 20, TERR_FOREST); }, false, false},
      {"an infernal pit laid", [] { sealsbroken = 7; }, [] { setterrain(8, 40, TERR_INFERNALPIT); }, false, true},
      {"a second sun laid", [] {}, [] { putench(ENCH_SECONDSUN, -1, 20, 100); }, false, true},
      {"a second sun ended", [] {}, [] { removeench(-1, ENCH_SECONDSUN, 15, 70); }, false, true},
      {"the season turned", [] {}, [] { season = SEASON_WINTER; }, false, true},
      {"the season turned in a search", [] {}, [] { season = SEASON_WINTER; }, true, true},
      {"the seals broken in a search", [] { squares[8][40].terrain = TERR_INFERNALPIT; }, [] { sealsbroken = 7; },
       true, true},
      {"the apocalypse went on in a search", [] { sealsbroken = 7; }, [] { apocalypsemonths++; }, true, true},
      {"the units warmed a square", [] {}, [] { squares[4][62].tempmod = 40; }, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sitesworld();
    season = SEASON_AUTUMN;
    c.before();
    holdsearchshifts();
    holdtempsites();
    const std::vector<int32_t> first = alltemps();
    releasetempsites();
    if (!c.inside) c.change();
    holdtempsites();
    if (c.inside) c.change();
    const std::vector<int32_t> held = alltemps();
    releasetempsites();
    const std::vector<int32_t> looked = alltemps();
    releasesearchshifts();
    EXPECT_EQ(held, looked);
    EXPECT_EQ(first != looked, c.moves);
    // Without the hold every square is worked out anew, as the look was.
    EXPECT_EQ(alltemps(), looked);
  }
  season = 0;
  sealsbroken = 0;
  apocalypsemonths = 0;
}

namespace {

// Every square's snow on the main world.
std::vector<int32_t> mainsnow() {
  std::vector<int32_t> s;
  for (int32_t x = 0; x < planes[PLANE_VELTMARK].w; x++)
    for (int32_t y = 0; y < planes[PLANE_VELTMARK].h; y++) s.push_back(issnowy(x, y));
  return s;
}

}  // namespace

// The snow a pass of searches keeps for each square must follow whatever
// a pass may change between two searches: ground laid or taken, the units'
// warming, base warmth, flooding, terrains written with or without
// setterrain, and the sites, suns and season that move the temperatures.
// (0, 0) starts at -20 and snowy, (5, 5) at 30 and bare.
TEST(Climate, SnowKeptAcrossSearchesFollowsWhatChanged) {
  const struct {
    const char *what;
    void (*change)();
    bool moves;  // some square's snow changes
  } cases[] = {
      {"nothing", [] {}, false},
      {"sand laid on snow", [] { setsqground(0, 0, GR_SAND); }, true},
      {"snow laid", [] { setsqground(5, 5, GR_SNOW); }, true},
      {"the units warmed a square", [] { squares[0][0].tempmod = 40; }, true},
      {"the units chilled a square", [] { squares[5][5].tempmod = -40; }, true},
      {"the units chilled a square and the ground followed",
       [] {
         squares[5][5].tempmod = -40;
         adjustforsnow(5, 5, 1, 1);
       },
       true},
      {"the base warmth raised", [] { squares[0][0].temp = 60; }, true},
      {"a square flooded", [] { squares[0][0].spec |= SQ_FLOODED; }, true},
      {"a lake written directly", [] { squares[0][0].terrain = TERR_LAKE; }, true},
      {"a never-cold terrain made", [] { setterrain(0, 0, OASIS); }, true},
      {"a never-cold terrain written directly", [] { squares[0][0].terrain = OASIS; }, true},
      {"a cold site laid", [] { setterrain(6, 5, FIMBULFORTRESS); }, true},
      {"a second sun laid", [] { putench(ENCH_SECONDSUN, -1, 0, 0); }, true},
      {"the season turned", [] { season = SEASON_WINTER; }, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sitesworld();
    season = SEASON_AUTUMN;
    ASSERT_EQ(issnowy(0, 0), 1);
    ASSERT_EQ(issnowy(5, 5), 0);
    holdsearchshifts();
    holdtempsites();
    const std::vector<int32_t> first = mainsnow();
    releasetempsites();
    c.change();
    holdtempsites();
    const std::vector<int32_t> held = mainsnow();
    releasetempsites();
    // Between the searches the answers are worked out anew.
    const std::vector<int32_t> between = mainsnow();
    releasesearchshifts();
    const std::vector<int32_t> looked = mainsnow();
    EXPECT_EQ(held, looked);
    EXPECT_EQ(between, looked);
    EXPECT_EQ(first != looked, c.moves);
  }
  season = 0;
}

namespace {

// Every square's temperature and snow on the main world.
std::vector<int32_t> maintempsandsnow() {
  std::vector<int32_t> t;
  for (int32_t x = 0; x < planes[PLANE_VELTMARK].w; x++)
    for (int32_t y = 0; y < planes[PLANE_VELTMARK].h; y++) {
      t.push_back(sqtemp(x, y));
      t.push_back(issnowy(x, y));
    }
  return t;
}

}  // namespace

// Generated worlds through a year of weather, with sites and second suns
// coming and going between the searches of each month's pass: the kept
// shifts must give every search the temperatures and snow of a square-by-
// square look.
TEST(Climate, ShiftsKeptAcrossSearchesMatchGeneratedWorldsMonthByMonth) {
  const int16_t changes[] = {FIMBULFORTRESS, IDYLL, TERR_PLAIN, TERR_FOREST};
  for (const uint32_t seed : {3u, 8u, 21u}) {
    SCOPED_TRACE(seed);
    makenewworld(40, 30, seed, SOC_AGRICULTURAL);
    season = SEASON_SUMMER;
    sealsbroken = 0;
    apocalypsemonths = 0;
    int32_t moved = 0;  // searches told other temperatures than the last
    int32_t sunx = -1, suny = -1;
    for (int32_t month = 0; month < 12; month++) {
      SCOPED_TRACE(month);
      season = static_cast<int16_t>(month / 3 % 4);
      holdsearchshifts();
      std::vector<int32_t> last;
      for (int32_t search = 0; search < 4; search++) {
        holdtempsites();
        const std::vector<int32_t> held = maintempsandsnow();
        releasetempsites();
        ASSERT_EQ(held, maintempsandsnow());
        moved += !last.empty() && held != last;
        last = held;
        const int32_t x = rnd(40), y = rnd(30);
        if (search == 1 && month % 4 == 1) {
          putench(ENCH_SECONDSUN, -1, x, y);
          sunx = x;
          suny = y;
        } else if (search == 1 && month % 4 == 3) {
          removeench(-1, ENCH_SECONDSUN, sunx, suny);
        } else {
          setterrain(x, y, changes[rnd(4)]);
        }
      }
      releasesearchshifts();
      tempchange();
    }
    EXPECT_GT(moved, 0);
  }
  season = 0;
  // The generated world's society and its sun are not left to later tests.
  mapsetup.society = SOC_RANDOM;
  setworldparams(SOC_RANDOM);
  makeworld({});
}
