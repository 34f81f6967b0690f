// Where the players' homes lie: the class's climate and coast wishes, the
// distance to other homes, the teams' sectors, and the searches for a home:
// the square a map fixes, near the team's location, inside the team's
// sector and free, each ending on maps where nothing will do.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "movement/pathfind.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "startworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// The two temperatures are written straight into the temp of single squares, and the three terrain
// numbers serve as a citadel terrain or as the terrain given to paint.
constexpr int16_t PORT = 79, VILLAGE = 18, FOREST = 2;
constexpr int32_t COLD = 0, HOT = 50;

using Startpos = startworld;

// A square on which a home may stand for a class with no special wishes.
bool landhome(int32_t x, int32_t y) {
  const int32_t t = squares[x][y].terrain;
  // Judges the square alone: terrain, sea and portal. How near another home lies is not part of
  // it, so tests that care about spacing ask nearesthomedist as well.
  return onmap(x, y) && !issea(x, y) && !terrainhas(t, TSPEC_WATER) && !terrainhas(t, TSPEC_NOSTART) &&
         squares[x][y].portal == 0;
}

// One coastal side is enough. The tests use it on the homes found for a class whose citadel
// terrain is PORT.
bool coasthome(int32_t x, int32_t y) {
  return coastwest(x, y) || coasteast(x, y) || coastnorth(x, y) || coastsouth(x, y);
}

// The sea fills columns 20 to 29 of a world 30 wide, so column 18, two squares from the water, is
// expected to count as coastal for a wish, while columns 3 to 5 are inland.
TEST_F(Startpos, ClassWishesForColdHotAndCoastalSquares) {
  startplanes({{30, 20, PLAIN}});
  paint(20, 0, 10, 20, SEA);  // a coast at column 20
  squares[3][3].temp = COLD;
  squares[4][3].temp = HOT;
  squares[18][3].temp = COLD;
  // Wishes combine by "and": one that is missed turns the answer to -1 even if the other is met,
  // as on the cold inland square for a class that is both cold and coastal. Wishes for cold and
  // for heat do not combine this way, since the hot one takes over.
  const struct {
    const char *what;
    std::initializer_list<std::pair<int32_t, int32_t>> fx;
    int32_t x, y;
    // 1 when the wishes are met, -1 when one is missed or the square is off the world, 0 when the
    // class has no wish that counts. A negative parameter, here -2 for the north, is not a wish
    // for the south.
    int32_t liked;
  } cases[] = {
      {"no wishes", {}, 3, 3, 0},
      {"a cold class on a cold square", {{CLASSFX_LIKESNORTH, 1}}, 3, 3, 1},
      {"a cold class on a warm square", {{CLASSFX_LIKESNORTH, 1}}, 5, 3, -1},
      {"a cold class off the world", {{CLASSFX_LIKESNORTH, 1}}, -4, 3, -1},
      {"a hot class on a cold square", {{CLASSFX_LIKESSOUTH, 1}}, 3, 3, -1},
      {"a hot class on a hot square", {{CLASSFX_LIKESSOUTH, 1}}, 4, 3, 1},
      {"a class that dislikes the north counts no wish", {{CLASSFX_LIKESNORTH, -2}}, 5, 3, 0},
      {"the hot wish replaces the cold one", {{CLASSFX_LIKESNORTH, 1}, {CLASSFX_LIKESSOUTH, 1}}, 4, 3, 1},
      {"a coastal class by the coast", {{CLASSFX_LIKESCOAST, 10}}, 18, 3, 1},
      {"a coastal class inland", {{CLASSFX_LIKESCOAST, 10}}, 5, 3, -1},
      {"cold and coastal, both met", {{CLASSFX_LIKESNORTH, 1}, {CLASSFX_LIKESCOAST, 1}}, 18, 3, 1},
      {"cold and coastal, a warm coast", {{CLASSFX_LIKESNORTH, 1}, {CLASSFX_LIKESCOAST, 1}}, 18, 5, -1},
      {"cold and coastal, a cold inland square", {{CLASSFX_LIKESNORTH, 1}, {CLASSFX_LIKESCOAST, 1}}, 3, 3, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The same class row is written again for each case, and the expected results hold only if
    // nothing of the wishes of the case before is left in it.
    startclass(TESTCLASS, 0, c.fx);
    joingame(0, TESTCLASS, 1);
    EXPECT_EQ(classlikessquare(0, c.x, c.y), c.liked);
  }
}

// The distance is columns plus rows, not the straight line: from 10,11 to 13,15 it is 3 + 4 = 7.
// The far cases sit on both sides of the limit: 900,119 is 890 + 108 = 998 away and still counts,
// 900,150 is 890 + 139 = 1029 away and does not.
TEST_F(Startpos, NearestHomeOfAnotherPlayer) {
  const struct {
    const char *what;
    int32_t p, homex, homey;
    // The state of the slot decides whether its home counts. Computer and human players do; empty,
    // defeated and special slots do not, even with a home only 3 + 3 = 6 squares away.
    int16_t ctrl;
    int32_t dist;
  } cases[] = {
      {"no other home", -1, 0, 0, CTRL_AI, NOHOMEDIST},
      {"a home 3 east and 4 south", 2, 13, 15, CTRL_AI, 7},
      {"a home 3 west and 4 north", 2, 7, 7, CTRL_AI, 7},
      {"a human's home counts too", 2, 13, 15, CTRL_HUMAN, 7},
      {"the slot's own home", 0, 10, 11, CTRL_AI, NOHOMEDIST},
      {"a slot out of the game", 2, 13, 14, CTRL_NONE, NOHOMEDIST},
      {"a defeated slot", 2, 13, 14, CTRL_DEAD, NOHOMEDIST},
      {"a special slot's home", PL_INDEPENDENTS, 13, 14, CTRL_SPECIAL, NOHOMEDIST},
      {"a home further than 999", 23, 900, 150, CTRL_AI, NOHOMEDIST},
      {"a home 998 away", 23, 900, 119, CTRL_AI, 998},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Homes are wiped before each case, since a home left from the case before could be the nearer
    // one and hide the result.
    homex.fill(-1);
    homey.fill(-1);
    if (c.p >= 0) {
      controller[c.p] = c.ctrl;
      homex[c.p] = static_cast<int16_t>(c.homex);
      homey[c.p] = static_cast<int16_t>(c.homey);
    }
    EXPECT_EQ(nearesthomedist(10, 11, 0), c.dist);
    // Takes the slot out of the game again, so that the next case has only its own slot beside the
    // asking one. The case without another home has slot -1 and must not index the array.
    if (c.p >= 0) controller[c.p] = CTRL_NONE;
  }
  // A home without a row does not count.
  controller[3] = CTRL_AI;
  // The row of slot 3 is still -1 from the last fill. Taken as a real home it would be 2 + 12 = 14
  // squares away, so the expected NOHOMEDIST shows that both coordinates have to be set.
  homex[3] = 12;
  EXPECT_EQ(nearesthomedist(10, 11, 0), NOHOMEDIST);
}

// With n teams the circle is cut into n sectors and n gaps of the same width, so a sector is 360 /
// (2 * n) degrees wide: 180 for one team, 90 for two, 60 for three, 45 for four. Players of one
// team share a sector, which is why three players on teams 3, 7 and 3 make two sectors.
TEST_F(Startpos, SectorsOfTheTeams) {
  const struct {
    const char *what;
    std::initializer_list<int32_t> teams;  // the team of slots 0, 1, 2 ...
    float size;
    // Only with two teams is the first angle fixed, at -45.1, which puts the first sector around
    // due east. For other numbers of teams the test can check no more than the range of the drawn
    // angle.
    float first;  // the first team's start angle, NAN when drawn
  } cases[] = {
      {"one team", {5, 5}, 180.0f, NAN},
      {"two teams face each other", {3, 7, 3}, 90.0f, -45.1f},
      {"three teams", {1, 2, 9}, 60.0f, NAN},
      {"four teams", {4, 3, 2, 1}, 45.0f, NAN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{30, 20, PLAIN}});
    int32_t p = 0;
    for (int32_t t : c.teams) joingame(p++, TESTCLASS, t);
    startang.ang[c.teams.begin()[0]] = 77.0f;  // a stale sector goes
    // With player -1 and no place for a result the call lays out the sectors for the teams now in
    // the game instead of placing a home. It therefore comes after the joins, and before any call
    // that places a player.
    westeast(-1, -1, nullptr, nullptr);
    EXPECT_EQ(startang.ready, 1);
    EXPECT_FLOAT_EQ(startang.size, c.size);
    // Sectors alternate with gaps as wide, in the order of the team numbers.
    float prev = NAN;
    for (int32_t t = 0; t < MAXTEAMS; t++) {
      if (!teamused(t)) {
        // A team without players must have its angle back at zero, so the loop runs over the whole
        // team table and not just over the teams of the case.
        EXPECT_EQ(startang.ang[t], 0.0f) << t;
        continue;
      }
      // NAN has two meanings here: in prev that no team in use has been met yet, in c.first that
      // the start angle is drawn and cannot be known in advance.
      if (std::isnan(prev) && !std::isnan(c.first)) {
        EXPECT_FLOAT_EQ(startang.ang[t], c.first);
      } else if (std::isnan(prev)) {
        EXPECT_GE(startang.ang[t], 0.0f);
        EXPECT_LT(startang.ang[t], 360.0f);
      } else {
        // Start angles are compared without wrapping at 360. Two teams begin at -45.1 and 134.9,
        // and a first angle of 350 with three teams leads to 470 and 590.
        EXPECT_NEAR(startang.ang[t] - prev, 2.0f * c.size, 0.001f) << t;
      }
      prev = startang.ang[t];
    }
  }
}

// Six players alternate between teams 1 and 2, so each sector has to hold three homes that keep
// their distance from one another.
TEST_F(Startpos, SectorHomesLieInTheirSectors) {
  startplanes({{80, 80, PLAIN}});
  startclass(TESTCLASS, 0);
  for (int32_t p = 0; p < 6; p++) joingame(p, TESTCLASS, 1 + p % 2);
  westeast(-1, -1, nullptr, nullptr);
  for (int32_t p = 0; p < 6; p++) {
    SCOPED_TRACE(p);
    int32_t x = -1, y = -1;
    westeast(p, TESTCLASS, &x, &y);
    ASSERT_TRUE(landhome(x, y));
    // Homes found earlier in the loop are stored at its end, so this compares each new home with
    // the ones before it. The slot's own entry is left out by nearesthomedist.
    EXPECT_GE(nearesthomedist(x, y, p), WESTEAST_DIST);
    // The angle from the centre lies in the team's sector, give or take the
    // squares it is rounded to.
    const int32_t team = playertab[p].team;
    // The angle follows the map's rows, which the test measures from the centre at 40,40. The
    // result of atan2 lies between -180 and 180 degrees, while a sector can reach beyond that.
    double a = std::atan2(y - 40.0, x - 40.0) * 180.0 / 3.14159265358979;
    // Team 2's sector runs from 134.9 to 224.9. A home at 200 degrees comes out of atan2 as -160
    // and is brought back into range by a full turn. The margin of 10 is wider than the tolerance
    // below, so a home just short of the sector's start is not turned by mistake.
    if (a < startang.ang[team] - 10.0) a += 360.0;
    // Rounding to whole squares shifts the angle most close to the centre: at the smallest radius
    // of 16, one square sideways is about 3.6 degrees, which the 6 degrees cover.
    EXPECT_GE(a, startang.ang[team] - 6.0);
    EXPECT_LE(a, startang.ang[team] + startang.size + 6.0);
    // Between a fifth and half the mean side from the centre.
    const double r = std::hypot(x - 40.0, y - 40.0);
    // For a side of 80 the radius lies between 16 and 40, widened by 1.5 squares at both ends for
    // the rounding to whole squares.
    EXPECT_GE(r, 0.2 * 80 - 1.5);
    EXPECT_LE(r, 0.5 * 80 + 1.5);
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
  EXPECT_GT(homex[0], 40);  // team 1 starts east, team 2 west
  EXPECT_LT(homex[1], 40);
}

TEST_F(Startpos, SectorHomesAvoidSquaresTheClassDislikes) {
  // A cold class in a warm world with one cold strip inside its sector.
  startplanes({{80, 80, PLAIN}});
  // The strip lies 20 to 29 columns east of the centre and at most 10 rows off it, inside both the
  // eastern sector and the allowed radius of 16 to 40, so a sector search can reach it.
  for (int32_t y = 30; y < 50; y++)
    for (int32_t x = 60; x < 70; x++) squares[x][y].temp = COLD;
  startclass(TESTCLASS, 0, {{CLASSFX_LIKESNORTH, 1}});
  joingame(0, TESTCLASS, 1);
  // The second player is never placed. His team makes it two teams, which fixes team 1's sector in
  // the east; with one team the sector would be drawn and might miss the cold strip.
  joingame(1, TESTCLASS, 2);
  westeast(-1, -1, nullptr, nullptr);
  int32_t x = -1, y = -1;
  westeast(0, TESTCLASS, &x, &y);
  EXPECT_EQ(squares[x][y].temp, COLD) << x << "," << y;
}

TEST_F(Startpos, FreeHomesKeepTwelveApartAndReachTheMiddle) {
  // Land west of a channel with the middle on it, and an island east of it.
  startplanes({{40, 30, PLAIN}});
  paint(0, 0, 40, 1, SEA);
  paint(0, 29, 40, 1, SEA);
  // The channel takes columns 24 to 26. The middle of the world, 20,15, lies west of it, so land
  // from column 27 on is good ground for a home but cut off from the middle.
  paint(24, 0, 3, 30, SEA);
  startclass(TESTCLASS, 0);
  for (int32_t p = 0; p < 3; p++) {
    SCOPED_TRACE(p);
    joingame(p, TESTCLASS, 1 + p);
    int32_t x = -1, y = -1;
    // Calls the free search directly, so neither the set-up flags nor a fixed start can choose
    // another way to a home.
    randomstartloc(p, TESTCLASS, x, y);
    EXPECT_TRUE(landhome(x, y)) << x << "," << y;
    EXPECT_LT(x, 24) << "a home on the island cannot reach the middle";
    EXPECT_GE(nearesthomedist(x, y, p), RANDSTART_DIST);
    // Stored so that the next player's search has this home to keep away from; the search itself
    // hands back only the coordinates.
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
}

TEST_F(Startpos, FreeSearchRelaxesItsDistance) {
  // Nothing on a 12 x 12 world lies 12 from its centre.
  startplanes({{12, 12, PLAIN}});
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 2);
  // Player 0's home is set by hand on the centre, which leaves player 1's search a known set of
  // distances.
  homex[0] = homey[0] = 6;
  // The search reports each distance it gives up on to the standard output only at this debug
  // level, so the level is raised before the capture and lowered after it.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  int32_t x = -1, y = -1;
  randomstartloc(1, TESTCLASS, x, y);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_TRUE(landhome(x, y));
  // The search starts by asking for 12 squares and lowers the demand by one each time its attempts
  // are used up. The counts in brackets belong to the round that failed: all 2000 attempts were
  // turned down before any way was looked for.
  EXPECT_NE(linewith(out, "no start loc found for 1 41 at dist 12 (cit 2000/2000, way 0/0)"), "") << out;
  EXPECT_NE(linewith(out, "no start loc found for 1 41 at dist 11"), "");
  EXPECT_EQ(linewith(out, "at dist 10"), "") << "a corner lies 10 away";
  // Ten is what is left for the outermost squares, such as 11,11, which is 5 columns and 5 rows
  // from 6,6. Exactly 10 also shows that the search did not relax further than it had to.
  EXPECT_EQ(nearesthomedist(x, y, 1), 10);
}

// A class whose citadel terrain is PORT must get a home by the sea from the free search and from
// the sector search alike. The class row is written once and serves both worlds.
TEST_F(Startpos, CoastalCitadelsStandOnTheCoast) {
  startplanes({{40, 30, PLAIN}});
  paint(0, 0, 12, 30, SEA);
  startclass(TESTCLASS, PORT);
  for (int32_t p = 0; p < 2; p++) {
    SCOPED_TRACE(p);
    joingame(p, TESTCLASS, 1 + p);
    int32_t x = -1, y = -1;
    randomstartloc(p, TESTCLASS, x, y);
    EXPECT_TRUE(coasthome(x, y)) << x << "," << y;
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
  // Sector homes too: the first of two teams starts east, where the sea is.
  startplanes({{40, 30, PLAIN}});
  // The mean side is 35, so sector homes lie about 7 to 17.5 squares from the centre. The new
  // coast, 10 columns east of it, falls within that range.
  paint(30, 0, 10, 30, SEA);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 2);
  westeast(-1, -1, nullptr, nullptr);
  int32_t x = -1, y = -1;
  westeast(0, TESTCLASS, &x, &y);
  EXPECT_TRUE(coasthome(x, y)) << x << "," << y;
}

// The plain reaches the edges of the world, and an edge is no coast. Both searches must therefore
// insist on a coast while the distance is large and drop that demand at 3, so that they end with a
// home on plain land.
TEST_F(Startpos, CoastalCitadelsWithoutACoastTakeLandFromDistanceThree) {
  startplanes({{30, 30, PLAIN}});
  startclass(TESTCLASS, PORT);
  joingame(0, TESTCLASS, 1);
  debuglevel = 1;
  const struct {
    const char *what;
    bool sectors;
    // The line for the last distance that still fails. A line for distance 4 and none for 3 places
    // the change exactly between them. The free search's count of 0/0 says that no square got as
    // far as the distance check.
    const char *lastdrop;
  } cases[] = {
      {"the free search", false, "no start loc found for 0 41 at dist 4 (cit 0/0"},
      {"the sector search", true, "westeast: no start loc found for 0 41 at dist 4,"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    int32_t x = -1, y = -1;
    // The sector search needs its sectors laid out first, the free search does not. Neither result
    // is stored as a home, so the second case starts from the same world as the first.
    if (c.sectors) {
      westeast(-1, -1, nullptr, nullptr);
      westeast(0, TESTCLASS, &x, &y);
    } else {
      randomstartloc(0, TESTCLASS, x, y);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(landhome(x, y)) << x << "," << y;
    EXPECT_NE(linewith(out, c.lastdrop), "") << out;
    EXPECT_EQ(linewith(out, "at dist 3"), "");
  }
  debuglevel = 0;
}

// With sea everywhere the demand for land can never be met. The searches must still come to an
// end, warn on the error output and hand back coordinates the caller can use as an index.
TEST_F(Startpos, SearchesEndOnAWorldWithoutLand) {
  startplanes({{30, 20, SEA}});
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  const struct {
    const char *what;
    int32_t flags;
    const char *warning;
  } cases[] = {
      {"the free search", 0, "*** No start loc found for 0 41 (cit 0/0, way 0/0)"},
      {"the sector search", SETUP_WESTEAST, "*** westeast: No start loc found for 0 41 (cit 0/0, way 0/0)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Here the flags choose the search inside randomcitadel: none leads to the free search,
    // SETUP_WESTEAST to the sectors. Laying out sectors in both cases does not change that choice.
    mapsetup.setupflags = static_cast<int16_t>(c.flags);
    westeast(-1, -1, nullptr, nullptr);
    testing::internal::CaptureStderr();
    int32_t x = -1, y = -1;
    randomcitadel(0, TESTCLASS, x, y);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(linewith(err, c.warning), "") << err;
    // The last square drawn, on the main world.
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 30);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, 20);
  }
}

TEST_F(Startpos, SearchesGiveUpAtDistanceOneAfterTheirAttempts) {
  // The one square of land holds another home, so every attempt fails on
  // the distance, down to 1.
  const struct {
    const char *what;
    int16_t flags;
    // The only land, and also player 1's home. A sector home lies at least a fifth of the mean
    // side from the centre, 1 square here, so the sector case has its land at 3,3 and not in the
    // middle at 2,2.
    int32_t lx, ly;
    const char *warning;
  } cases[] = {
      {"the free search", 0, 2, 2, "*** No start loc found for 0 41 (cit 5000/5000, way 0/0)"},
      {"the sector search", SETUP_WESTEAST, 3, 3, "*** westeast: No start loc found for 0 41 (cit 1001/1001, way 0/0)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{5, 5, SEA}});
    paint(c.lx, c.ly, 1, 1, PLAIN);
    startclass(TESTCLASS, 0);
    joingame(0, TESTCLASS, 1);
    joingame(1, TESTCLASS, 2);
    homex[1] = static_cast<int16_t>(c.lx);
    homey[1] = static_cast<int16_t>(c.ly);
    mapsetup.setupflags = c.flags;
    westeast(-1, -1, nullptr, nullptr);
    testing::internal::CaptureStderr();
    int32_t x = -1, y = -1;
    randomcitadel(0, TESTCLASS, x, y);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(linewith(err, c.warning), "") << err;
    // The square handed back after the warning is the occupied one: its distance to the other home
    // is 0, which fails even the last demand of 1. A result from randomcitadel is thus no proof
    // that the square is free.
    EXPECT_EQ(x, c.lx);
    EXPECT_EQ(y, c.ly);
  }
}

TEST_F(Startpos, WhichGeneratorEachSearchDrawsFrom) {
  // The free and the sector searches draw from the system generator, the
  // search near a team's location from the game generator: a home moves
  // with the seed of its own generator only. Ways are found without the
  // draws that choose between equal ways, which are the way search's own.
  const int32_t sure = waysure;
  // The setting is global and outlives the test, which is why its old value is kept and put back
  // at the end.
  waysure = 1;
  const struct {
    const char *what;
    int16_t flags;
    bool gamegenerator;
  } cases[] = {
      {"the free search", 0, false},
      {"the sector search", SETUP_WESTEAST, false},
      {"the search near the team", SETUP_CLUSTERSTART, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t homes[3][2];
    // The second run differs from the first only in the game seed, the third only in the system
    // seed, so a home that moves points to the one generator that was changed.
    const uint32_t seeds[3][2] = {{11, 11}, {12, 11}, {11, 12}};  // game, system
    for (int32_t run = 0; run < 3; run++) {
      startplanes({{60, 40, PLAIN}});
      startclass(TESTCLASS, 0);
      joingame(0, TESTCLASS, 1);
      // Team 1 needs two members. A lone member is put on the team's location itself, and then no
      // seed could move the home.
      joingame(1, TESTCLASS, 1);
      joingame(2, TESTCLASS, 2);
      mapsetup.setupflags = c.flags;
      // The middle and the team locations are set by hand, because teamclusterstart, which would
      // choose them, is not run here.
      teammidx = 30;
      teammidy = 20;
      teampos[1] = {20, 20};
      teampos[2] = {40, 20};
      westeast(-1, -1, nullptr, nullptr);
      // Seeding comes last before the search, so that draws made while setting up the world cannot
      // shift the numbers the search gets.
      seedrnd(seeds[run][0]);
      srand(seeds[run][1]);
      const randstate before = rndstate();
      randomcitadel(0, TESTCLASS, homes[run][0], homes[run][1]);
      // Counts the draws on the game generator directly, so its use shows even in a run where the
      // home happens to stay in place.
      EXPECT_EQ(drawssince(before) > 0, c.gamegenerator) << run;
    }
    const bool gamemoves = homes[1][0] != homes[0][0] || homes[1][1] != homes[0][1];
    const bool systemmoves = homes[2][0] != homes[0][0] || homes[2][1] != homes[0][1];
    EXPECT_EQ(gamemoves, c.gamegenerator);
    EXPECT_EQ(systemmoves, !c.gamegenerator);
  }
  waysure = sure;
}

// The order of choice is a start fixed by the map, then a home already chosen, then a search. A
// fixed start is taken as it stands, even at sea, but one off the world is reported and the player
// is searched a home like the others.
TEST_F(Startpos, HomesTheMapFixesOrThatAreKept) {
  startplanes({{30, 20, PLAIN}});
  paint(5, 6, 1, 1, SEA);
  startclass(TESTCLASS, 0);
  for (int32_t p = 0; p < 3; p++) joingame(p, TESTCLASS, 1 + p);
  const struct {
    const char *what;
    int32_t p;
    // The pair -1, -1 means that the map fixes nothing for the player. It is passed over in
    // silence, unlike 3, -5, where one coordinate is set and a warning is due.
    fixedsquare fixed;
    int16_t homex, homey;
    int32_t x, y;  // -1: searched
    const char *warning;
  } cases[] = {
      {"a fixed start, even at sea", 1, {5, 6}, -1, -1, 5, 6, nullptr},
      {"a fixed start on the last square", 1, {29, 19}, -1, -1, 29, 19, nullptr},
      {"a fixed start east of the world", 2, {30, 6}, -1, -1, -1, -1, "*** fixed start of player 2 at 30,6 lies off"},
      {"a fixed start south of the world", 2, {3, 20}, -1, -1, -1, -1, "*** fixed start of player 2 at 3,20 lies off"},
      {"a fixed start with a negative row", 0, {3, -5}, -1, -1, -1, -1, "*** fixed start of player 0 at 3,-5 lies off"},
      {"a home already chosen", 0, {-1, -1}, 7, 8, 7, 8, nullptr},
      {"a home in column 0 is no home", 0, {-1, -1}, 0, 8, -1, -1, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the fixed start of the case before, which would otherwise still hold for its player.
    clearmapsetup();
    homex.fill(-1);
    homey.fill(-1);
    mapsetup.fixedstart[c.p] = c.fixed;
    homex[c.p] = c.homex;
    homey[c.p] = c.homey;
    testing::internal::CaptureStderr();
    int32_t x = -1, y = -1;
    randomcitadel(c.p, TESTCLASS, x, y);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.x >= 0) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    } else {
      EXPECT_TRUE(landhome(x, y)) << x << "," << y;
    }
    // A case without a warning must leave the error output quite empty, so a home in column 0 is
    // replaced by a search without a word.
    if (c.warning) EXPECT_NE(linewith(err, c.warning), "") << err;
    else EXPECT_EQ(err, "");
  }
}

TEST_F(Startpos, HomesNearTheTeamsLocation) {
  startplanes({{30, 20, PLAIN}});
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 1);
  joingame(2, TESTCLASS, 2);
  teammidx = 15;
  teammidy = 10;
  teampos[1] = {8, 8};
  teampos[2] = {22, 12};
  mapsetup.setupflags = SETUP_CLUSTERSTART;
  // A lone member starts on the location itself, team mates around it.
  const struct {
    // The spread is how many columns and rows the home may lie from the team's location: 0 for the
    // lone player of team 2, 2 for the two members of team 1, who cannot both stand on 8,8.
    int32_t p, tx, ty, spread;
  } members[] = {{2, 22, 12, 0}, {0, 8, 8, 2}, {1, 8, 8, 2}};
  for (const auto &m : members) {
    SCOPED_TRACE(m.p);
    int32_t x = -1, y = -1;
    randomcitadel(m.p, TESTCLASS, x, y);
    EXPECT_LE(std::abs(x - m.tx), m.spread);
    EXPECT_LE(std::abs(y - m.ty), m.spread);
    // More than 1 in columns plus rows rules out the same square and the four direct neighbours; a
    // diagonal neighbour, at 1 + 1 = 2, is allowed.
    EXPECT_GT(nearesthomedist(x, y, m.p), 1);
    homex[m.p] = static_cast<int16_t>(x);
    homey[m.p] = static_cast<int16_t>(y);
  }
}

// The team's location is spoiled in one way per case, and the log must give the matching negative
// grade for it. The search then has to move on to a square at most 2 columns and rows away that
// will do.
TEST_F(Startpos, GradesOfSquaresNearTheTeamsLocation) {
  const struct {
    const char *what;
    int16_t hometerr;
    int32_t treq;
    // Changes the world after it is built. The coastal case puts the sea at column 12, two squares
    // from the location: too far for a coastal citadel, although that distance meets a coastal
    // wish in the test of the class wishes.
    void (*shape)();
    int32_t grade;  // of the location itself, 0 when it will do
  } cases[] = {
      {"dry land", 0, 0, [] {}, 0},
      {"at sea", 0, 0, [] { paint(10, 10, 1, 1, SEA); }, -2},
      {"a coastal citadel inland", PORT, 0, [] { paint(12, 0, 18, 20, SEA); }, -1},
      {"a village, where nobody starts", 0, 0, [] { paint(10, 10, 1, 1, VILLAGE); }, -3},
      {"an earlier start site", 0, 0, [] { squares[10][10].spec |= SQ_STARTAREA; }, -3},
      {"a portal", 0, 0, [] { squares[10][10].portal = 9; }, -3},
      {"the class's terrain missing", 0, FOREST, [] { paint(3, 3, 20, 14, FOREST); paint(10, 10, 1, 1, PLAIN); }, -9},
      {"another home beside it", 0, 0, [] { homex[5] = 11, homey[5] = 10; }, -6},
      {"no way to the middle",
       0,
       0,
       [] {
         paint(9, 9, 3, 3, SEA);
         paint(10, 10, 1, 1, PLAIN);
       },
       -8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{30, 20, PLAIN}});
    startclass(TESTCLASS, c.hometerr, {{CLASSFX_HOMETREQ, c.treq}});
    joingame(0, TESTCLASS, 1);
    // Slot 5 has to be in the game for the case with a home beside the location, since homes of
    // empty slots do not count. In the other cases it has no home and so no effect.
    joingame(5, TESTCLASS, 2);
    // Must come after startplanes, which builds a new world and clears the homes, and would undo
    // the change.
    c.shape();
    // The middle lies on land west of the location. The ring of sea in the last case cuts 10,10
    // off from it, while squares outside the ring keep their way.
    teammidx = 5;
    teammidy = 10;
    teampos[1] = {10, 10};
    debuglevel = 1;
    testing::internal::CaptureStdout();
    int32_t x = -1, y = -1;
    EXPECT_EQ(citposteam(0, TESTCLASS, x, y), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    // The location itself is the first square tried, so the first graded line in the log is the
    // one about it.
    const std::string graded = linewith(out, "citposteam: ok ");
    if (c.grade == 0) {
      EXPECT_EQ(graded, "");
      EXPECT_EQ(x, 10);
      EXPECT_EQ(y, 10);
    } else {
      EXPECT_EQ(graded, "citposteam: ok " + std::to_string(c.grade) + " at " + sqname(10, 10)) << out;
      EXPECT_NE(linewith(out, "citposteam: no start loc found at dist 0"), "");
      EXPECT_FALSE(x == 10 && y == 10);
      EXPECT_LE(std::abs(x - 10), 2);
      EXPECT_LE(std::abs(y - 10), 2);
    }
  }
}

// Player 0's failure must do two things: give him a home by another search within the same call,
// and turn the cluster start off for those who follow.
TEST_F(Startpos, ClusterStartGivesWayWhenNoHomeLiesNearTheTeam) {
  // A team located far out at sea: nothing within a radius of 99 will do.
  startplanes({{200, 20, SEA}});
  paint(1, 1, 60, 18, PLAIN);
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 2);
  teammidx = 30;
  teammidy = 10;
  teampos[1] = {150, 10};
  teampos[2] = {20, 10};
  mapsetup.setupflags = SETUP_CLUSTERSTART;
  debuglevel = 1;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (int32_t p = 0; p < 2; p++) {
    int32_t x = -1, y = -1;
    randomcitadel(p, TESTCLASS, x, y);
    EXPECT_TRUE(landhome(x, y)) << p << ": " << x << "," << y;
    homex[p] = static_cast<int16_t>(x);
    homey[p] = static_cast<int16_t>(y);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  debuglevel = 0;
  EXPECT_NE(linewith(err, "*** No start loc found for 0 41 (pos Sea[150,10])"), "") << err;
  EXPECT_NE(linewith(err, "*** Cluster start off for this world: no home found near the location of team 1 for "
                          "player 0"),
            "");
  // The switch holds for the whole world and not just for team 1: player 1 skips the search near
  // his team, although his team's location at 20,10 is on good land.
  EXPECT_EQ(teamclusteroff, 1);
  // The next player is placed as without the cluster start.
  EXPECT_EQ(linewith(out, "citposteam: p1"), "");
  EXPECT_NE(linewith(out, "citposteam: no start loc found at dist 99 (pos Sea[150,10])"), "");
}

}  // namespace
