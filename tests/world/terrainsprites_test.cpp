/*
 * Tests how initterrain reads an in-memory terrain sprite file, using files built byte by byte.
 * spritefile turns a list of testsprite into big-endian bytes, fulltable supplies one visible
 * sprite per compiled-in terrain, and the tests spoil or alter single parts before loading.
 * Results are read back from globals such as terrainlast and terrblank, from captured stdout, or
 * from the message of an aborting child process. The loader's switches are globals too, so a test
 * sets them before the call and TearDown puts them back.
 */
#include "world/terrainsprites.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/log.h"
#include "runtime/settings.h"

namespace {

constexpr int32_t TERRAINS = 356;  // the compiled-in table: 0..355, then "end"

struct testsprite {
  uint8_t w = 2, h = 2, flags = 0;
  std::vector<uint16_t> px;  // w x h 5-6-5 values, 0 transparent
};

void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xffff);
}

// A version 4 sprite file: 12-byte entries, a label word, each sprite as one
// packed run over all its pixels.
std::vector<uint8_t> spritefile(const std::vector<testsprite> &sprites, uint32_t labelword = 0x80000000u,
                                uint16_t version = 4) {
  std::vector<uint8_t> b = {'T', 'C', 'S', 0};
  put16(b, static_cast<uint32_t>(sprites.size()));
  put16(b, version);
  put32(b, 0);
  // Entry bytes not set below stay 0. With 356 sprites the table ends at 12 + 12 * 356 = 4284, the
  // label word takes 4 bytes, and the first sprite starts at 4288.
  b.resize(12 + 12 * sprites.size(), 0);
  put32(b, labelword);
  for (size_t i = 0; i < sprites.size(); i++) {
    const testsprite &s = sprites[i];
    // Taken afresh on each pass, as the appends further down can reallocate the vector and leave
    // an older pointer dangling.
    uint8_t *e = &b[12 + 12 * i];
    e[0] = s.w, e[1] = s.h, e[3] = s.flags;
    const uint32_t at = static_cast<uint32_t>(b.size());
    // The offset counts from the start of the file and goes in high byte first: 4288 is 0x10c0,
    // stored as 00 00 10 c0.
    for (int k = 0; k < 4; k++) b[12 + 12 * i + 8 + k] = static_cast<uint8_t>(at >> (24 - 8 * k));
    put16(b, 2);  // two-byte pixels
    put16(b, 1);  // one run
    b.push_back(0);
    // The run length is a single byte, so a sprite can hold at most 255 pixels here; the 2 x 2
    // ones write 4.
    b.push_back(static_cast<uint8_t>(s.px.size()));
    for (uint16_t p : s.px) put16(b, p);
  }
  return b;
}

testsprite visible() { return {2, 2, 0, {0, 0x07e0, 0, 0}}; }

std::vector<testsprite> fulltable() { return std::vector<testsprite>(TERRAINS, visible()); }

class Terrainsprites : public testing::Test {
 protected:
  void TearDown() override {
    textonly = 0;
    debuglevel = 0;
    resetterrainsprite = nullptr;
  }
};

int32_t resets;
void countreset(int32_t) { resets++; }

}  // namespace

TEST_F(Terrainsprites, CompiledTableEndsAt355AndLogsTheHeight) {
  const std::vector<uint8_t> file = spritefile(fulltable());
  resets = 0;
  resetterrainsprite = countreset;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  initterrain(file.data(), static_cast<int64_t>(file.size()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(terrainlast, 355);
  // One call per terrain, 0 included, hence 356 calls while the last number is 355.
  EXPECT_EQ(resets, TERRAINS);
  EXPECT_NE(out.find("terrain inited, ht 355, sprs 356\n"), std::string::npos) << out;
}

TEST_F(Terrainsprites, BlankSpritesAreMarked) {
  std::vector<testsprite> sprites = fulltable();
  sprites[7].px = {0, 0, 0, 0};
  sprites[8].px = {0, 0xf81f, 0, 0};  // a shadow has no colour
  sprites[9].px = {0, 0, 0x0001, 0};  // the darkest blue is a visible pixel
  const std::vector<uint8_t> file = spritefile(sprites);
  initterrain(file.data(), static_cast<int64_t>(file.size()));
  EXPECT_EQ(terrblank[7], 1);
  EXPECT_EQ(terrblank[8], 1);
  EXPECT_EQ(terrblank[9], 0);
  EXPECT_EQ(terrblank[0], 0);
}

TEST_F(Terrainsprites, BadFilesAreFatal) {
  std::vector<uint8_t> wrongmagic = spritefile(fulltable());
  wrongmagic[1] = 'X';
  const std::vector<uint8_t> short_ = spritefile(std::vector<testsprite>(100, visible()));
  const std::vector<uint8_t> old = spritefile(fulltable(), 0x80000000u, 1);
  std::vector<testsprite> flagged = fulltable();
  flagged[200].flags = 2;
  const std::vector<uint8_t> cut = spritefile(flagged);
  const std::vector<uint8_t> labelled = spritefile(fulltable(), 100);
  std::vector<uint8_t> truncated = spritefile(fulltable());
  // Sprite 355 is written last, so the cut leaves 5 of its 8 pixel bytes while the table and the
  // other sprites stay whole.
  truncated.erase(truncated.end() - 3, truncated.end());
  const struct {
    const char *what;
    const std::vector<uint8_t> *file;
    const char *message;
  } cases[] = {
      {"no file", nullptr, "STBN: null"},
      {"wrong magic", &wrongmagic, "sfs: bad sprite header"},
      {"fewer sprites than terrains", &short_, "ISB: bad sprnr"},
      {"version 1", &old, "ISB: use filever. 2"},
      {"an entry flagged as not for use", &cut, "no terrain sprite for Destroyed Gateway"},
      {"a label word below the table", &labelled, "no terrain sprite for Labyrinth"},
      {"pixels past the end", &truncated, "ISB: sprite 355 runs past the end of the file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t *data = c.file ? c.file->data() : nullptr;
    const int64_t len = c.file ? static_cast<int64_t>(c.file->size()) : 0;
    // The death test runs the call in a child process, so the abort does not end the loop; the
    // message is matched against the child's stderr.
    EXPECT_EXIT(initterrain(data, len), testing::KilledBySignal(SIGABRT), c.message);
  }
}

TEST_F(Terrainsprites, TextOnlyIgnoresTheUsableCountButChecksEverySprite) {
  std::vector<testsprite> sprites = fulltable();
  sprites[300].px = {0, 0, 0, 0};
  // The label word of 100 that is fatal in the labelled case above must load once textonly is set.
  const std::vector<uint8_t> file = spritefile(sprites, 100);
  textonly = 1;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  initterrain(file.data(), static_cast<int64_t>(file.size()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(terrblank[300], 1);
  EXPECT_NE(out.find("terrain inited, ht 355, sprs 999999\n"), std::string::npos) << out;
  // The file itself is still needed for the blank check.
  EXPECT_EXIT(initterrain(nullptr, 0), testing::KilledBySignal(SIGABRT), "SpriteIsBlank, weird");
}
