// Square incomes, the players' monthly totals, lifeforce and desolation, and
// the counts of squares by terrain.
#include "world/income.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "classes/classdata.h"
#include "classes/players.h"
#include "content/mods.h"
#include "runtime/dirs.h"
#include "magic/enchant.h"
#include "magic/rituals.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

constexpr int32_t BODY = 1900;
constexpr int32_t SAGE = 1901;  // a commander who uses every resource
constexpr int32_t TESTCLASS = 150;
constexpr int32_t TESTRITUAL = 2990;
constexpr int16_t FARM = 5, HAMLET = 7, VILLAGE = 18, OLDBATTLEFIELD = 19, GOLDMINE = 34, IRONMINE = 14;
constexpr int16_t HOBURGVILLAGE = 70, TRADINGPOST = 74, SWAMP = 107, FUNGUSFOREST = 195, SACREDCITY = 278;
constexpr int16_t PILLAR = 255, PYRAMID = 256, TEMPLEDISTRICT = 85;

class Income : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = SAGE;
    plaintemplate(BODY, "Test Body");
    plaintemplate(SAGE, "Test Sage");
    for (int32_t id : {501, 503, 504, 505, 509, 518, 525, 548}) setmonability(SAGE, id, 1);
    savedclass = classtab[TESTCLASS];
    memset(&classtab[TESTCLASS], 0, sizeof classtab[TESTCLASS]);
    classlast = TESTCLASS;  // in use for the test; the TearDown counts the classes again
    savedritual = rittab[TESTRITUAL];
    memset(&rittab[TESTRITUAL], 0, sizeof rittab[TESTRITUAL]);
    season = 1;  // autumn on the other planes' terms: no season bonus for gold
    bumperharvest = droughtleft = eviltimesleft = fungusyear = elementalleft = 0;
    for (int16_t &c : controller) c = CTRL_AI;
  }
  void TearDown() override {
    classtab[TESTCLASS] = savedclass;
    rittab[TESTRITUAL] = savedritual;
    bumperharvest = droughtleft = eviltimesleft = fungusyear = elementalleft = 0;
    unitworld::TearDown();
  }
  classdef savedclass;
  ritual savedritual;
};
using IncomeDeath = Income;

// A square of a terrain owned by p.
void own(int32_t p, int32_t x, int32_t y, int16_t t) {
  paint(x, y, 1, 1, t);
  squares[x][y].owner = static_cast<int8_t>(p);
}

// The test ritual's effects: (code, value) pairs.
void ritualfx(std::initializer_list<std::pair<int32_t, int64_t>> fx) {
  int k = 0;
  for (const auto &[code, value] : fx) rittab[TESTRITUAL].fx[k++] = {code, value};
}

}  // namespace

TEST_F(Income, TheRawYieldOfASquare) {
  const struct {
    int16_t terrain;
    int32_t kind, yield;
  } cases[] = {
      {VILLAGE, RES_GOLD, 5},      {VILLAGE, RES_TRADE, 1},       {IRONMINE, RES_IRON, 8},
      {FARM, RES_HERBS, 1},        {SWAMP, RES_FUNGUS, 1},        {VILLAGE, RES_SACRIFICES, 2},
      {OLDBATTLEFIELD, RES_HANDS, 1}, {127, RES_WEED, 2},         {OLDBATTLEFIELD, RES_RELICS, 1},
      {TEMPLEDISTRICT, RES_RELICS, 2}, {SACREDCITY, RES_RELICS, 5}, {VILLAGE, RES_RELICS, 0},
      {VILLAGE, RES_LIFEFORCE, 0}, {VILLAGE, 14, 0},              {VILLAGE, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.terrain << " kind " << c.kind);
    paint(3, 3, 1, 1, c.terrain);
    EXPECT_EQ(sqbaseincome(3, 3, c.kind), c.yield);
  }
  squares[3][3].gems[2] = 3;
  EXPECT_EQ(sqbaseincome(3, 3, RES_DIAMONDS), 3);
  EXPECT_EQ(sqbaseincome(3, 3, RES_RUBIES), 0);
  EXPECT_EQ(sqbaseincome(-1, 3, RES_GOLD), 0);
  squares[3][3].terrain = -1;
  EXPECT_EQ(sqbaseincome(3, 3, RES_GOLD), 0);
}

TEST_F(Income, SeasonsSnowAndWorldEvents) {
  struct world {
    int16_t season;
    int32_t bumper, drought, evil, fungus, anomaly;
    bool snow;
  };
  const world calm{1, 0, 0, 0, 0, 0, false};
  const struct {
    const char *what;
    int16_t terrain;
    int32_t plane, kind;
    world w;
    int32_t income;
  } cases[] = {
      {"herbs of a farm in summer", FARM, 0, RES_HERBS, {0, 0, 0, 0, 0, 0, false}, 200},
      {"herbs of a farm in autumn", FARM, 0, RES_HERBS, calm, 100},
      {"summer is for the main world", FARM, 1, RES_HERBS, {0, 0, 0, 0, 0, 0, false}, 100},
      {"fungus in autumn", SWAMP, 0, RES_FUNGUS, calm, 200},
      {"fungus in autumn elsewhere", SWAMP, 2, RES_FUNGUS, calm, 100},
      {"a farm in a drought", FARM, 0, RES_HERBS, {0, 0, 5, 0, 0, 0, false}, 0},
      {"a swamp in a drought", SWAMP, 0, RES_HERBS, {1, 0, 5, 0, 0, 0, false}, 25},
      {"gold of a farm in a drought", FARM, 0, RES_GOLD, {1, 0, 5, 0, 0, 0, false}, 0},
      {"gold of a village in a drought", VILLAGE, 0, RES_GOLD, {1, 0, 5, 0, 0, 0, false}, 500},
      {"a bumper harvest", FARM, 0, RES_GOLD, {1, 3, 0, 0, 0, 0, false}, 400},
      {"a bumper harvest spares villages", VILLAGE, 0, RES_GOLD, {1, 3, 0, 0, 0, 0, false}, 500},
      {"evil times", OLDBATTLEFIELD, 0, RES_HANDS, {1, 0, 0, 2, 0, 0, false}, 200},
      {"evil times in a drought", OLDBATTLEFIELD, 0, RES_HANDS, {1, 0, 2, 2, 0, 0, false}, 200},
      {"a fungus year", FUNGUSFOREST, 2, RES_FUNGUS, {2, 0, 0, 0, 1, 0, false}, 600},
      {"snow halves gold", HAMLET, 0, RES_GOLD, {1, 0, 0, 0, 0, 0, true}, 150},
      {"snow, then the harvest", HOBURGVILLAGE, 0, RES_GOLD, {1, 4, 0, 0, 0, 0, true}, 400},
      {"snow, and no harvest here", HAMLET, 0, RES_GOLD, {1, 4, 0, 0, 0, 0, true}, 150},
      {"snow spares trade", VILLAGE, 0, RES_TRADE, {1, 0, 0, 0, 0, 0, true}, 100},
      {"snow spares mines", GOLDMINE, 0, RES_GOLD, {1, 0, 0, 0, 0, 0, true}, 1500},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t x = planes[c.plane].x0 + 3;
    paint(x, 3, 1, 1, c.terrain);
    squares[x][3].ground = c.w.snow ? GR_SNOW : GR_GRASS;
    season = c.w.season;
    bumperharvest = c.w.bumper;
    droughtleft = c.w.drought;
    eviltimesleft = c.w.evil;
    fungusyear = c.w.fungus;
    elementalleft = c.w.anomaly;
    EXPECT_EQ(sqincome(24, x, 3, c.kind), c.income);
  }
}

TEST_F(Income, GemsPlentyAndTheAnomaly) {
  paint(3, 3, 1, 1, VILLAGE);
  squares[3][3].gems[1] = 2;
  EXPECT_EQ(sqincome(24, 3, 3, RES_SAPPHIRES), 200);
  elementalleft = 1;
  EXPECT_EQ(sqincome(24, 3, 3, RES_SAPPHIRES), 300);
  EXPECT_EQ(sqincome(24, 3, 3, RES_RUBIES), 0);  // only where gems are found
  squares[3][3].spec |= SQ_PLENTY;
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 600);
  paint(3, 3, 1, 1, 0);
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 0);  // plenty needs gold to bless
  EXPECT_EQ(sqincome(24, -3, 3, RES_GOLD), 0);
}

TEST_F(Income, EnchantmentsOnAndAroundTheSquare) {
  paint(3, 3, 1, 1, VILLAGE);
  putench(14, 5, 4, 4, 0);
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 250);  // a neighbour drains the gold
  putench(14, 5, 3, 3, 0);
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 250);
  EXPECT_EQ(sqincome(24, 3, 3, RES_DIAMONDS), 200);
  EXPECT_EQ(sqincome(24, 4, 4, RES_GOLD), 0);
  putench(13, 5, 3, 3, 0);
  EXPECT_EQ(sqincome(24, 3, 3, RES_RUBIES), 800);
  paint(8, 8, 1, 1, VILLAGE);
  putench(14, 5, 8, 8, 0);
  EXPECT_EQ(sqincome(24, 8, 8, RES_GOLD), 500);  // on the square itself it does not drain
}

TEST_F(Income, EnchantmentEffectsOfFriendsAndEnemies) {
  ritualfx({{1150, 2}, {1151, -3}, {1152, 1}, {1153, 4}, {1154, 5}, {1155, 7}});
  ally(0, 1);
  paint(3, 3, 1, 1, VILLAGE);
  putench(50, 1, 3, 3, TESTRITUAL);  // a friend's
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 700);
  EXPECT_EQ(sqincome(0, 3, 3, RES_IRON), 100);
  EXPECT_EQ(sqincome(0, 3, 3, RES_TRADE), 600);
  EXPECT_EQ(sqincome(4, 3, 3, RES_GOLD), 200);  // an enemy's to player 4
  EXPECT_EQ(sqincome(4, 3, 3, RES_IRON), 400);
  EXPECT_EQ(sqincome(4, 3, 3, RES_TRADE), 800);
  EXPECT_EQ(sqincome(0, 3, 3, RES_HERBS), 0);
}

TEST_F(Income, TheArmyOnTheSquare) {
  own(0, 3, 3, VILLAGE);
  const int32_t u = putunit(3, 3, 0, BODY);
  setmonability(BODY, 189, 2);  // limitgold
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 700);
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 500);  // only a player's own army counts
  setmonability(BODY, 189, 9);
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 1000);  // at most doubled
  setmonability(BODY, 432, 25);  // lairgoldpen
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 750);
  setmonability(BODY, 191, 1);
  squares[3][3].gems[3] = 1;
  EXPECT_EQ(sqincome(0, 3, 3, RES_EMERALDS), 200);
  setmonability(BODY, 449, 1);
  EXPECT_EQ(sqincome(0, 3, 3, RES_TRADE), 200);
  playertab[0].team = 1;
  playertab[2].team = 1;
  EXPECT_EQ(sqincome(2, 3, 3, RES_TRADE), 200);  // an ally's army helps too
  killunit(u);
  EXPECT_EQ(sqincome(0, 3, 3, RES_TRADE), 100);
}

TEST_F(Income, MinesMinersAndTheClass) {
  own(0, 3, 3, GOLDMINE);
  own(0, 4, 3, VILLAGE);
  own(0, 5, 3, IRONMINE);
  playerclass[0] = TESTCLASS;
  classtab[TESTCLASS].fx[0][0] = 216;
  classtab[TESTCLASS].fx[0][1] = 50;
  classtab[TESTCLASS].fx[1][0] = 217;
  classtab[TESTCLASS].fx[1][1] = 2;
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 2250);  // 1,500 x 1.5; the flat bonus is not for mines
  EXPECT_EQ(sqincome(0, 4, 3, RES_GOLD), 700);
  EXPECT_EQ(sqincome(0, 5, 3, RES_IRON), 1200);
  EXPECT_EQ(sqincome(0, 4, 3, RES_TRADE), 100);
  EXPECT_EQ(sqincome(24, 3, 3, RES_GOLD), 1500);  // the independents have no class
  putunit(3, 3, 0, BODY);
  setmonability(BODY, 137, 20);  // localgoldbonus
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 2700);
  // A mine enchantment of the player, at most doubling.
  ritualfx({{1168, 300}});
  putench(50, 0, 4, 3, TESTRITUAL);
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 5400);
  EXPECT_EQ(sqincome(0, 4, 3, RES_GOLD), 700);
}

// An enemy's enchantment that takes more gold than the square yields leaves
// a debt that the army's limit doubles, whether or not anyone stands there,
// before the class's flat bonus pays it off.
TEST_F(Income, ADebtOfGoldDoublesWithOrWithoutAnArmy) {
  own(0, 3, 3, VILLAGE);
  playerclass[0] = TESTCLASS;
  classtab[TESTCLASS].fx[0][0] = 217;
  classtab[TESTCLASS].fx[0][1] = 3;
  ritualfx({{1151, -6}});
  putench(50, 4, 3, 3, TESTRITUAL);  // 500 - 600 = -100, doubled to -200, +300
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 100);
  putunit(3, 3, 0, BODY);
  EXPECT_EQ(sqincome(0, 3, 3, RES_GOLD), 100);
}

TEST_F(Income, TheGoldOfAPlayer) {
  own(2, 3, 3, VILLAGE);
  own(2, 4, 3, VILLAGE);
  own(2, 5, 3, VILLAGE);
  squares[5][3].spec |= SQ_EL;
  own(3, 6, 3, VILLAGE);
  int32_t tithe = -1;
  EXPECT_EQ(goldincome(2, &tithe, 0), 13);  // (1,500 - 166 + 50) / 100
  EXPECT_EQ(tithe, 2);
  own(2, 6, 3, GOLDMINE);  // a gold boost: +25 percent
  EXPECT_EQ(goldincome(2, &tithe, 1), (3000 * 125 / 100 - 166 + 50) / 100);
  EXPECT_EQ(tithe, (3750 + 50) / 100 - (3750 - 166 + 50) / 100);
  putunit(3, 3, 2, BODY);
  setmonability(BODY, 166, 4);   // gold
  setmonability(BODY, 200, 15);  // goldbonus
  EXPECT_EQ(goldincome(2, nullptr, 0), 4 + (3000 * 140 / 100 - 166 + 50) / 100);
  EXPECT_EQ(goldincome(-1, &tithe, 0), 0);
  EXPECT_EQ(tithe, 0);
}

namespace {

// A player's gold and its tithe summed square by square, each square's gold
// asked alone: what the totals give without bonuses.
struct goldref {
  int32_t gold, tithe;
};
goldref goldbysquare(int32_t p) {
  int64_t c = 0, b = 0;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squares[x][y].owner != p) continue;
      const int32_t v = sqincome(p, x, y, RES_GOLD);
      c += v;
      if (squares[x][y].spec & SQ_EL) b += v / 3;
    }
  return {static_cast<int32_t>((c - b + 50) / 100), static_cast<int32_t>((c + 50) / 100 - (c - b + 50) / 100)};
}

}  // namespace

// The gold summed over a player's squares, and the tithe alone, answer as
// the squares asked one by one, whether a gold-draining enchantment lies
// beside a square, elsewhere or nowhere, and whether the squares of El yield
// a tithe or too little for one.
TEST_F(Income, TheGoldAndTitheAnswerAsTheirSquaresAlone) {
  constexpr int32_t DRAIN = 14;
  const struct {
    const char *name;
    int16_t elterrain;       // the terrain of the square of El, 0 none
    int32_t drainx, drainy;  // where the draining enchantment lies, -1 nowhere
    bool drought;
    bool tithed;
  } cases[] = {
      {"no square of El", 0, -1, -1, false, false},
      {"a village of El", VILLAGE, -1, -1, false, true},
      {"a village of El drained beside", VILLAGE, 6, 4, false, true},
      {"a village of El, the drain far away", VILLAGE, 20, 12, false, true},
      {"a village of El with the drain on it", VILLAGE, 5, 3, false, true},
      {"a square of El without gold", SWAMP, -1, -1, false, false},
      {"a farm of El in a drought", FARM, 4, 4, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    makeworld({{40, 30, TERR_PLAIN}, {20, 20, TERR_PLAIN}, {40, 30, TERR_PLAIN}});
    own(PL_INDEPENDENTS, 3, 3, VILLAGE);
    own(PL_INDEPENDENTS, 4, 3, FARM);
    if (c.elterrain) {
      own(PL_INDEPENDENTS, 5, 3, c.elterrain);
      squares[5][3].spec |= SQ_EL;
    }
    if (c.drainx >= 0) putench(DRAIN, 1, c.drainx, c.drainy);
    droughtleft = c.drought ? 1 : 0;
    const goldref want = goldbysquare(PL_INDEPENDENTS);
    int32_t tithe = -1;
    EXPECT_EQ(goldincome(PL_INDEPENDENTS, &tithe, 0), want.gold);
    EXPECT_EQ(tithe, want.tithe);
    EXPECT_EQ(goldtithe(PL_INDEPENDENTS, 0), want.tithe);
    EXPECT_EQ(want.tithe > 0, c.tithed);
    droughtleft = 0;
  }
}

namespace {

// The tithe alone is the tithe that the whole gold gives, for every slot in use.
bool tithesagree() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0) continue;
    int32_t tithe = -1;
    goldincome(p, &tithe, 0);
    if (goldtithe(p, 0) != tithe) return false;
  }
  return true;
}

}  // namespace

// The same over the worlds of a seeded automatic game, after every computer
// turn and at every month's end.
TEST(IncomeGame, TheTitheAloneAnswersAsTheWholeGoldThroughAutomaticMonths) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  const auditedgame game = playauditedgame(3, 2, tithesagree);
  EXPECT_GT(game.turns, 0);
  EXPECT_GE(game.months, 2);
  EXPECT_EQ(game.disagreements, 0);
}

TEST_F(Income, LibrariesPayGoldUnderTheirEnchantment) {
  own(2, 3, 3, 274);  // City of Scribes: library level 2
  own(2, 4, 3, VILLAGE);
  const int32_t base = goldincome(2, nullptr, 0);
  putench(39, 2, 4, 3, 0);
  EXPECT_EQ(goldincome(2, nullptr, 0), base + 2);
}

TEST_F(Income, IronAndTrade) {
  own(1, 3, 3, IRONMINE);
  own(1, 4, 3, TRADINGPOST);
  own(1, 5, 3, 276);  // City of Crafts: iron 4, trade 4, an iron boost like the mine's
  EXPECT_EQ(ironincome(1), (1200 * 150 / 100 + 50) / 100);
  EXPECT_EQ(tradeincome(1), (900 * 125 / 100 + 50) / 100);
  ritualfx({{1161, 500}, {1162, 20}});
  putench(50, 1, 3, 3, TESTRITUAL);
  EXPECT_EQ(ironincome(1), (1200 * 250 / 100 + 50) / 100);  // at most 100 percent more
  EXPECT_EQ(tradeincome(1), (900 * 145 / 100 + 50) / 100);
  EXPECT_EQ(ironincome(-1), 0);
  EXPECT_EQ(tradeincome(5), 0);
}

TEST_F(Income, GemsForThoseWhoUseThem) {
  own(1, 3, 3, VILLAGE);
  own(1, 4, 3, VILLAGE);
  squares[3][3].gems[0] = 2;
  EXPECT_EQ(gemincome(0, 1), 0);  // nobody uses them
  putcom(3, 3, 1, SAGE);
  EXPECT_EQ(gemincome(0, 1), 2);
  EXPECT_EQ(gemincome(1, 1), 0);
  putench(13, 5, 4, 3, 0);  // rubies come where the enchantment lies
  EXPECT_EQ(gemincome(0, 1), 10);
  EXPECT_EQ(gemincome(4, 1), 0);
}

TEST_F(Income, ResourcesOnlyTheirUsersGather) {
  own(1, 3, 3, OLDBATTLEFIELD);
  own(1, 4, 3, TEMPLEDISTRICT);
  own(1, 5, 3, FARM);
  own(1, 6, 3, SWAMP);
  own(1, 7, 3, 127);
  season = 0;
  const auto totals = [] {
    return std::vector<int32_t>{handsincome(1), relicsincome(1), herbsincome(1), fungiincome(1), weedincome(1),
                                sacrificeincome(1)};
  };
  EXPECT_EQ(totals(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  putcom(9, 9, 1, SAGE);
  // Hands 1; relics 1 + 2 of the temple; herbs 1 + 1 + 2, doubled in summer;
  // fungus 1; weed 2; sacrifices 3 of the district.
  EXPECT_EQ(totals(), (std::vector<int32_t>{1, 3, 8, 1, 2, 3}));
  setmonability(SAGE, 169, 5);  // hands: flat
  EXPECT_EQ(handsincome(1), 6);
  EXPECT_EQ(handsincome(-1), 0);
}

TEST_F(Income, TheLifeforceOfTheLand) {
  paint(10, 10, 1, 1, PILLAR);
  EXPECT_EQ(arealifeforce(10, 10, 1, 100), (9 * 100 * 4 / 2 + 5) / 10);
  paint(11, 10, 1, 1, TERR_JUNGLE);  // lifeforce 3
  EXPECT_EQ(arealifeforce(10, 10, 1, 100), (8 * 200 + 100 * 2 * 3 / 2 + 5) / 10);
  squares[9][9].ground = GR_SAND;  // dead ground adds nothing
  EXPECT_EQ(arealifeforce(10, 10, 1, 100), (7 * 200 + 300 + 5) / 10);
  // Within two steps 800 / 2 a square (the jungle 1,200 / 2, the sand
  // nothing), then 800 / 3 and 800 / 4.
  EXPECT_EQ(arealifeforce(10, 10, 2, 200), (11 * 400 + 600 + 8 * 266 + 4 * 200 + 5) / 10);
  EXPECT_EQ(arealifeforce(10, 40, 1, 100), 0);
}

TEST_F(IncomeDeath, ASquareWithoutTerrainBesideAPowerIsFatal) {
  paint(10, 10, 1, 1, PILLAR);
  squares[11][10].terrain = -1;
  EXPECT_DEATH(arealifeforce(10, 10, 1, 100), "bad t");
}

TEST_F(Income, BuildingsOfPowerDrawLifeforce) {
  own(1, 10, 10, PILLAR);
  own(1, 20, 20, PYRAMID);
  EXPECT_EQ(lifeforceincome(1, 0), 0);  // nobody uses it
  putcom(30, 20, 1, SAGE);
  const int32_t pillar = std::min(180 + 100, 1500);
  const int32_t pyramid = std::min((13 * 400 + 8 * 800 / 3 + 4 * 200 + 5) / 10 + 300, 5000);
  EXPECT_EQ(lifeforceincome(1, 0), (pillar + pyramid + 50) / 100);
  squares[10][10].owner = PL_INDEPENDENTS;
  EXPECT_EQ(lifeforceincome(PL_INDEPENDENTS, 0), 0);
  const randstate before = rndstate();
  lifeforceincome(1, 0);
  EXPECT_EQ(drawssince(before), 0);  // without desolation nothing is drawn
}

TEST_F(Income, DesolationAtTheCentre) {
  // With radius 0 every try takes the square itself and draws no square.
  paint(5, 5, 1, 1, TERR_PLAIN);
  const randstate before = rndstate();
  spreaddesolation(1, 5, 5, 0, 4);
  const int32_t hits = squares[5][5].desolation;
  EXPECT_GE(hits, 1);
  EXPECT_LE(hits, 4);
  EXPECT_EQ(drawssince(before), hits);  // one chance draw per hit
  EXPECT_EQ(squares[5][6].desolation, 0);
  EXPECT_EQ(squares[5][5].ground == GR_SAND, hits < 4);
}

TEST_F(Income, DesolationWithersAForestStepByStep) {
  // Chance n / 5 = 100 for nobody's building: the forest falls at its fourth hit,
  // the land it leaves turns to sand at the next.
  paint(5, 5, 1, 1, TERR_FOREST);
  spreaddesolation(-1, 5, 5, 0, 500);
  EXPECT_EQ(squares[5][5].terrain, 36);
  EXPECT_EQ(squares[5][5].ground, GR_SAND);
  EXPECT_EQ(squares[5][5].desolation, 1);
}

TEST_F(Income, TheDeadOfTheLandRise) {
  paint(5, 5, 1, 1, VILLAGE);
  spreaddesolation(3, 5, 5, 0, 400);
  int32_t ghouls = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0) {
      EXPECT_STREQ(montab[unittab[u].mnr].name, "Ghoul");
      EXPECT_EQ(unittab[u].owner, 3);
      EXPECT_EQ(unittab[u].x, 5);
      ghouls++;
    }
  EXPECT_GT(ghouls, 0);
}

TEST_F(Income, CountsOfTerrain) {
  paint(3, 3, 2, 1, VILLAGE);
  paint(planes[2].x0 + 1, 1, 1, 1, VILLAGE);
  squares[3][3].owner = 4;
  squares[3][3].spec |= SQ_STARTAREA;
  squares[planes[2].x0 + 1][1].owner = 30;
  EXPECT_EQ(countterrain(VILLAGE, -1), 3);
  EXPECT_EQ(firstfoundowner, 4);
  EXPECT_EQ(countterrain(VILLAGE, 0), 2);
  EXPECT_EQ(countterrain(VILLAGE, 2), 1);
  EXPECT_EQ(firstfoundowner, 30);
  EXPECT_EQ(countterrain(VILLAGE, PLANES_MAIN), 3);
  EXPECT_EQ(countterrain(VILLAGE, 5), 0);  // no such plane
  EXPECT_EQ(firstfoundowner, -1);
  EXPECT_EQ(countterrainowned(-1, VILLAGE, FARM, 0), 3);
  EXPECT_EQ(countterrainowned(-2, VILLAGE, -1, 0), 1);
  EXPECT_EQ(countterrainowned(-1, FARM, VILLAGE, SQ_STARTAREA), 1);
  EXPECT_EQ(countterrainowned(24, VILLAGE, -1, 0), 1);
  EXPECT_EQ(firstfoundowner, 24);
}

namespace {

// Every total that the held incomes share, as the player's own functions
// give them: gold with its tithe and the tithe alone, iron, trade and the
// four gems.
std::vector<int32_t> heldtotals(int32_t p) {
  int32_t tithe = -1;
  std::vector<int32_t> v = {goldincome(p, &tithe, 0), tithe, goldtithe(p, 0), ironincome(p), tradeincome(p)};
  for (int32_t g = 0; g < 4; g++) v.push_back(gemincome(g, p));
  return v;
}

// The totals with the incomes of each player held, of another player held
// and of nobody, agree for every slot in use.
bool heldtotalsagree() {
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] < 0) continue;
    const std::vector<int32_t> alone = heldtotals(p);
    holdincomes(p);
    const std::vector<int32_t> held = heldtotals(p);
    holdincomes((p + 1) % MAXPLAYERS);
    const std::vector<int32_t> other = heldtotals(p);
    releaseincomes();
    if (held != alone || other != alone || heldtotals(p) != alone) return false;
  }
  return true;
}

}  // namespace

// Holding a player's incomes indexes the map's units once and reads the
// player's keys in one pass; every total answers as it does alone, with
// units whose keys come from their template, an item, their own extra slot
// or a blessing, in runs of alike units broken by others.
TEST_F(Income, HeldIncomesAnswerAsEachIncomeAlone) {
  constexpr int32_t GOLD = fxid("gold"), GOLDBONUS = fxid("goldbonus"), LIMITGOLD = fxid("limitgold");
  constexpr int32_t IRON = fxid("iron"), IRONBONUS = fxid("ironbonus"), TRADE = fxid("trade");
  constexpr int32_t TRADEBONUS = fxid("tradebonus"), LIMITTRADE = fxid("limittrade");
  usecompileditems();
  setmonability(BODY, GOLD, 4);
  setmonability(BODY, GOLDBONUS, 15);
  setmonability(BODY, LIMITGOLD, 1);
  setmonability(SAGE, IRONBONUS, 30);
  setmonability(SAGE, TRADE, 2);
  setmonability(SAGE, LIMITTRADE, 1);
  const int32_t RING = makeitem(900, {{IRONBONUS, 45}, {IRON, 6}});
  // Player 2: gold, mines, trade, gems and a square of El, with an army.
  own(2, 3, 3, VILLAGE);
  own(2, 4, 3, GOLDMINE);
  own(2, 5, 3, IRONMINE);
  own(2, 6, 3, TRADINGPOST);
  own(2, 7, 3, VILLAGE);
  squares[7][3].spec |= SQ_EL;
  squares[3][3].gems[0] = 2;
  squares[6][3].gems[2] = 1;
  putcom(3, 3, 2, SAGE);
  for (int32_t k = 0; k < 3; k++) putunit(3, 3, 2, BODY);
  putunit(6, 3, 2, SAGE);
  putunit(6, 3, 2, BODY);
  const int32_t ringed = putunit(6, 3, 2, BODY);
  unittab[ringed].items[0] = static_cast<int16_t>(RING);
  const int32_t extra = putunit(4, 3, 2, SAGE);
  setextraability(extra, TRADEBONUS, 20);
  bless(2, GOLDBONUS, 5);
  putunit(5, 3, 3, BODY);  // another player's unit on a square of 2
  // Player 3 owns a village without an army; the independents a square of El.
  own(3, 8, 3, VILLAGE);
  own(PL_INDEPENDENTS, 9, 3, VILLAGE);
  own(PL_INDEPENDENTS, 10, 3, FARM);
  squares[9][3].spec |= SQ_EL;
  for (int16_t &c : controller) c = CTRL_NONE;
  for (int32_t p : {2, 3, 5, PL_INDEPENDENTS, PL_CELESTIAL}) controller[p] = CTRL_AI;
  const std::vector<int32_t> rich = heldtotals(2);
  for (int32_t k : {0, 1, 3, 4, 5, 7}) EXPECT_GT(rich[k], 0) << k;
  EXPECT_EQ(rich[2], rich[1]);
  EXPECT_GT(heldtotals(PL_INDEPENDENTS)[2], 0);
  EXPECT_TRUE(heldtotalsagree());
}

// The same over the worlds and armies of seeded automatic games, after every
// computer turn and at every month's end.
TEST(IncomeGame, HeldIncomesAnswerAsEachIncomeAloneThroughAutomaticMonths) {
  testdirs dirs;
  workingfolder inside(dirs.root);
  usegamedata();
  const auditedgame game = playauditedgame(5, 2, heldtotalsagree);
  EXPECT_GT(game.turns, 0);
  EXPECT_GE(game.months, 2);
  EXPECT_EQ(game.disagreements, 0);
}
