// The template index: each template's list holds the units whose record
// names it, in unit order, through every change; a unique template's unit
// is found again and a living one drawn again as walks of the whole unit
// table find them; whole automatic games, and the pre-battle parking of the
// records, leave the lists agreeing with the table.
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
#include "units/followers.h"
#include "units/monindex.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "worldgen/placement.h"

using MonIndex = unitworld;

namespace {

// The template's list as the index gives it.
std::vector<int32_t> listof(int32_t mnr) {
  std::vector<int32_t> l;
  for (int32_t u = firstunitof(mnr); u >= 0; u = nextunitof(u)) l.push_back(u);
  return l;
}

// The units whose record names the template, in unit order.
std::vector<int32_t> tableof(int32_t mnr) {
  std::vector<int32_t> l;
  for (int32_t u = 0; u < MAXUNITS; u++)
    if (unittab[u].mnr == mnr) l.push_back(u);
  return l;
}

// The unit a new unit of a unique template takes over, as a walk of the
// table finds it: the lowest living one up to unitlast, else the lowest of
// any kind, else -1.
int32_t tableholder(int32_t mnr) {
  int32_t any = -1;
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].mnr != mnr) continue;
    if (unittab[u].hp > 0) return u;
    if (any < 0) any = u;
  }
  return any;
}

bool tablealive(int32_t mnr) {
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == mnr && unittab[u].hp > 0) return true;
  return false;
}

// The template a commander of the name gets, drawn as the placement draws
// it with the walks of the table: a unique template found alive is drawn
// again, up to repicks times.
int32_t tablepick(const char *name, int32_t repicks) {
  int32_t m = indexedmn2n(name, 1);
  for (int32_t i = 0; i < repicks && m >= 0 && monability(m, FX_UNIQUE) > 0; i++) {
    if (!tablealive(m)) break;
    m = indexedmn2n(name, 1);
  }
  return m;
}

}  // namespace

// Writes in any order, to templates shared by many units, to template 0, to
// numbers outside the template table and to numbers that only fit the
// record cut short: the lists follow what the record holds, in unit order.
TEST_F(MonIndex, ListsKeepUnitOrderThroughEveryChange) {
  resetfollowercount(-1);
  const int32_t templates[] = {1, 2, 7, 500, MAXMONSTERS - 1};
  // 70000 is held as 4464, a template with a list.
  const int32_t codes[] = {0, -1, -5, MAXMONSTERS, MAXMONSTERS + 7, 70000};
  const int32_t held = static_cast<int16_t>(70000);
  ASSERT_TRUE(monlisted(held));
  for (int32_t step = 0; step < 20000; step++) {
    const int32_t u = rnd(4) == 0 ? MAXUNITS - 1 - rnd(3) : rnd(60);
    const int32_t m = rnd(4) == 0 ? codes[rnd(6)] : templates[rnd(5)];
    if (rnd(2)) setunitmnr(u, m);
    else setunitmnr(unittab[u], m);
    ASSERT_EQ(unittab[u].mnr, static_cast<int16_t>(m));
  }
  for (const int32_t m : templates) {
    SCOPED_TRACE(m);
    EXPECT_EQ(listof(m), tableof(m));
  }
  EXPECT_EQ(listof(held), tableof(held));
  EXPECT_FALSE(tableof(held).empty());
  EXPECT_TRUE(monindexagrees());
  // Template 0 and numbers outside the tables have no list.
  EXPECT_FALSE(monlisted(0));
  EXPECT_FALSE(monlisted(-1));
  EXPECT_FALSE(monlisted(MAXMONSTERS));
  EXPECT_EQ(firstunitof(0), -1);
  EXPECT_EQ(firstunitof(-1), -1);
  EXPECT_EQ(firstunitof(MAXMONSTERS), -1);
  EXPECT_EQ(nextunitof(-1), -1);
  EXPECT_EQ(nextunitof(MAXUNITS), -1);
  setunitmnr(-1, 1);
  setunitmnr(MAXUNITS, 1);
  EXPECT_TRUE(monindexagrees());
  // A record outside the table is only written.
  unit loose{};
  setunitmnr(loose, 3);
  EXPECT_EQ(loose.mnr, 3);
  EXPECT_TRUE(monindexagrees());
}

// A write that goes around the setter is found by the audit, and the
// rebuild that follows a wholesale write of the table mends it.
TEST_F(MonIndex, TheAuditFindsWritesThatBypassTheSetter) {
  const int32_t troop = tmpl("Spearman"), other = tmpl("Captain");
  struct bypass {
    const char *what;
    void (*write)(int32_t u, int32_t m);
  } cases[] = {
      {"a unit takes another template", [](int32_t u, int32_t m) { unittab[u].mnr = static_cast<int16_t>(m); }},
      {"a unit names no template", [](int32_t u, int32_t) { unittab[u].mnr = -1; }},
      {"a record is cleared", [](int32_t u, int32_t) { memset(&unittab[u], 0, sizeof(unit)); }},
      {"a record beyond unitlast names a template",
       [](int32_t, int32_t m) { unittab[MAXUNITS - 1].mnr = static_cast<int16_t>(m); }},
  };
  for (const bypass &k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    resetfollowercount(-1);
    putunit(3, 3, 0, troop);
    const int32_t u = putunit(3, 3, 0, troop);
    ASSERT_TRUE(monindexagrees());
    k.write(u, other);
    EXPECT_FALSE(monindexagrees());
    resetfollowercount(-1);
    EXPECT_TRUE(monindexagrees());
    EXPECT_EQ(listof(troop), tableof(troop));
    EXPECT_EQ(listof(other), tableof(other));
  }
}

// Worlds where the four riders' units live, lie dead or removed, wait in
// released slots or beyond unitlast, and where records were cleared
// wholesale with no rebuild: each new rider and each placed rider commander
// takes the template and the unit the walks of the table pick, with the
// same draws.
TEST_F(MonIndex, UniqueTemplatesAreFoundAsTheTableWalksFindThem) {
  const int32_t troop = tmpl("Spearman");
  const int32_t rider = tmpl("Apocalyptic Rider");
  ASSERT_GT(monability(rider, FX_UNIQUE), 0);
  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    SetUp();
    resetfollowercount(-1);
    seedrnd(seed);
    for (int32_t i = 0; i < 300; i++) putunit(rnd(6), rnd(6), rnd(3), troop);
    for (int32_t i = 0; i < 12; i++) {
      const int32_t u = rnd(unitlast + 1), m = rider + rnd(4);
      setunitmnr(u, m);
      switch (rnd(5)) {
        case 0: unittab[u].hp = 0; break;
        case 1: unittab[u].hp = UNIT_REMOVED; break;
        case 2:
          unittab[u].hp = 0;
          unittab[u].xp = -1;
          unittab[u].owner = -1;
          markreleased(u);
          break;
        default: break;
      }
    }
    // Beyond unitlast, and cleared since the index listed them.
    for (int32_t i = 0; i < 3; i++) setunitmnr(unitlast + 1 + rnd(10), rider + rnd(4));
    for (int32_t i = 0; i < 3; i++) {
      const int32_t u = rnd(unitlast + 1);
      setunitmnr(u, rider + rnd(4));
      memset(&unittab[u], 0, sizeof(unit));
    }
    for (int32_t step = 0; step < 12; step++) {
      SCOPED_TRACE(step);
      // A commander of the shared name, picked as the walks would pick it
      // from the same generator state.
      const int32_t p = rnd(3), x = rnd(6), y = rnd(6);
      const uint32_t at = static_cast<uint32_t>(rnd(1 << 30));
      seedrnd(at);
      const int32_t want = tablepick("Apocalyptic Rider", 25);
      ASSERT_GE(want, 0);
      const int32_t holder = tableholder(want);
      seedrnd(at);
      const int32_t c = popcommander("Apocalyptic Rider", p, x, y, "");
      ASSERT_GE(c, 0);
      EXPECT_EQ(unittab[comtab[c].unr].mnr, want);
      if (holder >= 0) {
        EXPECT_EQ(comtab[c].unr, holder);
      }
      // A unit of one rider: the same one moves here.
      const int32_t m = rider + rnd(4);
      const int32_t again = tableholder(m);
      const int32_t u = newunit(rnd(6), rnd(6), rnd(3), -1, m);
      if (again >= 0) {
        EXPECT_EQ(u, again);
      }
      EXPECT_EQ(tableholder(m), u);
      // Sometimes a rider falls, so that the next one is found dead.
      if (rnd(3) == 0) killunit(u);
    }
  }
}

// Template 0, which has no list, made unique: its unit is found in the table
// itself among the cleared records that name it too.
TEST_F(MonIndex, TheTemplateWithoutAListIsFoundInTheTable) {
  const int32_t troop = tmpl("Spearman");
  setmonability(0, FX_UNIQUE, 1);
  ASSERT_GT(monability(0, FX_UNIQUE), 0);
  for (int32_t i = 0; i < 20; i++) putunit(1, 1, 0, troop);
  setunitmnr(5, 0);
  unittab[5].hp = 0;
  setunitmnr(9, 0);
  EXPECT_EQ(newunit(2, 2, 0, -1, 0), 9);
  EXPECT_EQ(unittab[9].x, 2);
  setunitmnr(9, troop);
  EXPECT_EQ(newunit(2, 2, 0, -1, 0), 5);
  EXPECT_TRUE(monindexagrees());
}

// The months each audited game lasts.
constexpr int32_t AUDITEDMONTHS = 3;

// Seeded automatic games with their computer turns, battles and months'
// ends keep the lists current at every step; then the records are parked as
// before a battle, emptied and read back, and the lists follow each change.
TEST(MonIndexGame, AutomaticMonthsAndParkedRecordsKeepTheListsCurrent) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  for (const uint32_t seed : {5u, 32u}) {
    SCOPED_TRACE(seed);
    const auditedgame game = playauditedgame(seed, AUDITEDMONTHS, monindexagrees);
    EXPECT_GT(game.turns, 0);
    EXPECT_GE(game.months, AUDITEDMONTHS);
    EXPECT_EQ(game.disagreements, 0);
    EXPECT_TRUE(monindexagrees());

    // Park every record, empty the table and read it back.
    std::vector<int16_t> before;
    for (int32_t u = 0; u <= unitlast; u++) before.push_back(unittab[u].mnr);
    ASSERT_GE(unitlast, 0);
    savetmpnp(nullptr);
    emptyparked(nullptr);
    EXPECT_TRUE(monindexagrees());
    loadtmpnp();
    EXPECT_TRUE(monindexagrees());
    for (int32_t u = 0; u < static_cast<int32_t>(before.size()); u++) EXPECT_EQ(unittab[u].mnr, before[u]) << u;
    remove(tmpnppath());
  }
}
