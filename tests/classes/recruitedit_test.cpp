// Recruitment lists as mods build them for one game: appending records, the
// commands that add records and change the last one, the lines refused where
// they are read, the limiters judged once every mod has run, and the compiled
// lists coming back when the mods are reset.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/classedit.h"
#include "classes/recruitedit.h"
#include "content/mods.h"
#include "support/unitfixture.h"

namespace {

// The lists as the program is built with them, copied before any test runs.
const std::vector<recruitrec> compiledlists(&recruittab[0][0], &recruittab[0][0] + MAXCLASSES * MAXRECRUITS);

class RecruitEdit : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // A class of the mod's own, with an empty list.
    cl = newclass();
    ASSERT_GT(cl, 0);
    forgetrec();
  }
  int32_t cl = -1;
};

// The records a reader takes: from the first up to the first empty name.
int32_t listlength(int32_t c) {
  int32_t k = 0;
  while (k < MAXRECRUITS && recruittab[c][k].name[0] != 0) k++;
  return k;
}

std::vector<std::string> limiters(const recruitrec &r) {
  std::vector<std::string> out;
  for (const auto &l : r.limiter) {
    if (l[0] == 0) break;
    out.push_back(l);
  }
  return out;
}

void fill(int32_t c, int32_t count) {
  for (int32_t k = 0; k < count; k++) ASSERT_EQ(addshopdata(c, "Spearman", 100, 5, 50, 0, 0, 0), k);
}

TEST_F(RecruitEdit, AddShopDataAppendsAndKeepsTheEndMark) {
  // Leftovers of an earlier list behind the end mark do not show through.
  snprintf(recruittab[cl][1].name, RECRUITNAME_SIZE, "%s", "Archer");
  memset(recruittab[cl][0].limiter, 'x', sizeof recruittab[cl][0].limiter);
  recruittab[cl][0].limiter[RECRUITLIMITERS - 1][RECRUITLIMITER_SIZE - 1] = 0;
  const std::string longname(60, 'n');
  EXPECT_EQ(addshopdata(cl, longname.c_str(), 30, 2, 40, 10, 5, 0x21), 0);
  const recruitrec &r = recruittab[cl][0];
  EXPECT_EQ(std::string(r.name), longname.substr(0, RECRUITNAME_SIZE - 1));
  EXPECT_EQ(r.chance, 30);
  EXPECT_EQ(r.nbr, 2);
  EXPECT_EQ(r.gold, 40);
  EXPECT_EQ(r.goldrand, 10);
  EXPECT_EQ(r.iron, 5);
  EXPECT_EQ(r.kind, 0x21);
  EXPECT_EQ(r.xcost[0][0], -1);
  EXPECT_TRUE(limiters(r).empty());
  EXPECT_EQ(r.recterr, -1);
  EXPECT_EQ(recruittab[cl][1].name[0], 0);
  EXPECT_EQ(listlength(cl), 1);
}

TEST_F(RecruitEdit, AddShopDataFillsTheLastRecordAndThenRefuses) {
  fill(cl, MAXRECRUITS - 1);
  EXPECT_EQ(addshopdata(cl, "Archer", 100, 5, 50, 0, 0, 0), MAXRECRUITS - 1);
  EXPECT_STREQ(recruittab[cl][MAXRECRUITS - 1].name, "Archer");
  EXPECT_EQ(listlength(cl), MAXRECRUITS);
  const recruitrec before = recruittab[cl][MAXRECRUITS - 1];
  EXPECT_EQ(addshopdata(cl, "Archer", 100, 5, 50, 0, 0, 0), -1);
  EXPECT_EQ(memcmp(&before, &recruittab[cl][MAXRECRUITS - 1], sizeof before), 0);
  // No class to add to, and no name.
  EXPECT_EQ(addshopdata(-1, "Archer", 100, 5, 50, 0, 0, 0), -1);
  EXPECT_EQ(addshopdata(MAXCLASSES, "Archer", 100, 5, 50, 0, 0, 0), -1);
  EXPECT_EQ(addshopdata(cl + 1, "", 100, 5, 50, 0, 0, 0), -1);
}

// The add commands: the kind each gives, and what an add leaves behind.
TEST_F(RecruitEdit, AddCommandsGiveTheirKinds) {
  struct {
    const char *what;
    std::function<int32_t()> add;
    int32_t nbr, kind;
  } cases[] = {
      {"troops always offered", [&] { return addunitrec(cl, "Spearman", 100, 5, 50, 0, 0); }, 5, 0x0},
      {"troops by chance", [&] { return addunitrec(cl, "Spearman", 50, 5, 50, 0, 0); }, 5, 0x1},
      {"hirelings always offered", [&] { return addmercrec(cl, "Spearman", 100, 5, 50, 0, 0); }, 5, 0x4},
      {"hirelings by chance", [&] { return addmercrec(cl, "Spearman", 50, 5, 50, 0, 0); }, 5, 0x5},
      {"a commander", [&] { return addcomrec(cl, "Captain", 100, 40, 10, 0); }, -1, 0x5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clearrec(cl);
    limitercount = 3;
    EXPECT_EQ(c.add(), RECEDIT_DONE);
    EXPECT_EQ(currec, 0);
    EXPECT_EQ(limitercount, 0);
    EXPECT_EQ(recruittab[cl][0].nbr, c.nbr);
    EXPECT_EQ(recruittab[cl][0].kind, c.kind);
  }
}

TEST_F(RecruitEdit, AnAddThatFailsLeavesNoLastRecord) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  // A template the game does not know: a warning, nothing added.
  testing::internal::CaptureStderr();
  EXPECT_EQ(addmercrec(cl, "Nobody At All", 100, 5, 50, 0, 0), RECEDIT_DONE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("*** addmercrec 'Nobody At All', no monster with that name.\n"),
            std::string::npos);
  EXPECT_EQ(currec, -1);
  EXPECT_EQ(listlength(cl), 1);
  EXPECT_EQ(templerec(cl), RECEDIT_NOSELECTION);
  EXPECT_EQ(recruittab[cl][0].kind, 0);
  // A full list.
  while (listlength(cl) < MAXRECRUITS) addshopdata(cl, "Archer", 100, 5, 50, 0, 0, 0);
  EXPECT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  EXPECT_EQ(currec, -1);
  EXPECT_EQ(reclimiter(cl, "+Spearman", "m.v5m", 3), RECEDIT_NOSELECTION);
}

TEST_F(RecruitEdit, ClearRecEmptiesTheListAndForgetsTheLastRecord) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(addunitrec(cl, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  EXPECT_EQ(clearrec(cl), RECEDIT_DONE);
  EXPECT_EQ(listlength(cl), 0);
  EXPECT_EQ(currec, -1);
  const recruitrec second = recruittab[cl][1];
  for (auto command : {templerec, libraryrec, atavirec}) EXPECT_EQ(command(cl), RECEDIT_NOSELECTION);
  EXPECT_EQ(recterr(cl, -5), RECEDIT_NOSELECTION);
  EXPECT_EQ(recxcost(cl, 4, 2), RECEDIT_NOSELECTION);
  EXPECT_EQ(memcmp(&second, &recruittab[cl][1], sizeof second), 0);
  // The next add starts the list again.
  EXPECT_EQ(addunitrec(cl, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  EXPECT_EQ(currec, 0);
  EXPECT_EQ(listlength(cl), 1);
  // Without a class nothing is done: "no class" and numbers past the classes.
  for (int32_t c : {-1, 0, classlast + 1}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(clearrec(c), RECEDIT_NOSELECTION);
    EXPECT_EQ(addunitrec(c, "Spearman", 100, 5, 50, 0, 0), RECEDIT_NOSELECTION);
  }
}

TEST_F(RecruitEdit, CommandsChangeTheLastRecord) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(addcomrec(cl, "Captain", 20, 40, 10, 0), RECEDIT_DONE);
  EXPECT_EQ(templerec(cl), RECEDIT_DONE);
  EXPECT_EQ(libraryrec(cl), RECEDIT_DONE);
  EXPECT_EQ(atavirec(cl), RECEDIT_DONE);
  EXPECT_EQ(recterr(cl, -102), RECEDIT_DONE);
  const recruitrec &r = recruittab[cl][1];
  EXPECT_EQ(r.kind, 0x5 | 0x20 | 0x40 | 0x40000);
  EXPECT_EQ(r.recterr, -102);
  EXPECT_EQ(recruittab[cl][0].kind, 0);
  EXPECT_EQ(recruittab[cl][0].recterr, -1);
}

TEST_F(RecruitEdit, ExtraCostsFillTheFirstPairThenReplaceTheSecond) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  const recruitrec &r = recruittab[cl][0];
  struct {
    int32_t kind, amount;
    std::vector<int16_t> pairs;  // kind, amount, kind, amount, end
  } steps[] = {
      {5, 10, {5, 10, -1}},
      {12, 1, {5, 10, 12, 1, -1}},
      {18, 3, {5, 10, 18, 3, -1}},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind);
    EXPECT_EQ(recxcost(cl, s.kind, s.amount), RECEDIT_DONE);
    std::vector<int16_t> got{r.xcost[0][0], r.xcost[0][1]};
    if (r.xcost[0][0] >= 0) {
      got.push_back(r.xcost[1][0]);
      if (r.xcost[1][0] >= 0) got.insert(got.end(), {r.xcost[1][1], r.xcostend});
    }
    EXPECT_EQ(got, s.pairs);
  }
}

TEST_F(RecruitEdit, ANinthLimiterIsIgnoredAndEachAddStartsAgain) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  const char *texts[] = {"+Archer", "-Baron", "$Monk", "=Levy", "+Captain", "-Scout", "$Hero", "=Militia"};
  for (const char *t : texts) EXPECT_EQ(reclimiter(cl, t, "m.v5m", 1), RECEDIT_DONE);
  EXPECT_EQ(reclimiter(cl, "+Knight", "m.v5m", 2), RECEDIT_DONE);
  EXPECT_EQ(limiters(recruittab[cl][0]), std::vector<std::string>(std::begin(texts), std::end(texts)));
  ASSERT_EQ(addunitrec(cl, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  EXPECT_EQ(reclimiter(cl, "+Knight", "m.v5m", 4), RECEDIT_DONE);
  EXPECT_EQ(limiters(recruittab[cl][1]), std::vector<std::string>{"+Knight"});
  EXPECT_EQ(limiters(recruittab[cl][0]).size(), 8u);
}

// Each refused line stores nothing: the list is byte for byte as before, and
// the reason names what is wrong.
TEST_F(RecruitEdit, BadLinesAreRefusedWhereTheyAreRead) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "+Archer", "m.v5m", 1), RECEDIT_DONE);
  struct {
    const char *what;
    std::function<int32_t()> line;
    const char *reason;
    bool keepsrecord;  // the record made before is still the last one
  } cases[] = {
      {"limiter of another prefix", [&] { return reclimiter(cl, "*Goblin", "m.v5m", 5); },
       "reclimiter '*Goblin' does not begin with +, -, $ or =", true},
      {"limiter without a prefix", [&] { return reclimiter(cl, "Goblin", "m.v5m", 5); }, "'Goblin' does not begin",
       true},
      {"empty limiter", [&] { return reclimiter(cl, "", "m.v5m", 5); }, "'' does not begin", true},
      {"cost kind past the last", [&] { return recxcost(cl, 19, 2); }, "cost kind 19 is outside 0..18", true},
      {"negative cost kind", [&] { return recxcost(cl, -1, 2); }, "cost kind -1 is outside 0..18", true},
      {"negative cost", [&] { return recxcost(cl, 3, -4); }, "the amount -4 is outside 0..32767", true},
      {"cost past 16 bits", [&] { return recxcost(cl, 3, 40000); }, "the amount 40000 is outside", true},
      {"unknown terrain code", [&] { return recterr(cl, 5000); }, "recterr 5000 is no terrain requirement code",
       true},
      {"units below -1", [&] { return addunitrec(cl, "Archer", 100, -2, 50, 0, 0); },
       "addunitrec 'Archer': -2 units per purchase", false},
      {"negative gold", [&] { return addmercrec(cl, "Archer", 100, 5, -10, 0, 0); },
       "addmercrec 'Archer': the gold price -10 is negative", false},
      {"negative random gold", [&] { return addunitrec(cl, "Archer", 100, 5, 10, -3, 0); },
       "the random gold -3 is negative", false},
      {"negative iron", [&] { return addcomrec(cl, "Captain", 100, 40, 10, -1); },
       "addcomrec 'Captain': the iron price -1 is negative", false},
      // Values the month's shop could not work with: a purchase it would buy
      // unit by unit for ever, prices and chances past 32 bits.
      {"units past the most", [&] { return addunitrec(cl, "Archer", 100, 2000000000, 50, 0, 0); },
       "addunitrec 'Archer': 2000000000 units per purchase; 999 is the most", false},
      {"gold past the most", [&] { return addunitrec(cl, "Archer", 100, 5, 30000000, 0, 0); },
       "addunitrec 'Archer': the gold price 30000000 is past 99999", false},
      {"random gold past the most", [&] { return addmercrec(cl, "Archer", 100, 5, 50, INT32_MAX, 0); },
       "the random gold 2147483647 is past 99999", false},
      {"iron past the most", [&] { return addcomrec(cl, "Captain", 100, 40, 10, 100000); },
       "the iron price 100000 is past 99999", false},
      {"chance past the most", [&] { return addunitrec(cl, "Archer", INT32_MAX, 5, 50, 0, 0); },
       "the chance 2147483647 is not from -1 to 999", false},
      {"chance below -1", [&] { return addcomrec(cl, "Captain", -2, 40, 10, 0); }, "the chance -2 is not from -1",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<recruitrec> before(recruittab[cl], recruittab[cl] + MAXRECRUITS);
    currec = 0;
    limitercount = 1;
    recediterror[0] = 0;
    EXPECT_EQ(c.line(), RECEDIT_REFUSED);
    EXPECT_NE(std::string(recediterror).find(c.reason), std::string::npos) << recediterror;
    EXPECT_EQ(memcmp(before.data(), recruittab[cl], sizeof recruittab[cl]), 0);
    EXPECT_EQ(currec, c.keepsrecord ? 0 : -1);
    EXPECT_EQ(limitercount, c.keepsrecord ? 1 : 0);
  }
}

struct refusal {
  std::string file;
  int32_t line;
  std::string text;
};
std::vector<refusal> refusals;

void collect(const char *file, int32_t line, const char *text) { refusals.push_back({file, line, text}); }

// A limiter that names no monster waits for every mod: one a later mod adds
// stays, the others leave their records with the file and line that gave them.
TEST_F(RecruitEdit, LimitersAreJudgedOnceEveryModHasRun) {
  refusals.clear();
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "+Nobody", "first.v5m", 4), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "$Cave Wyrmling", "first.v5m", 5), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "-Archer", "first.v5m", 6), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "=Nor Anybody", "first.v5m", 7), RECEDIT_DONE);
  ASSERT_EQ(addunitrec(5, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  const int32_t rec5 = currec;
  ASSERT_EQ(reclimiter(5, "+Cave Wyrmling", "second.v5m", 2), RECEDIT_DONE);
  // A mod read later adds the monster behind the last template.
  const int32_t end = monendrow("test");
  montab[end + 1] = montab[end];
  plaintemplate(end, "Cave Wyrmling");
  testing::internal::CaptureStderr();
  EXPECT_EQ(checkmodlimiters(collect), 2);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(refusals[0].file, "first.v5m");
  EXPECT_EQ(refusals[0].line, 4);
  EXPECT_EQ(refusals[0].text, "reclimiter '+Nobody': no monster called 'Nobody'");
  EXPECT_EQ(refusals[1].line, 7);
  EXPECT_EQ(limiters(recruittab[cl][0]), (std::vector<std::string>{"$Cave Wyrmling", "-Archer"}));
  EXPECT_EQ(limiters(recruittab[5][rec5]), std::vector<std::string>{"+Cave Wyrmling"});
  // Judged once: a second check finds nothing waiting.
  EXPECT_EQ(checkmodlimiters(collect), 0);
}

TEST_F(RecruitEdit, ALimiterReplacedOrClearedAwayIsNotJudged) {
  refusals.clear();
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "+Nobody", "m.v5m", 1), RECEDIT_DONE);
  // The list starts again; its first record now holds a good limiter.
  ASSERT_EQ(clearrec(cl), RECEDIT_DONE);
  ASSERT_EQ(addunitrec(cl, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "+Spearman", "m.v5m", 4), RECEDIT_DONE);
  ASSERT_EQ(addunitrec(cl, "Archer", 50, 10, 70, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "-Nobody", "m.v5m", 6), RECEDIT_DONE);
  // Resetting the mods takes what waits with the lists.
  resetmods();
  EXPECT_EQ(checkmodlimiters(collect), 0);
  EXPECT_TRUE(refusals.empty());
  EXPECT_EQ(currec, -1);
}

// Applying the enabled mods ends with the check, whose refusals go to the log.
TEST_F(RecruitEdit, ApplyingTheModsChecksTheLimiters) {
  ASSERT_EQ(addunitrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(cl, "+Nobody", "/mods/late.v5m", 12), RECEDIT_DONE);
  testing::internal::CaptureStderr();
  runenabledmods(2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("*** Error in mod '/mods/late.v5m' at line 12\n\nreclimiter '+Nobody': no monster called"),
            std::string::npos)
      << log;
  EXPECT_TRUE(limiters(recruittab[cl][0]).empty());
}

TEST_F(RecruitEdit, ResettingTheModsGivesBackTheCompiledListsByteForByte) {
  const std::vector<recruitrec> speclocs(speclocrecs, speclocrecs + MAXSPECLOCRECS);
  ASSERT_EQ(clearrec(1), RECEDIT_DONE);
  ASSERT_EQ(addunitrec(1, "Archer", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_EQ(reclimiter(1, "+Nobody", "m.v5m", 1), RECEDIT_DONE);
  ASSERT_EQ(addcomrec(21, "Captain", 20, 40, 10, 0), RECEDIT_DONE);
  ASSERT_EQ(recxcost(21, 12, 3), RECEDIT_DONE);
  ASSERT_EQ(templerec(21), RECEDIT_DONE);
  ASSERT_EQ(addmercrec(cl, "Spearman", 100, 5, 50, 0, 0), RECEDIT_DONE);
  ASSERT_NE(memcmp(compiledlists.data(), recruittab, sizeof recruittab), 0);
  resetmods();
  EXPECT_EQ(memcmp(compiledlists.data(), recruittab, sizeof recruittab), 0);
  EXPECT_EQ(memcmp(speclocs.data(), speclocrecs, sizeof speclocrecs), 0);
}

}  // namespace
