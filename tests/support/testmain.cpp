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
  // A death test's child is this process forked at the death statement.
  // Running the program afresh for each one cost seconds a death test: the
  // content tables loaded, copied and faulted in, the test's world made
  // again. The programs that open windows start library threads and
  // devices, which a forked child would inherit, and what it reports at exit
  // would depend on them: their death tests' children are a new run of the
  // program that runs only that test.
#ifdef VRK5_TESTS_OPEN_WINDOWS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#else
  GTEST_FLAG_SET(death_test_style, "fast");
#endif
  int result = RUN_ALL_TESTS();
  removetestroot();
  return result;
}
