// The square swap a network client reports: packet 61 byte by byte, and
// nothing at all in a game on one machine.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/packets.h"
#include "net/squarepackets.h"
#include "runtime/log.h"
#include "runtime/settings.h"

namespace {

// Checks what serverlocswap puts on the wire by hooking outgoing packets into a list. A client
// must send one packet to the server, while with clientmode off nothing may go out.
struct sentpacket {
  int32_t connection;
  std::vector<uint8_t> bytes;
};
std::vector<sentpacket> sent;

void capture(int32_t connection, const uint8_t *bytes, int32_t length) {
  sent.push_back({connection, std::vector<uint8_t>(bytes, bytes + length)});
}

class SquarePackets : public ::testing::Test {
 protected:
  void SetUp() override {
    sent.clear();
    packethook = capture;
  }
  void TearDown() override {
    packethook = nullptr;
    // The second test relies on this being 0, as it never sets the mode itself.
    clientmode = 0;
    debuglevel = 0;
  }
};

TEST_F(SquarePackets, AClientSendsTheSwapAsKindAndFourLittleEndianIntegers) {
  // The coordinates are sent unchecked, negative ones included: 258 is 0x102 and becomes 2 1 0 0,
  // and -2 becomes fe ff ff ff.
  const struct {
    int32_t x1, y1, x2, y2;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {5, 6, 7, 8, {61, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0}},
      {999, 159, 258, 0, {61, 0xe7, 3, 0, 0, 159, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0}},
      {-1, 0x12345678, 0, -2, {61, 0xff, 0xff, 0xff, 0xff, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}},
  };
  clientmode = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x1);
    sent.clear();
    // With debuglevel at 1 the call also prints its own name, which is captured and compared
    // below.
    debuglevel = 1;
    testing::internal::CaptureStdout();
    serverlocswap(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "serverlocswap\n");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].connection, CONN_SERVER);
    EXPECT_EQ(sent[0].bytes, c.bytes);
    // One kind byte and four integers of four bytes make 17.
    EXPECT_EQ(static_cast<int32_t>(sent[0].bytes.size()), LOCSWAPPACKET_SIZE);
  }
}

TEST_F(SquarePackets, AGameOnOneMachineSendsNothing) {
  serverlocswap(1, 2, 3, 4);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
