// The table compiler's check of follow-up weapon chains: they must end, and
// stay short enough for the attack levels.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"

namespace {

struct chaincase {
  const char *what;
  // The file has no heading row, so row Wn stands on line n + 1: an error for W5 is reported at
  // weapons.txt:6.
  std::map<int, std::string> next;  // row number to its follow-up column
  int errors;
  const char *error;  // a message that must appear, null none
};

// Rows W0 .. W799, each naming its follow-up from the map, else none.
std::string weaponrows(const std::map<int, std::string> &next) {
  std::string text;
  // The cases reach as far as W742, so 800 rows give every follow-up a row to name.
  for (int i = 0; i < 800; i++) {
    auto it = next.find(i);
    text += "W" + std::to_string(i) + " | 1 | 1 | 1 | slash | 1 | 1 | - | " + (it == next.end() ? "-" : it->second) +
            " | 0 | -\n";
  }
  return text;
}

// Makes length links, and the last weapon named gets no entry, so the chain ends there: chain(1,
// 3) leads from W1 to W2, W3 and W4. With always set, the column of W1 reads "always W2".
std::map<int, std::string> chain(int from, int length, bool always = false) {
  std::map<int, std::string> m;
  for (int i = 0; i < length; i++) m[from + i] = (always ? "always W" : "W") + std::to_string(from + i + 1);
  return m;
}

TEST(WeaponChains, ChainsEndAndStayShort) {
  // Each row is judged by the chain that starts at it. With eleven follow-ups from W1, W2 has ten,
  // so there is one error. A loop costs one error for each row that leads into it: W5 to W6 to W7
  // to W6 gives three, and the one for W5 names W6, the first weapon met twice.
  const chaincase cases[] = {
      {"a short chain", chain(1, 3), 0, nullptr},
      {"ten follow-ups fit", chain(1, 10), 0, nullptr},
      {"eleven do not", chain(1, 11), 1, "weapons.txt:2: next: 'W1' has more than 10 follow-up weapons"},
      {"a weapon naming itself", {{5, "W5"}}, 1, "weapons.txt:6: next: the follow-up weapons of 'W5' come back to 'W5'"},
      {"a chain back to its start", {{5, "W6"}, {6, "W5"}}, 2,
       "weapons.txt:6: next: the follow-up weapons of 'W5' come back to 'W5'"},
      {"an always chain back to its start", {{5, "always W6"}, {6, "always W5"}}, 2,
       "weapons.txt:7: next: the follow-up weapons of 'W6' come back to 'W6'"},
      {"a chain into a loop", {{5, "W6"}, {6, "W7"}, {7, "W6"}}, 3,
       "weapons.txt:6: next: the follow-up weapons of 'W5' come back to 'W6'"},
      {"an explosion with two follow-ups", chain(283, 2), 0, nullptr},
      {"an explosion with three", chain(284, 3, true), 1,
       "weapons.txt:285: next: 'W284' has more than 2 follow-up weapons as a death explosion"},
      {"the mind explosion with three", chain(739, 3), 1,
       "weapons.txt:740: next: 'W739' has more than 2 follow-up weapons as a death explosion"},
  };
  const std::string dir = maketempfolder();
  for (const chaincase &c : cases) {
    SCOPED_TRACE(c.what);
    writetestfile(dir + "/weapons.txt", weaponrows(c.next));
    std::vector<weapon> weapons;
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    const bool ok = loadweapons(dir, weapons);
    const std::string out = testing::internal::GetCapturedStderr();
    // A table with a bad chain must also be refused, not just reported.
    EXPECT_EQ(ok, c.errors == 0) << out;
    EXPECT_EQ(tableerrors - before, c.errors) << out;
    if (c.error) {
      EXPECT_NE(out.find(c.error), std::string::npos) << out;
    }
    tableerrors = before;
  }
  removefolder(dir);
}

}  // namespace
