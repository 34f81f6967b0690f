// What priest ceremonies and seal scrolls tell the game server from a network
// client: the broken seals, the crusade and the inquisition to raise there,
// and the blessings; nothing in a game on one machine.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/priests.h"
#include "magic/ritualcosts.h"
#include "magic/scrolls.h"
#include "net/netsync.h"
#include "net/packets.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"

namespace {

constexpr int16_t SPELLSLOT = 3;
constexpr int32_t FOE = 3;
constexpr int32_t ITEM = 270;  // test items take compiled rows from here on

// Packets in the order they went out. A test clears this just before the call it checks, so that
// what setup may have sent is not counted.
std::vector<std::vector<uint8_t>> sent;
// Copies the bytes, so a test can still compare them after the sending call has returned.
void capture(int32_t connection, const uint8_t *bytes, int32_t length) {
  EXPECT_EQ(connection, CONN_SERVER);
  sent.emplace_back(bytes, bytes + length);
}

// Builds the expected packet by hand: the type byte, player and code in 16 bits each, then the
// value in 32 bits, low byte first, 9 bytes in all. A value of 7 ends the packet with 7, 0, 0, 0.
std::vector<uint8_t> special(int32_t player, int32_t code, int32_t value) {
  std::vector<uint8_t> b{PKT_SPECIALACTION};
  for (int32_t v : {player, code})
    for (int k = 0; k < 2; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  for (int k = 0; k < 4; k++) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k)));
  return b;
}

// The blessings packet of a player: 16-bit player and count, 24 pairs, the
// 16-bit devotions.
std::vector<uint8_t> blessings(int32_t p) {
  // Reads the player's record as it stands now, so call it after the ceremony whose result the
  // packet should carry.
  std::vector<uint8_t> b{PKT_BLESSINGS};
  auto put = [&b](uint32_t v, int bytes) {
    for (int k = 0; k < bytes; k++) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  put(static_cast<uint32_t>(p), 2);
  put(static_cast<uint32_t>(playertab[p].nbless), 2);
  for (const auto &pair : playertab[p].blessfx)
    for (int32_t v : pair) put(static_cast<uint32_t>(v), 4);
  put(static_cast<uint32_t>(playertab[p].devotions), 2);
  return b;
}

// Keeps copies of the two player records and the home squares, which outlive a test, and puts them
// back afterwards.
class WorldSends : public actionworld {
 protected:
  // Both stay -1 until freshpriest() places the priest.
  int32_t cnr = -1, unr = -1;
  player savedplayers[2]{};
  std::array<int16_t, MAXPLAYERS> savedhomex{}, savedhomey{};
  void SetUp() override {
    actionworld::SetUp();
    savedplayers[0] = playertab[HUMAN];
    savedplayers[1] = playertab[FOE];
    savedhomex = homex;
    savedhomey = homey;
    montab[SCRYER].weapons[0] = {SPELLSLOT, PRAYERPATH, 4};
    setmonability(SCRYER, FX_PRIESTLEVEL, 4);
    setmonability(SCRYER, FX_CLASSCOST, 0);
    sealsbroken = 0;
    sent.clear();
    packethook = capture;
  }
  void TearDown() override {
    // The hook and client mode go before the base teardown, so nothing done there reaches the
    // capture.
    packethook = nullptr;
    clientmode = 0;
    playertab[HUMAN] = savedplayers[0];
    playertab[FOE] = savedplayers[1];
    homex = savedhomex;
    homey = savedhomey;
    sealsbroken = 0;
    actionworld::TearDown();
  }
  // A fresh world with a priest on the human's held home square, rich enough
  // for any ceremony.
  void freshpriest() {
    // Each case starts here because a ceremony changes what the next would build on. The world is
    // made first, since the square's owner and the priest are placed in it. Counters restart at
    // zero, which is why one broken seal is reported as 1.
    makeworld({{40, 30, 0}});
    homex[HUMAN] = 5;
    homey[HUMAN] = 5;
    squares[5][5].owner = HUMAN;
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    playertab[HUMAN].res[RES_GOLD] = 10000;
    playertab[HUMAN].res[RES_RELICS] = 10000;
    playertab[HUMAN].nbless = 0;
    playertab[HUMAN].devotions = 0;
    sealsbroken = 0;
  }
};

TEST_F(WorldSends, PriestCeremoniesReportTheirWorldChangesFromAClient) {
  const struct {
    const char *what;
    int32_t ceremony, target;
    bool blessingspacket;  // else a special action
    int32_t code, value;
    const char *leader;  // raised by the server, never by the client
  } cases[] = {
      {"a broken seal", CER_SEAL, -1, false, SPA_PRIESTSEAL, 1, nullptr},
      {"a crusade", CER_CRUSADE, FOE, false, SPA_CRUSADE, FOE, "Grand Master"},
      {"an inquisition", CER_INQUISITION, -1, false, SPA_INQUISITION, 0, "High Inquisitor"},
      {"divine favour", CER_FAVOUR, -1, true, 0, 0, nullptr},
      {"bolstered devotion", CER_DEVOTION, -1, true, 0, 0, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (const int client : {0, 1}) {
      SCOPED_TRACE(client ? "client" : "one machine");
      freshpriest();
      sent.clear();
      clientmode = static_cast<uint8_t>(client);
      sum_priest(c.ceremony, cnr, c.target);
      // Cleared before the checks, so only the ceremony itself runs as a client.
      clientmode = 0;
      if (c.leader) {
        // The same ceremony raises its leader locally on one machine, but on a client leaves none.
        EXPECT_EQ(countnamedunits(-1, -1, c.leader), client ? 0 : 1);
      }
      if (!client) {
        EXPECT_TRUE(sent.empty());
        continue;
      }
      // Stops the test on a wrong count, because the next line reads the first packet.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], c.blessingspacket ? blessings(HUMAN) : special(HUMAN, c.code, c.value));
    }
  }
  // The blessings packet carries what the ceremony changed: the devotions
  // after it, as the last 16 bits.
  freshpriest();
  clientmode = 1;
  sent.clear();
  sum_priest(CER_DEVOTION, cnr, -1);
  clientmode = 0;
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_GE(sent[0].size(), 2u);
  // Devotions rose from 0 to 1, so the low byte is 1 and the high byte after it is 0.
  EXPECT_EQ(sent[0][sent[0].size() - 2], 1);
  EXPECT_EQ(sent[0].back(), 0);
}

// The packet carries the new total, not the number broken: starting from 6 it says 7. Starting
// from 7 the count cannot rise, and no seal packet is expected.
TEST_F(WorldSends, ASealScrollReportsOnlyASealItBroke) {
  usecompileditems();
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_SEALBREAK, 1}});
  const struct {
    int32_t before;
    std::vector<std::vector<uint8_t>> packets;
  } cases[] = {
      {0, {special(HUMAN, SPA_ITEMSEAL, 1)}},
      {6, {special(HUMAN, SPA_ITEMSEAL, 7)}},
      {7, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    for (const int client : {0, 1}) {
      SCOPED_TRACE(client ? "client" : "one machine");
      freshpriest();
      // Must follow freshpriest(), which sets the count back to zero.
      sealsbroken = c.before;
      // Empties every slot, leaving the scroll as the unit's only item.
      for (int16_t &s : unittab[unr].items) s = -1;
      unittab[unr].items[0] = ITEM;
      sent.clear();
      clientmode = static_cast<uint8_t>(client);
      usescroll(unr, ITEM);
      clientmode = 0;
      // Only special actions are compared, so other kinds of packet sent while the scroll is used
      // do not fail the test.
      std::vector<std::vector<uint8_t>> seals;
      for (const auto &p : sent)
        if (p[0] == PKT_SPECIALACTION) seals.push_back(p);
      EXPECT_EQ(seals, client ? c.packets : std::vector<std::vector<uint8_t>>{});
    }
  }
}

}  // namespace
