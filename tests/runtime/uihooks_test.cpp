/*
 * Checks how messages and questions reach the player: through a hook when one is set, otherwise as
 * printed text, a default answer or nothing. The hooks used here are lambdas that record what they
 * receive in static variables, which the tests then compare. Hooks, translations, debuglevel and
 * statustext are state shared by the whole program, so each test has to put back what it changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/log.h"
#include "runtime/translate.h"
#include "runtime/uihooks.h"

namespace {

TEST(Uihooks, TextFormOfBoxmsgPrintsTheTranslatedText) {
  cleartranslations();
  ASSERT_EQ(addtranslation("Failed to load '%s'", "Laden von '%s' fehlgeschlagen"), 0);
  testing::internal::CaptureStdout();
  // The translated format is filled with the caller's arguments, and boxmsg ends the line itself.
  // The second text has no translation and is printed as given.
  boxmsg("Failed to load '%s'", "alt");
  boxmsg("Nothing to translate %d", 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Laden von 'alt' fehlgeschlagen\nNothing to translate 3\n");
  cleartranslations();
}

TEST(Uihooks, DrawnFormReceivesTheFormattedText) {
  // Static, so that the lambda below can use it without a capture.
  static std::string shown;
  boxmsghook = [](const char *, const char *text) { shown = text; };
  boxmsg("%d of %s", 2, "three");
  boxmsghook = nullptr;
  EXPECT_EQ(shown, "2 of three");
}

// Without a window a timed message goes to the log, a frame of a progress
// line shows nothing, and a status text is kept whatever the display; with
// one, the hook gets every form but the kept status text.
TEST(Uihooks, ShowmsgFormsWithAndWithoutTheWindow) {
  static std::string shown;
  const struct {
    const char *what;
    bool hook;
    // A positive value is a display time; -1 shows a single frame, -2 an empty one, and -3 stores
    // the text in statustext.
    int ms;
    const char *logged, *seen, *status;
  } cases[] = {
      {"timed, no window", false, 500, "Ritual failed 3\n", "", ""},
      {"one frame, no window", false, -1, "", "", ""},
      {"empty frame, no window", false, -2, "", "", ""},
      {"status, no window", false, -3, "", "", "Ritual failed 3"},
      {"timed, window", true, 500, "", "500:Ritual failed 3", ""},
      {"one frame, window", true, -1, "", "-1:Ritual failed 3", ""},
      {"status, window", true, -3, "", "", "Ritual failed 3"},
  };
  // The log level is held at 1 while the cases run and put back afterwards, so other tests keep
  // theirs.
  const int32_t level = debuglevel;
  debuglevel = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    // Cleared for each case, so a status kept by an earlier one cannot pass for a new one.
    statustext[0] = 0;
    showmsghook = nullptr;
    if (c.hook) showmsghook = [](int ms, const char *text) { shown = std::to_string(ms) + ":" + text; };
    testing::internal::CaptureStdout();
    showmsg(c.ms, "%s %d", "Ritual failed", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.logged);
    EXPECT_EQ(shown, c.seen);
    EXPECT_EQ(std::string(statustext), c.status);
  }
  debuglevel = level;
  showmsghook = nullptr;
  statustext[0] = 0;
}

TEST(Uihooks, BoxconfirmAsksTheTranslatedQuestionAndIsNoWithoutAWindow) {
  EXPECT_EQ(boxconfirm("Are you sure you want to quit?"), 0);
  static std::string asked;
  // The hook reads this when it is called, so the loop can change the answer without setting the
  // hook again.
  static int32_t answer;
  boxconfirmhook = [](const char *question) {
    asked = question;
    return answer;
  };
  cleartranslations();
  ASSERT_EQ(addtranslation("Are you sure you want to quit?", "Wirklich beenden?"), 0);
  // Just 1 counts as yes; 2 and -1 must come back as 0.
  for (const int32_t a : {1, 0, 2, -1}) {
    SCOPED_TRACE(a);
    answer = a;
    EXPECT_EQ(boxconfirm("Are you sure you want to quit?"), a == 1 ? 1 : 0);
    EXPECT_EQ(asked, "Wirklich beenden?");
  }
  cleartranslations();
  boxconfirmhook = nullptr;
}

TEST(Uihooks, FadingLinesGoToTheHookOnlyAndAreCut) {
  testing::internal::CaptureStdout();
  fadingmsg(3, "%s found it.", "nobody");  // no hook: no text form
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  static std::string shown;
  static int32_t sample;
  fadingmsghook = [](int32_t s, const char *text) {
    sample = s;
    shown = text;
  };
  fadingmsg(29, "%s found %d.", "Olaf", 2);
  EXPECT_EQ(sample, 29);
  EXPECT_EQ(shown, "Olaf found 2.");
  // Ten characters more than the buffer size, so the hook must get FADINGTEXT_SIZE - 1 of them,
  // the last byte being the terminator.
  const std::string longtext(FADINGTEXT_SIZE + 10, 'x');
  fadingmsg(1, "%s", longtext.c_str());
  EXPECT_EQ(shown, longtext.substr(0, FADINGTEXT_SIZE - 1));
  cleartranslations();
  ASSERT_EQ(addtranslation("%s found %d.", "%s fand %d."), 0);
  // The translation is looked up by the format and not by the finished sentence, so one entry
  // serves whatever names and numbers are filled in.
  fadingmsg(29, "%s found %d.", "Olaf", 2);
  EXPECT_EQ(shown, "Olaf fand 2.");
  cleartranslations();
  fadingmsghook = nullptr;
}

TEST(Uihooks, ChooseUnitAsksTheHookForSquaresOnTheMap) {
  static std::string asked;
  const struct {
    const char *what;
    bool hook;
    int32_t x, y;
    int32_t unit;
    const char *seen;  // what the hook was asked, empty when it was not
  } cases[] = {
      {"no window", false, 4, 5, -1, ""},
      {"a pick", true, 4, 5, 17, "Select Target Unit 4,5 mode 1 viewer 3"},
      {"left of the map", true, -1, 5, -1, ""},
      {"above the map", true, 4, -1, -1, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied before each case, so an empty value afterwards proves that the hook was not asked.
    asked.clear();
    chooseunithook = nullptr;
    if (c.hook)
      chooseunithook = [](const char *title, int32_t x, int32_t y, int32_t mode, int32_t viewer) {
        asked = std::string(title) + " " + std::to_string(x) + "," + std::to_string(y) + " mode " +
                std::to_string(mode) + " viewer " + std::to_string(viewer);
        // Differs from the -1 that stands for no unit, which shows that chooseunit hands on the
        // hook's pick.
        return 17;
      };
    EXPECT_EQ(chooseunit("Select Target Unit", c.x, c.y, 1, 3), c.unit);
    EXPECT_EQ(asked, c.seen);
  }
  chooseunithook = nullptr;
}

}  // namespace
