// Casting a ritual by its name for a unit at its own square: the lookup
// without regard to case, the names and units that cast nothing, and the
// battle display switched off only while the ritual runs.
#include "magic/ritualbyname.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/settings.h"
#include "support/ritualfixture.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/limits.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t GATE = 1, PORTAL = 2;
constexpr int32_t SMITH = 20;

struct castcall {
  int32_t unr, rnr, x, y, power, payafter;
  uint8_t shown;  // the battle display while it ran
};
std::vector<castcall> casts;

int32_t recordcast(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power, int32_t payafter) {
  casts.push_back({unr, rnr, x, y, power, payafter, batshow});
  return 7;
}

class RitualByName : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    makeworld({{20, 20, 1}});
    blankrituals(3);
    makeritual(GATE, "Create Iron Gate", 100, 1);
    makeritual(PORTAL, "Portal of Dvalin", 100, 2);
    makeritual(3, "Portal of Dvalin", 100, 3);  // a later namesake is never found
    plaintemplate(SMITH, "Test Smith");
    casts.clear();
    executeritualhook = recordcast;
    batshow = 1;
  }
  void TearDown() override {
    executeritualhook = nullptr;
    batshow = 0;
    casts.clear();
    unitworld::TearDown();
  }
};

}  // namespace

TEST_F(RitualByName, FindsTheFirstRitualOfTheNameInAnyCase) {
  const int32_t u = putunit(4, 7, 2, SMITH);
  EXPECT_EQ(castritualbyname(u, "PORTAL OF DVALIN"), 7);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].unr, u);
  EXPECT_EQ(casts[0].rnr, PORTAL);
  EXPECT_EQ(casts[0].x, 4);
  EXPECT_EQ(casts[0].y, 7);
  EXPECT_EQ(casts[0].power, RITBYNAMEPOWER);
  EXPECT_EQ(casts[0].payafter, 0);
  EXPECT_EQ(casts[0].shown, 0);
  EXPECT_EQ(batshow, 1);
}

TEST_F(RitualByName, CastsNothingForWhatItCannotFind) {
  const int32_t u = putunit(4, 7, 2, SMITH);
  struct nocase {
    int32_t unr;
    const char *name;
  };
  const nocase cases[] = {{u, "No Such Ritual"}, {u, "None"}, {u, ""}, {-1, "Create Iron Gate"},
                          {MAXUNITS, "Create Iron Gate"}, {u, nullptr}};
  for (const nocase &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(castritualbyname(c.unr, c.name), 0);
  }
  EXPECT_TRUE(casts.empty());
  // Without the casting rules a known name casts nothing either.
  executeritualhook = nullptr;
  EXPECT_EQ(castritualbyname(u, "Create Iron Gate"), 0);
  EXPECT_EQ(batshow, 1);
}
