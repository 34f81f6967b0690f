// The class table as the rules read it and mods change it for one game: class
// parameters by key and occurrence, setting and removing them, start-army
// lines, lookup by name and new classes. The classes are written into the
// table by the test, so the content rows do not matter.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/classedit.h"
#include "content/mods.h"
#include "support/unitfixture.h"

namespace {

using pairs = std::vector<std::pair<int32_t, int32_t>>;
using lines = std::vector<std::string>;

class ClassEdit : public unitworld {};

// The pairs a reader walks: up to the first key 0, removed pairs included.
pairs listed(int32_t cl) {
  // A full row has no key 0, so the walk then ends with the array and returns CLASSFX pairs.
  pairs out;
  for (const auto &p : classtab[cl].fx) {
    if (p[0] == 0) break;
    out.push_back({p[0], p[1]});
  }
  return out;
}

// Writes the pairs slot by slot without a bounds check, so a list may hold at most CLASSFX of
// them. A {0, 0} inside the list is stored like the others, which lets a case plant a stale pair
// behind the end mark.
void setpairs(int32_t cl, const pairs &list) {
  memset(classtab[cl].fx, 0, sizeof classtab[cl].fx);
  for (size_t k = 0; k < list.size(); k++) {
    classtab[cl].fx[k][0] = list[k].first;
    classtab[cl].fx[k][1] = list[k].second;
  }
}

// Reads up to the first empty line, so text left behind the end does not show in the result.
lines startlines(int32_t cl) {
  lines out;
  for (const auto &l : classtab[cl].startunits) {
    if (l[0] == 0) break;
    out.push_back(l);
  }
  return out;
}

// Takes at most CLASSSTARTUNITS lines. An empty string becomes an end mark, and lines after it are
// still written, as the "stale" case needs.
void setlines(int32_t cl, const lines &list) {
  memset(classtab[cl].startunits, 0, sizeof classtab[cl].startunits);
  for (size_t k = 0; k < list.size(); k++)
    snprintf(classtab[cl].startunits[k], CLASSSTARTUNIT_SIZE, "%s", list[k].c_str());
}

TEST_F(ClassEdit, ParametersByKeyAndOccurrence) {
  fixtureclass(1, "Baron", {{224, 1}, {225, 2}, {226, 4}, {226, 8}, {223, 1}});
  fixtureclass(2, "Removed", {{-1, 0}, {226, 4}, {-1, 0}, {226, 8}, {0, 0}, {226, 16}});
  fixtureclass(3, "Not yet", {{226, 4}});
  // Set after the rows are filled: row 3 really holds {226, 4}, so its expected 0 can only come
  // from the check against classlast.
  classlast = 2;
  const struct {
    int32_t cl, key, n, value;
  } cases[] = {
      {1, 226, 0, 4}, {1, 226, 1, 8}, {1, 226, 2, 0},  // the repeated key in list order
      {1, 223, 0, 1}, {1, 224, 1, 0}, {1, 222, 0, 0},
      {2, 226, 0, 4}, {2, 226, 1, 8},                   // removed pairs are stepped over
      {2, 226, 2, 0},                                   // a pair behind the end is not read
      {3, 226, 0, 0},                                   // past the last class in use
      {-1, 226, 0, 0}, {MAXCLASSES, 226, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.cl << " key " << c.key << " n " << c.n);
    EXPECT_EQ(getclassfx(c.cl, c.key, c.n), c.value);
  }
}

TEST_F(ClassEdit, SettingAndRemovingParametersInSequence) {
  constexpr int32_t CL = 4;
  fixtureclass(CL, "Edited", {});
  struct step {
    char op;  // 's' setclassfx, 'c' clearstdtroops
    int32_t key, value;
  };
  // Keys 300 to 315 fill the row, so 316 is the first key it lacks and 305 sits in slot 5.
  pairs sixteen;
  for (int32_t k = 0; k < CLASSFX; k++) sixteen.push_back({300 + k, 1});
  pairs sixteenwithzero = sixteen;
  // Key 309 keeps its slot but has value 0, so setting 400 replaces the whole pair and 309
  // disappears from the list.
  sixteenwithzero[9].second = 0;
  pairs sixteenchanged = sixteen;
  sixteenchanged[5].second = 9;
  pairs sixteenwithnew = sixteen;
  sixteenwithnew[9] = {400, 2};
  const struct {
    const char *what;
    pairs start;
    std::vector<step> steps;
    pairs end;
  } cases[] = {
      {"a new key goes at the end", {{224, 1}}, {{'s', 229, 10}}, {{224, 1}, {229, 10}}},
      // A pair left behind the end is cut off by the new end mark.
      {"the end moves behind it", {{224, 1}, {0, 0}, {230, 7}}, {{'s', 231, 3}}, {{224, 1}, {231, 3}}},
      {"a pair of value 0 is taken over", {{224, 1}, {225, 0}, {226, 4}}, {{'s', 229, 10}},
       {{224, 1}, {229, 10}, {226, 4}}},
      {"an existing key changes its first occurrence only", {{226, 4}, {226, 8}}, {{'s', 226, 5}},
       {{226, 5}, {226, 8}}},
      {"removing the standard troops", {{222, 1}, {224, 1}, {225, 2}}, {{'c', 0, 0}}, {{-1, 0}, {224, 1}, {225, 2}}},
      {"a new key takes the removed pair's place", {{222, 1}, {224, 1}, {225, 2}}, {{'c', 0, 0}, {'s', 233, 2}},
       {{233, 2}, {224, 1}, {225, 2}}},
      {"only the first standard-troops pair goes", {{222, 1}, {222, 1}}, {{'c', 0, 0}}, {{-1, 0}, {222, 1}}},
      {"nothing to remove", {{224, 1}}, {{'c', 0, 0}, {'c', 0, 0}}, {{224, 1}}},
      {"a 17th key is not stored", sixteen, {{'s', 316, 1}}, sixteen},
      {"a full list still changes its keys", sixteen, {{'s', 305, 9}}, sixteenchanged},
      {"a full list takes a new key over a value of 0", sixteenwithzero, {{'s', 400, 2}}, sixteenwithnew},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a cleared row; only the steps within one case build on each other.
    setpairs(CL, c.start);
    for (const step &s : c.steps) {
      if (s.op == 's') setclassfx(CL, s.key, s.value);
      else clearstdtroops(CL);
    }
    // This also checks the end mark: when 231 overwrites the {0, 0} in slot 1, slot 2 must get key
    // 0, or the walk would go on and return {230, 7} as well.
    EXPECT_EQ(listed(CL), c.end);
  }
  // After the removal the keys behind the removed pair are still read.
  setpairs(CL, {{222, 1}, {224, 1}, {225, 2}});
  // The removed pair gets key -1 and not 0, because a 0 in the first slot would end the list there
  // and hide 224 and 225.
  clearstdtroops(CL);
  EXPECT_EQ(getclassfx(CL, 222, 0), 0);
  EXPECT_EQ(getclassfx(CL, 225, 0), 2);
  setclassfx(CL, 233, 2);
  EXPECT_EQ(getclassfx(CL, 233, 0), 2);
  EXPECT_EQ(getclassfx(CL, 225, 0), 2);
}

TEST_F(ClassEdit, ClassesOutsideTheOnesInUseAreNotEdited) {
  fixtureclass(4, "In use", {{222, 1}});
  fixtureclass(5, "Not yet", {{222, 1}});
  // Row 5 is filled but lies one past the last class in use, so an edit that slipped through would
  // change its 222 pair or its empty army.
  classlast = 4;
  for (int32_t cl : {-1, 5}) {
    SCOPED_TRACE(cl);
    setclassfx(cl, 224, 1);
    clearstdtroops(cl);
    addclassstartunit(cl, "Spearman", 5);
  }
  EXPECT_EQ(listed(5), (pairs{{222, 1}}));
  EXPECT_EQ(startlines(5), lines{});
  // The neighbouring row in use must not take the edits in place of the refused class.
  EXPECT_EQ(listed(4), (pairs{{222, 1}}));
}

TEST_F(ClassEdit, StartArmyLines) {
  constexpr int32_t CL = 4;
  fixtureclass(CL, "Army", {});
  // One list leaves a single free line and the other none, to test both sides of the limit.
  lines fifteen, sixteen;
  for (int32_t k = 0; k < CLASSSTARTUNITS; k++) {
    sixteen.push_back(std::to_string(k + 1) + " Archer");
    if (k < CLASSSTARTUNITS - 1) fifteen.push_back(sixteen.back());
  }
  lines fifteenplus = fifteen;
  fifteenplus.push_back("2 Knight");
  // With "1 " in front the text has 72 characters; 63 remain, the count and blank plus 61 of the
  // x's, since the line needs its last byte for the terminator.
  const std::string longname(70, 'x');
  const struct {
    const char *what;
    lines start;
    const char *name;
    // A positive count is written before the name, and -1 gives the bare name, the form used for a
    // commander.
    int32_t count;
    lines end;
  } cases[] = {
      {"troops", {}, "Spearman", 6, {"6 Spearman"}},
      {"a commander", {"6 Spearman"}, "High Lord", -1, {"6 Spearman", "High Lord"}},
      {"a count of 0 adds nothing", {"6 Spearman"}, "Spearman", 0, {"6 Spearman"}},
      // A line left behind the end is cut off by the new end mark.
      {"the end moves behind it", {"6 Spearman", "", "stale"}, "Archer", 5, {"6 Spearman", "5 Archer"}},
      {"the 16th line", fifteen, "Knight", 2, fifteenplus},
      {"a full list changes nothing", sixteen, "Knight", 2, sixteen},
      {"a long name is cut to the line", {}, longname.c_str(), 1, {("1 " + longname).substr(0, 63)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    setlines(CL, c.start);
    addclassstartunit(CL, c.name, c.count);
    EXPECT_EQ(startlines(CL), c.end);
  }
}

TEST_F(ClassEdit, ClassesByTheirExactName) {
  fixtureclass(1, "Baron", {});
  fixtureclass(2, "Necromancer", {});
  fixtureclass(3, "Baron", {});
  fixtureclass(4, "Hidden", {});
  // Leaves row 4 filled but out of use, so "Hidden" must not be found although its name is in the
  // table.
  classlast = 3;
  const struct {
    const char *name;
    int32_t cl;
  } cases[] = {
      {"Baron", 1},        // the first of two namesakes
      {"baron", -1},       {"BARON", -1},  {"Baron ", -1},
      {"Necromancer", 2},  {"Hidden", -1},  // not in use
      {"", -1},            {nullptr, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(classbyname(c.name), c.cl);
  }
}

TEST_F(ClassEdit, ANewClassTakesThePlaceOfTheEndRecordWithItsDefaults) {
  // Overwrites rows 1 to 30 with ordinary classes, so that the first end mark countclasses meets
  // is the one set up in row 31.
  for (int32_t cl = 1; cl <= 30; cl++) fixtureclass(cl, "Built in", {{224, 1}});
  classdef &end = classtab[31];
  memset(&end, 0, sizeof end);
  snprintf(end.name, CLASSNAME_SIZE, "%s", "end");
  // The count recognises the end record by this home terrain, not by its name.
  end.hometerr = CLASSEND_HOMETERR;
  snprintf(end.descr, CLASSDESCR_SIZE, "%s", "kept");
  // A new class starts with a removed pair, which does not stop a reader, so newclass must also
  // end the list behind it or this old 226 would become a live parameter.
  end.fx[1][0] = 226;  // behind the first pair: no longer read
  end.fx[1][1] = 4;
  // Recruits left in the row would pass to the new class, so newclass has to empty the first name.
  snprintf(recruittab[31][0].name, RECRUITNAME_SIZE, "%s", "Spearman");
  // newclass takes the row after classlast, so the count must be 30 before the call for it to
  // return 31.
  countclasses();
  ASSERT_EQ(classlast, 30);

  EXPECT_EQ(newclass(), 31);
  EXPECT_EQ(classlast, 31);
  const classdef &c = classtab[31];
  EXPECT_STREQ(c.name, "newclass");
  EXPECT_STREQ(c.maincom, "Spearman");
  EXPECT_EQ(c.hometerr, 20);
  EXPECT_EQ(c.startterr[0], -1);
  EXPECT_EQ(c.startunits[0][0], 0);
  EXPECT_EQ(listed(31), (pairs{{-1, 0}}));
  EXPECT_EQ(getclassfx(31, 226, 0), 0);
  EXPECT_EQ(recruittab[31][0].name[0], 0);
  // The description survives, which shows that newclass resets chosen fields and does not wipe the
  // whole row.
  EXPECT_STREQ(c.descr, "kept");
  // Its first parameter goes into the removed pair.
  setclassfx(31, 222, 1);
  EXPECT_EQ(listed(31), (pairs{{222, 1}}));
}

TEST_F(ClassEdit, TheLastRowIsTheLastNewClass) {
  // Leaves exactly one free row: the first call takes it, and the second must return -1 without
  // moving classlast.
  classlast = MAXCLASSES - 2;
  EXPECT_EQ(newclass(), MAXCLASSES - 1);
  EXPECT_EQ(newclass(), -1);
  EXPECT_EQ(classlast, MAXCLASSES - 1);
}

TEST_F(ClassEdit, RestoringTheTablesCountsTheClassesAgain) {
  countclasses();
  const int32_t builtin = classlast;
  ASSERT_GE(newclass(), 0);
  ASSERT_GE(newclass(), 0);
  EXPECT_EQ(classlast, builtin + 2);
  // The first new class overwrote the end mark in row builtin + 1, so that row must be restored
  // before a recount can stop at the old place.
  resetmods();
  EXPECT_EQ(classlast, builtin);
  EXPECT_EQ(classtab[builtin + 1].hometerr, CLASSEND_HOMETERR);
}

}  // namespace
