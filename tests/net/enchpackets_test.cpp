// Enchantments over the network: a client's requests to create and remove
// enchantments, byte by byte, and the server's checked reading of a create
// request, which no hostile packet gets past.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/fxsquares.h"
#include "magic/rituals.h"
#include "net/enchpackets.h"
#include "net/packets.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "support/ritualfixture.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"

namespace {

struct sentpacket {
  int32_t connection;
  std::vector<uint8_t> bytes;
};
// capture is a free function with no fixture to write to, so the packets are collected here. SetUp
// empties the list, and tests that count packets per case empty it again.
std::vector<sentpacket> sent;

void capture(int32_t connection, const uint8_t *bytes, int32_t length) {
  // The bytes are copied because the sender's buffer is only lent for the call.
  sent.push_back({connection, std::vector<uint8_t>(bytes, bytes + length)});
}

// A kind byte and little-endian 32-bit fields.
std::vector<uint8_t> packet(uint8_t kind, std::initializer_list<int32_t> fields) {
  // A removal request of four fields comes to 1 + 4 * 4 = 17 bytes and a creation request of nine
  // to 37. Negative fields go through uint32_t before the shift, so -2 is stored as fe ff ff ff.
  std::vector<uint8_t> b{kind};
  for (int32_t f : fields)
    for (int k = 0; k < 4; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(f) >> (8 * k)));
  return b;
}

constexpr int32_t P = 4, MAGE = 20, RIT = 3, LAST = 9;
constexpr int32_t CONN = 6;  // the connection that holds seat P

class EnchantmentRequests : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // The rituals are blanked up to LAST before the one real ritual is written, since blanking
    // afterwards would wipe it. LAST is also the bound that the server's refusals print.
    blankrituals(LAST);
    makeritual(RIT, "Wall", 504, 1);
    plaintemplate(MAGE, "Test Mage");
    caster = putunit(4, 4, P, MAGE);
    // The seat's controller and connection are global state, so they are saved here and put back
    // in TearDown.
    savedcontroller = controller[P];
    savedconn = playertab[P].connbr;
    // The server accepts a caster only if its owner's seat is human and held by the sending
    // connection; these two lines make P such a seat for CONN.
    controller[P] = CTRL_HUMAN;
    playertab[P].connbr = CONN;
    sent.clear();
    packethook = capture;
  }
  void TearDown() override {
    controller[P] = savedcontroller;
    playertab[P].connbr = savedconn;
    // gtest runs TearDown even after a failed ASSERT, so the hook, client mode and log level are
    // reset here and not at the end of each test.
    packethook = nullptr;
    clientmode = 0;
    debuglevel = 0;
    unitworld::TearDown();
  }
  int32_t caster = -1;
  int16_t savedcontroller = CTRL_NONE;
  int32_t savedconn = -1;
};

TEST_F(EnchantmentRequests, AClientAsksTheServerForEveryNewEnchantment) {
  const struct {
    const char *what;
    int32_t type, x, y, ritual, slot;
  } cases[] = {
      {"made here too", 8, 4, 4, RIT, 0},
      {"a global one", 4, -2, -2, RIT, 1},
      {"refused here: a square between the planes", 8, 50, 25, RIT, -1},
      {"refused here: a ritual past the last", 8, 4, 4, LAST + 1, -1},
  };
  clientmode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    sent.clear();
    // The request goes out before the local attempt is judged, so the two refused rows return -1
    // and still send one packet. The table is kept between rows, which is why the second
    // enchantment lands in slot 1.
    EXPECT_EQ(newench(caster, c.type, c.x, c.y, ENCHFLAG_KEEP, ENCH_SPARE, c.ritual, 10), c.slot);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].connection, CONN_SERVER);
    // The packet's order is not that of the arguments: the ritual comes before the square, and the
    // spare word before the flags. The owner P is no argument at all but is taken from the caster.
    EXPECT_EQ(sent[0].bytes,
              packet(PKT_NEWENCH, {c.type, caster, P, c.ritual, c.x, c.y, ENCH_SPARE, ENCHFLAG_KEEP, 10}));
  }
  // A type below 1 is not even asked for.
  sent.clear();
  EXPECT_EQ(newench(caster, 0, 4, 4, 0, ENCH_SPARE, RIT, 0), -1);
  EXPECT_TRUE(sent.empty());
}

TEST_F(EnchantmentRequests, AClientAsksTheServerToRemove) {
  clientmode = 1;
  putench(8, P, 4, 4, RIT);
  // This removal returns -1 and leaves the enchantment for the next call, which finds it with
  // owner -1. Both are sent, whatever the local result.
  EXPECT_EQ(removeench(P, -2, 4, 4), -1);
  EXPECT_EQ(removeench(-1, 8, 4, 4), 0);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes, packet(PKT_DELENCH, {P, -2, 4, 4}));
  EXPECT_EQ(sent[1].bytes, packet(PKT_DELENCH, {-1, 8, 4, 4}));
  EXPECT_EQ(sent[1].connection, CONN_SERVER);
}

TEST_F(EnchantmentRequests, RequestsAreLogged) {
  clientmode = 1;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  newench(caster, 8, 50, 25, 0, ENCH_SPARE, RIT, 0);
  removeench(P, 8, 4, 4);
  // The text also fixes the order: the request to the server is logged before the local failure,
  // and a removal that has nothing to remove is still passed on.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "newench 8 (Wall) at 50,25\ncreateserverench 8\nnewench failed, plane -1\n"
            "removeench 8 (p4)\ndeleteserverench p4, 4,4, etype 8\n");
}

TEST_F(EnchantmentRequests, OnlyANetworkClientAsks) {
  // Client mode is 0 here, so both calls do their work locally and the hook sees nothing.
  EXPECT_EQ(newench(caster, 8, 4, 4, 0, ENCH_SPARE, RIT, 0), 0);
  EXPECT_EQ(removeench(-1, 8, 4, 4), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(EnchantmentRequests, TheServerCreatesWhatAClientAsked) {
  clientmode = 1;
  newench(caster, 17, 6, 7, 0, ENCH_SPARE, RIT, 10);
  ASSERT_EQ(sent.size(), 1u);
  // The packet a client really sent is handed to the server's reader, so the two sides are checked
  // against each other and not only against the helper above.
  const std::vector<uint8_t> request = sent[0].bytes;
  clientmode = 0;
  // One process plays both sides. The client's own copy is erased first, so whatever stands in
  // slot 0 afterwards was made by the server.
  memset(enchs, 0, sizeof enchs);
  enchlast = -1;
  int32_t slot = -2;
  EXPECT_EQ(servernewench(CONN, request.data(), static_cast<int32_t>(request.size()), &slot), 1);
  ASSERT_EQ(slot, 0);
  // The fields follow the record's order: type, caster, owner, ritual, square, spare, flags, level
  // and terr, which is -1 for a new enchantment.
  const ench expected{17, caster, P, RIT, 6, 7, ENCH_SPARE, 0, 10, -1};
  EXPECT_EQ(memcmp(&enchs[0], &expected, sizeof expected), 0);
  EXPECT_EQ(sent.size(), 1u);  // the server asks nobody
}

TEST_F(EnchantmentRequests, TheServerRefusesHostileRequests) {
  // The result tells which check refused: -1 for the size or kind, -2 for the ritual, -3 for the
  // caster number or type, -4 for the caster's seat and -5 for the level or square.
  const struct {
    const char *what;
    std::vector<uint8_t> bytes;
    int32_t result;
    const char *log;
  } cases[] = {
      {"a negative ritual", packet(PKT_NEWENCH, {8, caster, P, -1, 4, 4, 999, 0, 0}), -2,
       "*** enchantment request refused: ritual -1 (last 9)\n"},
      {"a ritual past the last", packet(PKT_NEWENCH, {8, caster, P, LAST + 1, 4, 4, 999, 0, 0}), -2,
       "*** enchantment request refused: ritual 10 (last 9)\n"},
      {"a ritual past the table", packet(PKT_NEWENCH, {8, caster, P, 1 << 30, 4, 4, 999, 0, 0}), -2,
       "*** enchantment request refused: ritual 1073741824 (last 9)\n"},
      {"a caster past the units", packet(PKT_NEWENCH, {8, 99000, P, RIT, 4, 4, 999, 0, 0}), -3,
       "*** enchantment request refused: caster 99000, type 8\n"},
      {"a negative type", packet(PKT_NEWENCH, {-8, caster, P, RIT, 4, 4, 999, 0, 0}), -3,
       "*** enchantment request refused: caster 0, type -8\n"},
      {"a field short", packet(PKT_NEWENCH, {8, caster, P, RIT, 4, 4, 999, 0}), -1,
       "*** enchantment request refused: 33 bytes of kind 51\n"},
      {"a byte short", {PKT_NEWENCH, 8, 0, 0}, -1, "*** enchantment request refused: 4 bytes of kind 51\n"},
      {"another kind", packet(PKT_DELENCH, {8, caster, P, RIT, 4, 4, 999, 0, 0}), -1,
       "*** enchantment request refused: 37 bytes of kind 83\n"},
      {"nothing", {}, -1, "*** enchantment request refused: 0 bytes of kind 0\n"},
      {"no caster", packet(PKT_NEWENCH, {23, -1, -1, 0, 4, 4, 999, 0, 10}), -4,
       "*** enchantment request refused: caster -1 is not of a seat of connection 6\n"},
      {"a caster past the last unit", packet(PKT_NEWENCH, {8, caster + 1, P, RIT, 4, 4, 999, 0, 0}), -4,
       "*** enchantment request refused: caster 1 is not of a seat of connection 6\n"},
      {"a level below 0", packet(PKT_NEWENCH, {8, caster, P, RIT, 4, 4, 999, 0, -1}), -5,
       "*** enchantment request refused: level -1 at 4,4\n"},
      {"a level past the highest", packet(PKT_NEWENCH, {25, caster, P, RIT, 4, 4, 999, 0, ENCHLEVEL_MAX + 1}),
       -5, "*** enchantment request refused: level 41 at 4,4\n"},
      {"the largest level", packet(PKT_NEWENCH, {25, caster, P, RIT, 4, 4, 999, 0, 0x7fffffff}), -5,
       "*** enchantment request refused: level 2147483647 at 4,4\n"},
      {"half a square", packet(PKT_NEWENCH, {8, caster, P, RIT, 5, -3, 999, 0, 0}), -5,
       "*** enchantment request refused: level 0 at 5,-3\n"},
      {"a square code of the queries", packet(PKT_NEWENCH, {8, caster, P, RIT, ENCHAT_ANY, ENCHAT_ANY, 999, 0, 0}),
       -5, "*** enchantment request refused: level 0 at -999,-999\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The start value -2 is never a real outcome, so finding -1 afterwards proves that a refusal
    // writes the slot too.
    int32_t slot = -2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(servernewench(CONN, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &slot), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(enchlast, -1);
  }
  // The stated length is the right one, so only the null data can cause the refusal, and a caller
  // that does not want the slot may pass null for it here.
  EXPECT_EQ(servernewench(CONN, nullptr, 37, nullptr), -1);
}

// The caster's seat must be a human one that the sending connection holds:
// no client lays an enchantment in another player's name.
TEST_F(EnchantmentRequests, TheServerRefusesACasterOfAnotherSeat) {
  // The bytes stay the same in all four cases; only the sender or the seat's controller changes,
  // so each -4 comes from the seat check.
  const std::vector<uint8_t> request = packet(PKT_NEWENCH, {8, caster, P, RIT, 4, 4, 999, 0, 0});
  const struct {
    const char *what;
    int32_t connection;
    int16_t control;
  } cases[] = {
      {"another connection", CONN + 1, CTRL_HUMAN},
      {"no connection", -1, CTRL_HUMAN},
      {"a seat the computer plays", CONN, CTRL_AI},
      {"a seat left", CONN, CTRL_NONE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    controller[P] = c.control;
    int32_t slot = -2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(servernewench(c.connection, request.data(), static_cast<int32_t>(request.size()), &slot), -4);
    // The capture only keeps the refusals out of the test output; their wording is compared in the
    // test above.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(enchlast, -1);
  }
}

TEST_F(EnchantmentRequests, TheServerTakesWhatItCannotMakeButIsHarmless) {
  const struct {
    const char *what;
    std::vector<uint8_t> bytes;
    int32_t slot;
  } cases[] = {
      {"the highest level", packet(PKT_NEWENCH, {23, caster, -1, 0, 4, 4, 999, 0, ENCHLEVEL_MAX}), 0},
      {"type 0", packet(PKT_NEWENCH, {0, caster, P, RIT, 4, 4, 999, 0, 0}), -1},
      {"a square off the planes", packet(PKT_NEWENCH, {8, caster, P, RIT, 50, 25, 999, 0, 0}), -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t slot = -2;
    // A result of 1 means the request passed the checks, not that something was made. Type 0 and
    // the square off the planes return 1 with slot -1, so a caller has to look at both.
    EXPECT_EQ(servernewench(CONN, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &slot), 1);
    EXPECT_EQ(slot, c.slot);
  }
  // The owner is the caster's, whatever the request says.
  EXPECT_EQ(enchs[0].owner, P);
  // The limit itself is allowed: level 40 is stored unchanged, while 41 is refused in the table of
  // refusals.
  EXPECT_EQ(enchs[0].level, ENCHLEVEL_MAX);
}

}  // namespace
