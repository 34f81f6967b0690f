// Picking up and leaving troops: the garrison share of each square, the
// pick-up against the budget, garrisons left from the army, wall holders and
// followers shed by speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "aiworld.h"
#include "classes/players.h"
#include "movement/aiturn.h"
#include "movement/airally.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/terrain.h"

using Airally = aiworld;

namespace {

// FX_LEADX is an effect number used in the special leader test alone: the commander's type gets it
// as an ability, and the troops' types name it as the value of their FX_AIREQ1.
constexpr int16_t CITADEL = 23, OLDCASTLE = 38, TRADINGPOST = 74;
constexpr int32_t FX_LEADX = 900;

// The commander of player 0 at (5, 5) with strength 100, on terrain t.
int32_t rallier(int16_t t, uint64_t move = 0) {
  paint(5, 5, 1, 1, t);
  // The square must belong to the player, since citadels are counted by the owner of the square.
  squares[5][5].owner = 0;
  const int32_t c = mover(5, 5, move);
  sethp(own(c), 100);
  return c;
}

// n unled units of strength str for player 0 on (5, 5); their numbers.
std::vector<int32_t> unled(int32_t n, int16_t str, uint64_t move = 0) {
  std::vector<int32_t> out;
  for (int32_t k = 0; k < n; k++) {
    out.push_back(troop(5, 5, 0, move));
    sethp(out.back(), str);
  }
  // Strengths are set after the units are placed, so the army of the square is brought up to date
  // once, when all have their final values.
  updatesqarmy(5, 5);
  return out;
}

// A follower of c with strength str.
int32_t led(int32_t c, int16_t str, uint64_t move = 0) {
  const int32_t u = follower(c, move);
  sethp(u, str);
  return u;
}

// How many of the units follow c.
int32_t countfol(const std::vector<int32_t> &units, int32_t c) {
  int32_t n = 0;
  // fol holds the number of the commander a unit follows, or -1 when it is unled.
  for (int32_t u : units) n += unittab[u].fol == c ? 1 : 0;
  return n;
}

// A second citadel of player 0.
void secondcitadel() {
  // Far from (5, 5), so it changes how many citadels the player owns without touching the square
  // where the commander rallies.
  paint(15, 10, 1, 1, CITADEL);
  squares[15][10].owner = 0;
}

}  // namespace

// Both terrain and owner must match: the citadel of player 1 and the trading post of player 0 do
// not add to player 0's two.
TEST_F(Airally, CountsThePlayersCitadels) {
  EXPECT_EQ(countcitadels(0), 0);
  paint(3, 3, 1, 1, CITADEL);
  squares[3][3].owner = 0;
  paint(4, 3, 1, 1, CITADEL);
  squares[4][3].owner = 1;
  paint(5, 3, 1, 1, TRADINGPOST);
  squares[5][3].owner = 0;
  secondcitadel();
  EXPECT_EQ(countcitadels(0), 2);
  EXPECT_EQ(countcitadels(1), 1);
  EXPECT_EQ(countcitadels(2), 0);
}

TEST_F(Airally, GarrisonShareBySquare) {
  // Bits for how, so that one case can combine several conditions.
  enum : uint32_t { SECOND = 1, IMMORTAL = 2, RICH = 4 };
  struct sharecase {
    const char *what;
    int16_t t;
    uint32_t how;
    int32_t def;
  };
  // def is the percentage expected to stay on the square. Shares do not add up: an immortal's home
  // (50) on the only citadel (60) gives 60, not 110. The trading post pair pins the step in gold
  // between 3 and 4.
  const sharecase cases[] = {
      {"plain", TERR_PLAIN, 0, 0},
      {"a square of 4 gold", TRADINGPOST, RICH, 10},
      {"a square of 3 gold", TRADINGPOST, 0, 0},
      {"the only citadel", CITADEL, 0, 60},
      {"one of two citadels", CITADEL, SECOND, 20},
      {"an immortal's home", TERR_PLAIN, IMMORTAL, 50},
      {"an immortal's home on the only citadel", CITADEL, IMMORTAL, 60},
  };
  for (const sharecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    terraintab[TRADINGPOST].gold = (k.how & RICH) ? 4 : 3;
    const int32_t c = rallier(k.t);
    if (k.how & SECOND) secondcitadel();
    if (k.how & IMMORTAL) {
      // The home is the commander's square while the immortal itself stands at (15, 11), so the
      // share must come from the home and not from the unit being present.
      homex[0] = homey[0] = 5;
      const int32_t u = troop(15, 11, 0);
      montab[unittab[u].mnr].spec |= SPEC_IMMORTAL;
    }
    unled(2, 10);
    const std::string log = logof(2, [c] { rallymen(c); });
    char line[100];
    // Two units of strength 10 give the sc 20 and nbrof 2 of the expected line; only def changes
    // from case to case, apart from the commander's number.
    snprintf(line, sizeof line, "ailog: rallymen %d. sc 20, nbrof 2, def %d, bodygrd 100\n", c, k.def);
    EXPECT_NE(log.find(line), std::string::npos) << log;
  }
}

TEST_F(Airally, PickUpAgainstTheBudget) {
  struct pickcase {
    const char *what;
    int16_t t;
    int32_t n;
    int16_t str;
    int32_t taken;
  };
  // On the only citadel 5 x 30 = 150, of which 60 percent or 90 stay; the other 60 pay for two
  // units. The rich square keeps 10 percent of 50, so 45 are free: four units cost 40 and the
  // fifth no longer fits.
  const pickcase cases[] = {
      {"plain keeps nothing", TERR_PLAIN, 5, 10, 5},
      {"the only citadel keeps 60 percent", CITADEL, 5, 30, 2},
      {"a rich square keeps the last unit", TRADINGPOST, 5, 10, 4},
      {"a lone unit stays", TERR_PLAIN, 1, 10, 0},
      {"too little to share", CITADEL, 5, 10, 0},
  };
  for (const pickcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    terraintab[TRADINGPOST].gold = 4;
    const int32_t c = rallier(k.t);
    const std::vector<int32_t> units = unled(k.n, k.str);
    const std::string log = logof(1, [c] { rallymen(c); });
    EXPECT_EQ(countfol(units, c), k.taken);
    // The sweeps take every fourth unit in turn, from the lowest numbers.
    std::vector<int32_t> order = units;
    // Units 5 to 9 would be ordered 8, 5, 9, 6, 7. The stable sort keeps the order of creation
    // among equal remainders.
    std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) { return a % 4 < b % 4; });
    for (int32_t i = 0; i < k.n; i++) EXPECT_EQ(unittab[order[i]].fol, i < k.taken ? c : -1) << i;
    if (k.taken) {
      EXPECT_NE(log.find(std::string("ailog: ") + fullcomname(c) + " picked up " + std::to_string(k.taken) +
                         " units at " + terraintab[k.t].name + "\n"),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

TEST_F(Airally, TroopsForASpecialLeaderGoBeyondTheBudget) {
  const int32_t c = rallier(CITADEL);
  setmonability(unittab[own(c)].mnr, FX_LEADX, 1);
  // Same strength as the special units, so strength cannot explain which ones are chosen.
  const std::vector<int32_t> plain = unled(2, 30);
  std::vector<int32_t> special = unled(3, 30);
  for (int32_t u : special) setmonability(unittab[u].mnr, FX_AIREQ1, FX_LEADX);
  rallymen(c);
  // 60 points to take of 150: the three special units take 90.
  EXPECT_EQ(countfol(special, c), 3);
  // The special units have already used more than the 60 points, so nothing is left for these.
  EXPECT_EQ(countfol(plain, c), 0);
}

TEST_F(Airally, GarrisonLeftFromTheArmy) {
  struct leavecase {
    const char *what;
    int16_t t;
    bool second;
    int32_t left;
  };
  // Strength 100 + 3 x 40 + 100 = 320; on the only citadel 192 may stay, of
  // which the commander's 100 go along: two shooters of 40. On one of two
  // citadels 64 may stay, less than the commander's own strength.
  const leavecase cases[] = {
      {"the only citadel", CITADEL, false, 2},
      {"one of two citadels", CITADEL, true, 0},
      {"plain", TERR_PLAIN, false, 0},
  };
  for (const leavecase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    const int32_t c = rallier(k.t);
    if (k.second) secondcitadel();
    std::vector<int32_t> shooters;
    for (int32_t i = 0; i < 3; i++) {
      shooters.push_back(led(c, 40));
      // Only these three get a long weapon; the fighter does not and is expected to stay with the
      // commander in each case.
      armlong(shooters.back());
    }
    const int32_t fighter = led(c, 100);
    rallymen(c);
    // Counts the shooters that no longer follow. Of the 192 points, 92 remain after the
    // commander's 100: two shooters take 80, a third would make 120.
    EXPECT_EQ(3 - countfol(shooters, c), k.left);
    EXPECT_EQ(unittab[fighter].fol, c);
    // Even numbers are looked at first.
    if (k.left == 2) {
      // Shooters 5, 6, 7 would be ordered 6, 5, 7, so 6 and 5 stay behind and 7 marches on.
      std::vector<int32_t> order = shooters;
      std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) { return a % 2 < b % 2; });
      EXPECT_EQ(unittab[order[0]].fol, -1);
      EXPECT_EQ(unittab[order[1]].fol, -1);
      EXPECT_EQ(unittab[order[2]].fol, c);
    }
  }
}

TEST_F(Airally, WallHoldersStayOnTheWalls) {
  for (const int16_t t : {OLDCASTLE, TERR_PLAIN}) {
    SCOPED_TRACE(t);
    fresh();
    const int32_t c = rallier(t);
    const int32_t holder = led(c, 10);
    // The value of the ability matters, not just its presence: the unit with 1 is left on the old
    // castle, the one with 2 keeps following. On the plain both follow.
    setmonability(unittab[holder].mnr, FX_AIHOLD, 1);
    const int32_t other = led(c, 10);
    setmonability(unittab[other].mnr, FX_AIHOLD, 2);
    rallymen(c);
    EXPECT_EQ(unittab[holder].fol, t == OLDCASTLE ? -1 : c);
    EXPECT_EQ(unittab[other].fol, c);
  }
}

TEST_F(Airally, FollowersShedBySpeed) {
  struct speedcase {
    const char *what;
    int16_t t;
    uint64_t leader;
    uint64_t kept, shed;  // the moves of two followers
    int16_t keptstr, shedstr;
    bool gone;
  };
  const uint64_t F = MV_FAST, H = MV_HUGE, S = MV_SLOW;
  // The commander has strength 100.
  const speedcase cases[] = {
      {"fast, slow share below half", TRADINGPOST, F, F, 0, 100, 50, true},
      {"fast, slow share half", TRADINGPOST, F, F, 0, 100, 200, false},
      {"fast on a poor square", TERR_PLAIN, F, F, 0, 100, 50, false},
      {"fast on a citadel", CITADEL, F, F, 0, 100, 50, true},
      {"huge, small share below a quarter", TRADINGPOST, H, H, 0, 500, 100, true},
      {"huge, small share a quarter", TRADINGPOST, H, H, 0, 200, 100, false},
      {"slow share below a tenth", TRADINGPOST, 0, 0, S, 1000, 10, true},
      {"slow share a quarter", TRADINGPOST, 0, 0, S, 300, 10, false},
      {"a slow commander keeps the slow", TRADINGPOST, S, 0, S, 1000, 10, false},
  };
  for (const speedcase &k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    // Below the 4 gold that earn a garrison share, so a follower who leaves here does so because
    // of speed.
    terraintab[TRADINGPOST].gold = 2;
    const int32_t c = rallier(k.t, k.leader);
    // With one citadel, 60 percent of 250 would be 150, leaving 50 beyond the commander's 100,
    // just enough for the shed unit as garrison. With two, the share is 50 and the commander
    // covers it, so speed alone decides.
    if (k.t == CITADEL) secondcitadel();
    const int32_t kept = led(c, k.keptstr, k.kept);
    const int32_t shed = led(c, k.shedstr, k.shed);
    rallymen(c);
    EXPECT_EQ(unittab[kept].fol, c);
    EXPECT_EQ(unittab[shed].fol, k.gone ? -1 : c);
  }
  // Between a tenth and a quarter the slow go with even chances.
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    fresh();
    terraintab[TRADINGPOST].gold = 2;
    const int32_t c = rallier(TRADINGPOST);
    led(c, 400);
    const int32_t shed = led(c, 10, S);
    // Seeded after the army is set up, so that the draw looked at next is the one rallymen meets.
    // A value below 50 out of 100 means the slow unit goes.
    seedrnd(seed);
    const bool gone = peekdraws({100})[0] < 50;
    rallymen(c);
    EXPECT_EQ(unittab[shed].fol, gone ? -1 : c);
  }
}

TEST_F(Airally, SailorsAndLoneLeadersDoNotRally) {
  const int32_t c = rallier(TERR_PLAIN);
  const std::vector<int32_t> units = unled(3, 10);
  unittab[own(c)].flags |= UST_SHIPCREW;
  const std::string log = logof(2, [c] { rallymen(c); });
  EXPECT_EQ(log, std::string("ailog: ") + fullcomname(c) + " is a sailor, no rally (ship)\n");
  EXPECT_EQ(countfol(units, c), 0);
  // Cleared before the next check, so that the second refusal rests on SPEC_NOLEADER alone. That
  // bit sits in the unit's type, not in the unit.
  unittab[own(c)].flags &= ~UST_SHIPCREW;
  montab[unittab[own(c)].mnr].spec |= SPEC_NOLEADER;
  rallymen(c);
  EXPECT_EQ(countfol(units, c), 0);
  // A square without terrain is no place to rally.
  montab[unittab[own(c)].mnr].spec &= ~SPEC_NOLEADER;
  // The commander may lead again by now, so the missing terrain is the only obstacle left.
  squares[5][5].terrain = -1;
  EXPECT_EQ(logof(1, [c] { rallymen(c); }), "rm: bad t\n");
  EXPECT_EQ(countfol(units, c), 0);
}
