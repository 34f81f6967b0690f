// The built-in rituals as the game ships them: every ritual at its number,
// the rituals of mastery with their prices, the computer players' hints, and
// the monster templates that cast and master each path.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magic/ritknowledge.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t BUILTINRITUALS = 583;
constexpr int32_t PATHFIRST = 501;

class RitualContent : public ::testing::Test {
 protected:
  void SetUp() override { initrituals(); }
  void TearDown() override { initrituals(); }
};

// The level in a path that a template gives, from its own list.
int32_t pathlevel(int32_t mnr, int32_t pow) { return monability(mnr, pow); }

// The rank a template masters its paths as: the template its mastery offset
// points at, or the one template of its mastery tag; -1 none.
int32_t masteredrank(int32_t m) {
  const int32_t step = monability(m, FX_MASTERY);
  if (step != 0) return m + step >= 0 && m + step <= monlast ? m + step : -1;
  const int32_t tag = monability(m, FX_MASTERYTAG);
  if (tag == 0) return -1;
  int32_t found = -1;
  for (int32_t t = 0; t <= monlast; t++) {
    if (monability(t, fxid("montag")) != tag) continue;
    if (found >= 0) return -1;  // a tag shared by several ranks leads to a random one of them
    found = t;
  }
  return found;
}

bool ismastery(const char *name) {
  static const char *const names[] = {
      "Lesser Ritual of Mastery", "Ritual of Mastery",         "Ritual of Grand Mastery",
      "Lesser Void Mastery",      "Void Mastery",              "Grand Void Mastery",
      "Lesser Ritual of Scourge Mastery", "Ritual of Scourge Mastery", "Grand Ritual of Scourge Mastery",
  };
  for (const char *n : names)
    if (strcmp(n, name) == 0) return true;
  return false;
}

}  // namespace

TEST_F(RitualContent, EveryRitualStandsAtItsNumber) {
  EXPECT_EQ(ritlast, BUILTINRITUALS);
  struct {
    int32_t nr;
    const char *name;
    int32_t pow, level;
  } cases[] = {
      {1, "Lesser Ritual of Mastery", 505, 1},
      {17, "Faery Paths", 505, 3},
      {18, "Lesser Ritual of Mastery", 501, 1},
      {84, "Greater Demon Summoning", 503, 2},
      {202, "Flame Pact", 518, 1},
      {213, "Greater Earth Pact", 521, 2},
      {276, "Great Animal Summoning", 509, 3},
      {308, "Apotheosis", 532, 3},
      {313, "Planar Swap", 546, 3},
      {352, "Lesser Void Mastery", 524, 1},
      {371, "Sense Mines", 528, 1},
      {373, "Create Iron Gate", 528, 1},
      {380, "Portal of Dvalin", 528, 3},
      {382, "Found Colony", 530, 1},
      {425, "Lesser Ritual of Scourge Mastery", 548, 1},
      {470, "Flame Rune Trap", 552, 1},
      {488, "Frost Rune Trap", 553, 1},
      {552, "Mirror Blink", 526, 2},
      {563, "Shipwrights Guild", 568, 1},
      {580, "Liquid Fire Dispenser", 556, 3},
      {583, "Enter Soul Contract", 503, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nr);
    EXPECT_STREQ(rittab[c.nr].name, c.name);
    EXPECT_EQ(rittab[c.nr].pow, c.pow);
    EXPECT_EQ(rittab[c.nr].level, c.level);
  }
  EXPECT_STREQ(rittab[BUILTINRITUALS + 1].name, "end");
}

TEST_F(RitualContent, LevelsAndPathsAddUp) {
  int32_t levels[4] = {0, 0, 0, 0};
  std::set<int32_t> paths;
  for (int32_t r = 1; r <= ritlast; r++) {
    SCOPED_TRACE(r);
    ASSERT_GE(rittab[r].level, 1);
    ASSERT_LE(rittab[r].level, 3);
    levels[rittab[r].level]++;
    paths.insert(rittab[r].pow);
  }
  EXPECT_EQ(levels[1], 231);
  EXPECT_EQ(levels[2], 241);
  EXPECT_EQ(levels[3], 111);
  EXPECT_EQ(paths.size(), 65u);
  for (int32_t none : {502, 514, 517, 525}) EXPECT_EQ(paths.count(none), 0u) << none;
}

// Each path's rituals of mastery raise it one step further than the one
// before, cost more, and teach rituals when the caster is already that high.
TEST_F(RitualContent, RitualsOfMasteryRaiseTheirPathAtRisingPrices) {
  std::map<std::string, int32_t> counts;
  std::map<int32_t, std::vector<int32_t>> bypath;
  for (int32_t r = 1; r <= ritlast; r++) {
    if (!ismastery(rittab[r].name)) {
      EXPECT_EQ(getritualfx(r, FX_LEVELUP, 0, 0), 0) << r;
      continue;
    }
    counts[rittab[r].name]++;
    bypath[rittab[r].pow].push_back(r);
  }
  EXPECT_EQ(counts["Lesser Ritual of Mastery"], 32);
  EXPECT_EQ(counts["Ritual of Mastery"], 33);
  EXPECT_EQ(counts["Ritual of Grand Mastery"], 29);
  for (const char *trio : {"Lesser Void Mastery", "Void Mastery", "Grand Void Mastery", "Lesser Ritual of Scourge Mastery",
                           "Ritual of Scourge Mastery", "Grand Ritual of Scourge Mastery"})
    EXPECT_EQ(counts[trio], 1) << trio;
  EXPECT_EQ(bypath.size(), 35u);
  const int32_t FX_NEWRIT = fxid("newrit");
  for (const auto &[pow, rits] : bypath) {
    SCOPED_TRACE(pow);
    int64_t lastup = 0, lastprice = 0;
    for (int32_t r : rits) {
      SCOPED_TRACE(r);
      const int64_t up = getritualfx(r, FX_LEVELUP, 0, 0);
      EXPECT_GT(up, lastup);
      EXPECT_LE(up, 3);
      EXPECT_GE(getritualfx(r, FX_NEWRIT, 0, 0), 1);
      EXPECT_LE(getritualfx(r, FX_NEWRIT, 0, 0), up);
      EXPECT_EQ(rittab[r].cost[0][0], 0);  // gold first
      EXPECT_GT(rittab[r].cost[0][1], lastprice);
      EXPECT_EQ(rittab[r].spec & RSPEC_NOSTART, 0u);
      lastup = up;
      lastprice = rittab[r].cost[0][1];
    }
  }
}

// A computer commander is refused a start ritual 3 times in 4 when its hint
// is 21 or less (a ritual without the hint is not rare); every built-in
// ritual says which it is.
TEST_F(RitualContent, EveryRitualCarriesItsComputerRarity) {
  for (int32_t r = 1; r <= ritlast; r++) {
    SCOPED_TRACE(r);
    const int64_t rare = getritualfx(r, FX_AIRARE, -1, 0);
    EXPECT_GE(rare, 0);
    if (ismastery(rittab[r].name)) {
      EXPECT_GT(rare, 21);
    }
  }
}

TEST_F(RitualContent, EveryPathHasCastersForEachLevelOfItsRituals) {
  std::map<int32_t, int32_t> needed;
  for (int32_t r = 1; r <= ritlast; r++) needed[rittab[r].pow] = std::max(needed[rittab[r].pow], rittab[r].level);
  for (const auto &[pow, level] : needed) {
    SCOPED_TRACE(pow);
    for (int32_t l = 1; l <= level; l++) {
      bool found = false;
      for (int32_t m = 0; m <= monlast && !found; m++) found = pathlevel(m, pow) >= l;
      EXPECT_TRUE(found) << "level " << l;
    }
  }
}

// Mastering moves a template to a rank that keeps every path it had, rises
// in at least one, and rises in every path it holds below the highest level
// that path's rituals of mastery raise to.
TEST_F(RitualContent, MasteryLeadsToAHigherRankOfTheSamePaths) {
  std::map<int32_t, int64_t> highest;
  for (int32_t r = 1; r <= ritlast; r++)
    highest[rittab[r].pow] = std::max(highest[rittab[r].pow], getritualfx(r, FX_LEVELUP, 0, 0));
  int32_t ladders = 0;
  for (int32_t m = 0; m <= monlast; m++) {
    const int32_t step = monability(m, FX_MASTERY);
    if (step == 0 && monability(m, FX_MASTERYTAG) == 0) continue;
    SCOPED_TRACE(montab[m].name);
    ladders++;
    EXPECT_LE(abs(step), 30);  // start-up refuses longer steps
    const int32_t to = masteredrank(m);
    ASSERT_GE(to, 0);
    bool rises = false;
    for (int32_t pow = PATHFIRST; pow <= BUILTINPATHLAST; pow++) {
      EXPECT_GE(pathlevel(to, pow), pathlevel(m, pow)) << pow;
      if (pathlevel(m, pow) >= 1 && pathlevel(m, pow) < highest[pow]) {
        EXPECT_GT(pathlevel(to, pow), pathlevel(m, pow)) << pow;
      }
      rises = rises || pathlevel(to, pow) > pathlevel(m, pow);
    }
    EXPECT_TRUE(rises);
  }
  EXPECT_GT(ladders, 0);
  // Libraries offer mastery only to templates that have a rank to rise to.
  for (int32_t m = 0; m <= monlast; m++) {
    if (monability(m, fxid("libmastery")) > 0) {
      EXPECT_GE(masteredrank(m), 0) << montab[m].name;
    }
  }
}

// Every ritual of mastery that raises a path finds a caster one level below
// whose mastery reaches the level.
TEST_F(RitualContent, EveryRitualOfMasteryHasACasterToRaise) {
  for (int32_t r = 1; r <= ritlast; r++) {
    const int64_t up = getritualfx(r, FX_LEVELUP, 0, 0);
    if (up < 2) continue;
    SCOPED_TRACE(r);
    const int32_t pow = rittab[r].pow;
    bool found = false;
    for (int32_t m = 0; m <= monlast && !found; m++)
      found = pathlevel(m, pow) == up - 1 && masteredrank(m) >= 0 && pathlevel(masteredrank(m), pow) >= up;
    EXPECT_TRUE(found) << rittab[r].name << " of path " << pow;
  }
}

// Namesakes across paths are told apart by their order.
TEST_F(RitualContent, NamesakesAreFoundInNumberOrder) {
  const struct {
    const char *name;
    int32_t n, expected;
  } cases[] = {
      {"ritual of mastery", 0, 2},   {"RITUAL OF MASTERY", 1, 19}, {"ritual of mastery", 2, 42},
      {"ritual of mastery", 32, 554}, {"ritual of mastery", 33, -1}, {"Summon God", 0, 120},
      {"Create Iron Gate", 0, 373}, {"Portal of Dvalin", 0, 380}, {"Flame Rune Trap", 0, 470},
      {"Frost Rune Trap", 0, 488},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.n);
    EXPECT_EQ(nthritualbyname(c.name, c.n), c.expected);
  }
}

namespace {

// Casters of the built-in templates, put down on the test world.
class MasteryCasters : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    initrituals();
  }
  // The rituals a caster of template m knows after taking the steps of the
  // ritual of mastery r: mastering its path when the ritual raises it above
  // the caster's level, then learning a ritual of the level it teaches.
  std::vector<int32_t> master(int32_t m, int32_t r, uint32_t seed) {
    seedrnd(seed);
    memset(comtab, 0, sizeof comtab);
    memset(unittab, 0, sizeof unittab);
    unitlast = comlast = -1;
    const int32_t cnr = putcom(4, 4, OWNER, m);
    const int32_t unr = comtab[cnr].unr;
    EXPECT_EQ(mayknowritual(cnr, r), 1);
    if (getritualfx(r, FX_LEVELUP, 0, 0) > monability(m, rittab[r].pow)) levelpath(unr);
    learnrituals(cnr, rittab[r].pow, static_cast<int32_t>(getritualfx(r, fxid("newrit"), 0, 0)));
    mnr = unittab[unr].mnr;
    std::vector<int32_t> known;
    for (int16_t k : comtab[cnr].rituals) {
      if (k <= 0) break;
      known.push_back(k);
    }
    return known;
  }
  static constexpr int32_t OWNER = 2;
  int32_t mnr = -1;
};

}  // namespace

// Every caster one level below what a ritual of mastery raises to becomes its
// mastered rank and learns a ritual of the level the ritual teaches; a caster
// already at that level only learns. The same seed gives the same rituals.
TEST_F(MasteryCasters, RitualsOfMasteryRaiseOrTeachTheirCasters) {
  const int32_t FX_NEWRIT = fxid("newrit");
  int32_t raised = 0, taught = 0;
  for (int32_t r = 1; r <= ritlast; r++) {
    const int64_t up = getritualfx(r, FX_LEVELUP, 0, 0);
    if (up < 1) continue;
    const int32_t pow = rittab[r].pow;
    const int64_t newrit = getritualfx(r, FX_NEWRIT, 0, 0);
    for (int32_t m = 0; m <= monlast; m++) {
      const int32_t rank = masteredrank(m);
      const int32_t level = monability(m, pow);
      if (rank < 0 || level < rittab[r].level || level > up) continue;
      SCOPED_TRACE(testing::Message() << "ritual " << r << ", " << montab[m].name);
      const std::vector<int32_t> known = master(m, r, 4242 + r);
      if (level < up) {
        EXPECT_EQ(mnr, rank);
        EXPECT_GE(monability(mnr, pow), up);
        raised++;
      } else {
        EXPECT_EQ(mnr, m);
        taught++;
      }
      bool learned = false;
      for (int32_t k : known) learned = learned || (rittab[k].pow == pow && rittab[k].level == newrit);
      EXPECT_TRUE(learned);
      EXPECT_EQ(master(m, r, 4242 + r), known);
    }
  }
  EXPECT_GT(raised, 0);
  EXPECT_GT(taught, 0);
}
