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
  b.resize(12 + 12 * sprites.size(), 0);
  put32(b, labelword);
  for (size_t i = 0; i < sprites.size(); i++) {
    const testsprite &s = sprites[i];
    uint8_t *e = &b[12 + 12 * i];
    e[0] = s.w, e[1] = s.h, e[3] = s.flags;
    const uint32_t at = static_cast<uint32_t>(b.size());
    for (int k = 0; k < 4; k++) b[12 + 12 * i + 8 + k] = static_cast<uint8_t>(at >> (24 - 8 * k));
    put16(b, 2);  // two-byte pixels
    put16(b, 1);  // one run
    b.push_back(0);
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
  truncated.resize(truncated.size() - 3);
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
    EXPECT_EXIT(initterrain(data, len), testing::KilledBySignal(SIGABRT), c.message);
  }
}

TEST_F(Terrainsprites, TextOnlyIgnoresTheUsableCountButChecksEverySprite) {
  std::vector<testsprite> sprites = fulltable();
  sprites[300].px = {0, 0, 0, 0};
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

TEST_F(Terrainsprites, RunStepsMoveAlongAndDownRows) {
  // A 4 x 3 sprite: two pixels at the top left, then a step of 798 (one row
  // down and two columns back) to the start of row 1, then a step of 2400
  // (s = 1200: two rows down and 400 to the left) that leaves the sprite.
  std::vector<uint8_t> d;
  put16(d, 2);  // three entries
  put16(d, 0), put16(d, 1), put16(d, 0xf800), put16(d, 0x001f);
  put16(d, 2 * 798), put16(d, 0), put16(d, 0x07e0);
  put16(d, 2400), put16(d, 0), put16(d, 0xffff);
  std::vector<uint8_t> px(4 * 3 * 4, 0xaa);
  ASSERT_EQ(UnpackSpriteRuns(d.data(), static_cast<int64_t>(d.size()), px.data(), 4, 3), 0);
  const auto at = [&](int x, int y) { return std::vector<uint8_t>(px.begin() + (y * 4 + x) * 4, px.begin() + (y * 4 + x) * 4 + 4); };
  EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{248, 0, 0, 255}));
  EXPECT_EQ(at(1, 0), (std::vector<uint8_t>{0, 0, 248, 255}));
  EXPECT_EQ(at(0, 1), (std::vector<uint8_t>{0, 252, 0, 255}));
  EXPECT_EQ(at(2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(at(3, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(UnpackSpriteRuns(d.data(), static_cast<int64_t>(d.size()) - 1, px.data(), 4, 3), -1);
}

TEST_F(Terrainsprites, PackedRunsStopAtTheSpriteEnd) {
  // A 2 x 2 sprite: skip 3, then four pixels of which only the first fits;
  // then a three-byte count and pixels with their own alpha.
  std::vector<uint8_t> d;
  put16(d, 2), put16(d, 1);
  d.push_back(3), d.push_back(4);
  for (uint16_t p : {0xf81f, 0xffff, 0xffff, 0xffff}) put16(d, p);
  std::vector<uint8_t> px(16, 0xaa);
  ASSERT_EQ(UnpackSpritePacked(d.data(), static_cast<int64_t>(d.size()), px.data(), 2, 2), 0);
  EXPECT_EQ(std::vector<uint8_t>(px.begin() + 12, px.end()), (std::vector<uint8_t>{0, 0, 0, 128}));
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 12), std::vector<uint8_t>(12, 0));

  std::vector<uint8_t> a;
  put16(a, 1), put16(a, 1);
  a.insert(a.end(), {0xff, 0, 0, 1, 1});  // skip 1 written in the long form, one pixel
  a.insert(a.end(), {0xf8, 0x00, 77});
  ASSERT_EQ(UnpackSpritePacked(a.data(), static_cast<int64_t>(a.size()), px.data(), 2, 2), 0);
  EXPECT_EQ(std::vector<uint8_t>(px.begin() + 4, px.begin() + 8), (std::vector<uint8_t>{248, 0, 0, 77}));
  EXPECT_EQ(UnpackSpritePacked(a.data(), static_cast<int64_t>(a.size()) - 1, px.data(), 2, 2), -1);
}
