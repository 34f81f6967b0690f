// The world's half of the month's end as a whole: the same generator state
// gives the same world, and the events that need random events on stay away
// while they are off.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "turn/anomalies.h"
#include "turn/fireseasons.h"
#include "turn/merchants.h"
#include "turn/monthclose.h"
#include "turn/monthend.h"
#include "turn/monthworldfixture.h"
#include "turn/skymist.h"
#include "turn/startofturn.h"
#include "turn/stars.h"
#include "turn/voidevents.h"
#include "turn/worldroutines.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "world/terrainchange.h"
#include "worldgen/spawns.h"

namespace {

class MonthWorld : public monthworld {
 protected:
  // A busy world: fires, clouds, a misty sea, an Academy with its sage, a
  // crater, marked units at a thin place, and every running event.
  void busyworld() {
    // Slot 0, who reads the news, lives on quietly far away.
    playerclass[0] = 1;
    playertab[0].maincom = putcom(px(PLANE_PRIMAL, 8), 8, 0, MW_SOLDIER);
    paint(2, 2, 6, 6, TERR_FOREST);
    squares[4][4].fire = FIRE_BURNING;
    paint(10, 10, 1, 1, 285);
    paint(12, 3, 1, 1, TERR_ACADEMY);
    squares[12][3].portal = PORTAL_UNRAVELLED;
    paint(13, 9, 1, 1, TERR_CRATER);
    const int32_t sx = px(PLANE_SKY, 0);
    paint(sx + 3, 3, 4, 4, 194);
    paint(sx + 8, 8, 2, 2, TERR_UNSTABLECLOUDS);
    paint(sx + 10, 4, 1, 1, 208);
    squares[6][9].portal = 4;
    for (int32_t k = 0; k < 6; k++) {
      const int32_t u = putunit(6, 9, 2, MW_SOLDIER);
      if (k % 2) unittab[u].flags |= UST_HORRORMARK;
    }
    putunit(sx + 8, 8, 24, MW_SOLDIER);
    putunit(px(PLANE_VOID, 1), 1, 24, MW_SOLDIER);
    taintleft = 3;
    elementalleft = 2;
    hadesclose = 2;
    droughtleft = 2;
    mistleft = 1;
  }
  // Everything the month's end may change that a test can compare.
  static std::string snapshot() {
    std::string s = squaresnapshot();
    s.append(reinterpret_cast<const char *>(unittab), sizeof(unit) * (unitlast + 1));
    for (const std::string &t : news()) s += t;
    for (const int32_t v : {taintleft, elementalleft, hadesclose, droughtleft, int32_t{season}, int32_t{seasonleft},
                            int32_t{starmonths}, int32_t{starcontrol}, int32_t{starpower}, starflags})
      s.append(reinterpret_cast<const char *>(&v), sizeof v);
    s.append(reinterpret_cast<const char *>(&randpos), sizeof randpos);
    return s;
  }
};

TEST_F(MonthWorld, TheSameGeneratorStateGivesTheSameWorld) {
  std::vector<std::string> runs;
  for (int32_t run = 0; run < 2; run++) {
    again();
    busyworld();
    seedrnd(4242);
    srand(4242);  // battle ids and seeds come from the standard generator
    for (int32_t m = 0; m < 6; m++) {
      gameturn++;
      aftergameturn();
    }
    runs.push_back(snapshot());
  }
  EXPECT_TRUE(runs[0] == runs[1]);
  // The running events ran their course.
  EXPECT_EQ(droughtleft, 0);
  EXPECT_EQ(hadesclose, 0);
  EXPECT_EQ(elementalleft, 0);
}

// Months of the world's work, the independents' spawning, the players' land
// damage and the squares' clean-up on a crowded world, the square index
// running through them: every square walk it answers is the walk of the unit
// table.
TEST_F(MonthWorld, SquareWalksThroughTheMonthsAreThoseOfTheUnitTable) {
  busyworld();
  paint(9, 5, 1, 1, TERR_UNSEALEDCHAMBER);
  eviltimesleft = 4;
  sealsbroken = 5;
  sealstage = 2;
  seedrnd(99);
  srand(99);
  // Armies and loners of several players on every plane, crowding a few
  // squares of each.
  for (int32_t n = 0; n < 900; n++) {
    const int32_t x = px(rnd(MAXPLANES), rnd(MW_W / 2)), y = rnd(MW_H / 2);
    const int32_t owner = rnd(4) == 0 ? PL_INDEPENDENTS : 1 + rnd(7);
    if (n % 12 == 0) putcom(x, y, owner, MW_SOLDIER);
    else putunit(x, y, owner, MW_SOLDIER, n % 2 == 0 && comlast >= 0 ? rnd(comlast + 1) : -1);
  }
  startliveindex();
  liveindexaudit = true;
  for (int32_t m = 0; m < 14; m++) {
    SCOPED_TRACE(m);
    gameturn++;
    monthworldearly();
    EXPECT_TRUE(liveindexagrees());
    monthworldlate();
    EXPECT_TRUE(liveindexagrees());
    spawnindependents();
    EXPECT_TRUE(liveindexagrees());
    for (int32_t p = 1; p <= 7; p++) beforeturn(p, 0);
    EXPECT_TRUE(liveindexagrees());
    cleansquares();
    EXPECT_TRUE(liveindexagrees());
  }
  EXPECT_EQ(liveindexmisses, 0);
  liveindexaudit = false;
  liveindexmisses = 0;
  stopliveindex();
}

// With random events off, months of the month's end never bring the events
// that need them, while running counters still run out.
TEST_F(MonthWorld, NoRandomEventsWhileTheyAreOff) {
  busyworld();
  noevents = 1;
  seedrnd(77);
  for (int32_t m = 0; m < 48; m++) {
    gameturn++;
    aftergameturn();
  }
  const std::vector<std::string> gated = {"has started a foretelling", "Monument of Hades",
                                          "Elemental Anomaly.", "magic has become tainted"};
  for (const std::string &text : news())
    for (const std::string &g : gated) EXPECT_EQ(text.find(g), std::string::npos) << text;
  EXPECT_EQ(droughtleft, 0);
  EXPECT_EQ(taintleft, 0);
  EXPECT_EQ(elementalleft, 0);
  EXPECT_EQ(hadesclose, 0);
  // The Insane Fisherman never came to the crater.
  EXPECT_EQ(squnits[13][9], 0);
  EXPECT_EQ(squares[13][9].spec & SQ_HOLD, 0u);
}

}  // namespace
