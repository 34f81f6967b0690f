// The recruitment commands as lines of a mod: each keyword reads its quoted
// text and numbers and acts on the mod's class, keywords of other commands
// and commands without their selection are left to the reader's other
// tables, and numbers no record can hold are refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/classedit.h"
#include "classes/recruitedit.h"
#include "content/modrecruits.h"
#include "support/unitfixture.h"

namespace {

class ModRecruits : public unitworld {};

int32_t line(int32_t cl, const char *keyword, const char *args) {
  return modrecruitcommand(cl, keyword, args, "m.v5m", 7);
}

TEST_F(ModRecruits, LinesBuildTheModsList) {
  const int32_t cl = newclass();
  ASSERT_GT(cl, 0);
  forgetrec();
  struct {
    const char *keyword, *args;
    int32_t result;
  } lines[] = {
      {"addunitrec", "\"Ba'alite Spearman\" 50 10 70 5 7", RECEDIT_DONE},
      {"reclimiter", "\"+Hierodule\"", RECEDIT_DONE},
      {"recxcost", "12 3", RECEDIT_DONE},
      {"recterr", "-27", RECEDIT_DONE},
      {"templerec", "", RECEDIT_DONE},
      {"addmercrec", "\"Scout\" 100 1 15 10 0", RECEDIT_DONE},
      {"libraryrec", "", RECEDIT_DONE},
      {"addcomrec", "\"Captain\" 20 40 10 0", RECEDIT_DONE},
      {"atavirec", "", RECEDIT_DONE},
      // Another table's keyword goes on down the reader's order.
      {"goldbonus", "10", RECEDIT_NOSELECTION},
  };
  for (const auto &l : lines) {
    SCOPED_TRACE(l.keyword);
    EXPECT_EQ(line(cl, l.keyword, l.args), l.result) << recediterror;
  }
  const recruitrec *list = recruittab[cl];
  EXPECT_STREQ(list[0].name, "Ba'alite Spearman");
  EXPECT_EQ((std::vector<int32_t>{list[0].chance, list[0].nbr, list[0].gold, list[0].goldrand, list[0].iron,
                                  list[0].kind, list[0].recterr}),
            (std::vector<int32_t>{50, 10, 70, 5, 7, 0x21, -27}));
  EXPECT_STREQ(list[0].limiter[0], "+Hierodule");
  EXPECT_EQ(list[0].xcost[0][0], 12);
  EXPECT_EQ(list[0].xcost[0][1], 3);
  EXPECT_EQ(list[1].kind, 0x44);
  EXPECT_EQ(list[2].nbr, -1);
  EXPECT_EQ(list[2].kind, 0x40005);
  EXPECT_EQ(list[3].name[0], 0);
  // The clearing line ends the list and the record.
  EXPECT_EQ(line(cl, "clearrec", ""), RECEDIT_DONE);
  EXPECT_EQ(list[0].name[0], 0);
  EXPECT_EQ(line(cl, "templerec", ""), RECEDIT_NOSELECTION);
  // Without a class every command is left to the other tables.
  EXPECT_EQ(line(-1, "addunitrec", "\"Scout\" 100 1 15 10 0"), RECEDIT_NOSELECTION);
  EXPECT_EQ(line(-1, "clearrec", ""), RECEDIT_NOSELECTION);
}

TEST_F(ModRecruits, BadLinesAreRefusedWithTheirReason) {
  const int32_t cl = newclass();
  ASSERT_GT(cl, 0);
  ASSERT_EQ(line(cl, "addunitrec", "\"Scout\" 100 1 15 10 0"), RECEDIT_DONE);
  struct {
    const char *keyword, *args, *reason;
  } lines[] = {
      {"reclimiter", "\"%Scout\"", "reclimiter '%Scout' does not begin with +, -, $ or ="},
      {"recxcost", "19 4", "recxcost: cost kind 19 is outside 0..18"},
      {"recterr", "123456", "recterr 123456 is no terrain requirement code"},
      {"recterr", "99999999999", "recterr: the number 99999999999 is out of range"},
      {"addunitrec", "\"Scout\" 100 -5 15 10 0", "addunitrec 'Scout': -5 units per purchase"},
      {"addmercrec", "\"Scout\" 100 1 -15 10 0", "addmercrec 'Scout': the gold price -15 is negative"},
      {"addcomrec", "\"Captain\" 20 40 10 -2", "addcomrec 'Captain': the iron price -2 is negative"},
  };
  for (const auto &l : lines) {
    SCOPED_TRACE(l.keyword + std::string(" ") + l.args);
    recediterror[0] = 0;
    EXPECT_EQ(line(cl, l.keyword, l.args), RECEDIT_REFUSED);
    EXPECT_NE(std::string(recediterror).find(l.reason), std::string::npos) << recediterror;
  }
  EXPECT_EQ(recruittab[cl][1].name[0], 0);
}

}  // namespace
