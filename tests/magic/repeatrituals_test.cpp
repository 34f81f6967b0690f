// Repeated rituals and slave hunts after a player's slot: how many casts the
// action points allow, which failures end an order, whose commanders are
// served, the square a cast is given, that nothing is shown meanwhile, and
// that the pass's looks over the map see what a walk over every square sees.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "fxworld.h"
#include "magic/repeatrituals.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "mapview/shownunit.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/fx.h"
#include "world/income.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "worldgen/planes.h"

namespace {

// An effect code no ritual uses: the tests' own effect, which answers the
// scripted results and notes what each cast saw.
constexpr int32_t FX_PROBE = RITFX2_LAST;

std::vector<int32_t> probeanswers;
struct probecall {
  int32_t x, y;     // the square the cast was given
  uint8_t batshow;
};
std::vector<probecall> probecalls;
// What a test has the effect do besides, given the number of the call.
std::function<void(size_t)> probeside;

int32_t probe(ritualcast &rc, int64_t) {
  probecalls.push_back({rc.givenx, rc.giveny, batshow});
  const size_t n = probecalls.size() - 1;
  if (probeside) probeside(n);
  return n < probeanswers.size() ? probeanswers[n] : 0;
}

class RepeatRituals : public fxworld {
 protected:
  void SetUp() override {
    fxworld::SetUp();
    probeanswers.clear();
    probecalls.clear();
    setritualeffect(FX_PROBE, probe);
    playertab[HUMAN].res[RES_GOLD] = 100;
    season = 0;
  }
  void TearDown() override {
    probeside = nullptr;
    setritualeffect(FX_PROBE, nullptr);
    season = 0;
    fxworld::TearDown();
  }
  // The test ritual, priced at 10 gold a cast, as the order of commander c.
  static void order(int32_t c, std::initializer_list<ritualeffect> fx, int32_t power = 100) {
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {{RES_GOLD, 10}}, fx);
    comtab[c].repeat = FXRIT;
    comtab[c].repeatarg = power;
  }
};

TEST_F(RepeatRituals, CastsAsOftenAsPointsAndPriceAllow) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t gold, apused;  // before the pass
    int32_t served, casts, goldafter, apafter;
    int16_t repeat;        // the order afterwards
  } cases[] = {
      {"three points, three casts", {{FX_PROBE, 0}}, 100, 0, 1, 3, 70, 3, FXRIT},
      {"one point left, one cast", {{FX_PROBE, 0}}, 100, 2, 1, 1, 90, 3, FXRIT},
      {"no point left: not served", {{FX_PROBE, 0}}, 100, 3, 0, 0, 100, 3, FXRIT},
      {"a ritual that takes no point, four casts", {{FX_APCOST, -1}, {FX_PROBE, 0}}, 100, 0, 1, 4, 60, 0, FXRIT},
      {"paid twice, then short: the order ends", {{FX_PROBE, 0}}, 25, 0, 0, 2, 5, 2, 0},
      {"short at once", {{FX_PROBE, 0}}, 9, 0, 0, 0, 9, 0, 0},
      {"a requirement fails: the order ends unpaid", {{FX_SEASONREQ, 2}, {FX_PROBE, 0}}, 100, 0, 0, 0, 100, 0, 0},
      {"a square requirement fails", {{FX_OWNSQUAREREQ, 1}, {FX_PROBE, 0}}, 100, 0, 0, 0, 100, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    probecalls.clear();
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
    playertab[HUMAN].res[RES_GOLD] = c.gold;
    unittab[su].apused = static_cast<int16_t>(c.apused);
    order(cnr, {});
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    EXPECT_EQ(preformrepeatrituals(HUMAN), c.served);
    EXPECT_EQ(probecalls.size(), static_cast<size_t>(c.casts));
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], c.casts);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.goldafter);
    EXPECT_EQ(unittab[su].apused, c.apafter);
    EXPECT_EQ(comtab[cnr].repeat, c.repeat);
    EXPECT_EQ(comtab[cnr].repeatarg, c.repeat ? 100 : 0);
  }
}

TEST_F(RepeatRituals, OnlyTheFourthCastDecides) {
  const struct {
    const char *what;
    std::vector<int32_t> answers;
    int32_t served;
    int16_t repeat;
  } cases[] = {
      {"three failures, then done", {-3, -3, -3, 0}, 1, FXRIT},
      {"three done, then a failure", {0, 0, 0, -3}, 0, 0},
      {"all failed", {-2, -2, -2, -2}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    probecalls.clear();
    probeanswers = c.answers;
    playertab[HUMAN].res[RES_GOLD] = 100;
    order(cnr, {{FX_APCOST, -1}, {FX_PROBE, 0}});
    EXPECT_EQ(preformrepeatrituals(HUMAN), c.served);
    EXPECT_EQ(probecalls.size(), 4u);
    EXPECT_EQ(comtab[cnr].repeat, c.repeat);
    // Every cast paid before it was made, failed or not.
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 60);
  }
}

TEST_F(RepeatRituals, WhoseOrdersAreServed) {
  const int32_t other = actor(7, 7, 3, SCRYER);
  const int32_t second = actor(5, 5, HUMAN, SCRYER);
  const int32_t idle = actor(5, 5, HUMAN, SCRYER);
  const int32_t fighting = actor(9, 9, HUMAN, SCRYER);
  playertab[3].res[RES_GOLD] = 100;
  order(other, {{FX_PROBE, 0}});
  order(second, {{FX_PROBE, 0}}, 120);
  order(cnr, {{FX_PROBE, 0}});
  order(fighting, {{FX_PROBE, 0}});
  squnits[9][9] = -1;  // a battle is pending there
  EXPECT_EQ(preformrepeatrituals(HUMAN), 2);
  EXPECT_EQ(probecalls.size(), 6u);
  EXPECT_EQ(comtab[cnr].repeat, FXRIT);
  EXPECT_EQ(comtab[second].repeat, FXRIT);
  EXPECT_EQ(comtab[second].repeatarg, 120);
  EXPECT_EQ(comtab[idle].repeat, 0);
  // Another player's commander, and one who may not act now, keep their orders untouched.
  EXPECT_EQ(comtab[other].repeat, FXRIT);
  EXPECT_EQ(unittab[comtab[other].unr].apused, 0);
  EXPECT_EQ(playertab[3].res[RES_GOLD], 100);
  EXPECT_EQ(comtab[fighting].repeat, FXRIT);
  EXPECT_EQ(unittab[comtab[fighting].unr].apused, 0);
  EXPECT_EQ(preformrepeatrituals(-1), 0);
  EXPECT_EQ(comtab[other].repeat, FXRIT);
}

TEST_F(RepeatRituals, SlaveHuntAndOrdersThatMeanNothing) {
  const struct {
    const char *what;
    int16_t repeat;
    int32_t hunter;  // the commander's slave-hunt ability
    int32_t served;
    int16_t after;
  } cases[] = {
      {"a hunter hunts", REPEAT_SLAVEHUNT, 2, 1, REPEAT_SLAVEHUNT},
      {"no longer a hunter", REPEAT_SLAVEHUNT, 0, 0, 0},
      {"an order below the slave hunt", -5, 2, 0, 0},
      {"a ritual the table does not hold", FXRIT + 100, 2, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    if (c.hunter) setextraability(su, FX_SLAVEHUNT, c.hunter);
    comtab[cnr].repeat = c.repeat;
    comtab[cnr].repeatarg = 7;
    EXPECT_EQ(preformrepeatrituals(HUMAN), c.served);
    EXPECT_EQ(comtab[cnr].repeat, c.after);
    EXPECT_EQ(comtab[cnr].repeatarg, c.after ? 7 : 0);
  }
}

TEST_F(RepeatRituals, CastsAreGivenARandomSquareAndShowNothing) {
  order(cnr, {{FX_PROBE, 0}});
  batshow = 1;
  seedrnd(77);
  EXPECT_EQ(preformrepeatrituals(HUMAN), 1);
  EXPECT_EQ(batshow, 1);
  ASSERT_EQ(probecalls.size(), 3u);
  std::vector<std::pair<int32_t, int32_t>> first;
  for (const probecall &p : probecalls) {
    EXPECT_EQ(p.batshow, 0);
    EXPECT_GE(p.x, 1);
    EXPECT_LE(p.x, worldw - 2);
    EXPECT_GE(p.y, 1);
    EXPECT_LE(p.y, worldh - 2);
    first.emplace_back(p.x, p.y);
  }
  // The same generator state gives the same squares.
  resetunits();
  order(cnr, {{FX_PROBE, 0}});
  probecalls.clear();
  seedrnd(77);
  preformrepeatrituals(HUMAN);
  std::vector<std::pair<int32_t, int32_t>> again;
  for (const probecall &p : probecalls) again.emplace_back(p.x, p.y);
  EXPECT_EQ(again, first);
  batshow = 0;
}

// Every cast ends by marking the map view's answers stale: a question asked
// by a later cast of the pass sees what the earlier casts changed, and after
// the pass no square keeps an answer from before it.
TEST_F(RepeatRituals, EachCastLeavesTheMapViewsAnswersStale) {
  constexpr int32_t X = 7, Y = 6;
  const int32_t plain = putunit(X, Y, HUMAN, SCRYER);
  int32_t arrived = -1;
  std::vector<int32_t> shown;
  // The first cast caches the plain unit and brings a commander, who
  // outranks it, to its square.
  probeside = [&](size_t n) {
    shown.push_back(getshownunit(-1, X, Y, -1, -1));
    if (n == 0) arrived = comtab[actor(X, Y, HUMAN, SCRYER)].unr;
  };
  order(cnr, {{FX_PROBE, 0}});
  squares[2][3].showunit = squares[2][3].showcom = 4;
  squares[2][3].showmark = 4;
  EXPECT_EQ(preformrepeatrituals(HUMAN), 1);
  EXPECT_EQ(shown, (std::vector<int32_t>{plain, arrived, arrived}));
  for (const auto &[x, y] : {std::pair{X, Y}, std::pair{2, 3}}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(squares[x][y].showunit, SHOWSTALE);
    EXPECT_EQ(squares[x][y].showcom, SHOWSTALE);
    EXPECT_EQ(squares[x][y].showmark, SHOWSTALE);
  }
  // A pass that casts nothing leaves the answers alone.
  comtab[cnr].repeat = REPEAT_NONE;
  squares[2][3].showunit = 4;
  preformrepeatrituals(HUMAN);
  EXPECT_EQ(squares[2][3].showunit, 4);
}

// Every cast of the pass ends by looking over the whole map for the
// caster's side, finding the side's squares in the owners' grid. On seeded
// worlds whose casts hand squares to new owners, move armies and make
// squares forgotten, the pass leaves the knowledge, the owners, sightunit,
// the orders and the generator exactly as the walk over every square does.
TEST_F(RepeatRituals, APassSeesWhatTheWalkOverEverySquareSees) {
  constexpr int16_t WATCHTOWER = 72, COLOSSUS = 94, DISPERSINGCLOUDS = 306;
  const int16_t lands[] = {TERR_PLAIN, TERR_PLAIN, TERR_PLAIN, TERR_SEA, TERR_FOREST, WATCHTOWER, COLOSSUS};
  const struct {
    const char *what;
    uint32_t seed;
    int32_t commanders;
    int32_t changes;  // owners, armies and forgotten squares changed by each cast
  } cases[] = {
      {"a few commanders, quiet casts", 11, 5, 0},
      {"a few commanders, busy casts", 12, 5, 4},
      {"many commanders, busy casts", 13, 40, 3},
  };
  struct outcome {
    std::string known, owners;
    std::vector<int16_t> orders;
    int32_t served = 0, sight = 0, draw = 0;
    size_t casts = 0;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto pass = [&](bool walk) {
      SetUp();
      std::mt19937 gen(c.seed);
      // Planes 0 and 1 of every kind of land, plane 2 open sky.
      for (int32_t x = 0; x < scanwidth; x++)
        for (int32_t y = 0; y < worldh; y++) {
          if (sqterrain(x, y) < 0) continue;
          square &sq = squares[x][y];
          if (getplane(x, y) == PLANE_SKY) sq.terrain = gen() % 3 == 0 ? DISPERSINGCLOUDS : TERR_SKY;
          else sq.terrain = lands[gen() % std::size(lands)];
          const uint32_t owner = gen() % 10;
          sq.owner = static_cast<int8_t>(owner < 2 ? owner * 3 : PL_INDEPENDENTS);
          if (gen() % 20 == 0) sq.spec |= SQ_MIST;
          sq.known[HUMAN] = static_cast<int8_t>(gen() % 3);
        }
      setmonability(TROOP, 146, 1);  // farsighted followers
      playertab[HUMAN].res[RES_GOLD] = 100000;
      std::vector<int32_t> coms;
      for (int32_t k = 0; k < c.commanders; k++) {
        const int32_t x = static_cast<int32_t>(gen() % 40), y = static_cast<int32_t>(gen() % 30);
        squares[x][y].terrain = TERR_PLAIN;
        const int32_t com = actor(x, y, HUMAN, SCRYER);
        for (uint32_t f = gen() % 3; f > 0; f--) putunit(x, y, HUMAN, gen() % 2 ? TROOP : SCRYER, com);
        if (gen() % 4 == 0) putunit(x, y, 3, TROOP);
        order(com, {{FX_APCOST, -1}, {FX_PROBE, 0}});
        coms.push_back(com);
      }
      // What each cast changes besides.
      std::mt19937 changes(c.seed + 100);
      probeside = [&](size_t) {
        for (int32_t n = 0; n < c.changes; n++) {
          const int32_t x = static_cast<int32_t>(changes() % scanwidth), y = static_cast<int32_t>(changes() % worldh);
          if (sqterrain(x, y) < 0) continue;
          setsqowner(x, y, changes() % 2 ? HUMAN : PL_INDEPENDENTS);
          squares[x][y].known[HUMAN] = KNOWN_NEVER;
          unit &u = unittab[changes() % (unitlast + 1)];
          const int32_t ox = u.x, oy = u.y;
          u.x = static_cast<int16_t>(std::clamp(ox + static_cast<int32_t>(changes() % 3) - 1, 0, 39));
          updatesqarmy(ox, oy);
          updatesqarmy(u.x, u.y);
        }
      };
      seedrnd(c.seed);
      sightunit = -7;
      visionfullscan = walk;
      outcome o;
      o.served = preformrepeatrituals(HUMAN);
      visionfullscan = false;
      probeside = nullptr;
      o.sight = sightunit;
      o.draw = rnd(1000000);
      o.casts = probecalls.size();
      for (int32_t x = 0; x < MAPW; x++)
        for (int32_t y = 0; y < MAPH; y++) {
          o.known.append(reinterpret_cast<const char *>(squares[x][y].known), MAXPLAYERS);
          o.owners.push_back(static_cast<char>(squares[x][y].owner));
        }
      for (int32_t com : coms) o.orders.push_back(comtab[com].repeat);
      return o;
    };
    const outcome walked = pass(true), quick = pass(false);
    // Most orders are cast; a moved army may stand where its ritual fails.
    EXPECT_GE(walked.casts, static_cast<size_t>(2 * c.commanders));
    EXPECT_EQ(quick.casts, walked.casts);
    EXPECT_EQ(quick.served, walked.served);
    EXPECT_TRUE(quick.known == walked.known);
    EXPECT_TRUE(quick.owners == walked.owners);
    EXPECT_EQ(quick.orders, walked.orders);
    EXPECT_EQ(quick.sight, walked.sight);
    EXPECT_EQ(quick.draw, walked.draw);
  }
}

}  // namespace
