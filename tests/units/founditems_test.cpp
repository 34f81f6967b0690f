// Found magic items: who takes the item on the square and how a human owner
// hears of it.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/unitfixture.h"
#include "turn/gameloop.h"
#include "units/founditems.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

// Each test calls founditem on square (5, 5) through find and then reads what it left behind: the
// item slots of the units there, the texts stored by the two hooks, and the captured log. SetUp
// makes item 1 one that a Test Body can carry and item 2 one that it cannot, so the item number
// decides whether anything can be taken. The hooks write to statics shared by all tests, which is
// why SetUp clears them.
constexpr int32_t BODY = 10;     // misc slots only
constexpr int32_t NOSLOTS = 11;  // takes nothing

// What the owner was told, by each way of telling.
static std::string boxtext, fadingtext;
// Stays at the -1 from SetUp until the fading hook runs.
static int32_t fadingsample;

class Founditems : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(BODY, "Test Body");
    plaintemplate(NOSLOTS, "Test Blob");
    montab[NOSLOTS].spec = SPEC_NOSLOTS;
    makeitem(1, {});
    itemtab[1].type = IT_MISC;
    makeitem(2, {});
    // BODY has no slot for a weapon, so item 2 fits neither template.
    itemtab[2].type = IT_WEAPON;
    itemlast = 2;
    controller[0] = CTRL_HUMAN;
    controller[1] = CTRL_AI;
    ubr = 0;
    servermode = 0;
    boxtext.clear();
    fadingtext.clear();
    fadingsample = -1;
    // The lambdas capture nothing and write to the file's statics, so the last text of each kind
    // can be read after founditem returns.
    boxmsghook = [](const char *, const char *text) { boxtext = text; };
    fadingmsghook = [](int32_t sample, const char *text) {
      fadingsample = sample;
      fadingtext = text;
    };
  }
  void TearDown() override {
    // The hooks and flags are globals that outlive the fixture, so they are put back for whatever
    // test runs next.
    boxmsghook = nullptr;
    fadingmsghook = nullptr;
    ubr = 0;
    servermode = 0;
    itemlast = -1;
    debuglevel = 0;
    unitworld::TearDown();
  }
};

static int32_t commander(int32_t owner, int32_t mnr = BODY) {
  const int32_t c = newcom(5, 5, owner, mnr);
  snprintf(comtab[c].name, COMNAME_SIZE, "Olaf");
  // Empties every slot, so an item found there later was placed by founditem.
  for (int16_t &i : unittab[comtab[c].unr].items) i = -1;
  return c;
}

static int32_t trooper(int32_t owner, int32_t mnr = BODY) {
  const int32_t u = newunit(5, 5, owner, -1, mnr);
  for (int16_t &i : unittab[u].items) i = -1;
  return u;
}

static bool carries(int32_t u, int32_t item) {
  for (int16_t i : unittab[u].items)
    if (i == item) return true;
  return false;
}

// Runs founditem with the log captured; the log goes to logout.
static int32_t find(int32_t item, int32_t mode, int32_t value, std::string &logout) {
  debuglevel = 1;
  // Each capture must be closed by GetCapturedStdout before the next one starts, so nothing may
  // return between the two calls.
  testing::internal::CaptureStdout();
  const int32_t r = founditem(5, 5, item, mode, value);
  logout = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return r;
}

// Mode 4 asks for a box, 2 for a fading line and 1 for a message, which is sent only with ubr set.
// Mode 3 lets ubr choose between message and box. With servermode set, modes 4 and 2 both end as a
// message carrying the full news.
TEST_F(Founditems, HowTheOwnerHearsOfIt) {
  const std::string news = "Olaf the Test Body has found a magic item.\nIt was a test item 1.";
  struct {
    const char *what;
    int32_t mode;
    uint8_t ubr, server;
    const char *box, *fading, *message;
  } cases[] = {
      {"a box", 4, 0, 0, news.c_str(), "", ""},
      {"a fading line", 2, 0, 0, "", "Olaf the Test Body found a magic treasure.", ""},
      {"a message needs the flag", 1, 0, 0, "", "", ""},
      {"a message", 1, 1, 0, "", "", news.c_str()},
      {"by the flag, on", 3, 1, 0, "", "", news.c_str()},
      {"by the flag, off", 3, 0, 0, news.c_str(), "", ""},
      {"a server sends a message for a box", 4, 0, 1, "", "", news.c_str()},
      {"a server sends a message for a fading line", 2, 0, 1, "", "", news.c_str()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the texts and rebuilds the square, or the commander of the last case could take the
    // item.
    SetUp();
    ubr = c.ubr;
    servermode = c.server;
    const int32_t cnr = commander(0);
    std::string log;
    EXPECT_EQ(find(1, c.mode, 0, log), 1);
    EXPECT_TRUE(carries(comtab[cnr].unr, 1));
    EXPECT_NE(log.find("founditem, test item 1, textmsg " + std::to_string(c.mode) + "\n"), std::string::npos) << log;
    EXPECT_EQ(boxtext, c.box);
    EXPECT_EQ(fadingtext, c.fading);
    if (c.fading[0]) {
      EXPECT_EQ(fadingsample, SAMPLE_TREASURE);
    }
    // Where no message is expected, only the prefix is searched for, so a message to player 0 with
    // any text at all fails the case.
    const std::string message = c.message[0] ? "msg to 0: '" + std::string(c.message) + "'\n" : "msg to 0: '";
    EXPECT_EQ(log.find(message) != std::string::npos, c.message[0] != 0) << log;
  }
}

// The commander is asked first but has no slots, so the item passes to the plain unit, and the
// news says "A Test Body" instead of a name.
TEST_F(Founditems, AUnitTakesWhatTheCommandersCannot) {
  const int32_t cnr = commander(0, NOSLOTS);
  const int32_t u = trooper(0);
  std::string log;
  EXPECT_EQ(find(1, 4, 0, log), 1);
  EXPECT_FALSE(carries(comtab[cnr].unr, 1));
  EXPECT_TRUE(carries(u, 1));
  EXPECT_EQ(boxtext, "A Test Body has found a magic item.\nIt was a test item 1.");
}

TEST_F(Founditems, ASquareWithoutCommanders) {
  const int32_t u = trooper(0);
  std::string log;
  EXPECT_EQ(find(1, 2, 0, log), 1);
  EXPECT_TRUE(carries(u, 1));
  EXPECT_NE(log.find("founditem, no com (5,5)\n"), std::string::npos) << log;
  EXPECT_EQ(fadingtext, "A Test Body found a magic treasure.");
}

TEST_F(Founditems, AComputerArmyTakesItSilently) {
  const int32_t cnr = commander(1);
  std::string log;
  EXPECT_EQ(find(1, 4, 0, log), 1);
  EXPECT_TRUE(carries(comtab[cnr].unr, 1));
  EXPECT_EQ(boxtext, "");
  controller[1] = CTRL_NETSELF;  // this program's own network seat is told
  // The commander already carries item 1 from the first call and is still given it again.
  EXPECT_EQ(find(1, 4, 0, log), 1);
  EXPECT_EQ(boxtext, "Olaf the Test Body has found a magic item.\nIt was a test item 1.");
}

TEST_F(Founditems, NobodyToTakeIt) {
  std::string log;
  EXPECT_EQ(find(1, 4, 0, log), 0);
  EXPECT_NE(log.find("founditem, no com (5,5)\nfounditem, no unit (5,5)\n"), std::string::npos) << log;
  // An item that fits nobody is not placed and not announced.
  commander(0);
  trooper(0);
  EXPECT_EQ(find(2, 4, 0, log), 0);
  EXPECT_EQ(boxtext, "");
  for (int32_t u = 0; u <= unitlast; u++) EXPECT_FALSE(carries(u, 2));
  // Item -1 is refused before anything is logged, unlike the empty square above, which logs both
  // failed searches.
  EXPECT_EQ(find(-1, 4, 0, log), 0);
  EXPECT_EQ(log, "");
}
