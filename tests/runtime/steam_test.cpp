/*
 * Tests how steamstartup fills the table of workshop items and how the wrapper library behind it
 * is shut down. The items come from a fake wrapper copied into the test's own folder or from the
 * cache file of an earlier run. A typical test prepares files, environment variables and globals,
 * calls startup, which runs steamstartup and keeps its output, and then compares the table, the
 * output, the cache and the wrapper's call log. The variables steer the fake wrapper, so they are
 * set before startup. The globals outlive a test, which is why the fixture sets them again for the
 * next one.
 */
#include "runtime/steam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/dirs.h"
#include "runtime/fileio.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "support/testdirs.h"

namespace {

// XORs every byte with STRINGMASK and ends with the mask itself, which is what a terminating zero
// becomes (0 ^ STRINGMASK). No length is stored, so that last byte marks the end of the path.
std::string masked(const std::string &text) {
  std::string out;
  for (char c : text) out += static_cast<char>(static_cast<uint8_t>(c) ^ STRINGMASK);
  out += static_cast<char>(STRINGMASK);
  return out;
}

std::string le32(int32_t v) {
  std::string out;
  for (int k = 0; k < 4; k++) out += static_cast<char>(static_cast<uint32_t>(v) >> (8 * k) & 0xff);
  return out;
}

std::string le16(int16_t v) {
  return std::string{static_cast<char>(static_cast<uint16_t>(v) & 0xff), static_cast<char>(static_cast<uint16_t>(v) >> 8)};
}

struct cacheitem {
  int16_t type;
  std::string path;
};

// The cache file as the program writes it: the highest index, then kind and
// masked path of every item.
std::string cachebytes(const std::vector<cacheitem> &items, int32_t count) {
  // The count is written as given, not checked against the items, so a test can write a header
  // that disagrees with what follows, such as -7 before one item.
  std::string out = le32(count);
  for (const cacheitem &i : items) out += le16(i.type) + masked(i.path);
  return out;
}

// Three items give a header of 2, and no items give -1.
std::string cachebytes(const std::vector<cacheitem> &items) {
  return cachebytes(items, static_cast<int32_t>(items.size()) - 1);
}

// Every test gets its own save folder and a folder the wrapper is loaded
// from, empty until a test puts one of the stand-in libraries there.
class Steam : public testing::Test {
 protected:
  // Must stay ahead of the paths below, which are built from dirs.root in the order of
  // declaration.
  testdirs dirs;
  std::string libdir = dirs.root + "/program";
  std::string cache = dirs.root + "/save/oldworkshop";
  std::string calllog = dirs.root + "/calls.txt";
  std::string out, err;

  void SetUp() override {
    std::filesystem::create_directories(libdir);
    snprintf(steamlibdir, sizeof steamlibdir, "%s", libdir.c_str());
    nosteam = 0;
    steamloaded = steaminited = 0;
    wslast = -1;
    debuglevel = 1;
    unsetenv("FAKEWRAPPER_INIT");
    unsetenv("FAKEWRAPPER_ITEMS");
    setenv("FAKEWRAPPER_LOG", calllog.c_str(), 1);
  }

  void TearDown() override {
    steaminited = steamloaded = 0;
    steamlibdir[0] = 0;
    debuglevel = 0;
    unsetenv("FAKEWRAPPER_LOG");
  }

  void installwrapper(const std::string &name) {
    std::filesystem::copy_file(std::string(FAKEWRAPPER_DIR) + "/" + name + ".so", libdir + "/quaybridge_osx.so",
                               std::filesystem::copy_options::overwrite_existing);
  }

  void startup() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    steamstartup();
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
  }

  std::string modfolder(const std::string &name) {
    std::string folder = dirs.root + "/" + name;
    std::filesystem::create_directories(folder);
    writetestfile(folder + "/" + name + ".v5m", "");
    return folder;
  }

  void expectitems(const std::vector<cacheitem> &items) {
    // Leaves this helper, not the calling test, before the loop could compare entries beyond the
    // filled part. The size is cast before the subtraction, so an empty list gives -1 and not a
    // huge unsigned number.
    ASSERT_EQ(wslast, static_cast<int32_t>(items.size()) - 1);
    for (size_t k = 0; k < items.size(); k++) {
      SCOPED_TRACE(k);
      EXPECT_EQ(wsitems[k].type, items[k].type);
      EXPECT_EQ(wsitems[k].path, items[k].path);
    }
  }

  bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
};

TEST_F(Steam, WithoutTheLibraryTheItemsOfTheLastRunComeFromTheCache) {
  const std::vector<cacheitem> items = {{2, "/mods/a"}, {0, "/mods/b"}, {2, "/mods/c"}};
  writetestfile(cache, cachebytes(items));
  startup();
  EXPECT_TRUE(contains(out, "Start steam wrapper\n***** Failed to load quaybridge.so\n"
                            "Failed to setup quaybridge: -1\nloaded 3 workshop items\n"))
      << out;
  EXPECT_EQ(steamloaded, 0);
  expectitems(items);
}

TEST_F(Steam, AMissingEntryPointIsNamedAndTheCacheIsUsed) {
  const char *const entries[] = {"steam_init", "steam_deinit", "steam_runcallbacks", "steam_startcreateitem",
                                 "steam_createitemstatus", "steam_updateitem", "steam_updateitemstatus",
                                 "steam_uploadprogress", "steam_getsubeditems", "steam_getsubediteminfo"};
  const std::vector<cacheitem> items = {{2, "/mods/a"}};
  writetestfile(cache, cachebytes(items));
  for (const char *entry : entries) {
    SCOPED_TRACE(entry);
    // Each wrapper from a folder of its own: a library once loaded stays
    // loaded in a test program, so a second one at the same path would not be.
    libdir = dirs.root + "/program_no_" + entry;
    std::filesystem::create_directories(libdir);
    snprintf(steamlibdir, sizeof steamlibdir, "%s", libdir.c_str());
    installwrapper(std::string("fakewrapper_no_") + entry);
    startup();
    // Only the first warning ends its line.
    const std::string warning = std::string("Failed to load ") + entry + "()" +
                                (std::string(entry) == "steam_init" ? "\n" : "");
    EXPECT_EQ(err, warning);
    EXPECT_TRUE(contains(out, "Failed to setup quaybridge: -2\nloaded 1 workshop items\n")) << out;
    EXPECT_EQ(steamloaded, 0);
    expectitems(items);
  }
  EXPECT_FALSE(std::filesystem::exists(calllog)) << "nothing of a library with a missing entry point is called";
}

TEST_F(Steam, AFailedInitialisationIsReportedAndTheCacheIsUsed) {
  installwrapper("fakewrapper");
  setenv("FAKEWRAPPER_INIT", "0", 1);
  writetestfile(cache, cachebytes({{2, "/mods/a"}}));
  startup();
  EXPECT_EQ(err, "steam_init failed: 0\n");
  // Loaded and initialised are separate states: the library stays loaded while steaminited is 0,
  // and the log shows neither a listing nor a steam_deinit after the failed steam_init.
  EXPECT_EQ(steamloaded, 1);
  EXPECT_EQ(steaminited, 0);
  expectitems({{2, "/mods/a"}});
  EXPECT_EQ(readtestfile(calllog), "steam_init\n");
}

TEST_F(Steam, InstalledSubscriptionsAreListedAndCached) {
  const std::string mod = modfolder("knights"), other = dirs.root + "/portraits";
  std::filesystem::create_directories(other);
  writetestfile(other + "/readme.v5mx", "");
  installwrapper("fakewrapper");
  // Each entry is an id and its folder. Item 12 has no folder, so it gets no place in the table;
  // item 13 moves up to index 1, and wslast ends at 1.
  setenv("FAKEWRAPPER_ITEMS", ("11=" + mod + ";12=;13=" + other).c_str(), 1);
  startup();
  EXPECT_EQ(steaminited, 1);
  EXPECT_TRUE(contains(out, "Found 3 subscribed workshop items\nItem 0 installed on '" + mod +
                                "'\n  it's a mod\nItem nbr 1 (12) is not installed yet\nItem 2 installed on '" + other +
                                "'\n  it's something unknown\n"))
      << out;
  const std::vector<cacheitem> items = {{2, mod}, {0, other}};
  expectitems(items);
  EXPECT_EQ(readtestfile(cache), cachebytes(items));

  // A later start without the wrapper finds the same items.
  steaminited = 0;
  // With steaminited cleared and nosteam set, the items can come only from the cache that the
  // first start wrote.
  nosteam = 1;
  startup();
  expectitems(items);
}

TEST_F(Steam, LongFoldersAreCutTo1499Characters) {
  const std::string folder = "/" + std::string(2000, 'w');
  installwrapper("fakewrapper");
  setenv("FAKEWRAPPER_ITEMS", ("5=" + folder).c_str(), 1);
  startup();
  ASSERT_EQ(wslast, 0);
  EXPECT_EQ(std::string(wsitems[0].path), folder.substr(0, WSPATH_SIZE - 1));
  EXPECT_EQ(wsitems[0].type, 0);
}

TEST_F(Steam, ACacheTheDiscCannotHoldIsLoggedAndLeftOut) {
  // The cache's name leads to a device that is always full.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Opening the link works, but writes to the device fail for lack of space.
  std::filesystem::create_symlink("/dev/full", cache);
  const std::string mod = modfolder("knights");
  installwrapper("fakewrapper");
  setenv("FAKEWRAPPER_ITEMS", ("11=" + mod).c_str(), 1);
  startup();
  EXPECT_EQ(steaminited, 1);
  expectitems({{2, mod}});
  EXPECT_TRUE(contains(out, "swi: failed to write '" + cache + "'\n")) << out;
  // Asks about the link itself; a plain exists would follow it to the device, which is still
  // there.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(cache)));
}

// An empty listing from a working wrapper is an answer, not a failure, so the cached item must not
// come back.
TEST_F(Steam, NoSubscriptionsLeftRemovesTheCache) {
  writetestfile(cache, cachebytes({{2, "/mods/a"}}));
  installwrapper("fakewrapper");
  startup();
  EXPECT_TRUE(contains(out, "Found 0 subscribed workshop items\n")) << out;
  EXPECT_EQ(wslast, -1);
  EXPECT_FALSE(std::filesystem::exists(cache));
}

// A working wrapper is installed on purpose: the missing call log then shows that nosteam kept it
// out, not that loading failed.
TEST_F(Steam, NosteamReadsTheCacheWithoutTouchingTheLibrary) {
  installwrapper("fakewrapper");
  const std::vector<cacheitem> items = {{2, "/a"}, {2, "/b"}, {2, "/c"}};
  writetestfile(cache, cachebytes(items));
  nosteam = 1;
  startup();
  EXPECT_FALSE(contains(out, "Start steam wrapper"));
  EXPECT_EQ(steamloaded, 0);
  EXPECT_FALSE(std::filesystem::exists(calllog));
  expectitems(items);
}

TEST_F(Steam, NoCacheGivesAnEmptyTable) {
  // A stale value, so that the -1 below must have been set by the start itself.
  wslast = 5;
  nosteam = 1;
  startup();
  EXPECT_EQ(out, "loaded 0 workshop items\n");
  EXPECT_EQ(wslast, -1);
}

// A pipe, or a link to a device that never ends, in the cache's place is no
// cache, and the start does not wait for it.
TEST_F(Steam, ACacheThatIsNoFileGivesAnEmptyTable) {
  for (const char *kind : {"pipe", "endless device"}) {
    SCOPED_TRACE(kind);
    // Clears the pipe of the first pass, as symlink fails when the name is taken.
    std::filesystem::remove(cache);
    if (kind[0] == 'p') {
      ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(symlink("/dev/zero", cache.c_str()), 0);
    }
    wslast = 5;
    nosteam = 1;
    startup();
    EXPECT_EQ(wslast, -1);
  }
}

TEST_F(Steam, ACacheOf200OrMoreItemsFillsTheTableAndNoMore) {
  // These are highest indexes: 199 means exactly 200 items, a full table, while 200 and 250 mean
  // 201 and 251 items and must stop at the same 200.
  for (int32_t count : {199, 200, 250}) {
    SCOPED_TRACE(count);
    std::vector<cacheitem> items;
    for (int k = 0; k <= count; k++) items.push_back({static_cast<int16_t>(k % 2 ? 2 : 0), "/m" + std::to_string(k)});
    writetestfile(cache, cachebytes(items));
    nosteam = 1;
    startup();
    EXPECT_EQ(out, "loaded 200 workshop items\n");
    items.resize(MAXWSITEMS);
    expectitems(items);
  }
}

TEST_F(Steam, ANegativeCountReadsNothing) {
  writetestfile(cache, cachebytes({{2, "/a"}}, -7));
  nosteam = 1;
  startup();
  EXPECT_EQ(wslast, -1);
}

TEST_F(Steam, ACacheEndingInsideAPathIsFatalAndRemoved) {
  std::string bytes = cachebytes({{2, "/mods/a"}, {2, "/mods/b"}});
  // Takes the terminator and the last two characters, leaving 5 of the second path's 8 bytes,
  // while the header still promises that item.
  writetestfile(cache, bytes.substr(0, bytes.size() - 3));
  nosteam = 1;
  // Calls steamstartup directly, since startup would divert the stderr that EXPECT_DEATH matches.
  EXPECT_DEATH(steamstartup(), "Något gick fel\ngetnstring 1500 failed\n");
  EXPECT_FALSE(std::filesystem::exists(cache)) << "the next start runs with an empty table";
}

TEST_F(Steam, AFullWrapperListingKeeps200Items) {
  std::string list;
  for (int k = 0; k < 230; k++) list += std::to_string(100 + k) + "=/f" + std::to_string(k) + ";";
  list.pop_back();
  installwrapper("fakewrapper");
  setenv("FAKEWRAPPER_ITEMS", list.c_str(), 1);
  startup();
  EXPECT_TRUE(contains(out, "Found 200 subscribed workshop items\n")) << "the wrapper is asked for 200 at most";
  EXPECT_EQ(wslast, MAXWSITEMS - 1);
  EXPECT_STREQ(wsitems[199].path, "/f199");
}

TEST_F(Steam, ShutdownCallsTheWrapperOnce) {
  installwrapper("fakewrapper");
  startup();
  ASSERT_EQ(steaminited, 1);
  steamshutdown();
  steamshutdown();
  EXPECT_EQ(steaminited, 0);
  EXPECT_EQ(readtestfile(calllog), "steam_init\nsteam_getsubeditems\nsteam_deinit\n");
}

// The child process ends through fatalexit. The call log is a file, so the parent can read there
// that steam_deinit was called.
TEST_F(Steam, TheExitRoutineShutsTheWrapperDown) {
  installwrapper("fakewrapper");
  EXPECT_EXIT(
      {
        startup();
        if (steaminited != 1) _exit(1);
        fatalexit("");
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(readtestfile(calllog), "steam_init\nsteam_getsubeditems\nsteam_deinit\n");
}

// steaminited is still 1 at the second start, so steam_init is logged once, but the list is asked
// for again and replaces the table. The info call appears once, for the single item of the second
// list.
TEST_F(Steam, AWrapperInitialisedBeforeIsNotLoadedAgain) {
  installwrapper("fakewrapper");
  startup();
  setenv("FAKEWRAPPER_ITEMS", "7=/x", 1);
  startup();
  EXPECT_FALSE(contains(out, "Failed"));
  EXPECT_EQ(readtestfile(calllog), "steam_init\nsteam_getsubeditems\nsteam_getsubeditems\nsteam_getsubediteminfo\n");
  expectitems({{0, "/x"}});
}

}  // namespace
