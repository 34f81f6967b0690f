// Steps a computer-moved army would regret, and a player's forces on a
// square counted by kind.
#include <gtest/gtest.h>

#include "battle/weapon.h"
#include "moveworld.h"
#include "movement/stepsafety.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Stepsafety = moveworld;

namespace {

// These are plain terrain numbers in int16_t, the type of the table's from and to fields, so the
// rows can list them without a narrowing cast.
constexpr int16_t FOREST = 2, SEA = 27, FROZENRIVER = 75, CLOUDS = 306;
constexpr int32_t FX_BURNFOREST = fxid("burnforest");
constexpr int32_t FX_FIRERES = fxid("fireres");

// The first weapon whose range lies in [lo, hi].
int32_t weaponinrange(int32_t lo, int32_t hi) {
  for (int32_t w = 0; w < MAXWEAPONS; w++)
    if (weapontab[w].range >= lo && weapontab[w].range <= hi) return w;
  // ADD_FAILURE marks the test as failed but does not stop it, so the function still has to return
  // a usable index.
  ADD_FAILURE() << "no weapon of range " << lo << ".." << hi;
  return 0;
}

// Gives the unit's template a single attack.
void arm(int32_t unr, int64_t kind, int32_t wnr) {
  montab[unittab[unr].mnr].weapons[0] = monattack{kind, wnr, 1};
  // Blanks the second slot, so an attack left there by the template cannot change how the unit is
  // counted.
  montab[unittab[unr].mnr].weapons[1] = monattack{0, 0, 0};
}

}  // namespace

// Each row is one step east, from (5, 5) to (6, 5), by a new commander. Neighbouring rows change
// as little as possible, so a failing row points at the condition that broke.
TEST_F(Stepsafety, StepsTheArmyWouldRegret) {
  struct stepcase {
    const char *what;
    int16_t from, to;
    // Late means two months or fewer in Winter and one in Spring: Winter with 2 left is bad and
    // with 3 is fine. Summer and Autumn with 1 left do no harm.
    int16_t season, left;
    uint64_t move;
    bool fatigued;
    // The limit is 100: a strength of 99 enters the forest freely and 100 makes the step bad,
    // unless fireres is 100 as well.
    int32_t burn;     // the commander's forest burning
    int32_t fireres;
    // Action points already spent. They decide the Winter forest rows: the same burner is fine
    // with 0 used and warned off with 1.
    int16_t apused;
    // The expected answer of badstep: 1 for a step to regret, 0 for a harmless one.
    int32_t bad;
  };
  const int16_t S = SEASON_SUMMER, A = SEASON_AUTUMN, W = SEASON_WINTER, P = SEASON_SPRING;
  const int16_t PL = TERR_PLAIN;
  const stepcase cases[] = {
      {"plain to plain", PL, PL, S, 3, 0, false, 0, 0, 0, 0},
      {"into the Void", PL, TERR_VOID, S, 3, MV_FLYING, false, 0, 0, 0, 1},
      // Melting ground late in Winter and Spring.
      {"ice in Winter, two months left", PL, FROZENRIVER, W, 2, 0, false, 0, 0, 0, 1},
      {"ice in Winter, three months left", PL, FROZENRIVER, W, 3, 0, false, 0, 0, 0, 0},
      {"ice in Spring, one month left", PL, FROZENRIVER, P, 1, 0, false, 0, 0, 0, 1},
      {"ice in Summer, one month left", PL, FROZENRIVER, S, 1, 0, false, 0, 0, 0, 0},
      {"ice in Autumn, one month left", PL, FROZENRIVER, A, 1, 0, false, 0, 0, 0, 0},
      {"ice to ice in Spring", FROZENRIVER, FROZENRIVER, P, 1, 0, false, 0, 0, 0, 0},
      // Burning its own forest.
      {"burner into forest", PL, FOREST, S, 3, 0, false, 100, 0, 0, 1},
      {"weak burner into forest", PL, FOREST, S, 3, 0, false, 99, 0, 0, 0},
      {"burner onto plain", PL, PL, S, 3, 0, false, 100, 0, 0, 0},
      {"fireproof burner into forest", PL, FOREST, S, 3, 0, false, 100, 100, 0, 0},
      {"burner into forest in Winter, unmoved", PL, FOREST, W, 3, 0, false, 100, 0, 0, 0},
      {"burner into forest in Winter, moved", PL, FOREST, W, 3, 0, false, 100, 0, 1, 1},
      // Dispersing clouds and the sky.
      {"clouds from land, walking", PL, CLOUDS, S, 3, 0, false, 0, 0, 0, 1},
      {"clouds from land, floating", PL, CLOUDS, S, 3, MV_FLOAT, false, 0, 0, 0, 1},
      {"clouds from land, flying", PL, CLOUDS, S, 3, MV_FLYING, false, 0, 0, 0, 0},
      {"clouds from the sky, walking", TERR_SKY, CLOUDS, S, 3, 0, false, 0, 0, 0, 0},
      {"clouds from clouds, walking", CLOUDS, CLOUDS, S, 3, 0, false, 0, 0, 0, 0},
      {"sky from land, fatigued", PL, TERR_SKY, S, 3, MV_FLYING, true, 0, 0, 0, 1},
      {"clouds from land, flying and fatigued", PL, CLOUDS, S, 3, MV_FLYING, true, 0, 0, 0, 1},
      {"sky from land", PL, TERR_SKY, S, 3, MV_FLYING, false, 0, 0, 0, 0},
      {"sky within the sky, fatigued", TERR_SKY, TERR_SKY, S, 3, 0, true, 0, 0, 0, 0},
      // Water.
      {"sea from land, fatigued", PL, SEA, S, 3, MV_WATER, true, 0, 0, 0, 1},
      {"sea from land", PL, SEA, S, 3, MV_WATER, false, 0, 0, 0, 0},
      {"sea within the sea, fatigued", SEA, SEA, S, 3, MV_WATER, true, 0, 0, 0, 0},
      {"land from the sea, fatigued", SEA, PL, S, 3, MV_WATER, true, 0, 0, 0, 0},
  };
  for (const stepcase &c : cases) {
    SCOPED_TRACE(c.what);
    // Both squares are repainted in each round, because the terrain of the row before is still
    // there.
    paint(5, 5, 1, 1, c.from);
    paint(6, 5, 1, 1, c.to);
    // The season and its remaining months are globals, so they are set for each row before badstep
    // reads them.
    season = c.season;
    seasonleft = c.left;
    // A new commander per row keeps the fatigue flag of one row from leaking into the next, since
    // the flag is only ever added below.
    const int32_t cnr = mover(5, 5, c.move);
    unit &u = unittab[own(cnr)];
    if (c.fatigued) u.flags |= UST_FATIGUED;
    u.apused = c.apused;
    // The abilities are written even when the row says 0, so the template holds exactly the row's
    // values.
    setmonability(u.mnr, FX_BURNFOREST, c.burn);
    setmonability(u.mnr, FX_FIRERES, c.fireres);
    EXPECT_EQ(badstep(cnr, 1, 0), c.bad);
  }
}

TEST_F(Stepsafety, BadCommandersSquaresAndTheVoid) {
  // The corner (0, 0) lets one commander try both a legal step, to (1, 1), and steps off the west
  // and north edges.
  const int32_t cnr = mover(0, 0, 0);
  EXPECT_EQ(badstep(cnr, 1, 1), 0);
  EXPECT_EQ(badstep(cnr, -1, 0), 1);
  EXPECT_EQ(badstep(cnr, 0, -1), 1);
  // The numbers just below and just above the valid range of commanders. Both count as a bad step
  // instead of being used as an index.
  EXPECT_EQ(badstep(-1, 1, 0), 1);
  EXPECT_EQ(badstep(comlast + 1, 1, 0), 1);
  // A square without terrain, to or from.
  squares[1][0].terrain = -1;
  // The commander on (0, 0) steps onto the square without terrain; the next one starts on it and
  // walks to (1, 1). Either end alone is enough to refuse the step.
  EXPECT_EQ(badstep(cnr, 1, 0), 1);
  const int32_t stranded = mover(1, 0, 0);
  EXPECT_EQ(badstep(stranded, 0, 1), 1);
  // Beyond the world.
  const int32_t edge = mover(worldw - 1, 3, 0);
  // The step ends at x = worldw, the first column outside the map.
  EXPECT_EQ(badstep(edge, 1, 0), 1);
  // Within the Void the Void is no danger.
  const int32_t lost = mover(planex(PLANE_VOID) + 3, 3, 0);
  // The table above calls a step from the plain into the Void bad; here both ends lie on the Void
  // plane and the answer is 0.
  EXPECT_EQ(badstep(lost, 1, 0), 0);
  // Takes the commander's unit away and repeats the step that was just fine, so the missing unit
  // is the sole reason for the 1.
  setcomunit(lost, -1);
  EXPECT_EQ(badstep(lost, 1, 0), 1);
}

// The commander burns nothing itself, so a 1 can come only from the follower: badstep has to look
// at the whole army and not just at its leader.
TEST_F(Stepsafety, AFollowersBurningCountsForTheArmy) {
  paint(6, 5, 1, 1, FOREST);
  const int32_t cnr = mover(5, 5, 0);
  const int32_t torch = follower(cnr, 0);
  setmonability(unittab[torch].mnr, FX_BURNFOREST, 150);
  EXPECT_EQ(badstep(cnr, 1, 0), 1);
  // The follower stays in the army and keeps its ability; only its hit points change. Dead units
  // therefore must not count.
  unittab[torch].hp = 0;
  EXPECT_EQ(badstep(cnr, 1, 0), 0);
}

TEST_F(Stepsafety, ForcesCountedByKind) {
  // The ranges meet at the border between the kinds: a weapon of range 3 or less leaves the unit
  // plain, one of 4 or more makes it ranged.
  const int32_t longw = weaponinrange(4, 99), shortw = weaponinrange(2, 3);
  const int32_t lead = mover(5, 5, 0);                 // commander, plain
  const int32_t archer = mover(5, 5, 0);               // commander, ranged
  arm(own(archer), 2, longw);
  const int32_t booster = mover(5, 5, 0);              // left out
  // A booster is dropped from the count of commanders and from both unit kinds, while the planner
  // below with another value is counted in full.
  comtab[booster].plannedrit = PLANNEDRIT_BOOSTER;
  const int32_t planner = mover(5, 5, 0);              // a planned ritual is no booster
  comtab[planner].plannedrit = 12;
  follower(lead, 0);                                   // plain
  arm(follower(lead, 0), 2, longw);                    // ranged
  arm(follower(lead, 0), 2, shortw);                   // too short: plain
  arm(follower(lead, 0), 3, 501);                      // a caster: ranged
  unittab[follower(lead, 0)].flags |= UST_AIGUARD;     // left out
  unittab[follower(lead, 0)].flags |= UST_SHIPCREW;    // left out
  unittab[follower(lead, 0)].hp = 0;                   // dead
  putunit(5, 5, 1, movetemplate(0));                   // another player's
  putunit(5, 6, 0, movetemplate(0));                   // elsewhere
  // Starting from -1 exposes a count that the function forgets to write.
  int32_t ncoms = -1, nplain = -1, nranged = -1;
  countarmykinds(0, 5, 5, ncoms, nplain, nranged);
  // Commanders are counted here and again by kind: lead, archer and planner give 3. With the
  // followers, plain is lead, planner, one unarmed and one short-ranged, so 4; ranged is archer,
  // one long-ranged and the caster, so 3.
  EXPECT_EQ(ncoms, 3);
  EXPECT_EQ(nplain, 4);
  EXPECT_EQ(nranged, 3);
  // Player 2 has nothing on the square. The variables still hold 3, 4 and 3, so the sum is 0 only
  // if the call resets them.
  countarmykinds(2, 5, 5, ncoms, nplain, nranged);
  EXPECT_EQ(ncoms + nplain + nranged, 0);
}
