// Ability lookups through the templates' masks, kept from beginmonlookup to
// endmonlookup, answer exactly what the walk of the template's list answers:
// for every row and id of the table, after setmonability within a run, and
// after the table changes between runs.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

class Fxmask : public unitworld {
 protected:
  void TearDown() override {
    endmonlookup();
    unitworld::TearDown();
  }
};

// monability as it was before the masks: the first pair with the id, the
// list ending at a pair of id 0 or at its last slot.
int32_t walkedability(int32_t mnr, int32_t id) {
  if (mnr < 0 || mnr >= MAXMONSTERS) return 0;
  for (const fxpair &p : montab[mnr].fx) {
    if (p.id == 0) break;
    if (p.id == id) return p.value;
  }
  return 0;
}

// Ids past every keyword, 0 and negative ones, and ids that share their bit
// with the top bit every built mask carries.
constexpr int32_t LASTASKED = 1400;
constexpr int32_t oddids[] = {0, -1, -64, -65, 63, 127, 191, INT32_MAX, INT32_MIN};

// Every id of one row asked as the walk answers it; the number of misses.
int32_t mismatches(int32_t mnr) {
  int32_t bad = 0;
  for (int32_t id = 1; id <= LASTASKED; id++)
    if (monability(mnr, id) != walkedability(mnr, id)) bad++;
  for (int32_t id : oddids)
    if (monability(mnr, id) != walkedability(mnr, id)) bad++;
  return bad;
}

TEST_F(Fxmask, EveryRowAndIdAnswersAsTheWalkInAndOutOfARun) {
  // Out of a run, in a run (masks built on the first ask, then read), and
  // again after the run ends.
  for (const char *phase : {"before", "first", "built", "after"}) {
    SCOPED_TRACE(phase);
    if (strcmp(phase, "first") == 0) beginmonlookup();
    if (strcmp(phase, "after") == 0) endmonlookup();
    for (int32_t m = 0; m < MAXMONSTERS; m++) {
      const int32_t bad = mismatches(m);
      EXPECT_EQ(bad, 0) << "row " << m << " " << montab[m].name;
      if (bad != 0) return;
    }
  }
  EXPECT_EQ(monability(-1, 1), 0);
  EXPECT_EQ(monability(MAXMONSTERS, 1), 0);
}

TEST_F(Fxmask, SetmonabilityWithinARunIsSeenAtOnce) {
  // Ids that share a bit with one the list holds and ids of empty bits; a
  // new pair, a changed value, a pair taking a slot whose value became 0,
  // and a list filled to its last slot.
  const int32_t m = 10;
  const struct {
    const char *what;
    int32_t id, value;
  } steps[] = {{"first pair", 5, 3},          {"same bit, new id", 5 + 64, 4}, {"changed value", 5, 9},
               {"value to 0", 5, 0},          {"reused slot", 200, 7},         {"top bit id", 63, 2},
               {"another bit", 1000, -6},     {"back from 0", 5, 1}};
  for (bool masked : {false, true}) {
    SCOPED_TRACE(masked ? "in a run" : "out of a run");
    plaintemplate(m, "Mask Test");
    if (masked) beginmonlookup();
    EXPECT_EQ(mismatches(m), 0);  // builds the mask of the empty list
    for (const auto &s : steps) {
      SCOPED_TRACE(s.what);
      setmonability(m, s.id, s.value);
      EXPECT_EQ(monability(m, s.id), s.value);
      EXPECT_EQ(mismatches(m), 0);
    }
    for (int32_t id = 2000; id < 2000 + MAXMONFX; id++) setmonability(m, id, id);
    EXPECT_EQ(montab[m].fx[MAXMONFX - 1].id, 2000 + MAXMONFX - 1 - 5);  // the list is full
    EXPECT_EQ(mismatches(m), 0);
    for (int32_t id = 2000; id < 2000 + MAXMONFX; id++) EXPECT_EQ(monability(m, id), walkedability(m, id)) << id;
    endmonlookup();
  }
}

TEST_F(Fxmask, ATableChangedBetweenRunsIsReadAfresh) {
  // Masks built in one run count for nothing in the next: direct writes of a
  // pair and of whole rows between runs are seen, also for rows whose masks
  // the last run had built.
  const int32_t m = 11, other = tmpl("Court Mage");
  plaintemplate(m, "Mask Test");
  beginmonlookup();
  EXPECT_EQ(monability(m, 77), 0);
  EXPECT_EQ(monability(other, 77), 0);
  endmonlookup();
  montab[m].fx[0] = {77, 4};
  montab[m].fx[1] = {0, 0};
  montab[other].fx[0].id = 77;
  EXPECT_EQ(monability(m, 77), 4);  // out of a run the list is read as it is
  beginmonlookup();
  EXPECT_EQ(monability(m, 77), 4);
  EXPECT_EQ(monability(other, 77), montab[other].fx[0].value);
  EXPECT_EQ(mismatches(m), 0);
  EXPECT_EQ(mismatches(other), 0);
  endmonlookup();
  montab[m] = montab[other];
  beginmonlookup();
  EXPECT_EQ(mismatches(m), 0);
  // A run begun inside a run joins it: the masks it built stay, and only
  // the outer run's end ends them.
  const uint64_t built = fxmask[m];
  ASSERT_NE(built, 0u);
  beginmonlookup();
  EXPECT_EQ(fxmask[m], built);
  EXPECT_EQ(mismatches(m), 0);
  endmonlookup();
  EXPECT_TRUE(fxmaskson);
  EXPECT_EQ(fxmask[m], built);
  EXPECT_EQ(mismatches(m), 0);
  endmonlookup();
  EXPECT_FALSE(fxmaskson);
  EXPECT_EQ(mismatches(m), 0);
}

TEST_F(Fxmask, UnitAbilitiesInARunAnswerAsUnitabilityOneIdAtATime) {
  // Units of every row with an ability list, each asked for every id its
  // list holds, ids of the same bits and ids no list holds, in one call.
  const int32_t u = putunit(1, 1, 0, 0);
  ASSERT_GE(u, 0);
  ASSERT_TRUE(carriesnoitems(u));
  ASSERT_EQ(unittab[u].ufx[0], 0);
  ASSERT_FALSE(holdsblessings(unittab[u].owner));
  for (int32_t m = 0; m <= monlast; m++) {
    if (montab[m].fx[0].id == 0) continue;
    unittab[u].mnr = static_cast<int16_t>(m);
    int32_t ids[32], n = 0;
    for (int32_t k = 0; k < 10 && montab[m].fx[k].id != 0 && n < 30; k++) {
      ids[n++] = montab[m].fx[k].id;
      ids[n++] = montab[m].fx[k].id + 64;
      ids[n++] = montab[m].fx[k].id + 1;
    }
    ids[n++] = 0;
    ids[n++] = 1299;
    int32_t want[32], got[32];
    for (int32_t i = 0; i < n; i++) want[i] = ids[i] > 0 ? walkedability(m, ids[i]) : 0;
    beginmonlookup();
    unitabilities(u, ids, n, got);
    for (int32_t i = 0; i < n; i++) {
      EXPECT_EQ(got[i], want[i]) << "row " << m << " id " << ids[i];
      EXPECT_EQ(unitability(u, ids[i], FXSUM, nullptr, 0, nullptr), want[i]) << "row " << m << " id " << ids[i];
    }
    endmonlookup();
    if (HasFailure()) return;
  }
}

}  // namespace
