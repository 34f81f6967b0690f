// Summoning strings: the markers and first monster of a string, every count
// form, the power curve and the one control roll, joining and placing,
// unknown names, and animals called by the terrain.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/summoning.h"
#include "magic/summonstr.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// The name that resolves to TROOP; the count tests put their count form in front of it.
constexpr const char *TROOPNAME = "Test Mon 11";

// Puts the summoner on 5,5. Calls of summonstr2 that pass -1 for player and square bring the
// creatures there, so the tests count them on that square.
class SummonStrings : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  void SetUp() override {
    actionworld::SetUp();
    cnr = actor(5, 5, HUMAN, SCRYER);
    su = comtab[cnr].unr;
  }
  // Living units of a template on a square, of any owner.
  static int32_t countof(int32_t x, int32_t y, int32_t mnr) {
    // Owner is left out of the count because a failed control roll or a placed stranger changes
    // it, while the template stays the same.
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      n += unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].mnr == mnr;
    return n;
  }
};

// A marker is stripped from the name and reported as a kind from 1 to 5; without one the kind is
// 0. A number in the brackets, as in (-62), is stripped too but leaves the kind at 0. With several
// monsters the first one counts.
TEST_F(SummonStrings, DecodingMarkersAndTheFirstMonster) {
  const struct {
    const char *str;
    int32_t monster, kind;
    const char *name;
  } cases[] = {
      {"Test Mon 11", TROOP, 0, "Test Mon 11"},
      {"(-)Test Mon 11", TROOP, 1, "Test Mon 11"},
      {"(+)Test Mon 12", UNIQUEMON, 2, "Test Mon 12"},
      {"(!)Test Mon 11", TROOP, 3, "Test Mon 11"},
      {"(&)Test Mon 13", CREATED, 4, "Test Mon 13"},
      {"(|)Test Mon 11", TROOP, 5, "Test Mon 11"},
      {"(-62)Test Mon 11", TROOP, 0, "Test Mon 11"},
      {"c*Test Mon 13 & 4*Test Mon 11", CREATED, 0, "Test Mon 13"},
      {"2d4+2*Test Mon 11", TROOP, 0, "Test Mon 11"},
      {"|Test Mon 11", -1, 0, nullptr},
      {"Nobody At All", -1, 0, "Nobody At All"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.str);
    char name[64] = "unchanged";
    // Neither this nor the text in name is an expected result, so a decoder that left them
    // unwritten would fail the comparisons.
    int32_t kind = -5;
    EXPECT_EQ(decodess(c.str, name, sizeof name, &kind), c.monster);
    EXPECT_EQ(kind, c.kind);
    // The row with a null name only skips this check; its monster and kind are still compared.
    if (c.name) {
      EXPECT_STREQ(name, c.name);
    }
    // Both outputs are optional: null pointers must give the same monster.
    EXPECT_EQ(decodess(c.str, nullptr, 0, nullptr), c.monster);
  }
}

// countpct scales the count, or the number of dice, before the bonus is added. 3* at 50 gives 1.5,
// rounded to 2; 123* at 10 gives 12.3, so 12; 4d6* at 10 still rolls one die. Dice without a plus
// part add 1, so 1d2* with a bonus of 3 is the roll plus 4. An unknown form counts as one
// creature: 1d4-1* with a bonus of 2 gives 3.
TEST_F(SummonStrings, EveryCountForm) {
  // dice and sides of the open half dice, or -1 for a fixed count.
  const struct {
    const char *form;
    int32_t countpct, bonus;
    int32_t dice, sides, addend;
  } cases[] = {
      {"", 100, 0, -1, 0, 1},
      {"", 100, 2, -1, 0, 3},
      {"1*", 50, 1, -1, 0, 2},
      {"3*", 100, 0, -1, 0, 3},
      {"3*", 50, 0, -1, 0, 2},
      {"2*", 50, 0, -1, 0, 1},
      {"0*", 100, 2, -1, 0, 2},
      {"123*", 10, 0, -1, 0, 12},
      {"1d2*", 100, 0, 1, 2, 1},
      {"1d2*", 100, 3, 1, 2, 4},
      {"3d10*", 100, 0, 3, 10, 1},
      {"12d3*", 50, 0, 6, 3, 1},
      {"10d10*", 100, 1, 10, 10, 2},
      {"2d4+2*", 100, 0, 2, 4, 2},
      {"2d4+1*", 100, 5, 2, 4, 6},
      {"2d4+0*", 100, 5, 2, 4, 5},
      {"4d6*", 10, 0, 1, 6, 1},
      {"1d4-1*", 100, 2, -1, 0, 3},
      {"abcdef*", 100, 0, -1, 0, 1},
      // Forms of dice whose numbers are not digits are unknown.
      {"xd4+1*", 100, 0, -1, 0, 1},
      {"1d4+x*", 100, 1, -1, 0, 2},
      {"xd10*", 100, 0, -1, 0, 1},
      {"1dx0*", 100, 0, -1, 0, 1},
      {"1xd4*", 100, 0, -1, 0, 1},
      {"1xd10*", 100, 0, -1, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.form) + " at " + std::to_string(c.countpct) + " +" + std::to_string(c.bonus));
    SetUp();
    seedrnd(99);
    // The expected roll is made here with the same seed that summonstr2 gets afterwards. This
    // holds only while the dice for the count are the first numbers it draws.
    const int32_t expected = (c.dice > 0 ? rolldiceopenhalf(c.sides, c.dice) : 0) + c.addend;
    seedrnd(99);
    const std::string str = std::string(c.form) + TROOPNAME;
    const std::string log =
        logof(1, [&] { EXPECT_EQ(summonstr2(su, 100, -1, -1, -1, str.c_str(), 999, 100, c.countpct, c.bonus, 24), expected >= 1); });
    EXPECT_EQ(countof(5, 5, TROOP), expected);
    // The rows of a fixed count with a "d" in their form are the unknown ones.
    const bool unknown = c.dice < 0 && strchr(c.form, 'd') != nullptr;
    EXPECT_EQ(log.find("***** unknown noa: ") != std::string::npos, unknown);
  }
}

// The rows fit limit plus bonus minus those already there, with limits of 1 for u, 2 for U, 3 for
// y and 4 for Y. For y with two standing and a bonus of 1 that is 3 + 1 - 2 = 2.
TEST_F(SummonStrings, UniquenessCountsWhatStandsOnTheTarget) {
  const struct {
    const char *form;
    int32_t already, bonus, brought;
  } cases[] = {{"u*", 0, 0, 1}, {"u*", 1, 0, 0}, {"U*", 1, 0, 1}, {"U*", 2, 0, 0},
               {"y*", 2, 1, 2}, {"Y*", 4, 1, 1}, {"u*", 1, 2, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.form) + " with " + std::to_string(c.already));
    SetUp();
    // These belong to the independents, so the count must go by template and not by the summoner's
    // ownership.
    for (int32_t i = 0; i < c.already; i++) putunit(5, 5, PL_INDEPENDENTS, TROOP);
    const std::string str = std::string(c.form) + TROOPNAME;
    summonstr2(su, 100, -1, -1, -1, str.c_str(), 999, 100, 100, c.bonus, 24);
    EXPECT_EQ(countof(5, 5, TROOP), c.already + c.brought);
  }
}

// The rows fit a curve that is even up to 100, then gains two thirds of a point per point up to
// 150, then half a point, rounded down: 120 gives 100 + 13, and 200 gives 133 + 25.
TEST_F(SummonStrings, PowerCurve) {
  const struct {
    int32_t power, effective;
  } cases[] = {{50, 50}, {100, 100}, {120, 113}, {150, 133}, {151, 133}, {200, 158}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.power);
    EXPECT_EQ(summonpower(c.power), c.effective);
  }
}

TEST_F(SummonStrings, OneControlRollForTheWholeString) {
  // A control of 50 can go either way, so many seeds are tried. With a roll for each part, some
  // seed would be likely to split the two kinds between owners.
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    SetUp();
    seedrnd(seed);
    // The unknown first part is not counted, hence 2 for three parts.
    EXPECT_EQ(summonstr2(su, 100, -1, -1, -1, "Nobody At All & 2*Test Mon 11 & 3*Test Mon 13", 50, 100, 100, 0, 24), 2);
    int32_t owners[2] = {0, 0};
    // The comparison with HUMAN is the index: 1 for kept creatures, 0 for lost ones. One of the
    // two totals must stay at zero.
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].mnr == TROOP || unittab[u].mnr == CREATED) owners[unittab[u].owner == HUMAN]++;
    EXPECT_TRUE(owners[0] == 0 || owners[1] == 0) << owners[0] << " lost, " << owners[1] << " kept";
  }
  // A sure control value draws nothing for the roll: the same draws as the
  // summoning alone.
  SetUp();
  seedrnd(3);
  randstate before{randpos, randrot, randxor};
  // The baseline: the draws of a direct summoning of two from the same seed.
  summoning2(su, TROOPNAME, 950, 2, 24);
  const int32_t alone = drawssince(before);
  SetUp();
  seedrnd(3);
  // The snapshot must be taken again after reseeding, or drawssince would measure from the earlier
  // state.
  before = {randpos, randrot, randxor};
  summonstr2(su, 100, -1, -1, -1, "2*Test Mon 11", 950, 100, 100, 0, 24);
  EXPECT_EQ(drawssince(before), alone);
  EXPECT_EQ(countof(5, 5, TROOP), 2);
}

TEST_F(SummonStrings, ControlZeroLosesEverything) {
  summonstr2(su, 100, -1, -1, -1, "2*Test Mon 11", 0, 100, 100, 0, 24);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == TROOP) {
      // 24 is the last argument of the call, the player who gets creatures that escape control.
      EXPECT_EQ(unittab[u].owner, 24);
    }
}

TEST_F(SummonStrings, JoinModeFollowsTheNewCommander) {
  // The c* part makes a commander, and the part after it then joins that commander instead of the
  // summoner.
  EXPECT_EQ(summonstr2(su, 100, -1, -1, -1, "c*Test Mon 13 & 4*Test Mon 11", 999, 100, 100, 0, 24), 2);
  int32_t lc = -1;
  // Finds the new commander by its template, passing over the summoner and entries without a unit.
  for (int32_t c = 0; c <= comlast; c++)
    if (c != cnr && comtab[c].unr >= 0 && unittab[comtab[c].unr].mnr == CREATED) lc = c;
  ASSERT_GE(lc, 0);
  int32_t following = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == TROOP) {
      following += unittab[u].fol == lc;
      EXPECT_EQ(unittab[u].owner, HUMAN);
    }
  EXPECT_EQ(following, 4);
}

TEST_F(SummonStrings, PlaceModePutsThemOnTheSquareForThePlayer) {
  // With a player and a square given, the creatures go to player 3 on 9,7. The control value of 0
  // would lose them all in the other mode, so this also shows that placing ignores it.
  EXPECT_EQ(summonstr2(su, 100, 3, 9, 7, "3*Test Mon 11 & c*Test Mon 13", 0, 100, 100, 0, 24), 2);
  EXPECT_EQ(countof(9, 7, TROOP), 3);
  EXPECT_EQ(countof(9, 7, CREATED), 1);
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].mnr == TROOP || unittab[u].mnr == CREATED) {
      EXPECT_EQ(unittab[u].owner, 3);
    }
}

TEST_F(SummonStrings, UnknownNamesAreSkipped) {
  // The unknown part neither stops the string nor adds to the result.
  EXPECT_EQ(summonstr2(su, 100, -1, -1, -1, "2*Nobody At All & 2*Test Mon 11", 999, 100, 100, 0, 24), 1);
  EXPECT_EQ(countof(5, 5, TROOP), 2);
  // Without a summoner nothing is brought, and the result is 0 instead of -1.
  EXPECT_EQ(summonstr2(-1, 100, -1, -1, -1, "2*Test Mon 11", 999, 100, 100, 0, 24), 0);
}

// The terrain number of the first terrain whose flags hold all of on and none of off.
int16_t terrainwith(uint64_t on, uint64_t off) {
  // Terrains below 7 are not considered, nor those with a sacr of 1 or more.
  for (int16_t t = 7; t <= terrainlast; t++)
    if ((terraintab[t].spec & on) == on && !(terraintab[t].spec & off) && terraintab[t].sacr < 1) return t;
  // The caller's check for a terrain of at least 0 turns a missing match into a test failure.
  return -1;
}

TEST_F(SummonStrings, AnimalsByTerrain) {
  // The minor rows for swamp, desert and mountain forbid all the other flags in this mask, so that
  // the wanted flag alone decides which animals come.
  const uint64_t specials = TSPEC_FOREST | TSPEC_JUNGLE | TSPEC_SWAMP | TSPEC_DESERT | TSPEC_MOUNTAIN | TSPEC_WATER;
  const struct {
    const char *what;
    int32_t type;
    int16_t terrain;
    std::set<std::string> names;
  } cases[] = {
      {"major, ancient forest", 2, 4, {"Great Boar", "Boar", "Bear", "Wolf", "Moose", "Serpent", "Woodman"}},
      {"major, spider thicket", 2, 283, {"Large Spider", "Giant Spider", "Giant Mantis", "Serpent"}},
      {"major, forest", 2, terrainwith(TSPEC_FOREST, TSPEC_JUNGLE),
       {"Great Boar", "Boar", "Bear", "Wolf", "Moose", "Serpent", "Woodman"}},
      {"major, jungle", 2, terrainwith(TSPEC_JUNGLE, TSPEC_FOREST),
       {"Tiger", "Woodman", "Giant Ant", "Great Ape", "Ape", "Giant Mantis", "Serpent", "Elephant"}},
      {"major, other", 2, TERR_PLAIN,
       {"Wolf", "Bear", "Moose", "Serpent", "Great Mouflon", "Giant Centipede", "Gryphon"}},
      {"minor, ant hills", 1, 234,
       {"Murder of Crows", "Giant Ant", "Fire Ant", "Giant Mantis", "Small Spider", "Snake", "Myrmeke",
        "Giant Ant Queen", "Myrmeke Queen"}},
      {"minor, farm", 1, 5,
       {"Murder of Crows", "Goat", "Donkey", "Horse", "Dog", "Rabbit", "Rat", "Giant Rat"}},
      {"minor, swamp", 1, terrainwith(TSPEC_SWAMP, specials & ~TSPEC_SWAMP),
       {"Snake", "Fire Ant", "Giant Ant", "Frog", "Giant Mantis", "Serpent", "Snake Familiar", "Small Spider"}},
      {"minor, desert", 1, terrainwith(TSPEC_DESERT, specials & ~TSPEC_DESERT),
       {"Rabbit", "Scorpion", "Small Spider", "Snake", "Wolf", "Fire Ant", "Camel", "Horned Serpent",
        "Giant Locust"}},
      {"minor, mountain", 1, terrainwith(TSPEC_MOUNTAIN, specials & ~TSPEC_MOUNTAIN),
       {"Rabbit", "Deer", "Bear", "Wolf", "Moose", "Goat", "Great Mouflon", "Giant Centipede", "Gryphon"}},
      {"minor, sea", 1, TERR_SEA,
       {"Small Shark", "Lobster", "Sea Dog", "Sea Stag", "Hippocampus", "Leocampus", "Kelpman", "Large Fish"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.terrain, 0);
    int32_t brought = 0;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SetUp();
      // Set after SetUp, which rebuilds the world, and before the call that reads it.
      squares[5][5].terrain = c.terrain;
      seedrnd(seed);
      summonanimals(cnr, c.type);
      for (int32_t u = 0; u <= unitlast; u++) {
        // The world starts with the summoner as its only unit, so each other living unit came from
        // the call.
        if (u == su || unittab[u].hp <= 0) continue;
        brought++;
        EXPECT_TRUE(c.names.count(montab[unittab[u].mnr].name)) << montab[unittab[u].mnr].name;
        EXPECT_EQ(unittab[u].owner, HUMAN);
      }
    }
    // Summed over all twelve seeds, so a single seed may bring nobody. Without this check the name
    // test could pass on an empty world.
    EXPECT_GT(brought, 0);
  }
  // Other types and bad commanders call nobody.
  SetUp();
  summonanimals(cnr, 3);
  summonanimals(-1, 1);
  summonanimals(comlast + 1, 2);
  // The summoner is still the last unit, so none of the three calls added one.
  EXPECT_EQ(unitlast, su);
}

}  // namespace
