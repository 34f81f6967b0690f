// Putting the content tables back as the program started with them, and the
// test programs' own folders when a death test's child is this process
// forked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "classes/classdata.h"
#include "content/mods.h"
#include "magic/rituals.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "units/montab.h"
#include "world/terrain.h"

namespace {

class Mods : public unitworld {};

struct tableview {
  const char *name;
  uint8_t *bytes;
  size_t size;
};

std::vector<tableview> tables() {
  return {{"montab", reinterpret_cast<uint8_t *>(montab), sizeof montab},
          {"weapontab", reinterpret_cast<uint8_t *>(weapontab), sizeof weapontab},
          {"classtab", reinterpret_cast<uint8_t *>(classtab), sizeof classtab},
          {"recruittab", reinterpret_cast<uint8_t *>(recruittab), sizeof recruittab},
          {"rittab", reinterpret_cast<uint8_t *>(rittab), sizeof rittab},
          {"terraintab", reinterpret_cast<uint8_t *>(terraintab), sizeof terraintab},
          {"pcolortab", reinterpret_cast<uint8_t *>(pcolortab), sizeof pcolortab}};
}

TEST_F(Mods, ResetPutsBackEveryChangedByteOfEveryTable) {
  resetmods();
  std::vector<std::vector<uint8_t>> before;
  for (const tableview &t : tables()) before.emplace_back(t.bytes, t.bytes + t.size);
  // Single bytes at the first and last byte, on both sides of a page's edge
  // counted from the table's start, and a run across several pages.
  for (const tableview &t : tables()) {
    const size_t at[] = {0, 4095, 4096, t.size / 2, t.size - 1};
    for (size_t a : at)
      if (a < t.size) t.bytes[a] ^= 0x5a;
    if (t.size > 3 * 4096) memset(t.bytes + 4000, 0x77, 2 * 4096);
  }
  resetmods();
  const std::vector<tableview> after = tables();
  for (size_t k = 0; k < after.size(); k++) {
    SCOPED_TRACE(after[k].name);
    EXPECT_EQ(memcmp(after[k].bytes, before[k].data(), after[k].size), 0);
  }
}

// A forked child inherits the program's exit handler; a child that leaves
// through exit must not take the folder the rest of the tests work in.
TEST(TestFolders, AForkedDeathTestChildLeavesTheProgramsFolders) {
  const std::string folder = maketempfolder();
  writetestfile(folder + "/kept", "kept");
  std::string childfolder;
  EXPECT_EXIT(
      {
        writetestfile(maketempfolder() + "/made", "made");
        exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(readtestfile(folder + "/kept"), "kept");
  // The child's folder lies beside the test's, in the program's own folder,
  // which goes when the program ends.
  const std::string next = maketempfolder();
  EXPECT_EQ(next.substr(0, next.rfind('/')), folder.substr(0, folder.rfind('/')));
}

// Every file ending in the mod extension is a mod named by what goes before
// it; one of the bare extension has no name and is passed over.
TEST_F(Mods, AModFolderGivesItsModFilesByName) {
  const std::string dir = maketempfolder();
  for (const char *f : {"beta.v5m", ".v5m", "notes.txt", "old.v5m.bak", "a.b.v5m"}) writetestfile(dir + "/" + f, "");
  const std::vector<modrec> tablebefore(modtab, modtab + MAXMODS);
  const int32_t lastbefore = modlast;
  modlast = -1;
  findamod(dir.c_str());
  std::vector<std::string> names;
  for (int32_t k = 0; k <= modlast; k++) {
    names.emplace_back(modtab[k].name);
    EXPECT_STREQ(modtab[k].dir, dir.c_str());
    EXPECT_EQ(modtab[k].priority, 5);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.b", "beta"}));
  std::copy(tablebefore.begin(), tablebefore.end(), modtab);
  modlast = lastbefore;
  removefolder(dir);
}

}  // namespace
