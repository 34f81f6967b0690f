// One-off world events over the network: what a client sends when a seal
// breaks, a crusade or an inquisition starts, and how the server refuses a
// report that its sender's seat could not have made.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "movement/wanderers.h"
#include "net/netsync.h"
#include "net/packets.h"
#include "net/serveractions.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

// Exercises both ends of the report of a one-off world event. The sending side is checked by
// hooking outgoing packets into a shared list, and the receiving side by handing hand-built
// packets to serverspecialaction and comparing its result code with what became of sealsbroken,
// crusadetarget and the unit table. The fixture closes all player slots, opens two human seats
// with a connection each and gives the first an arch bishop. Since these tables are global, the
// fixture saves the seat data before a test and puts it back afterwards.
struct sentpacket {
  int32_t connection;
  std::vector<uint8_t> bytes;
};
// Holds packets in the order they went out. A test that loops over cases must clear it for each
// case, or the counts add up.
std::vector<sentpacket> sent;

// Takes a copy of the bytes, so later comparisons do not depend on how long the sender keeps its
// buffer.
void capture(int32_t connection, const uint8_t *bytes, int32_t length) {
  sent.push_back({connection, std::vector<uint8_t>(bytes, bytes + length)});
}

// The bytes of a special action: kind, 16-bit player and code, 32-bit value.
std::vector<uint8_t> action(int32_t player, int32_t code, int32_t value, uint8_t kind = PKT_SPECIALACTION) {
  // Low byte first. The casts to unsigned let a negative player wrap, so -1 becomes ff ff, and
  // only the low 16 bits of player and code are kept.
  std::vector<uint8_t> b{kind};
  for (int k = 0; k < 2; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(player) >> (8 * k)));
  for (int k = 0; k < 2; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * k)));
  for (int k = 0; k < 4; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k)));
  return b;
}

constexpr int32_t SEAT = 2, OTHER = 3;           // two human seats
constexpr int32_t SEATCONN = 7, OTHERCONN = 8;   // and their connections

class SpecialAction : public unitworld {
 protected:
  // Filled by SetUp and written back by TearDown, so that later tests in the same process find the
  // seats as they were.
  std::array<int16_t, MAXPLAYERS> savedcontroller{}, savedhomex{}, savedhomey{};
  std::array<int32_t, MAXPLAYERS> savedconn{};
  void SetUp() override {
    unitworld::SetUp();
    for (int32_t k = 0; k < MAXPLAYERS; k++) {
      savedcontroller[k] = controller[k];
      savedconn[k] = playertab[k].connbr;
      controller[k] = CTRL_NONE;
      // A closed slot holds -1, the very number one refusal case sends from for player 0. Equal
      // numbers alone must therefore not be enough to be believed.
      playertab[k].connbr = -1;
    }
    savedhomex = homex;
    savedhomey = homey;
    controller[SEAT] = controller[OTHER] = CTRL_HUMAN;
    playertab[SEAT].connbr = SEATCONN;
    playertab[OTHER].connbr = OTHERCONN;
    sealsbroken = 0;
    crusadetarget = -1;
    ordain("Arch Bishop");
    sent.clear();
    // Installed last, so nothing the setup does can land in the list.
    packethook = capture;
  }
  void TearDown() override {
    packethook = nullptr;
    // The tests switch these modes on themselves and SetUp does not reset them, so a mode left on
    // here would carry over into the next test.
    clientmode = servermode = 0;
    for (int32_t k = 0; k < MAXPLAYERS; k++) {
      controller[k] = savedcontroller[k];
      playertab[k].connbr = savedconn[k];
    }
    homex = savedhomex;
    homey = savedhomey;
    sealsbroken = 0;
    crusadetarget = -1;
    unitworld::TearDown();
  }
  // A commander of the seat who can perform the ceremonies of his priest level.
  int32_t priest = -1;
  // Keeps the unit number, not the commander index, so a test can kill the priest through unittab.
  // A second call only overwrites that number; the earlier priest stays until his hp is set to 0.
  void ordain(const char *rank) {
    const int32_t c = putcom(2, 2, SEAT, tmpl(rank));
    priest = comtab[c].unr;
  }
  static int32_t receive(int32_t connection, const std::vector<uint8_t> &b) {
    return serverspecialaction(connection, b.data(), static_cast<int32_t>(b.size()));
  }
};

TEST_F(SpecialAction, AClientSendsPlayerCodeAndValueLittleEndian) {
  // The sender passes on what it is given, even player -1; refusing is left to the server. The
  // value 300 is 0x12c and goes out as 2c 1 0 0.
  const struct {
    int32_t player, code, value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {SEAT, SPA_PRIESTSEAL, 5, {45, 2, 0, 3, 0, 5, 0, 0, 0}},
      {31, SPA_CRUSADE, 300, {45, 31, 0, 4, 0, 0x2c, 1, 0, 0}},
      {0, SPA_INQUISITION, 0, {45, 0, 0, 5, 0, 0, 0, 0, 0}},
      {-1, SPA_ITEMSEAL, 0x01020304, {45, 0xff, 0xff, 6, 0, 4, 3, 2, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.player);
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(mode == 0 ? "one machine" : mode == 1 ? "client" : "server");
      sent.clear();
      clientmode = mode == 1;
      servermode = mode == 2;
      sendspecialaction(c.player, c.code, c.value);
      // Only a client reports. On one machine or on the server itself the same call must send
      // nothing.
      if (mode != 1) {
        EXPECT_TRUE(sent.empty());
        continue;
      }
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].connection, CONN_SERVER);
      EXPECT_EQ(sent[0].bytes, c.bytes);
      EXPECT_EQ(static_cast<int32_t>(sent[0].bytes.size()), SPECIALACTION_SIZE);
    }
  }
}

TEST_F(SpecialAction, TheServerRefusesWhatTheSenderCouldNotHaveDone) {
  // These two leaders belong to the other seat, yet they must stop this seat's crusade and
  // inquisition.
  putunit(20, 20, OTHER, tmpl("Grand Master"));
  putunit(21, 20, OTHER, tmpl("High Inquisitor"));
  // Taken after the two leaders are placed, so an army raised in spite of a refusal would show as
  // a higher unitlast.
  const int32_t units = unitlast;
  std::vector<uint8_t> shortpacket = action(SEAT, SPA_PRIESTSEAL, 0);
  shortpacket.pop_back();
  const struct {
    const char *what;
    int32_t connection;
    std::vector<uint8_t> bytes;
    int32_t result;
  } cases[] = {
      {"a byte short", SEATCONN, shortpacket, SPA_BADPACKET},
      {"only the kind", SEATCONN, {PKT_SPECIALACTION}, SPA_BADPACKET},
      {"another kind", SEATCONN, action(SEAT, SPA_PRIESTSEAL, 0, PKT_KILLUNIT), SPA_BADPACKET},
      {"another seat's player", SEATCONN, action(OTHER, SPA_PRIESTSEAL, 0), SPA_BADPLAYER},
      {"a negative player", SEATCONN, action(-1, SPA_PRIESTSEAL, 0), SPA_BADPLAYER},
      {"a player past the slots", SEATCONN, action(MAXPLAYERS, SPA_PRIESTSEAL, 0), SPA_BADPLAYER},
      {"a seat no connection serves", -1, action(0, SPA_PRIESTSEAL, 0), SPA_BADPLAYER},
      {"the server's own connection number", CONN_SERVER, action(SEAT, SPA_PRIESTSEAL, 0), SPA_BADPLAYER},
      {"a crusade against oneself", SEATCONN, action(SEAT, SPA_CRUSADE, SEAT), SPA_REFUSED},
      {"a crusade against nobody", SEATCONN, action(SEAT, SPA_CRUSADE, -1), SPA_REFUSED},
      {"a crusade past the slots", SEATCONN, action(SEAT, SPA_CRUSADE, MAXPLAYERS), SPA_REFUSED},
      {"a crusade while a grand master lives", SEATCONN, action(SEAT, SPA_CRUSADE, OTHER), SPA_REFUSED},
      {"an inquisition while one is abroad", SEATCONN, action(SEAT, SPA_INQUISITION, 0), SPA_REFUSED},
  };
  servermode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(receive(c.connection, c.bytes), c.result);
    EXPECT_EQ(sealsbroken, 0);
    EXPECT_EQ(crusadetarget, -1);
    EXPECT_EQ(unitlast, units);
  }
  // The length is right here, so only the null pointer can be the reason for the refusal.
  EXPECT_EQ(serverspecialaction(SEATCONN, nullptr, SPECIALACTION_SIZE), SPA_BADPACKET);
  // A seat that is no longer a human's keeps its connection number.
  for (const int16_t control : {CTRL_AI, CTRL_NONE, CTRL_DEAD}) {
    SCOPED_TRACE(control);
    controller[SEAT] = control;
    EXPECT_EQ(receive(SEATCONN, action(SEAT, SPA_PRIESTSEAL, 0)), SPA_BADPLAYER);
    EXPECT_EQ(sealsbroken, 0);
  }
  // The list is not cleared between the cases, so this one check covers them all: no refusal is
  // answered with a packet.
  EXPECT_TRUE(sent.empty());
}

// A ceremony is believed only of a seat that has a priest of its level among
// its commanders; an item breaks a seal whoever holds it.
TEST_F(SpecialAction, ACeremonyNeedsAPriestOfItsLevel) {
  const struct {
    const char *what;
    const char *rank;  // the seat's priest, none when null
    int32_t code, result;
  } cases[] = {
      {"a seal without a priest", nullptr, SPA_PRIESTSEAL, SPA_REFUSED},
      {"a crusade without a priest", nullptr, SPA_CRUSADE, SPA_REFUSED},
      {"an inquisition without a priest", nullptr, SPA_INQUISITION, SPA_REFUSED},
      {"an item's seal without a priest", nullptr, SPA_ITEMSEAL, SPA_APPLIED},
      {"a seal by a bishop", "Bishop", SPA_PRIESTSEAL, SPA_APPLIED},
      {"a crusade by a bishop", "Bishop", SPA_CRUSADE, SPA_REFUSED},
      {"an inquisition by a bishop", "Bishop", SPA_INQUISITION, SPA_REFUSED},
      {"a crusade by an arch bishop", "Arch Bishop", SPA_CRUSADE, SPA_APPLIED},
  };
  servermode = 1;
  homex[SEAT] = 5;
  homey[SEAT] = 5;
  squares[5][5].owner = SEAT;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // This also retires the priest of the case before, since ordain stores the newest one.
    // Otherwise an earlier priest could vouch for a later case.
    unittab[priest].hp = 0;  // the fixture's arch bishop is gone
    if (c.rank) ordain(c.rank);
    sealsbroken = 0;
    crusadetarget = -1;
    testing::internal::CaptureStderr();
    // The value is 3 for every code: a valid target for a crusade, while an accepted seal must
    // still raise the count by just one.
    EXPECT_EQ(receive(SEATCONN, action(SEAT, c.code, OTHER)), c.result);
    testing::internal::GetCapturedStderr();
    const bool applied = c.result == SPA_APPLIED;
    // A bishop's seal expects 1 here, his refused crusade 0.
    EXPECT_EQ(sealsbroken, applied && (c.code == SPA_PRIESTSEAL || c.code == SPA_ITEMSEAL) ? 1 : 0);
    EXPECT_EQ(crusadetarget, applied && c.code == SPA_CRUSADE ? OTHER : -1);
  }
}

TEST_F(SpecialAction, ABrokenSealCountsOnTheServerUpToTheLast) {
  // With seven seals broken the count stays at 7, and the report is ignored rather than refused,
  // just like an unknown code.
  const struct {
    const char *what;
    int32_t code, value, before, after, result;
  } cases[] = {
      {"a priest's first seal", SPA_PRIESTSEAL, 1, 0, 1, SPA_APPLIED},
      {"an item's seal", SPA_ITEMSEAL, 4, 3, 4, SPA_APPLIED},
      {"the client's count is not taken", SPA_ITEMSEAL, 7, 2, 3, SPA_APPLIED},
      {"the seventh", SPA_PRIESTSEAL, 7, 6, 7, SPA_APPLIED},
      {"none left to break", SPA_PRIESTSEAL, 8, 7, 7, SPA_IGNORED},
      {"code 1 does nothing", 1, 0, 2, 2, SPA_IGNORED},
      {"code 2 does nothing", 2, 0, 2, 2, SPA_IGNORED},
      {"an unknown code does nothing", 99, 0, 2, 2, SPA_IGNORED},
  };
  servermode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Set directly for each case, so no case builds on the one before.
    sealsbroken = c.before;
    EXPECT_EQ(receive(SEATCONN, action(SEAT, c.code, c.value)), c.result);
    EXPECT_EQ(sealsbroken, c.after);
  }
}

TEST_F(SpecialAction, ACrusadeOrInquisitionIsRaisedAndSentToEveryHuman) {
  const struct {
    const char *what;
    std::vector<uint8_t> bytes;
    const char *leader;
    int32_t target;
  } cases[] = {
      {"a crusade", action(SEAT, SPA_CRUSADE, OTHER), "Grand Master", OTHER},
      {"an inquisition", action(SEAT, SPA_INQUISITION, 0), "High Inquisitor", -1},
  };
  servermode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The base setup runs again for each case, and priest, seats and home are then given anew, so
    // the inquisition does not start from what the crusade left.
    unitworld::SetUp();
    ordain("Arch Bishop");
    controller[SEAT] = controller[OTHER] = CTRL_HUMAN;
    playertab[SEAT].connbr = SEATCONN;
    playertab[OTHER].connbr = OTHERCONN;
    crusadetarget = -1;
    homex[SEAT] = 5;
    homey[SEAT] = 5;
    squares[5][5].owner = SEAT;
    sent.clear();
    EXPECT_EQ(receive(SEATCONN, c.bytes), SPA_APPLIED);
    EXPECT_EQ(countnamedunits(5, 5, c.leader), 1);
    // An inquisition has no target and must leave this at -1.
    EXPECT_EQ(crusadetarget, c.target);
    // The new army goes to both human connections as the seat's units.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].connection, SEATCONN);
    EXPECT_EQ(sent[1].connection, OTHERCONN);
    // The kind and the 16-bit player are read next, which takes three bytes.
    ASSERT_GE(sent[0].bytes.size(), 3u);
    EXPECT_EQ(sent[0].bytes[0], PKT_UNITS);
    EXPECT_EQ(sent[0].bytes[1] | sent[0].bytes[2] << 8, SEAT);
    EXPECT_EQ(sent[1].bytes, sent[0].bytes);
  }
}

}  // namespace
