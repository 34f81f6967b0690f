// Who plays a new game: the default opponents, the start levels, the class
// draw and its ends, what a map fixes, the names, and the rules of the
// participants screen with its choosers.
#include "classes/participants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "classes/classdata.h"
#include "classes/mapsetup.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"

namespace {

// Puts player slots into known states, runs the set-up rules on them and checks what controller,
// playerclass, playertab and the return values say afterwards. SetUp empties those shared tables,
// and loops that seat slots anew call it again for each case, so that nothing carries over from
// the case before. A case then lays its class rows, seats its slots, seeds the generator where a
// class draw follows, and calls the rule under test. Warnings go to stderr, so capturing starts
// just before the call that may write them.
class Participants : public unitworld {
 protected:
  void SetUp() override {
    // Set before the base set-up, so that it starts at level 0 whatever the last test left, and
    // again at the end, so that the test body starts there too.
    debuglevel = 0;
    unitworld::SetUp();
    clearmapsetup();
    for (int32_t s = 0; s < MAXPLAYERS; s++) {
      controller[s] = CTRL_NONE;
      // -1 is a class not settled yet. It must differ from 0, which the fixed values below use for
      // a class fixed as random.
      playerclass[s] = -1;
      playertab[s].ailevel = DEFAULTAILEVEL;
      playertab[s].team = -1;
      playertab[s].name[0] = '\0';
    }
    debuglevel = 0;
  }
};

// Rows 1..n of the class table as the classes of a case.
void classes(std::initializer_list<std::initializer_list<std::pair<int32_t, int32_t>>> rows) {
  // Counting starts at 1 because a drawn class is at least 1; a class of 0 is no class a player
  // can end with.
  int32_t c = 1;
  for (const auto &fx : rows) fixtureclass(c++, "Case", fx);
  // c has moved one past the last row: three rows leave it at 4 and classlast at 3, which makes
  // class 4 the first one beyond the table.
  classlast = c - 1;
}

// Sets the controller and the AI level, for humans too. Class, team and name keep what they had,
// so a case wanting them clean must run SetUp first.
void seat(int32_t s, int16_t ctrl, int16_t level = DEFAULTAILEVEL) {
  controller[s] = ctrl;
  playertab[s].ailevel = level;
}

}  // namespace

TEST_F(Participants, DefaultOpponentsFollowTheWorldsWidth) {
  // The widths sit on both sides of each step: 57 still gives 3 and 58 gives 5, 67 and 68 part 5
  // from 7, and 75 and 76 part 7 from 9.
  const std::pair<int32_t, int32_t> cases[] = {{57, 3}, {58, 5}, {67, 5}, {68, 7}, {75, 7}, {76, 9}};
  for (const auto &[width, n] : cases) {
    SCOPED_TRACE(width);
    EXPECT_EQ(defaultopponents(width), n);
  }
}

TEST_F(Participants, ComputerPlayersStartAtTwiceTheirLevelAndSix) {
  // Level 1 would come to 2 * 1 + 6 = 8, but the start is held at 10 or more. Level 2 reaches
  // exactly 10, and level 3 is the first above it with 12.
  const std::pair<int32_t, int32_t> cases[] = {{1, 10}, {2, 10}, {3, 12}, {5, 16}, {10, 26}};
  for (const auto &[level, start] : cases) {
    SCOPED_TRACE(level);
    EXPECT_EQ(startlevel(level), start);
  }
}

// Each case lets exactly the classes named pass for the slots seated; the
// draw must find them whatever the generator gives, or end with 0.
TEST_F(Participants, TheClassDrawKeepsOnlyClassesTheSlotMayTake) {
  // The row lists are views of arrays that live as long as the cases table, because the table is
  // initialised directly from braces. Copied into a vector built from temporaries, they would
  // dangle.
  struct drawcase {
    const char *what;
    std::initializer_list<std::initializer_list<std::pair<int32_t, int32_t>>> rows;
    int16_t ctrl[3];   // slots 0..2, CTRL_NONE not seated
    int16_t level[3];
    int32_t unique;
    int32_t result;
    // -1 checks that a slot not seated was left without a class; 0 leaves the choice open and is
    // checked just for being a real class.
    int16_t cls[3];    // the classes the slots end with, 0 any
  };
  constexpr int16_t H = CTRL_HUMAN, A = CTRL_AI, N = CTRL_NONE;
  // In the third case class 1 allows level 3 at most, so the slot at level 5 must get class 2
  // while the one at level 3 may get either. In the fifth, class 2 refuses at 50 percent, so the
  // draw has to go on until it is accepted. In the last, the computer in slot 0 can take class 2,
  // but the human in slot 1 is refused class 1 at 100 percent and class 2 as computer-only.
  const drawcase cases[] = {
      {"a computer-only class never goes to a human", {{{203, 1}}, {}}, {H, N, N}, {2, 2, 2}, 0, 1, {2, -1, -1}},
      {"a human-only class never goes to a computer", {{{203, -1}}, {}}, {A, N, N}, {2, 2, 2}, 0, 1, {2, -1, -1}},
      {"a level above the class's most", {{{211, 3}}, {}}, {A, A, N}, {5, 3, 2}, 0, 1, {2, 0, -1}},
      {"a level below the class's least", {{{210, 6}}, {}}, {A, A, N}, {5, 6, 2}, 0, 1, {2, 0, -1}},
      {"a refusal of 100 percent never passes", {{{204, 100}}, {{204, 50}}}, {A, H, N}, {2, 2, 2}, 0, 1, {2, 2, -1}},
      {"unique players get different classes", {{}, {}}, {A, A, N}, {2, 2, 2}, 1, 1, {0, 0, -1}},
      {"more unique players than classes share one", {{}, {}}, {A, A, A}, {2, 2, 2}, 1, 1, {0, 0, 0}},
      {"no class at all ends the set-up", {{{204, 100}}, {{203, 1}}}, {A, H, N}, {2, 2, 2}, 0, 0, {2, 0, -1}},
  };
  for (const drawcase &c : cases) {
    SCOPED_TRACE(c.what);
    // One seed could hit the permitted class by luck; six make a draw that ignores a rule likely
    // to show.
    for (uint32_t seed = 1; seed <= 6; seed++) {
      SetUp();
      classes(c.rows);
      for (int32_t s = 0; s < 3; s++) seat(s, c.ctrl[s], c.level[s]);
      // Seeded after the set-up, so that numbers drawn while building the case cannot shift the
      // draw under test.
      seedrnd(seed);
      testing::internal::CaptureStderr();
      EXPECT_EQ(randomizeclasses(c.unique), c.result);
      const std::string warned = testing::internal::GetCapturedStderr();
      // The warning must name slot 1, the human nothing is left for. The classes of a failed draw
      // are not compared, so the cls column of that case goes unread.
      if (c.result == 0) {
        EXPECT_NE(warned.find("slot 1"), std::string::npos) << warned;
        continue;
      }
      for (int32_t s = 0; s < 3; s++)
        if (c.cls[s] != 0) { EXPECT_EQ(playerclass[s], c.cls[s]) << "slot " << s; }
      // Two slots and two classes can be kept apart. With the third slot seated there are more
      // players than classes, and sharing is allowed.
      if (c.unique && c.ctrl[2] == CTRL_NONE) { EXPECT_NE(playerclass[0], playerclass[1]); }
      for (int32_t s = 0; s < 3; s++)
        if (c.ctrl[s] != CTRL_NONE) { EXPECT_GE(playerclass[s], 1); }
    }
  }
}

TEST_F(Participants, TheAutomaticModeSeatsTwelveAndNeverKeepsARareClass) {
  // Classes 1 and 3 carry effect 204, classes 2 and 4 do not. Even the value 1 of class 3 must
  // keep it out here, whereas the ordinary draw accepts a class with 50.
  classes({{{204, 30}}, {}, {{204, 1}}, {}});
  seedrnd(77);
  // The selection lines looked for below are expected at this debug level; it goes back to 0 as
  // soon as the output is taken.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  ASSERT_EQ(autorunparticipants(), 1);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  for (int32_t s = 0; s < MAXPLAYERS; s++) {
    SCOPED_TRACE(s);
    if (s >= AUTORUNPLAYERS) {
      EXPECT_EQ(controller[s], CTRL_NONE);
      continue;
    }
    EXPECT_EQ(controller[s], CTRL_AI);
    EXPECT_EQ(playertab[s].ailevel, AUTORUNAILEVEL);
    EXPECT_TRUE(playerclass[s] == 2 || playerclass[s] == 4) << playerclass[s];
  }
  EXPECT_NE(log.find("autorun class selection 0 "), std::string::npos);
  EXPECT_NE(log.find(" (hc 4)\n"), std::string::npos);

  // Every class rare: the draw would never end, so the set-up does.
  SetUp();
  // No class is left for the very first slot, so the warning names slot 0 and the call returns 0.
  classes({{{204, 30}}, {{204, 1}}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(autorunparticipants(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("slot 0"), std::string::npos);
}

TEST_F(Participants, TypedNamesLoseThePercentAndCommaSigns) {
  const std::pair<const char *, const char *> cases[] = {
      {"Lord %s", "Lord _s"}, {"Ann, the Bold", "Ann. the Bold"}, {"%,%", "_._"}, {"Plain", "Plain"}};
  for (const auto &[typed, kept] : cases) {
    SCOPED_TRACE(typed);
    // cleanname changes the text in place, so the literal is copied to a buffer first. Signs are
    // swapped one for one, '%' for '_' and ',' for '.', and the length stays the same.
    char name[PLAYERNAME_SIZE];
    snprintf(name, sizeof name, "%s", typed);
    cleanname(name);
    EXPECT_STREQ(name, kept);
  }
}

TEST_F(Participants, AMapsFixedValuesAreTakenWhenTheyCanBePlayed) {
  classes({{}, {}, {}});
  struct fixcase {
    const char *what;
    // What the map fixes for slot 2, where -1 means not fixed; players tells whether the map fixes
    // the players at all.
    int16_t players, ctrl, cls, team, level;
    int16_t wantctrl, wantcls, wantteam, wantlevel;  // of slot 2
    bool warned;
  };
  // A bad controller drops everything fixed for the slot: with controller 4, class 3, team 2 and
  // level 7 are ignored too. Other bad values drop just themselves: class 4 is beyond the three
  // classes, yet team 2 and level 7 are still taken.
  const fixcase cases[] = {
      {"nothing fixed", 0, -1, -1, -1, -1, CTRL_AI, -1, -1, 2, false},
      {"fixed players empty slots 0..3", 1, -1, -1, -1, -1, CTRL_NONE, -1, -1, 2, false},
      {"a fixed human with class, team, level", 1, 0, 3, 2, 7, CTRL_HUMAN, 3, 2, 7, false},
      {"a fixed random class", 0, 1, 0, -1, -1, CTRL_AI, 0, -1, 2, false},
      {"a controller the rules cannot play", 0, 4, 3, 2, 7, CTRL_AI, -1, -1, 2, true},
      {"a class beyond the last", 0, 1, 4, 2, 7, CTRL_AI, -1, 2, 7, true},
      {"a class below -1", 0, 1, -2, -1, -1, CTRL_AI, -1, -1, 2, true},
      {"a team beyond 199", 0, 1, 1, 200, -1, CTRL_AI, 1, -1, 2, true},
      {"an AI level of 11", 0, 1, 1, -1, 11, CTRL_AI, 1, -1, 2, true},
      {"an AI level of 0", 0, 1, 1, -1, 0, CTRL_AI, 1, -1, 2, true},
  };
  for (const fixcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    classes({{}, {}, {}});
    for (int32_t s = 0; s < 6; s++) seat(s, CTRL_AI);
    mapsetup.fixedplayers = c.players;
    mapsetup.fixedctrl[2] = c.ctrl;
    mapsetup.fixedclass[2] = c.cls;
    mapsetup.fixedteam[2] = c.team;
    mapsetup.fixedailevel[2] = c.level;
    testing::internal::CaptureStderr();
    applyfixedvalues();
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_EQ(controller[2], c.wantctrl);
    EXPECT_EQ(playerclass[2], c.wantcls);
    EXPECT_EQ(playertab[2].team, c.wantteam);
    EXPECT_EQ(playertab[2].ailevel, c.wantlevel);
    EXPECT_EQ(warned.find("slot 2") != std::string::npos, c.warned) << warned;
    // Slot 3 has no fixed controller, so it is emptied once the map fixes the players; without
    // that, slot 0 keeps its computer.
    EXPECT_EQ(controller[c.players ? 3 : 0], c.players ? CTRL_NONE : CTRL_AI);
    // Slot 4 lies past the slots a map fixes, 0 to 3, and keeps its seat either way.
    EXPECT_EQ(controller[4], CTRL_AI);
  }
}

// Each id applied to two human slots 0, 1 and a computer slot 2 (class 5,
// level 4, team 12) with slot 3 free.
TEST_F(Participants, TheScreensIdsChangeTheSlotsByTheirRules) {
  struct idcase {
    const char *what;
    // The cell's base id plus the slot number; a negative id is the same cell stepped backwards.
    int32_t id;
    // The row count is handed in apart from the seats. The cases with 2 still seat three slots,
    // which shows that this count decides whether a deletion is allowed.
    int32_t rows;
    int32_t debug;
    int32_t next;
    int16_t ctrl[4];
    int16_t level2, team2;
  };
  const idcase cases[] = {
      {"Ok with a human", PID_OK, 3, 0, PARTICIPANTS_OK, {0, 0, 1, -1}, 4, 12},
      {"a new player copies the slot before", PID_NEWPLAYER, 3, 0, PARTICIPANTS_STAY, {0, 0, 1, 1}, 4, 12},
      {"Cancel", PID_CANCEL, 3, 0, PARTICIPANTS_CANCEL, {0, 0, 1, -1}, 4, 12},
      {"delete the last with three rows", PID_DELETELAST, 3, 0, PARTICIPANTS_STAY, {0, 0, -1, -1}, 4, 12},
      {"delete the last with two rows", PID_DELETELAST, 2, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 4, 12},
      {"H makes everybody human", PID_ALLHUMAN, 3, 0, PARTICIPANTS_STAY, {0, 0, 0, -1}, 4, 12},
      {"A makes everybody a computer at level 2", PID_ALLAI, 3, 0, PARTICIPANTS_STAY, {1, 1, 1, -1}, 4, 12},
      {"AI levels up", PID_AIUP, 3, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 5, 12},
      {"AI levels down", PID_AIDOWN, 3, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 3, 12},
      {"team forwards from 12 is None", PID_TEAM + 2, 3, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 4, -1},
      {"team backwards from 12", -(PID_TEAM + 2), 3, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 4, 11},
      {"controller swap", PID_CONTROLLER + 1, 3, 0, PARTICIPANTS_STAY, {0, 1, 1, -1}, 4, 12},
      {"delete a slot with three rows", PID_DELETE + 0, 3, 0, PARTICIPANTS_STAY, {-1, 0, 1, -1}, 4, 12},
      {"delete a slot with two rows", PID_DELETE + 0, 2, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 4, 12},
      {"an unknown id redraws", 77, 3, 0, PARTICIPANTS_STAY, {0, 0, 1, -1}, 4, 12},
  };
  for (const idcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    seat(0, CTRL_HUMAN);
    seat(1, CTRL_HUMAN);
    seat(2, CTRL_AI, 4);
    playerclass[2] = 5;
    playertab[2].team = 12;
    debuglevel = c.debug;
    uint8_t unique = 0;
    EXPECT_EQ(participantsid(c.id, c.rows, unique), c.next);
    for (int32_t s = 0; s < 4; s++) EXPECT_EQ(controller[s], c.ctrl[s]) << "slot " << s;
    EXPECT_EQ(playertab[2].team, c.team2);
    // The level is compared while slot 2 is still a computer. PID_ALLAI is left out because it
    // sets the default level, not the 4 in its row.
    if (c.ctrl[2] == CTRL_AI && c.id != PID_ALLAI) { EXPECT_EQ(playertab[2].ailevel, c.level2); }
    if (c.id == PID_ALLAI) { EXPECT_EQ(playertab[0].ailevel, DEFAULTAILEVEL); }
    if (c.id == PID_NEWPLAYER) {
      EXPECT_EQ(playerclass[3], 5);
      EXPECT_EQ(playertab[3].ailevel, 4);
    }
  }
  debuglevel = 0;
}

TEST_F(Participants, OkNeedsAHumanOrTheSecondDebugLevel) {
  const struct {
    int16_t ctrl;
    int32_t debug;
    int32_t next;
  } cases[] = {{CTRL_HUMAN, 0, PARTICIPANTS_OK}, {CTRL_AI, 0, PARTICIPANTS_STAY},
               {CTRL_AI, 1, PARTICIPANTS_STAY}, {CTRL_AI, 2, PARTICIPANTS_OK}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.ctrl) + " at debug level " + std::to_string(c.debug));
    SetUp();
    // Slot 0 is a computer throughout, so slot 1 and the debug level alone decide whether Ok goes
    // through.
    seat(0, CTRL_AI);
    seat(1, c.ctrl);
    debuglevel = c.debug;
    uint8_t unique = 0;
    EXPECT_EQ(participantsid(PID_OK, 2, unique), c.next);
  }
  debuglevel = 0;
}

TEST_F(Participants, TheTeamCellCyclesThroughNoneAndTwelveTeams) {
  const struct {
    // Team 0 behaves like None: forwards leads to 1 and backwards to 12.
    int16_t team;
    int16_t forwards, backwards;
  } cases[] = {{-1, 1, 12}, {0, 1, 12}, {1, 2, -1}, {11, 12, 10}, {12, -1, 11}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.team);
    uint8_t unique = 0;
    playertab[4].team = c.team;
    participantsid(PID_TEAM + 4, 3, unique);
    EXPECT_EQ(playertab[4].team, c.forwards);
    // The step forwards has changed the team, so the start value is put back before stepping the
    // other way.
    playertab[4].team = c.team;
    participantsid(-(PID_TEAM + 4), 3, unique);
    EXPECT_EQ(playertab[4].team, c.backwards);
  }
}

TEST_F(Participants, AILevelsStepWithinOneToTen) {
  const struct {
    int16_t level;
    int32_t d;
    // A level of 0 lies below the range and comes out as 1 in both directions, since 0 - 1 is
    // raised to the minimum.
    int16_t after;
  } cases[] = {{10, 1, 10}, {1, -1, 1}, {0, 1, 1}, {0, -1, 1}, {5, 1, 6}, {5, -1, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " by " + std::to_string(c.d));
    // Slot 7 is not seated; its level is stepped all the same.
    playertab[7].ailevel = c.level;
    stepailevels(c.d);
    EXPECT_EQ(playertab[7].ailevel, c.after);
  }
}

TEST_F(Participants, TheClassChooserHidesComputerOnlyClassesAndServesEveryClass) {
  classes({{{203, 1}}, {}, {{203, -1}}});
  EXPECT_FALSE(classlisted(1));
  EXPECT_TRUE(classlisted(2));
  EXPECT_TRUE(classlisted(3));
  EXPECT_FALSE(classlisted(4));
  EXPECT_EQ(chosenclass(CHOOSE_RANDOM), -1);
  EXPECT_EQ(chosenclass(CHOOSE_PICK + 2), 2);
  // Class 1 is computer-only and not listed, so picking it gives 0, no choice, which is distinct
  // from the -1 of a random class.
  EXPECT_EQ(chosenclass(CHOOSE_PICK + 1), 0);
  EXPECT_EQ(chosenclass(CHOOSE_INFO + 2), 0);
  // A mod's class beyond 99 has its own id.
  fixtureclass(150, "Mod class", {});
  EXPECT_EQ(chosenclass(CHOOSE_PICK + 150), 150);
  EXPECT_EQ(ailevelnames[1], std::string("Piss Boy"));
  EXPECT_EQ(ailevelnames[10], std::string("Emperor"));
}

TEST_F(Participants, RandomColoursKeepApartAndShadeTeams) {
  for (int32_t s = 0; s < 6; s++) seat(s, CTRL_AI);
  playertab[2].team = playertab[3].team = 3;
  // This seeds the C library's generator, not the game's own that seedrnd sets for the class draw.
  srand(99);
  randplayercolors();
  for (int32_t s = 0; s < 6; s++) {
    SCOPED_TRACE(s);
    const float *c = playertab[s].color;
    for (int32_t k = 0; k < 3; k++) {
      EXPECT_GE(c[k], 0.0f);
      EXPECT_LT(c[k], 1.0f);
    }
  }
  // The team mate is a darker shade of the first: each component 0.1 to 0.2
  // lower, or lifted by 0.3 above 0.
  for (int32_t k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    const float first = playertab[2].color[k], mate = playertab[3].color[k];
    const float d = first - mate;
    // A first colour of 0.15 less 0.18 gives -0.03, which lifted by 0.3 is 0.27. That can happen
    // just below 0.2, the largest drop, and ends below 0.3. The 1e-5 allows for float rounding.
    const bool shaded = (d >= 0.1f - 1e-5f && d <= 0.2f + 1e-5f) || (first < 0.2f && mate >= 0 && mate < 0.3f);
    EXPECT_TRUE(shaded) << first << " " << mate;
  }
  // A fresh colour lies at least 0.5 from those before it.
  for (int32_t s : {1, 2, 4, 5}) {
    SCOPED_TRACE(s);
    const float *c = playertab[s].color;
    for (int32_t o = 0; o < s; o++) {
      const float *p = playertab[o].color;
      // The distance is the sum of the three component differences: 0.2, 0.2 and 0.1 just reach
      // 0.5. Slots 4 and 5 are measured against the shade in slot 3 as well.
      EXPECT_GE(std::fabs(c[0] - p[0]) + std::fabs(c[1] - p[1]) + std::fabs(c[2] - p[2]), 0.5f - 1e-5f) << o;
    }
  }
}
