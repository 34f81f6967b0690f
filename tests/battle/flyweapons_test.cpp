#include "battle/flyweapons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "battle/weapon.h"
#include "battle/weaponattack.h"
#include "battle/weaponhit.h"
#include "rndscript.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t ARROW = 4986;  // the test missile

void missile(int32_t mode, int32_t look = 7) {
  weapon &w = weapontab[ARROW];
  memset(&w, 0, sizeof w);
  snprintf(w.name, sizeof w.name, "%s", "Test Dart");
  w.trgrank = 1;
  w.range = 10;
  w.dmgtype = DT_SLASH;
  w.dmg = 1;
  w.flymode = mode;
  w.flylook = look;
  w.next = -1;
}

std::vector<std::pair<int32_t, float>> drawn;

class FlyWeapons : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    clearflyweps();
    batpace = 0;
    batshow = 0;
    drawn.clear();
    drawflywephook = [](int32_t look, float x, float) { drawn.push_back({look, x}); };
  }
  void TearDown() override {
    clearflyweps();
    drawflywephook = nullptr;
    batsteps = {};
    batshow = 0;
    batworld::TearDown();
  }
};

TEST_F(FlyWeapons, SpeedByModeAndDistance) {
  struct speedcase {
    int32_t mode, col, row, tcol, trow;
    int32_t startx, starty, speed;
  };
  const speedcase cases[] = {
      {0, 0, 0, 3, 0, 1, 1, 1000000 / 300},
      {1, 0, 0, 0, 4, 1, 1, 230000 / 400},
      {2, 2, 2, 2, 2, 5, 5, 140000 / 1},  // no way to go counts one hundredth
      {8, 0, 0, 3, 4, 1, 1, 640000 / 500},
      {12, 0, 0, 3, 0, 1, 1, 340000 / 300},
      {13, 0, 0, 3, 0, 1, 1, 140000 / 300},
      {11, 0, 0, 5, 2, 9, 45, 340000 / 2002},  // hypot(100, 2000) rounded down
  };
  for (const speedcase &c : cases) {
    SCOPED_TRACE(c.mode);
    clearflyweps();
    missile(c.mode);
    const int32_t i = addflywep(-1, ARROW, 5, 2, c.col, c.row, c.tcol, c.trow, 0);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(flyweps[i].startx, c.startx);
    EXPECT_EQ(flyweps[i].starty, c.starty);
    EXPECT_EQ(flyweps[i].targetx, 2 * c.tcol + 1);
    EXPECT_EQ(flyweps[i].targety, 2 * c.trow + 1);
    EXPECT_EQ(flyweps[i].speed, c.speed);
    EXPECT_EQ(flyweps[i].progress, 0);
  }
}

TEST_F(FlyWeapons, StartPointsOfFallingAndSweepingMissiles) {
  // Mode 9 draws 0..9 and falls from above and right, mode 10 draws 0..19
  // and sweeps in from the left; each draws once.
  missile(9);
  scriptdraws({{10, 7, 7}});
  randstate s = rndstate();
  addflywep(-1, ARROW, 1, 2, 0, 0, 4, 3, 0);
  EXPECT_EQ(drawssince(s), 1);
  EXPECT_EQ(flyweps[0].startx, 2 * 4 + 7 / 3 + 17);
  EXPECT_EQ(flyweps[0].starty, 7 + 7 + 40);
  clearflyweps();
  missile(10);
  scriptdraws({{20, 13, 13}});
  addflywep(-1, ARROW, 1, 2, 0, 0, 4, 3, 0);
  EXPECT_EQ(flyweps[0].startx, 8 - 13);
  EXPECT_EQ(flyweps[0].starty, 7);
  // A larger unit launches from the centre of its footprint.
  clearflyweps();
  missile(0);
  const int32_t big = stand(soldier(0, body(3, 2)), 2, 2);
  s = rndstate();
  addflywep(big, ARROW, 1, 2, 2, 2, 9, 2, 0);
  EXPECT_EQ(drawssince(s), 0);
  EXPECT_EQ(flyweps[0].startx, 4 + 3);
  EXPECT_EQ(flyweps[0].starty, 4 + 2);
}

TEST_F(FlyWeapons, AFullTableDropsTheLaunch) {
  missile(1);
  for (int32_t i = 0; i < MAXFLYWEPS; i++) ASSERT_EQ(addflywep(-1, ARROW, 1, 2, 0, 0, 1, 0, 0), i);
  EXPECT_EQ(flyweplast, MAXFLYWEPS - 1);
  EXPECT_EQ(addflywep(-1, ARROW, 1, 2, 0, 0, 1, 0, 0), -1);
  flyweps[17].weapon = FLYFREE;
  EXPECT_EQ(addflywep(-1, ARROW, 1, 2, 0, 0, 1, 0, 0), 17);
  // A launch from no cell takes no record.
  clearflyweps();
  EXPECT_EQ(addflywep(-1, ARROW, 1, 2, -1, 0, 1, 0, 0), -1);
  EXPECT_EQ(flyweplast, -1);
}

// A launch takes the lowest free record, however the arrivals before it
// left the table: each launch is held against a search of the whole table
// from its start, the way records were always found.
TEST_F(FlyWeapons, LaunchesTakeTheLowestFreeRecord) {
  const auto lowestfree = [] {
    const int32_t top = std::min(flyweplast + 1, MAXFLYWEPS - 1);
    for (int32_t i = 0; i <= top; i++)
      if (flyweps[i].weapon == FLYFREE) return i;
    return -1;
  };
  struct launchcase {
    uint32_t seed;
    int32_t rounds, most;  // rounds of launches and runs; the most launches a round
    bool drawer;           // a shown battle with a drawer steps one at a time
  };
  const launchcase cases[] = {{21, 30, 8, false}, {22, 40, 60, false}, {23, 12, 400, false}, {24, 20, 30, true}};
  for (const launchcase &k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed);
    std::mt19937 gen(k.seed);
    clearflyweps();
    batshow = k.drawer ? 1 : 0;
    for (int32_t round = 0; round < k.rounds; round++) {
      missile(static_cast<int32_t>(gen() % FLYMODES));
      const int32_t launches = 1 + static_cast<int32_t>(gen() % static_cast<uint32_t>(k.most));
      for (int32_t n = 0; n < launches; n++) {
        const int32_t want = lowestfree();
        const int32_t tcol = static_cast<int32_t>(gen() % 40), trow = static_cast<int32_t>(gen() % BATROWS);
        ASSERT_EQ(addflywep(-1, ARROW, 1, 2, 0, 0, tcol, trow, 0), want) << "round " << round << ", launch " << n;
      }
      const int32_t steps[] = {1, 3, 40, 100, 700, -1};
      runflyweps(steps[gen() % 6]);
    }
    runflyweps(-1);
    EXPECT_EQ(flyweplast, -1);
    EXPECT_EQ(lowestfree(), 0);
  }
  batshow = 0;
}

TEST_F(FlyWeapons, ArrivalsInRecordOrderSpareWhatTheVolleyStruck) {
  missile(1);
  weapontab[ARROW].wspec = WSPEC_SURESTRIKE | wspecbit("nostr");
  weapontab[ARROW].dmg = 3;
  doweaponattackhook = doweaponattack;
  infight = 1;
  const int32_t a = stand(soldier(0), 2, 5);
  const int32_t v = stand(soldier(1), 6, 5);
  unittab[v].hp = 300;
  struct volleycase {
    uint8_t repeat;
    int32_t tcol;
    int32_t skipped;
    bool struck;
  };
  const volleycase cases[] = {
      {0, 6, 1, true},    // the second missile spares the victim
      {1, 6, 0, true},    // a spell of several attacks strikes again
      {0, 60, 0, false},  // off the field: resolved and freed, nobody struck
  };
  for (const volleycase &c : cases) {
    SCOPED_TRACE(c.tcol * 10 + c.repeat);
    memset(volleyhit, 0, sizeof volleyhit);
    volleyrepeat = c.repeat;
    addflywep(a, ARROW, 0, 2, 2, 5, c.tcol, 5, 0);
    addflywep(a, ARROW, 0, 2, 2, 5, c.tcol, 5, 0);
    flyweps[1].speed = flyweps[0].speed / 2;
    debuglevel = 2;
    testing::internal::CaptureStdout();
    runflyweps(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    EXPECT_EQ(flyweplast, -1);
    int32_t skipped = 0;
    for (size_t at = out.find("already flywhacked"); at != std::string::npos;
         at = out.find("already flywhacked", at + 1))
      skipped++;
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(volleyhit[v] != 0, c.struck);
    // The first record arrives first.
    EXPECT_LT(out.find("flywep 0 arrived"), out.find("flywep 1 arrived"));
  }
  volleyrepeat = 0;
  infight = 0;
}

TEST_F(FlyWeapons, StepsAdvanceAndFreeTheTopRecords) {
  missile(0);
  addflywep(-1, ARROW, 1, 2, 0, 0, 30, 0, 0);
  addflywep(-1, ARROW, 1, 2, 0, 0, 0, 0, 0);
  const int32_t slow = flyweps[0].speed;
  runflyweps(1);
  EXPECT_EQ(flyweps[0].progress, slow);
  EXPECT_EQ(flyweps[1].weapon, FLYFREE);  // no way to go: 1,000,000 arrives at once
  EXPECT_EQ(flyweplast, 0);
  flyweps[0].speed = 0;  // never below one a step
  runflyweps(3);
  EXPECT_EQ(flyweps[0].progress, slow + 3);
}

TEST_F(FlyWeapons, NothingIsDrawnWhileTheBattleIsNotShown) {
  missile(4, 31);
  addflywep(-1, ARROW, 1, 2, 0, 0, 35, 0, 0);
  runflyweps(8);
  EXPECT_TRUE(drawn.empty());
  batshow = 1;
  batview = {100.0f, 50.0f, 10.0f, 0.0f, 0.0f, 0, 0};
  runflyweps(4);
  // Mode 4 is drawn on even steps only.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].first, 31);
  missile(1);
  clearflyweps();
  drawn.clear();
  addflywep(-1, ARROW, 1, 2, 0, 0, 35, 0, 0);
  runflyweps(1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, FLYARROWLOOK);
}

TEST_F(FlyWeapons, ModesDrawnOnEachStep) {
  struct stepcase {
    int32_t step;
    std::vector<int32_t> modes;
  };
  const stepcase cases[] = {
      {4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {1, {0, 1, 5, 7, 12}},
      {3, {0, 1, 5, 7, 12}},
      {2, {0, 1, 4, 5, 7, 8}},
      {6, {0, 1, 4, 5, 7, 8}},
  };
  for (const stepcase &c : cases) {
    SCOPED_TRACE(c.step);
    std::vector<int32_t> got;
    for (int32_t m = 0; m <= 13; m++)
      if (flydrawnonstep(m, c.step)) got.push_back(m);
    EXPECT_EQ(got, c.modes);
  }
}

TEST_F(FlyWeapons, ScreenPlaceBetweenStartAndTarget) {
  batview = {100.0f, 50.0f, 10.0f, 0.0f, 0.0f, 0, 0};
  missile(2);
  addflywep(-1, ARROW, 1, 2, 0, 0, 4, 0, 0);
  flyweps[0].progress = 50000;
  float x, y;
  flywepscreenpos(0, x, y);
  // From the centre of cell 0 (105) to that of cell 4 (145), raised a tenth.
  EXPECT_FLOAT_EQ(x, 125.0f);
  EXPECT_FLOAT_EQ(y, 55.0f - 1.0f);
}

// A projectile as plain stepping sees it.
struct flight {
  bool live;
  int32_t progress, speed;
};

// Steps the flights one step at a time, as many steps as a run of steps
// takes (all it needs for a negative count), each arrival recorded in order.
void stepplainly(std::vector<flight> &plain, int32_t steps, std::vector<int32_t> &order) {
  const int32_t last = steps < 0 ? FLYDONESTEPS : steps;
  for (int32_t step = 1; step <= last; step++) {
    bool any = false;
    for (const flight &f : plain) any = any || f.live;
    if (!any) return;
    for (size_t i = 0; i < plain.size(); i++) {
      flight &f = plain[i];
      if (!f.live) continue;
      f.progress += std::max(f.speed, 1);
      if (f.progress > FLYARRIVED) {
        f.live = false;
        order.push_back(static_cast<int32_t>(i));
      }
    }
  }
}

// The unit the projectiles that a death blast sets off are launched for.
int32_t blastlauncher = -1;

// A death blast launches projectiles from where the unit fell, some far and
// some near, while the run that killed it goes on.
int32_t launchonblast(int32_t, int32_t, int64_t, int32_t, int32_t col, int32_t row, int32_t, int32_t, int32_t) {
  for (int32_t k = 0; k < 3; k++) addflywep(blastlauncher, ARROW, 0, 2, col, row, col + 1 + 3 * k, row + (k & 1), 0);
  return 0;
}

}  // namespace

// Undrawn, the steps before the next arrival are taken at once: the records
// must arrive in the order and leave the progress that stepping one at a
// time gives, whatever the speeds, the head starts and the step limits.
TEST_F(FlyWeapons, StepsTakenAtOnceArriveAsStepByStep) {
  struct runcase {
    uint32_t seed;
    int32_t records, steps;
    uint8_t shown;  // a shown battle with no way to draw projectiles takes the steps at once too
    bool drawer;    // with one, every step is drawn
  };
  const runcase cases[] = {{1, 1, -1, 0, true},   {2, 5, 1, 0, true},    {3, 12, 7, 0, true},
                           {4, 40, 100, 0, true}, {5, 40, -1, 0, true},  {6, 80, 250, 0, true},
                           {7, 40, -1, 1, false}, {8, 80, 250, 1, true}, {9, 40, 100, 1, false},
                           {10, 700, 300, 0, true},  {11, 300, -1, 0, true}};
  for (const runcase &k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.records << " records, " << k.steps
                                    << " steps, shown " << int{k.shown});
    std::mt19937 gen(k.seed);
    clearflyweps();
    batshow = k.shown;
    if (!k.drawer) drawflywephook = nullptr;
    std::vector<flight> plain;
    for (int32_t i = 0; i < k.records; i++) {
      flywep &f = flyweps[i];
      f = {};
      // A few records stay free between the flying ones.
      const bool live = gen() % 8 != 0;
      f.weapon = live ? FLYDRAIN : FLYFREE;
      const int32_t speeds[] = {0, -5, 1, 77, 140000 / 33, 1000000, static_cast<int32_t>(gen() % 5000)};
      f.speed = speeds[gen() % 7];
      f.progress = static_cast<int32_t>(gen() % (FLYARRIVED + 1));
      plain.push_back({live, f.progress, f.speed});
      if (live) flyweplast = i;
    }
    // The plain stepping, arrivals recorded in order.
    std::vector<int32_t> order;
    stepplainly(plain, k.steps, order);
    debuglevel = 2;
    testing::internal::CaptureStdout();
    runflyweps(k.steps);
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    std::vector<int32_t> arrived;
    for (size_t at = out.find("flywep "); at != std::string::npos; at = out.find("flywep ", at + 1))
      arrived.push_back(atoi(out.c_str() + at + 7));
    EXPECT_EQ(arrived, order);
    int32_t top = -1;
    for (size_t i = 0; i < plain.size(); i++) {
      EXPECT_EQ(flyweps[i].weapon != FLYFREE, plain[i].live) << i;
      if (plain[i].live) {
        EXPECT_EQ(flyweps[i].progress, plain[i].progress) << i;
        top = static_cast<int32_t>(i);
      }
    }
    EXPECT_EQ(flyweplast, top);
    batshow = 0;
    drawflywephook = [](int32_t look, float x, float) { drawn.push_back({look, x}); };
  }
}

// A run may stop with records still in flight and the next run, drawn or
// not, takes them on from where they stand: run after run, the records
// arrive in the order and keep the progress of plain stepping.
TEST_F(FlyWeapons, RunsOneAfterAnotherStepAsOne) {
  struct chunkcase {
    uint32_t seed;
    std::vector<int32_t> steps;  // the runs' step limits
    std::vector<bool> drawnruns;  // which runs draw each step
  };
  const chunkcase cases[] = {{11, {1, 1, 1, -1}, {false, false, false, false}},
                             {12, {3, 50, 7, -1}, {false, true, false, false}},
                             {13, {200, 1, 400, 9000}, {true, false, false, true}},
                             {14, {5, 5, 5, 5, 5, -1}, {false, true, true, false, false, false}}};
  for (const chunkcase &k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed);
    std::mt19937 gen(k.seed);
    clearflyweps();
    std::vector<flight> plain;
    for (int32_t i = 0; i < 60; i++) {
      flywep &f = flyweps[i];
      f = {};
      const bool live = gen() % 6 != 0;
      f.weapon = live ? FLYDRAIN : FLYFREE;
      const int32_t speeds[] = {1, 77, 140000 / 33, 230000 / 400, static_cast<int32_t>(gen() % 3000)};
      f.speed = speeds[gen() % 5];
      f.progress = static_cast<int32_t>(gen() % (FLYARRIVED + 1));
      plain.push_back({live, f.progress, f.speed});
      if (live) flyweplast = i;
    }
    std::vector<int32_t> order, arrived;
    for (size_t run = 0; run < k.steps.size(); run++) {
      SCOPED_TRACE(testing::Message() << "run " << run);
      stepplainly(plain, k.steps[run], order);
      batshow = k.drawnruns[run] ? 1 : 0;
      debuglevel = 2;
      testing::internal::CaptureStdout();
      runflyweps(k.steps[run]);
      const std::string out = testing::internal::GetCapturedStdout();
      debuglevel = 0;
      for (size_t at = out.find("flywep "); at != std::string::npos; at = out.find("flywep ", at + 1))
        arrived.push_back(atoi(out.c_str() + at + 7));
      EXPECT_EQ(arrived, order);
      for (size_t i = 0; i < plain.size(); i++) {
        EXPECT_EQ(flyweps[i].weapon != FLYFREE, plain[i].live) << i;
        if (plain[i].live) {
          EXPECT_EQ(flyweps[i].progress, plain[i].progress) << i;
        }
      }
    }
    batshow = 0;
  }
}

// A chain flies out one projectile at a time with a short run after each
// launch, so that most runs have many records in flight and few arriving:
// launch after launch, and to the end, the records arrive in the order and
// keep the progress of plain stepping.
TEST_F(FlyWeapons, LaunchesBetweenShortRunsStepAsOne) {
  struct launchcase {
    uint32_t seed;
    int32_t launches, steps;  // steps: each run's limit between launches
    bool drawnevery3rd;       // every third run draws each step
  };
  const launchcase cases[] = {{21, 40, 200, false}, {22, 300, 200, false}, {23, 120, 1, false},
                              {24, 90, 37, true},   {25, 500, 3, false}};
  for (const launchcase &k : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << k.seed << ", " << k.launches << " launches of " << k.steps
                                    << " steps");
    std::mt19937 gen(k.seed);
    clearflyweps();
    std::vector<flight> plain;
    std::vector<int32_t> order, arrived;
    auto runboth = [&](int32_t steps, bool drawn) {
      stepplainly(plain, steps, order);
      batshow = drawn ? 1 : 0;
      debuglevel = 2;
      testing::internal::CaptureStdout();
      runflyweps(steps);
      const std::string out = testing::internal::GetCapturedStdout();
      debuglevel = 0;
      for (size_t at = out.find("flywep "); at != std::string::npos; at = out.find("flywep ", at + 1))
        arrived.push_back(atoi(out.c_str() + at + 7));
      for (size_t i = 0; i < plain.size(); i++)
        if (plain[i].live) {
          EXPECT_EQ(flyweps[i].progress, plain[i].progress) << i;
        }
    };
    for (int32_t n = 0; n < k.launches; n++) {
      // Each launch takes a record of its own after the ones launched before.
      flywep &f = flyweps[n];
      f = {};
      f.weapon = FLYDRAIN;
      const int32_t speeds[] = {1, 77, 140000 / 33, 230000 / 400, 1000000, static_cast<int32_t>(gen() % 3000)};
      f.speed = speeds[gen() % 6];
      f.progress = 0;
      flyweplast = std::max(flyweplast, n);
      plain.push_back({true, 0, f.speed});
      runboth(k.steps, k.drawnevery3rd && n % 3 == 2);
      ASSERT_EQ(arrived, order) << "after launch " << n;
    }
    runboth(-1, false);
    EXPECT_EQ(arrived, order);
    EXPECT_EQ(static_cast<int32_t>(arrived.size()), k.launches);
    EXPECT_EQ(flyweplast, -1);
    for (int32_t i = 0; i < k.launches; i++) EXPECT_EQ(flyweps[i].weapon, FLYFREE) << i;
    batshow = 0;
  }
}

// Projectiles launched while a run goes on (here by the death blasts of the
// units the arrows kill) arrive as the walk of a run stepped one at a time
// reaches them: on the same step when above the record arriving, on the next
// when below it. The undrawn run, which takes its steps at once, resolves
// the same arrivals in the same order as the drawn run.
TEST_F(FlyWeapons, LaunchesDuringARunArriveAsStepByStep) {
  constexpr int32_t BLASTER = 1931;
  plaintemplate(BLASTER, "Test Blaster");
  giveability(BLASTER, fxid("fireexpl"), 5);
  if (monlast < BLASTER) monlast = BLASTER;
  missile(1);
  weapontab[ARROW].wspec = WSPEC_SURESTRIKE | wspecbit("nostr");
  weapontab[ARROW].dmg = 3;
  doweaponattackhook = launchonblast;
  infight = 1;
  volleyrepeat = 1;
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::vector<int32_t> orders[2];
    for (int32_t drawnrun = 0; drawnrun < 2; drawnrun++) {
      emptyfield(40);
      clearflyweps();
      clearvolley();
      std::mt19937 gen(seed);
      blastlauncher = stand(soldier(0), 1, 5);
      std::vector<std::pair<int32_t, int32_t>> cells;
      for (int32_t j = 0; j < 10; j++) {
        const int32_t col = 3 + static_cast<int32_t>(gen() % 25), row = 2 + static_cast<int32_t>(gen() % 8);
        if (getbatunit(col, row) >= 0) continue;
        unittab[stand(soldier(1, BLASTER), col, row)].hp = 1;
        cells.push_back({col, row});
      }
      seedrnd(seed);
      for (const auto &[col, row] : cells) addflywep(blastlauncher, ARROW, 0, 2, 1, 5, col, row, 0);
      batshow = drawnrun ? 1 : 0;
      debuglevel = 2;
      testing::internal::CaptureStdout();
      runflyweps(-1);
      const std::string out = testing::internal::GetCapturedStdout();
      debuglevel = 0;
      for (size_t at = out.find("flywep "); at != std::string::npos; at = out.find("flywep ", at + 1))
        orders[drawnrun].push_back(atoi(out.c_str() + at + 7));
      EXPECT_EQ(flyweplast, -1);
    }
    // Some blasts launched while the run went on.
    EXPECT_GT(orders[0].size(), 10u);
    EXPECT_EQ(orders[0], orders[1]);
  }
  batshow = 0;
  volleyrepeat = 0;
  infight = 0;
  doweaponattackhook = doweaponattack;
}
