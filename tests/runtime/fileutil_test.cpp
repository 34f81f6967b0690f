/*
 * Checks the path, file and folder helpers against a real temporary folder that the fixture makes
 * for each test and removes afterwards. Environment variables and the current directory belong to
 * the whole process, so scopedenv and scopedcwd change them for one block and restore them at its
 * end. Helpers that end the program on failure are run in death tests, in a child process, and
 * those that print have their standard output captured and compared.
 */
#include "runtime/fileutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/mem.h"
#include "support/testdirs.h"

namespace {

// Sets or unsets an environment variable for one scope and puts the old value
// back afterwards.
struct scopedenv {
  std::string name;
  // Empty means that the variable was not set, which differs from being set to an empty string;
  // the destructor unsets it in that case.
  std::optional<std::string> old;
  scopedenv(const char *n, const char *value) : name(n) {
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned.
    if (const char *v = getenv(n)) old = v;
    if (value != nullptr)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~scopedenv() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // A copy would restore the old value a second time, possibly over a later change.
  scopedenv(const scopedenv &) = delete;
  scopedenv &operator=(const scopedenv &) = delete;
};

// Works in another directory for one scope.
struct scopedcwd {
  // Member initialisers run before the constructor body, so this still sees the directory from
  // before the switch.
  std::filesystem::path old = std::filesystem::current_path();
  explicit scopedcwd(const std::string &dir) { std::filesystem::current_path(dir); }
  ~scopedcwd() { std::filesystem::current_path(old); }
  scopedcwd(const scopedcwd &) = delete;
  scopedcwd &operator=(const scopedcwd &) = delete;
};

class FileutilTest : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override { root = maketempfolder(); }
  void TearDown() override { removefolder(root); }
  std::string at(const std::string &name) const { return root + "/" + name; }
};

// Expands a path in a buffer of the size expandpath works on, and checks that the returned length
// matches the resulting string. Output is captured for every call, so messages don't leak into the
// test log; pass printed to look at them.
std::string expanded(const std::string &path, std::string *printed = nullptr) {
  char buf[FILEPATH_SIZE];
  snprintf(buf, sizeof buf, "%s", path.c_str());
  testing::internal::CaptureStdout();
  const int len = expandpath(buf);
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  EXPECT_EQ(len, static_cast<int>(strlen(buf)));
  return buf;
}

// An unknown variable becomes "." with a message, and a name without its closing '%' stays as it
// is. The tilde counts only at the start, alone or before a separator. Trailing separators of both
// kinds are removed, but a path made of nothing else keeps one: two backslashes become one.
TEST_F(FileutilTest, ExpandPathReplacesVariablesAndHome) {
  scopedenv home("HOME", "/home/tester");
  scopedenv var("VRK5TESTVAR", "/opt/k5");
  scopedenv nosuch("NOSUCHVAR", nullptr);
  struct testcase {
    const char *path;
    const char *expected;
    const char *printed;
  };
  const testcase cases[] = {
      {"%NOSUCHVAR%/maps", "./maps", "env var 'NOSUCHVAR' not found\n"},
      {"%VRK5TESTVAR%/maps", "/opt/k5/maps", ""},
      {"%VRK5TESTVAR%", "/opt/k5", ""},
      {"%VRK5TESTVAR/maps", "%VRK5TESTVAR/maps", ""},  // no closing '%'
      {"~", "/home/tester", ""},
      {"~/", "/home/tester", ""},
      {"~/maps/", "/home/tester/maps", ""},
      {"~maps", "~maps", ""},
      {"a/~/b", "a/~/b", ""},
      {"/", "/", ""},
      {"a//", "a", ""},
      {"a\\/\\", "a", ""},
      {"\\\\", "\\", ""},
      {"", "", ""},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.path);
    std::string printed;
    EXPECT_EQ(expanded(c.path, &printed), c.expected);
    EXPECT_EQ(printed, c.printed);
  }
}

TEST_F(FileutilTest, ExpandPathHomeEdges) {
  {
    scopedenv home("HOME", "/home/tester/");
    // The home value ends in a separator itself, and the cleaning at the end removes both. In the
    // next case they stand inside the path, where doubled separators are kept.
    EXPECT_EQ(expanded("~/"), "/home/tester");
    EXPECT_EQ(expanded("~/x"), "/home/tester//x");
  }
  {
    scopedenv home("HOME", nullptr);
    EXPECT_EQ(expanded("~/maps"), "~/maps");
  }
}

TEST_F(FileutilTest, ExpandPathCutsALongValueToTheBuffer) {
  const std::string value(3 * FILEPATH_SIZE, 'v');
  scopedenv var("VRK5TESTVAR", value.c_str());
  // The value alone fills the buffer up to the terminating zero, so nothing of "/maps" is left.
  EXPECT_EQ(expanded("%VRK5TESTVAR%/maps"), std::string(FILEPATH_SIZE - 1, 'v'));
}

// A cut is told even where the trailing separators it leaves are removed
// and the path comes out shorter than the buffer.
TEST_F(FileutilTest, ExpandPathTellsACut) {
  const std::string home(FILEPATH_SIZE - 10, 'h');
  scopedenv var("HOME", home.c_str());
  struct cutcase {
    std::string path;
    bool cut;
    size_t length;
  };
  // With N for FILEPATH_SIZE, the home value has N - 10 characters. The first path would need N +
  // 15, is cut to N - 1 and then loses the nine separators at its end, which leaves just the home
  // value. Seven letters give N - 2 and fit; nine give N, which leaves no room for the terminating
  // zero. Removing separators, as in the last case, does not count as a cut.
  const cutcase cases[] = {
      {"~/" + std::string(20, '/') + "save", true, home.size()},
      {"~/" + std::string(7, 'a'), false, home.size() + 8},
      {"~/" + std::string(9, 'a'), true, FILEPATH_SIZE - 1},
      {"~", false, home.size()},
      {"plain" + std::string(20, '/'), false, 5},
  };
  for (const cutcase &c : cases) {
    SCOPED_TRACE(c.path.substr(0, 30));
    char buf[FILEPATH_SIZE];
    snprintf(buf, sizeof buf, "%s", c.path.c_str());
    // Starts as the opposite of the expected answer, so expandpath has to set the flag in both
    // cases.
    bool cut = !c.cut;
    EXPECT_EQ(expandpath(buf, &cut), static_cast<int>(c.length));
    EXPECT_EQ(cut, c.cut);
  }
}

TEST_F(FileutilTest, SetExtensionReplacesOnlyTheLastComponentsExtension) {
  struct testcase {
    const char *name;
    const char *ext;
    int size;
    const char *expected;
  };
  // A dot in a folder name starts no extension, and white space at the end of either the name or
  // the new extension is dropped. The size counts the terminating zero: with 8, "abcdef" leaves
  // room for just the dot.
  const testcase cases[] = {
      {"maps/old.name.txt ", ".vrkm", 100, "maps/old.name.vrkm"},
      {"dir.old/file", ".vrkm", 100, "dir.old/file.vrkm"},
      {"dir.old\\file", ".vrkm", 100, "dir.old\\file.vrkm"},
      {"name", ".vrkm", 100, "name.vrkm"},
      {"game.sav\r\n", ".vrkm \t\n", 100, "game.vrkm"},
      {"abcdef", ".vrkm", 8, "abcdef."},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.name);
    char buf[100];
    snprintf(buf, sizeof buf, "%s", c.name);
    setextension(buf, c.size, c.ext);
    EXPECT_STREQ(buf, c.expected);
  }
}

// The folder holds five files and one subfolder, and the subfolder is counted like a file, hence 6
// for "*". "." finds names without an extension, and just the last extension of d.tar.gz counts.
// An entry that fits both patterns is counted once: ".txt" with "*" gives 6, not 7.
TEST_F(FileutilTest, CountFilesWithExtension) {
  for (const char *name : {"a.vrkm", "b.vrkm", "c.txt", "noext", "d.tar.gz"}) writetestfile(at(name), "x");
  std::filesystem::create_directory(at("sub.vrkm"));
  struct testcase {
    const char *ext1;
    const char *ext2;
    int expected;
  };
  const testcase cases[] = {
      {"*", "", 6},     {".vrkm", "", 3}, {".vrkm", ".txt", 4}, {".txt", "*", 6},
      {".", "", 1},     {".gz", "", 1},   {".VRKM", "", 0},     {"vrkm", "", 0},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(std::string(c.ext1) + " " + c.ext2);
    EXPECT_EQ(countfileswithext(root.c_str(), c.ext1, c.ext2), c.expected);
  }
  // A folder that cannot be listed gives -1, which sets it apart from an empty one with 0.
  EXPECT_EQ(countfileswithext(at("missing").c_str(), "*", ""), -1);
  EXPECT_EQ(countfileswithext(at("sub.vrkm").c_str(), "*", ""), 0);
}

TEST_F(FileutilTest, ExactExistenceTestsCompareTheSpelling) {
  std::filesystem::create_directory(at("Data"));
  writetestfile(at("Data/terrain.trs"), "t");
  struct testcase {
    std::string path;
    int file;
    int dir;
  };
  const testcase cases[] = {
      {at("Data/terrain.trs"), 1, 0},
      {at("Data/Terrain.trs"), 0, 0},
      {at("data/terrain.trs"), 0, 0},
      {at("Data/missing"), 0, 0},
      {at("Data"), 1, 1},  // the file test only looks at the listing
      {at("Data/"), 0, 1},
      {at("data"), 0, 0},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fileexistsexactf(c.path.c_str()), c.file);
    EXPECT_EQ(direxistsexactf(c.path.c_str()), c.dir);
  }
  // Without a separator the current directory is listed.
  scopedcwd cwd(root);
  EXPECT_EQ(direxistsexactf("Data"), 1);
  EXPECT_EQ(direxistsexactf("data"), 0);
  // Destroyed before the outer one, so the process goes back to root first and then to where it
  // started.
  scopedcwd inner(at("Data"));
  EXPECT_EQ(fileexistsexactf("terrain.trs"), 1);
  EXPECT_EQ(fileexistsexactf("TERRAIN.TRS"), 0);
}

TEST_F(FileutilTest, ExistenceAndSize) {
  writetestfile(at("five"), "12345");
  std::filesystem::create_directory(at("dir"));
  EXPECT_EQ(fileexists(at("five").c_str()), 1);
  EXPECT_EQ(fileexistsf("%s/%s", root.c_str(), "five"), 1);
  EXPECT_EQ(fileexists(at("none").c_str()), 0);
  EXPECT_EQ(fileexists(at("dir").c_str()), 0);
  EXPECT_EQ(direxistsf("%s/dir", root.c_str()), 1);
  EXPECT_EQ(direxistsf("%s/five", root.c_str()), 0);
  EXPECT_EQ(filesizef(at("five").c_str()), 5);
  EXPECT_EQ(filesizef(at("none").c_str()), 0);
  // The size helper takes a path, never a format.
  writetestfile(at("100%d"), "12");
  EXPECT_EQ(filesizef(at("100%d").c_str()), 2);
}

// A pipe with nobody at its other end is no file: reading or sizing it
// finds nothing and writing to it cannot open it, and none of them waits.
TEST_F(FileutilTest, APipeIsNoFileAndNothingWaitsForIt) {
  const std::string pipe = at("pipe");
  // A death test's child runs the test again in the same folder.
  ASSERT_TRUE(mkfifo(pipe.c_str(), 0600) == 0 || errno == EEXIST) << strerror(errno);
  EXPECT_EQ(fileexists(pipe.c_str()), 0);
  EXPECT_EQ(filesizef(pipe.c_str()), 0);
  // A plain fopen for reading would wait here until some process opened the other end for writing,
  // and the test would hang instead of failing.
  EXPECT_EQ(openplainfile(pipe.c_str(), "rb"), nullptr);
  EXPECT_EQ(openplainfile(pipe.c_str(), "r+b"), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(savetextfile(pipe.c_str(), "abc"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "savefile: error opening file '" + pipe + "'\n");
  EXPECT_DEATH(myloadmalloc(pipe.c_str()), "myloadmalloc: can't open '" + pipe + "'");
  // A plain file still opens in every mode.
  for (const char *mode : {"wb", "ab", "rb", "r+b", "r"}) {
    FILE *f = openplainfile(at("plain").c_str(), mode);
    EXPECT_NE(f, nullptr) << mode;
    if (f) fclose(f);
  }
  EXPECT_EQ(openplainfile(root.c_str(), "wb"), nullptr);
}

TEST_F(FileutilTest, MyLoadMallocLoadsTheWholeFile) {
  // The length is given because the content holds a zero byte, at which a plain C string would
  // end.
  const std::string content("a\0b\r\n", 5);
  writetestfile(at("data.bin"), content);
  for (void *(*load)(const char *) : {myloadmalloc, myloadmallocf}) {
    // Reset for each loader, so the second cannot pass on the length that the first one left
    // behind.
    loadedlen = 0;
    void *p = load(at("data.bin").c_str());
    ASSERT_EQ(loadedlen, 5);
    EXPECT_EQ(std::string(static_cast<char *>(p), 5), content);
    myfree(p);
  }
}

// An empty file ends the program with the same message as a missing one, so callers cannot use
// this loader for files that may be empty.
TEST_F(FileutilTest, MyLoadMallocEndsTheProgramOnAnEmptyOrMissingFile) {
  writetestfile(at("empty"), "");
  std::filesystem::create_directory(at("dir"));
  for (const char *name : {"empty", "missing", "dir"}) {
    SCOPED_TRACE(name);
    const std::string path = at(name);
    EXPECT_DEATH(myloadmalloc(path.c_str()), "myloadmalloc: can't open '" + path + "'");
  }
}

TEST_F(FileutilTest, LoadTextFileCutsLineEnds) {
  struct testcase {
    std::string content;
    int size;
    const char *expected;
  };
  // Line ends are removed at the end of the text alone, and after the cut to the buffer: size 4
  // takes "ab\r" from the fourth content, and then the '\r' goes too. Spaces stay.
  const testcase cases[] = {
      {"abc\r\n", 100, "abc"},
      {"line1\r\nline2\n\n", 100, "line1\r\nline2"},
      {"abcdef", 4, "abc"},
      {"ab\r\ncd", 4, "ab"},
      {"  x \n", 100, "  x "},
      {"", 100, ""},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.content);
    writetestfile(at("text"), c.content);
    char buf[100];
    // Filled with a visible character, so a missing terminating zero would show in the comparison.
    memset(buf, '#', sizeof buf);
    loadtextfile(at("text").c_str(), buf, c.size);
    EXPECT_STREQ(buf, c.expected);
  }
  char buf[10];
  EXPECT_DEATH(loadtextfile(at("missing").c_str(), buf, sizeof buf), "error opening " + at("missing"));
}

TEST_F(FileutilTest, FreadIntIsLittleEndianAndZeroWhenShort) {
  writetestfile(at("int"), std::string("\x78\x56\x34\x12\xfe\xff\xff\xff\x01\x02", 10));
  FILE *f = fopen(at("int").c_str(), "rb");
  EXPECT_EQ(freadint(f), 0x12345678);
  EXPECT_EQ(freadint(f), -2);
  // Two bytes are left, and they are not turned into a partial number. The result looks the same
  // as a stored 0.
  EXPECT_EQ(freadint(f), 0);
  fclose(f);
}

TEST_F(FileutilTest, ChecksumOfKnownContents) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(bufchecksum(abc, 3), 106476771u);
  EXPECT_EQ(bufchecksum(abc, 0), 0u);
  // Bytes above 127 count as unsigned, and the sum wraps.
  const std::string high = std::string("\xff\x80" "abc") + "\xff\x80" "abc" + "\xff\x80" "abc";
  EXPECT_EQ(bufchecksum(reinterpret_cast<const uint8_t *>(high.data()), 15), 1303657617u);

  writetestfile(at("abc"), "abc");
  loadedlen = 77;
  EXPECT_EQ(filechecksumf("%s/%s", root.c_str(), "abc"), 106476771u);
  // Taking a checksum must leave the global length of the last load alone.
  EXPECT_EQ(loadedlen, 77);
}

TEST_F(FileutilTest, SaveFileWritesAndReplaces) {
  writetestfile(at("out"), "a much longer old content");
  // Shorter than the old content, so leftovers of it would show.
  const std::string data("x\0y", 3);
  savefile(at("out").c_str(), data.data(), 3);
  EXPECT_EQ(readtestfile(at("out")), data);

  const std::string path = at("nodir/out");
  // The expected message is a regular expression, so the brackets around the length are escaped.
  EXPECT_DEATH(savefile(path.c_str(), "abcde", 5), "savefile: error '" + path + "' \\(5\\)");
}

TEST_F(FileutilTest, SaveTextFileReportsFailures) {
  EXPECT_EQ(savetextfile(at("text").c_str(), "hello"), 5);
  EXPECT_EQ(readtestfile(at("text")), "hello");

  const std::string path = at("nodir/text");
  testing::internal::CaptureStdout();
  EXPECT_EQ(savetextfile(path.c_str(), "hello"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "savefile: error opening file '" + path + "'\n");

  // Writes to this device fail as if the disc were full. Skipping leaves the test here, after the
  // checks above have run.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  testing::internal::CaptureStdout();
  EXPECT_EQ(savetextfile("/dev/full", "abc"), -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "savefile: error writing to file (0/3)\n");
}

TEST_F(FileutilTest, AppendFileAddsToTheEnd) {
  appendfile(at("log").c_str(), "ab", 2);
  appendfile(at("log").c_str(), "cd", 2);
  EXPECT_EQ(readtestfile(at("log")), "abcd");
  const std::string path = at("nodir/log");
  EXPECT_DEATH(appendfile(path.c_str(), "x", 1), "appendfile: error opening file '" + path + "'");
}

TEST_F(FileutilTest, MyMkdirCreatesParents) {
  writetestfile(at("file"), "x");
  struct testcase {
    std::string path;
    int expected;
  };
  // 1 means created, 0 already there and -1 failed. The order matters: the second "a/b/c" finds
  // the folders that the first one made. "file/sub" fails because its parent is a plain file.
  const testcase cases[] = {
      {root, 0},
      {at("one"), 1},
      {at("a/b/c"), 1},
      {at("a/b/c"), 0},
      {at("x/y/"), 1},
      {at("file/sub"), -1},
      {"", -1},
  };
  for (const testcase &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(mymkdir(c.path.c_str()), c.expected);
    EXPECT_EQ(std::filesystem::is_directory(c.path), c.expected >= 0);
  }
}

}  // namespace
