// The unit the map shows for a square to a viewer, and its cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "magic/ritknowledge.h"
#include "mapview/shownunit.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"

namespace {

constexpr int16_t SEA = 27;

class Shownunit : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    resetdrawcache();
    row = 10;
  }

 public:
  // A unit of its own template for player p on (5, 5), following f.
  int32_t unitof(int32_t p, int32_t f = -1, uint64_t spec = 0) {
    plaintemplate(row, "Shown");
    montab[row].spec = spec;
    return putunit(5, 5, p, row++, f);
  }
  // A commander of player p on (5, 5) with a level in the first magic path.
  int32_t comof(int32_t p, int32_t pathlevel = 0) {
    plaintemplate(row, "Shown leader");
    if (pathlevel) setmonability(row, FIRSTPATHPOWER, pathlevel);
    return putcom(5, 5, p, row++);
  }
  int32_t row = 10;
};

struct shown {
  int32_t unr, cnr;
};
bool operator==(shown a, shown b) { return a.unr == b.unr && a.cnr == b.cnr; }
void PrintTo(shown s, std::ostream *os) { *os << "unit " << s.unr << ", commander " << s.cnr; }

shown ask(int32_t p, int32_t x = 5, int32_t y = 5, int32_t x2 = -1, int32_t y2 = -1) {
  shown s{-9, -9};
  s.unr = getshownunit(p, x, y, x2, y2, &s.cnr);
  return s;
}

int32_t unitofcom(int32_t c) { return comtab[c].unr; }

}  // namespace

TEST_F(Shownunit, TheMostImportantUnitStandsForTheSquare) {
  struct showcase {
    const char *what;
    std::function<shown(Shownunit &)> build;  // builds the square, names the answer for the all-seeing
  };
  const showcase cases[] = {
      {"nobody", [](Shownunit &) { return shown{-1, -1}; }},
      {"a commander before a unit leading nobody",
       [](Shownunit &f) {
         f.unitof(1);
         const int32_t c = f.comof(1);
         return shown{unitofcom(c), c};
       }},
      {"the lower unit number of equal commanders",
       [](Shownunit &f) {
         const int32_t c = f.comof(1);
         f.comof(2);
         return shown{unitofcom(c), c};
       }},
      {"the first magic path's level",
       [](Shownunit &f) {
         f.comof(1, 1);
         const int32_t c = f.comof(1, 2);
         return shown{unitofcom(c), c};
       }},
      {"a commander without a show of its own counts as a unit",
       [](Shownunit &f) {
         const int32_t c = f.comof(1);
         comtab[c].comid = -2;
         f.unitof(1, c);
         const int32_t leader = f.comof(2);
         return shown{unitofcom(leader), leader};
       }},
      {"leading nobody beats a commander following one",
       [](Shownunit &f) {
         const int32_t lord = f.comof(1);
         unittab[unitofcom(lord)].y = 6;  // the lord stands elsewhere
         const int32_t sub = f.comof(1);
         unittab[unitofcom(sub)].fol = lord;
         const int32_t free = f.unitof(2);
         return shown{free, sub};
       }},
      {"a spy alone is shown by the second pass",
       [](Shownunit &f) {
         const int32_t spy = f.unitof(1, -1, SPEC_NOCOMBAT);
         return shown{spy, -1};
       }},
      {"the battlefield's own alone are shown by the second pass",
       [](Shownunit &f) {
         const int32_t wall = f.unitof(PL_TERRAIN);
         return shown{wall, -1};
       }},
      {"a spying commander fills in the commander",
       [](Shownunit &f) {
         const int32_t u = f.unitof(1);
         const int32_t c = f.comof(1);
         montab[unittab[unitofcom(c)].mnr].spec = SPEC_NOCOMBAT;
         return shown{u, c};
       }},
  };
  for (const showcase &c : cases) {
    SCOPED_TRACE(c.what);
    unitworld::SetUp();
    resetdrawcache();
    row = 10;
    const shown expected = c.build(*this);
    EXPECT_EQ(ask(-1), expected);
  }
}

TEST_F(Shownunit, TheViewersOwnAndCarriersOnWater) {
  const int32_t c = comof(1);
  const int32_t mine = unitof(0, -1);
  squares[5][5].known[0] = KNOWN_INVIEW;
  // The viewer's own unit first, the commander there filled in.
  EXPECT_EQ(ask(0), (shown{mine, c}));
  // The cache belongs to no viewer: another viewer gets the cached answer
  // until the reset.
  EXPECT_EQ(ask(-1), (shown{mine, c}));
  resetdrawcache();
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  // A carrier counts on water only, or on a flooded square.
  resetdrawcache();
  const int32_t ship = unitof(2);
  setmonability(unittab[ship].mnr, FX_TRANSPORT, 1);
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  for (const bool flooded : {false, true}) {
    SCOPED_TRACE(flooded);
    paint(5, 5, 1, 1, flooded ? TERR_PLAIN : SEA);
    squares[5][5].spec = flooded ? SQ_FLOODED : 0;
    resetdrawcache();
    EXPECT_EQ(ask(-1), (shown{ship, c}));
  }
}

TEST_F(Shownunit, ViewersSeeOnlyWhatIsInView) {
  const int32_t c = comof(1);
  const int32_t hidden = unitof(2, -1, SPEC_STEALTH);
  setmonability(unittab[hidden].mnr, FX_TRANSPORT, 1);
  paint(5, 5, 1, 1, SEA);
  const struct {
    const char *what;
    int8_t known, known2;
    int32_t x2;
    shown expected;
  } cases[] = {
      {"never seen", KNOWN_NEVER, KNOWN_NEVER, -1, {-1, -1}},
      {"remembered", KNOWN_REMEMBERED, KNOWN_NEVER, -1, {-1, -1}},
      {"in view: the hidden carrier is passed over", KNOWN_INVIEW, KNOWN_NEVER, -1, {unitofcom(c), c}},
      {"in magical view: the carrier is seen", KNOWN_MAGICAL, KNOWN_NEVER, -1, {hidden, c}},
      {"remembered, moving on to a square in view", KNOWN_REMEMBERED, KNOWN_INVIEW, 6, {unitofcom(c), c}},
      {"remembered, moving on to a square seen magically", KNOWN_REMEMBERED, KNOWN_MAGICAL, 6, {hidden, c}},
      {"remembered, moving on to a square remembered", KNOWN_REMEMBERED, KNOWN_REMEMBERED, 6, {-1, -1}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    squares[5][5].known[0] = k.known;
    squares[6][5].known[0] = k.known2;
    resetdrawcache();
    EXPECT_EQ(ask(0, 5, 5, k.x2, 5), k.expected);
    // A second square is never cached; an unseen square neither.
    if (k.x2 >= 0 || k.known < KNOWN_INVIEW) {
      EXPECT_EQ(squares[5][5].showunit, SHOWSTALE);
    }
  }
  // The all-seeing sees everything.
  EXPECT_EQ(ask(-1), (shown{hidden, c}));
}

TEST_F(Shownunit, TheCacheHoldsUntilItsUnitLeavesOrIsReset) {
  const int32_t c = comof(1);
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  EXPECT_EQ(squares[5][5].showunit, unitofcom(c));
  EXPECT_EQ(squares[5][5].showcom, c);
  // A stronger commander that arrives is not seen until the reset.
  const int32_t wizard = comof(2, 3);
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  resetdrawcache();
  EXPECT_EQ(ask(-1), (shown{unitofcom(wizard), wizard}));
  // The cached unit that left is noticed and the answer computed again.
  unittab[unitofcom(wizard)].x = 6;
  updatesqarmy(5, 5);
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  // So is a cached unit that died; an empty answer is kept.
  unittab[unitofcom(c)].hp = 0;
  EXPECT_EQ(ask(-1), (shown{-1, -1}));
  EXPECT_EQ(squares[5][5].showunit, -1);
  unittab[unitofcom(c)].hp = 10;
  EXPECT_EQ(ask(-1), (shown{-1, -1}));
  // The reset marks every square of the world stale, the third word too.
  squares[30][20].showmark = 4;
  resetdrawcache();
  EXPECT_EQ(squares[30][20].showunit, SHOWSTALE);
  EXPECT_EQ(squares[30][20].showcom, SHOWSTALE);
  EXPECT_EQ(squares[30][20].showmark, SHOWSTALE);
}

TEST_F(Shownunit, OutsideTheWorldNothingIsShown) {
  comof(1);
  int32_t cnr = 5;
  EXPECT_EQ(getshownunit(-1, -1, 5, -1, -1, &cnr), -1);
  EXPECT_EQ(cnr, -1);
  EXPECT_EQ(getshownunit(-1, 5, worldh, -1, -1), -1);
  EXPECT_EQ(getshownunit(-1, worldw, 0, -1, -1), -1);
  EXPECT_EQ(getshownunit(32, 5, 5, -1, -1), -1);
  // A second square outside the world counts as none: the answer is cached.
  EXPECT_GE(getshownunit(-1, 5, 5, worldw + 3, 2), 0);
  EXPECT_GE(squares[5][5].showunit, 0);
}

// A reset put off by a hold still reaches every question asked under the
// hold, and the last release marks the map stale; a hold that saw no reset
// leaves the cache as it was.
TEST_F(Shownunit, AHeldResetIsSeenByTheNextQuestionAndAtTheRelease) {
  const int32_t c = comof(1);
  EXPECT_EQ(ask(-1), (shown{unitofcom(c), c}));
  holddrawcache();
  holddrawcache();
  const int32_t wizard = comof(2, 3);
  resetdrawcache();
  EXPECT_EQ(ask(-1), (shown{unitofcom(wizard), wizard}));
  // Another reset waits for the release; the nested release does not do it.
  squares[30][20].showmark = 4;
  resetdrawcache();
  releasedrawcache();
  EXPECT_EQ(squares[30][20].showmark, 4);
  EXPECT_EQ(squares[5][5].showunit, unitofcom(wizard));
  releasedrawcache();
  EXPECT_EQ(squares[30][20].showmark, SHOWSTALE);
  EXPECT_EQ(squares[5][5].showunit, SHOWSTALE);
  // Without a reset the hold changes nothing.
  EXPECT_EQ(ask(-1), (shown{unitofcom(wizard), wizard}));
  holddrawcache();
  releasedrawcache();
  EXPECT_EQ(squares[5][5].showunit, unitofcom(wizard));
  // A release without a hold does nothing either.
  releasedrawcache();
  holddrawcache();
  resetdrawcache();
  releasedrawcache();
  EXPECT_EQ(squares[5][5].showunit, SHOWSTALE);
}
