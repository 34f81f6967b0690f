#include "classes/teams.h"

#include <gtest/gtest.h>

#include "classes/players.h"

namespace {

// Every slot out of the game, on its default team, with no main commander.
void clearslots() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    playertab[p].team = static_cast<int16_t>(DEFAULTTEAMBASE + p);
    playertab[p].maincom = -1;
    controller[p] = CTRL_NONE;
  }
}

}  // namespace

TEST(Teams, WhoIsAllied) {
  clearslots();
  playertab[1].team = 0;
  playertab[2].team = 0;
  playertab[3].team = 7;
  playertab[4].team = 7;
  playertab[5].team = -1;
  playertab[6].team = -1;
  const struct {
    int32_t a, b;
    bool allied;
  } cases[] = {
      {1, 1, true},    // a slot is its own ally even without a team
      {1, 2, false},   // team 0 joins nobody
      {5, 6, false},   // nor does a negative team
      {3, 4, true},    {4, 3, true},  {3, 5, false}, {0, 0, true},
      {0, 1, false},   {-1, -1, false}, {3, 32, false}, {32, 32, false}, {-1, 3, false},
      {INT32_MIN, 0, false}, {0, INT32_MAX, false}, {INT32_MIN, INT32_MIN, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(sameteam(c.a, c.b), c.allied);
  }
}

TEST(Teams, DefaultTeamsKeepTheTeamsGiven) {
  clearslots();
  for (int32_t p = 0; p < MAXPLAYERS; p++) playertab[p].team = -1;
  playertab[2].team = 5;
  playertab[9].team = 5;
  playertab[4].team = 0;
  defaultteams();
  EXPECT_EQ(playertab[0].team, 100);
  EXPECT_EQ(playertab[31].team, 131);
  EXPECT_EQ(playertab[2].team, 5);
  EXPECT_EQ(playertab[4].team, 0);  // 0 is no team, but not a negative one
  for (int32_t a = 0; a < MAXPLAYERS; a++)
    for (int32_t b = a + 1; b < MAXPLAYERS; b++)
      EXPECT_EQ(sameteam(a, b), a == 2 && b == 9) << a << " " << b;
}

TEST(Teams, CountsOfATeam) {
  clearslots();
  const int16_t team = 3;
  const struct {
    int32_t slot;
    int16_t ctrl;
  } members[] = {{0, CTRL_HUMAN},  {1, CTRL_AI}, {2, CTRL_NETSELF},    {3, CTRL_SPECIAL},
                 {4, CTRL_NONE},   {5, CTRL_LASTTURN}, {6, CTRL_DEAD}, {7, CTRL_OPEN},
                 {8, CTRL_DORMANT}, {24, CTRL_HUMAN}};  // slot 24 is no player and never counts
  for (const auto &m : members) {
    playertab[m.slot].team = team;
    controller[m.slot] = m.ctrl;
  }
  EXPECT_EQ(countteamplayers(team), 3);
  EXPECT_EQ(teamsize(team), 9);
  EXPECT_EQ(teamused(team), 1);
  EXPECT_EQ(teamhumans(0), 2);
  EXPECT_EQ(teamhumans(7), 2);  // any member asks for its team
  EXPECT_EQ(teamhumans(24), 0);
  EXPECT_EQ(teamhumans(-1), 0);
  EXPECT_EQ(countteamplayers(99), 0);
  EXPECT_EQ(teamsize(-5), 0);
}

TEST(Teams, ATeamIsUsedByDefeatedPlayersButNotByEmptySlots) {
  const struct {
    int16_t ctrl;
    int32_t used;
  } cases[] = {{CTRL_NONE, 0},     {CTRL_LASTTURN, 1}, {CTRL_DEAD, 1}, {CTRL_OPEN, 1},
               {CTRL_HUMAN, 1},    {CTRL_SPECIAL, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ctrl);
    clearslots();
    playertab[10].team = 42;
    controller[10] = c.ctrl;
    EXPECT_EQ(teamused(42), c.used);
    EXPECT_EQ(teamsize(42), 1);
  }
}

TEST(Teams, PlayerOfLeader) {
  clearslots();
  playertab[3].maincom = 17;
  controller[3] = CTRL_LASTTURN;  // out of the game: not asked
  playertab[5].maincom = 17;
  controller[5] = CTRL_AI;
  playertab[26].maincom = 4;
  controller[26] = CTRL_SPECIAL;
  EXPECT_EQ(playerofleader(17), 5);
  EXPECT_EQ(playerofleader(4), 26);
  EXPECT_EQ(playerofleader(-1), -1);  // slots whose main commander died hold -1
  EXPECT_EQ(playerofleader(9), -1);
}
