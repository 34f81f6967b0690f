// The unit the map shows for a square to a viewer, and its cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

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
         setunitfol(unitofcom(sub), lord);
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

namespace {

// How a run of the cache's operations keeps its list of answered squares.
enum class cachelist {
  none,     // every reset marks the whole map stale
  tracked,  // one track over the run
  listed,   // listings over the run, as the game loop keeps them
};

struct cachelog {
  std::vector<int32_t> answers;
  std::vector<uint64_t> words;  // a sum over every square's words after each operation
};

// A long run of questions, steps, deaths, resets, holds and squares marked
// stale by hand on a crowded corner of plane 0, seeded alike for every
// mode. With turns, computer turns track the cache during the run, and once
// the whole map's words are rewritten as a fresh grid leaves them and two
// square records swap, outside any listing.
cachelog playcache(Shownunit &f, cachelist mode, bool turns) {
  constexpr int32_t W = 8, H = 6;  // the corner of plane 0 the units crowd
  constexpr int32_t OPS = 800;
  auto sumwords = [] {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        mix(squares[x][y].showunit);
        mix(squares[x][y].showcom);
        mix(squares[x][y].showmark);
      }
    return h;
  };
  const bool tracked = mode == cachelist::tracked, listed = mode == cachelist::listed;
  f.row = 10;
  std::mt19937 gen(46);
  auto pick = [&gen](int32_t n) { return static_cast<int32_t>(gen() % static_cast<uint32_t>(n)); };
  std::vector<int32_t> units, coms;
  for (int32_t k = 0; k < 30; k++) {
    plaintemplate(f.row, "Shown");
    if (pick(3) == 0) setmonability(f.row, FIRSTPATHPOWER, pick(3));
    const int32_t x = pick(W), y = pick(H), p = pick(4);
    if (k % 4 == 0) {
      coms.push_back(putcom(x, y, p, f.row));
      units.push_back(comtab[coms.back()].unr);
    } else {
      const int32_t leader = !coms.empty() && pick(2) ? coms[pick(static_cast<int32_t>(coms.size()))] : -1;
      units.push_back(putunit(x, y, p, f.row, leader));
    }
    f.row++;
  }
  const int8_t levels[] = {KNOWN_NEVER, KNOWN_REMEMBERED, KNOWN_INVIEW, KNOWN_MAGICAL};
  for (int32_t x = 0; x < W; x++)
    for (int32_t y = 0; y < H; y++)
      for (int32_t p = 0; p < 4; p++) squares[x][y].known[p] = levels[pick(4)];
  resetdrawcache();
  if (tracked) trackdrawcache();
  if (listed) listdrawcache();
  cachelog log;
  int32_t holds = 0;
  for (int32_t op = 0; op < OPS; op++) {
    // A second track inside the first changes nothing.
    if (tracked && op == OPS / 3) trackdrawcache();
    if (tracked && op == OPS / 2) untrackdrawcache();
    if (turns) {
      // Each change of the list's keeping meets answers on every square.
      const int32_t changes[] = {OPS / 8,     OPS / 4,     OPS / 3,     OPS / 3 + 60,
                                 3 * OPS / 5, 2 * OPS / 3, 3 * OPS / 4, 4 * OPS / 5};
      for (const int32_t at : changes)
        if (op == at)
          for (int32_t x = 0; x < W; x++)
            for (int32_t y = 0; y < H; y++) log.answers.push_back(getshownunit(-1, x, y, -1, -1));
      // A computer turn inside the listing.
      if (op == OPS / 8) trackdrawcache();
      if (op == OPS / 4) untrackdrawcache();
      // The month's end: the records change behind the cache outside the
      // listing, which then begins again by reading the map.
      if (listed && op == OPS / 3) unlistdrawcache();
      if (op == OPS / 3 + 1) {
        for (int32_t x = 0; x < worldw; x++)
          for (int32_t y = 0; y < worldh; y++) {
            square &sq = squares[x][y];
            sq.showunit = sq.showcom = 0;
            sq.showmark = 0;
          }
      }
      if (op == OPS / 3 + 40) {
        std::swap(squares[1][1], squares[W + 3][H + 2]);
        std::swap(squares[2][3], squares[4][4]);
      }
      if (listed && op == OPS / 3 + 60) listdrawcache();
      // A listing begun and ended inside a turn's track.
      if (op == 3 * OPS / 5) trackdrawcache();
      if (listed && op == 2 * OPS / 3) listdrawcache();
      if (op == 3 * OPS / 4) untrackdrawcache();
      if (listed && op == 4 * OPS / 5) unlistdrawcache();
    }
    const int32_t u = units[pick(static_cast<int32_t>(units.size()))];
    unit &s = unittab[u];
    switch (pick(9)) {
      case 0: case 1: case 2: {
        const int32_t p = pick(5) - 1, x = pick(W), y = pick(H);
        const bool second = pick(4) == 0;
        int32_t cnr = -9;
        log.answers.push_back(getshownunit(p, x, y, second ? pick(W) : -1, second ? pick(H) : -1, &cnr));
        log.answers.push_back(cnr);
        break;
      }
      case 3: {
        // A step, with its reset.
        const int32_t fx = s.x, fy = s.y;
        s.x = static_cast<int16_t>(pick(W));
        s.y = static_cast<int16_t>(pick(H));
        updatesqarmy(fx, fy);
        updatesqarmy(s.x, s.y);
        resetdrawcache();
        break;
      }
      case 4: {
        // A death or a return to life nobody resets for.
        s.hp = static_cast<int16_t>(s.hp > 0 ? 0 : 10);
        updatesqarmy(s.x, s.y);
        break;
      }
      case 5:
        resetdrawcache();
        break;
      case 6:
        if (holds > 0 && pick(2)) {
          releasedrawcache();
          holds--;
        } else {
          holddrawcache();
          holds++;
        }
        break;
      case 7: {
        // A square marked stale by hand, as a teleport marks its arrival.
        square &sq = squares[pick(W)][pick(H)];
        sq.showunit = sq.showcom = SHOWSTALE;
        sq.showmark = SHOWSTALE;
        break;
      }
      default: {
        // A step while the cache is held, reset at the release.
        const int32_t fx = s.x;
        holddrawcache();
        s.x = static_cast<int16_t>(pick(W));
        resetdrawcache();
        releasedrawcache();
        updatesqarmy(fx, s.y);
        updatesqarmy(s.x, s.y);
        break;
      }
    }
    log.words.push_back(sumwords());
  }
  for (; holds > 0; holds--) releasedrawcache();
  if (tracked) untrackdrawcache();
  if (listed) unlistdrawcache();
  log.words.push_back(sumwords());
  // After the track or listing a reset marks the whole map stale again.
  for (int32_t x = 0; x < W; x++)
    for (int32_t y = 0; y < H; y++) log.answers.push_back(getshownunit(-1, x, y, -1, -1));
  resetdrawcache();
  log.words.push_back(sumwords());
  return log;
}

void expectsameplay(const cachelog &got, const cachelog &whole) {
  EXPECT_EQ(got.answers, whole.answers);
  ASSERT_EQ(got.words.size(), whole.words.size());
  for (size_t k = 0; k < whole.words.size(); k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(got.words[k], whole.words[k]);
  }
  // The run asked often enough to find something, and reset often enough to
  // matter.
  EXPECT_GT(std::count_if(whole.answers.begin(), whole.answers.end(), [](int32_t a) { return a >= 0; }), 50);
}

}  // namespace

// A tracked cache resets only the squares it answered for; over a long run
// of questions, steps, deaths, resets, holds and squares marked stale by
// hand it gives the answers of the whole-map reset and leaves every square's
// words as that reset does, during the track and after it.
TEST_F(Shownunit, ATrackedCacheAnswersAndResetsAsTheWholeMapReset) {
  unitworld::SetUp();
  const cachelog whole = playcache(*this, cachelist::none, false);
  unitworld::SetUp();
  const cachelog tracked = playcache(*this, cachelist::tracked, false);
  expectsameplay(tracked, whole);
}

// A listed cache, begun on a map whose words a track never saw, with turns
// tracking it, records rewritten and swapped between its listings and a
// listing inside a track, answers and resets as the whole-map reset too.
TEST_F(Shownunit, AListedCacheAnswersAndResetsAsTheWholeMapReset) {
  unitworld::SetUp();
  const cachelog whole = playcache(*this, cachelist::none, true);
  unitworld::SetUp();
  const cachelog listed = playcache(*this, cachelist::listed, true);
  expectsameplay(listed, whole);
}
