/*
 * Runs the built program as a child process and judges it from outside: by exit code or signal, by
 * what it wrote to its two output streams, and by what it left on disk. Each test makes its own
 * programenv, puts any mod files in place before the launch, then passes the switches to runvrk5.
 * Most runs use -t, so they need no display, and the messages are matched as parts of the output,
 * not as the whole of it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/runprogram.h"
#include "support/testdirs.h"

namespace {

// Everything left in the temporary area after the program ended.
int templeftovers(const programenv &env) {
  int n = 0;
  // The iterator does not go into subfolders, so a leftover folder counts as one whatever it
  // holds.
  for (const auto &e : std::filesystem::directory_iterator(env.tmp)) {
    (void)e;
    n++;
  }
  return n;
}

TEST(Startup, TextOnlyRunsWholeStartupAndWarns) {
  programenv env;
  programrun r = runvrk5(env, {"-t"});
  // The misplaced -t is only warned about: the run still has to end with code 0.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("--textonly can only be used for servers.\n"), std::string::npos) << r.err;
  EXPECT_EQ(templeftovers(env), 0);
  // The save directory and its subfolders were made.
  for (const char *sub : {"maps", "mods", "saves"}) EXPECT_TRUE(std::filesystem::is_directory(env.save + "/" + sub));
}

TEST(Startup, DebugLogShowsTheStartupLinesInOrder) {
  programenv env;
  programrun r = runvrk5(env, {"-d", "-t"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The temporary path is matched only up to "vrk5_", because the rest of the folder's name is not
  // fixed here.
  expectinorder(r.out, {"-- Vrk 5.35 starting --\n", "OS version: ", "filepath_data: '" + env.data + "'\n",
                        "filepath_batmaps: '", "filepath_temp: '" + env.tmp + "/vrk5_", "filepath_mods: '",
                        "filepath_save: '" + env.save + "'\n", "filepath_savegames: '", "filepath_gamelogs: '",
                        "filename_exe: '", "date: ", "findallmods\n", "findallmods, parse 0 mods\n"});
  // The kernel release is read the Linux way, so there is no failure line.
  EXPECT_EQ(r.out.find("sysctl"), std::string::npos);
}

TEST(Startup, ExitsDuringSwitchParsingLeaveNoTemporaryFolder) {
  struct {
    std::vector<std::string> args;
    int code;
    const char *out;
  } cases[] = {
      {{"--version"}, 0, "Kelvaran 5\nversion 5.35\n"},
      {{"-t", "--help"}, 0, "usage: vrk5 [option(s)] [savedgame]\n"},
      {{"-t", "--bogus"}, 1, "unknown switch: --bogus\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.back());
    programenv env;
    programrun r = runvrk5(env, c.args);
    // An unknown switch differs from --version and --help by its code of 1, but its message is
    // expected on the standard output too.
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(templeftovers(env), 0);
  }
}

TEST(Startup, FindsModsInFoldersInTheModsFolderAndAboveSortedByteWise) {
  programenv env;
  std::filesystem::create_directories(env.save + "/mods/pack");
  writetestfile(env.save + "/mods/zeta.v5m", "");
  writetestfile(env.save + "/mods/pack/alpha.v5m", "");
  writetestfile(env.save + "/mods/pack/readme.txt", "");
  writetestfile(env.save + "/mods/\xc3\xa9lan.v5m", "");  // a byte of 128 or more sorts first
  writetestfile(env.save + "/beside.v5m", "");
  programrun r = runvrk5(env, {"-dd", "-t"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Five files are written but four are parsed: readme.txt lacks the .v5m ending.
  EXPECT_NE(r.out.find("findallmods, parse 4 mods\n"), std::string::npos) << r.out;
  expectinorder(r.out, {"parsemod 0 '\xc3\xa9lan'", "parsemod 1 'alpha'", "parsemod 2 'beside'",
                        "parsemod 3 'zeta'"});
}

TEST(Startup, LobbyServerSkipsModDiscoveryAndEnds) {
  programenv env;
  // The test before finds a mod at this same place, so a count of 0 comes from the lobby switch
  // and not from an empty folder.
  writetestfile(env.save + "/beside.v5m", "");
  programrun r = runvrk5(env, {"-d", "-t", "--lobbyserver"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("findallmods, parse 0 mods\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("--textonly"), std::string::npos);
}

TEST(Startup, MissingBenchmarkFileIsFatal) {
  programenv env;
  programrun r = runvrk5(env, {"-t", "--benchmark"});
  // A fatal error ends in an abort, so the signal is checked instead of an exit code, and the
  // temporary folder must be gone even then.
  EXPECT_EQ(r.signal, SIGABRT);
  EXPECT_NE(r.err.find("Något gick fel\nfailed to load benchmark\n"), std::string::npos) << r.err;
  EXPECT_EQ(templeftovers(env), 0);
}

TEST(Startup, SavedGameThatCannotBeLoadedIsReportedAndEndsNormally) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  programenv env;
  env.opensawindow = true;
  // The blanks around the name must be dropped: the path in the expected message has none.
  programrun r = runvrk5(env, {"-w", "--winres=320*240", "-s", "  nosuchgame  "});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Failed to load '" + env.save + "/saves/nosuchgame'"), std::string::npos) << r.out;
}

}  // namespace
