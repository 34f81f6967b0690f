// The pre-battle file: parking the records that sit a battle out, emptying
// the tables, and reading them back unchanged, from the file or, when it
// cannot be written, from memory.
#include "net/tmpnp.h"

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "magic/enchant.h"
#include "net/records.h"
#include "runtime/dirs.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "units/monindex.h"
#include "units/unitstore.h"

namespace {

class Tmpnp : public unitworld {};

// Every stored field of the unit records 0..last, the battle scratch left out.
std::vector<uint8_t> storedunits(int32_t last) {
  recwriter w;
  for (int32_t u = 0; u <= last; u++) putunit(u, w);
  return w.data;
}

TEST_F(Tmpnp, NonParticipantsComeBackUnchanged) {
  testdirs dirs;
  std::vector<int32_t> fighters, others;
  for (int i = 0; i < 6; i++) fighters.push_back(putunit(5, 5, i % 2, 10));
  for (int i = 0; i < 5; i++) others.push_back(putunit(7, 2 + i, 3, 11));
  const int32_t leader = putcom(9, 9, 4, 12);
  const int32_t fightingleader = putcom(5, 5, 0, 12);
  unittab[others[2]].hp = 0;  // a dead record is parked too
  enchlast = 0;
  enchs[0] = {3, others[0], 3, 44, 7, 2, 0, 0, 1, -1};
  const int32_t lastbefore = unitlast, comlastbefore = comlast;
  const std::vector<uint8_t> before = storedunits(unitlast);
  const com leaderbefore = comtab[leader];

  std::vector<uint8_t> keep(MAXUNITS, 0);
  for (int32_t u : fighters) keep[u] = 1;
  keep[comtab[fightingleader].unr] = 1;
  EXPECT_EQ(savetmpnp(keep.data()), 1);
  const std::string file = readtestfile(std::string(filepath_temp) + "/tmp_np");
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(file.substr(0, 4), std::string("\x09\x03\x00\x00", 4));
  EXPECT_EQ(file.substr(file.size() - 4), std::string("\x0a\x03\x00\x00", 4));

  emptyparked(keep.data());
  EXPECT_EQ(unitlast, comtab[fightingleader].unr);
  EXPECT_EQ(comtab[leader].unr, -1);
  EXPECT_EQ(comtab[leader].comid, 0);
  EXPECT_EQ(unittab[others[0]].owner, -1);
  EXPECT_EQ(unittab[fighters[0]].owner, 0);

  // The battle changes the participants and the enchantments.
  unittab[fighters[1]].hp = 1;
  enchlast = -1;
  loadtmpnp();
  EXPECT_EQ(unitlast, lastbefore);
  EXPECT_EQ(comlast, comlastbefore);
  EXPECT_EQ(unittab[fighters[1]].hp, 1);
  unittab[fighters[1]].hp = 10;
  EXPECT_EQ(comtab[leader].unr, leaderbefore.unr);
  EXPECT_EQ(comtab[leader].comid, leaderbefore.comid);
  EXPECT_STREQ(comtab[leader].name, leaderbefore.name);
  EXPECT_EQ(enchlast, 0);
  EXPECT_EQ(enchs[0].caster, others[0]);
  const std::vector<uint8_t> after = storedunits(unitlast);
  EXPECT_EQ(after.size(), before.size());
  for (int32_t u : others) {
    SCOPED_TRACE(u);
    const size_t at = static_cast<size_t>(u) * UNITRECORDBYTES;
    EXPECT_EQ(memcmp(before.data() + at, after.data() + at, UNITRECORDBYTES), 0);
  }
}

TEST_F(Tmpnp, AFileThatCannotBeWrittenIsHeldInMemory) {
  testdirs dirs;
  const int32_t a = putunit(5, 5, 0, 10);
  const int32_t b = putunit(6, 5, 1, 11);
  const std::string saved = filepath_temp;
  snprintf(filepath_temp, sizeof filepath_temp, "%s/missing/deeper", saved.c_str());
  EXPECT_EQ(savetmpnp(nullptr), 0);
  emptyparked(nullptr);
  EXPECT_EQ(unitlast, -1);
  loadtmpnp();
  snprintf(filepath_temp, sizeof filepath_temp, "%s", saved.c_str());
  EXPECT_EQ(unitlast, b);
  EXPECT_EQ(unittab[a].owner, 0);
  EXPECT_EQ(unittab[b].mnr, 11);
}

// A pipe in the file's place has nobody at its other end: the parking does
// not wait on it, and keeps its records in memory.
TEST_F(Tmpnp, APipeInTheFilesPlaceIsNotWaitedFor) {
  testdirs dirs;
  const int32_t a = putunit(5, 5, 0, 10);
  ASSERT_EQ(mkfifo(tmpnppath(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(savetmpnp(nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("keeping the parked records in memory"), std::string::npos);
  emptyparked(nullptr);
  loadtmpnp();
  EXPECT_EQ(unittab[a].mnr, 10);
  remove(tmpnppath());
}

// The file as parking wrote it when it was made anew for every battle: the
// parked units, commanders and enchantments between the two marks.
std::vector<uint8_t> parkedfile(const uint8_t *keep) {
  const auto kept = [&](int32_t u) { return u >= 0 && u < MAXUNITS && keep[u]; };
  recwriter w;
  w.i32(TMPNPSTART);
  for (int32_t u = 0; u <= unitlast; u++) {
    if (kept(u)) continue;
    w.i32(u);
    putunit(u, w);
  }
  w.i32(LISTEND);
  for (int32_t c = 0; c <= comlast; c++) {
    if (kept(comtab[c].unr)) continue;
    w.i32(c);
    putcom(c, w);
  }
  w.i32(LISTEND);
  putactiveench(w);
  w.i32(TMPNPEND);
  return w.data;
}

// The file is written over in place: whatever an earlier battle or anything
// else left under its name, longer or shorter, it ends up holding exactly
// this battle's records.
TEST_F(Tmpnp, TheFileHoldsExactlyThisBattlesRecords) {
  const struct {
    const char *name;
    bool earlier;       // a file is there before
    size_t length;      // its length
  } cases[] = {{"no file", false, 0},
               {"an empty file", true, 0},
               {"a shorter file", true, 100},
               {"a much longer file", true, 1 << 20}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testdirs dirs;
    memset(unittab, 0, sizeof unittab);
    memset(comtab, 0, sizeof comtab);
    unitlast = comlast = -1;
    enchlast = -1;
    for (int i = 0; i < 4; i++) putunit(5, 5, i % 2, 10);
    for (int i = 0; i < 20; i++) putunit(7, 1 + i % 9, 3, 11);
    putcom(9, 9, 4, 12);
    std::vector<uint8_t> keep(MAXUNITS, 0);
    for (int32_t u = 0; u < 4; u++) keep[u] = 1;
    if (c.earlier) writetestfile(tmpnppath(), std::string(c.length, '\xaa'));
    const std::vector<uint8_t> expected = parkedfile(keep.data());
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(savetmpnp(keep.data()), 1);
    const std::string file = readtestfile(tmpnppath());
    EXPECT_TRUE(file == std::string(expected.begin(), expected.end()));
    const std::vector<uint8_t> before = storedunits(unitlast);
    emptyparked(keep.data());
    loadtmpnp();
    EXPECT_EQ(storedunits(unitlast), before);
  }
}

// While a battle runs, the emptied records of the units that sit it out are
// free slots, and the units the battle makes take the lowest of them, as a
// replay, which empties the whole table, finds them. A unit made so that
// still lives when the parked records come back moves to a slot of its own,
// and the parked record returns unchanged.
TEST_F(Tmpnp, UnitsTheBattleMakesInParkedSlotsLiveOnBesideThem) {
  testdirs dirs;
  std::vector<int32_t> others, fighters;
  for (int i = 0; i < 3; i++) {
    others.push_back(putunit(7, 2 + i, 3, 11));
    fighters.push_back(putunit(5, 5, i % 2, 10));
  }
  std::vector<uint8_t> keep(MAXUNITS, 0);
  for (int32_t u : fighters) keep[u] = 1;
  const std::vector<uint8_t> before = storedunits(unitlast);
  EXPECT_EQ(savetmpnp(keep.data()), 1);
  emptyparked(keep.data());

  // A split copy that lives on, and a summoned unit that falls.
  const int32_t copy = newunit(5, 5, 0, FOL_NONE, 12);
  const int32_t fallen = newunit(5, 5, 1, FOL_NONE, 13);
  EXPECT_EQ(copy, others[0]);
  EXPECT_EQ(fallen, others[1]);
  unittab[copy].hp = 7;
  unittab[copy].kills = 3;
  unittab[fallen].hp = 0;
  const int32_t lastinbattle = unitlast;
  loadtmpnp();

  const std::vector<uint8_t> after = storedunits(lastinbattle);
  for (int32_t u : others) {
    SCOPED_TRACE(u);
    const size_t at = static_cast<size_t>(u) * UNITRECORDBYTES;
    EXPECT_EQ(memcmp(before.data() + at, after.data() + at, UNITRECORDBYTES), 0);
  }
  int32_t moved = -1, copies = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].mnr == 12) {
      moved = u;
      copies++;
    }
  ASSERT_EQ(copies, 1);
  EXPECT_GT(moved, fighters.back());
  EXPECT_EQ(unittab[moved].hp, 7);
  EXPECT_EQ(unittab[moved].kills, 3);
  EXPECT_EQ(unittab[moved].owner, 0);
  EXPECT_EQ(unittab[moved].x, 5);
  EXPECT_EQ(firstunitof(12), moved);
  EXPECT_TRUE(monindexagrees());
}

// A record that an earlier emptying left free is a free slot when the table
// is emptied again, whatever the slot search has forgotten since.
TEST_F(Tmpnp, SlotsEmptiedBeforeAreFreeAgain) {
  testdirs dirs;
  for (int i = 0; i < 3; i++) putunit(7, 2 + i, 3, 11);
  const int32_t fighter = putunit(5, 5, 0, 10);
  std::vector<uint8_t> keep(MAXUNITS, 0);
  keep[fighter] = 1;
  EXPECT_EQ(savetmpnp(keep.data()), 1);
  emptyparked(keep.data());
  forgetreleased();
  emptyparked(keep.data());
  EXPECT_EQ(newunit(5, 5, 0, FOL_NONE, 12), 0);
  loadtmpnp();
}

// A waiting save is read back from its own bytes: a temporary folder swept
// away while the battle runs, or a file written over meanwhile, loses
// nothing.
TEST_F(Tmpnp, AWaitingSaveComesBackWhateverBecomesOfTheFile) {
  const struct {
    const char *name;
    bool removed;  // else written over with the marks of an empty file
  } cases[] = {{"file removed", true}, {"file written over", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    testdirs dirs;
    memset(unittab, 0, sizeof unittab);
    unitlast = -1;
    for (int32_t i = 0; i < 7; i++) putunit(2 + i, 3, i % 3, 10 + i % 2);
    const int32_t lastbefore = unitlast;
    const std::vector<uint8_t> before = storedunits(unitlast);
    EXPECT_EQ(savetmpnp(nullptr), 1);
    emptyparked(nullptr);
    if (c.removed) {
      remove(tmpnppath());
    } else {
      recwriter w;
      w.i32(TMPNPSTART);
      w.i32(LISTEND);
      w.i32(LISTEND);
      w.i16(-1);
      w.i32(TMPNPEND);
      writetestfile(tmpnppath(), std::string(w.data.begin(), w.data.end()));
    }
    loadtmpnp();
    EXPECT_EQ(unitlast, lastbefore);
    EXPECT_EQ(storedunits(unitlast), before);
  }
}

TEST_F(Tmpnp, AnEmptyFileStillEmptiesTheEnchantments) {
  testdirs dirs;
  enchlast = 2;
  recwriter w;
  w.i32(TMPNPSTART);
  w.i32(-1);
  w.i32(-1);
  w.i16(-1);
  w.i32(TMPNPEND);
  writetestfile(tmpnppath(), std::string(w.data.begin(), w.data.end()));
  loadtmpnp();
  EXPECT_EQ(enchlast, -1);
}

// A whole emptying leaves every slot of the table that is not kept an
// emptied record, however the table was written since the last one: a
// rewritten table, unitlast lowered from outside, a partial emptying that
// stopped short of unitlast, or plain new units.
TEST_F(Tmpnp, EmptyingReachesEveryWrittenSlot) {
  enum { REWRITTEN, LOWERED, PARTIAL, GROWN };
  const struct {
    const char *name;
    int kind;
  } cases[] = {{"table rewritten", REWRITTEN},
               {"unitlast lowered from outside", LOWERED},
               {"partial emptying short of unitlast", PARTIAL},
               {"new units", GROWN}};
  freeunitrecord(0);
  const unit emptied = unittab[0];
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    memset(unittab, 0, sizeof unittab);
    unitlast = -1;
    for (int i = 0; i < 4; i++) putunit(5, 5, 0, 10);
    uint8_t keep[MAXUNITS] = {};
    keep[3] = 1;
    emptyparked(keep);
    ASSERT_EQ(unitlast, 3);
    switch (c.kind) {
      case REWRITTEN:
        memset(unittab, 0, sizeof unittab);
        unitlast = -1;
        for (int i = 0; i < 6; i++) putunit(5, 5, 0, 10);
        break;
      case LOWERED:
        while (unitlast < 8) putunit(5, 5, 0, 10);
        unitlast = 1;
        break;
      case PARTIAL:
        while (unitlast < 8) putunit(5, 5, 0, 10);
        for (int32_t u = 0; u <= 8; u++) unittab[u].hp = 0;
        emptyparkedto(5);
        ASSERT_EQ(unitlast, -1);
        break;
      case GROWN:
        while (unitlast < 8) putunit(5, 5, 0, 10);
        break;
    }
    emptyparked(nullptr);
    EXPECT_EQ(unitlast, -1);
    int32_t written = 0;
    for (int32_t u = 0; u < MAXUNITS; u++)
      if (memcmp(&unittab[u], &emptied, sizeof emptied) != 0) written++;
    EXPECT_EQ(written, 0);
  }
}

// Battle after battle the file grows and shrinks; each time the records
// come back as they were parked, and nothing of an earlier battle's file is
// read with them.
TEST_F(Tmpnp, SuccessiveBattlesReadBackTheirOwnRecords) {
  testdirs dirs;
  const int32_t counts[] = {6, 1, 9, 0, 3};
  for (const int32_t n : counts) {
    SCOPED_TRACE(n);
    memset(unittab, 0, sizeof unittab);
    unitlast = -1;
    for (int32_t i = 0; i < n; i++) putunit(3 + i, 4, i % 3, 10 + i % 2);
    const int32_t lastbefore = unitlast;
    const std::vector<uint8_t> before = storedunits(unitlast);
    EXPECT_EQ(savetmpnp(nullptr), 1);
    emptyparked(nullptr);
    EXPECT_EQ(unitlast, -1);
    loadtmpnp();
    EXPECT_EQ(unitlast, lastbefore);
    EXPECT_EQ(storedunits(unitlast), before);
  }
}

}  // namespace
