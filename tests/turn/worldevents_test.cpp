// Droughts, the strange mist, Evil Times and the gateways of the month's end.
#include "turn/worldevents.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "turn/monthend.h"
#include "turn/monthkeeperfixture.h"
#include "turn/voidevents.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/portals.h"

namespace {

// Terrains of the tests, by number.
constexpr int16_t PORT = 81; // a Port, facing north
// 81 + 237 = 318, the terrain a Port must have once pirates hold it.
constexpr int16_t PIRATEPORT = PORT + 237;

// The tests compare whole texts, so the wording and the spaces where the pieces join must match
// the news exactly.
const char *const DROUGHT = "A drought has struck Veltmark. Income for all "
                            "farms will be reduced this summer.";
const char *const EVILEND = "The Evil Times have come to an end.";
const char *const EVILBEGIN =
    "Evil Times. There is a strong sense of evil all over the world of "
    "Veltmark. Murderers, bandits and brigands "
    "are thriving.";

// Adds the two globals these tests change, eviltimesleft and sizefactor, to what the base class
// looks after. Both are set on the way in and on the way out, so neither an earlier test nor a
// later one sees a leftover.
class WorldEvents : public monthkeeper {
protected:
  void SetUp() override {
    monthkeeper::SetUp();
    eviltimesleft = 0;
    sizefactor = 10;
  }
  void TearDown() override {
    eviltimesleft = 0;
    sizefactor = 10;
    monthkeeper::TearDown();
  }
};

// From month 6 on there is one draw a month, even when the mist counter then forbids the drought:
// with the counter at 3 the lucky draw is still spent, no drought comes and the counter falls to
// 2. In month 5 the counter falls from 1 to 0 without a draw.
TEST_F(WorldEvents, DroughtDrawsFromMonthSixAndWaitsForTheMist) {
  const struct {
    const char *name;
    int32_t month, mist;
    int32_t wantdraws, wantdrought, wantmist;
  } cases[] = {
      {"month 5 draws nothing", 5, 0, 0, 0, 0},
      {"month 6 draws once and starts it", 6, 0, 1, DROUGHT_MONTHS, 0},
      {"a mist counter above 0 keeps it off and counts down", 6, 3, 1, 0, 2},
      {"the counter counts down before month 6 too", 5, 1, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    gameturn = c.month;
    mistleft = c.mist;
    // The condition repeats the event's own draw, with the same range and limit, so the seed found
    // is one that starts a drought wherever the rules allow it. A result of 0 means that no seed
    // was found.
    ASSERT_NE(seedwhere([] { return rnd(600) < 30; }), 0u);
    // Taken after the seeding, so that only the draws of droughtstarts are counted.
    const randstate before = rndstate();
    droughtstarts();
    EXPECT_EQ(drawssince(before), c.wantdraws);
    EXPECT_EQ(droughtleft, c.wantdrought);
    EXPECT_EQ(mistleft, c.wantmist);
    EXPECT_EQ(news(), c.wantdrought ? std::vector<std::string>{DROUGHT}
                                    : std::vector<std::string>{});
  }
}

// The draw succeeds in every case, so only the counters decide. A running drought keeps the mist
// away, and so does a mist counter of 6, while 5 lets a new mist come.
TEST_F(WorldEvents, MistNeverDuringADroughtNorSoonAfterTheLast) {
  const struct {
    const char *name;
    int32_t drought, mist;
    bool comes;
  } cases[] = {
      {"calm world", 0, 0, true},
      {"a drought runs", 2, 0, false},
      {"the last mist four months ago", 0, 6, false},
      {"five months ago", 0, 5, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    droughtleft = c.drought;
    mistleft = c.mist;
    ASSERT_NE(seedwhere([] { return rnd(1000) < 3; }), 0u);
    strangemist();
    // A mist that does not come must leave the counter as it was; strangemist does not count it
    // down.
    EXPECT_EQ(mistleft, c.comes ? STRANGEMIST_MONTHS : c.mist);
    EXPECT_EQ(news().size(), c.comes ? 1u : 0u);
  }
}

// The last month of Evil Times takes the counter from 1 to 0, gives the news of the end and draws
// nothing.
TEST_F(WorldEvents, EvilTimesEndAloneAndMayBeginAgainInAutumn) {
  eviltimesleft = 1;
  season = SEASON_AUTUMN;
  // Meant for eviltimesbegin, not for the call that comes first. It still works there because
  // eviltimesmonth leaves the generator untouched, which the count of 0 draws confirms.
  ASSERT_NE(seedwhere([] { return rnd(700) < 4; }), 0u);
  const randstate before = rndstate();
  eviltimesmonth();
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(news(), std::vector<std::string>{EVILEND});
  eviltimesbegin();
  // The list still holds the earlier news, so both texts are expected, in order.
  EXPECT_EQ(news(), (std::vector<std::string>{EVILEND, EVILBEGIN}));
  EXPECT_GE(eviltimesleft, 4);
}

// The king needs a ruin owned by the independents that is empty or held by bandits. A player's
// ruin, undead or other independent troops keep him out, even though the draw favours him.
TEST_F(WorldEvents, TheBanditKingTakesOnlyAFreeRuin) {
  constexpr int32_t x = 6, y = 5;
  const int32_t longdead = mn2n("Longdead", 0);
  ASSERT_GE(longdead, 0);
  const struct {
    const char *name;
    int32_t owner;
    int32_t standing; // template on the ruin, -1 none
    bool king;
  } cases[] = {
      {"an empty ruin", PL_INDEPENDENTS, -1, true},
      {"a ruin held by a player", 0, -1, false},
      {"a ruin of the undead", PL_INDEPENDENTS, longdead, false},
      {"a ruin of other independents", PL_INDEPENDENTS, MW_SOLDIER, false},
      {"a ruin of bandits", PL_INDEPENDENTS, mn2n("Bandit", 0), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(x, y, 1, 1, TERR_OLDCASTLERUIN);
    // Set after the painting, so that the case's owner is the one that stands.
    squares[x][y].owner = static_cast<int8_t>(c.owner);
    if (c.standing >= 0)
      putunit(x, y, PL_INDEPENDENTS, c.standing);
    eviltimesleft = 3;
    // Below 50 in 100 lets the king come, so a case without him is down to the ruin and not to
    // luck.
    ASSERT_NE(seedwhere([] { return rnd(100) < 50; }), 0u);
    eviltimesmonth();
    // The month is counted down from 3 to 2 whether or not the king appears.
    EXPECT_EQ(eviltimesleft, 2);
    EXPECT_EQ(countnamedunits(x, y, "Bandit King"), c.king ? 1 : 0);
    EXPECT_EQ(news().size(), c.king ? 1u : 0u);
    // The king moves in without changing the ruin itself.
    EXPECT_EQ(squares[x][y].terrain, TERR_OLDCASTLERUIN);
  }
}

// A plain Port becomes its pirate form, with pirates on it and one piece of news. A port that is
// already in pirate hands must stay at 318 and not have 237 added again, and it brings neither
// units nor news.
TEST_F(WorldEvents, APirateHavenIsMadeOnlyOfAPort) {
  constexpr int32_t x = 7, y = 4;
  const struct {
    const char *name;
    int16_t terrain, want;
  } cases[] = {
      {"a Port", PORT, PIRATEPORT},
      {"a pirate port already", PIRATEPORT, PIRATEPORT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    paint(x, y, 1, 1, c.terrain);
    // The stored name carries a "!p" mark in front, which the expected news leaves out.
    snprintf(squares[x][y].name, sizeof squares[x][y].name, "!pSaltcliff");
    eviltimesleft = 3;
    // No bandit king this month, then the pirate draws.
    ASSERT_NE(seedwhere([] {
                // These follow the event's draws in order. && stops at the first failure, so a
                // seed is accepted only if all three come out right one after another: 50 or more,
                // 30 or more, then below 25.
                return rnd(100) >= 50 && rnd(100) >= 30 && rnd(100) < 25;
              }),
              0u);
    eviltimesmonth();
    EXPECT_EQ(squares[x][y].terrain, c.want);
    const bool made = c.terrain != c.want;
    // Only the presence of pirates is checked, not how many come.
    EXPECT_EQ(countnamedunits(x, y, "Pirate") > 0, made);
    EXPECT_EQ(titles(), made ? std::vector<std::string>{"Evil Times"}
                             : std::vector<std::string>{});
    // The news names the port as the players know it.
    EXPECT_EQ(news(), made ? std::vector<std::string>{"Saltcliff has turned into a haven for pirates."}
                           : std::vector<std::string>{});
  }
}

// The two second draws sit on either side of the limit: (40 - 32) x 8 = 64, so 63 opens the
// gateway and 64 does not.
TEST_F(WorldEvents, TheInfernoGatewayChanceGrowsWithTheMonth) {
  // Month 40 on a world 70 wide: 2 in 100, then (40 - 32) x 8 in 1000.
  EXPECT_EQ(sizefactorof(70), 8);
  constexpr int32_t x = 4, y = 4;
  for (const int32_t second : {63, 64}) {
    SCOPED_TRACE(second);
    again();
    gameturn = 40;
    // Set by hand to the factor of a world 70 wide, since the fixture's own value is 10.
    sizefactor = 8;
    const int32_t cult = putunit(x, y, PL_INDEPENDENTS, MW_SOLDIER);
    // The gateway is expected on this unit's square, so the cultist has to be there before the
    // event runs.
    setextraability(cult, FX_MADCULTIST, 5);
    ASSERT_NE(
        seedwhere([second] { return rnd(100) < 2 && rnd(1000) == second; }),
        0u);
    infernogateway();
    // The comparison yields whether a gateway stands here, which must agree with the draw being
    // below 64.
    EXPECT_EQ(squares[x][y].terrain == TERR_INFERNOGATEWAY, second < 64);
  }
}

// One primal gate anywhere in the world, here on the distant square (9, 9), is enough to prevent
// another.
TEST_F(WorldEvents, NoSecondPrimalGate) {
  constexpr int32_t x = 4, y = 4;
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    again();
    // The cultist is put on ancient forest, the ground on which this test expects the gate.
    paint(x, y, 1, 1, TERR_ANCIENTFOREST);
    if (existing)
      squares[9][9].portal = PORTAL_PRIMALGATE;
    const int32_t cult = putunit(x, y, PL_INDEPENDENTS, MW_SOLDIER);
    setextraability(cult, FX_PRIMALCULT, 5);
    // Both draws succeed, so in the second round only the gate that already stands can hold the
    // new one back.
    ASSERT_NE(seedwhere([] { return rnd(100) < 2 && rnd(1000) < 10; }), 0u);
    primalgateway();
    // A portal value of 0 means that the square has none.
    EXPECT_EQ(squares[x][y].portal, existing ? 0 : PORTAL_PRIMALGATE);
    EXPECT_EQ(news().size(), existing ? 0u : 1u);
  }
}

// Templates are looked up by their text, so a renamed or dropped one would show only when its
// event came up in a game. A number and a colon in front tell apart templates that share a name,
// counting from 0.
TEST_F(WorldEvents, EveryTemplateTheLateEventsNameExists) {
  for (const char *name : {"Bandit King",
                           "Bandit",
                           "Brigand",
                           "Pirate",
                           "Devil",
                           "Fiend of Darkness",
                           "Sacred Moose",
                           "0:Apocalyptic Rider",
                           "1:Apocalyptic Rider",
                           "2:Apocalyptic Rider",
                           "3:Apocalyptic Rider",
                           "Spearman",
                           "Swordsman",
                           "Archer",
                           "Soulless",
                           "Scorpion",
                           "Giant Scorpion",
                           "Disease Demon",
                           "Demonic Locust",
                           "Melqart",
                           "Rephaite",
                           "Forest Shepherd",
                           "Satyr Reveler",
                           "Maenad",
                           "Hamadryad",
                           "Wolf",
                           "Deer",
                           "Snake",
                           "Moose",
                           "Bear",
                           "Boar",
                           "Storm Cloud",
                           "Storm Elemental",
                           "Carrion Manikin",
                           "Carrion Stalker",
                           "Carrion Beast",
                           "Shadow Tree",
                           "Venus Trap",
                           "Death Fungus",
                           "Snow Fungus",
                           "Devil Fungus",
                           "Blood Fungus",
                           "Slime Mold",
                           "Swamp Monster",
                           "Young Dvala",
                           "Dvala",
                           "Beholder",
                           "Elder Beholder",
                           "Daughter of Dvalin",
                           "Dwarf",
                           "Dwarf Commander",
                           "Knight",
                           "Phantasmal Knight",
                           "Unicorn Knight",
                           "Lion Tribe Warrior",
                           "Hyena Tribe Warrior",
                           "Wolf Tribe Bowman",
                           "Spider Tribe Warrior",
                           "Serpent Tribe Warrior",
                           "Hoburg Soldier",
                           "Merchant",
                           "Wizard of the Golden Dawn",
                           "White Wizard",
                           "Ogre",
                           "Caravan Guard",
                           "Crossbowman",
                           "0:God Vessel",
                           "1:God Vessel",
                           "2:God Vessel"}) {
    // Puts the name into the failure report, as the check itself shows only a number.
    SCOPED_TRACE(name);
    EXPECT_GE(mn2n(name, 0), 0);
  }
  // The chamber's three vessels are three beings, each a row of its own.
  const int32_t a = mn2n("0:God Vessel", 0), b = mn2n("1:God Vessel", 0),
                c = mn2n("2:God Vessel", 0);
  // Rising row numbers prove that the three lookups do not land on the same template.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // No fourth vessel exists. This also shows what a failed lookup returns, the -1 that the checks
  // for 0 or more guard against.
  EXPECT_EQ(mn2n("3:God Vessel", 0), -1);
}

} // namespace
