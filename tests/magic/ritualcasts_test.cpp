// Every built-in ritual cast once, automatically and with payment, by a
// commander of a template that knows its path well enough.
#include <cstring>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/fxplaces.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t OWNER = 2;
constexpr int32_t STOCK = 1000000;

class BuiltinCasts : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    usecompileditems();
    initrituals();
    controller[OWNER] = 1;
  }
  void TearDown() override {
    controller[OWNER] = -1;
    unitworld::TearDown();
  }
  // A template whose level in the path reaches the ritual's, -1 none.
  static int32_t casterfor(int32_t r) {
    for (int32_t m = 0; m <= monlast; m++)
      if (monability(m, rittab[r].pow) >= rittab[r].level) return m;
    return -1;
  }
};

TEST_F(BuiltinCasts, EveryRitualCastsWithoutABadValue) {
  int32_t cast = 0;
  for (int32_t r = 1; r <= ritlast; r++) {
    const int32_t m = casterfor(r);
    if (m < 0) continue;
    SCOPED_TRACE(testing::Message() << "ritual " << r << " " << rittab[r].name);
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    for (int32_t &s : playertab[OWNER].res) s = STOCK;
    seedrnd(9000 + static_cast<uint32_t>(r));
    const int32_t cnr = putcom(10, 10, OWNER, m);
    const int32_t result = executeritual(comtab[cnr].unr, r, 10, 10, 100, 1);
    EXPECT_NE(result, RITRESULT_BADVALUE);
    EXPECT_NE(result, RITRESULT_UNKNOWNFX);
    cast++;
  }
  EXPECT_GT(cast, 0);
}

}  // namespace
