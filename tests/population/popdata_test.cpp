// The table compiler's reading of population tables: what it accepts, and
// that every mistake names the file, the line and the field.
#include "popdata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tabletext.h"
#include "units/fx.h"

namespace {

// Compiles small population tables held in strings and checks either the messages written to
// stderr or the steps and expressions produced. The texts are read against a made-up monster list,
// so no game data is loaded. Most tests go through one helper that parses, finishes and returns
// the result with its own error count; the item test repeats that sequence by hand because it must
// fill in item names first. The global error counter is shared by all the tests, so each run
// measures a difference and then puts the old value back.
monsterrow row(const char *name, int32_t fxid = 0, int32_t value = 0) {
  monsterrow r{};
  snprintf(r.m.name, sizeof r.m.name, "%s", name);
  if (fxid) r.m.fx[0] = {fxid, value};
  return r;
}

// A small monster table: two "Longdead" that the lookup counts, a third it
// passes over (the row right after a template that looks like another), and
// a growing form that only counts where nothing else has its name.
std::vector<monsterrow> testmonsters() {
  // The order matters. The "Longdead" at indexes 2 and 3 are ranks 0 and 1; the one at index 5
  // follows "Mimic" and gets no rank, so "1:Longdead" is accepted and "2:Longdead" refused. Moving
  // or inserting a row here can change which cases pass.
  return {row("Bear"),     row("Murder of Crows"), row("Longdead"),
          row("Longdead"), row("Mimic", FX_LOOKSLIKE, 1), row("Longdead"),
          row("Sapling", FX_GROWHP, 5)};
}

// The error count covers one compilation only, and the messages hold what both the parse and the
// finish wrote to stderr.
struct compiled {
  int32_t errors;
  std::string messages;
  popdata data;
};

// Item names stay empty here, which is why even a well-formed give statement ends in an error when
// compiled through this helper.
compiled compile(const std::string &text) {
  compiled c{0, "", {}};
  const int32_t before = tableerrors;
  // The capture spans both calls below, so a message counts whichever of the two writes it. It
  // must be closed before the next compilation, since gtest allows one stderr capture at a time.
  testing::internal::CaptureStderr();
  parsepopulation("pop.txt", text, testmonsters(), c.data);
  finishpopulation(c.data);
  c.messages = testing::internal::GetCapturedStderr();
  c.errors = tableerrors - before;
  // Mistakes made on purpose must not stay in the global count after the test.
  tableerrors = before;
  return c;
}

// The message is searched for as a substring, so a case may give only the start, such as
// "pop.txt:2: row:", to pin the file, line and field but not the wording.
struct errorcase {
  const char *what;
  const char *text;
  const char *message;  // a line the compiler must write; nullptr: accepted
};

}  // namespace

TEST(Popdata, EveryMistakeNamesFileLineAndField) {
  // Lines count from 1, with the "table" line first. Faults in the set of rows as a whole, a gap
  // or a value used twice, are reported at the table's own line; other faults at the statement
  // concerned.
  const errorcase cases[] = {
      {"a good table", "table t 2\nrow 0\n  place \"Bear\" s/2 + rnd(3)\nrow 1\n  commander \"Bear\"\n", nullptr},
      {"names without regard to case", "table t\n  place \"murder OF crows\" 1\n", nullptr},
      {"a rank the lookup counts", "table t\n  place \"1:Longdead\" 1\n", nullptr},
      {"a growing form alone has its name", "table t\n  place \"0:Sapling\" 1\n", nullptr},
      {"unknown template", "table t\n  place \"Dragon\" 1\n", "pop.txt:2: name: no monster called 'Dragon'"},
      {"rank past the counted rows", "table t\n  place \"2:Longdead\" 1\n",
       "pop.txt:2: name: 'Longdead' has no rank 2 (2 templates)"},
      {"population string with a bad count", "table t\n  str \"1x3*Bear\" 100\n",
       "pop.txt:2: string: unknown count '1x3' in '1x3*Bear'"},
      {"population string naming no monster", "table t\n  str \"1d3*Bear & Dragon\" 100\n",
       "pop.txt:2: string: no monster called 'Dragon'"},
      {"a gap in the rows", "table t 3\nrow 0\n  place \"Bear\" 1\nrow 2\n  place \"Bear\" 1\n",
       "pop.txt:1: rows: table 't': value 1 has no row"},
      {"a value in two rows", "table t 2\nrow 0-1\n  place \"Bear\" 1\nrow 1\n  place \"Bear\" 1\n",
       "pop.txt:1: rows: table 't': value 1 has 2 rows"},
      {"a row outside the draw", "table t 2\nrow 0-2\n  place \"Bear\" 1\n", "pop.txt:2: row:"},
      {"owner above 31", "table t\n  place@32 \"Bear\" 1\n", "pop.txt:2: owner:"},
      {"a broken count", "table t\n  place \"Bear\" rnd(s\n", "pop.txt:2: count: ')' expected"},
      {"an unknown value", "table t\n  place \"Bear\" q + 1\n", "pop.txt:2: count: unknown value 'q'"},
      {"an unknown table", "table t\n  call nowhere s\n", "pop.txt:2: table: no table called 'nowhere'"},
      {"an if without end", "table t\n  if 10%\n    place \"Bear\" 1\ntable u\n", "pop.txt:4: statement:"},
      {"an unknown statement", "table t\n  summon \"Bear\"\n", "pop.txt:2: statement: unknown statement 'summon'"},
      {"a terrain twice", "table t\n  hold\nterrain 2 t\nterrain 2 t\n", "pop.txt:4: terrain: terrain 2 has a case"},
      {"a radius that is no number", "table t\n  chop far\n", "pop.txt:2: chop: a radius such as 1.5 expected"},
      {"a radius with two decimals", "table t\n  chop 1.55\n", "pop.txt:2: chop: a radius such as 1.5 expected"},
      {"an unknown procedure", "table t\n  proc court\n", "pop.txt:2: statement: no procedure called 'court'"},
      {"a follower counted as in a population string",
       "table t\n  lord@28 \"Bear\"\n  ench 10 \"Wall of Torment\" last\n  follow \"Bear\" 1d2\n  treasure 30 rnd(3)\n",
       "pop.txt:4: count:"},
      {"a good court",
       "table t\n  lord@28 \"Bear\"\n  ench 10 \"No Such Ritual\" last\n  follow \"Bear\" rolldie(2)\n"
       "  treasure 30 rnd(3) + 1\n",
       nullptr},
      {"an enchantment of no type", "table t\n  ench 0 \"Mirror Wall\" last\n", "pop.txt:2: enchantment:"},
      {"an enchantment with no caster", "table t\n  ench 9 \"Mirror Wall\"\n", "pop.txt:2: count:"},
      {"a lord with a count", "table t\n  lord \"Bear\" 2\n", "pop.txt:2: count: a lord takes no count"},
      {"a follower with an owner", "table t\n  follow@28 \"Bear\" 2\n", "pop.txt:2: owner: 'follow' takes no owner"},
      {"a follower naming no monster", "table t\n  follow \"Dragon\" 2\n", "pop.txt:2: name: no monster called"},
      {"treasure of no rarity", "table t\n  treasure many 2\n", "pop.txt:2: treasure:"},
      {"world news", "table t\n  news \"The bear is loose.\"\n", nullptr},
      {"world news that is not quoted", "table t\n  news loose\n", "pop.txt:2: news: a quoted name expected"},
      {"world news with more after it", "table t\n  news \"Loose.\" 2\n",
       "pop.txt:2: news: nothing may follow the text"},
      {"an item the compiler was not told of", "table t\n  place \"Bear\" 1\n  give \"Obol\"\n",
       "pop.txt:3: item: no item called 'Obol'"},
      {"an item that is not quoted", "table t\n  give Obol\n", "pop.txt:2: item: a quoted name expected"},
      {"world news with a backslash", "table t\n  news \"Lo\\ose.\"\n",
       "pop.txt:2: news: an empty text or a backslash"},
  };
  for (const errorcase &c : cases) {
    SCOPED_TRACE(c.what);
    const compiled r = compile(c.text);
    if (!c.message) {
      EXPECT_EQ(r.errors, 0) << r.messages;
      continue;
    }
    // One mistake may lead to further errors, so the count has only a lower bound.
    EXPECT_GE(r.errors, 1);
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

// Every value a count can read takes a place on the evaluator's stack, the
// values of the square and the placement as much as numbers and names: an
// expression nested one deeper than the stack holds is refused.
TEST(Popdata, ExpressionsDeeperThanTheStackAreRefused) {
  for (const char *value : {"s", "last", "surroundings", "magmanear", "preset"}) {
    // Both sides of the limit are tried: the deepest expression that fits and the first that does
    // not.
    for (const int32_t depth : {POPSTACK, POPSTACK + 1}) {
      SCOPED_TRACE(testing::Message() << value << " " << depth);
      std::string count = value;
      // Nesting on the right keeps each left operand waiting on the stack. For depth 3, "s" grows
      // to "s + (s)" and then "s + (s + (s))", which holds three values at once before the first
      // addition.
      for (int32_t i = 1; i < depth; i++) count = std::string(value) + " + (" + count + ")";
      const compiled r = compile("table t\n  place \"Bear\" " + count + "\n");
      if (depth <= POPSTACK) {
        EXPECT_EQ(r.errors, 0) << r.messages;
      } else {
        EXPECT_NE(r.messages.find("pop.txt:2: count: expression too deep"), std::string::npos) << r.messages;
      }
    }
  }
}

TEST(Popdata, ChancesAndBranchesCompileToJumps) {
  const compiled r = compile(
      "table t\n  if 5%\n    place \"Bear\" 1\n  elif rnd(3) = 0\n    place \"Bear\" 2\n  else\n"
      "    place \"Bear\" 3\n  end\n  hold\n");
  // The checks below index into the steps, so the test stops here if the table was refused.
  ASSERT_EQ(r.errors, 0) << r.messages;
  const std::vector<popstep> &s = r.data.steps;
  ASSERT_EQ(s.size(), 9u);
  // if, place, jump, if, place, jump, place, hold, end
  EXPECT_EQ(s[0].op, PS_IF);
  // A failed test skips the place and the jump after it, landing on the elif's own test.
  EXPECT_EQ(s[0].jump, 3);
  EXPECT_EQ(s[2].op, PS_JUMP);
  // A branch that was taken leaves for the hold, the first step after the whole if.
  EXPECT_EQ(s[2].jump, 7);
  EXPECT_EQ(s[3].op, PS_IF);
  // When the elif fails too, control goes to the else's place at step 6, which needs no jump of
  // its own as it runs on into the hold.
  EXPECT_EQ(s[3].jump, 6);
  EXPECT_EQ(s[5].jump, 7);
  EXPECT_EQ(s[7].op, PS_HOLD);
  EXPECT_EQ(s[8].op, PS_END);
  // "5%" is the test rnd(100) < 5.
  const std::vector<popexpr> &e = r.data.exprs;
  EXPECT_EQ(e[s[0].expr].op, PX_NUM);
  EXPECT_EQ(e[s[0].expr].value, 5);
  // Operands come before their operator, so the percent test follows the 5.
  EXPECT_EQ(e[s[0].expr + 1].op, PX_PCT);
}

TEST(Popdata, ANumberAgainstANameMultipliesBeforeDividing) {
  // 2s/3 is (2 x s) / 3, the order in which the counts truncate.
  const compiled r = compile("table t\n  place \"Bear\" 2s/3\n");
  ASSERT_EQ(r.errors, 0) << r.messages;
  const popexpr *e = &r.data.exprs[r.data.steps[0].expr];
  const int32_t ops[] = {PX_NUM, PX_VAR, PX_MUL, PX_NUM, PX_DIV, PX_END};
  // With s = 5 this order gives 10 / 3 = 3, while dividing first would give 2 x 1 = 2.
  for (int32_t i = 0; i < 6; i++) EXPECT_EQ(e[i].op, ops[i]) << i;
}

TEST(Popdata, SettlementStatementsCompileToTheirSteps) {
  const compiled r = compile(
      "table t\n  if preset = 7\n    chop 2.5\n  end\n  chop 1\n  floor min(s, 25)\n  proc impstatue\n");
  ASSERT_EQ(r.errors, 0) << r.messages;
  const std::vector<popstep> &s = r.data.steps;
  // If, two chops, floor, proc and the closing step: the "end" of an if adds no step.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(r.data.exprs[s[0].expr].op, PX_PRESET);
  EXPECT_EQ(s[1].op, PS_CHOP);
  // The radius is kept as a whole number, so 2.5 becomes 25 and the plain 1 below becomes 10.
  EXPECT_EQ(s[1].arg, 25);  // tenths of a square
  EXPECT_EQ(s[2].arg, 10);
  EXPECT_EQ(s[3].op, PS_FLOOR);
  const popexpr *e = &r.data.exprs[s[3].expr];
  // Both arguments of min come first, then the operator that joins them.
  const int32_t ops[] = {PX_VAR, PX_NUM, PX_MIN, PX_END};
  for (int32_t i = 0; i < 4; i++) EXPECT_EQ(e[i].op, ops[i]) << i;
  EXPECT_EQ(s[4].op, PS_PROC);
  EXPECT_EQ(s[4].arg, PP_IMPSTATUE);
}

TEST(Popdata, GivenItemsMustBeKnownItems) {
  struct givecase {
    const char *line;
    // The expected count is exact: a wrong name or a trailing number gives one error and no others
    // after it. "obol" passes because case is ignored, while "Obolus" shows that a matching
    // beginning is not enough.
    int32_t errors;
  } const cases[] = {{"  give \"obol\"\n", 0}, {"  give \"Bottled Spirit\"\n", 0}, {"  give \"Obolus\"\n", 1},
                     {"  give \"Obol\" 2\n", 1}};
  for (const givecase &c : cases) {
    SCOPED_TRACE(c.line);
    popdata data;
    // The names must be in place before parsing, and a fresh popdata for each case keeps earlier
    // steps out of the count below.
    data.itemnames = {"Obol", "Bottled Spirit"};
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    parsepopulation("pop.txt", std::string("table t\n  place \"Bear\" 1\n") + c.line, testmonsters(), data);
    finishpopulation(data);
    // Ends the capture and drops the text, as only the number of errors matters here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tableerrors - before, c.errors);
    // Restored before the ASSERT below, which would leave the test at once on failure.
    tableerrors = before;
    if (c.errors == 0) {
      // Place, give and the closing step.
      ASSERT_EQ(data.steps.size(), 3u);
      EXPECT_EQ(data.steps[1].op, PS_GIVE);
    }
  }
}
