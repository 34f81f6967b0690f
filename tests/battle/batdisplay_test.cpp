#include "battle/batdisplay.h"

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "runtime/settings.h"

namespace {

int32_t frames = 0;

class BatDisplay : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    frames = 0;
    battleframehook = [](int32_t) { frames++; };
    batview = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f};
  }
  void TearDown() override {
    battleframehook = nullptr;
    batshow = 0;
    batworld::TearDown();
  }
};

TEST_F(BatDisplay, PacingCarriesShortSlices) {
  struct pacecase {
    const char *what;
    int64_t carried;
    int32_t last, t, now, frametime;
    int32_t ms;
    int64_t carriedafter;
  };
  const pacecase cases[] = {
      {"a short slice is carried", 0, 1000, 3000, 1005, 10, 0, 3000},
      {"carried slices add up", 8000, 1000, 3000, 1005, 10, 11, 0},
      {"a frame due runs what is carried", 0, 1000, 3000, 1030, 10, 3, 3000},
      {"a long slice runs at most a second", 0, 1000, 5000000, 1005, 10, 1000, 0},
      {"a clock that went back makes a frame due", 0, 5000, 2000, 100, 10, 2, 2000},
      {"the gap is at least 20 ms", 0, 1000, 500, 1019, 1, 0, 500},
      {"a negative carry is kept at 0", -9000, 1000, 0, 1005, 10, 0, 0},
  };
  for (const pacecase &c : cases) {
    SCOPED_TRACE(c.what);
    batpacing p{c.carried, c.last};
    EXPECT_EQ(pacedms(p, c.t, c.now, c.frametime), c.ms);
    EXPECT_EQ(p.carried, c.carriedafter);
  }
}

TEST_F(BatDisplay, NothingRunsWhileTheBattleIsNotShown) {
  batshow = 0;
  for (int32_t i = 0; i < 50; i++) drawunits(400000);
  EXPECT_EQ(frames, 0);
  batshow = 1;
  drawunits(400000);
  EXPECT_EQ(frames, 1);
}

TEST_F(BatDisplay, LayoutCentresTheColumns) {
  batwidth = 40;
  calcbatlayout(1600, 1000);
  EXPECT_FLOAT_EQ(batview.cell, 50.0f);
  EXPECT_FLOAT_EQ(batview.x0, 50.0f * 0.5f * (32 - 40) + 100.0f);
  EXPECT_FLOAT_EQ(batview.y0, 0.0f);
}

TEST_F(BatDisplay, UnitsAtScreenPoints) {
  const int32_t big = stand(soldier(0, body(2, 2)), 4, 4);
  const int32_t glider = stand(soldier(1), 10, 4);
  const int32_t tower = piece(BIGPIECE, 20, 4);
  const int32_t wall = piece(WALLPIECE, 24, 4);
  struct pointcase {
    float x, y;
    int32_t unit, terr;
  };
  batcell(10, 4)->anim[0] = 500;  // still gliding in from the left
  const pointcase cases[] = {
      {45.0f, 45.0f, big, -1},    {55.0f, 55.0f, big, -1},   {105.0f, 45.0f, glider, -1},
      {115.0f, 45.0f, glider, -1}, {125.0f, 45.0f, -1, -1},  {205.0f, 45.0f, tower, tower},
      {215.0f, 55.0f, tower, tower}, {245.0f, 45.0f, wall, wall}, {255.0f, 45.0f, -1, -1},
      {-5.0f, 45.0f, -1, -1},
  };
  for (const pointcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(batunitatscreen(c.x, c.y), c.unit);
    EXPECT_EQ(batterrunitatscreen(c.x, c.y), c.terr);
  }
}

}  // namespace
