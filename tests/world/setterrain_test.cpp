/*
 * Checks the routines that change a map square's terrain, those that fill a new square, and the
 * questions asked of a square afterwards. A test writes terrain, owner, gems or class data
 * straight into the global tables, calls a routine and reads the square back. setterrain brings
 * owner, gems, flags and ground into line with the new terrain, while initgems, initcorpses and
 * initsquare work from the terrain already stored. Where chance plays a part, the tests count the
 * numbers drawn or check bounds.
 */
#include "world/setterrain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"
#include "world/ground.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"

namespace {

class Setterrain : public unitworld {};

constexpr int16_t CITY = 9;
constexpr int16_t HAMLET = 7;
constexpr int16_t GEMDEPOSIT = 40;
constexpr int16_t GOLDMINE = 34;
constexpr int16_t NEXUS = 223;
constexpr int16_t PALACEOFDREAMS = 271;
constexpr int16_t OLDBATTLEFIELD = 19;
constexpr int16_t ATAVIVILLAGE = 348;
constexpr int16_t HOBURGVILLAGE = 70;
constexpr int16_t TEMPLE = 92;
constexpr int16_t KOBOLDLAIR = 282;
constexpr int16_t OUTPOST = 154;
constexpr int16_t SACREDGROVE = 236;
constexpr int16_t IRONMINE = 14;

// A commander of the player whose own unit has an ability.
void commanderwith(int32_t p, int32_t id) {
  // The commander stands at (1, 1), away from the squares the tests ask about, so an answer that
  // changes does so because the player has such a unit, not because one is standing there.
  const int32_t c = newcom(1, 1, p, tmpl("Spearman"));
  ASSERT_GE(c, 0);
  setextraability(comtab[c].unr, id, 1);
}

void setgems(int32_t x, int32_t y, int8_t a, int8_t b, int8_t c, int8_t d) {
  int8_t *g = squares[x][y].gems;
  g[0] = a;
  g[1] = b;
  g[2] = c;
  g[3] = d;
}

}  // namespace

TEST_F(Setterrain, OwnerLetsGoOfWorthlessLand) {
  squares[5][5].terrain = CITY;
  squares[5][5].owner = 2;
  setterrain(5, 5, TERR_PLAIN);
  EXPECT_EQ(squares[5][5].owner, PL_INDEPENDENTS);
  // An army of another player on the square does not claim worthless land either.
  squares[6][6].terrain = CITY;
  squares[6][6].owner = 2;
  newunit(6, 6, 5, -1, tmpl("Spearman"));
  setterrain(6, 6, TERR_PLAIN);
  EXPECT_EQ(squares[6][6].owner, PL_INDEPENDENTS);
}

TEST_F(Setterrain, TheArmyStandingThereClaimsLandWorthOwning) {
  squares[5][5].owner = 2;
  newunit(5, 5, 5, -1, tmpl("Spearman"));
  setterrain(5, 5, GOLDMINE);
  EXPECT_EQ(squares[5][5].owner, 5);
  squares[6][6].owner = 2;
  setterrain(6, 6, CITY);  // nobody there: the old owner keeps it
  EXPECT_EQ(squares[6][6].owner, 2);
  squares[7][7].owner = PL_INDEPENDENTS;
  setterrain(7, 7, CITY);
  EXPECT_EQ(squares[7][7].owner, PL_INDEPENDENTS);
}

TEST_F(Setterrain, IgnoredOffTheMapOrForABadTerrain) {
  setterrain(5, 5, terrainlast + 1);
  setterrain(5, 5, -1);
  EXPECT_EQ(squares[5][5].terrain, TERR_PLAIN);
  setterrain(40, 5, CITY);  // right of plane 0 lies plane 1: still on the map
  EXPECT_EQ(squares[40][5].terrain, CITY);
  // Column 100 is outside the planes but inside the squares array, so it can be read back to show
  // that nothing was written.
  setterrain(100, 5, CITY);
  EXPECT_EQ(squares[100][5].terrain, TERR_PLAIN);
}

TEST_F(Setterrain, GemsAreRolledOrKept) {
  setgems(5, 5, 0, 3, 1, 0);
  setterrain(5, 5, PALACEOFDREAMS);  // keeps what the square had
  EXPECT_EQ(squares[5][5].gems[1], 3);
  EXPECT_EQ(squares[5][5].gems[2], 1);
  // The kept 3 and 1 are still there when the deposit is made. It replaces them instead of adding:
  // kind 0 becomes 1 and kind 1 falls to 0.
  setterrain(5, 5, GEMDEPOSIT);
  EXPECT_EQ(squares[5][5].gems[0], 1);
  EXPECT_EQ(squares[5][5].gems[1], 0);
  setterrain(5, 5, TERR_PLAIN);
  for (int k = 0; k < 4; k++) EXPECT_EQ(squares[5][5].gems[k], 0);
}

TEST_F(Setterrain, AnAbandonedMineRunsDry) {
  setgems(5, 5, 0, 3, 1, 7);
  const randstate s = rndstate();
  setterrain(5, 5, TERR_ABANDONEDMINE);
  EXPECT_EQ(squares[5][5].gems[0], 0);
  EXPECT_EQ(squares[5][5].gems[1], 2);
  EXPECT_LE(squares[5][5].gems[2], 1);  // a 1 stays with even chance
  EXPECT_EQ(squares[5][5].gems[3], 6);
  // 3 becomes 2 and 7 becomes 6 on any run; chance decides over the single gem. The count of draws
  // is pinned because one more would shift the numbers later calls get from the same generator.
  EXPECT_EQ(drawssince(s), 1);
}

TEST_F(Setterrain, ConversionFlagsFollowTheYields) {
  squares[5][5].spec = SQ_EL | SQ_PLENTY;
  setterrain(5, 5, CITY);
  EXPECT_EQ(squares[5][5].spec & (SQ_EL | SQ_PLENTY), SQ_EL | SQ_PLENTY);
  setterrain(5, 5, 74);  // gold without people: no longer El's
  EXPECT_EQ(squares[5][5].spec & (SQ_EL | SQ_PLENTY), SQ_PLENTY);
  // A third flag is set that has nothing to do with yields. The next check compares the whole of
  // spec, so Plain must clear the two conversion flags and leave SQ_HOLD.
  squares[5][5].spec = SQ_EL | SQ_PLENTY | SQ_HOLD;
  setterrain(5, 5, TERR_PLAIN);
  EXPECT_EQ(squares[5][5].spec, SQ_HOLD);
}

TEST_F(Setterrain, GroundFollowsTheTerrain) {
  setterrain(5, 5, TERR_SEA);
  EXPECT_EQ(squares[5][5].ground, 11);
  setterrain(5, 5, TERR_DESERT);
  EXPECT_EQ(squares[5][5].ground, GR_SAND);
}

TEST_F(Setterrain, InitialGems) {
  // The terrain is stored directly because setterrain would set gems of its own, and initgems is
  // to be seen working alone.
  squares[5][5].terrain = NEXUS;
  initgems(5, 5);
  for (int k = 0; k < 4; k++) EXPECT_EQ(squares[5][5].gems[k], 1) << k;
  // Gold Mine: two drawn kinds, each a roll of 1..4; the second may fall on
  // the first. Four numbers: kind, roll, kind, roll.
  squares[6][6].terrain = GOLDMINE;
  // Both rolls may fall on one kind, and the limit of 4 must hold then too: a 3 followed by a 2
  // may not leave 5. Twenty rounds give that case a chance to come up.
  for (int i = 0; i < 20; i++) {
    const randstate s = rndstate();
    initgems(6, 6);
    EXPECT_EQ(drawssince(s), 4);
    int set = 0;
    for (int k = 0; k < 4; k++) {
      const int8_t g = squares[6][6].gems[k];
      EXPECT_GE(g, 0);
      EXPECT_LE(g, 4);
      set += g > 0;
    }
    EXPECT_GE(set, 1);
    EXPECT_LE(set, 2);
  }
  // Without a gem specification: cleared, and no numbers.
  setgems(7, 7, 2, 2, 2, 2);
  const randstate s = rndstate();
  initgems(7, 7);
  EXPECT_EQ(drawssince(s), 0);
  for (int k = 0; k < 4; k++) EXPECT_EQ(squares[7][7].gems[k], 0);
}

TEST_F(Setterrain, InitialCorpses) {
  // Plain: no dead, but the battlefield draw is made.
  squares[5][5].corpses[3] = 9;
  randstate s = rndstate();
  initcorpses(5, 5);
  EXPECT_EQ(drawssince(s), 1);
  for (int k = 0; k < CORPSEKINDS; k++) EXPECT_EQ(squares[5][5].corpses[k], 0);
  // Settlements hold their people's dead; hoburgs are small folk.
  squares[6][6].terrain = CITY;
  initcorpses(6, 6);
  EXPECT_GE(squares[6][6].corpses[1], terraintab[CITY].dead);
  EXPECT_EQ(squares[6][6].corpses[0], 0);
  squares[7][7].terrain = HOBURGVILLAGE;
  initcorpses(7, 7);
  EXPECT_GE(squares[7][7].corpses[0], terraintab[HOBURGVILLAGE].dead);
  EXPECT_EQ(squares[7][7].corpses[1], 0);
  // The Atavi keep two kinds.
  squares[8][8].terrain = ATAVIVILLAGE;
  initcorpses(8, 8);
  EXPECT_GE(squares[8][8].corpses[5], terraintab[ATAVIVILLAGE].dead);
  EXPECT_GE(squares[8][8].corpses[6], terraintab[ATAVIVILLAGE].dead);
  EXPECT_EQ(squares[8][8].corpses[1], 0);
  // An Ancient Forest: an open-ended die of animals and one to three more.
  squares[9][9].terrain = TERR_ANCIENTFOREST;
  initcorpses(9, 9);
  EXPECT_GE(squares[9][9].corpses[3], 1);
  EXPECT_GE(squares[9][9].corpses[4], 1);
  EXPECT_LE(squares[9][9].corpses[4], 3);
}

TEST_F(Setterrain, OldBattlefieldsHoldSoldiersAQuarterOfTheTime) {
  squares[5][5].terrain = OLDBATTLEFIELD;
  int soldiers = 0;
  for (int i = 0; i < 400; i++) {
    // The square is not cleared between rounds. initcorpses starts afresh on each call; otherwise
    // soldiers of both kinds would pile up and the next check would fail.
    initcorpses(5, 5);
    const int16_t *c = squares[5][5].corpses;
    EXPECT_TRUE(c[1] == 0 || c[2] == 0);  // one kind or the other
    soldiers += c[2] > 0;
  }
  // A quarter of 400 is 100. The standard deviation is the root of 400 * 0.25 * 0.75, about 8.7,
  // so limits 40 away leave more than four deviations for chance.
  EXPECT_GT(soldiers, 60);
  EXPECT_LT(soldiers, 140);
}

TEST_F(Setterrain, FreshSquare) {
  squares[5][5].terrain = GEMDEPOSIT;
  snprintf(squares[5][5].name, SQNAME_SIZE, "Old name");
  squares[5][5].corpses[4] = 3;
  initsquare(5, 5);
  EXPECT_STREQ(squares[5][5].name, "");
  EXPECT_EQ(squares[5][5].gems[0], 1);
  EXPECT_EQ(squares[5][5].corpses[4], 0);
  initsquare(-1, 5);  // nothing off the map
}

// A site made anew gets a name of its kind, unless names are switched off;
// other sites get none.
TEST_F(Setterrain, AFreshSiteIsNamed) {
  const struct {
    const char *what;
    int16_t terrain;
    uint8_t nonames;
    bool named;
  } cases[] = {
      {"a city", CITY, 0, true},
      {"a castle", 22, 0, true},
      {"an ancient forest", TERR_ANCIENTFOREST, 0, true},
      {"a city without names", CITY, 1, false},
      {"a gem deposit", GEMDEPOSIT, 0, false},
      {"a plain", TERR_PLAIN, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    squares[5][5].terrain = c.terrain;
    snprintf(squares[5][5].name, SQNAME_SIZE, "Old name");
    // The switch is global, so it is set for this one call and put back to 0 straight after; left
    // at 1 it would leave later tests without names.
    nocitynames = c.nonames;
    initsquare(5, 5);
    nocitynames = 0;
    EXPECT_NE(std::string(squares[5][5].name), "Old name");
    EXPECT_EQ(squares[5][5].name[0] != '\0', c.named) << squares[5][5].name;
  }
}

TEST_F(Setterrain, WorthOwning) {
  const struct {
    int16_t terrain;
    int32_t anybody, player3;
  } cases[] = {
      {TERR_PLAIN, 0, 0}, {CITY, 1, 1}, {IRONMINE, 1, 1}, {TEMPLE, 1, 1}, {13, 1, 1},
      {TERR_FOREST, 1, 0},  // herbs: only for their users
      {89, 1, 1},           // an ownable site
      {23, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terrain);
    squares[5][5].terrain = c.terrain;
    // Player -1 asks whether the square is worth owning to anybody, 3 whether it is to that
    // player. The forest tells them apart with 1 and 0.
    EXPECT_EQ(sqownable(-1, 5, 5), c.anybody);
    EXPECT_EQ(sqownable(3, 5, 5), c.player3);
  }
  EXPECT_EQ(sqownable(-1, 100, 5), 0);
}

TEST_F(Setterrain, WorthOwningForTheUsersOfAYield) {
  squares[5][5].terrain = TERR_FOREST;  // herbs
  EXPECT_EQ(sqownable(3, 5, 5), 0);
  commanderwith(3, 804);  // gatherherbs
  EXPECT_EQ(sqownable(3, 5, 5), 1);
  // One gem on a plain is enough to make it worth owning to somebody, but not to player 4 until a
  // commander of his can gather it.
  squares[6][6].gems[2] = 1;
  EXPECT_EQ(sqownable(4, 6, 6), 0);
  EXPECT_EQ(sqownable(-1, 6, 6), 1);
  commanderwith(4, 817);  // gatheranygems
  EXPECT_EQ(sqownable(4, 6, 6), 1);
}

TEST_F(Setterrain, WorthOwningWithAnEnchantment) {
  putench(31, 3, 5, 5);
  EXPECT_EQ(sqownable(3, 5, 5), 1);
  EXPECT_EQ(sqownable(4, 5, 5), 0);
  EXPECT_EQ(sqownable(-1, 5, 5), 1);
}

TEST_F(Setterrain, WorthOwningForTheClass) {
  const int32_t cl = 40;  // a class row the compiled-in classes leave free
  const classdef saved = classtab[cl];
  classlast = cl;  // in use for this test; the TearDown counts the classes again
  memset(classtab[cl].fx, 0, sizeof classtab[cl].fx);
  classtab[cl].fx[0][0] = 226;
  classtab[cl].fx[0][1] = TERR_FOREST;
  classtab[cl].fx[1][0] = 226;
  classtab[cl].fx[1][1] = -20;  // swamps and bogs
  playerclass[3] = cl;
  squares[5][5].terrain = TERR_FOREST;
  squares[6][6].terrain = 107;
  EXPECT_EQ(sqownable(3, 5, 5), 1);
  EXPECT_EQ(sqownable(3, 6, 6), 1);
  EXPECT_EQ(sqownable(4, 5, 5), 0);
  // The checks above are EXPECT, which go on after a failure, so the row and the player's class
  // are put back in either case. A fatal ASSERT would jump over this.
  classtab[cl] = saved;
  playerclass[3] = -1;
}

TEST_F(Setterrain, CitadelsForTheirClasses) {
  const int32_t cl = 40;
  const classdef saved = classtab[cl];
  classlast = cl;
  memset(classtab[cl].fx, 0, sizeof classtab[cl].fx);
  squares[5][5].terrain = OUTPOST;
  squares[6][6].terrain = SACREDGROVE;
  squares[7][7].terrain = IRONMINE;
  squares[8][8].terrain = KOBOLDLAIR;
  EXPECT_EQ(iscitadel(-1, 5, 5), 1);
  EXPECT_EQ(iscitadel(3, 5, 5), 0);
  playerclass[3] = cl;
  classtab[cl].fx[0][0] = 214;  // wooden citadels
  classtab[cl].fx[0][1] = 1;
  EXPECT_EQ(iscitadel(3, 5, 5), 1);
  // Effects are added one by one. The Sacred Grove is refused under 214 alone and accepted once
  // 215 is there, and the Iron Mine likewise waits for 218, which ties the answer to the effect.
  EXPECT_EQ(iscitadel(3, 6, 6), 0);
  classtab[cl].fx[1][0] = 215;  // forest citadels
  classtab[cl].fx[1][1] = 1;
  EXPECT_EQ(iscitadel(3, 6, 6), 1);
  EXPECT_EQ(iscitadel(3, 7, 7), 0);
  classtab[cl].fx[2][0] = 218;  // mines in the mountains
  classtab[cl].fx[2][1] = 1;
  EXPECT_EQ(iscitadel(3, 7, 7), 1);
  EXPECT_EQ(iscitadel(3, 8, 8), 0);
  EXPECT_EQ(iscitadel(-1, 8, 8), 1);
  playerclass[4] = 27;  // the Kobold King's lairs
  EXPECT_EQ(iscitadel(4, 8, 8), 1);
  classtab[cl].fx[3][0] = 243;  // any square meeting a requirement
  classtab[cl].fx[3][1] = TERR_PLAIN + TREQ_NEGATE; // anything but Plain
  squares[9][9].terrain = TERR_FOREST;
  EXPECT_EQ(iscitadel(3, 9, 9), 1);
  EXPECT_EQ(iscitadel(3, 10, 10), 0);
  EXPECT_EQ(iscitadel(3, 100, 9), 0);
  // The abort happens in a child process of the death test, so the test itself goes on to the
  // restoring lines below.
  EXPECT_EXIT(iscitadel(32, 9, 9), testing::KilledBySignal(SIGABRT), "gpfx: bad p 32");
  classtab[cl] = saved;
  playerclass[3] = playerclass[4] = -1;
}

TEST_F(Setterrain, Ruins) {
  const struct {
    int32_t t, ruin;
  } cases[] = {
      {0, -1},    {-3, -1},   {5, 184},   {6, 184},   {78, 184},  {HAMLET, 184}, {18, 184},  {CITY, 185},
      {17, 185},  {207, 185}, {22, 38},   {23, 38},   {24, 38},   {30, 38},      {160, 38},  {79, 239},
      {82, 242},  {161, 239}, {164, 242}, {83, 135},  {86, 138},  {140, 135},    {143, 138}, {243, 135},
      {246, 138}, {TERR_FOREST, -1}, {TEMPLE, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(ruinterrain(c.t), c.ruin) << c.t;
}

TEST_F(Setterrain, TheVoidSpreadsToTheFirstLandItReaches) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_VOID}});
  squares[5][5].terrain = TERR_VOID;
  seedrnd(41);
  alterterrains(5, 5, 3);
  int32_t voids = 0;
  for (int32_t x = 0; x < 10; x++)
    for (int32_t y = 0; y < 10; y++) voids += squares[x][y].terrain == TERR_VOID;
  // 1 square of Void at the start plus 3 walks makes 4. The count takes in columns 0 to 9 alone,
  // as the next plane is Void throughout.
  EXPECT_EQ(voids, 4);  // each walk turns one more square
}

TEST_F(Setterrain, TheVoidCannotSpreadInsideTheVoid) {
  makeworld({{10, 10, TERR_PLAIN}, {10, 10, TERR_VOID}});
  seedrnd(42);
  // (15, 5) lies in the plane made of Void, where a walk finds no land to turn. Plane 0 next door
  // must stay untouched, so a walk may not cross the border.
  alterterrains(15, 5, 5);
  for (int32_t x = 0; x < 10; x++)
    for (int32_t y = 0; y < 10; y++) EXPECT_EQ(squares[x][y].terrain, TERR_PLAIN);
  alterterrains(15, 50, 5);  // in no plane: nothing
}
