// Random arrivals, the holy cause of the Voice of El and the class events of
// both groups.
#include "turn/arrivals.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "turn/gameloop.h"
#include "turn/startofturn.h"
#include "turn/messages.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// The player slot that nearly all tests here act on; ownblock() and titled() have it built in.
constexpr int32_t P = 0;
constexpr int32_t DWARFQUEEN = 20, KOBOLDKING = 27;
constexpr int16_t GOLDMINE = 34;

// Leaves slot P as the only controlled player, with no resources, no devotions and no messages, so
// that whatever a test finds there came from the call it made. Several tests call SetUp and
// TearDown themselves to give each case a fresh world.
class Arrivals : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      controller[p] = CTRL_NONE;
      playerclass[p] = 0;
    }
    controller[P] = CTRL_HUMAN;
    memset(playertab[P].res, 0, sizeof playertab[P].res);
    playertab[P].devotions = 0;
    // The earliest month in which randomarrivals() does anything, as the first test shows.
    gameturn = 2;
    sealsbroken = 0;
    deletemsgs(-1);
  }
  void TearDown() override {
    // The month and the seals are globals, so they are put back to the values that makeworld()
    // gives them.
    gameturn = -1;
    sealsbroken = 0;
    deletemsgs(-1);
    unitworld::TearDown();
  }
};

// Gives the slot a block of squares of one terrain in the main world.
void ownblock(int32_t x, int32_t y, int32_t w, int32_t h, int16_t t) {
  paint(x, y, w, h, t);
  for (int32_t i = x; i < x + w; i++)
    for (int32_t j = y; j < y + h; j++) setsqowner(i, j, P);
}

// Finds the first message to P with exactly this title, or null. The pointer leads into the
// message table, so it is to be read before deletemsgs() runs.
const message *titled(const char *title) {
  for (int32_t m = 0; m <= msglast; m++)
    if (messages[m].to == P && strcmp(messages[m].title, title) == 0) return &messages[m];
  return nullptr;
}

// Counts living units by the name of their template. The check for a negative number comes before
// the name is looked up, since it would index in front of montab.
int32_t living(const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr >= 0 && strcmp(montab[unittab[u].mnr].name, name) == 0) n++;
  return n;
}

// A set, because the class event test asks which kinds of unit came and not how many of each.
std::set<std::string> livingnames() {
  std::set<std::string> names;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr >= 0) names.insert(montab[unittab[u].mnr].name);
  return names;
}

// Watches the generator instead of the units: in months 0 and 1 not a single draw may be made,
// while month 2 must draw even if nobody arrives.
TEST_F(Arrivals, NoneInTheFirstTwoMonths) {
  playerclass[P] = DWARFQUEEN;
  for (int32_t month : {0, 1, 2}) {
    SCOPED_TRACE(month);
    gameturn = month;
    const randstate s = rndstate();
    randomarrivals(P);
    EXPECT_EQ(drawssince(s) > 0, month == 2);
  }
}

// EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so the
// end of the game does not end the test program.
TEST_F(Arrivals, ASlotWithoutClassEndsTheGame) {
  playerclass[P] = -1;
  EXPECT_DEATH(randomarrivals(P), "gch1");
}

TEST_F(Arrivals, TheDwarfQueensHeroComesOnlyToHerMines) {
  for (bool mines : {false, true}) {
    SCOPED_TRACE(mines ? "with gold mines" : "without");
    SetUp();
    playerclass[P] = DWARFQUEEN;
    // The same 40 by 30 squares are owned in both passes, so the terrain is the only thing that
    // can decide whether the hero comes.
    ownblock(0, 0, 40, 30, mines ? GOLDMINE : TERR_PLAIN);
    // The commonest level: the hero's entry is eligible.
    seedwhere([] { return rnd(500) <= 8; });
    randomarrivals(P);
    EXPECT_EQ(living("Chosen of Dvalin"), mines ? 1 : 0);
    // comlast is the last index in use: 0 is exactly one commander, -1 is none.
    EXPECT_EQ(comlast, mines ? 0 : -1);
    const message *m = titled("A Hero");
    ASSERT_EQ(m != nullptr, mines);
    if (m) {
      EXPECT_NE(strstr(m->text, " has arrived to help your empire to greatness."), nullptr);
      EXPECT_EQ(m->extra, 0);
    }
    TearDown();
  }
}

// The land is full of squares marked SQ_EL from the start, so it is the unbroken seals alone that
// keep holycause() from making even one draw. With seven seals broken, forty months must bring at
// least one Holy Cause and no title besides the three listed.
TEST_F(Arrivals, NoHolyCauseWithoutBrokenSeals) {
  playerclass[P] = CLASS_VOICEOFEL;
  ownblock(0, 0, 10, 10, 18);
  for (int32_t x = 0; x < 10; x++)
    for (int32_t y = 0; y < 10; y++) squares[x][y].spec |= SQ_EL;
  const randstate s = rndstate();
  holycause(P);
  EXPECT_EQ(drawssince(s), 0);
  sealsbroken = 7;
  int32_t causes = 0;
  for (int32_t month = 0; month < 40; month++) {
    holycause(P);
    for (int32_t m = 0; m <= msglast; m++) {
      const std::string t = messages[m].title;
      EXPECT_TRUE(t == "Holy Cause" || t == "Pilgrim" || t == "Religious Fervor") << t;
      causes += t == "Holy Cause";
    }
    // Emptied every month, so that no message is counted again in the next one.
    deletemsgs(-1);
  }
  EXPECT_GT(causes, 0);
}

// Calls holyarrival() with each case number directly, past the draw that would choose it, and
// compares title, full text and commander with the table.
TEST_F(Arrivals, EachHolyCauseCaseBringsItsHostWithItsText) {
  struct holycase {
    int32_t c;
    const char *commander;  // the commander's template, "" none
    const char *counted;    // the units whose number the text gives, "" none
    const char *text;
  };
  const holycase cases[] = {
      {0, "", "Flagellant", "%d Flagellants have come to aid your holy cause."},
      {1, "Saint", "Flagellant",
       "A Saint protected by a Heavenly Sword and %d Flagellants have come to aid your holy cause."},
      {2, "Paladin", "Templar", "A Paladin and %d Templars have come to aid your holy cause."},
      {3, "Angel", "", "An Angel has descended from the heavens to aid your holy cause."},
      {4, "Harbinger", "", "A Harbinger has descended from the heavens to aid your holy cause."},
      {5, "Arch Angel", "",
       "Angelic Warriors led by an Arch Angel have descended from the heavens to aid your holy cause."},
      {6, "Seraph", "", "A Seraph and a host of Angelic Warriors have descended from the heavens to aid your holy cause."},
      {7, "Ophan", "", "An Ophan has descended from the heavens to aid your holy cause."},
      {8, "", "Celestial Lion", "%d Celestial Lions have descended from the heavens to aid your holy cause."},
  };
  for (const holycase &c : cases) {
    SCOPED_TRACE(c.c);
    SetUp();
    sealsbroken = 1;
    // Case 0 sends a pilgrim one time in six instead.
    if (c.c == 0) seedwhere([] { return rnd(6) != 0; });
    // A single lion is told in the singular.
    if (c.c == 8) seedwhere([] { return rolldieopenhalf(3) >= 2; });
    // The seeds chosen above must be used at once: any draw made between them and this call would
    // shift the one they were picked for.
    holyarrival(P, c.c, 2, 5, 5);
    const message *m = nullptr;
    // Runs to the end of the table without stopping, so it keeps the last message to P.
    for (int32_t k = 0; k <= msglast; k++)
      if (messages[k].to == P) m = &messages[k];
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->title, "Holy Cause");
    char text[512];
    // The number expected in the text comes from the units really placed, so text and host have to
    // agree. Texts without a %d simply ignore the extra argument.
    snprintf(text, sizeof text, c.text, c.counted[0] ? living(c.counted) : 0);
    EXPECT_STREQ(m->text, text);
    if (c.commander[0]) {
      ASSERT_EQ(comlast, 0);
      EXPECT_STREQ(montab[unittab[comtab[0].unr].mnr].name, c.commander);
    } else {
      EXPECT_EQ(comlast, -1);
    }
    // A name alone would not tell apart templates that share it, so the Paladin is also checked by
    // its number.
    if (c.c == 2) {
      EXPECT_EQ(unittab[comtab[0].unr].mnr, mn2n("0:Paladin", 0));
    }
    TearDown();
  }
}

// Gives each class a hundred squares of the terrain its event looks for, in a month when the event
// is due, and runs the one group that holds it.
TEST_F(Arrivals, ClassEventsOfBothGroups) {
  struct eventcase {
    const char *what;
    int32_t cls;
    int16_t terrain;
    int32_t month;
    // Chooses the function under test: classevents2() when true, classevents1() when false.
    bool second;
    std::set<std::string> names;
  };
  // Finds the first terrain with the wanted property instead of fixing a number. The search starts
  // at 1, and the assertions below stop the test if nothing was found.
  int16_t deep = -1;
  for (int32_t t = 1; t <= terrainlast && deep < 0; t++)
    if (terrainhas(t, TSPEC_DEEPSPAWN)) deep = static_cast<int16_t>(t);
  int16_t cave = -1;
  for (int32_t t = 1; t <= terrainlast && cave < 0; t++)
    if (terrainhas(t, TSPEC_CAVE)) cave = static_cast<int16_t>(t);
  ASSERT_GT(deep, 0);
  ASSERT_GT(cave, 0);
  const eventcase cases[] = {
      {"Hoburg helpers", CLASS_BURGMEISTER, 70, 6, false, {"Horticulturist", "Horologist"}},
      {"Bakemono caves", CLASS_BAKEMONO, cave, 5, false, {"Bakemono Spearman", "Bakemono Bowman", "Bakemono Sho"}},
      {"forest trolls", CLASS_TROLLKING, 131, 5, false, {"Forest Troll"}},
      {"the Troll King's mother", CLASS_TROLLKING, TERR_SWAMP, 26, false, {"Old Troll"}},
      {"ant hills", CLASS_SCOURGELORD, 234, 5, true, {"Scourge Ant Queen", "Scourge Ant", "Black Ant", "Black Soldier Ant"}},
      {"the deep ones", CLASS_HIGHCULTIST, deep, 5, true,
       {"Insane Fisherman", "Hybrid Fisherman", "Hybrid Spearman", "Hybrid Soldier"}},
      {"Atavi villages", CLASS_MONKEYMAHARAJA, 348, 5, true, {"Atavi Archer", "Atavi Warrior", "Markata"}},
      {"Atavi villages of the Raksharaja", CLASS_RAKSHARAJA, 348, 5, true, {"Atavi Archer", "Atavi Warrior", "Markata"}},
      {"the Baron's towers", CLASS_BARON, 20, 5, true, {"Halberdier", "Archer"}},
      {"the Senator's towers", CLASS_SENATOR, 72, 5, true, {"Veles"}},
  };
  for (const eventcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    playerclass[P] = c.cls;
    gameturn = c.month;
    ownblock(1, 1, 10, 10, c.terrain);
    if (c.second)
      classevents2(P);
    else
      classevents1(P);
    const std::set<std::string> names = livingnames();
    // Something must have come, and nothing outside the listed names. A listed kind may be
    // missing, since the draws decide which of them appear.
    EXPECT_FALSE(names.empty());
    for (const std::string &n : names) EXPECT_TRUE(c.names.count(n)) << n;
    // Another class's lands breed nothing.
    TearDown();
  }
}

// Owns exactly ten caves in one row and wants at least one unit on each, so the groups have to
// spread over the caves and not gather on a few.
TEST_F(Arrivals, TenCavesGiveTenBakemonoGroups) {
  int16_t cave = -1;
  for (int32_t t = 1; t <= terrainlast && cave < 0; t++)
    if (terrainhas(t, TSPEC_CAVE)) cave = static_cast<int16_t>(t);
  playerclass[P] = CLASS_BAKEMONO;
  ownblock(1, 1, 10, 1, cave);
  classevents1(P);
  for (int32_t x = 1; x <= 10; x++) EXPECT_GE(squnits[x][1], 1) << x;
}

// SetUp empties the treasury, so the gold held afterwards is the gift itself. It must lie from 27
// to 125, and the message must name the same sum.
TEST_F(Arrivals, TheTrollKingsMotherSendsGold) {
  playerclass[P] = CLASS_TROLLKING;
  gameturn = 11;
  classevents1(P);
  const message *m = titled("Message from Home");
  ASSERT_NE(m, nullptr);
  const int32_t gold = playertab[P].res[RES_GOLD];
  EXPECT_GE(gold, 27);
  EXPECT_LE(gold, 125);
  char text[256];
  snprintf(text, sizeof text,
           "Mum thinks her son should do better and sent him a pot of gold. It contained %d gold coins.", gold);
  EXPECT_STREQ(m->text, text);
}

// Uses the month, the terrain and the block of the Hoburg helpers case above with another class,
// so only the class can be the reason for silence. No draws and no unit entry at all are stronger
// proof than no living units.
TEST_F(Arrivals, OtherClassesGetNoEvents) {
  playerclass[P] = KOBOLDKING;
  gameturn = 6;
  ownblock(1, 1, 10, 10, 70);
  const randstate s = rndstate();
  classevents1(P);
  classevents2(P);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(unitlast, -1);
}

// Gives three players one event each and runs them all through beforeturn(): heroes for player 0
// on gold mines, holy causes for player 1, and brigands for player 2 from a lair and an
// enchantment on the next square. This shows that the start of a turn really reaches all three.
TEST_F(Arrivals, TheStartOfATurnBringsHeroesHolyCausesAndBrigands) {
  controller[1] = CTRL_AI;
  controller[2] = CTRL_HUMAN;
  playertab[1].ailevel = 2;
  playerclass[0] = DWARFQUEEN;
  playerclass[1] = CLASS_VOICEOFEL;
  playerclass[2] = 0;
  ownblock(0, 0, 40, 8, GOLDMINE);
  paint(0, 10, 40, 8, 18);
  for (int32_t x = 0; x < 40; x++)
    for (int32_t y = 10; y < 18; y++) {
      // Set square by square because ownblock() gives land to P only.
      setsqowner(x, y, 1);
      squares[x][y].spec |= SQ_EL;
    }
  paint(5, 25, 1, 1, TERR_BRIGANDLAIR);
  setsqowner(5, 25, 2);
  setsqowner(6, 25, 2);
  putench(46, 2, 6, 25, 0);
  sealsbroken = 1;
  playertab[1].devotions = 4;
  const int32_t level = debuglevel;
  // The arrivals are recognised by their lines in the debug log, which has to be switched on for
  // that. The old level is kept and put back after the capture.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  bool hero = false;
  // The hero is left to chance, so months pass until he comes, up to 399. He is looked for only
  // after all three players have had their turn, so the others get theirs in the last month too.
  for (int32_t month = 5; month < 400 && !hero; month++) {
    gameturn = month;
    for (int32_t p = 0; p < 3; p++) beforeturn(p, 0);
    hero = living("Chosen of Dvalin") > 0;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = level;
  EXPECT_TRUE(hero);
  EXPECT_NE(out.find("Hero Chosen of Dvalin (20,0): 33 15 34 -1 at 34"), std::string::npos);
  EXPECT_NE(out.find("priest_freespawn, seals 1"), std::string::npos);
  EXPECT_NE(out.find("brigand-spawn-ench 3 (player 2)"), std::string::npos);
}

}  // namespace
