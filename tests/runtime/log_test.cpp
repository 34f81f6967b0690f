#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "runtime/dirs.h"
#include "runtime/log.h"
#include "support/testdirs.h"

namespace {

struct logstate {
  logstate() { reset(); }
  ~logstate() { reset(); }
  static void reset() {
    debuglevel = 0;
    logstamp = 0;
    timingon = 0;
    timerdepth = -1;
  }
};

// The stamp goes with the warning on the standard output, never alone.
TEST(Log, WarningGoesToStdoutOnlyWithDebugLevel) {
  logstate s;
  struct {
    int level;
    uint8_t stamp;
    const char *out;
  } cases[] = {{0, 0, ""}, {1, 0, "careful 7\n"}, {3, 0, "careful 7\n"}, {0, 1, ""}, {1, 1, "[0-9]{7,8}  careful 7\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.stamp);
    debuglevel = c.level;
    logstamp = c.stamp;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logwarning("careful %d\n", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "careful 7\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(out, std::regex(c.out))) << out;
  }
}

TEST(Log, DebugLinesFollowTheLevel) {
  logstate s;
  struct {
    int level;
    const char *out;
  } cases[] = {{0, ""}, {1, "one\n"}, {2, "one\ntwo\n"}, {3, "one\ntwo\nthree\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    debuglevel = c.level;
    testing::internal::CaptureStdout();
    logdebug1("one\n");
    logdebug2("two\n");
    logdebug3("three\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
  }
}

// The stamp is at least seven digits wide, zero-padded; the 24-bit clock can
// reach eight.
TEST(Log, StampIsZeroPaddedMillisecondsAndTwoBlanks) {
  logstate s;
  debuglevel = 1;
  logstamp = 1;
  testing::internal::CaptureStdout();
  logdebug1("stamped\n");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::regex_match(out, std::regex("[0-9]{7,8}  stamped\n"))) << out;
}

TEST(Log, NestedTimersIndentAndStopAtEightLevels) {
  logstate s;
  timingon = 1;
  testing::internal::CaptureStdout();
  for (int k = 0; k < 9; k++) starttimer();
  for (int k = 8; k >= 0; k--) stoptimer(("t" + std::to_string(k)).c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(timerdepth, -1);
  // The ninth timer is counted but not timed; the others end innermost first.
  std::string expected;
  for (int k = 7; k >= 0; k--) expected += std::string(2 * k, ' ') + "t" + std::to_string(k) + ": 0 ms\n";
  EXPECT_EQ(std::regex_replace(out, std::regex(": [0-9]+ ms"), ": 0 ms"), expected);
}

TEST(Log, StopTimerWithoutTimerChangesNothing) {
  logstate s;
  timingon = 1;
  testing::internal::CaptureStdout();
  stoptimer("nothing");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(timerdepth, -1);
}

TEST(Log, FatalTextAbortsAfterReport) {
  EXPECT_DEATH(fatalexit("gc, bad cnr"), "Något gick fel\ngc, bad cnr\n");
  EXPECT_DEATH(fatalexitf("getcom: bad com unr %d", 12), "getcom: bad com unr 12");
  EXPECT_DEATH(fatalif(true, "isst %s", "x"), "Något gick fel\nisst x");
  fatalif(false, "never");
}

// A failure inside the exit's own clean-up (a damaged block met as the
// sounds are released) ends the program at once, with both texts reported,
// instead of calling the clean-up again without end.
TEST(Log, AFailureDuringTheCleanUpEndsTheExit) {
  struct cleanupcase {
    const char *text, *report;
  };
  const cleanupcase cases[] = {
      {"gc, bad cnr", "^Något gick fel\ngc, bad cnr\nmyfree: bad block\n$"},
      {"", "^Något gick fel\nmyfree: bad block\n$"},
  };
  void (*const saved)() = exithook_sound;
  exithook_sound = [] { fatalexit("myfree: bad block"); };
  for (const cleanupcase &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DEATH(fatalexit(c.text), c.report);
  }
  exithook_sound = saved;
}

TEST(Log, OrderlyExitRemovesTheTemporaryFolder) {
  testdirs dirs;
  std::string temp = filepath_temp;
  writetestfile(temp + "/tmp_ingt", "inget");
  // The exit runs in a child process; the folder it removes is shared.
  EXPECT_EXIT(fatalexit(""), testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(temp));
}

}  // namespace
