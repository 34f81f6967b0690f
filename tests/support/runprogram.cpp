/*
 * Runs the program under test in a forked child and hands back how it ended and what it wrote. A
 * programenv makes the folders first; runvrk5 points the child at them through environment
 * variables, sends both output streams to files under the root, waits, and reads the files back.
 * The folders go when the programenv is destroyed.
 */
#include "support/runprogram.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/testdirs.h"

programenv::programenv() : root(maketempfolder()) {
  save = root + "/save";
  data = VRK5_TEST_DATA_DIR;
  tmp = root + "/tmp";
  std::filesystem::create_directories(tmp);
}

programenv::~programenv() { removefolder(root); }

programrun runvrk5(const programenv &env, const std::vector<std::string> &args) {
  std::string outpath = env.root + "/stdout.txt", errpath = env.root + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(env.root.c_str()) != 0) _exit(127);
    setenv("VRK5_SAVE", env.save.c_str(), 1);
    setenv("VRK5_DATA", env.data.c_str(), 1);
    setenv("TMP", env.tmp.c_str(), 1);
    setenv("HOME", env.root.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TEMP");
    if (env.opensawindow) {
      const char *asan = getenv("ASAN_OPTIONS");
      // Appended last because a later sanitizer option overrides an earlier one, which keeps the
      // caller's other options in force.
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(VRK5_PROGRAM));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(VRK5_PROGRAM, argv.data());
    // Reached when execv fails. _exit skips the exit handlers inherited from the test process, and
    // the parent reads code 127.
    _exit(127);
  }
  programrun r;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = readtestfile(outpath);
  r.err = readtestfile(errpath);
  return r;
}

void expectinorder(const std::string &text, const std::vector<std::string> &lines) {
  size_t pos = 0;
  for (const std::string &l : lines) {
    size_t at = text.find(l, pos);
    EXPECT_NE(at, std::string::npos) << "missing or out of order: " << l << "\nin:\n" << text;
    if (at == std::string::npos) return;
    // The next search starts behind this match, so a line listed twice must occur twice.
    pos = at + l.size();
  }
}
