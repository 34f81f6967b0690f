#include "support/testdirs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/dirs.h"

// Every folder a test program makes lies in one folder of its own process,
// which the program removes when it ends. A death test's child, whether a
// new run of the same program started by the test's process or the test's
// process forked, puts its folders into its parent's folder, so they go with
// the parent's even when the child dies without cleaning up. The folder's
// name holds the process number, which is how a child finds its parent's
// folder, and how a later run recognises the folder of a run that crashed.
static std::string testroot;
static bool ownsroot = false;
// The test program's own process; a child forked from it has another number.
static const pid_t programpid = getpid();

static std::string systemtemp() {
  const char *base = getenv("TMPDIR");
  return base && base[0] ? base : "/tmp";
}

static std::string rootofprocess(long pid) { return systemtemp() + "/vrk5test_" + std::to_string(pid); }

static bool isdeathtestchild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

// Removes the folders of earlier runs whose process no longer exists. Only
// names of the form "vrk5test_<number>" are ours to remove.
static void removestaleroots() {
  std::error_code ec;
  std::filesystem::directory_iterator it(systemtemp(), ec);
  if (ec) return;
  for (const std::filesystem::directory_entry &e : it) {
    std::string name = e.path().filename().string();
    if (name.rfind("vrk5test_", 0) != 0 || name.size() == 9 || name.size() > 18) continue;
    if (name.find_first_not_of("0123456789", 9) != std::string::npos) continue;
    long pid = std::stol(name.substr(9));
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) removefolder(e.path().string());
  }
}

static const std::string &processroot() {
  if (!testroot.empty()) return testroot;
  if (isdeathtestchild()) {
    testroot = rootofprocess(getppid());
  } else if (getpid() != programpid) {
    testroot = rootofprocess(programpid);
  } else {
    removestaleroots();
    testroot = rootofprocess(getpid());
    removefolder(testroot);
    ownsroot = true;
    atexit(removetestroot);
  }
  std::error_code ec;
  std::filesystem::create_directories(testroot, ec);
  return testroot;
}

// A death test's child makes its parent's folder when the parent has not
// made it yet, so the parent removes its folder whether it made it or not.
// A forked child inherits the exit handler, and leaves the folder to the
// process that runs the tests.
void removetestroot() {
  if (getpid() != programpid) return;
  if (ownsroot) removefolder(testroot);
  else if (!isdeathtestchild()) removefolder(rootofprocess(getpid()));
}

// A test's folders are named after the test and counted within it. A death
// test's child started afresh runs the same test again up to the statement
// that dies, so it comes to the same names and works in the same folders as
// its parent.
std::string maketempfolder() {
  static std::string lasttest;
  static int count = 0;
  const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  for (char &c : test)
    if (c == '/') c = '_';
  if (test != lasttest) {
    lasttest = test;
    count = 0;
  }
  std::string path = processroot() + "/" + test + "." + std::to_string(++count);
  // A forked child counts on from its parent's count, which the parent then
  // counts on from too: its folders take its own number as well.
  if (getpid() != programpid) path += ".child" + std::to_string(getpid());
  if (mkdir(path.c_str(), 0700) != 0 && !(errno == EEXIST && isdeathtestchild())) {
    perror(path.c_str());
    abort();
  }
  return path;
}

void removefolder(const std::string &path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void writetestfile(const std::string &path, const std::string &content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
}

std::string readtestfile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

static void setpath(char *dst, const std::string &value) {
  snprintf(dst, FILEPATH_SIZE, "%s", value.c_str());
}

testdirs::testdirs() : root(maketempfolder()) {
  // A death test's child finds these made already, perhaps changed by the
  // test before the statement that dies; it takes them as they are.
  for (const char *sub : {"/data/batmaps", "/save/maps", "/save/mods", "/save/saves", "/temp"}) {
    std::error_code ec;
    std::filesystem::create_directories(root + sub, ec);
  }
  setpath(filepath_data, root + "/data");
  setpath(filepath_save, root + "/save");
  setpath(filepath_maps, root + "/save/maps");
  setpath(filepath_batmaps, root + "/data/batmaps");
  setpath(filepath_mods, root + "/save/mods");
  setpath(filepath_oldipadr, root + "/save/oldipadr");
  setpath(filepath_savegames, root + "/save/saves");
  setpath(filepath_gamelogs, root + "/save/gamelogs");
  setpath(filepath_temp, root + "/temp");
}

testdirs::~testdirs() {
  removefolder(root);
  filepath_temp[0] = 0;
}

workingfolder::workingfolder(const std::string &path) {
  char cwd[FILEPATH_SIZE];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(path.c_str()) != 0) {
    perror(path.c_str());
    abort();
  }
  old = cwd;
}

workingfolder::~workingfolder() {
  if (chdir(old.c_str()) != 0) perror(old.c_str());
}
