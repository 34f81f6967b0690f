// The items that can be used: the table compiler refuses a usable item that
// does nothing, and the built-in items carry uses that the rules can read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itemdata.h"
#include "magic/scrolls.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "tabletext.h"
#include "units/items.h"
#include "world/treq.h"

namespace {

struct compiled {
  int32_t errors;
  std::string messages;
};

compiled compile(const std::string &abilities) {
  const std::string dir = maketempfolder();
  writetestfile(dir + "/items.txt", "Test Scroll | 1 | 0 | misc | - | - | - | - | - | " + abilities +
                                        " | - | - | 0 | -\n");
  const int32_t before = tableerrors;
  std::vector<itemrow> rows;
  testing::internal::CaptureStderr();
  loaditems(dir, {}, rows);
  compiled c{tableerrors - before, testing::internal::GetCapturedStderr()};
  tableerrors = before;
  removefolder(dir);
  return c;
}

TEST(ScrollContent, AUsableItemNeedsAUse) {
  const struct {
    const char *abilities;
    bool refused;
  } cases[] = {
      {"22=1", true},
      {"175=1 mr=2", true},
      {"175=1 406=10", true},  // a failure chance is no use
      {"175=1 23=1", false},
      {"175=1 26=-72", false},
      {"22=1 414=-98", false},
      {"22=1 415=-77", false},
      {"175=1 483=-74", false},
      {"175=1 485=1", false},
      {"175=1 487=1", false},
      {"22=1 488=1", false},
      {"22=1 499=50", false},
      {"175=1 1232=1", false},
      {"mr=2", false},
      {"23=1", false},  // a use without being usable is not refused here
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.abilities);
    const compiled r = compile(c.abilities);
    EXPECT_EQ(r.errors > 0, c.refused) << r.messages;
    if (c.refused) {
      EXPECT_NE(r.messages.find("items.txt:1: abilities: usable item without any use"), std::string::npos)
          << r.messages;
    }
  }
}

class BuiltInItems : public unitworld {};

TEST_F(BuiltInItems, UsesMeanWhatTheRulesRead) {
  usecompileditems();
  EXPECT_EQ(itemlast, 286);
  int32_t usable = 0, risky = 0, seals = 0;
  for (int32_t i = 0; i <= itemlast; i++) {
    SCOPED_TRACE(itemtab[i].name);
    EXPECT_EQ(itemability(i, FX_ITEMCHANGE, 0), 0);
    for (const int32_t id : {FX_RANDTELE, FX_RANDTELEARMY, FX_PLANETOME, FX_MAPTREQ}) {
      const int32_t v = itemability(i, id, 0);
      if (v == 0) continue;
      EXPECT_LT(v, 0) << id;  // a requirement of a kind of place, not a count
      EXPECT_TRUE(validtreq(v)) << id;
    }
    if (itemability(i, FX_USABLE, 0) > 0 || itemability(i, FX_CONSUMABLE, 0) > 0) usable++;
    if (itemability(i, FX_SCROLLFAIL, 0) > 0) risky++;
    if (itemability(i, FX_SEALBREAK, 0) > 0) seals++;
  }
  EXPECT_GE(usable, 20);
  EXPECT_GE(risky, 1);
  EXPECT_GE(seals, 1);
}

}  // namespace
