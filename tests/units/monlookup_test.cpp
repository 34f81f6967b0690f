// The indexed template lookups answer what mn2n answers, with the same draws,
// for every name of the table and the names mn2n treats apart.
#include <string>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/monlookup.h"
#include "units/montab.h"

namespace {

class Monlookup : public unitworld {
 protected:
  void TearDown() override {
    endmonlookup();
    unitworld::TearDown();
  }
};

// The answer and the generator's draws for it, from one state.
struct lookup {
  int32_t m;
  int32_t drawn;
};

lookup lookedup(int32_t (*find)(const char *, int32_t), const char *name, int32_t mode) {
  const randstate s = rndstate();
  const int32_t m = find(name, mode);
  const lookup out{m, drawssince(s)};
  setrndstate(s);
  return out;
}

void expectsame(const char *name) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
    for (uint32_t seed : {1u, 2u, 3u}) {
      seedrnd(seed);
      const lookup want = lookedup(mn2n, name, mode), got = lookedup(indexedmn2n, name, mode);
      EXPECT_EQ(got.m, want.m);
      EXPECT_EQ(got.drawn, want.drawn);
    }
  }
}

TEST_F(Monlookup, EveryTemplateNameIsFoundAsMn2nFindsIt) {
  // Rows mn2n passes over: a growing form sharing its name with a plain
  // template, one alone, and the disguises after a look-alike. Names that
  // start alike share the index's buckets.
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
  plaintemplate(17, "LOOKUP TWINS");
  plaintemplate(18, "lookup twin");
  beginmonlookup();
  // Names that only disguises hold draw mn2n's warning.
  testing::internal::CaptureStderr();
  const int32_t end = monendrow("test");
  for (int32_t m = 0; m < end; m++) expectsame(montab[m].name);
  for (const char *name : {"spearman", "SWORDSMAN", "1:Spearman", "0:Lookup Face", "12:Lookup Face", "2:Lookup Face",
                           "0:lookup twin", "9:Lookup Grower", "1:", "x:Lookup Face", "Golden Wizard",
                           "", "No Such", "Lookup Twins", "Lookup T", "Deck", "Port Bow"})
    expectsame(name);
  testing::internal::GetCapturedStderr();
}

TEST_F(Monlookup, MoreMatchesThanMn2nKeepsAreMn2nsToCut) {
  // A plain name past the cut, and a plain pair among as many growing forms.
  const struct {
    const char *name;
    int32_t first, count, growing;
  } cases[] = {{"Lookup Crowd", 20, 101, 0}, {"Lookup Few", 130, 102, 100}};
  for (const auto &c : cases)
    for (int32_t m = c.first; m < c.first + c.count; m++) {
      plaintemplate(m, c.name);
      if (m < c.first + c.growing) setmonability(m, FX_GROWHP, 5);
    }
  beginmonlookup();
  for (const auto &c : cases) expectsame(c.name);
}

TEST_F(Monlookup, WithoutARunItIsMn2n) {
  plaintemplate(10, "Lookup Twin");
  beginmonlookup();
  expectsame("Lookup Twin");
  endmonlookup();
  plaintemplate(9, "Lookup Twin");
  expectsame("Lookup Twin");
}

TEST_F(Monlookup, RunsNestAndOnlyTheOutermostEndEndsThem) {
  // Runs opened inside a run, as a summoning opens one within a fight: the
  // inner begins keep the masks the outer run built, every inner end leaves
  // the run on, the outer end ends it, and ends past it change nothing; the
  // next run starts afresh.
  plaintemplate(10, "Lookup Twin");
  plaintemplate(11, "Lookup Twin");
  const int32_t m = tmpl("Court Mage");
  for (int32_t depth : {1, 2, 3}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    beginmonlookup();
    monability(m, 1);
    const uint64_t built = fxmask[m];
    ASSERT_NE(built, 0u);
    expectsame("Lookup Twin");
    for (int32_t d = 1; d < depth; d++) beginmonlookup();
    EXPECT_EQ(fxmask[m], built);
    for (int32_t d = 1; d < depth; d++) {
      endmonlookup();
      EXPECT_TRUE(fxmaskson);
      EXPECT_EQ(fxmask[m], built);
      expectsame("Lookup Twin");
    }
    endmonlookup();
    EXPECT_FALSE(fxmaskson);
    endmonlookup();
    EXPECT_FALSE(fxmaskson);
    expectsame("Lookup Twin");
    beginmonlookup();
    EXPECT_TRUE(fxmaskson);
    EXPECT_EQ(fxmask[m], 0u);
    endmonlookup();
    EXPECT_FALSE(fxmaskson);
  }
}

TEST_F(Monlookup, ARunIndexesTheTableAsItIsAtItsFirstLookup) {
  beginmonlookup();
  plaintemplate(10, "Lookup Late");
  expectsame("Lookup Late");
}

TEST_F(Monlookup, ALaterRunFindsTheTableAsItIsThen) {
  // Each change lands between a run that indexed the table and the next
  // one, which must answer for the table as it is then: the names the
  // index reads, the end of the table, and what it does not read (the
  // letters past its first few, a name's abilities).
  const int32_t end = monendrow("test");
  ASSERT_LT(end + 2, MAXMONSTERS);
  const struct {
    const char *what;
    void (*change)(int32_t end);
    const char *names[3];
  } cases[] = {
      {"a row renamed", [](int32_t) { plaintemplate(9, "Lookup Twin"); }, {"Lookup Twin", "2:Lookup Twin", nullptr}},
      {"a name longer past its first letters", [](int32_t) { plaintemplate(10, "Lookup Twins"); },
       {"Lookup Twin", "Lookup Twins", "LOOKUP TWINS"}},
      {"a name's case", [](int32_t) { plaintemplate(10, "LOOKUP TWIN"); }, {"Lookup Twin", "lookup twin", nullptr}},
      {"a row that grows", [](int32_t) { setmonability(10, FX_GROWHP, 5); },
       {"Lookup Twin", "1:Lookup Twin", nullptr}},
      {"a row disguised", [](int32_t) { setmonability(9, FX_LOOKSLIKE, 1); },
       {"Lookup Twin", "1:Lookup Twin", nullptr}},
      {"a row past the end", [](int32_t e) {
         montab[e + 1] = montab[e];
         plaintemplate(e, "Lookup Twin");
       }, {"Lookup Twin", "2:Lookup Twin", nullptr}},
      {"the table ending sooner", [](int32_t) { montab[10].spr = MONEND_SPR; },
       {"Lookup Twin", "1:Lookup Twin", nullptr}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    plaintemplate(10, "Lookup Twin");
    plaintemplate(11, "Lookup Twin");
    beginmonlookup();
    expectsame("Lookup Twin");
    endmonlookup();
    c.change(end);
    beginmonlookup();
    // Names that only disguises hold draw mn2n's warning.
    testing::internal::CaptureStderr();
    for (const char *name : c.names)
      if (name) expectsame(name);
    const int32_t now = monendrow("test");
    for (int32_t m = 0; m < now; m++) expectsame(montab[m].name);
    testing::internal::GetCapturedStderr();
    endmonlookup();
    // The next case starts from the table as the fixture made it.
    unitworld::TearDown();
    unitworld::SetUp();
  }
}

}  // namespace
