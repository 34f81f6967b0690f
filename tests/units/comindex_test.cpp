// The commander index: each unit's list holds the commander records that
// name it, in commander order, through every change; the slot search and
// unitcom answer as walks of the whole commander table; whole automatic
// games, and the pre-battle parking of the records, leave the lists agreeing
// with the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "classes/classdata.h"
#include "classes/players.h"
#include "content/mods.h"
#include "movement/aiplayer.h"
#include "movement/aiturn.h"
#include "net/tmpnp.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/comindex.h"
#include "units/followers.h"
#include "units/unitstore.h"

using ComIndex = unitworld;

namespace {

// The unit's list as the index gives it.
std::vector<int32_t> listof(int32_t unr) {
  std::vector<int32_t> l;
  for (int32_t c = firstcomof(unr); c >= 0; c = nextcomof(c)) l.push_back(c);
  return l;
}

// The records that name the unit, in commander order.
std::vector<int32_t> tableof(int32_t unr) {
  std::vector<int32_t> l;
  for (int32_t c = 0; c < MAXCOMS; c++)
    if (comtab[c].unr == unr) l.push_back(c);
  return l;
}

// unitcom as the walk of the commander table.
int32_t tableunitcom(int32_t unr) {
  for (int32_t c = 0; c <= comlast; c++)
    if (comtab[c].unr == unr) return c;
  return -1;
}

// Every record's unit, for comparing the whole table before and after.
std::vector<int32_t> comunits() {
  std::vector<int32_t> v;
  for (const com &c : comtab) v.push_back(c.unr);
  return v;
}

// Frees the unit's slot for anyone, as a released record.
void release(int32_t u) {
  unittab[u].hp = 0;
  unittab[u].xp = -1;
  unittab[u].owner = -1;
  markreleased(u);
}

}  // namespace

// Writes in any order, to units shared by several records, to free codes and
// to numbers beyond the unit table: the lists stay in commander order and
// agree with the table.
TEST_F(ComIndex, ListsKeepCommanderOrderThroughEveryChange) {
  resetfollowercount(-1);
  const int32_t units[] = {0, 1, 7, 500, MAXUNITS - 1};
  const int32_t codes[] = {-1, -5, MAXUNITS, MAXUNITS + 7};
  for (int32_t step = 0; step < 20000; step++) {
    const int32_t c = rnd(4) == 0 ? MAXCOMS - 1 - rnd(3) : rnd(40);
    const int32_t unr = rnd(4) == 0 ? codes[rnd(4)] : units[rnd(5)];
    if (rnd(2)) setcomunit(c, unr);
    else setcomunit(comtab[c], unr);
  }
  for (const int32_t u : units) {
    SCOPED_TRACE(u);
    EXPECT_EQ(listof(u), tableof(u));
  }
  EXPECT_TRUE(comindexagrees());
  // Numbers outside the tables change nothing.
  setcomunit(-1, 0);
  setcomunit(MAXCOMS, 0);
  EXPECT_EQ(firstcomof(-1), -1);
  EXPECT_EQ(firstcomof(MAXUNITS), -1);
  EXPECT_EQ(nextcomof(-1), -1);
  EXPECT_EQ(nextcomof(MAXCOMS), -1);
  EXPECT_TRUE(comindexagrees());
  // A record outside the table is only written.
  com loose{};
  setcomunit(loose, 3);
  EXPECT_EQ(loose.unr, 3);
  EXPECT_TRUE(comindexagrees());
}

// A write that goes around the setter is found by the audit, and the
// rebuild that follows a wholesale write of the tables mends it.
TEST_F(ComIndex, TheAuditFindsWritesThatBypassTheSetter) {
  const int32_t lead = tmpl("Spearman");
  struct bypass {
    const char *what;
    void (*write)(int32_t c, int32_t u);
  } cases[] = {
      {"a record takes a unit", [](int32_t c, int32_t u) { comtab[c].unr = u; }},
      {"a record is freed", [](int32_t c, int32_t) { comtab[c].unr = -1; }},
      {"a record is cleared", [](int32_t c, int32_t) { memset(&comtab[c], 0, sizeof(com)); }},
      {"a free record names a unit", [](int32_t, int32_t u) { comtab[MAXCOMS - 1].unr = u; }},
  };
  for (const bypass &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    resetfollowercount(-1);
    putcom(3, 3, 0, lead);
    const int32_t c = putcom(3, 3, 0, lead);
    const int32_t u = putunit(3, 3, 0, lead);
    ASSERT_EQ(c, 1);
    ASSERT_TRUE(comindexagrees());
    k.write(c, u);
    EXPECT_FALSE(comindexagrees());
    resetfollowercount(-1);
    EXPECT_TRUE(comindexagrees());
    EXPECT_EQ(listof(u), tableof(u));
  }
}

// Worlds with commanders sharing a unit, records beyond comlast naming
// units, free records and units beyond unitlast: unitcom answers as the walk
// of the table for every unit, and each new unit in a recycled slot cuts
// loose exactly the commanders up to comlast that named the slot.
TEST_F(ComIndex, SlotSearchAndUnitcomAnswerAsTheTableWalks) {
  const int32_t troop = tmpl("Spearman");
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SetUp();
    resetfollowercount(-1);
    seedrnd(seed);
    for (int32_t i = 0; i < 60; i++) putcom(rnd(6), rnd(6), rnd(3), troop);
    for (int32_t i = 0; i < 400; i++) putunit(rnd(6), rnd(6), rnd(3), troop);
    // Stale and shared numbers, and records past comlast still naming units.
    for (int32_t i = 0; i < 40; i++) setcomunit(rnd(comlast + 1), rnd(unitlast + 1));
    for (int32_t i = 0; i < 10; i++) setcomunit(comlast + 1 + rnd(20), rnd(unitlast + 1));
    for (int32_t i = 0; i < 5; i++) setcomunit(rnd(comlast + 1), -1);
    for (int32_t u = -2; u <= unitlast + 2; u++) EXPECT_EQ(unitcom(u), tableunitcom(u)) << u;
    // Slots released, then taken again one by one.
    for (int32_t i = 0; i < 80; i++) release(rnd(unitlast + 1));
    for (int32_t i = 0; i < 60; i++) {
      std::vector<int32_t> want = comunits();
      const int32_t got = allocunit(rnd(3));
      ASSERT_GE(got, 0);
      for (int32_t c = 0; c <= comlast; c++)
        if (want[c] == got) want[c] = -1;
      EXPECT_EQ(comunits(), want) << i;
      // The slot is taken, so that the next search moves on.
      unittab[got].hp = 1;
      unittab[got].xp = 0;
    }
    for (int32_t u = -2; u <= unitlast + 2; u++) EXPECT_EQ(unitcom(u), tableunitcom(u)) << u;
    EXPECT_TRUE(comindexagrees());
  }
}

// A table cleared wholesale with no rebuild, as a test's or a benchmark's
// world does before it makes its commanders anew: the records the index
// still lists where they were are passed over, so the answers stay those of
// the table.
TEST_F(ComIndex, RecordsClearedWithoutARebuildAreNotTakenForCommanders) {
  const int32_t troop = tmpl("Spearman");
  resetfollowercount(-1);
  for (int32_t i = 0; i < 30; i++) putcom(rnd(6), rnd(6), 0, troop);
  for (int32_t i = 0; i < 100; i++) putunit(rnd(6), rnd(6), 0, troop);
  memset(comtab, 0, sizeof comtab);
  comlast = -1;
  for (int32_t i = 0; i < 20; i++) putcom(rnd(6), rnd(6), 0, troop);
  for (int32_t u = 0; u <= unitlast; u++) EXPECT_EQ(unitcom(u), tableunitcom(u)) << u;
  release(comtab[4].unr);
  const std::vector<int32_t> before = comunits();
  const int32_t got = allocunit(0);
  std::vector<int32_t> want = before;
  for (int32_t c = 0; c <= comlast; c++)
    if (want[c] == got) want[c] = -1;
  EXPECT_EQ(comunits(), want);
  EXPECT_EQ(comtab[4].unr, -1);
}

// The months each audited game lasts.
constexpr int32_t AUDITEDMONTHS = 3;

// Seeded automatic games with their computer turns, battles and months'
// ends keep the lists current at every step; then the records are parked as
// before a battle, emptied and read back, and the lists follow each change.
TEST(ComIndexGame, AutomaticMonthsAndParkedRecordsKeepTheListsCurrent) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  for (const uint32_t seed : {5u, 32u}) {
    SCOPED_TRACE(seed);
    const auditedgame game = playauditedgame(seed, AUDITEDMONTHS, comindexagrees);
    EXPECT_GT(game.turns, 0);
    EXPECT_GE(game.months, AUDITEDMONTHS);
    EXPECT_EQ(game.disagreements, 0);
    EXPECT_TRUE(comindexagrees());
    for (int32_t u = -1; u <= unitlast; u++) ASSERT_EQ(unitcom(u), tableunitcom(u)) << u;

    // Park every record, empty the tables and read them back.
    std::vector<int32_t> before;
    for (int32_t u = 0; u <= unitlast; u++) before.push_back(unitcom(u));
    ASSERT_GE(comlast, 0);
    savetmpnp(nullptr);
    emptyparked(nullptr);
    EXPECT_TRUE(comindexagrees());
    loadtmpnp();
    EXPECT_TRUE(comindexagrees());
    for (int32_t u = 0; u < static_cast<int32_t>(before.size()); u++) EXPECT_EQ(unitcom(u), before[u]) << u;
    remove(tmpnppath());
  }
}
