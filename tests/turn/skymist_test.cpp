// The Sky's clouds at the month's end, and mist.
#include "turn/skymist.h"

#include <string>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "runtime/textutil.h"
#include "turn/monthworldfixture.h"
#include "turn/worldroutines.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t TERR_MISTYSEA = 285;

class SkyMist : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    saved = terraintab[TERR_MISTYSEA];
  }
  void TearDown() override {
    terraintab[TERR_MISTYSEA] = saved;
    monthworld::TearDown();
  }
  terrain saved;
};

int32_t count(int32_t p, int16_t t) {
  int32_t n = 0;
  for (int32_t x = planes[p].x0; x < planes[p].x0 + planes[p].w; x++)
    for (int32_t y = 0; y < planes[p].h; y++) n += squares[x][y].terrain == t;
  return n;
}

TEST_F(SkyMist, DispersingCloudsClearUnlessTheStrangeMistHoldsThem) {
  const int32_t x = px(PLANE_SKY, 8), y = 7;
  const struct {
    const char *name;
    int32_t mist;
    bool clears;  // the cloud's own draw, under the mist, is below 25
    bool want;
  } cases[] = {{"no mist, any draw", 0, false, true},
               {"no mist", 0, true, true},
               {"under the mist, lucky", 3, true, true},
               {"under the mist, unlucky", 3, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    mistleft = c.mist;
    paint(x, y, 1, 1, TERR_DISPERSINGCLOUDS);
    ASSERT_NE(seedwhere([&] { return rnd(100) < 50 && (c.mist == 0 || (rnd(100) < 25) == c.clears); }), 0u);
    skystorms();
    EXPECT_EQ(count(PLANE_SKY, TERR_DISPERSINGCLOUDS), c.want ? 0 : 1);
    EXPECT_EQ(count(PLANE_SKY, TERR_SKY), MW_W * MW_H - (c.want ? 0 : 1));
  }
}

TEST_F(SkyMist, ADriftingCloudCarriesItsUnits) {
  const int32_t x = px(PLANE_SKY, 8), y = 7;
  paint(x, y, 1, 1, TERR_UNSTABLECLOUDS);
  squares[x][y].owner = 2;
  squares[x][y].ownedago[2] = 0;
  squares[x][y].spec = SQ_ACTIVE;
  const int32_t a = putunit(x, y, 2, MW_SOLDIER);
  const int32_t b = putunit(x, y, 2, MW_SOLDIER);
  // A storm month; the cloud neither settles nor disperses, drifts up or
  // left (squares already passed), then nothing fills in.
  int32_t dx = 0, dy = 0;
  ASSERT_NE(seedwhere([&] {
              if (rnd(100) >= 50 || rnd(100) < 5 || rnd(100) < 10 || rnd(100) >= 50) return false;
              dx = rnd(3) - 1;
              dy = rnd(3) - 1;
              return dy < 0 || (dy == 0 && dx < 0);
            }),
            0u);
  skystorms();
  const int32_t tx = x + dx, ty = y + dy;
  EXPECT_EQ(squares[tx][ty].terrain, TERR_UNSTABLECLOUDS);
  EXPECT_EQ(squares[tx][ty].owner, 2);
  EXPECT_EQ(squares[tx][ty].spec, SQ_ACTIVE);
  for (const int32_t u : {a, b}) {
    EXPECT_EQ(unittab[u].x, tx);
    EXPECT_EQ(unittab[u].y, ty);
  }
  EXPECT_EQ(squnits[tx][ty], 2);
  EXPECT_EQ(squares[x][y].terrain, TERR_SKY);
  EXPECT_EQ(squares[x][y].owner, PL_INDEPENDENTS);
  EXPECT_EQ(squares[x][y].ownedago[2], -1);
  EXPECT_EQ(squares[x][y].spec, 0u);
  EXPECT_EQ(squnits[x][y], 0);
}

TEST_F(SkyMist, OpenSkyClosedInByCloudsFillsIn) {
  const int32_t x0 = px(PLANE_SKY, 0);
  // A Sky square closed in by clouds becomes cloud itself.
  paint(x0 + 3, 3, 3, 3, TERR_CLOUDS);
  paint(x0 + 4, 4, 1, 1, TERR_SKY);
  ASSERT_NE(seedwhere([] { return rnd(100) < 50; }), 0u);
  skystorms();
  EXPECT_EQ(squares[x0 + 4][4].terrain, TERR_UNSTABLECLOUDS);
  // Quiet months change nothing.
  again();
  paint(x0 + 3, 3, 3, 3, TERR_CLOUDS);
  paint(x0 + 4, 4, 1, 1, TERR_SKY);
  ASSERT_NE(seedwhere([] { return rnd(100) >= 50; }), 0u);
  skystorms();
  EXPECT_EQ(squares[x0 + 4][4].terrain, TERR_SKY);
}

// Months in which a misty sea spreads mist, and how far its mist lies.
struct mistrun {
  int32_t spreads = 0;
  int32_t farthest = 0;
  int32_t misty = 0;  // squares that ever had mist at a month's end, counted per month
};

mistrun runmist(int32_t months, int32_t x, int32_t y) {
  mistrun r;
  for (int32_t m = 0; m < months; m++) {
    debuglevel = 1;
    testing::internal::CaptureStdout();
    mistmonth();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    if (out.find("mist: spread from") != std::string::npos) r.spreads++;
    for (int32_t i = 0; i < MW_W; i++)
      for (int32_t j = 0; j < MW_H; j++)
        if (squares[i][j].spec & SQ_MIST) {
          r.misty++;
          const int32_t d = isqrt((i - x) * (i - x) + (j - y) * (j - y));
          if (d > r.farthest) r.farthest = d;
        }
  }
  return r;
}

// Radius 0 stands for 5 (mist lying farther than 1 shows it is not taken
// literally), a negative radius lets no mist out, and mist never lies
// beyond the radius.
TEST_F(SkyMist, MistySquaresBreatheMistWithinTheirRadius) {
  const struct {
    const char *name;
    int64_t rare, radius;
    int32_t minspreads, maxspreads, nearest, farthest;
  } cases[] = {
      {"every month, radius 0", 0, 0, 200, 200, 2, 5},
      {"radius 1", 0, 1, 200, 200, 1, 1},
      {"a negative radius", 0, -1, 200, 200, 0, 0},
      {"one month in five", 20, 0, 25, 60, 1, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    terrain &t = terraintab[TERR_MISTYSEA];
    t.props[0] = {TPROP_MISTRARE, c.rare};
    t.props[1] = {TPROP_MISTRADIUS, c.radius};
    t.props[2] = {0, 0};
    paint(8, 7, 1, 1, TERR_MISTYSEA);
    seedrnd(99);
    const mistrun r = runmist(200, 8, 7);
    EXPECT_GE(r.spreads, c.minspreads);
    EXPECT_LE(r.spreads, c.maxspreads);
    EXPECT_GE(r.farthest, c.nearest);
    EXPECT_LE(r.farthest, c.farthest);
    if (c.radius < 0) {
      EXPECT_EQ(r.misty, 0);
    } else {
      EXPECT_GT(r.misty, 0);
    }
  }
}

}  // namespace
