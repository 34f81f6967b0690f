// The elemental anomaly, harvests, heat waves, meteors and the end of
// droughts at the month's end.
#include "turn/anomalies.h"

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "classes/mapsetup.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "turn/fireseasons.h"
#include "turn/monthworldfixture.h"
#include "turn/voidevents.h"
#include "turn/worldroutines.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/terrainchange.h"

namespace {

// The %s in these two texts is filled in by named() with the terrain that was struck.
const std::string CRATER = "A meteor has struck down in a %s, leaving only a smoking crater.";
const std::string THROUGH = "A meteor crashed right through a %s, destroying it and continuing downwards.";
const char *const HEATWAVE = "A heat wave has struck the land and forest fires have started everywhere.";
const char *const BUMPER =
    "Bumper Harvest. The harvest this year is exceptionally good. Income from all farms and hoburg villages is "
    "doubled.";
const char *const FUNGUS =
    "Fungus Year. Mushrooms and fungi seem to thrive and grow especially abundantly this autumn. All fungus income "
    "is doubled.";
const char *const ANOMALY =
    "Elemental Anomaly. The elemental powers have suddenly become much more potent than they are supposed to be. "
    "Income of all gems is increased in Veltmark. Beware of loose Elemental Beings close to any gem producing "
    "locations.";

// Works on a copy and replaces the first %s only. The text must contain one: without it find()
// gives npos and replace() throws.
std::string named(const std::string &text, const char *name) {
  std::string s = text;
  s.replace(s.find("%s"), 2, name);
  return s;
}

class Anomalies : public monthworld {};

// The main world is sea but for one square of land, where the meteor aims.
TEST_F(Anomalies, MeteorsFallThroughThePlanes) {
  constexpr int32_t dx = 5, y = 6;
  const struct {
    const char *name;
    int16_t sky, land;
    int16_t skyground;
    // Tells the last two cases apart: cloud, ground and resulting terrains are the same, but the
    // breaking cloud is reported only when a unit stands on it.
    bool unitsonsky;
    std::vector<std::string> want;
    int16_t wantsky, wantland, wantagartha;
  } cases[] = {
      {"open sky, then a crater", TERR_SKY, TERR_PLAIN, 0, false, {named(CRATER, "Plain")}, TERR_SKY, TERR_CRATER,
       TERR_PLAIN},
      {"through a Pit into Agartha", TERR_SKY, TERR_PIT, 0, false,
       {named(THROUGH, "Pit"), named(CRATER, "Plain")}, TERR_SKY, TERR_PIT, TERR_CRATER},
      {"an empty unstable cloud breaks silently", TERR_UNSTABLECLOUDS, TERR_PLAIN, GR_METEORTHROUGH1, false,
       {named(CRATER, "Plain")}, TERR_SKY, TERR_CRATER, TERR_PLAIN},
      {"a cloud with units is news", TERR_UNSTABLECLOUDS, TERR_PLAIN, GR_METEORTHROUGH1, true,
       {named(THROUGH, "Unstable Clouds"), named(CRATER, "Plain")}, TERR_SKY, TERR_CRATER, TERR_PLAIN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(0, 0, MW_W, MW_H, TERR_DEEPSEA);
    paint(dx, y, 1, 1, c.land);
    const int32_t sx = px(PLANE_SKY, dx), ax = px(PLANE_AGARTHA, dx);
    paint(sx, y, 1, 1, c.sky);
    squares[sx][y].ground = c.skyground;
    if (c.unitsonsky) putunit(sx, y, 24, MW_SOLDIER);
    // Fixes the first draw of meteor() below 4 in 1000, so that a strike is certain rather than
    // rare. About one seed in 250 qualifies, and a result of 0 would mean that none was found.
    ASSERT_NE(seedwhere([] { return rnd(1000) < 4; }), 0u);
    meteor();
    EXPECT_EQ(news(), c.want);
    EXPECT_EQ(squares[sx][y].terrain, c.wantsky);
    EXPECT_EQ(squares[dx][y].terrain, c.wantland);
    EXPECT_EQ(squares[ax][y].terrain, c.wantagartha);
  }
}

// Puts a sturdy unit, a weak one and a commander on the only land square, so that one strike shows
// the damage, the deaths and the cleaning up after a dead commander.
TEST_F(Anomalies, AMeteorStrikesTheUnitsWhereItLands) {
  paint(0, 0, MW_W, MW_H, TERR_DEEPSEA);
  paint(5, 6, 1, 1, TERR_PLAIN);
  const int32_t strong = putunit(5, 6, 0, MW_SOLDIER);
  // Enough hit points to survive, so that the damage can be read afterwards as 1000 less what is
  // left.
  unittab[strong].hp = 1000;
  const int32_t weak = putunit(5, 6, 0, MW_SOLDIER);
  unittab[weak].hp = 75;
  const int32_t cnr = putcom(5, 6, 0, MW_SOLDIER);
  // Making this commander the player's main one, and the strong unit its follower below, sets up
  // the links that its death has to clear.
  playertab[0].maincom = cnr;
  const int32_t leader = comtab[cnr].unr;
  unittab[leader].hp = 20;
  setunitfol(strong, cnr);
  ASSERT_NE(seedwhere([] { return rnd(1000) < 4; }), 0u);
  squares[5][6].portal = 3;
  meteor();
  const int32_t damage = 1000 - unittab[strong].hp;
  EXPECT_GE(damage, METEOR_DAMAGE + 1);
  EXPECT_LE(unittab[weak].hp, 0);
  EXPECT_LE(unittab[leader].hp, 0);
  // No link to the dead leader may remain: its commander entry, the player's main commander and
  // the survivor's leader all become -1.
  EXPECT_EQ(comtab[cnr].unr, -1);
  EXPECT_EQ(playertab[0].maincom, -1);
  EXPECT_EQ(unittab[strong].fol, -1);
  EXPECT_EQ(squares[5][6].portal, 0);
  // Only the strong unit is still counted on the square; the two dead ones have left the count.
  EXPECT_EQ(squnits[5][6], 1);
  // Every player sees the crater.
  for (int32_t p : {0, 7}) {
    EXPECT_EQ(squares[5][6].known[p], 1) << p;
  }
}

TEST_F(Anomalies, HeatWavesAndHarvests) {
  // The draws of the step: the heat wave's (below 5 strikes) when summer and
  // the month allow it, then the harvest's (below 30 a Bumper Harvest, below
  // 10 a Fungus Year) unless a heat wave struck.
  enum draw { NONE, LUCKY, UNLUCKY };
  const struct {
    const char *name;
    int32_t month;
    int16_t season, left;
    int32_t drought;
    draw heat, harvest;
    std::vector<std::string> want;
    int32_t bumper, fungus;
  } cases[] = {
      {"a heat wave and no harvest", 13, SEASON_SUMMER, 3, 0, LUCKY, NONE, {HEATWAVE}, 0, 0},
      {"a bumper harvest", 13, SEASON_SUMMER, 3, 0, UNLUCKY, LUCKY, {BUMPER}, 1, 0},
      {"no bumper harvest in a drought", 13, SEASON_SUMMER, 3, 2, UNLUCKY, LUCKY, {}, 0, 0},
      {"no heat wave before the second year", 12, SEASON_SUMMER, 3, 0, NONE, LUCKY, {BUMPER}, 1, 0},
      {"a heat wave later in summer", 13, SEASON_SUMMER, 2, 0, LUCKY, NONE, {HEATWAVE}, 0, 0},
      {"no harvest later in summer", 13, SEASON_SUMMER, 2, 0, UNLUCKY, NONE, {}, 0, 0},
      {"a fungus year", 13, SEASON_AUTUMN, 3, 0, NONE, LUCKY, {FUNGUS}, 0, 1},
      {"no fungus year before the second year", 12, SEASON_AUTUMN, 3, 0, NONE, NONE, {}, 0, 0},
      {"an unlucky autumn", 13, SEASON_AUTUMN, 3, 0, NONE, UNLUCKY, {}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(0, 0, MW_W, MW_H, TERR_FOREST);
    gameturn = c.month;
    season = c.season;
    seasonleft = c.left;
    droughtleft = c.drought;
    // 30 in 600 is a 5 % chance of a Bumper Harvest, 10 in 600 about 1.7 % for a Fungus Year.
    const int32_t bound = c.season == SEASON_SUMMER ? 30 : 10;
    // The predicate repeats the draws in the order heatwaveharvest() makes them, leaving out those
    // marked NONE. For UNLUCKY then LUCKY in summer it wants a first draw of 5 or more and a
    // second below 30. With both NONE it draws nothing and the first seed will do.
    ASSERT_NE(seedwhere([&] {
                if (c.heat != NONE && (rnd(600) < 5) != (c.heat == LUCKY)) return false;
                return c.harvest == NONE || (rnd(600) < bound) == (c.harvest == LUCKY);
              }),
              0u);
    const randstate before = rndstate();
    heatwaveharvest();
    // A heat wave is left out of the count because the fires it starts make further draws.
    // Otherwise each draw not marked NONE counts one, so an unlucky summer draw followed by a
    // harvest draw gives 2.
    if (c.heat != LUCKY) {
      EXPECT_EQ(drawssince(before), (c.heat != NONE) + (c.harvest != NONE));
    }
    EXPECT_EQ(news(), c.want);
    EXPECT_EQ(bumperharvest, c.bumper);
    EXPECT_EQ(fungusyear, c.fungus);
    int32_t fires = 0;
    for (int32_t x = 0; x < MW_W; x++)
      for (int32_t yy = 0; yy < MW_H; yy++) fires += squares[x][yy].fire == FIRE_BURNING;
    // At 25 degrees every forest catches fire with 3 %.
    EXPECT_EQ(fires > 0, c.heat == LUCKY);
  }
}

// Both flags are set before every season, so each row shows which one harvestflags() keeps: the
// bumper harvest in summer, the fungus year in autumn, neither in winter or spring.
TEST_F(Anomalies, HarvestsEndWithTheirSeasons) {
  const struct {
    int16_t season;
    int32_t bumper, fungus;
  } cases[] = {{SEASON_SUMMER, 1, 0}, {SEASON_AUTUMN, 0, 1}, {SEASON_WINTER, 0, 0}, {SEASON_SPRING, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.season);
    season = c.season;
    bumperharvest = fungusyear = 1;
    harvestflags();
    EXPECT_EQ(bumperharvest, c.bumper);
    EXPECT_EQ(fungusyear, c.fungus);
  }
}

TEST_F(Anomalies, TheAnomalyBeginsOnlyWithoutANexusAndEventsOn) {
  const struct {
    const char *name;
    int32_t month;
    uint8_t off;
    // -1 places no Nexus, 0 places one that is switched off and 1 places one that is switched on.
    int32_t nexus;
    int32_t running;
    bool begins;
  } cases[] = {{"from the fourth year", 37, 0, -1, 0, true},
               {"not before", 36, 0, -1, 0, false},
               {"not with events off", 60, 1, -1, 0, false},
               {"not with a Nexus switched on", 60, 0, 1, 0, false},
               {"a Nexus switched off does not matter", 60, 0, 0, 0, true},
               {"not while one runs", 60, 0, -1, 3, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    gameturn = c.month;
    noevents = c.off;
    elementalleft = c.running;
    if (c.nexus >= 0) {
      paint(5, 5, 1, 1, TERR_NEXUS);
      if (c.nexus) squares[5][5].spec |= SQ_ACTIVE;
    }
    // The one chance in 500 is made to come up in every case, so where no anomaly begins it is the
    // condition under test that stops it and not bad luck.
    ASSERT_NE(seedwhere([] { return rnd(500) == 0; }), 0u);
    anomalybegins();
    if (c.begins) {
      EXPECT_EQ(news(), std::vector<std::string>{ANOMALY});
      EXPECT_GE(elementalleft, 2);
    } else {
      EXPECT_TRUE(news().empty());
      // A refusal must leave the counter as it was: 0 in most of the cases, but 3 where an anomaly
      // is already running.
      EXPECT_EQ(elementalleft, c.running);
    }
  }
}

// Two forests hold the same gems and differ only in having an owner, so elementals on the first
// and none on the second show that ownership keeps them away.
TEST_F(Anomalies, ElementalsRiseAtGemsButNotOnPlayersSquares) {
  paint(3, 3, 1, 1, TERR_FOREST);
  paint(9, 9, 1, 1, TERR_FOREST);
  squares[3][3].gems[0] = 9;
  squares[9][9].gems[0] = 9;
  squares[9][9].owner = 1;
  elementalleft = 12;
  // Twelve calls take the counter from 12 to 0, and the last of them brings the closing news
  // checked at the end.
  for (int32_t m = 0; m < 12; m++) anomalymonth();
  int32_t free = 0, owned = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    // Dead units keep their table entries, so they are passed over before counting. The owner
    // check below covers every living unit, wherever it stands.
    if (unittab[u].hp <= 0) continue;
    free += unittab[u].x == 3 && unittab[u].y == 3;
    owned += unittab[u].x == 9 && unittab[u].y == 9;
    EXPECT_EQ(unittab[u].owner, PL_INDEPENDENTS);
  }
  EXPECT_GT(free, 0);
  EXPECT_EQ(owned, 0);
  EXPECT_EQ(elementalleft, 0);
  EXPECT_EQ(news(), std::vector<std::string>{"The Elemental Powers have stabilized and elemental beings should no "
                                             "longer appear in Veltmark spontaneously."});
}

// A world made wilder, by the command line or by the automatic mode's draw,
// doubles the elementals' chance of rising; the switch alone, asked for
// the next world, does not.
TEST_F(Anomalies, AWilderWorldRaisesElementalsTwiceAsOften) {
  const struct {
    const char *what;
    int32_t world, commandline;
  } cases[] = {{"a plain world", 1, 0}, {"a wilder world", 2, 0}, {"a plain world, the switch given", 1, 2}};
  int32_t risings[3] = {};
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].what);
    // Called by hand so that each of the three runs has a world of its own, besides the one that
    // the test framework sets up around the whole test.
    SetUp();
    paint(3, 3, 1, 1, TERR_FOREST);
    squares[3][3].gems[0] = 1;
    mapsetup.indepstrength = cases[i].world;
    wilder = cases[i].commandline;
    elementalleft = 300;
    // The same seed for all three runs makes them comparable. If the switch alone changes nothing,
    // the first and third runs make the same draws and must agree exactly, not just roughly.
    seedrnd(12);
    // Each rising names its square in the debug log.
    debuglevel = 1;
    testing::internal::CaptureStdout();
    for (int32_t m = 0; m < 300; m++) anomalymonth();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    // Each search starts one character after the last hit, so every mention of the square in the
    // log counts once.
    for (size_t at = out.find("[3,3]"); at != std::string::npos; at = out.find("[3,3]", at + 1)) risings[i]++;
    TearDown();
  }
  // These two are globals that outlive the test, so they go back to a plain world and no switch.
  mapsetup.indepstrength = 1;
  wilder = 0;
  // A handful of risings is needed before the comparison means much. The chance doubles, but the
  // test asks only for more than one and a half times as many, which leaves room for luck: 10
  // risings in the plain world would call for at least 16 in the wilder one.
  EXPECT_GT(risings[0], 5);
  EXPECT_GT(risings[1], risings[0] * 3 / 2);
  EXPECT_EQ(risings[2], risings[0]);
}

// A drought may start with random events off, so it ends with them off too.
TEST_F(Anomalies, DroughtsEndWhateverTheSwitch) {
  for (const uint8_t off : {0, 1}) {
    SCOPED_TRACE(off);
    again();
    noevents = off;
    droughtleft = 2;
    droughtmonth();
    EXPECT_EQ(droughtleft, 1);
    EXPECT_TRUE(news().empty());
    droughtmonth();
    EXPECT_EQ(droughtleft, 0);
    EXPECT_EQ(news(), std::vector<std::string>{"The drought is over."});
    droughtmonth();
    EXPECT_EQ(droughtleft, 0);
    EXPECT_EQ(news().size(), 1u);
  }
}

// The index is the plane and the value the one below it, with -1 for the bottom. Followed from
// plane 1, the fall runs 1, 2, 0, 3 and then in order to 9. It needs no world, hence the plain
// TEST.
TEST(MeteorPlanes, EachPlaneFallsToTheNext) {
  const int32_t want[] = {3, 2, 0, 4, 5, 6, 7, 8, 9, -1};
  for (int32_t p = 0; p < 10; p++) {
    SCOPED_TRACE(p);
    EXPECT_EQ(meteornextplane(p), want[p]);
  }
}

}  // namespace
