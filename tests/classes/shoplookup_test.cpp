// The shop's indexed template lookups answer what mn2n answers, with the same
// draws, for every name of the table and the names mn2n treats apart.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "classes/shoplookup.h"
#include "runtime/rng.h"
#include "shopworld.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"

namespace {

class Shoplookup : public shopworld {
 protected:
  void TearDown() override {
    endshoplookup();
    shopworld::TearDown();
  }
};

// The answer and the generator's state after it, from one state.
struct lookup {
  int32_t m;
  int32_t drawn;
};

lookup withmn2n(const char *name, int32_t mode) {
  const randstate s = rndstate();
  const int32_t m = mn2n(name, mode);
  const lookup out{m, drawssince(s)};
  setrndstate(s);
  return out;
}

lookup withshop(const char *name, int32_t mode) {
  const randstate s = rndstate();
  const int32_t m = shopmn2n(name, mode);
  const lookup out{m, drawssince(s)};
  setrndstate(s);
  return out;
}

void expectsame(const char *name) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
    for (uint32_t seed : {1u, 2u, 3u}) {
      seedrnd(seed);
      const lookup want = withmn2n(name, mode), got = withshop(name, mode);
      EXPECT_EQ(got.m, want.m);
      EXPECT_EQ(got.drawn, want.drawn);
    }
  }
}

TEST_F(Shoplookup, EveryTemplateNameIsFoundAsMn2nFindsIt) {
  // Rows mn2n passes over: a growing form sharing its name with a plain
  // template, one alone, and the disguises after a look-alike.
  plaintemplate(10, "Lookup Twin");
  plaintemplate(11, "Lookup Twin");
  setmonability(11, FX_GROWHP, 5);
  plaintemplate(12, "Lookup Grower");
  setmonability(12, FX_GROWHP, 5);
  plaintemplate(13, "Lookup Mask");
  setmonability(13, FX_LOOKSLIKE, 2);
  plaintemplate(14, "Lookup Face");
  plaintemplate(15, "Lookup Face");
  plaintemplate(16, "Lookup Face");
  beginshoplookup();
  // Names that only disguises hold draw mn2n's warning.
  testing::internal::CaptureStderr();
  const int32_t end = monendrow("test");
  for (int32_t m = 0; m < end; m++) expectsame(montab[m].name);
  for (const char *name : {"spearman", "SWORDSMAN", "1:Spearman", "0:Lookup Face", "Golden Wizard", "", "No Such"})
    expectsame(name);
  testing::internal::GetCapturedStderr();
}

TEST_F(Shoplookup, WithoutABuildItIsMn2n) {
  plaintemplate(10, "Lookup Twin");
  beginshoplookup();
  endshoplookup();
  plaintemplate(9, "Lookup Twin");
  expectsame("Lookup Twin");
}

}  // namespace
