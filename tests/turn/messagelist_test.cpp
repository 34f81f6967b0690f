/*
 * Checks how stored messages become a list of entries to choose from, what a choice does, and how
 * a battle report is replayed or summed up in statistics. The tests store records with note or
 * fight a real battle through reportedbattle, then hand slot 0's records to buildmessagelist,
 * messagechoice, replaymessage or messagestats. An entry's id is a base for its action plus the
 * record number, which leads a choice back to its message. Selection, controllers and the report
 * switch are globals, so the fixture resets them after each test. Replays are judged by comparing
 * the world's saved bytes from before and after.
 */
#include "turn/messagelist.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "battle/fights.h"
#include "magic/enchant.h"
#include "monthworldfixture.h"
#include "net/records.h"
#include "runtime/dirs.h"
#include "runtime/rng.h"
#include "support/testdirs.h"
#include "turn/messages.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

// The saved form of every unit, commander and enchantment.
std::vector<uint8_t> worldbytes() {
  // These are the overloads of putunit and putcom that write a record, not the fixture's that
  // create one. Comparing the bytes catches a change in any saved field without naming the fields.
  recwriter w;
  for (int32_t u = 0; u <= unitlast; u++) putunit(u, w);
  for (int32_t c = 0; c <= comlast; c++) putcom(c, w);
  putactiveench(w);
  return w.data;
}

class MessageList : public monthworld {
 protected:
  void TearDown() override {
    selcnr = -1;
    selcomid = 0;
    ubr = 0;
    controller[1] = CTRL_NONE;
    playerclass[0] = playerclass[1] = -1;
    monthworld::TearDown();
  }
  // Slot 0 attacks slot 1's units on (x, y) with battle reports on; the
  // Battle Report message to slot 0, -1 none.
  static int32_t reportedbattle(int32_t x, int32_t y) {
    // Both sides keep a commander elsewhere, so nobody is out after the battle.
    playerclass[0] = playerclass[1] = 0;
    putcom(px(PLANE_VELTMARK, 1), 10, 0, MW_SOLDIER);
    putcom(px(PLANE_VELTMARK, 2), 10, 1, MW_SOLDIER);
    // The square is marked as contested by hand, with slot 0 attacking and slot 1 defending, since
    // no movement has brought the armies together.
    squnits[x][y] = -1;
    squares[x][y].attacker = 0;
    squares[x][y].defender = 1;
    controller[1] = CTRL_AI;
    ubr = 1;
    // A fixed seed gives the same fight on each run.
    seedrnd(31);
    doallfights();
    int32_t report = -1;
    // The loop runs on after a match, so the latest report wins if there are several.
    for (int32_t n = 0; n <= msglast; n++)
      if (messages[n].to == 0 && messages[n].type == MSG_BATTLE) report = n;
    return report;
  }
  // A message to slot 0 of a type about a square; its record.
  static int32_t note(int16_t type, int32_t x, int32_t y, int32_t extra = 0) {
    return msg(-1, 0, x, y, type, extra, "Title", "Text");
  }
  // Gives message n a small attachment in slot k.
  static void attach(int32_t n, int32_t k) {
    const std::string path = std::string(filepath_temp) + "/att.bin";
    writetestfile(path, "attached");
    // The contents are read into the record, so the file can go at once.
    file2attachment(n, k, path.c_str());
    remove(path.c_str());
  }
  // Turns the entries of record n into strings such as "<goto>@3000", in list order, so that a
  // whole row can be compared at once. A message without a row gives an empty list.
  static std::vector<std::string> labels(const msglist &l, int32_t n) {
    std::vector<std::string> out;
    for (const msgrow &r : l.rows)
      if (r.n == n)
        for (const msgentry &e : r.entries) out.push_back(std::string(e.label) + "@" + std::to_string(e.id));
    return out;
  }
};

// The record is stored, but spoils belong to the statistics of their battle and don't count as
// something to list.
TEST_F(MessageList, SpoilsAloneMakeNoList) {
  note(MSG_SPOILS, 2, 2, 7);
  EXPECT_FALSE(hasmessages(0));
  EXPECT_TRUE(buildmessagelist(0).rows.empty());
}

TEST_F(MessageList, EntriesByType) {
  testdirs dirs;
  const int32_t x = px(PLANE_VELTMARK, 3), y = 3;
  // Just the neighbouring square is known to slot 0; the cases reach it with a dx of 1 and stay on
  // the unseen one with 0.
  squares[x + 1][y].known[0] = 1;
  const struct {
    const char *what;
    int16_t type;
    int32_t dx, y;
    std::vector<int32_t> atts;
    std::vector<std::string> want;  // label@id less the record number
  } cases[] = {
      {"battle without a square", MSG_BATTLE, 0, -1, {0, 1, 2}, {"<view>@2000"}},
      {"battle with both statistics", MSG_BATTLE, 0, y, {0, 1, 2}, {"<view>@2000", "<stats>@5000", "<goto>@3000"}},
      {"battle missing the statistics after", MSG_BATTLE, 0, y, {0, 1}, {"<view>@2000", "<goto>@3000"}},
      {"observed battle missing the statistics before", MSG_OBSERVED, 0, y, {0, 2}, {"<view>@2000", "<goto>@3000"}},
      {"commander", MSG_COMMANDER, 0, y, {}, {"<goto>@4000"}},
      {"event", MSG_EVENT, 0, y, {}, {"<goto>@3000"}},
      {"event without a square", MSG_EVENT, 0, -1, {}, {}},
      {"known event on an unseen square", MSG_KNOWNEVENT, 0, y, {}, {}},
      {"known event on a seen square", MSG_KNOWNEVENT, 1, y, {}, {"<goto>@3000"}},
      {"game end outside a network client", MSG_GAMEEND, 0, -1, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    deletemsgs(-1);
    const int32_t n = note(c.type, c.y < 0 ? -1 : x + c.dx, c.y);
    for (const int32_t k : c.atts) attach(n, k);
    std::vector<std::string> want;
    for (const std::string &w : c.want) {
      const size_t at = w.find('@');
      // The id is the base plus the record number: for record 3, "<goto>@3000" would become
      // "<goto>@3003".
      want.push_back(w.substr(0, at + 1) + std::to_string(std::stoi(w.substr(at + 1)) + n));
    }
    const msglist l = buildmessagelist(0);
    EXPECT_EQ(labels(l, n), want);
    if (c.type == MSG_BATTLE && c.y < 0) {
      EXPECT_STREQ(l.rows[0].entries[0].hover, "");
    }
  }
}

TEST_F(MessageList, GotoSelectsTheLeaderOfAFollowerCommander) {
  const int32_t x = px(PLANE_VELTMARK, 4), y = 4;
  const int32_t lead = putcom(x, y, 0, MW_SOLDIER);
  const int32_t follower = putcom(x, y, 0, MW_SOLDIER);
  // The follower's unit is put under lead, so choosing the follower's message has to select lead
  // instead.
  setunitfol(comtab[follower].unr, lead);
  const int32_t n = note(MSG_COMMANDER, x, y, follower);
  EXPECT_EQ(messagechoice(0, MSGID_GOTOCOM + n), 1);
  EXPECT_EQ(selcnr, lead);
  EXPECT_EQ(selcomid, comtab[lead].comid);
  EXPECT_EQ(squares[x][y].flash, 1.0f);
  // Someone else's commander is not selected.
  selcnr = -1;
  const int32_t other = putcom(x, y, 1, MW_SOLDIER);
  // The choice still answers 1, as for one's own commander; what differs is that the selection
  // stays empty.
  EXPECT_EQ(messagechoice(0, MSGID_GOTOCOM + note(MSG_COMMANDER, x, y, other)), 1);
  EXPECT_EQ(selcnr, -1);
}

TEST_F(MessageList, AReplayLeavesEverythingAsItWasButTheGenerator) {
  testdirs dirs;
  const int32_t x = px(PLANE_VELTMARK, 6), y = 6;
  for (int32_t k = 0; k < 3; k++) {
    putunit(x, y, 0, MW_SOLDIER);
    putunit(x, y, 1, MW_SOLDIER);
  }
  // Gives worldbytes an enchantment to cover, so that losing it in a replay would show.
  putench(2, 0, px(PLANE_VELTMARK, 1), 1);
  const int32_t report = reportedbattle(x, y);
  ASSERT_GE(report, 0);
  ASSERT_GT(messages[report].attlen[ATT_REPLAY], 0);

  const int32_t units = unitlast, coms = comlast, enchants = enchlast;
  const std::vector<uint8_t> world = worldbytes();
  const int32_t msgs = msglast;
  const msglist before = buildmessagelist(0);
  // The replay reseeds the game generator with the battle's seed and leaves
  // it where the fight left it, whatever it was before.
  seedrnd(77);
  const randstate gen = rndstate();
  EXPECT_EQ(replaymessage(report), 1);
  const randstate after = rndstate();
  // One differing part of the state is enough to show that the generator moved.
  EXPECT_FALSE(after.pos == gen.pos && after.rot == gen.rot && after.xr == gen.xr);
  // Another starting seed than 77, yet the same end state is expected: the result hangs on the
  // battle's stored seed alone.
  seedrnd(78);
  EXPECT_EQ(messagechoice(0, MSGID_VIEW + report), 0);  // watched again, back to the list
  const randstate again = rndstate();
  EXPECT_EQ(again.pos, after.pos);
  EXPECT_EQ(again.rot, after.rot);
  EXPECT_EQ(again.xr, after.xr);
  EXPECT_EQ(unitlast, units);
  EXPECT_EQ(comlast, coms);
  EXPECT_EQ(enchlast, enchants);
  EXPECT_TRUE(worldbytes() == world);
  EXPECT_EQ(msglast, msgs);
  EXPECT_EQ(buildmessagelist(0).rows.size(), before.rows.size());

  // A damaged attachment is refused and nothing changes, the generator
  // neither.
  message &m = messages[report];
  // Flipping all bits of the first byte is sure to change it, whatever it held.
  static_cast<uint8_t *>(m.att[ATT_REPLAY])[0] ^= 0xff;
  // The same seed as when gen was taken, so the states can be compared again.
  seedrnd(77);
  EXPECT_EQ(replaymessage(report), -1);
  EXPECT_TRUE(worldbytes() == world);
  EXPECT_EQ(rndstate().pos, gen.pos);
  EXPECT_EQ(rndstate().xr, gen.xr);
}

// A report whose file cannot be written (a full disc) is not shown, and the
// game goes on with the world as it was.
TEST_F(MessageList, AReplayThatCannotBeWrittenIsNotShown) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  testdirs dirs;
  const int32_t x = px(PLANE_VELTMARK, 6), y = 6;
  putunit(x, y, 0, MW_SOLDIER);
  putunit(x, y, 1, MW_SOLDIER);
  const int32_t report = reportedbattle(x, y);
  ASSERT_GE(report, 0);
  const std::string file = std::string(filepath_temp) + "/tmp_shom.vcr";
  // Writes to /dev/full fail as on a full disc. The link sits under the name that replaymessage
  // uses for its file, so its output ends there.
  ASSERT_EQ(symlink("/dev/full", file.c_str()), 0);
  const std::vector<uint8_t> world = worldbytes();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // 0 means not shown, apart from 1 for a replay that ran and -1 for an attachment that was
  // refused.
  EXPECT_EQ(replaymessage(report), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***** Warning: the report's file '" + file + "' could not be written\n");
  EXPECT_TRUE(worldbytes() == world);
  // is_symlink looks at the link itself and not at its target, so this proves that the temporary
  // file was removed.
  EXPECT_FALSE(std::filesystem::is_symlink(file));
}

TEST_F(MessageList, StatisticsRowsTotalsAndSpoils) {
  testdirs dirs;
  const int32_t x = px(PLANE_VELTMARK, 6), y = 6;
  for (int32_t k = 0; k < 3; k++) {
    putunit(x, y, 0, MW_SOLDIER);
    putunit(x, y, 1, MW_SOLDIER);
  }
  const int32_t report = reportedbattle(x, y);
  ASSERT_GE(report, 0);
  msg(-1, 0, x, y, MSG_SPOILS, messages[report].extra, "Spoils", "A sword");
  // Spoils belong to a battle by their extra number. This one is off by one and must not be
  // counted, which leaves 1.
  msg(-1, 0, x, y, MSG_SPOILS, messages[report].extra + 1, "Spoils", "Another battle's");
  battlestats s;
  ASSERT_TRUE(messagestats(0, report, s));
  EXPECT_EQ(s.spoils, 1);
  for (int32_t side = 0; side < 2; side++) {
    SCOPED_TRACE(side);
    // One row for the soldiers and one for the total. The size is asserted first because both rows
    // are indexed below.
    ASSERT_EQ(s.side[side].size(), 2u);
    const statrow &row = s.side[side][0];
    EXPECT_EQ(row.mnr, MW_SOLDIER);
    EXPECT_EQ(row.before, 3);
    const statrow &total = s.side[side][1];
    // An mnr of -1 marks the total row; with a single kind of unit its sums must equal the row
    // above.
    EXPECT_EQ(total.mnr, -1);
    EXPECT_EQ(total.before, row.before);
    EXPECT_EQ(total.kills, row.kills);
    EXPECT_EQ(total.losses, row.losses);
  }
  // Somebody fell.
  EXPECT_GT(s.side[0][1].losses + s.side[1][1].losses, 0);
}

}  // namespace
