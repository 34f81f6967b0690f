// The ritual table as the program is built with it, its count, the lookup
// of effect values and names, and the rituals and texts that mods add.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magic/enchant.h"
#include "magic/rituals.h"
#include "runtime/log.h"

namespace {

// Every test leaves the compiled-in table and the count as it found them.
class Rituals : public ::testing::Test {
 protected:
  // Counting first gives the index of the end record, one past ritlast. That record is saved
  // because tests overwrite its pow to move or remove the end.
  void SetUp() override {
    initrituals();
    end = ritlast + 1;
    saved = rittab[end];
  }
  void TearDown() override {
    rittab[end] = saved;
    debuglevel = 0;
    initrituals();
  }
  int32_t end = 0;
  ritual saved{};
};
using RitualsDeath = Rituals;

// cost runs from 56 to 88 and fx from 96 to 320, which gives the two lists 32 and 224 bytes. A
// field that is added or widened shifts those behind it, and the trace names the ones that moved.
TEST(RitualRecord, FieldsLieWhereTheRecordPutsThem) {
  struct {
    const char *field;
    size_t offset, expected;
  } cases[] = {
      {"pow", offsetof(ritual, pow), 48},         {"cost", offsetof(ritual, cost), 56},
      {"costend", offsetof(ritual, costend), 88}, {"terr", offsetof(ritual, terr), 92},
      {"fx", offsetof(ritual, fx), 96},           {"fxend", offsetof(ritual, fxend), 320},
      {"spec", offsetof(ritual, spec), 328},      {"strings", offsetof(ritual, strings), 336},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.offset, c.expected);
  }
}

TEST_F(Rituals, TellingRowsHoldTheirNamesPathsAndLevels) {
  struct {
    int32_t nr;
    const char *name;
    int32_t pow, level;
  } cases[] = {
      {101, "Miasma", 504, 2},
      {200, "Stygian Bath", 522, 3},
      {300, "Ravenous Curse", 539, 2},
      {400, "Lesser Olm Summoning", 515, 1},
      {500, "Kobold Stronghold", 554, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.nr);
    const ritual &r = rittab[c.nr];
    EXPECT_STREQ(r.name, c.name);
    EXPECT_EQ(r.pow, c.pow);
    EXPECT_EQ(r.level, c.level);
  }
}

TEST_F(Rituals, PlaceholderAndEndRecords) {
  const ritual &none = rittab[0];
  EXPECT_STREQ(none.name, "None");
  EXPECT_EQ(none.pow, -1);
  EXPECT_EQ(none.level, 0);
  EXPECT_EQ(none.cost[0][0], -1);
  // The end must lie behind row 500, the highest one checked above, and before RITMODSTART, where
  // the rituals of mods begin.
  ASSERT_GT(end, 500);
  ASSERT_LT(end, RITMODSTART);
  const ritual &e = rittab[end];
  EXPECT_STREQ(e.name, "end");
  EXPECT_EQ(e.pow, RITEND_POW);
  EXPECT_EQ(e.level, RITEND_POW);
  EXPECT_EQ(e.cost[0][0], -1);
  EXPECT_EQ(e.terr, -1);
  EXPECT_NE(rittab[end - 1].name[0], 0);  // the end follows the last ritual
}

// Numbers without a row are blank records, which no path or name matches.
TEST_F(Rituals, EveryRecordIsARitualOfAPathOrBlank) {
  static const ritual blank{};
  for (int32_t nr = 1; nr < MAXRITUALS; nr++) {
    if (nr == end) continue;
    SCOPED_TRACE(nr);
    const ritual &r = rittab[nr];
    // Behind the end a record must be blank even if it has a name; before it, an empty name marks
    // a number without a row. memcmp takes in the whole record, so one stray value in an unused
    // row fails.
    if (nr > end || r.name[0] == 0) {
      EXPECT_EQ(memcmp(&r, &blank, sizeof blank), 0);
      continue;
    }
    EXPECT_GE(r.pow, 501);
    EXPECT_LE(r.pow, BUILTINPATHLAST);
    EXPECT_GE(r.level, 1);
    EXPECT_LE(r.level, 3);
  }
}

TEST_F(Rituals, CountStopsBeforeTheFirstEndRecordAndEmptiesTheEnchantments) {
  // Any value but -1 will do here, so that the check below shows the reset by initrituals().
  enchlast = 7;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  initrituals();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "initrituals: " + std::to_string(end - 1) + "\n");
  EXPECT_EQ(ritlast, end - 1);
  EXPECT_EQ(enchlast, -1);
  debuglevel = 0;
  // A marker further up is not reached; without the first, it ends the count.
  rittab[end + 10].pow = RITEND_POW;
  initrituals();
  EXPECT_EQ(ritlast, end - 1);
  // With the first marker gone the count runs on over nine blank records to the one at end + 10,
  // so ritlast becomes end + 9.
  rittab[end].pow = 0;
  initrituals();
  EXPECT_EQ(ritlast, end + 9);
  rittab[end + 10].pow = 0;
}

TEST_F(Rituals, EndRecordAtZeroLeavesNoRituals) {
  // TearDown() restores just the record at end, so this test has to put record 0 back itself.
  const ritual none = rittab[0];
  rittab[0].pow = RITEND_POW;
  initrituals();
  EXPECT_EQ(ritlast, -1);
  rittab[0] = none;
}

TEST_F(RitualsDeath, TableWithoutEndRecordIsFatal) {
  // The block runs in a child process, so the cleared marker and the abort stay there and the
  // table of the test program keeps its end.
  EXPECT_EXIT(
      {
        rittab[end].pow = 0;
        initrituals();
      },
      testing::KilledBySignal(SIGABRT), "no ritual end found");
}

// n counts the occurrences of a code from 0: for 1156 the list holds 2 and -5, so n = 0 gives 2, n
// = 1 gives -5 and n = 2 falls back to the default 7. Ritual 0 and numbers outside the table give
// 0 instead of the default.
TEST_F(Rituals, EffectValuesByCodeAndOccurrence) {
  const ritual kept = rittab[9];
  rittab[9].fx[0] = {1156, 2};
  rittab[9].fx[1] = {902, 1};
  rittab[9].fx[2] = {1156, -5};
  rittab[9].fx[4] = {1156, 8};  // behind the end of the list
  struct {
    int32_t rnr, code, n;
    int64_t def, expected;
  } cases[] = {
      {9, 1156, 0, 7, 2},  {9, 1156, 1, 7, -5}, {9, 1156, 2, 7, 7}, {9, 902, 0, 7, 1},
      {9, 975, 0, 7, 7},   {0, 975, 0, 7, 0},    {-1, 975, 0, 7, 0}, {MAXRITUALS, 975, 0, 7, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "ritual " << c.rnr << " code " << c.code << " n " << c.n);
    EXPECT_EQ(getritualfx(c.rnr, c.code, c.def, c.n), c.expected);
  }
  rittab[9] = kept;
}

// With all RITUALFX slots used there is no empty entry to end the list, so the search has to stop
// by count. The last entry is still found, and a code that is missing gives the default.
TEST_F(Rituals, FullEffectListEndsAtItsLastEntry) {
  const ritual kept = rittab[9];
  for (int k = 0; k < RITUALFX; k++) rittab[9].fx[k] = {1000 + k, k + 1};
  EXPECT_EQ(getritualfx(9, 1000 + RITUALFX - 1, -1, 0), RITUALFX);
  EXPECT_EQ(getritualfx(9, 1000 + RITUALFX, -1, 0), -1);
  rittab[9] = kept;
}

}  // namespace

namespace {

// Tests that add rituals put the whole table back.
class ModRituals : public ::testing::Test {
 protected:
  void SetUp() override {
    kept.assign(rittab, rittab + MAXRITUALS);
    initrituals();
  }
  void TearDown() override {
    std::copy(kept.begin(), kept.end(), rittab);
    debuglevel = 0;
    initrituals();
  }
  std::vector<ritual> kept;
};

// The count goes by pow alone, but the record behind a new ritual has to carry the other end
// values too, as the compiled-in one does.
bool isendrecord(int32_t r) {
  return strcmp(rittab[r].name, "end") == 0 && rittab[r].pow == RITEND_POW && rittab[r].level == RITEND_POW &&
         rittab[r].cost[0][0] == -1 && rittab[r].terr == -1;
}

TEST_F(ModRituals, ModRitualsFollowTheBlankRecords) {
  const int32_t builtin = ritlast;
  // Blanking wipes the old end record too and sets a new one at RITMODSTART, 750, so the first
  // ritual a mod adds gets that number however many are built in.
  blankmodrituals();
  EXPECT_EQ(ritlast, RITMODSTART - 1);
  EXPECT_TRUE(isendrecord(RITMODSTART));
  static const ritual blank{};
  for (int32_t r = builtin + 1; r < RITMODSTART; r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(memcmp(&rittab[r], &blank, sizeof blank), 0);
  }
  debuglevel = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(newritual("Summon Test Beast"), RITMODSTART);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "newritual: 750 Summon Test Beast\n");
  debuglevel = 0;
  const ritual &r = rittab[RITMODSTART];
  EXPECT_STREQ(r.name, "Summon Test Beast");
  EXPECT_EQ(r.pow, 0);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.cost[0][0], -1);
  EXPECT_EQ(r.terr, -1);
  EXPECT_EQ(r.fx[0].code, 0);
  EXPECT_EQ(r.spec, 0u);
  EXPECT_TRUE(isendrecord(RITMODSTART + 1));
  // Blanking again changes nothing once mods have added rituals.
  blankmodrituals();
  EXPECT_EQ(ritlast, RITMODSTART);
}

// New rituals take the numbers 750 to 2998, which makes 2249. The last record of the table stays
// the end record, so a further call returns -1 and leaves ritlast alone.
TEST_F(ModRituals, TheTableTakes2249ModRituals) {
  blankmodrituals();
  int32_t made = 0;
  while (newritual("Filler") >= 0) made++;
  EXPECT_EQ(made, 2249);
  EXPECT_EQ(ritlast, MAXRITUALS - 2);
  EXPECT_TRUE(isendrecord(MAXRITUALS - 1));
  EXPECT_EQ(newritual("One Too Many"), -1);
  EXPECT_EQ(ritlast, MAXRITUALS - 2);
}

TEST_F(ModRituals, LongNamesAreCut) {
  const std::string longname(100, 'x');
  const int32_t r = newritual(longname.c_str());
  ASSERT_GT(r, 0);
  EXPECT_EQ(std::string(rittab[r].name), longname.substr(0, RITUALNAME_SIZE - 1));
}

TEST_F(ModRituals, RitualsByNameIgnoreCaseAndCountFromZero) {
  // This raises ritlast to 749, which brings 600, 610 and 700 into the searched range while
  // RITMODSTART + 5 stays outside. A name has to match as a whole, and the empty name finds
  // nothing although blank records have empty names.
  blankmodrituals();
  for (int32_t r : {600, 610, 700}) snprintf(rittab[r].name, RITUALNAME_SIZE, "Ritual of Warding");
  snprintf(rittab[RITMODSTART + 5].name, RITUALNAME_SIZE, "Ritual of Warding");  // behind the end
  const struct {
    const char *name;
    int32_t n, expected;
  } cases[] = {
      {"ritual of warding", 0, 600}, {"RITUAL OF WARDING", 1, 610}, {"ritual of warding", 2, 700},
      {"ritual of warding", 3, -1},  {"ritual of warding", -1, -1}, {"none", 0, 0},
      {"Ritual of", 0, -1},          {"", 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.n);
    EXPECT_EQ(nthritualbyname(c.name, c.n), c.expected);
  }
}

// The first empty slot ends the list, so a new text that took it without emptying the next slot
// would bring a stale text back in. Once the slots are full, a further text is dropped and the
// record stays as it was, byte for byte.
TEST_F(ModRituals, TextsFillTheFirstEmptyString) {
  auto &strings = rittab[9].strings;
  memset(strings, 0, sizeof strings);
  snprintf(strings[2], RITUALSTRING_SIZE, "stale");  // behind the end of the list
  addritualstr(9, "Wolf");
  addritualstr(9, "2*Bear");
  EXPECT_STREQ(strings[0], "Wolf");
  EXPECT_STREQ(strings[1], "2*Bear");
  EXPECT_STREQ(strings[2], "");  // emptied behind the new last one
  const std::string longtext(400, 'y');
  addritualstr(9, longtext.c_str());
  EXPECT_EQ(std::string(strings[2]), longtext.substr(0, RITUALSTRING_SIZE - 1));
  for (int k = 3; k < RITUALSTRINGS; k++) addritualstr(9, "more");
  EXPECT_STREQ(strings[RITUALSTRINGS - 1], "more");
  const ritual before = rittab[9];
  addritualstr(9, "dropped");
  EXPECT_EQ(memcmp(&rittab[9], &before, sizeof before), 0);
  // Numbers outside the table are ignored.
  addritualstr(-1, "nowhere");
  addritualstr(MAXRITUALS, "nowhere");
}

}  // namespace
