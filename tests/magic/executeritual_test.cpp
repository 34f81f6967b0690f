// Performing a ritual: early stops and fatal errors, the effect loop with its
// chance branches, the closing steps, the choice of the summoning string with
// the astrology values, and casting by name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/executeritual.h"
#include "magic/ritualreqs.h"
#include "magic/ritualbyname.h"
#include "magic/rituals.h"
#include "magic/summonstr.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/ritualfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// An ability number serves as the ritual path: the caster's template gets it at level 2 and the
// test rituals ask for level 1, so the caster's level is always high enough.
constexpr int32_t PATH = 501;
constexpr int32_t RIT = 5;
constexpr int32_t GOLD = 0;

// Gives each test a blank ritual table, a commander of the path at (5, 5), zeroed cast counts and
// 100 gold. Tests that loop over cases call SetUp again themselves to return to this state.
class ExecuteRitual : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  void SetUp() override {
    actionworld::SetUp();
    blankrituals(20);
    setmonability(SCRYER, PATH, 2);
    cnr = actor(5, 5, HUMAN, SCRYER);
    su = comtab[cnr].unr;
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
    playertab[HUMAN].res[GOLD] = 100;
    starcontrol = starpower = 0;
    starflags = 0;
  }
  // The star values are globals, so they are cleared here as well, or a later test in the same
  // process would start with them.
  void TearDown() override {
    starcontrol = starpower = 0;
    starflags = 0;
    actionworld::TearDown();
  }
  // Defines the ritual anew on each call, so effects from an earlier call do not linger. It costs
  // 10 gold, which is taken only when payafter is set.
  int32_t cast(std::initializer_list<ritualeffect> fx, int32_t payafter = 0) {
    makeritual(RIT, "Test Ritual", PATH, 1, {{GOLD, 10}}, fx);
    return executeritual(su, RIT, 5, 5, 100, payafter);
  }
  int32_t casts() const { return playertab[HUMAN].ritcast[RIT]; }
};

// A missing unit, ritual number 0 and a unit off the map each give -1 before the closing steps, so
// the cast count stays 0.
TEST_F(ExecuteRitual, EarlyStops) {
  makeritual(RIT, "Test Ritual", PATH, 1);
  EXPECT_EQ(executeritual(-1, RIT, 5, 5, 100, 0), -1);
  EXPECT_EQ(executeritual(su, 0, 5, 5, 100, 0), -1);
  unittab[su].x = -1;
  EXPECT_EQ(executeritual(su, RIT, 5, 5, 100, 0), -1);
  EXPECT_EQ(casts(), 0);
}

// Each death check runs the cast in a child process and matches the message it prints to stderr.
TEST_F(ExecuteRitual, FatalErrors) {
  makeritual(RIT, "Test Ritual", PATH, 1);
  EXPECT_DEATH(executeritual(su, MAXRITUALS, 5, 5, 100, 0), "er: bad rnr");
  unittab[su].owner = -1;
  EXPECT_DEATH(executeritual(su, RIT, 5, 5, 100, 0), "exer: bad p");
}

// The first cast pays afterwards, 100 - 10 = 90. The second does not, so the gold stays at 90
// while the count still rises to 2.
TEST_F(ExecuteRitual, NoEffectsStillClosesTheCast) {
  EXPECT_EQ(cast({}, 1), 1);
  EXPECT_EQ(casts(), 1);
  EXPECT_EQ(playertab[HUMAN].res[GOLD], 90);
  EXPECT_EQ(cast({}, 0), 1);
  EXPECT_EQ(casts(), 2);
  EXPECT_EQ(playertab[HUMAN].res[GOLD], 90);
}

// Five entries of 1 run before the bad code, giving 5. The closing step would make it 6 and the
// entry behind the bad code would add 100, so exactly 5 shows that earlier effects stay and
// nothing after the stop happens.
TEST_F(ExecuteRitual, UnknownCodeStopsWithoutPaymentOrCount) {
  for (int32_t bad : {899, 1200, 1499, 1601, 55}) {
    SCOPED_TRACE(bad);
    SetUp();
    const std::string log = logof(1, [&] {
      EXPECT_EQ(cast({{FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1},
                      {bad, 1}, {FX_CASTCOUNT, 100}},
                     1),
                -9);
    });
    EXPECT_EQ(casts(), 5);
    EXPECT_EQ(playertab[HUMAN].res[GOLD], 100);
    EXPECT_NE(log.find("*** unknown ritual fx: " + std::to_string(bad) + " (Test Ritual)"), std::string::npos);
  }
  // Ritual codes without a handler are passed over.
  SetUp();
  // The entry of 10 comes last, so 10 plus 1 for the closing step shows the loop went on past the
  // three codes before it.
  EXPECT_EQ(cast({{FX_NOMONREQ, 1}, {1199, 3}, {1600, 3}, {FX_CASTCOUNT, 10}}), 1);
  EXPECT_EQ(casts(), 11);
}

// The amounts 1, 10 and 100 make the total show which entries ran, with 1 more from the closing
// step. A failed FX_ORNEXT skips the entry of 1 and runs the rest: 10 + 100 + 1 = 111. A failure
// inside a two-entry success uses up one of the two, its skipped entry uses none, and the 10 is
// the second: 10 + 1 = 11.
TEST_F(ExecuteRitual, ChanceBranches) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t casts;
  } cases[] = {
      {"100: the next entry and nothing more", {{FX_ORNEXT, 100}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}}, 2},
      {"0: the next entry is skipped", {{FX_ORNEXT, 0}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}, {FX_CASTCOUNT, 100}}, 111},
      {"two entries", {{FX_ORNEXT2, 100}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}, {FX_CASTCOUNT, 100}}, 12},
      {"five skipped",
       {{FX_ORNEXT5, 0}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 1},
        {FX_CASTCOUNT, 100}},
       101},
      {"a success inside a success replaces the countdown",
       {{FX_ORNEXT2, 100}, {FX_ORNEXT, 100}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}, {FX_CASTCOUNT, 100}}, 2},
      {"a failure inside a success counts as an entry",
       {{FX_ORNEXT2, 100}, {FX_ORNEXT, 0}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}, {FX_CASTCOUNT, 100}}, 11},
      {"a success inside a skipped branch is skipped",
       {{FX_ORNEXT, 0}, {FX_ORNEXT, 100}, {FX_CASTCOUNT, 1}, {FX_CASTCOUNT, 10}}, 12},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    makeritual(RIT, "Test Ritual", PATH, 1);
    // Copied entry by entry into the table. A case shorter than the one before relies on the
    // preceding calls having cleared the old entries, or a leftover 100 would spoil its total.
    for (size_t i = 0; i < c.fx.size(); i++) rittab[RIT].fx[i] = c.fx[i];
    EXPECT_EQ(executeritual(su, RIT, 5, 5, 100, 0), 1);
    EXPECT_EQ(casts(), c.casts);
  }
}

// FX_CLOSEWIN changes the result from 1 to 2. The count stops at RITCAST_MAX instead of passing
// it, but has no floor at zero: -3 + 1 = -2.
TEST_F(ExecuteRitual, ClosingSteps) {
  EXPECT_EQ(cast({{FX_CLOSEWIN, 1}}), 2);
  playertab[HUMAN].ritcast[RIT] = RITCAST_MAX;
  EXPECT_EQ(cast({}), 1);
  EXPECT_EQ(casts(), RITCAST_MAX);
  playertab[HUMAN].ritcast[RIT] = 0;
  EXPECT_EQ(cast({{FX_CASTCOUNT, -3}}), 1);
  EXPECT_EQ(casts(), -2);
}

// A cast ends by tinting the main world and the Sky red while the units on
// the main planes (the side planes not counted) hold the tint ability in sum;
// the closing step answers as gplafx over the main planes does.
TEST_F(ExecuteRitual, TheMainPlanesAreTintedByTheUnitsOnThem) {
  struct tinter {
    int32_t x;      // plane 0 from column 0, plane 1 from 40, the Sky from 60
    int32_t value;  // its own tint ability; 0: a troop of the template's
    bool dead;
  };
  const struct {
    const char *what;
    int32_t troops;  // the template's tint ability
    std::vector<tinter> units;
    bool tinted;
  } cases[] = {
      {"nobody has it", 0, {{10, 0, false}}, false},
      {"one on the main world", 0, {{10, 1, false}}, true},
      {"one on a side plane", 0, {{45, 1, false}}, false},
      {"one in the Sky", 0, {{70, 2, false}}, true},
      {"cancelled on the main planes", 0, {{10, 1, false}, {70, -1, false}}, false},
      {"not cancelled from a side plane", 0, {{10, 1, false}, {45, -1, false}}, true},
      {"the dead hold nothing", 0, {{10, 1, true}}, false},
      {"troops of a template, some away", 1, {{10, 0, false}, {11, 0, false}, {45, 0, false}}, true},
      {"troops cancelling a leader", -1, {{10, 0, false}, {12, 1, false}, {70, 0, false}}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Set for every case, zero included, because the template's ability is shared by all troops
    // placed below.
    setmonability(TROOP, FX_TINTABILITY, c.troops);
    for (const tinter &t : c.units) {
      const int32_t u = putunit(t.x, 5, HUMAN, TROOP);
      if (t.value != 0) setextraability(u, FX_TINTABILITY, t.value);
      if (t.dead) unittab[u].hp = 0;
    }
    // The side plane starts tinted, so the 0 expected below has to come from the cast and not from
    // the starting state.
    planes[1].tint = 1;
    EXPECT_EQ(cast({}), 1);
    EXPECT_EQ(planes[0].tint, c.tinted ? 1 : 0);
    EXPECT_EQ(planes[2].tint, c.tinted ? 1 : 0);
    EXPECT_EQ(planes[1].tint, 0);
    // The sum only has to reach 1: the unit in the Sky with 2 still gives a tint of 1.
    EXPECT_EQ(gplafx(PLANES_MAIN, FX_TINTABILITY) >= 1, c.tinted);
  }
}

// With value 1 each star point moves the percentage by 20: 100 + 2 * 20 = 140 and 100 - 20 = 80.
// With value 2 it moves by 10: 100 - 2 * 10 = 80 and 100 + 10 = 110. Value 0 ignores the stars.
TEST_F(ExecuteRitual, AstrologyValues) {
  const struct {
    int64_t v;
    int16_t control, power;
    int32_t ctrlpct, powpct;
  } cases[] = {{0, 2, 2, 100, 100}, {1, 2, -1, 140, 80}, {2, -2, 1, 80, 110}, {3, 1, 1, 120, 120}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.v);
    starcontrol = c.control;
    starpower = c.power;
    int32_t ctrl = 0, pow = 0;
    astrologyvalues(c.v, ctrl, pow);
    EXPECT_EQ(ctrl, c.ctrlpct);
    EXPECT_EQ(pow, c.powpct);
  }
}

// Calls the string choice directly with a hand-filled cast record, so no effect loop, payment or
// count is involved.
class SummonStringChoice : public ExecuteRitual {
 protected:
  // The monsters the string choice takes over seeds 1..n.
  std::vector<int32_t> choices(std::initializer_list<const char *> strings, std::initializer_list<ritualeffect> fx,
                               uint32_t n = 20) {
    makeritual(RIT, "Test Ritual", PATH, 1, {}, fx);
    for (const char *s : strings) addritualstr(RIT, s);
    std::vector<int32_t> out;
    for (uint32_t seed = 1; seed <= n; seed++) {
      seedrnd(seed);
      ritualcast rc{};
      rc.unr = su;
      rc.rnr = RIT;
      rc.cx = 5;
      rc.cy = 5;
      rc.plane = 0;
      choosesummonstring(rc);
      out.push_back(rc.monster);
      // Overwritten for each seed, so a test reading it afterwards sees only the string chosen for
      // the final seed.
      last = rc.sumstr;
    }
    return out;
  }
  // An empty list also counts as all equal.
  static bool all(const std::vector<int32_t> &v, int32_t m) {
    for (int32_t x : v)
      if (x != m) return false;
    return true;
  }
  std::string last;
};

// A chance of 100 or 0 must hold for all 20 seeds. With FX_SUM1CHANCE at 0 the third string is
// always taken, so the first is not drawn either. Without a chance effect both strings turn up.
TEST_F(SummonStringChoice, ChanceOfTheFirstString) {
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13"}, {{FX_SUM0CHANCE, 100}}), TROOP));
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13"}, {{FX_SUM0CHANCE, 0}}), CREATED));
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13", "Test Mon 14"}, {{FX_SUM1CHANCE, 100}}), CREATED));
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13", "Test Mon 14"}, {{FX_SUM1CHANCE, 0}}), LONER));
  const std::vector<int32_t> any = choices({"Test Mon 11", "Test Mon 13"}, {});
  EXPECT_FALSE(all(any, TROOP));
  EXPECT_FALSE(all(any, CREATED));
}

// On snow the roll of 100 forces the first string, yet an FX_SUM0CHANCE of 0 beside it wins. Off
// snow the roll has no say and the choice varies again.
TEST_F(SummonStringChoice, SnowRoll) {
  squares[5][5].ground = GR_SNOW;
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13"}, {{FX_SUM0SNOW, 100}}), TROOP));
  EXPECT_TRUE(all(choices({"Test Mon 11", "Test Mon 13"}, {{FX_SUM0SNOW, 100}, {FX_SUM0CHANCE, 0}}), CREATED));
  squares[5][5].ground = 0;
  EXPECT_FALSE(all(choices({"Test Mon 11", "Test Mon 13"}, {{FX_SUM0SNOW, 100}}), TROOP));
}

TEST_F(SummonStringChoice, UnusableStrings) {
  // A terrain requirement the caster's square fails, markers that only count,
  // a unique monster the player already owns.
  setmonability(UNIQUEMON, FX_UNIQUE, 1);
  // Placed far from the caster, in the Sky's columns, so owning the unique monster anywhere is
  // enough to rule its string out.
  putunit(60, 5, HUMAN, UNIQUEMON);
  EXPECT_TRUE(all(choices({"(2)Test Mon 11", "(-)Test Mon 11", "(+)Test Mon 11", "(&)Test Mon 11", "Test Mon 12",
                           "Nobody At All", "Test Mon 13"},
                          {}),
                  CREATED));
  EXPECT_EQ(last, "Test Mon 13");
  // The caster's square meets this requirement, so the first string is drawn for some seeds. The
  // string kept for the cast has lost its "(0)" prefix.
  EXPECT_FALSE(all(choices({"(0)Test Mon 11", "Test Mon 13"}, {}), CREATED));
  EXPECT_EQ(choices({"(0)Test Mon 11"}, {}, 1)[0], TROOP);
  EXPECT_EQ(last, "Test Mon 11");
}

TEST_F(SummonStringChoice, WarningWhenNothingFits) {
  std::string log = logof(1, [&] { choices({"(-)Test Mon 11", "(+)Test Mon 13"}, {}, 1); });
  EXPECT_NE(log.find("*** failed to find legal summoning string for Test Ritual in "), std::string::npos);
  log = logof(1, [&] { choices({"(-)Test Mon 11", "(+)Test Mon 13"}, {{FX_NOSUMSTRWARN, 1}}, 1); });
  EXPECT_EQ(log.find("*** failed to find"), std::string::npos);
  // Without any strings the monster is -1, not the 0 the record started with.
  EXPECT_EQ(choices({}, {}, 1)[0], -1);
}

// Sea lies on the square next to the caster. The kraken must come for some of the 40 seeds but not
// all, and with the flag cleared the same astrology effect leaves the ritual's own string in
// place.
TEST_F(SummonStringChoice, TheWaterStarSendsAKraken) {
  paint(6, 5, 1, 1, TERR_SEA);
  starflags = STARFLAG_WATERSTAR;
  int32_t krakens = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    makeritual(RIT, "Test Ritual", PATH, 1, {}, {{FX_ASTROLOGY, 1}});
    addritualstr(RIT, "Test Mon 11");
    seedrnd(seed);
    ritualcast rc{};
    rc.unr = su;
    rc.rnr = RIT;
    rc.cx = rc.cy = 5;
    choosesummonstring(rc);
    krakens += std::string(rc.sumstr) == "Kraken";
  }
  EXPECT_GT(krakens, 0);
  EXPECT_LT(krakens, 40);
  starflags = 0;
  EXPECT_TRUE(all(choices({"Test Mon 11"}, {{FX_ASTROLOGY, 1}}), TROOP));
  EXPECT_EQ(last, "Test Mon 11");
}

TEST_F(ExecuteRitual, CastByNameRunsTheCast) {
  makeritual(RIT, "Create Iron Gate", PATH, 1, {}, {{FX_CASTCOUNT, 4}});
  // Other tests put their own routine in its place.
  executeritualhook = executeritual;
  // Set to 1 beforehand to check that casting by name leaves it at 1, then put back to 0 because
  // it is a global.
  batshow = 1;
  // The name matches despite the different capitals. The count is 4 from the effect plus 1 for the
  // closing step.
  EXPECT_EQ(castritualbyname(su, "create iron gate"), 1);
  EXPECT_EQ(casts(), 5);
  EXPECT_EQ(batshow, 1);
  batshow = 0;
}

}  // namespace
