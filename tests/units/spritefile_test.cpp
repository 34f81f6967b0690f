#include "units/spritefile.h"

#include <gtest/gtest.h>

#include <vector>

static void put16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

TEST(Spritefile, RunStepsMoveAlongAndDownRows) {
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

TEST(Spritefile, PackedRunsStopAtTheSpriteEnd) {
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
