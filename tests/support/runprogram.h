// Runs the built program as a separate process with its own save, data and
// temporary folders, and collects what it printed.
#pragma once
#include <string>
#include <vector>

struct programrun {
  int code = -1;        // exit code, -1 when it did not exit normally
  int signal = 0;       // the signal that ended it, 0 none
  std::string out, err;
};

struct programenv {
  std::string root;     // a fresh folder; save, tmp and the working folder lie in it
  std::string save;     // VRK5_SAVE
  std::string data;     // VRK5_DATA
  std::string tmp;      // TMP
  // The run opens a window. Its system libraries are unloaded on the way out,
  // and with them the names that the leak suppressions match, so leak checks
  // are left to the window tests that keep those libraries loaded.
  bool opensawindow = false;
  programenv();         // makes the folders
  ~programenv();
  programenv(const programenv &) = delete;
  programenv &operator=(const programenv &) = delete;
};

programrun runvrk5(const programenv &env, const std::vector<std::string> &args);

// Checks that the lines appear in this order in the text.
void expectinorder(const std::string &text, const std::vector<std::string> &lines);
