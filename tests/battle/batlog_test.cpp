// The battle log: its lines, their units and levels, relevance and style.
#include "battle/batlog.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/log.h"

namespace {

class BatLog : public ::testing::Test {
 protected:
  void SetUp() override {
    clearbattlelog();
    batlogoff = 0;
    batlogsel = -1;
    batlogorder = 0;
    batlogshow = 0;
  }
  void TearDown() override {
    debuglevel = 0;
    drawbattleloghook = nullptr;
    battlelogscreenhook = nullptr;
  }
};

// Records the lines and returns what the debug log printed meanwhile.
template <typename F>
std::string debugof(F record) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  record();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

// Records the format and arguments as a line of each kind and gives what
// snprintf makes of them, cut as a line of the debug log is.
template <typename... A>
std::string asprinted(const char *fmt, A... args) {
  battlelogline(1, 2, BATLOG_EVENT, fmt, args...);
  battlelogtext(BATLOG_GENERAL, fmt, args...);
  char want[BATLOGLINE_SIZE];
  snprintf(want, sizeof want, fmt, args...);
  return want;
}

}  // namespace

TEST_F(BatLog, LinesReadAsTheirFormatsPrintThem) {
  const std::string a(80, 'a'), b(80, 'b'), c(62, 'c');
  const struct {
    const char *name;
    std::function<std::string()> record;
  } cases[] = {
      {"a name and a number", [] { return asprinted("%s takes %d points of damage", "Goblin the Elder", 7); }},
      {"the extreme numbers", [] { return asprinted("%d %d %d %d", INT_MIN, INT_MAX, 0, -5); }},
      {"a percent sign", [] { return asprinted("%d%% of %s", 40, "them"); }},
      {"an empty name", [] { return asprinted("[%s]", ""); }},
      {"cut in the middle of a name", [&] { return asprinted("%s and %s", a.c_str(), b.c_str()); }},
      {"cut in the middle of a number", [&] { return asprinted("%s%d", std::string(97, 'x').c_str(), 12345); }},
      {"just short of the cut of the log", [&] { return asprinted("%s%s", c.c_str(), "d"); }},
      {"just over it", [&] { return asprinted("%s%s", c.c_str(), "de"); }},
      {"widths, hex and characters", [] { return asprinted("%3d|%-5s|%x|%c", 7, "ab", 255, 'z'); }},
      {"a wide number after a plain one", [] { return asprinted("%d and %5d", 1, 2); }},
      {"a character after names", [] { return asprinted("%s %s%c", "Orc", "Spear", '!'); }},
      {"a null character cuts the line", [] { return asprinted("%s%c%s", "Orc", 0, "tail"); }},
      {"hex past the cut of the log", [&] { return asprinted("%s%d%x", c.c_str(), 1234, 255); }},
      {"hex past the cut of a line", [] { return asprinted("%s%x", std::string(99, 'y').c_str(), 255); }},
      {"a cut right after a percent sign", [&] { return asprinted("%s%%%d", c.c_str(), 5); }},
      {"a name cut to nothing", [&] { return asprinted("%s%s", std::string(63, 'z').c_str(), "Orc"); }},
      {"a null name", [] { return asprinted("%s and %s", "Orc", static_cast<const char *>(nullptr)); }},
      {"literal text alone", [] { return asprinted("%s", "The battle begins"); }},
  };
  // Lines are written one way while the debug log is on and straight into
  // the log while it is off: both keep the same text.
  for (const int32_t level : {1, 0}) {
    for (const auto &k : cases) {
      SCOPED_TRACE(std::string(k.name) + (level ? ", debug log on" : ", debug log off"));
      clearbattlelog();
      std::string want;
      const std::string out = level ? debugof([&] { want = k.record(); }) : (want = k.record(), "");
      const std::string kept = want.substr(0, BATLOGTEXT_SIZE - 1);
      ASSERT_EQ(batloglast, 1);
      EXPECT_EQ(std::string(batlog[0].text), kept);
      EXPECT_EQ(std::string(batlog[1].text), kept);
      if (level) {
        EXPECT_EQ(out, "bt1: " + want + " [unr 1][vic 2]\n" + "bt0: " + want + " [unr -1][vic -1]\n");
      }
    }
  }
}

TEST_F(BatLog, LinesCarryTheirUnitsAndGoToTheDebugLog) {
  const std::string out = debugof([] {
    battlelogline(7, 9, 1, "%s attacks with %s", "Goblin", "Spear");
    battlelogline(BATLOG_PREVIOUS, 12, 2, "%d damage", 4);
    battlelogline(3, BATLOG_PREVIOUS, 3, "detail");
    battlelogtext(0, "Round %d", 2);
    battlelogtext(2, "%s", "splits");
  });
  ASSERT_EQ(batloglast, 4);
  const struct {
    const char *text;
    int16_t level;
    int32_t actor, victim;
  } expected[] = {
      {"Goblin attacks with Spear", 1, 7, 9}, {"4 damage", 2, 7, 12}, {"detail", 3, 3, 12},
      {"Round 2", 0, -1, -1},                 {"splits", 2, -1, -1},
  };
  for (int32_t i = 0; i <= batloglast; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(batlog[i].text, expected[i].text);
    EXPECT_EQ(batlog[i].level, expected[i].level);
    EXPECT_EQ(batlog[i].actor, expected[i].actor);
    EXPECT_EQ(batlog[i].victim, expected[i].victim);
  }
  EXPECT_EQ(out,
            "bt1: Goblin attacks with Spear [unr 7][vic 9]\n"
            "bt2: 4 damage [unr 7][vic 12]\n"
            "bt3: detail [unr 3][vic 12]\n"
            "bt0: Round 2 [unr -1][vic -1]\n"
            "bt2: splits [unr -1][vic -1]\n");
}

TEST_F(BatLog, AnyLevelButTheGeneralOneKeepsThePreviousUnits) {
  battlelogline(5, 6, 1, "hit");
  battlelogtext(10, "%s casts %s", "Mage", "Fire");
  EXPECT_EQ(batlog[1].actor, 5);
  EXPECT_EQ(batlog[1].victim, 6);
  battlelogtext(0, "%s", "");
  battlelogtext(1, "later");
  EXPECT_EQ(batlog[3].actor, -1);
  EXPECT_EQ(batlog[3].victim, -1);
}

TEST_F(BatLog, LongLinesAreCutInTheLogButNotInTheDebugLog) {
  const std::string text(120, 'x');
  const std::string out = debugof([&] { battlelogtext(1, "%s", text.c_str()); });
  EXPECT_EQ(std::string(batlog[0].text), std::string(63, 'x'));
  EXPECT_EQ(out, "bt1: " + std::string(99, 'x') + " [unr -1][vic -1]\n");
}

TEST_F(BatLog, AFullLogDropsItsOldestLine) {
  for (int32_t i = 0; i < MAXBATLOG; i++) battlelogline(i, -1, 1, "line %d", i);
  EXPECT_EQ(batloglast, MAXBATLOG - 1);
  EXPECT_STREQ(batlog[0].text, "line 0");
  battlelogline(-1, -1, 1, "line %d", MAXBATLOG);
  EXPECT_EQ(batloglast, MAXBATLOG - 1);
  EXPECT_STREQ(batlog[0].text, "line 1");
  EXPECT_EQ(batlog[0].actor, 1);
  EXPECT_STREQ(batlog[MAXBATLOG - 2].text, "line 2499");
  EXPECT_STREQ(batlog[MAXBATLOG - 1].text, "line 2500");
}

// A long battle writes several logs' worth of lines; whatever the number,
// the log holds the newest MAXBATLOG of them, oldest first.
TEST_F(BatLog, ALongBattleKeepsItsNewestLinesInOrder) {
  // The totals lie around the points where the log's window moves within its
  // store, for stores of up to sixteen logs.
  std::vector<int32_t> totals = {MAXBATLOG + 1, 3 * MAXBATLOG + 7};
  for (int32_t k = 2; k <= 17; k++)
    for (const int32_t d : {-1, 0, 1}) totals.push_back(k * MAXBATLOG + d);
  totals.push_back(33 * MAXBATLOG + 5);
  for (const int32_t total : totals) {
    SCOPED_TRACE(total);
    clearbattlelog();
    for (int32_t i = 0; i < total; i++) battlelogline(i, i + 1, 1, "line %d", i);
    ASSERT_EQ(batloglast, MAXBATLOG - 1);
    const int32_t first = total - MAXBATLOG;
    for (int32_t i = 0; i < MAXBATLOG; i++) {
      char want[32];
      snprintf(want, sizeof want, "line %d", first + i);
      ASSERT_STREQ(batlog[i].text, want) << "at " << i;
      ASSERT_EQ(batlog[i].actor, first + i);
      ASSERT_EQ(batlog[i].victim, first + i + 1);
    }
  }
  clearbattlelog();
  battlelogline(1, 2, 1, "after");
  EXPECT_STREQ(batlog[0].text, "after");
}

TEST_F(BatLog, NothingIsRecordedWhileTheLogIsOff) {
  battlelogline(1, 2, 1, "kept");
  batlogoff = 1;
  const std::string out = debugof([] {
    battlelogline(3, 4, 1, "dropped");
    battlelogtext(0, "dropped too");
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(batloglast, 0);
  batlogoff = 0;
  battlelogline(BATLOG_PREVIOUS, BATLOG_PREVIOUS, 2, "after");
  EXPECT_EQ(batlog[1].actor, 1);
  EXPECT_EQ(batlog[1].victim, 2);
}

TEST_F(BatLog, RelevanceToTheSelectedUnit) {
  constexpr int32_t ME = 40, FOE = 41, OTHER = 42;
  battlelogline(-1, -1, 0, "Round 1");                      // 0
  battlelogline(ME, BATLOG_ATTACK, 1, "me attacks");        // 1
  battlelogline(ME, FOE, 2, "foe takes damage");            // 2
  battlelogline(FOE, BATLOG_ATTACK, 1, "foe attacks");      // 3
  battlelogline(FOE, ME, 2, "I take damage");               // 4
  battlelogline(OTHER, BATLOG_ATTACK, 1, "other attacks");  // 5
  battlelogline(OTHER, FOE, 2, "foe hit again");            // 6
  battlelogline(OTHER, BATLOG_SPELL, 10, "other casts");    // 7
  battlelogline(OTHER, FOE, 2, "foe burns");                // 8
  battlelogline(OTHER, ME, 3, "I burn too");                // 9
  battlelogline(FOE, BATLOG_SPELL, 10, "foe casts");        // 10
  battlelogline(FOE, FOE, 2, "foe heals");                  // 11
  battlelogline(FOE, OTHER, 1, "foe flees");                // 12
  battlelogline(OTHER, ME, 2, "a stray hit");               // 13
  battlelogline(BATLOG_ATTACK, 3, 1, "an attack told later"); // 14
  battlelogline(ME, -1, 1, "me again");                     // 15
  battlelogline(OTHER, BATLOG_ATTACK, 1, "other attacks last"); // 16
  const struct {
    int32_t sel;
    std::vector<int32_t> relevance;  // lines 0..16
  } cases[] = {
      {-1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {ME, {1, 1, 1, 2, 2, 0, 0, 2, 0, 2, 0, 0, 0, 2, 1, 1, 0}},
      {FOE, {1, 2, 2, 1, 1, 2, 2, 2, 2, 0, 1, 2, 1, 0, 0, 0, 0}},
      {OTHER, {1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 2, 1, 0, 0, 1}},
  };
  for (const auto &c : cases) {
    batlogsel = c.sel;
    for (int32_t i = 0; i <= batloglast; i++) EXPECT_EQ(batlogrelevance(i), c.relevance[i]) << c.sel << " line " << i;
    EXPECT_EQ(batlogrelevance(batloglast + 1), c.sel < 0 ? 1 : 0);
  }
}

TEST_F(BatLog, TheStyleOfALine) {
  constexpr int32_t ME = 40;
  battlelogline(-1, -1, 0, "Round 1");            // 0
  battlelogline(ME, 41, 1, "me hits");            // 1
  battlelogline(41, ME, 1, "I am hit");           // 2
  battlelogline(41, ME, 2, "damage to me");       // 3
  battlelogline(41, 43, 2, "damage to another");  // 4
  battlelogline(41, ME, 10, "a spell on me");     // 5
  battlelogline(41, 43, 10, "a spell elsewhere"); // 6
  battlelogline(41, ME, 9, "a deep detail");      // 7
  battlelogline(41, ME, 11, "an odd level");      // 8
  const struct {
    int32_t sel, order, line;
    batlogstyle style;
  } cases[] = {
      {-1, 0, 0, {1, 1, 0.5f, false, false}},     {-1, 0, 1, {1, 1, 1, false, false}},
      {-1, 0, 3, {0.8f, 0.8f, 0.8f, true, false}}, {-1, 0, 5, {0.6f, 1, 0.6f, false, false}},
      {ME, 0, 1, {1, 1, 1, false, false}},        {ME, 0, 2, {1, 0.5f, 0.5f, false, false}},
      {ME, 0, 3, {0.8f, 0.4f, 0.4f, true, false}}, {ME, 0, 4, {0.8f, 0.8f, 0.8f, true, true}},
      {ME, 0, 5, {0.6f, 0.5f, 0.3f, false, false}}, {ME, 0, 6, {0.6f, 1, 0.6f, false, true}},
      {ME, 0, 7, {0.8f, 0.4f, 0.4f, true, false}}, {ME, 0, 8, {1, 0.5f, 0.5f, false, false}},
      {ME, 0, 0, {1, 1, 0.5f, false, false}},     {ME, 1, 2, {1, 1, 1, false, false}},
      {ME, 1, 4, {0.8f, 0.8f, 0.8f, true, false}}, {ME, 1, 5, {0.6f, 1, 0.6f, false, false}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "sel " << c.sel << " order " << c.order << " line " << c.line);
    batlogsel = c.sel;
    batlogorder = c.order;
    const batlogstyle s = batloglinestyle(c.line);
    EXPECT_FLOAT_EQ(s.r, c.style.r);
    EXPECT_FLOAT_EQ(s.g, c.style.g);
    EXPECT_FLOAT_EQ(s.b, c.style.b);
    EXPECT_EQ(s.indented, c.style.indented);
    EXPECT_EQ(s.hidden, c.style.hidden);
  }
}

namespace {
int panels = 0, screens = 0;
void countpanel() { panels++; }
void countscreen() { screens++; }
}  // namespace

TEST_F(BatLog, DrawingGoesThroughTheDisplaysHooks) {
  drawbattlelog();
  battlelogscreen();
  drawbattleloghook = countpanel;
  battlelogscreenhook = countscreen;
  drawbattlelog();
  EXPECT_EQ(panels, 0);
  batlogshow = 1;
  drawbattlelog();
  battlelogscreen();
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(screens, 1);
}
