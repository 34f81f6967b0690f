/*
 * Checks the random world generator and the height board under it. A world is made from a width, a
 * height and a seed, then read back from the global squares and planes, where it lies inside RINGS
 * border squares on each side. Some tests compare checksums for fixed seeds, others check the
 * rules that an accepted world keeps, or sizes for which no attempt can pass. The board has to be
 * set up with InitRandboard before it is read or changed, and the tests that end with fatal errors
 * show what happens otherwise.
 */
#include "worldgen/randommap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "genworld.h"
#include "runtime/log.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// FNV-1a over what generation writes into the squares of plane 0.
uint64_t worldchecksum() {
  uint64_t h = 1469598103934665603ull;
  // Takes the bytes as they lie in memory, so the stored checksums hold for one byte order and for
  // the present field widths.
  auto mix = [&h](const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  const plane &pl = planes[PLANE_VELTMARK];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      const square &sq = squares[x][y];
      // Fields are mixed singly, so padding and fields not listed here cannot change the sum.
      // Their order is part of the checksum.
      mix(&sq.terrain, sizeof sq.terrain);
      mix(&sq.ground, sizeof sq.ground);
      mix(&sq.temp, sizeof sq.temp);
      mix(&sq.spec, sizeof sq.spec);
      mix(sq.gems, sizeof sq.gems);
      mix(sq.corpses, sizeof sq.corpses);
      // Stops at the end of the string, leaving out whatever bytes lie behind it in the array.
      mix(sq.name, strlen(sq.name));
    }
  return h;
}

struct sizecase {
  int32_t w, h;
  uint32_t seed;
};
constexpr sizecase generated[] = {
    {40, 28, 1}, {40, 28, 2}, {50, 36, 3}, {60, 44, 4}, {70, 52, 5}, {80, 60, 6}, {80, 60, 7}, {20, 20, 8},
};

// Sea squares of the world inside its rings.
int32_t innersea(int32_t w, int32_t h) {
  // RINGS skips the border, whose Deep Sea would otherwise add to the count.
  int32_t n = 0;
  for (int32_t x = RINGS; x < RINGS + w; x++)
    for (int32_t y = RINGS; y < RINGS + h; y++) n += seaterrain(squares[x][y].terrain);
  return n;
}

}  // namespace

TEST(Randommap, SameSeedGivesTheSameWorld) {
  struct goldcase {
    int32_t w, h;
    uint32_t seed;
    uint64_t checksum;
  };
  // These sums pin the generator's exact output: a change in the order or number of its random
  // draws will normally alter them, even if the worlds still keep their rules.
  const goldcase cases[] = {
      {40, 28, 11, 7373682645457745428ull},
      {50, 36, 12, 5230387850682842750ull},
      {80, 60, 13, 34981468228856649ull},
  };
  for (const goldcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makerandommap(c.w, c.h, c.seed);
    const uint64_t first = worldchecksum();
    // The second run starts with the first world still in memory, so leftovers that leak into the
    // result would show as a different sum.
    makerandommap(c.w, c.h, c.seed);
    EXPECT_EQ(worldchecksum(), first);
    EXPECT_EQ(first, c.checksum) << std::hex << first;
  }
  makerandommap(50, 36, 12);
  const uint64_t one = worldchecksum();
  makerandommap(50, 36, 14);
  EXPECT_NE(worldchecksum(), one);
}

TEST(Randommap, AcceptedWorldsKeepTheirRules) {
  for (const sizecase &c : generated) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    makerandommap(c.w, c.h, c.seed);
    const plane &pl = planes[PLANE_VELTMARK];
    ASSERT_EQ(planelast, PLANE_VELTMARK);
    ASSERT_EQ(pl.w, c.w + RANDOMMAP_BORDER);
    ASSERT_EQ(pl.h, c.h + RANDOMMAP_BORDER);
    EXPECT_EQ(worldw, pl.w);
    EXPECT_EQ(worldh, pl.h);
    // Two rings of Void outside two rings of Deep Sea.
    for (int32_t x = 0; x < pl.w; x++)
      for (int32_t y = 0; y < pl.h; y++) {
        // Distance to the nearest edge, 0 on the outermost squares. In a plane 44 wide, x = 42
        // gives 44 - 1 - 42 = 1 when the other distances are larger.
        const int32_t ring = std::min({x, y, pl.w - 1 - x, pl.h - 1 - y});
        if (ring < 2) {
          ASSERT_EQ(squares[x][y].terrain, TERR_VOID) << x << "," << y;
        } else if (ring < RINGS) {
          ASSERT_EQ(squares[x][y].terrain, TERR_DEEPSEA) << x << "," << y;
        }
      }
    // The accepted share of sea; land at the centre and three squares west
    // and east of it.
    const float share = static_cast<float>(innersea(c.w, c.h)) / static_cast<float>(c.w * c.h);
    EXPECT_GE(share, SEASHARE_MIN);
    EXPECT_LE(share, SEASHARE_MAX);
    for (int32_t dx = -CENTRELAND_SPREAD; dx <= CENTRELAND_SPREAD; dx += CENTRELAND_SPREAD)
      EXPECT_FALSE(seaterrain(squares[RINGS + c.w / 2 + dx][RINGS + c.h / 2].terrain)) << dx;
    // The two outermost rows and columns of the world are sea.
    for (int32_t x = RINGS; x < RINGS + c.w; x++)
      for (int32_t y = RINGS; y < RINGS + c.h; y++)
        if (x < RINGS + 2 || y < RINGS + 2 || x >= RINGS + c.w - 2 || y >= RINGS + c.h - 2) {
          ASSERT_TRUE(seaterrain(squares[x][y].terrain)) << x << "," << y;
        }
  }
}

TEST(Randommap, AWorldThatCanNeverPassEndsWithTheBestAttempt) {
  // Three squares east of the centre of a world 10 wide lie in its ring of
  // water, so no attempt passes.
  testing::internal::CaptureStderr();
  // The centre column is 10 / 2 = 5 and three east of it is 8, one of the two outer columns, 8 and
  // 9, that are always sea. The test for land there fails each time.
  makerandommap(10, 30, 21);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no world passed in 200 attempts, keeping the best one"), std::string::npos) << err;
  EXPECT_EQ(planes[PLANE_VELTMARK].w, 10 + RANDOMMAP_BORDER);
  EXPECT_EQ(planes[PLANE_VELTMARK].h, 30 + RANDOMMAP_BORDER);
}

TEST(Randommap, WorldsWithoutLandStillEnd) {
  // Four columns are all ring water: no attempt has land, and the world
  // made of sea gets its features without a square to put a forest on.
  testing::internal::CaptureStderr();
  makerandommap(4, 20, 22);
  testing::internal::GetCapturedStderr();
  // Two columns of water from either side cover all four, so all 80 inner squares are sea.
  EXPECT_EQ(innersea(4, 20), 4 * 20);
}

TEST(Randommap, BoardLevelsAndTops) {
  seedworld(23);
  InitRandboard(16, 12);
  for (int32_t x = 0; x < 16; x++)
    for (int32_t y = 0; y < 12; y++) {
      // A new board is nearly flat, within 0.03 of 100.
      EXPECT_GE(GetLevel(x, y), 99.97f);
      EXPECT_LE(GetLevel(x, y), 100.03f);
    }
  const struct {
    int32_t x, y;
  } off[] = {{-1, 0}, {0, -1}, {16, 0}, {0, 12}, {-100, 500}};
  // Reading off the board is allowed and gives the default level, so callers can look at
  // neighbours without checking the edges.
  for (const auto &o : off) EXPECT_EQ(GetLevel(o.x, o.y), BOARDDEFAULT) << o.x << "," << o.y;

  float before[16][12];
  for (int32_t x = 0; x < 16; x++)
    for (int32_t y = 0; y < 12; y++) before[x][y] = GetLevel(x, y);
  // Adds a mound that falls off with the squared distance: the centre gains the full 2.0, a cell
  // two away (16 - 4) x 2 / 16 = 1.5, and cells at distance 4 or more nothing.
  CreateTop(8, 6, 4, 2.0f);
  for (int32_t x = 0; x < 16; x++)
    for (int32_t y = 0; y < 12; y++) {
      const int32_t d2 = (x - 8) * (x - 8) + (y - 6) * (y - 6);
      const float expect = d2 < 16 ? before[x][y] + static_cast<float>(16 - d2) * 2.0f / 16.0f : before[x][y];
      EXPECT_FLOAT_EQ(GetLevel(x, y), expect) << x << "," << y;
    }
  // A top over the corner changes only the cells on the board.
  CreateTop(-1, -1, 3, -1.0f);
  EXPECT_FLOAT_EQ(GetLevel(0, 0), before[0][0] - 7.0f / 9.0f);
  EXPECT_FLOAT_EQ(GetLevel(1, 0), before[1][0] - 4.0f / 9.0f);
  EXPECT_FLOAT_EQ(GetLevel(2, 0), before[2][0]);
  releaserandboard();
}

TEST(Randommap, BoardMisuseIsFatal) {
  // The first two checks need the board to be absent, whatever ran before. Each death test runs
  // its statement in a child process, so the board of this process stays released.
  releaserandboard();
  EXPECT_DEATH(GetLevel(0, 0), "GetLevel: init randboard first");
  EXPECT_DEATH(CreateTop(0, 0, 2, 1.0f), "CreateTop: init randboard first");
  EXPECT_DEATH(InitRandboard(0, 8), "InitRandboard, bad!");
  EXPECT_DEATH(InitRandboard(8, -8), "InitRandboard, bad!");
  EXPECT_DEATH(makerandommap(0, 10, 1), "InitRandboard, bad!");
}

TEST(Randommap, NewGameRefusesWorldsTooLargeForTheMap) {
  makeworld({});
  // A valid society, because an unknown one ends the program and would hide the size check.
  mapsetup.society = SOC_EMPIRE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(newgame(RANDOMMAP_MAXW + 1, 40, NEWGAME_MAINONLY), -1);
  EXPECT_EQ(newgame(40, RANDOMMAP_MAXH + 1, NEWGAME_MAINONLY), -1);
  testing::internal::GetCapturedStderr();
  // The refusal comes before any plane is made, so the empty world is still empty.
  EXPECT_EQ(planelast, -1);
}

TEST(Randommap, NewGameNeedsAKnownSociety) {
  makeworld({});
  // Valid societies are numbered below SOCIETIES, so the count itself is the first bad value.
  mapsetup.society = SOCIETIES;
  EXPECT_DEATH(newgame(40, 28, NEWGAME_MAINONLY), "ss: bad socnr");
  // mapsetup is shared by the tests, so the bad value must not stay in it.
  mapsetup.society = SOC_RANDOM;
}
