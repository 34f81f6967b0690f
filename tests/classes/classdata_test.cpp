// The class table and the player colours as the program is built with them,
// the record layouts, the class count and the class parameters.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "classes/classdata.h"

namespace {

// A class row the compiled-in classes leave free, restored after each test.
constexpr int FREECLASS = 150;

class Classes : public ::testing::Test {
 protected:
  void SetUp() override { saved = classtab[FREECLASS]; }
  void TearDown() override {
    classtab[FREECLASS] = saved;
    countclasses();
  }
  static void setfx(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
    memset(classtab[FREECLASS].classfx, 0, sizeof classtab[FREECLASS].classfx);
    int k = 0;
    for (const auto &p : pairs) {
      classtab[FREECLASS].classfx[k][0] = p.first;
      classtab[FREECLASS].classfx[k++][1] = p.second;
    }
  }
  classdef saved{};
};

TEST(ClassRecords, FieldsLieWhereTheRecordsPutThem) {
  struct {
    const char *field;
    size_t offset, expected;
  } cases[] = {
      {"classdef.maincom", offsetof(classdef, maincom), 64},
      {"classdef.hometerr", offsetof(classdef, hometerr), 112},
      {"classdef.startunits", offsetof(classdef, startunits), 132},
      {"classdef.fx", offsetof(classdef, classfx), 1156},
      {"classdef.descr", offsetof(classdef, descr), 2052},
      {"classdef.abdescr", offsetof(classdef, abdescr), 6052},
      {"recruitrec.chance", offsetof(recruitrec, chance), 48},
      {"recruitrec.xcost", offsetof(recruitrec, xcost), 72},
      {"recruitrec.limiter", offsetof(recruitrec, limiter), 82},
      {"recruitrec.recterr", offsetof(recruitrec, recterr), 468},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.offset, c.expected);
  }
}

TEST_F(Classes, NoClassComesFirstAndTheEndRecordAfterTheLastClass) {
  const classdef &none = classtab[0];
  EXPECT_STREQ(none.name, "no class");
  EXPECT_STREQ(none.maincom, "");
  EXPECT_EQ(none.hometerr, 0);
  EXPECT_EQ(none.startterr[0], -1);
  EXPECT_EQ(none.startunits[0][0], 0);
  EXPECT_EQ(none.classfx[0][0], 0);
  countclasses();
  const classdef &end = classtab[classlast + 1];
  EXPECT_STREQ(end.name, "end");
  EXPECT_EQ(end.hometerr, CLASSEND_HOMETERR);
  static const classdef blank{};
  for (int cl = classlast + 2; cl < MAXCLASSES; cl++) {
    SCOPED_TRACE(cl);
    EXPECT_EQ(memcmp(&classtab[cl], &blank, sizeof blank), 0);
  }
}

TEST_F(Classes, CountEndsAtTheFirstEndRecordAfterRecordZero) {
  countclasses();
  const int32_t builtin = classlast;
  EXPECT_LT(builtin + 1, FREECLASS);
  // Record 0's home terrain is not read; a marker at 150 is behind the first.
  const int32_t home0 = classtab[0].hometerr;
  classtab[0].hometerr = CLASSEND_HOMETERR;
  classtab[FREECLASS].hometerr = CLASSEND_HOMETERR;
  countclasses();
  EXPECT_EQ(classlast, builtin);
  classtab[0].hometerr = home0;
  // Without the first marker the count runs on to the next one.
  classtab[builtin + 1].hometerr = 5;
  countclasses();
  EXPECT_EQ(classlast, FREECLASS - 1);
  classtab[FREECLASS].hometerr = 5;
  countclasses();
  EXPECT_EQ(classlast, MAXCLASSES - 1);
  classtab[builtin + 1].hometerr = CLASSEND_HOMETERR;
}

TEST_F(Classes, ParametersByKeyAndOccurrence) {
  setfx({{224, 1}, {225, 2}, {226, 4}, {-1, 0}, {226, 8}, {223, 1}, {0, 0}, {226, 16}});
  struct {
    int cl, key, n, expected;
  } cases[] = {
      {FREECLASS, 226, 0, 4},  {FREECLASS, 226, 1, 8},  // a removed pair is stepped over
      {FREECLASS, 226, 2, 0},                           // behind the end of the list
      {FREECLASS, 223, 0, 1},  {FREECLASS, 224, 1, 0},  {FREECLASS, 222, 0, 0},
      {-1, 226, 0, 0},         {MAXCLASSES, 226, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.cl << " key " << c.key << " n " << c.n);
    EXPECT_EQ(getclassfx(c.cl, c.key, c.n), c.expected);
  }
}

TEST_F(Classes, FullParameterListIsReadToItsLastPair) {
  memset(classtab[FREECLASS].classfx, 0, sizeof classtab[FREECLASS].classfx);
  for (int k = 0; k < CLASSFX; k++) {
    classtab[FREECLASS].classfx[k][0] = 226;
    classtab[FREECLASS].classfx[k][1] = k + 1;
  }
  EXPECT_EQ(getclassfx(FREECLASS, 226, CLASSFX - 1), CLASSFX);
  EXPECT_EQ(getclassfx(FREECLASS, 226, CLASSFX), 0);
}

TEST(PlayerColours, EverySlotHasAColourAndThePlayersTellApart) {
  for (int p = 0; p < MAXPLAYERS; p++) {
    SCOPED_TRACE(p);
    for (float c : pcolortab[p]) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LE(c, 1.0f);
    }
    for (int q = 0; q < p && p < MAXHUMANSLOTS; q++)
      EXPECT_NE(memcmp(pcolortab[p], pcolortab[q], sizeof pcolortab[p]), 0) << "same as slot " << q;
  }
}

}  // namespace
