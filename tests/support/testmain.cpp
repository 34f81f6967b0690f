// The main program of every test program.
#include <gtest/gtest.h>

#include "support/testdirs.h"

// A test program never unloads a shared library. Those that the platform
// layer loads for a window, sound or game controllers leave memory behind,
// which the leak check at exit matches to its library by name; once the
// library were unloaded, its leftovers would be leaks of an unknown module
// that no suppression can name, and the verdict would depend on what the
// machine's libraries happen to unload.
extern "C" int dlclose(void *) noexcept { return 0; }

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // A death test's child is a new run of this program that runs only that
  // test. A child forked from this process would inherit what earlier tests
  // left behind (library threads, devices, their memory), and what it
  // reports at exit would depend on them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int result = RUN_ALL_TESTS();
  removetestroot();
  return result;
}
