/*
 * Checks how slices of battle time become display frames and how cells map to screen pixels. The
 * pacing tests feed pacedms a batpacing of their own, which holds the unspent time and the clock
 * of the last frame. The drawunits test goes through the shared batpacer and counts frames with a
 * hook. The layout and point tests work on the global batview, which the fixture sets afresh
 * before each test.
 */
#include "battle/batdisplay.h"

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "runtime/log.h"
#include "runtime/settings.h"

namespace {

// Kept outside the fixture because the hook is a lambda without captures and can only reach a
// variable of static lifetime.
int32_t frames = 0;

class BatDisplay : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    frames = 0;
    battleframehook = [](int32_t) { frames++; };
    // Ten pixels a cell from origin 0, so the cell (4, 4) covers pixels 40 to 50 both ways.
    batview = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0, 0};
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
    int32_t ms;  // -1 no frame
    int64_t carriedafter;
    int32_t lastafter;
  };
  // Slices and carry are in microseconds, clocks and results in milliseconds: 8000 carried plus
  // 3000 gives 11 ms and empties the carry. The slice of 5000000 runs 1000 ms and the rest is
  // dropped, not carried.
  const pacecase cases[] = {
      {"a short slice is carried", 0, 1000, 3000, 1005, 10, -1, 3000, 1000},
      {"carried slices add up", 8000, 1000, 3000, 1005, 10, 11, 0, 1005},
      {"a frame due runs no time and keeps the carry", 0, 1000, 3000, 1030, 10, 0, 3000, 1030},
      {"a long slice runs at most a second", 0, 1000, 5000000, 1005, 10, 1000, 0, 1005},
      {"a clock that went back makes a frame due", 0, 5000, 2000, 100, 10, 0, 2000, 100},
      {"the gap is at least 20 ms", 0, 1000, 500, 1019, 1, -1, 500, 1000},
      {"a negative carry is kept at 0", -9000, 1000, 0, 1005, 10, -1, 0, 1000},
  };
  for (const pacecase &c : cases) {
    SCOPED_TRACE(c.what);
    batpacing p{c.carried, c.last};
    EXPECT_EQ(pacedms(p, c.t, c.now, c.frametime), c.ms);
    EXPECT_EQ(p.carried, c.carriedafter);
    EXPECT_EQ(p.lastframe, c.lastafter);
  }
}

// Short slices handed over while frames fall due run their time once, in
// the slice that makes it long enough, and refresh the view in between.
TEST_F(BatDisplay, ShortSlicesRunTheirTimeOnce) {
  batpacing p{0, 0};
  int32_t ran = 0, refreshes = 0;
  for (int32_t i = 1; i <= 40; i++) {
    // The clock moves 40 ms a call, so a frame is due each time. Carries of 5, 10 and 15 ms only
    // refresh; the fourth slice makes 20 ms and runs. Ten such rounds give 200 ms and 30
    // refreshes.
    const int32_t ms = pacedms(p, 5000, 40 * i, 16);
    if (ms > 0) ran += ms;
    if (ms == 0) refreshes++;
  }
  EXPECT_EQ(ran, 200);  // 40 slices of 5 ms
  EXPECT_EQ(refreshes, 30);
  EXPECT_EQ(p.carried, 0);
}

TEST_F(BatDisplay, NothingRunsWhileTheBattleIsNotShown) {
  batshow = 0;
  for (int32_t i = 0; i < 50; i++) drawunits(400000);
  EXPECT_EQ(frames, 0);
  batshow = 1;
  drawunits(400000);
  EXPECT_EQ(frames, 1);
  // The frames just ran: a slice with nothing to run waits for the next
  // frame to fall due, and then refreshes the view.
  drawunits(0);
  EXPECT_EQ(frames, 1);
  // Winding the last frame back a second makes one due at once, without the test having to wait.
  batpacer.lastframe = msclock() - 1000;
  drawunits(0);
  EXPECT_EQ(frames, 2);
}

TEST_F(BatDisplay, LayoutCentresTheColumns) {
  batwidth = 40;
  calcbatlayout(1600, 1000);
  EXPECT_FLOAT_EQ(batview.cell, 50.0f);
  // This comes to 25 * -8 + 100 = -100: a field wider than 32 columns starts left of the screen's
  // edge.
  EXPECT_FLOAT_EQ(batview.x0, 50.0f * 0.5f * (32 - 40) + 100.0f);
  EXPECT_FLOAT_EQ(batview.y0, 0.0f);
  EXPECT_EQ(batview.screenw, 1600);
  EXPECT_EQ(batview.screenh, 1000);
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
