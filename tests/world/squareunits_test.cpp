#include "world/squareunits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/hit.h"
#include "magic/teleport.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "turn/worldroutines.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"

namespace {

constexpr int32_t AREA = 6;  // the crowded corner of plane 0, AREA x AREA squares

class SquareUnits : public unitworld {
 protected:
  void TearDown() override {
    while (indexdepth > 0) {
      stopliveindex();
      indexdepth--;
    }
    liveindexaudit = false;
    liveindexmisses = 0;
    unitworld::TearDown();
  }
  // Commanders with followers and lone units of three players crowd the
  // corner, numbers mixed over the squares.
  static void crowd() {
    const int32_t captain = tmpl("Captain"), spearman = tmpl("Spearman");
    for (int32_t n = 0; n < 120; n++) {
      const int32_t x = rnd(AREA), y = rnd(AREA), p = rnd(3);
      if (n % 10 == 0) putcom(x, y, p, captain);
      else putunit(x, y, p, spearman, n % 3 == 0 && comlast >= 0 ? rnd(comlast + 1) : -1);
    }
  }
  void start() {
    startliveindex();
    indexdepth++;
  }
  int32_t indexdepth = 0;
};

// The square's living units in unit order, read from the unit table itself.
std::vector<int32_t> tablewalk(int32_t x, int32_t y) {
  std::vector<int32_t> v;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) v.push_back(u);
  return v;
}

std::vector<int32_t> squarewalk(int32_t x, int32_t y) {
  std::vector<int32_t> v;
  for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) v.push_back(u);
  return v;
}

// Every square of the corner and the one beyond it answers as the table does.
void expectsameanswers() {
  EXPECT_TRUE(liveindexagrees());
  for (int32_t x = 0; x <= AREA; x++)
    for (int32_t y = 0; y <= AREA; y++) EXPECT_EQ(squarewalk(x, y), tablewalk(x, y)) << x << "," << y;
}

// The first unit on a square that leads an army with followers beside it.
int32_t leaderon(int32_t x, int32_t y) {
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || unittab[u].x != x || unittab[u].y != y) continue;
    for (const int32_t f : tablewalk(x, y))
      if (unittab[f].fol == c) return u;
  }
  return -1;
}

}  // namespace

TEST_F(SquareUnits, EveryChangeOfAUnitKeepsTheIndexCurrent) {
  struct change {
    const char *what;
    std::function<void()> make;
  };
  const std::vector<change> changes = {
      {"a new unit joins a crowded square", [] { newunit(2, 2, 1, -1, tmpl("Spearman")); }},
      {"a recycled low slot takes its place in unit order",
       [] {
         unit &s = unittab[3];
         s.hp = 0;
         s.xp = -1;
         s.owner = -1;
         markreleased(3);
         EXPECT_EQ(newunit(AREA, AREA, 2, -1, tmpl("Spearman")), 3);
       }},
      {"a unit is killed", [] { killunit(tablewalk(1, 1).front()); }},
      {"a unit dies of its wounds", [] { hit(tablewalk(4, 4).back(), 30000); }},
      {"an army teleports with its followers",
       [] {
         int32_t u = -1;
         for (int32_t x = 0; x < AREA && u < 0; x++)
           for (int32_t y = 0; y < AREA && u < 0; y++) u = leaderon(x, y);
         ASSERT_GE(u, 0);
         dotele(u, 1, -1, -1, 5, 0, 1);
       }},
      {"a whole square teleports onto another", [] { dotele(-1, 0, 0, 0, 3, 3, 1); }},
      {"a whole square teleports onto itself", [] { dotele(-1, 0, 2, 3, 2, 3, 1); }},
      {"two squares swap their units", [] { locswap(1, 2, 4, 1); }},
      {"two squares of a plane swap", [] { swapplanesquares(0, 5, 5, 5); }},
      {"a death nobody reports is passed over", [] { unittab[tablewalk(3, 3).front()].hp = 0; }},
      {"a unit rises where it fell without a report",
       [] {
         const int32_t u = tablewalk(3, 2).front();
         unittab[u].hp = 0;
         EXPECT_EQ(squarewalk(3, 2), tablewalk(3, 2));
         unittab[u].hp = 5;
       }},
  };
  for (const change &c : changes) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    crowd();
    start();
    c.make();
    expectsameanswers();
  }
}

TEST_F(SquareUnits, AWalkGoesOnAfterItsUnitHasLeft) {
  crowd();
  start();
  const std::vector<int32_t> before = tablewalk(2, 2);
  ASSERT_GE(before.size(), 3u);
  // Each unit met is sent away before the walk asks for the next one.
  std::vector<int32_t> met;
  for (int32_t u = sqwalkfirst(2, 2); u >= 0; u = sqwalknext(u, 2, 2)) {
    met.push_back(u);
    unittab[u].x = AREA;
    sqindexunit(u);
  }
  EXPECT_EQ(met, before);
  expectsameanswers();
}

TEST_F(SquareUnits, TheIndexAnswersAsTheTableOnceStoppedAndNestsItsStarts) {
  crowd();
  start();
  start();
  stopliveindex();
  indexdepth--;
  // Still running after the inner stop: the move is followed.
  const int32_t u = tablewalk(0, 1).front();
  unittab[u].y = 4;
  sqindexunit(u);
  EXPECT_TRUE(liveindexagrees());
  stopliveindex();
  indexdepth--;
  // Off, a move it is not told of changes nothing it answers.
  unittab[u].y = 3;
  for (int32_t x = 0; x <= AREA; x++)
    for (int32_t y = 0; y <= AREA; y++) EXPECT_EQ(squarewalk(x, y), tablewalk(x, y)) << x << "," << y;
  EXPECT_EQ(squarewalk(-1, -1), tablewalk(-1, -1));
}

TEST_F(SquareUnits, TheAuditCountsAMoveTheIndexWasNotToldOf) {
  crowd();
  start();
  liveindexaudit = true;
  const int32_t u = tablewalk(1, 3).front();
  unittab[u].x = 2;
  EXPECT_FALSE(liveindexagrees());
  squarewalk(2, 3);
  EXPECT_GE(liveindexmisses, 1);
  sqindexunit(u);
  EXPECT_TRUE(liveindexagrees());
}

TEST_F(SquareUnits, APauseAnswersFromTheTableAndTheResumeCatchesUp) {
  crowd();
  start();
  liveindexaudit = true;
  // Moves, a death and a rising that nobody reports while paused.
  pauseliveindex();
  for (const int32_t at : {1, 2, 4}) ASSERT_FALSE(tablewalk(at, at).empty()) << at;
  const int32_t moved = tablewalk(1, 1).front(), died = tablewalk(2, 2).front(), rose = tablewalk(4, 4).front();
  unittab[moved].x = 5;
  unittab[moved].y = 0;
  unittab[died].hp = 0;
  unittab[rose].hp = 0;
  sqindexunit(rose);
  unittab[rose].x = 0;
  unittab[rose].hp = 3;
  for (int32_t x = 0; x <= AREA; x++)
    for (int32_t y = 0; y <= AREA; y++) EXPECT_EQ(squarewalk(x, y), tablewalk(x, y)) << x << "," << y;
  pauseliveindex();
  resumeliveindex();
  EXPECT_FALSE(liveindexagrees());  // still paused once
  resumeliveindex();
  expectsameanswers();
  indexunits(0, 0, AREA, AREA);
  for (int32_t x = 0; x <= AREA; x++)
    for (int32_t y = 0; y <= AREA; y++) {
      std::vector<int32_t> v;
      for (int32_t u = firstunitat(x, y); u >= 0; u = nextunitat(u)) v.push_back(u);
      EXPECT_EQ(v, tablewalk(x, y)) << x << "," << y;
    }
  EXPECT_EQ(liveindexmisses, 0);
}

TEST_F(SquareUnits, TheAuditCountsARectangleIndexedFromAnUntoldMove) {
  crowd();
  start();
  liveindexaudit = true;
  ASSERT_FALSE(tablewalk(3, 1).empty());
  const int32_t u = tablewalk(3, 1).front();
  unittab[u].y = 2;
  indexunits(0, 0, AREA, AREA);
  EXPECT_GE(liveindexmisses, 1);
  liveindexmisses = 0;
  sqindexunit(u);
  indexunits(0, 0, AREA, AREA);
  EXPECT_EQ(liveindexmisses, 0);
}

// Each run of the index starts from the table alone, whatever the last run
// left chained: units that moved, died or left the table while the index was
// off stand nowhere, and the squares the last run chained hold only what
// stands there now.
TEST_F(SquareUnits, EachRunStartsFromTheTableAlone) {
  constexpr int32_t FAR = AREA + 20;  // a square well outside the corner
  struct between {
    const char *what;
    std::function<void()> make;
  };
  const std::vector<between> cases = {
      {"nothing changes", [] {}},
      {"units leave for a square far away",
       [] {
         for (const int32_t u : tablewalk(1, 1)) unittab[u].x = FAR;
       }},
      {"the unit sent away during the run comes back", [] { unittab[unitlast].x = 0; }},
      {"units die", [] {
         for (const int32_t u : tablewalk(2, 2)) unittab[u].hp = 0;
       }},
      {"the table is emptied and filled again with fewer units",
       [this] {
         unitworld::TearDown();
         unitworld::SetUp();
         putunit(1, 1, 1, tmpl("Spearman"));
         putunit(FAR, 0, 2, tmpl("Spearman"));
       }},
  };
  for (const between &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    crowd();
    start();
    // Within the run the last unit leaves for a square of its own.
    unittab[unitlast].x = FAR;
    unittab[unitlast].y = 1;
    sqindexunit(unitlast);
    stopliveindex();
    indexdepth--;
    c.make();
    start();
    // New units join squares the last run had chained.
    newunit(1, 1, 1, -1, tmpl("Spearman"));
    newunit(FAR, 1, 2, -1, tmpl("Spearman"));
    expectsameanswers();
    for (int32_t y = 0; y <= AREA; y++) EXPECT_EQ(squarewalk(FAR, y), tablewalk(FAR, y)) << FAR << "," << y;
  }
}
