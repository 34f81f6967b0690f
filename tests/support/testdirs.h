// Fresh folders for tests, so that no test touches the user's save or data
// directories.
#pragma once
#include <string>

// A new empty folder under the system's temporary area, inside the folder of
// the running test program.
std::string maketempfolder();
// Removes the test program's folder with everything in it; the test program's
// main calls it when the tests are done.
void removetestroot();
// Removes a folder and everything below it.
void removefolder(const std::string &path);
// Writes a whole file (creating it) from a string.
void writetestfile(const std::string &path, const std::string &content);
// Reads a whole file into a string ("" when missing).
std::string readtestfile(const std::string &path);

// Makes a folder the working folder for the life of the guard.
struct workingfolder {
  std::string old;
  explicit workingfolder(const std::string &path);
  ~workingfolder();
  workingfolder(const workingfolder &) = delete;
  workingfolder &operator=(const workingfolder &) = delete;
};

// Points the program's directory paths at fresh folders for one test, and
// removes them afterwards.
struct testdirs {
  std::string root;
  testdirs();
  ~testdirs();
  testdirs(const testdirs &) = delete;
  testdirs &operator=(const testdirs &) = delete;
};
