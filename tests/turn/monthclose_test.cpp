/*
 * Checks the closing passes of the month: when a plane counts as discovered, which square
 * enchantments survive, and that the turn statistics are logged once a month. The plane and
 * enchantment tests walk a table of cases and call again() before each, because the passes read
 * and write global tables that would carry one case into the next. Each case sets up one slot or
 * square, runs the pass and reads the flag it left behind.
 */
#include "turn/monthclose.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magic/enchant.h"
#include "monthworldfixture.h"
#include "turn/monthend.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/treq.h"

namespace {

constexpr int32_t WARLOCK = 1901;
constexpr int16_t GEMDEPOSIT = 40;  // a square anybody may hold

class MonthClose : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    monlast = WARLOCK;
    plaintemplate(WARLOCK, "Test Flame Warlock");
    montab[WARLOCK].fx[0] = {FX_FLAMEWARLOCK, 1};
  }
  // Slot p knows the first n squares of plane q, column by column.
  static void know(int32_t q, int32_t p, int32_t n) {
    const plane &pl = planes[q];
    // The quotient picks the column and the remainder the row: at a height of 14, k = 21 is column
    // 1, row 7. n must not exceed the plane's area, or the columns run on past its edge.
    for (int32_t k = 0; k < n; k++) squares[pl.x0 + k / pl.h][k % pl.h].known[p] = 1;
  }
};

// The expected values fit a tenth of the squares, rounded down, but at least 20: 14x14 gives 19
// and is raised to 20, while 16x14 gives 22.
TEST_F(MonthClose, DiscoveryThresholds) {
  const struct {
    int32_t w, h, need;
  } cases[] = {{12, 12, 20}, {14, 14, 20}, {20, 10, 20}, {16, 14, 22}, {40, 40, 160}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(discoverythreshold(c.w, c.h), c.need);
  }
}

TEST_F(MonthClose, HumansDiscoverPlanes) {
  const struct {
    const char *what;
    int16_t ctrl;
    int32_t known;
    bool found;
  } cases[] = {{"human one square short", CTRL_HUMAN, 21, false},
               {"human at the threshold", CTRL_HUMAN, 22, true},
               {"network seat at the threshold", CTRL_NETSELF, 22, true},
               {"computer knowing everything", CTRL_AI, 224, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    controller[3] = c.ctrl;
    know(PLANE_HADES, 3, c.known);
    planediscovery();
    EXPECT_EQ((planes[PLANE_HADES].explored & PLANEFLAG_DISCOVERED) != 0, c.found);
    // Squares known in Hades must not count towards another plane.
    EXPECT_EQ(planes[PLANE_INFERNO].explored & PLANEFLAG_DISCOVERED, 0);
    controller[3] = CTRL_NONE;
  }
}

TEST_F(MonthClose, EnchantmentsLoseTheirGroundOrKeeper) {
  const struct {
    const char *what;
    // The enchantment itself always belongs to slot 0; holder is who owns the square under it, and
    // terr takes a terrain number or a TREQ_ code.
    int32_t type, flags, holder, terr;
    bool warlock, stays;
  } cases[] = {
      {"own square", 2, 0, 0, -1, false, true},
      {"square of a team mate", 2, 0, 1, -1, false, true},
      {"conquered square", 2, 0, 2, -1, false, false},
      {"guild hall on a conquered square", ENCH_FIRSTGUILD, ENCHFLAG_KEEP, 2, -1, false, true},
      {"own square of the wrong terrain", 2, 0, 0, TERR_LAKE, false, false},
      {"own square of the right terrain", 2, 0, 0, TREQ_ANYWHERE, false, true},
      {"circle of flames without a warlock", ENCH_CIRCLEOFFLAMES, 0, 0, -1, false, false},
      {"circle of flames with a warlock", ENCH_CIRCLEOFFLAMES, 0, 0, -1, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    again();
    ally(0, 1);
    const int32_t x = px(PLANE_VELTMARK, 5), y = 5;
    paint(x, y, 1, 1, GEMDEPOSIT);
    if (c.warlock) putunit(x, y, c.holder, WARLOCK);
    squares[x][y].owner = static_cast<int8_t>(c.holder);
    const int32_t e = putench(c.type, 0, x, y);
    enchs[e].flags = c.flags;
    enchs[e].terr = c.terr;
    cleansquares();
    EXPECT_EQ(enchs[e].type != 0, c.stays);
    // The marks are made after the cleaning, so a dropped enchantment must leave its square
    // unmarked too.
    enchantmarks();
    EXPECT_EQ((squares[x][y].spec & SQ_ENCHANTED) != 0, c.stays);
  }
}

TEST_F(MonthClose, TurnStatisticsOncePerMonth) {
  // Nobody plays: the month's end has no one to eliminate.
  controller[0] = CTRL_NONE;
  std::vector<std::string> turns;
  for (int32_t m = 0; m < 2; m++) {
    debuglevel = 1;
    testing::internal::CaptureStdout();
    aftergameturn();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find("--- turnstats turn ");
      // Cutting at the match drops whatever the log puts before the header.
      if (at != std::string::npos) turns.push_back(line.substr(at));
    }
    // The test advances the month itself, so the second header must read 61.
    gameturn++;
  }
  EXPECT_EQ(turns, (std::vector<std::string>{"--- turnstats turn 60 ---", "--- turnstats turn 61 ---"}));
}

}  // namespace
