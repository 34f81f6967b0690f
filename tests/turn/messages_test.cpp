// The message store: who receives a message, what a record keeps, a full
// table, reuse of freed records, and the attachments it owns.
#include "turn/messages.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/mem.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "world/squares.h"

namespace {

// The message table is global, so it is emptied both before and after each test; that also frees
// the attachments the records own.
class Messages : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    deletemsgs(-1);
    // Readers: the humans 0, 2 and 4 and slot 5 on its last turn; slot 1 is
    // a computer player and slot 6 this program's network seat.
    controller[0] = controller[2] = controller[4] = CTRL_HUMAN;
    controller[1] = CTRL_AI;
    controller[5] = CTRL_LASTTURN;
    controller[6] = CTRL_NETSELF;
    debuglevel = 0;
  }
  void TearDown() override {
    deletemsgs(-1);
    debuglevel = 0;
    unitworld::TearDown();
  }
};

// The recipients of the records in use, in table order.
std::vector<int32_t> recipients() {
  std::vector<int32_t> out;
  for (int32_t n = 0; n <= msglast; n++)
    if (messages[n].to >= 0) out.push_back(messages[n].to);
  return out;
}

TEST_F(Messages, RecipientsOfEachCode) {
  const struct {
    const char *what;
    int32_t from, to;
    bool ally24;  // slots 2 and 4 on one team
    int32_t result;
    std::vector<int32_t> readers;
    int32_t storedfrom;
  } cases[] = {
      {"every slot keeps the sender", 3, MSGTO_ALL, false, -1, {0, 2, 4, 5}, 3},
      {"not allied to nobody", -1, MSGTO_NOTALLIED, false, -1, {0, 2, 4, 5}, -1},
      {"not allied to slot 2 without allies", 2, MSGTO_NOTALLIED, false, -1, {0, 4, 5}, -1},
      {"not allied to slot 2 with an ally", 2, MSGTO_NOTALLIED, true, -1, {0, 5}, -1},
      {"all but the sender", 2, MSGTO_ALLBUTSENDER, true, -1, {0, 4, 5}, -1},
      {"a human", 7, 4, false, 0, {4}, 7},
      {"a human on his last turn", 7, 5, false, 0, {5}, 7},
      {"a computer player", 7, 1, false, -1, {}, 0},
      {"a network seat", 7, 6, false, -1, {}, 0},
      {"no slot", 7, 32, false, -1, {}, 0},
      {"an unknown code", 7, -5, false, -1, {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    deletemsgs(-1);
    // The world isn't rebuilt between cases, so the two slots are given separate teams again;
    // otherwise an alliance made in one case would last into the next.
    playertab[2].team = 102;
    playertab[4].team = 104;
    if (c.ally24) ally(2, 4);
    // The text is a format: "%d ogres" with 3 must be stored as "3 ogres" in each reader's record.
    EXPECT_EQ(msg(c.from, c.to, 3, 4, MSG_EVENT, 17, "Test Title", "%d ogres", 3), c.result);
    EXPECT_EQ(recipients(), c.readers);
    for (int32_t n = 0; n <= msglast; n++) {
      const message &m = messages[n];
      EXPECT_EQ(m.from, c.storedfrom);
      EXPECT_EQ(m.type, MSG_EVENT);
      EXPECT_EQ(m.x, 3);
      EXPECT_EQ(m.y, 4);
      EXPECT_EQ(m.extra, 17);
      EXPECT_STREQ(m.title, "Test Title");
      EXPECT_STREQ(m.text, "3 ogres");
      for (int32_t k = 0; k < MSGATTACHMENTS; k++) {
        EXPECT_EQ(m.att[k], nullptr);
        EXPECT_EQ(m.attlen[k], 0);
      }
    }
  }
}

TEST_F(Messages, AFullTableLosesTheMessage) {
  // Each message must get the next number, which shows that the table fills without gaps. The
  // assert stops at the first one that doesn't.
  for (int32_t n = 0; n < MAXMSGS; n++) ASSERT_EQ(msg(-1, 0, -1, -1, MSG_NOTICE, 0, "t", "message %d", n), n);
  EXPECT_EQ(msglast, MAXMSGS - 1);
  EXPECT_EQ(msg(-1, 2, -1, -1, MSG_NOTICE, 0, "t", "one too many"), -1);
  EXPECT_EQ(msglast, MAXMSGS - 1);
  // The last record still holds its own text, so the message too many hasn't overwritten it.
  EXPECT_STREQ(messages[MAXMSGS - 1].text, "message 999");
}

TEST_F(Messages, FreedRecordsAreReusedLowestFirst) {
  // Slot 0 gets records 0 to 2 and 6 to 8, slot 2 gets 3 to 5. Deleting slot 2's leaves a gap in
  // the middle, so msglast stays at 8 and the next message takes record 3.
  for (int32_t to : {0, 0, 0, 2, 2, 2, 0, 0, 0}) msg(-1, to, -1, -1, MSG_NOTICE, 0, "t", "x");
  ASSERT_EQ(msglast, 8);
  deletemsgs(2);
  EXPECT_EQ(msglast, 8);
  EXPECT_EQ(msg(-1, 4, -1, -1, MSG_NOTICE, 0, "t", "y"), 3);
  // Deleting the last records brings msglast down to the highest in use.
  deletemsgs(0);
  // Records 0 to 2 and 6 to 8 are now free as well, which leaves record 3 as the highest in use.
  // It keeps its number: records don't move when others are deleted.
  EXPECT_EQ(msglast, 3);
  EXPECT_EQ(recipients(), std::vector<int32_t>{4});
  deletemsgs(-1);
  EXPECT_EQ(msglast, -1);
  deletemsgs(-1);  // an empty table stays empty
  EXPECT_EQ(msglast, -1);
  EXPECT_EQ(msg(-1, 0, -1, -1, MSG_NOTICE, 0, "t", "z"), 0);
}

TEST_F(Messages, TitlesAndTextsAreCut) {
  // Both strings are longer than their fields, which keep one byte less than their size for the
  // closing zero.
  const std::string title(150, 't'), text(3000, 'x');
  const int32_t n = msg(-1, 0, -1, -1, MSG_NOTICE, 0, title.c_str(), "%s", text.c_str());
  ASSERT_GE(n, 0);
  EXPECT_EQ(std::string(messages[n].title), title.substr(0, MSGTITLE_SIZE - 1));
  EXPECT_EQ(std::string(messages[n].text), text.substr(0, MSGTEXT_SIZE - 1));
  // t2m answers the length of the whole text; a negative record is answered back.
  EXPECT_EQ(t2m(n, text.c_str()), 3000);
  EXPECT_EQ(strlen(messages[n].text), static_cast<size_t>(MSGTEXT_SIZE - 1));
  EXPECT_EQ(t2m(-5, "nothing"), -5);
}

TEST_F(Messages, AreaMessagesReachOnlyThoseWhoKnowTheSquare) {
  // Known values of 1 and 2 both let a reader through, 0 doesn't. Slot 4 is human too, but nothing
  // marks the square as known to him, so he is missing from the expected list.
  squares[3][4].known[0] = 1;
  squares[3][4].known[2] = 0;
  squares[3][4].known[5] = 2;
  squares[3][4].known[1] = 2;  // a computer player reads nothing
  areamsg(MSGTO_ALL, 3, 4, "%s rises", "Evil");
  EXPECT_EQ(recipients(), (std::vector<int32_t>{0, 5}));
  const message &m = messages[0];
  EXPECT_STREQ(m.title, "Evil Times");
  EXPECT_STREQ(m.text, "Evil rises");
  EXPECT_EQ(m.type, MSG_EVENT);
  EXPECT_EQ(m.from, -1);
  EXPECT_EQ(m.extra, 0);
  EXPECT_EQ(m.x, 3);
  EXPECT_EQ(m.y, 4);
  deletemsgs(-1);
  // Slot 2 is addressed directly and still gets nothing, because the square is unknown to him. The
  // next two calls use the first column beyond either edge of the map, -1 and worldw, which must
  // be turned away before the square is looked up.
  areamsg(2, 3, 4, "unseen");
  areamsg(0, -1, 4, "off the map");
  areamsg(0, worldw, 4, "off the map");
  EXPECT_EQ(msglast, -1);
  areamsg(0, 3, 4, "seen");
  EXPECT_EQ(recipients(), std::vector<int32_t>{0});
}

TEST_F(Messages, WorldNewsIsLoggedAndReachesEveryReader) {
  // The log lines are expected with debuglevel at 1. It goes back to 0 before the checks, so the
  // rest of the test runs quietly.
  debuglevel = 1;
  testing::internal::CaptureStdout();
  worldnews("The sky darkens.");
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  // Two lines are expected, one from worldnews itself and one from msg, which shows that the news
  // goes out through the common message path.
  EXPECT_NE(out.find("worldnews: The sky darkens.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("msg to -2: 'The sky darkens.'\n"), std::string::npos) << out;
  EXPECT_EQ(recipients(), (std::vector<int32_t>{0, 2, 4, 5}));
  for (int32_t n = 0; n <= msglast; n++) {
    EXPECT_STREQ(messages[n].title, "World News");
    EXPECT_EQ(messages[n].type, MSG_NOTICE);
    EXPECT_EQ(messages[n].from, -1);
    EXPECT_EQ(messages[n].x, -1);
  }
}

TEST_F(Messages, AttachmentsAreOwnedAndReleased) {
  testdirs dirs;
  const std::string replay = dirs.root + "/replay", stats = dirs.root + "/stats";
  writetestfile(replay, "replay bytes");
  writetestfile(stats, "0123456789");
  // memused counts the bytes allocated throughout the program, so the test looks at the difference
  // from this point and not at the total.
  const int64_t before = memused.load();
  const int32_t a = msg(-1, 0, -1, -1, MSG_BATTLE, 7, "Battle", "report");
  const int32_t b = msg(-1, 2, -1, -1, MSG_BATTLE, 7, "Battle", "report");
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  file2attachment(a, ATT_REPLAY, replay.c_str());
  file2attachment(a, ATT_STATSAFTER, stats.c_str());
  file2attachment(b, ATT_STATSBEFORE, stats.c_str());
  EXPECT_EQ(messages[a].attlen[ATT_REPLAY], 12);
  EXPECT_EQ(memcmp(messages[a].att[ATT_REPLAY], "replay bytes", 12), 0);
  EXPECT_EQ(messages[a].attlen[ATT_STATSAFTER], 10);
  EXPECT_EQ(messages[a].att[ATT_STATSBEFORE], nullptr);
  // A new file replaces the old block; a missing file or a record above
  // msglast changes nothing.
  file2attachment(a, ATT_REPLAY, stats.c_str());
  EXPECT_EQ(messages[a].attlen[ATT_REPLAY], 10);
  file2attachment(a, ATT_REPLAY, (dirs.root + "/missing").c_str());
  EXPECT_EQ(messages[a].attlen[ATT_REPLAY], 10);
  // Record 5 lies above msglast, which is 1 here, so no message owns it and a block hung there
  // would have no owner to free it.
  file2attachment(5, ATT_REPLAY, replay.c_str());
  EXPECT_EQ(messages[5].att[ATT_REPLAY], nullptr);
  // Three blocks of 10 bytes remain: the replaced replay and the statistics of a, and the
  // statistics of b. Had the old replay of 12 bytes not been freed, the difference would be 42.
  EXPECT_EQ(memused.load(), before + 30);
  // A player's deletion releases his blocks only; everybody's the rest.
  deletemsgs(0);
  EXPECT_EQ(messages[a].att[ATT_REPLAY], nullptr);
  EXPECT_EQ(messages[a].attlen[ATT_STATSAFTER], 0);
  EXPECT_EQ(messages[b].attlen[ATT_STATSBEFORE], 10);
  // The two blocks of a are gone, 20 bytes, and the 10 of b are left.
  EXPECT_EQ(memused.load(), before + 10);
  // A record taken again starts without attachments.
  EXPECT_EQ(msg(-1, 4, -1, -1, MSG_NOTICE, 0, "t", "x"), a);
  EXPECT_EQ(messages[a].att[ATT_REPLAY], nullptr);
  deletemsgs(-1);
  // Back at the starting count, so each block has been freed exactly once.
  EXPECT_EQ(memused.load(), before);
}

}  // namespace
