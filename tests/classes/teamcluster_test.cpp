// The team cluster start: the scoring of a set of team locations, the middle
// square, the search for the best set, and the worlds on which the cluster
// start gives way to the other searches.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "classes/initplayer.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "classes/startpos.h"
#include "classes/teamcluster.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "startworld.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

// HOT is also the limit for a hot wish: a square at HOT - 1 is scored as if the wish were not met.
constexpr int32_t COLD = 0, HOT = 50;

using Teamcluster = startworld;

// Team t of the game at (x, y) with one player of the class.
void placeteam(int32_t p, int32_t t, int16_t x, int16_t y, int32_t cl = TESTCLASS) {
  // Team number and location are written directly, so teamloc can be tried on chosen squares
  // without running the search for them.
  joingame(p, cl, t);
  teaminuse[t] = 1;
  teampos[t] = {x, y};
}

// Needed between cases: a team still marked as in use would be scored too, and the case with one
// team alone would find a distance.
void clearteams() {
  for (int32_t t = 0; t < MAXTEAMS; t++) {
    teaminuse[t] = 0;
    teampos[t] = {-1, -1};
  }
}

// The score is 10000 for each whole square between the closest teams, plus 1000, plus 5000 times
// the parameter of each wish that is met. For 3,3 and 13,14 the squared distance is 100 + 121 =
// 221, the root rounds down to 14, and a cold wish of 2 adds 10000: 140000 + 1000 + 10000 =
// 151000. A dislike of -2 takes the same amount away and gives 131000.
TEST_F(Teamcluster, ScoresOfTeamLocations) {
  const struct {
    const char *what;
    std::initializer_list<std::pair<int32_t, int32_t>> fx;  // the class of team 1's player
    teamsquare team1, team2;                                // team 2 absent at x -1
    // The score to beat. In the last case the teams are 16 apart, which makes 161000 and no gain
    // over the best, so that score comes back although team 2 has no way to the middle. Only a set
    // that would win is tested for its ways.
    int32_t best;
    int32_t score, mindist;
  } cases[] = {
      {"three squares east and four south", {}, {10, 10}, {13, 14}, TEAMLOC_NOSCORE, 51000, 25},
      {"a distance rounded down", {}, {10, 10}, {12, 12}, TEAMLOC_NOSCORE, 21000, 8},
      {"one team alone", {}, {10, 10}, {-1, -1}, TEAMLOC_NOSCORE, 9991000, TEAMLOC_NODIST},
      {"two teams on one square", {}, {10, 10}, {10, 10}, TEAMLOC_NOSCORE, 1000, 0},
      {"a cold wish met", {{CLASSFX_LIKESNORTH, 2}}, {3, 3}, {13, 14}, TEAMLOC_NOSCORE, 151000, 221},
      {"a cold wish on warm land", {{CLASSFX_LIKESNORTH, 2}}, {3, 4}, {13, 14}, TEAMLOC_NOSCORE, 141000, 200},
      {"a cold dislike met", {{CLASSFX_LIKESNORTH, -2}}, {3, 3}, {13, 14}, TEAMLOC_NOSCORE, 131000, 221},
      {"a hot wish met", {{CLASSFX_LIKESSOUTH, 1}}, {4, 3}, {13, 14}, TEAMLOC_NOSCORE, 146000, 202},
      {"a hot wish at 49", {{CLASSFX_LIKESSOUTH, 1}}, {5, 3}, {13, 14}, TEAMLOC_NOSCORE, 131000, 185},
      {"a coastal wish met", {{CLASSFX_LIKESCOAST, 10}}, {18, 10}, {10, 10}, TEAMLOC_NOSCORE, 131000, 64},
      {"all wishes met", {{CLASSFX_LIKESNORTH, 1}, {CLASSFX_LIKESCOAST, 1}}, {18, 3}, {10, 10}, TEAMLOC_NOSCORE,
       111000, 113},
      {"a team cut off from the middle", {}, {10, 10}, {26, 10}, TEAMLOC_NOSCORE, 0, -7},
      {"cut off, but no better than the best", {}, {10, 10}, {26, 10}, 161000, 161000, 256},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{30, 20, PLAIN}});
    paint(20, 0, 4, 20, SEA);  // the coast of the land at column 20; an island east of it
    squares[3][3].temp = COLD;
    squares[4][3].temp = HOT;
    squares[5][3].temp = HOT - 1;
    squares[18][3].temp = COLD;
    clearteams();
    startclass(TESTCLASS, 0, c.fx);
    // Team 2's class has no wishes, so what is added to the score comes from team 1 alone.
    startclass(TESTCLASS + 1, 0);
    placeteam(0, 1, c.team1.x, c.team1.y);
    if (c.team2.x >= 0) placeteam(1, 2, c.team2.x, c.team2.y, TESTCLASS + 1);
    // An impossible distance that shows whether teamloc wrote one. When a team is cut off the
    // score is 0 and this value stays.
    int32_t mindist = -7;
    EXPECT_EQ(teamloc(c.best, 8, 10, &mindist), c.score);
    EXPECT_EQ(mindist, c.mindist);
  }
}

TEST_F(Teamcluster, TeamsStartApartAndWithinReachOfTheMiddle) {
  // Land in the west with a sea of islands east of it.
  startplanes({{50, 30, PLAIN}});
  paint(30, 0, 20, 30, SEA);
  paint(40, 5, 6, 6, PLAIN);
  startclass(TESTCLASS, 0);
  for (int32_t p = 0; p < 3; p++) joingame(p, TESTCLASS, 1 + p);
  ASSERT_EQ(teamclusterstart(), 0);
  EXPECT_EQ(teamclusteroff, 0);
  // The centre of a 50 x 30 world, 25,15, is land here and is kept as the middle. The sea begins
  // five columns further east.
  EXPECT_EQ(teammidx, 25);
  EXPECT_EQ(teammidy, 15);
  for (int32_t t = 1; t <= 3; t++) {
    SCOPED_TRACE(t);
    EXPECT_EQ(teaminuse[t], 1);
    EXPECT_LT(teampos[t].x, 30) << "the islands are out of reach";
    EXPECT_EQ(squares[teampos[t].x][teampos[t].y].terrain, PLAIN);
  }
  // Far apart: three teams on 30 x 30 squares of land.
  int32_t mindist = 0;
  // Scores the chosen set once more against an empty best. A result above 0 means that every team
  // has a way to the middle, since a set that is cut off scores 0.
  EXPECT_GT(teamloc(TEAMLOC_NOSCORE, teammidx, teammidy, &mindist), 0);
  // The distance is squared, so this asks for 15 squares between the closest two teams.
  EXPECT_GE(mindist, 15 * 15);
}

TEST_F(Teamcluster, AMiddleAtSeaMovesToLand) {
  startplanes({{40, 30, PLAIN}});
  // The lake covers columns 14 to 25 and rows 10 to 19, and with them the centre at 20,15, so
  // another middle has to be found on land.
  paint(14, 10, 12, 10, SEA);
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 2);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(teamclusterstart(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(squares[teammidx][teammidy].terrain, PLAIN);
  EXPECT_NE(linewith(out, std::string("teamloc: mid changed to ") + sqname(teammidx, teammidy)), "") << out;
  EXPECT_NE(linewith(out, "teamloc: setup (2 teams)"), "");
}

// Both players belong to team 4, so there is no second team to measure against or to trade places
// with. The distance stays at 999999, whose root rounds down to 999, and that gives 9990000 +
// 1000.
TEST_F(Teamcluster, OneTeamIsPlacedAndNeverSwapped) {
  startplanes({{30, 20, PLAIN}});
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 4);
  joingame(1, TESTCLASS, 4);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(teamclusterstart(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(linewith(out, "teamloc: setup (1 teams)"), "");
  EXPECT_NE(linewith(out, "teamloc:  [0]  score 9991000, mindist 999999"), "") << out;
  EXPECT_EQ(linewith(out, "(swaps"), "");
  // One line for the one team. The words are matched with their case and spacing, so the line
  // about trimming, with two spaces and a capital, is not counted.
  EXPECT_EQ(lineswith(out, "teamloc: t"), 1);
  EXPECT_GE(teampos[4].x, 2);
  EXPECT_GE(teampos[4].y, 2);
}

TEST_F(Teamcluster, SwapsAreKeptOnlyWhenStrictlyBetter) {
  // Alike classes: trading places never changes the score.
  startplanes({{30, 20, PLAIN}});
  startclass(TESTCLASS, 0);
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS, 2);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(teamclusterstart(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(linewith(out, "(swaps"), "");

  // A cold class and a hot one get the cold and the hot land.
  startplanes({{30, 20, PLAIN}});
  for (int32_t x = 0; x < 15; x++)
    for (int32_t y = 0; y < 20; y++) squares[x][y].temp = HOT;
  for (int32_t x = 15; x < 30; x++)
    for (int32_t y = 0; y < 20; y++) squares[x][y].temp = COLD;
  // Opposite wishes make a trade worth points: a team on the wrong half gains 10000 by moving,
  // 5000 for each point of its parameter of 2.
  startclass(TESTCLASS, 0, {{CLASSFX_LIKESNORTH, 2}});
  startclass(TESTCLASS + 1, 0, {{CLASSFX_LIKESSOUTH, 2}});
  joingame(0, TESTCLASS, 1);
  joingame(1, TESTCLASS + 1, 2);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(teamclusterstart(), 0);
  out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_GE(teampos[1].x, 15);
  EXPECT_LT(teampos[2].x, 15);
  // Every swap that was kept raised the score.
  int32_t last = TEAMLOC_NOSCORE;
  // Steps through the log from one "score " to the next. The 6 skips the word and its space, and
  // atoi stops at the comma after the number.
  for (size_t at = out.find("score "); at != std::string::npos; at = out.find("score ", at + 1)) {
    const int32_t s = std::atoi(out.c_str() + at + 6);
    EXPECT_GT(s, last);
    last = s;
  }
}

// The log of the coarse sampling: from the set-up line to the trimming.
std::string coarselog(uint32_t gameseed, uint32_t systemseed) {
  // World, class and players are built anew on each call, so two logs can differ only through the
  // seeds.
  startplanes({{40, 30, PLAIN}});
  startclass(TESTCLASS, 0);
  for (int32_t p = 0; p < 4; p++) joingame(p, TESTCLASS, 1 + p);
  seedrnd(gameseed);
  srand(systemseed);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  // EXPECT and not ASSERT, because a fatal check returns without a value and this function has to
  // return a string.
  EXPECT_EQ(teamclusterstart(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  const size_t from = out.find("teamloc: setup"), to = out.find("teamloc:  Trim locations");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  // Leaves out what follows the coarse sampling, so later steps cannot make two logs differ.
  return out.substr(from, to - from);
}

TEST_F(Teamcluster, CoarseLocationsComeFromTheSystemGenerator) {
  // The centre is land, so the middle draws nothing; the coarse sampling
  // draws from the system generator alone.
  const std::string base = coarselog(5, 5);
  // Makes sure that the log holds several scores, as two logs without any would be equal for no
  // good reason.
  EXPECT_GT(lineswith(base, "score"), 1);
  EXPECT_EQ(coarselog(6, 5), base);
  EXPECT_NE(coarselog(5, 6), base);
}

TEST_F(Teamcluster, WorldsWithoutRoomTurnTheClusterStartOff) {
  const struct {
    const char *what;
    int32_t w, h;
    void (*shape)();
    const char *why;
  } cases[] = {
      {"three columns", 3, 20, [] {}, "the main world is narrower than 4 columns"},
      {"three rows", 20, 3, [] {}, "the main world is lower than 4 rows"},
      {"islands of nine squares",
       30,
       20,
       [] {
         paint(0, 0, 30, 20, SEA);
         // Islands of 3 x 3 squares, 5 apart, have two squares of sea between them and do not
         // join, so each stays at 9 squares, well below the 50 that are asked for.
         for (int32_t x = 2; x < 28; x += 5)
           for (int32_t y = 2; y < 18; y += 5) paint(x, y, 3, 3, PLAIN);
       },
       "no land mass of 50 squares near the middle of the main world"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{c.w, c.h, PLAIN}});
    c.shape();
    startclass(TESTCLASS, 0);
    joingame(0, TESTCLASS, 1);
    joingame(1, TESTCLASS, 2);
    // The case before leaves the switch at 1, and the check below could then pass on that old
    // value.
    teamclusteroff = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(teamclusterstart(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(teamclusteroff, 1);
    EXPECT_NE(linewith(err, std::string("*** Cluster start off for this world: ") + c.why), "") << err;
  }
}

TEST_F(Teamcluster, PlayersOfAWorldWithoutClusterStartStartAsWithoutIt) {
  // Too narrow for the cluster start: the players start by the free search,
  // or in their sectors when the set-up asks for them.
  const struct {
    const char *what;
    int16_t flags;
  } cases[] = {
      {"the free search", SETUP_CLUSTERSTART},
      {"the sector search", SETUP_CLUSTERSTART | SETUP_WESTEAST},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    startplanes({{3, 30, PLAIN}});
    startclass(TESTCLASS, 0);
    joingame(0, TESTCLASS, 1);
    joingame(1, TESTCLASS, 2);
    mapsetup.setupflags = c.flags;
    testing::internal::CaptureStderr();
    ASSERT_EQ(teamclusterstart(), -1);
    // Ends the capture and drops the warning, which the test above already checks.
    testing::internal::GetCapturedStderr();
    // The sectors are laid out after the cluster start has failed and before a player is placed,
    // as the second case needs them.
    westeast(-1, -1, nullptr, nullptr);
    debuglevel = 1;
    testing::internal::CaptureStdout();
    for (int32_t p = 0; p < 2; p++) {
      int32_t x = -1, y = -1;
      randomcitadel(p, TESTCLASS, x, y);
      EXPECT_EQ(squares[x][y].terrain, PLAIN);
      homex[p] = static_cast<int16_t>(x);
      homey[p] = static_cast<int16_t>(y);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    // SETUP_CLUSTERSTART is still set in the flags. That the search near the team is not tried
    // comes from the switch which teamclusterstart has turned off.
    EXPECT_EQ(linewith(out, "citposteam"), "");
    EXPECT_EQ(linewith(out, "westeast: p1") != "", (c.flags & SETUP_WESTEAST) != 0) << out;
  }
}

}  // namespace
