// The consistency checker: what it repairs, what it stops on, and the debug
// dumps. Every way the stores can be corrupted is made on a small world.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/checker.h"
#include "units/fx.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Runs bc over a small world in which one thing at a time has been broken, and compares the
// repair, the warning on stderr or the fatal message. The second argument of bc sets the depth:
// commanders are looked at from level 0, units from 1, templates, terrain and items from 2, and
// square counts from 3. Faults that stop the program are made inside the death test's child
// process, so the stores of the parent stay whole for the next case. The mode switches and
// debuglevel are globals that change what bc does, so the fixture sets them before each test and
// puts most of them back afterwards.
class Checker : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(BODY, "Test Body");
    // A leftover nochecks would turn every check off and let the tests for silence pass for the
    // wrong reason. A leftover servermode together with clientmode would be fatal at once.
    nochecks = servermode = clientmode = 0;
    padmode = 0;
    infight = 0;
    debuglevel = 0;
    batwidth = 0;
  }
  void TearDown() override {
    // Some tests end with debuglevel raised, and at 3 a wrong square count is fatal instead of
    // repaired. It goes back to 0 before the base fixture takes the world down.
    debuglevel = 0;
    nochecks = servermode = clientmode = 0;
    unitworld::TearDown();
  }
  static constexpr int32_t BODY = 10;
};
using CheckerDeath = Checker;

// A regular expression that matches the text as it is.
static std::string literally(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Death tests read the expected text as a pattern. The messages are full of brackets, dots and
    // question marks, so "(unr 0, cnr 0)[label]" would match something else if its brackets were
    // not escaped.
    if (strchr("\\^$.|?*+()[]{}", c)) out += '\\';
    out += c;
  }
  return out;
}

// A fatal message is printed after a fixed first line and ends with a newline. A death test is
// content with a match anywhere in the output, so having both ends in the pattern pins the whole
// message.
static std::string fatal(const std::string &text) { return literally("Något gick fel\n" + text + "\n"); }

// Here follow is a commander number, not a unit number, and -1 means nobody. The 10 is the row
// BODY, which is a protected member of the fixture and out of reach for a free function.
static int32_t soldier(int32_t owner, int32_t x = 1, int32_t y = 1, int32_t follow = -1) {
  return newunit(x, y, owner, follow, 10);
}

static int32_t commander(int32_t owner, int32_t x = 1, int32_t y = 1) {
  const int32_t c = newcom(x, y, owner, 10);
  // The number in the name shows up in the warning about an enemy commander, which expects Olaf0.
  snprintf(comtab[c].name, COMNAME_SIZE, "Olaf%d", c);
  return c;
}

// Two faults are set up, and nochecks must hide both even at level 100. Once it is off, the clash
// of the modes is what stops the program, although the commander's unit is wrong too.
TEST_F(CheckerDeath, NochecksSkipsEverything) {
  servermode = clientmode = 1;
  nochecks = 1;
  const int32_t c = commander(0);
  setcomunit(c, 500);  // beyond unitlast
  bc("test", 100);
  nochecks = 0;
  EXPECT_DEATH(bc("test", 0), fatal("server and client at once"));
}

// Only pad mode and level 0 together skip the commanders. The same broken commander is fatal as
// soon as either the level rises to 1 or pad mode is off.
TEST_F(CheckerDeath, PadModeAtLevelZeroLeavesCommandersAlone) {
  const int32_t c = commander(0);
  setcomunit(c, 500);
  padmode = 1;
  bc("test", 0);
  EXPECT_DEATH(bc("test", 1), fatal("bc: u>highest"));
  padmode = 0;
  EXPECT_DEATH(bc("test", 0), fatal("bc: u>highest"));
}

TEST_F(CheckerDeath, CommanderFaults) {
  struct {
    const char *what;
    void (*corrupt)(int32_t c, int32_t other);
    const char *message;  // %d: the commander's unit
  } cases[] = {
      {"unit beyond the highest", [](int32_t c, int32_t) { setcomunit(c, unitlast + 1); }, "bc: u>highest"},
      {"released unit", [](int32_t c, int32_t) { unittab[comtab[c].unr].xp = -1; },
       "bc: recycled unit has com (unr %d, cnr 0)[label]"},
      {"two commanders, one unit", [](int32_t c, int32_t other) { setcomunit(other, comtab[c].unr); },
       "bc: com incon [label]"},
      {"owner beyond the slots", [](int32_t c, int32_t) { unittab[comtab[c].unr].owner = 32; }, "bc: bad com owner"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Emptying both stores gives the first commander number 0 again, which the message for the
    // released unit has written into it.
    unitlast = comlast = -1;
    const int32_t c = commander(0);
    const int32_t other = commander(0);
    ASSERT_EQ(c, 0);
    char message[100];
    // Only one of the messages has places for the number. The others are copied as they are and
    // the extra argument is ignored.
    snprintf(message, sizeof message, k.message, comtab[c].unr);
    EXPECT_DEATH(
        {
          k.corrupt(c, other);
          bc("label", 0);
        },
        fatal(message));
  }
}

// This fault is repaired without stopping, and already at level 0: the unit that leads commander c
// may not have c as the one it follows.
TEST_F(Checker, ACommanderFollowingItselfIsReleased) {
  const int32_t c = commander(0);
  setunitfol(comtab[c].unr, c);
  bc("label", 0);
  EXPECT_EQ(unittab[comtab[c].unr].fol, -1);
}

// Each of these faults costs the follower its link and gives one warning, and bc goes on. The
// commander's own unit is what gets damaged in the enemy and corpse rows, while the soldier itself
// stays sound throughout.
TEST_F(Checker, BrokenLinksToCommandersAreCut) {
  struct {
    const char *what;
    void (*corrupt)(int32_t c, int32_t u);
    const char *warning;
  } cases[] = {
      {"no such commander", [](int32_t, int32_t u) { setunitfol(u, comlast + 1); },
       "***Warning: label: Test Body following bad com\n"},
      {"a free commander", [](int32_t c, int32_t) { setcomunit(c, -1); },
       "***Warning: label: Test Body following bad com\n"},
      {"an enemy", [](int32_t c, int32_t) { unittab[comtab[c].unr].owner = 1; },
       "***Warning: label: Test Body following enemy cnr (Olaf0 the Test Body)\n"},
      {"a corpse", [](int32_t c, int32_t) { unittab[comtab[c].unr].hp = 0; },
       "***Warning: label: Test Body following a corpse\n"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // With the stores emptied the commander is number 0 in each round, so the name in the expected
    // warning holds.
    unitlast = comlast = -1;
    const int32_t c = commander(0);
    const int32_t u = soldier(0, 1, 1, c);
    k.corrupt(c, u);
    testing::internal::CaptureStderr();
    bc("label", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), k.warning);
    EXPECT_EQ(unittab[u].fol, -1);
  }
}

// The counterpart of the test above, with the same two units and nothing broken. It fails if the
// checker starts cutting links that are in order.
TEST_F(Checker, SoundLinksStay) {
  const int32_t c = commander(0);
  const int32_t u = soldier(0, 1, 1, c);
  testing::internal::CaptureStderr();
  bc("label", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(unittab[u].fol, c);
}

// A missing template is fatal at level 1, as the next test shows. Here it has to go unnoticed
// twice, first because the level is 0 and then because a battle is on, so the test passes simply
// by getting to its end.
TEST_F(Checker, UnitChecksWaitForTheBattleAndForLevelOne) {
  const int32_t u = soldier(0);
  unittab[u].mnr = -1;
  bc("label", 0);
  infight = 1;
  bc("label", 1);
  infight = 0;
}

// The messages are compared in full, so they also tie down the fixture's world of 100 columns and
// 30 rows. Valid positions stop one short of both, and 30 and 100 are the first bad values. A dead
// unit is not excused from having a template.
TEST_F(CheckerDeath, UnitFaults) {
  struct {
    const char *what;
    void (*corrupt)(int32_t u);
    std::string message;
  } cases[] = {
      {"no template, even dead", [](int32_t u) { unittab[u].mnr = -1, unittab[u].hp = 0; },
       "bc: bad mt. u0 mt-1 hp0 owner0 xy1,1"},
      {"a template beyond the table", [](int32_t u) { unittab[u].mnr = MAXMONSTERS; },
       "bc: bad mt. u0 mt5000 hp10 owner0 xy1,1"},
      {"below the world", [](int32_t u) { unittab[u].y = worldh; }, "unit has bad coords 1,30 (100,30) [label]"},
      {"a negative row", [](int32_t u) { unittab[u].y = -2; }, "unit has bad coords 1,-2 (100,30) [label]"},
      {"beyond the scanned columns", [](int32_t u) { unittab[u].x = scanwidth; },
       "unit has bad coords 100,1 (100,30) [label]"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    unitlast = -1;
    const int32_t u = soldier(0);
    EXPECT_DEATH(
        {
          k.corrupt(u);
          bc("label", 1);
        },
        fatal(k.message));
  }
}

TEST_F(CheckerDeath, NobodyStandsOnTheWorkPlane) {
  // The work plane is plane 10, so small planes are added until there is one with that number.
  makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
  while (planelast < 10) addplane("plane", 4, 4);
  const int32_t u = soldier(0);
  scanwidth = worldw;  // as if the work plane were scanned
  // The unit is moved by writing its column directly. Without the wider scanwidth a column past
  // the scanned part would end in the message about bad coordinates, and the check for the plane
  // would not be reached.
  unittab[u].x = planes[10].x0;
  EXPECT_DEATH(bc("label", 1), fatal("unit is on veltmark2 " + std::to_string(planes[10].x0) + ",1 (" +
                                     std::to_string(worldw) + ",30) [label]"));
}

// Level 100 lies above all the thresholds used here, so every kind of check gets its turn. The row
// BODY, which the fixture fills in, is part of what must pass.
TEST_F(Checker, TheCompiledTablesPassTheDeepChecks) {
  debuglevel = 0;
  bc("label", 100);
}

// Each row spoils the one test template in a single way. The two rows "without end" fill all slots
// of a list, because the lists are closed by a zero entry and must not run to the last slot. An
// attack with weapon number 0 is a real attack and does not close its list.
TEST_F(CheckerDeath, TemplateFaults) {
  struct {
    const char *what;
    void (*corrupt)(monster &t);
    std::string message;
  } cases[] = {
      {"sprite beyond the sprite file", [](monster &t) { t.spr = 32700; },
       "Bad sprite for Test Body 32700/32700 (10/" + std::to_string(monlast) + ")"},
      {"abilities without end",
       [](monster &t) {
         for (fxpair &p : t.fx) p = {160, 1};
       },
       "bc: fx not 0 term"},
      {"a name list below 100", [](monster &t) { t.fx[0] = {fxid("nametype"), 50}; }, "bc: bad fx_nametype (10:Test Body)"},
      {"mastery of 31", [](monster &t) { t.fx[0] = {fxid("mastery"), -31}; }, "bc: bad fx_mastery (10:Test Body)"},
      {"a unit-only ability", [](monster &t) { t.fx[0] = {153, 1}; }, "bc: bad fx 153 (10:Test Body)"},
      {"a mark of 2", [](monster &t) { t.fx[0] = {fxid("troll"), 2}; }, "bc: bad fx 90 (10:Test Body)"},
      {"stone being of 2", [](monster &t) { t.fx[0] = {fxid("stonebeing"), 2}; }, "bc: bad fx 477 (10:Test Body)"},
      {"attacks without end",
       [](monster &t) {
         for (monattack &a : t.weapons) a = {1, 0, 1};
       },
       "bc: weapons not 0 term"},
      {"a negative weapon", [](monster &t) { t.weapons[0] = {1, -1, 1}; }, "bc: neg wnr"},
      {"an attack without sprite", [](monster &t) { t.spr = -1, t.weapons[0] = {1, 0, 1}; }, "bc: spr < 0"},
      {"a row behind the rear", [](monster &t) { t.rank = -2, t.weapons[0] = {1, 0, 1}; }, "bc: rank < -1"},
      {"a row before the front", [](monster &t) { t.rank = 2, t.weapons[0] = {1, 0, 1}; }, "bc: rank > 1"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_DEATH(
        {
          k.corrupt(montab[BODY]);
          bc("label", 2);
        },
        fatal(k.message));
  }
  // Marks of 1 and masteries of 30 are fine; the plain checks do not look at templates.
  montab[BODY].fx[0] = {fxid("troll"), 1};
  // 30 passes while -31 is refused above, so a change to the limit of mastery shows up on one side
  // or the other.
  montab[BODY].fx[1] = {fxid("mastery"), 30};
  bc("label", 2);
  montab[BODY].spr = 40000;
  bc("label", 1);
}

TEST_F(CheckerDeath, TerrainAndItemFaults) {
  // The search for a terrain with gold or herbs has no bound and relies on the table having at
  // least one.
  int32_t t = 0;
  while (terraintab[t].gold == 0 && terraintab[t].herbs == 0) t++;
  const std::string name = terraintab[t].name;
  itemlast = 1;
  makeitem(1, {});
  struct {
    const char *what;
    void (*corrupt)(int32_t t);
    std::string message;
  } cases[] = {
      {"free movement", [](int32_t t) { terraintab[t].apcost = 0; },
       "bc: Bad mpcost " + std::to_string(t) + " '" + name + "'"},
      {"negative corpses", [](int32_t t) { terraintab[t].dead = -1; },
       "bc: Bad initdeath " + std::to_string(t) + " '" + name + "'"},
      {"a spell without name", [](int32_t) { itemtab[1].combatspell = 2; }, "no spellname for item 'test item 1'"},
      {"a summons without name", [](int32_t) { itemtab[1].combatsum = -1; }, "no summon for item 'test item 1'"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_DEATH(
        {
          k.corrupt(t);
          bc("label", 2);
        },
        fatal(k.message));
  }
  // A combat spell is in order once the item has a spell name. The terrain damage was done in
  // child processes, so this call at level 2 sees the sound table.
  itemtab[1].combatspell = 1;
  snprintf(itemtab[1].spellname, ITEMTEXT_SIZE, "Fireball");
  bc("label", 2);
  bc("label", 1);
}

// The number stored for the square is overwritten after the units are placed, and bc must bring it
// back to what it counts. With 2 units and a stored 3 it warns and writes 2. The value -1 marks a
// pending battle and is neither reported nor changed.
TEST_F(Checker, WrongSquareCountsAreRepairedBelowDebugLevel3) {
  struct {
    const char *what;
    int16_t stored;
    int32_t units;
    const char *warning;
  } cases[] = {
      {"too few", 1, 2, "***Warning: label: bad armyhere at 5,5 (should be 2, was 1)\n"},
      {"too many", 3, 2, "***Warning: label: bad armyhere at 5,5 (should be 2, was 3)\n"},
      {"nobody there", 2, 0, "***Warning: label: bad armyhere at 5,5. tnr 0 (should be 0, was 2)\n"},
      {"a pending battle", -1, 2, ""},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // This drops the units of the round before, which would otherwise still be counted at 5,5.
    unitlast = -1;
    for (int32_t n = 0; n < k.units; n++) soldier(0, 5, 5);
    squnits[5][5] = k.stored;
    testing::internal::CaptureStderr();
    bc("label", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), k.warning);
    EXPECT_EQ(squnits[5][5], k.stored == -1 ? -1 : k.units);
    squnits[5][5] = 0;
  }
}

TEST_F(Checker, AMissingDefenderIsFound) {
  soldier(3, 5, 5);
  squares[5][5].defender = -1;
  testing::internal::CaptureStderr();
  bc("label", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Warning: label: bad defender at 5,5 (should be 3, was -1)\n");
  EXPECT_EQ(squares[5][5].defender, 3);
}

// The stored count and the checker's own must treat the unit of PL_TERRAIN alike. If only one of
// them counted it, the two numbers would differ by one and a warning would appear.
TEST_F(Checker, TheBattlefieldOwnerIsNotCounted) {
  soldier(PL_TERRAIN, 5, 5);
  soldier(0, 5, 5);
  testing::internal::CaptureStderr();
  bc("label", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  bc("label", 2);  // square counts are for level 3 and up
}

TEST_F(CheckerDeath, WrongSquareCountsAreFatalFromDebugLevel3) {
  soldier(0, 5, 5);
  squnits[5][5] = 4;
  debuglevel = 3;
  EXPECT_DEATH(bc("label", 3), fatal("label: bad armyhere at 5,5 (should be 1, was 4)"));
  // The first stop was in a child process, so the unit is still here. Dropping it and storing 1
  // makes the other case, a count on a square where nobody stands.
  unitlast = -1;
  squnits[5][5] = 1;
  EXPECT_DEATH(bc("label", 3), fatal("label: bad armyhere at 5,5. tnr 0 (should be 0, was 1)"));
}

// Four kinds of line are compared: a unit on the battlefield, one that is not on it, and two
// numbers outside the table, for which only the number is printed. In the unit's line cnr is the
// commander it is and fol the commander it follows, so the two lines show 0 in opposite places.
TEST_F(Checker, DumpUnitLine) {
  const int32_t c = commander(2, 3, 4);
  const int32_t u = soldier(2, 3, 4, c);
  batwidth = 32;
  for (batsquare &s : battlefield) s = {-1, -1, 0, -1, {}};
  // The battlefield is stored column by column, so this index is column 7, row 5, and is printed
  // as "batpos 7,5". The squares were emptied first, which leaves the commander at -1,-1.
  battlefield[7 * BATROWS + 5].unit = u;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  dumpunit(u);
  dumpunit(comtab[c].unr);
  dumpunit(MAXUNITS);
  dumpunit(-5);
  char expected[400];
  snprintf(expected, sizeof expected,
           "unr %4d       Test Body HP 10, own 2, cnr -1, fol 0, pos  3, 4, batpos 7,5 (1*1)\n"
           "unr %4d       Test Body HP 10, own 2, cnr 0, fol -1, pos  3, 4, batpos -1,-1 (1*1)\n"
           "unr 99000\n"
           "unr   -5\n",
           u, comtab[c].unr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// Player 1 is an ally and is listed with player 0. Player 2's unit on the same square and player
// 0's unit one square further must both be missing from the list and from the total.
TEST_F(Checker, DumpArmyTeamListsTheSide) {
  ally(0, 1);
  const int32_t a = soldier(0, 5, 5);
  const int32_t b = soldier(1, 5, 5);
  soldier(2, 5, 5);
  soldier(0, 6, 5);
  unittab[b].hp = 4;
  // The strengths are asked from unitstrength with the present hit points, 10 and 4. The test
  // therefore checks who is listed and how it is summed, not the formula.
  const int32_t sa = unitstrength(a, -1, 10), sb = unitstrength(b, -1, 4);
  testing::internal::CaptureStdout();
  dumparmyteam(0, 5, 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "dumparmyteam 0  5,5:\n           Test Body HP 10, str " + std::to_string(sa) +
                "\n           Test Body HP  4, str " + std::to_string(sb) + "\ntotal str: " +
                std::to_string(sa + sb) + "\n");
}
