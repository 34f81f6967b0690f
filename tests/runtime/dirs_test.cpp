/*
 * Checks how the program chooses and creates its data, save and temporary directories, and what it
 * removes from the temporary one at the end. The directory functions leave their results in global
 * filepath buffers, which the tests read. The fixture steers them through environment variables,
 * the working directory and filename_exe, and restores those afterwards. Fatal cases run as death
 * tests in a child process, so the exit and its message can be checked while the test program
 * lives on. The last tests turn kernel release strings into numbers and need no folders.
 */
#include "runtime/dirs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/testdirs.h"

namespace {

namespace fs = std::filesystem;

// SetUp clears and TearDown restores just these names. A variable that a test sets has to be
// listed here, or its value would stay for the tests that follow.
constexpr const char *ENVNAMES[] = {"VRK5_DATA", "VRK5_SAVE", "XDG_RUNTIME_DIR", "TEMP", "TMP", "HOME"};

bool isdir(const std::string &path) { return fs::is_directory(path); }
bool exists(const std::string &path) { return fs::exists(path); }

// Every test runs with its own folders, no directory variables from the
// caller's environment, HOME in its own folder and its own working directory;
// all of it is put back afterwards.
class DirsTest : public testing::Test {
 protected:
  // Declared before root, which is initialised from it: members are built in the order of their
  // declaration.
  testdirs dirs;
  std::string root = dirs.root;

  void SetUp() override {
    for (const char *name : ENVNAMES) {
      const char *value = getenv(name);
      // The value is copied before unsetenv, after which the pointer from getenv may no longer be
      // valid.
      saved.push_back({name, value != nullptr, value ? value : ""});
      unsetenv(name);
    }
    setenv("HOME", (root + "/home").c_str(), 1);
    char cwd[FILEPATH_SIZE];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldcwd = cwd;
    fs::create_directories(root + "/work");
    // Some results are relative, such as ./data and vrk5fallback, so the tests need a working
    // folder of their own for them to land in.
    ASSERT_EQ(chdir((root + "/work").c_str()), 0);
    // The data directory test overwrites this global, so it is saved along with the environment.
    snprintf(oldexe, sizeof oldexe, "%s", filename_exe);
  }

  void TearDown() override {
    // Leaves the work folder before dirs, a member, is destroyed.
    EXPECT_EQ(chdir(oldcwd.c_str()), 0);
    for (const savedvar &v : saved) {
      if (v.set) {
        setenv(v.name, v.value.c_str(), 1);
      } else {
        unsetenv(v.name);
      }
    }
    snprintf(filename_exe, sizeof filename_exe, "%s", oldexe);
  }

  std::string work() const { return root + "/work"; }

 private:
  struct savedvar {
    const char *name;
    // Tells a variable that was not set from one set to an empty text, as both are saved with an
    // empty value.
    bool set;
    std::string value;
  };
  std::vector<savedvar> saved;
  std::string oldcwd;
  char oldexe[FILEPATH_SIZE];
};

using DirsDeathTest = DirsTest;

// A folder that the program takes as its data directory.
void makedatadir(const std::string &path) {
  fs::create_directories(path);
  // The search goes by the file being there, so one byte of content is enough.
  writetestfile(path + "/terrain.trs", "x");
}

// Each case puts terrain.trs into at most one folder, so the path expected is the one candidate
// that qualifies, or the last resort when there is none. The search also writes a warning in that
// last case, which is why stderr is captured.
TEST_F(DirsTest, DataDirectoryTakesTheFirstCandidateWithTerrain) {
  struct datacase {
    const char *name;
    const char *env;         // VRK5_DATA, relative to root; nullptr: unset
    const char *exe;         // program path, "@" stands for root
    const char *withterrain; // folder given terrain.trs, relative to the working folder
    const char *expected;    // "@" stands for root
  };
  // The folder of the program is what stands before the last slash or backslash. A program path
  // without either is taken whole, so vrk5 leads to vrk5/data.
  const datacase cases[] = {
      {"default", nullptr, "@/bin/vrk5", "data", "./data"},
      {"environment", "@/mydata", "@/bin/vrk5", "../mydata", "@/mydata"},
      {"environment with home", "~/gd", "@/bin/vrk5", "../home/gd", "@/home/gd"},
      {"environment without terrain: bundle", "@/nothing", "@/bin/vrk5", "vrk5.app/Contents/Resources/data",
       "vrk5.app/Contents/Resources/data"},
      {"beside the program", "@/nothing", "@/bin/vrk5", "../bin/data", "@/bin/data"},
      {"nothing found", "@/nothing", "@/bin/vrk5", nullptr, "@/bin/../Resources/data"},
      {"backslash in the program path", nullptr, "@/bin\\vrk5.exe", nullptr, "@/bin/../Resources/data"},
      {"program without a folder", nullptr, "vrk5", "vrk5/data", "vrk5/data"},
      {"program without a folder, nothing found", nullptr, "vrk5", nullptr, "vrk5/../Resources/data"},
  };
  // Replaces only a leading @, so relative paths and those starting with ~ pass through unchanged.
  auto withroot = [this](const char *text) {
    std::string s = text;
    if (s[0] == '@') s = root + s.substr(1);
    return s;
  };
  for (const datacase &c : cases) {
    SCOPED_TRACE(c.name);
    // Folders of the case before must go first, or its terrain.trs could be found again and hide
    // the result of this case.
    fs::remove_all(work());
    fs::remove_all(root + "/bin");
    fs::remove_all(root + "/mydata");
    fs::remove_all(root + "/home");
    fs::create_directories(work());
    // Needed for each case, since the folder the process stood in has just been deleted and made
    // anew.
    ASSERT_EQ(chdir(work().c_str()), 0);
    if (c.env) {
      setenv("VRK5_DATA", withroot(c.env).c_str(), 1);
    } else {
      unsetenv("VRK5_DATA");
    }
    // Set here because the search derives its later candidates from the program's path.
    snprintf(filename_exe, FILEPATH_SIZE, "%s", withroot(c.exe).c_str());
    if (c.withterrain) makedatadir(work() + "/" + c.withterrain);
    testing::internal::CaptureStderr();
    finddatadir();
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(filepath_data, withroot(c.expected).c_str());
    // Only when nothing was found is the way to the data told.
    EXPECT_EQ(warned, c.withterrain ? ""
                                    : "No data folder holding terrain.trs was found; set VRK5_DATA to the game's "
                                      "data folder (using '" +
                                          std::string(filepath_data) + "')\n");
  }
}

TEST_F(DirsTest, SaveDirectoryAndItsSubdirectories) {
  // The slash at the end is given on purpose: the paths expected below have none, so it must be
  // dropped and not doubled.
  setenv("VRK5_SAVE", (root + "/mysave/").c_str(), 1);
  // The battle maps lie under the data folder and not under the save folder, so makesavedirs needs
  // filepath_data to be set beforehand.
  snprintf(filepath_data, FILEPATH_SIZE, "%s/gamedata", root.c_str());
  makesavedirs();
  const std::string save = root + "/mysave";
  EXPECT_EQ(filepath_save, save);
  EXPECT_EQ(filepath_maps, save + "/maps");
  EXPECT_EQ(filepath_batmaps, root + "/gamedata/batmaps");
  EXPECT_EQ(filepath_mods, save + "/mods");
  EXPECT_EQ(filepath_oldipadr, save + "/oldipadr");
  EXPECT_EQ(filepath_savegames, save + "/saves");
  EXPECT_EQ(filepath_gamelogs, save + "/gamelogs");
  for (const char *dir : {filepath_maps, filepath_batmaps, filepath_mods, filepath_savegames}) {
    EXPECT_TRUE(isdir(dir)) << dir;
  }
  // For these two only the path is worked out; makesavedirs does not create the folders.
  EXPECT_FALSE(exists(filepath_oldipadr));
  EXPECT_FALSE(exists(filepath_gamelogs));
}

TEST_F(DirsTest, SaveDirectoryDefaultsToTheHomeFolder) {
  // SetUp has removed VRK5_SAVE and pointed HOME into the test's root, so the default is used
  // without touching the real home folder.
  makesavedirs();
  EXPECT_EQ(filepath_save, root + "/home/.vrk5");
  EXPECT_TRUE(isdir(root + "/home/.vrk5/saves"));
}

TEST_F(DirsTest, UnwritableSaveDirectoryFallsBackToTheWorkingFolder) {
  // Below a plain file nothing can be created, not even by the superuser.
  writetestfile(root + "/afile", "x");
  const std::string wanted = root + "/afile/save";
  setenv("VRK5_SAVE", wanted.c_str(), 1);
  int32_t olddebug = debuglevel;
  // The notice is checked at debug level 1. The old level is put back right after the call because
  // the variable is global.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  makesavedirs();
  std::string log = testing::internal::GetCapturedStdout();
  debuglevel = olddebug;
  // Both sides are plain character arrays here, and EXPECT_EQ would compare their addresses
  // instead of the text.
  EXPECT_STREQ(filepath_save, "vrk5fallback");
  EXPECT_STREQ(filepath_savegames, "vrk5fallback/saves");
  // The fallback is a relative path, so its folders appear under the current working folder.
  EXPECT_TRUE(isdir(work() + "/vrk5fallback/maps"));
  EXPECT_EQ(log, "*** Failed to create save dir '" + wanted + "', using 'vrk5fallback' as fallback\n");
}

TEST_F(DirsDeathTest, SaveDirectoriesThatCannotBeMadeAreFatal) {
  struct savecase {
    const char *blocked;  // made a plain file, relative to root
    const char *message;  // the path relative to root follows it
  };
  // Each case blocks one subfolder and leaves the others free, so the message has to name the
  // right one.
  const savecase cases[] = {
      {"save/maps", "Failed to create map dir '"},
      {"gamedata/batmaps", "Failed to create batmap dir '"},
      {"save/mods", "Failed to create mods dir '"},
      {"save/saves", "Failed to create savegame dir '"},
  };
  setenv("VRK5_SAVE", (root + "/save").c_str(), 1);
  snprintf(filepath_data, FILEPATH_SIZE, "%s/gamedata", root.c_str());
  for (const savecase &c : cases) {
    SCOPED_TRACE(c.blocked);
    // Starts each case with clean folders. Otherwise the file that blocked the case before would
    // still stop the program first.
    fs::remove_all(root + "/save");
    fs::remove_all(root + "/gamedata");
    fs::create_directories(root + "/save");
    fs::create_directories(root + "/gamedata");
    writetestfile(root + "/" + c.blocked, "x");
    // The expected text is a regular expression matched against what the child process writes to
    // stderr. The child inherits the environment and the filepath buffers set above.
    EXPECT_DEATH(makesavedirs(), "Något gick fel\n" + std::string(c.message) + root + "/" + c.blocked + "'\n");
  }
}

TEST_F(DirsDeathTest, NoSaveDirectoryAtAllIsFatal) {
  writetestfile(root + "/afile", "x");
  // Blocks the fallback as well: a plain file already has its name in the working folder.
  writetestfile(work() + "/vrk5fallback", "x");
  const std::string wanted = root + "/afile/save";
  setenv("VRK5_SAVE", wanted.c_str(), 1);
  EXPECT_DEATH(makesavedirs(), "Något gick fel\nFailed to create save dir '" + wanted + "'\n");
}

// A folder under the root whose path is exactly len characters long, made of
// names short enough for the file system.
std::string deepfolder(const std::string &root, size_t len) {
  // The loop adds a slash and at most 200 letters per turn. From 100 characters to 550 it goes
  // over 301 and 502, and the last name gets 47 letters.
  std::string path = root;
  while (path.size() + 1 < len) path += "/" + std::string(std::min<size_t>(200, len - path.size() - 1), 'd');
  // Creates the whole chain in one call, parents included.
  fs::create_directories(path);
  return path;
}

// A path that would be cut to its buffer stops the program, whichever
// setting it comes from, before any folder is made of it.
TEST_F(DirsDeathTest, PathsTooLongForTheirBufferAreFatal) {
  // The parentheses are escaped because the text is used as a regular expression. The limit it
  // names, 2498, is FILEPATH_SIZE - 2.
  const std::string toolong = "Något gick fel\nPath too long \\(at most 2498 characters\\): '";
  snprintf(filepath_data, FILEPATH_SIZE, "%s/gamedata", root.c_str());
  // The save folder exists, but its maps folder's name would fill the buffer.
  const std::string save = deepfolder(root, FILEPATH_SIZE - 6);
  // The folder's path has 2494 characters and is allowed by itself. With /maps it comes to 2499,
  // one more than the limit.
  ASSERT_TRUE(isdir(save));
  setenv("VRK5_SAVE", save.c_str(), 1);
  EXPECT_DEATH(makesavedirs(), toolong + ".*/d+/maps'\n");
  // Now the save path itself is one too long, 2494 + 5 = 2499, so the program stops before any
  // subfolder's name is built.
  setenv("VRK5_SAVE", (save + "/more").c_str(), 1);
  EXPECT_DEATH(makesavedirs(), toolong);
  // A save folder with room for its longest name, "/oldipadr", has room for
  // every name.
  setenv("VRK5_SAVE", save.substr(0, FILEPATH_SIZE - 2 - 9).c_str(), 1);
  // The path is cut to 2489 characters, and the 9 of /oldipadr bring it to 2498, exactly the
  // limit. This call runs in the test process itself, so it has to return.
  makesavedirs();
  EXPECT_TRUE(isdir(filepath_savegames));
  // A home folder cut inside a run of separators leaves a shorter path once
  // they are removed, which is still not the folder meant.
  setenv("HOME", std::string(FILEPATH_SIZE - 100, 'h').c_str(), 1);
  // Home folder, slashes and name come to 2400 + 1 + 200 + 8 = 2609 characters, so a cut at the
  // buffer's end falls among the slashes.
  setenv("VRK5_SAVE", ("~/" + std::string(200, '/') + "vrk5save").c_str(), 1);
  // The path in the message ends right after the letters of the home folder, which shows the
  // slashes were removed and the name was lost.
  EXPECT_DEATH(makesavedirs(), toolong + "h+'");
  unsetenv("VRK5_SAVE");
  // finddatadir keeps to the same limit. This path has 2500 characters and does not need to exist,
  // as its length is checked first.
  setenv("VRK5_DATA", std::string(FILEPATH_SIZE, 'x').c_str(), 1);
  EXPECT_DEATH(finddatadir(), toolong + "x+'\n");
}

// Temporary directories are made only where no 100 MB space test would run.
class DirsTempTest : public DirsTest {
 protected:
  void SetUp() override {
    // Has to run before the skip: TearDown is called for a skipped test too and needs the saved
    // values to restore.
    DirsTest::SetUp();
    if (isdir("/ramdisk")) GTEST_SKIP() << "a /ramdisk folder would be tested for space";
  }
};

using DirsTempDeathTest = DirsTempTest;

TEST_F(DirsTempTest, TmpWinsOverTemp) {
  struct basecase {
    const char *name;
    const char *temp;  // relative to root; nullptr: unset
    const char *tmp;
    const char *expected;
  };
  const basecase cases[] = {
      {"both", "a", "b", "b"},
      {"TEMP only", "a", nullptr, "a"},
      {"TMP only", nullptr, "b", "b"},
  };
  // Both folders exist in every case, so the variables alone decide between them.
  fs::create_directories(root + "/a");
  fs::create_directories(root + "/b");
  for (const basecase &c : cases) {
    SCOPED_TRACE(c.name);
    // A variable the case leaves out is removed, or the value from the case before would still
    // count.
    if (c.temp) {
      setenv("TEMP", (root + "/" + c.temp).c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
    if (c.tmp) {
      setenv("TMP", (root + "/" + c.tmp).c_str(), 1);
    } else {
      unsetenv("TMP");
    }
    maketempdir();
    const std::string made = filepath_temp;
    // rfind with position 0 can match only at the start, so this tests for a prefix. The number
    // after it is left open.
    EXPECT_EQ(made.rfind(root + "/" + c.expected + "/vrk5_", 0), 0u) << made;
    EXPECT_TRUE(isdir(made));
    // maketempdir leaves this small file in the new folder, and cleanuptemp knows it by name.
    EXPECT_EQ(readtestfile(made + "/tmp_ingt"), "inget");
  }
}

TEST_F(DirsTempTest, WithoutVariablesTheSystemFolderIsUsed) {
  // SetUp has removed XDG_RUNTIME_DIR, TMP and TEMP, so nothing is left but the system's /tmp.
  maketempdir();
  const std::string made = filepath_temp;
  EXPECT_EQ(made.rfind("/tmp/vrk5_", 0), 0u) << made;
  EXPECT_TRUE(isdir(made));
  // This folder lies outside the test's root, so it has to be removed here.
  cleanuptemp();
  EXPECT_FALSE(exists(made));
}

TEST_F(DirsTempTest, NumberComesFromBothGeneratorsAndSkipsTakenFolders) {
  setenv("TMP", root.c_str(), 1);
  // With both generators seeded, the test can work out the number that maketempdir will choose.
  seedrnd(4242);
  srand(77);
  uint32_t draw = rnddraw();
  // Each part is below 100000, so the sum lies between 0 and 199998. Draws of 123456 and 200007
  // would give 23456 + 7 = 23463.
  int first = static_cast<int>(draw % 100000) + rand() % 100000;
  const std::string expected = root + "/vrk5_" + std::to_string(first);

  // Winds both generators back, since working out the number has used up one draw from each.
  seedrnd(4242);
  srand(77);
  maketempdir();
  EXPECT_EQ(filepath_temp, expected);

  // The same draws again, with the first folder now taken.
  seedrnd(4242);
  srand(77);
  maketempdir();
  const std::string second = filepath_temp;
  // The first folder still stands, so the same draws lead to its name again and another number
  // must be found.
  EXPECT_NE(second, expected);
  EXPECT_EQ(second.rfind(root + "/vrk5_", 0), 0u) << second;
  EXPECT_TRUE(isdir(second));
}

TEST_F(DirsTempTest, RuntimeFolderWithoutRoomIsPassedOver) {
  const std::string missing = root + "/noruntime";
  // No file can be made in a folder that does not exist, so the space test fails at once without
  // writing its 100 MB, and TMP is tried instead.
  setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
  setenv("TMP", root.c_str(), 1);
  testing::internal::CaptureStderr();
  maketempdir();
  std::string warnings = testing::internal::GetCapturedStderr();
  // The whole output is compared, so the folder from TMP that is used next must not cause a
  // warning.
  EXPECT_EQ(warnings, "Not enough space on '" + missing + "', use something else\n");
  EXPECT_EQ(std::string(filepath_temp).rfind(root + "/vrk5_", 0), 0u) << filepath_temp;
}

TEST_F(DirsTempDeathTest, TemporaryDirectoryThatCannotBeMadeIsFatal) {
  writetestfile(root + "/afile", "x");
  // The base is a plain file, so no folder can be made below it, whatever number is drawn.
  setenv("TMP", (root + "/afile").c_str(), 1);
  EXPECT_DEATH(maketempdir(), "Något gick fel\nFailed to create temp dir '" + root + "/afile/vrk5_[0-9]+'\n");
}

// A temporary folder whose numbered name would be cut stops the program and
// cleans up nothing: a cut name could be the folder it lies in.
TEST_F(DirsTempDeathTest, ATemporaryFolderNameTooLongIsFatal) {
  // The base has 2492 characters and /vrk5_ adds 6, which reaches the limit of 2498 before the
  // first digit.
  const std::string base = deepfolder(root, FILEPATH_SIZE - 8);
  // tmp_np is one of the names that cleanup deletes, so its survival shows that the base folder
  // was not cleaned by mistake.
  writetestfile(base + "/tmp_np", "kept");
  setenv("TMP", base.c_str(), 1);
  EXPECT_DEATH(maketempdir(), "Något gick fel\nPath too long \\(at most 2498 characters\\): '.*/vrk5_[0-9]*'\n");
  EXPECT_EQ(readtestfile(base + "/tmp_np"), "kept");
}

TEST_F(DirsTempTest, SetupFindsAllThreeDirectories) {
  makedatadir(root + "/gamedata");
  setenv("VRK5_DATA", (root + "/gamedata").c_str(), 1);
  setenv("VRK5_SAVE", (root + "/save2").c_str(), 1);
  setenv("TMP", root.c_str(), 1);
  // One call does the work of finddatadir, makesavedirs and maketempdir. The data folder has to be
  // known before the save step, which makes batmaps inside it.
  setupdirs();
  EXPECT_EQ(filepath_data, root + "/gamedata");
  EXPECT_TRUE(isdir(root + "/gamedata/batmaps"));
  EXPECT_TRUE(isdir(root + "/save2/saves"));
  EXPECT_TRUE(isdir(filepath_temp));
}

TEST_F(DirsTest, CleanupRemovesTheKnownFilesAndAnEmptiedFolder) {
  // These names have to agree with the ones cleanuptemp deletes; a file with another name is left
  // alone.
  const char *known[] = {"tmp_np",          "tmp_shom.vcr", "tmp_cbat.vcr",   "tmp_befbat.vcrs",
                         "tmp_aftbat.vcrs", "tmp_turn.vcr", "tmp_myturn.vcr", "tmp_my2h",
                         "tmp_ingt",        "tmp_turn",     "tmp_2h",         "autorunsave"};
  // The first round shows that an unknown file survives and keeps its folder, the second that the
  // folder goes once it is empty.
  for (bool extra : {true, false}) {
    SCOPED_TRACE(extra ? "with an extra file" : "only known files");
    fs::create_directories(filepath_temp);
    for (const char *name : known) writetestfile(std::string(filepath_temp) + "/" + name, "x");
    if (extra) writetestfile(std::string(filepath_temp) + "/keepme", "x");
    cleanuptemp();
    for (const char *name : known) EXPECT_FALSE(exists(std::string(filepath_temp) + "/" + name)) << name;
    EXPECT_EQ(isdir(filepath_temp), extra);
    // Takes the foreign file away, so that the second round holds known files only.
    if (extra) fs::remove(std::string(filepath_temp) + "/keepme");
  }
}

// An interrupt or a request to end removes the temporary files and their
// folder, and the program still ends as the signal ends it.
using DirsDeathTest = DirsTest;
TEST_F(DirsDeathTest, AnInterruptRemovesTheTemporaryFolder) {
  // The folder and its files are made by the parent, while the child deletes them. Both see the
  // same file system, so the parent can check the result.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    fs::create_directories(filepath_temp);
    for (const char *name : {"tmp_np", "autorunsave", ".autorunsave", "tmp_ingt"})
      writetestfile(std::string(filepath_temp) + "/" + name, "x");
    // The handlers are installed in the child only. KilledBySignal accepts death by that very
    // signal and not a normal exit, so after cleaning up the signal must still take effect.
    EXPECT_EXIT(
        {
          cleantemponinterrupt();
          raise(sig);
        },
        testing::KilledBySignal(sig), "");
    EXPECT_FALSE(exists(filepath_temp));
  }
}

TEST_F(DirsTest, CleanupWithoutTemporaryDirectoryDoesNothing) {
  // An empty path stands for no temporary directory, and a path to a missing folder is tried next.
  // Neither call may fail or create anything.
  filepath_temp[0] = 0;
  cleanuptemp();
  snprintf(filepath_temp, FILEPATH_SIZE, "%s/gone", root.c_str());
  cleanuptemp();
  EXPECT_FALSE(exists(filepath_temp));
}

TEST_F(DirsTest, LobbyGameLeavesItsFinishMarker) {
  struct lobbycase {
    uint8_t game;
    int32_t port;
    bool marker;
  };
  // The marker needs both a lobby game and a port other than 0. Its file name starts with the
  // port, so port 7 leaves 7_fin.
  const lobbycase cases[] = {{1, 7, true}, {1, 0, false}, {0, 7, false}};
  uint8_t oldgame = lobbygame;
  int32_t oldport = port;
  const std::string ports = std::string(filepath_save) + "/ports";
  fs::create_directories(ports);
  for (const lobbycase &c : cases) {
    SCOPED_TRACE(testing::Message() << "lobbygame " << int{c.game} << " port " << c.port);
    // Removes the marker of the case before, which would otherwise be found again.
    fs::remove_all(ports);
    fs::create_directories(ports);
    lobbygame = c.game;
    port = c.port;
    cleanuptemp();
    // An empty text is expected where there is no marker, as readtestfile returns that for a
    // missing file.
    EXPECT_EQ(readtestfile(ports + "/7_fin"), c.marker ? "finished" : "");
    EXPECT_EQ(exists(ports + "/0_fin"), false);
  }
  // Both are globals that cleanuptemp reads, so the old values go back for later tests.
  lobbygame = oldgame;
  port = oldport;
}

TEST_F(DirsTest, EnsureTempDirRecreatesADeletedFolder) {
  testing::internal::CaptureStderr();
  // With the folder in place the call has to stay silent; the second call, after the deletion,
  // gives the warning.
  ensuretempdir();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  fs::remove_all(filepath_temp);
  testing::internal::CaptureStderr();
  ensuretempdir();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("***** Warning: temp file directory had been deleted, recreating (") + filepath_temp + ")\n");
  EXPECT_TRUE(isdir(filepath_temp));
}

TEST_F(DirsDeathTest, EnsureTempDirThatCannotBeMadeIsFatal) {
  writetestfile(root + "/afile", "x");
  // The parent of the wanted folder is a plain file, so it cannot be created again.
  snprintf(filepath_temp, FILEPATH_SIZE, "%s/afile/temp", root.c_str());
  EXPECT_DEATH(ensuretempdir(), "Failed to create temp dir '" + root + "/afile/temp'\n");
}

TEST_F(DirsTest, SpaceTestFailsWhereNoFileCanBeMade) {
  writetestfile(root + "/afile", "x");
  // Two ways to fail: the folder is missing, or a plain file stands in its place. Both give 0.
  for (const std::string &dir : {root + "/missing", root + "/afile"}) {
    SCOPED_TRACE(dir);
    EXPECT_EQ(tempspacetest(dir.c_str()), 0);
  }
  // The space test must not create the folder it was asked about.
  EXPECT_FALSE(exists(root + "/missing"));
}

// Writes 100 MB: the only test that lets the space test succeed.
TEST_F(DirsTest, SpaceTestPassesAndLeavesNothingBehind) {
  const std::string dir = root + "/space";
  fs::create_directories(dir);
  EXPECT_EQ(tempspacetest(dir.c_str()), 1);
  // The large test file has to be deleted again, also after a success.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(DirsOs, ReleaseNumberFromTheFirstDigits) {
  struct releasecase {
    const char *line;
    int number;
  };
  // The number is major * 10000 + minor * 100 + patch, and parts left out count as 0. A part of
  // 100 or more runs into the next: 4.19.300 gives 40000 + 1900 + 300 = 42200. In v3.x.2 reading
  // stops at the x, so the 2 is not counted.
  const releasecase cases[] = {
      {"21.6.0", 210600},
      {"22.1", 220100},
      {"Darwin 21.6.0\n", 210600},
      {"6.8.0-45-generic", 60800},
      {"5", 50000},
      {"4.19.300", 42200},
      {"v3.x.2", 30000},
  };
  for (const releasecase &c : cases) {
    SCOPED_TRACE(c.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(osreleasenumber(c.line), c.number);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST(DirsOs, ReleaseWithoutDigitsIsReported) {
  for (const char *line : {"", "unknown\n"}) {
    SCOPED_TRACE(line);
    testing::internal::CaptureStdout();
    // -1 cannot be mistaken for a release, since the numbers built from digits are 0 or more.
    EXPECT_EQ(osreleasenumber(line), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** no number in kern.osrelease\n");
  }
}

TEST(DirsOs, HugeReleasePartsDoNotOverflow) {
  // The result stops at the largest 32-bit int instead of wrapping round to a negative number.
  EXPECT_EQ(osreleasenumber("99999999999999999999999.1"), 2147483647);
}

TEST(DirsOs, VersionOfTheRunningKernel) {
  utsname names;
  ASSERT_EQ(uname(&names), 0);
  char buf[300];
  // The buffer is filled first, so a missing end mark would show up as extra letters in the
  // comparison.
  memset(buf, 'z', sizeof buf);
  EXPECT_EQ(osversion(buf, sizeof buf), osreleasenumber(names.release));
  EXPECT_STREQ(buf, names.release);

  char small[3];
  memset(small, 'z', sizeof small);
  // Three bytes hold two characters and the end mark, so 6.8.0 would be cut to "6." and still be a
  // proper string.
  osversion(small, sizeof small);
  EXPECT_EQ(std::string(small), std::string(names.release).substr(0, 2));
  // Without a buffer the text is dropped, but the number is still worked out from the full release
  // name.
  EXPECT_EQ(osversion(nullptr, 0), osreleasenumber(names.release));
}

}  // namespace
