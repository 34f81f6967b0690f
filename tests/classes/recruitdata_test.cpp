// The table compiler's reading of the recruitment lists and of the special
// locations: what it accepts, and that every mistake names the file, the line
// and the field.
#include "classdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/testdirs.h"
#include "tabletext.h"
#include "units/fx.h"

namespace {

// Feeds short table texts to the two recruitment loaders and checks which they accept and what
// they write to stderr about the rest. compile puts the text into a temporary folder, runs the
// loader that the file name selects and returns the messages, the number of new errors and the
// records read; expectcases does so for a table of cases. The names a line may use come from the
// small monster and class lists built here. The error count tableerrors is shared, so compile sets
// it back after a run.
monsterrow monsterof(const char *name, int32_t fxid = 0, int32_t value = 0) {
  monsterrow r{};
  snprintf(r.m.name, sizeof r.m.name, "%s", name);
  // An effect number of 0 stands for a template without effects and leaves the zeroed list alone.
  if (fxid) r.m.fx[0] = {fxid, value};
  return r;
}

// Smith's Boy has a mastery line and Smith has none, so the kind bit 0x100000 can be tried on
// both. Changing these names or effects changes which cases are mistakes.
std::vector<monsterrow> testmonsters() {
  return {monsterof("Spearman"), monsterof("Archer"), monsterof("Longdead"), monsterof("Captain"),
          monsterof("Smith's Boy", fxid("mastery"), 1), monsterof("Smith")};
}

// Classes 0 to 2.
std::vector<classrow> testclasses() { return std::vector<classrow>(3); }

struct compiled {
  int32_t errors;
  std::string messages;
  std::vector<recruitrow> records;
};

// A file name other than recruits.txt goes to the loader of the special locations, whose lines
// have no class column.
compiled compile(const char *file, const std::string &text) {
  const std::string dir = maketempfolder();
  writetestfile(dir + "/" + file, text);
  compiled c{0, "", {}};
  const int32_t before = tableerrors;
  testing::internal::CaptureStderr();
  if (std::string(file) == "recruits.txt") loadrecruits(dir, testclasses(), testmonsters(), c.records);
  else loadspeclocrecruits(dir, testmonsters(), c.records);
  c.messages = testing::internal::GetCapturedStderr();
  // The count runs on across loads, so the errors of this text are the difference. Putting the old
  // value back keeps expected mistakes from counting as failures elsewhere.
  c.errors = tableerrors - before;
  tableerrors = before;
  removefolder(dir);
  return c;
}

struct errorcase {
  const char *what;
  const char *text;
  // Part of a line is enough, since the messages are searched for this text.
  const char *message;  // a line the compiler must write; nullptr: accepted
};

void expectcases(const char *file, const errorcase *cases, size_t count) {
  for (size_t k = 0; k < count; k++) {
    const errorcase &c = cases[k];
    SCOPED_TRACE(c.what);
    const compiled r = compile(file, c.text);
    if (!c.message) {
      EXPECT_EQ(r.errors, 0) << r.messages;
      continue;
    }
    // One mistake may lead to further messages, so the count is a minimum and the search below
    // decides whether the right one was written.
    EXPECT_GE(r.errors, 1);
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

}  // namespace

TEST(RecruitData, EveryMistakeOfAClassListNamesFileLineAndField) {
  const errorcase cases[] = {
      {"a good list",
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x200 | - | - | -1\n"
       "1 | archer | 20 | 2 | 25 | 0 | 0 | 5 | - | - | -1\n"
       "1 | Archer | -1 | 2 | 25 | 0 | 0 | 0x5 | hands=10 relics=1 | +Captain;=Longdead | -102\n"
       "1 | Captain | 10 | -1 | 40 | 10 | 0 | 0x5 | - | -Captain | -1\n"
       "1 | Smith's Boy | 5 | 1 | 40 | 0 | 0 | 0x121001 | - | $Smith | 10005\n",
       nullptr},
      {"a chained record heading a list",
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n"
       "2 | Archer | -1 | 2 | 25 | 0 | 0 | 0x5 | - | - | -1\n",
       "recruits.txt:2: chance: -1 is offered with the record before it, and the list of class 2 begins here"},
      {"names ignore case, as the game does", "1 | SPEARMAN | 100 | 5 | 50 | 0 | 0 | 0x0 | - | +longDEAD | -1\n",
       nullptr},
      {"unknown template", "1 | Dragon | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n",
       "recruits.txt:1: name: unknown template 'Dragon'"},
      {"no such class", "3 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n", "recruits.txt:1: class:"},
      {"no units", "1 | Spearman | 100 | 0 | 50 | 0 | 0 | 0x0 | - | - | -1\n",
       "recruits.txt:1: nbr: 0 units per purchase"},
      {"units below -1", "1 | Spearman | 100 | -2 | 50 | 0 | 0 | 0x0 | - | - | -1\n", "recruits.txt:1: nbr:"},
      {"negative gold", "1 | Spearman | 100 | 5 | -50 | 0 | 0 | 0x0 | - | - | -1\n", "recruits.txt:1: gold:"},
      {"a commander that could be bought twice", "1 | Captain | 10 | -1 | 40 | 10 | 0 | 0x4 | - | - | -1\n",
       "recruits.txt:1: kind: a commander (nbr -1) needs the one-off bit 0x1"},
      {"a mark of outside offers", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x10 | - | - | -1\n",
       "recruits.txt:1: kind: 0x10: bits 0x2 and 0x10 belong to offers made outside the lists"},
      {"two gem kinds", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x3000 | - | - | -1\n",
       "recruits.txt:1: kind: 0x3000 names more than one gem kind"},
      {"owned gems without a gem kind", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x20000 | - | - | -1\n",
       "recruits.txt:1: kind: 0x20000 widens a gem kind's code, and none is set"},
      {"a mastery line the template lacks", "1 | Smith | 100 | 1 | 50 | 0 | 0 | 0x100000 | - | - | -1\n",
       "recruits.txt:1: kind: 0x100000 follows a mastery line, and 'Smith' has none"},
      {"a bit past the offer bits", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x200000 | - | - | -1\n",
       "recruits.txt:1: kind:"},
      {"one cost kind twice", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | hands=2 hands=3 | - | -1\n",
       "recruits.txt:1: xcost: cost kind 5 twice"},
      {"an unknown cost kind", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | mana=2 | - | -1\n",
       "recruits.txt:1: xcost:"},
      {"a limiter of another prefix", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | *Archer | -1\n",
       "recruits.txt:1: limiters: '*Archer' does not begin with +, -, $ or ="},
      {"a limiter naming no template", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | +Nobody | -1\n",
       "recruits.txt:1: limiters: unknown template 'Nobody'"},
      {"two conversion sources", "1 | Spearman | 100 | 5 | 0 | 0 | 10 | 0x0 | - | =Longdead;=Archer | -1\n",
       "recruits.txt:1: limiters: '=Archer' is a second conversion source"},
      {"terrain 0 for none", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | 0\n",
       "recruits.txt:1: recterr: 0 reads as no requirement"},
      {"a code the terrain test does not know", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | 5000\n",
       "recruits.txt:1: recterr: 5000 is no terrain requirement code"},
      {"a record that an earlier one always crowds out",
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n"
       "1 | Archer | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n"
       "1 | spearman | 10 | 5 | 70 | 0 | 0 | 0x1 | - | - | -1\n",
       "recruits.txt:3: name: repeats line 1, which is offered every month; this record never is"},
      {"the same offer behind a condition, at another place or of other units",
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x80 | - | - | -1\n"
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | +Captain | -1\n"
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -1\n"
       "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | -5\n"
       "1 | Spearman | 5 | 10 | 70 | 0 | 0 | 0x1 | - | - | -1\n",
       nullptr},
      {"a row short of a column", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | -\n",
       "recruits.txt:1: row: 10 columns, expected 11"},
  };
  expectcases("recruits.txt", cases, std::size(cases));
  // A class holds 128 records.
  std::string rows;
  for (int k = 0; k <= MAXRECRUITS; k++) rows += "2 | Archer | 5 | 1 | 10 | 0 | 0 | 0x1 | - | - | -1\n";
  const compiled full = compile("recruits.txt", rows);
  EXPECT_EQ(full.errors, 1) << full.messages;
  EXPECT_NE(full.messages.find("recruits.txt:129: class: class 2 has more than 128 records"), std::string::npos);
}

TEST(RecruitData, TheSpecialLocationsLeaveRoomForTheirEnd) {
  // These lines begin with the name, so a leading class number makes 11 columns where 10 are
  // expected.
  const errorcase cases[] = {
      {"a good list",
       "Spearman | 100 | 5 | 50 | 0 | 0 | 0x80000 | - | - | 22\n"
       "Captain | 5 | -1 | 100 | 0 | 0 | 0x1 | - | - | -37\n",
       nullptr},
      {"a chained record first", "Spearman | -1 | 5 | 50 | 0 | 0 | 0x0 | - | - | 22\n",
       "locationrecruits.txt:1: chance: -1 is offered with the record before it, and the list begins here"},
      {"a class column", "1 | Spearman | 100 | 5 | 50 | 0 | 0 | 0x0 | - | - | 22\n",
       "locationrecruits.txt:1: row: 11 columns, expected 10"},
      {"a commander without the one-off bit", "Captain | 5 | -1 | 100 | 0 | 0 | 0x0 | - | - | -37\n",
       "locationrecruits.txt:1: kind: a commander (nbr -1) needs the one-off bit 0x1"},
  };
  expectcases("locationrecruits.txt", cases, std::size(cases));
  std::string rows;
  // The table has 100 places and the end record needs one of them, so filling it to MAXSPECLOCRECS
  // is already one record too many.
  for (int k = 0; k < MAXSPECLOCRECS; k++) rows += "Archer | 5 | 1 | 10 | 0 | 0 | 0x1 | - | - | -1\n";
  const compiled full = compile("locationrecruits.txt", rows);
  EXPECT_EQ(full.errors, 1) << full.messages;
  // The message gives no line number because the total is at fault, not one record.
  EXPECT_NE(full.messages.find("locationrecruits.txt: 100 records; at most 99 fit before the end record"),
            std::string::npos);
}

TEST(RecruitData, TheSpecialLocationsEndWithTheEndRecord) {
  const compiled c = compile("locationrecruits.txt", "Spearman | 100 | 5 | 50 | 0 | 0 | 0x80000 | - | - | 22\n");
  // Stops here on a load error, since the written text would then say nothing about the writer.
  ASSERT_EQ(c.errors, 0) << c.messages;
  char *text = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&text, &size);
  writespeclocrecruits(f, c.records);
  // The memory stream sets text and size when it is flushed or closed, so they must not be read
  // before this.
  fclose(f);
  const std::string code(text, size);
  // The stream's buffer belongs to the caller; the string above holds its own copy, so it can go
  // now.
  free(text);
  // An empty cost list shows as kind -1 in its first pair. The end record follows the last real
  // one and carries -999 as both chance and terrain.
  EXPECT_NE(code.find("{\"Spearman\", 100, 5, 50, 0, 0, 0x80000, {{-1, 0}, {0, 0}}, 0, {}, 22},\n"
                      "        {\"end\", -999, 0, 0, 0, 0, 0x0, {{-1, 0}, {0, 0}}, 0, {}, -999},\n};"),
            std::string::npos)
      << code;
}
