// The units the game server sends its clients: a unit's full record byte by
// byte, and the units of a square sent once to every human connection and to
// nobody else.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "net/fullunit.h"
#include "net/netsync.h"
#include "net/packets.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "units/unitstore.h"

namespace {

struct sentpacket {
  int32_t connection;
  std::vector<uint8_t> bytes;
};
std::vector<sentpacket> sent;

void capture(int32_t connection, const uint8_t *bytes, int32_t length) {
  sent.push_back({connection, std::vector<uint8_t>(bytes, bytes + length)});
}

// Little-endian appenders for the expected bytes.
void le(std::vector<uint8_t> &b, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; k++) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void i16(std::vector<uint8_t> &b, int32_t v) { le(b, static_cast<uint16_t>(v), 2); }
void i32(std::vector<uint8_t> &b, int32_t v) { le(b, static_cast<uint32_t>(v), 4); }

std::vector<uint8_t> fullunit(int32_t unr) {
  recwriter w;
  net_putfullunit(unr, w);
  return w.data;
}

class UnitsInSquare : public unitworld {
 protected:
  std::array<int16_t, MAXPLAYERS> savedcontroller{};
  std::array<int32_t, MAXPLAYERS> savedconn{};
  void SetUp() override {
    unitworld::SetUp();
    for (int32_t k = 0; k < MAXPLAYERS; k++) {
      savedcontroller[k] = controller[k];
      savedconn[k] = playertab[k].connbr;
      controller[k] = CTRL_NONE;
      playertab[k].connbr = -1;
    }
    sent.clear();
    packethook = capture;
  }
  void TearDown() override {
    packethook = nullptr;
    clientmode = servermode = 0;
    for (int32_t k = 0; k < MAXPLAYERS; k++) {
      controller[k] = savedcontroller[k];
      playertab[k].connbr = savedconn[k];
    }
    unitworld::TearDown();
  }
  static void seat(int32_t k, int16_t ctrl, int32_t conn) {
    controller[k] = ctrl;
    playertab[k].connbr = conn;
  }
};

// A unit with every field distinct, its lists cut where the record cuts them.
void shapeunit(unit &u) {
  u.flags = 0x0102030405060708ull;
  u.flags2 = 0x1112131415161718ull;
  setunitfol(u, -1);
  u.x = 4;
  u.y = 6;
  u.apused = 3;
  u.poison = -2;
  std::fill(std::begin(u.spells), std::end(u.spells), static_cast<int16_t>(9));
  u.spells[2] = -1;
  std::fill(std::begin(u.memspells), std::end(u.memspells), static_cast<int16_t>(8));
  std::fill(std::begin(u.items), std::end(u.items), static_cast<int16_t>(0));
  u.items[1] = -1;
  u.items[6] = 300;
  u.xp = 50;
  u.hp = 12;
  u.mnr = 7;
  u.owner = 2;
  u.kills = 1;
  for (int k = 0; k < MAXUFX; k++) {
    u.ufx[k] = static_cast<int16_t>(k == 0 ? 42 : 0);
    u.ufxval[k] = k == 0 ? 0x12345 : 0;
  }
  u.deathx = -1;
  u.deathy = -1;
  u.origx = 4;
  u.origy = 5;
}

// The unit half of shapeunit's unit as the record holds it.
std::vector<uint8_t> shapedhalf() {
  std::vector<uint8_t> b;
  le(b, 0x0102030405060708ull, 8);
  le(b, 0x1112131415161718ull, 8);
  for (int32_t v : {-1, 4, 6}) i32(b, v);
  i16(b, 3);
  i16(b, -2);
  for (int32_t v : {9, 9, -1}) i16(b, v);   // the spells up to the first -1
  for (int k = 0; k < MAXMEMSPELLS; k++) i16(b, 8);  // no -1: all thirty
  b.push_back(1);  // slot 1 holds -1, which is sent; empty slots (0) are not
  i16(b, -1);
  b.push_back(6);
  i16(b, 300);
  b.push_back(0xff);
  for (int32_t v : {50, 12, 7, 2, 1}) i16(b, v);
  i16(b, 42);
  i16(b, 0x2345);  // the low 16 bits of the value
  for (int k = 1; k < MAXUFX; k++) {
    i16(b, 0);
    i16(b, 0);
  }
  for (int32_t v : {-1, -1, 4, 5}) i16(b, v);
  b.push_back(FULLUNIT_END1);
  b.push_back(FULLUNIT_END2);
  return b;
}

TEST_F(UnitsInSquare, AFullUnitRecordHoldsTheCommanderHalfOnlyForACommandersUnit) {
  const int32_t follower = putunit(4, 6, 2, tmpl("Pikeneer"));
  const int32_t c = putcom(4, 6, 2, tmpl("Pikeneer"));
  const int32_t leader = comtab[c].unr;
  for (const int32_t u : {follower, leader}) shapeunit(unittab[u]);
  com &cm = comtab[c];
  snprintf(cm.name, COMNAME_SIZE, "Ulf");
  cm.comid = 77;
  cm.insanity = 4;
  cm.reservedfor = -1;
  cm.repeat = -1;
  cm.repeatarg = 0x10000;
  std::fill(std::begin(cm.rituals), std::end(cm.rituals), static_cast<int16_t>(0));
  cm.rituals[0] = 12;
  cm.rituals[1] = 300;
  cm.plannedrit = 5;

  std::vector<uint8_t> plain;
  i32(plain, -1);
  const std::vector<uint8_t> half = shapedhalf();
  plain.insert(plain.end(), half.begin(), half.end());

  std::vector<uint8_t> withcom;
  i32(withcom, c);
  for (char ch : {'U', 'l', 'f', '\0'}) withcom.push_back(static_cast<uint8_t>(ch));
  i32(withcom, leader);
  i32(withcom, 77);
  for (int32_t v : {4, -1, -1}) i16(withcom, v);
  i32(withcom, 0x10000);
  for (int32_t v : {12, 300, 0}) i16(withcom, v);  // the rituals up to the first 0
  i16(withcom, 5);
  withcom.insert(withcom.end(), half.begin(), half.end());

  const struct {
    const char *what;
    int32_t unr;
    const std::vector<uint8_t> &bytes;
  } cases[] = {{"a follower", follower, plain}, {"a commander's own unit", leader, withcom}};
  for (const auto &c2 : cases) {
    SCOPED_TRACE(c2.what);
    EXPECT_EQ(fullunit(c2.unr), c2.bytes);
  }
}

TEST_F(UnitsInSquare, TheListsStopAtTheirLimitsWithoutAnEndValue) {
  const int32_t c = putcom(4, 6, 2, tmpl("Pikeneer"));
  const int32_t u = comtab[c].unr;
  comtab[c].name[0] = 0;
  std::fill(std::begin(comtab[c].rituals), std::end(comtab[c].rituals), static_cast<int16_t>(3));
  unit &un = unittab[u];
  std::fill(std::begin(un.spells), std::end(un.spells), static_cast<int16_t>(9));
  std::fill(std::begin(un.memspells), std::end(un.memspells), static_cast<int16_t>(9));
  std::fill(std::begin(un.items), std::end(un.items), static_cast<int16_t>(0));
  const std::vector<uint8_t> b = fullunit(u);
  // The commander number, an empty name, the fixed commander fields, every
  // ritual; the fixed unit fields, every spell and memorised spell, the item
  // end alone, the counters, the extra abilities, the squares, the end mark.
  const size_t commanderhalf = 1 + 4 + 4 + 2 + 2 + 2 + 4 + 2 * MAXCOMRITUALS + 2;
  const size_t unithalf = 8 + 8 + 4 + 4 + 4 + 2 + 2 + 2 * (MAXUNITSPELLS + MAXMEMSPELLS) + 1 + 5 * 2 +
                          4 * MAXUFX + 4 * 2;
  ASSERT_EQ(b.size(), 4 + commanderhalf + unithalf + 2);
  // The last ritual is followed directly by the planned ritual.
  const size_t lastritual = 4 + 1 + 18 + 2 * (MAXCOMRITUALS - 1);
  EXPECT_EQ(b[lastritual], 3);
  EXPECT_EQ(b[b.size() - 2], FULLUNIT_END1);
  EXPECT_EQ(b.back(), FULLUNIT_END2);
}

TEST_F(UnitsInSquare, TheServerSendsEachHumanConnectionTheSquaresUnitsOnce) {
  // Seats 0 and 1 share a connection; a computer seat, a human seat without a
  // connection and one beyond the connection table get nothing.
  seat(0, CTRL_HUMAN, 1);
  seat(1, CTRL_HUMAN, 1);
  seat(2, CTRL_AI, 2);
  seat(3, CTRL_HUMAN, -1);
  seat(4, CTRL_HUMAN, MAXCONNECTIONS);
  seat(5, CTRL_HUMAN, 3);
  const int32_t mine = putunit(4, 4, 0, tmpl("Pikeneer"));
  const int32_t theirs = putunit(4, 4, 1, tmpl("Pikeneer"));
  const int32_t dead = putunit(4, 4, 0, tmpl("Pikeneer"));
  unittab[dead].hp = 0;
  putunit(4, 5, 0, tmpl("Pikeneer"));

  auto expected = [](int32_t player, std::initializer_list<int32_t> units) {
    std::vector<uint8_t> b{PKT_UNITS};
    i16(b, player);
    for (int32_t u : units) {
      i32(b, u);
      const std::vector<uint8_t> rec = fullunit(u);
      b.insert(b.end(), rec.begin(), rec.end());
    }
    i32(b, -1);
    return b;
  };
  const struct {
    const char *what;
    int mode;  // 0 one machine, 1 client, 2 server
    int32_t x, y, player;
    std::vector<uint8_t> bytes;  // empty: nothing sent
  } cases[] = {
      {"a game on one machine", 0, 4, 4, 0, {}},
      {"a client", 1, 4, 4, 0, {}},
      {"a negative column", 2, -1, 4, 0, {}},
      {"a negative row", 2, 4, -1, 0, {}},
      {"one player's living units", 2, 4, 4, 0, expected(0, {mine})},
      {"every player's", 2, 4, 4, -1, expected(-1, {mine, theirs})},
      {"an empty square", 2, 9, 9, -1, expected(-1, {})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clientmode = c.mode == 1;
    servermode = c.mode == 2;
    sent.clear();
    serversendunitsinsquare(c.x, c.y, c.player);
    if (c.bytes.empty()) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].connection, 1);
    EXPECT_EQ(sent[1].connection, 3);
    EXPECT_EQ(sent[0].bytes, c.bytes);
    EXPECT_EQ(sent[1].bytes, c.bytes);
  }
}

}  // namespace
