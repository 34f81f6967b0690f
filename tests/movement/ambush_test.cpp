// Stepping onto a square: the ambush of an army that walks unawares onto a
// hidden enemy, the overrun of a handful of weak enemies, and what an
// uncontested arrival brings about.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "classes/players.h"
#include "moveworld.h"
#include "movement/entersquare.h"
#include "movement/move.h"
#include "runtime/uihooks.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/vision.h"

namespace {

struct shown {
  int32_t sample;
  std::string text;
};
std::vector<shown> faded;
void catchfading(int32_t sample, const char *text) { faded.push_back({sample, text}); }

class Ambush : public moveworld {
 protected:
  void SetUp() override {
    moveworld::SetUp();
    faded.clear();
    fadingmsghook = catchfading;
    savedcurplayer = curplayer;
    ambushsqx = ambushsqy = -1;
    ambushseen = 0;
  }
  void TearDown() override {
    fadingmsghook = nullptr;
    curplayer = savedcurplayer;
    moveworld::TearDown();
  }
  int32_t savedcurplayer = 0;
};

// A commander of player p on (x, y) that hides (or not) from those who do
// not see the square in full.
int32_t waiting(int32_t x, int32_t y, int32_t p, bool hides) {
  const int32_t cnr = mover(x, y, 0, p);
  if (hides) montab[unittab[own(cnr)].mnr].spec |= SPEC_STEALTH;
  return cnr;
}

// A lone unit of player p on (x, y) whose strength at its hit points is s;
// -1 when no hit points give it.
int32_t unitofstrength(int32_t x, int32_t y, int32_t p, int32_t s) {
  const int32_t m = movetemplate(0);
  montab[m].hp = 1000;
  const int32_t u = putunit(x, y, p, m);
  for (int16_t hp = 1; hp < 1000; hp++) {
    unittab[u].hp = hp;
    if (unitstrength(u, -1, hp) == s) return u;
  }
  return -1;
}

// Units of player p on (x, y) with the hit points given.
void army(int32_t x, int32_t y, int32_t p, int32_t n, int16_t hp) {
  for (int32_t i = 0; i < n; i++) {
    const int32_t m = movetemplate(0);
    montab[m].hp = hp;
    unittab[putunit(x, y, p, m)].hp = hp;
  }
}

}  // namespace

TEST_F(Ambush, AHiddenArmyStrikesFirst) {
  struct ambushcase {
    const char *what;
    bool hides;
    bool pending;      // a third army already fights there
    bool flagged;      // the square was the scene of an ambush before
    int16_t ctrl;
    bool ambushed;     // the log names it and the attacker is the hidden army
    bool told;
  };
  const ambushcase cases[] = {
      {"hidden enemy, human mover", true, false, false, CTRL_HUMAN, true, true},
      {"hidden enemy, own network seat", true, false, false, CTRL_NETSELF, true, true},
      {"hidden enemy, computer mover", true, false, false, CTRL_AI, true, false},
      {"visible enemy", false, false, false, CTRL_HUMAN, false, false},
      {"a battle already pending", true, true, false, CTRL_HUMAN, false, false},
      {"a second ambush keeps the first strike", true, false, true, CTRL_HUMAN, true, true},
  };
  const int16_t savedctrl = controller[0];
  int32_t x = 1;
  for (const ambushcase &c : cases) {
    SCOPED_TRACE(c.what);
    faded.clear();
    controller[0] = c.ctrl;
    waiting(x + 1, 3, 1, c.hides);
    if (c.pending) waiting(x + 1, 3, 2, false);
    if (c.flagged) squares[x + 1][3].spec |= SQ_AMBUSH;
    const int32_t cnr = mover(x, 3, 0, 0);
    const std::string log = logof(1, [&] {
      beforeentersq(0, x + 1, 3);
      ASSERT_EQ(move(cnr, x + 1, 3), MOVE_DONE);
      afterentersq(0, x + 1, 3);
    });
    const square &sq = squares[x + 1][3];
    EXPECT_EQ(squnits[x + 1][3], -1);
    EXPECT_EQ(log.find("player 0 ambushed!\n") != std::string::npos, c.ambushed);
    EXPECT_EQ((sq.spec & SQ_AMBUSH) != 0, c.ambushed || c.flagged);
    if (c.ambushed && !c.flagged) {
      EXPECT_EQ(sq.attacker, 1);
      EXPECT_EQ(sq.defender, 0);
    } else if (!c.pending) {
      EXPECT_EQ(sq.attacker, 0);
      EXPECT_EQ(sq.defender, 1);
    }
    ASSERT_EQ(faded.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(faded[0].sample, SMP_AMBUSHED);
      EXPECT_EQ(faded[0].text, "Ambushed!");
    }
    // The mover's army spends the rest of its points on the battle.
    EXPECT_GE(unittab[own(cnr)].apused, 3);
    x += 3;
  }
  controller[0] = savedctrl;
}

TEST_F(Ambush, OnlyTheSquareStepsOntoCountsForTheAmbush) {
  waiting(6, 6, 1, true);
  const int32_t cnr = mover(5, 6, 0, 0);
  beforeentersq(0, 5, 7);
  ASSERT_EQ(move(cnr, 6, 6), MOVE_DONE);
  afterentersq(0, 6, 6);
  EXPECT_EQ(squares[6][6].spec & SQ_AMBUSH, 0u);
  EXPECT_EQ(squares[6][6].attacker, 0);
}

TEST_F(Ambush, AWeakHandfulIsOverrun) {
  struct overruncase {
    const char *what;
    std::vector<int32_t> enemies;  // the strength of each
    int32_t own;                   // own units
    int32_t hpfactor;              // their hit points, as a multiple of all enemy hit points
    bool enemycom;                 // an enemy commander joins
    bool allied;                   // an ally's unit stands there too
    bool flagged;                  // an ambush took place there
    int32_t want;
  };
  const overruncase cases[] = {
      {"three of strength 5 by four with ten times their hit points", {5, 5, 5}, 4, 10, false, false, false, 3},
      {"by two units they are not", {5, 5, 5}, 2, 10, false, false, false, 0},
      {"by four with less than ten times", {5, 5, 5}, 4, 9, false, false, false, 0},
      {"one enemy commander prevents it", {5, 5, 5}, 4, 10, true, false, false, 0},
      {"one enemy of strength 18 prevents it", {5, 5, 18}, 4, 10, false, false, false, 0},
      {"strength 17 alone is weak enough", {17}, 1, 10, false, false, false, 1},
      {"all together above 30", {8, 8, 9}, 4, 10, false, false, false, 0},
      {"all together exactly 30", {8, 8, 8}, 4, 10, false, false, false, 3},
      {"an ally's unit on the square", {5}, 2, 10, false, true, false, 0},
      {"an ambushed square", {5}, 2, 10, false, false, true, 0},
  };
  ally(0, 2);
  int32_t x = 1;
  for (const overruncase &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t enemyhp = 0;
    std::vector<int32_t> foes;
    for (const int32_t s : c.enemies) {
      const int32_t u = unitofstrength(x, 5, 1, s);
      ASSERT_GE(u, 0) << "strength " << s;
      foes.push_back(u);
      enemyhp += unittab[u].hp;
    }
    if (c.enemycom) {
      const int32_t k = mover(x, 5, 0, 1);
      unittab[own(k)].hp = 1;
      enemyhp += 1;
    }
    if (c.allied) army(x, 5, 2, 1, 1);
    const int32_t each = (enemyhp * c.hpfactor + c.own - 1) / c.own;
    army(x, 5, 0, c.own, static_cast<int16_t>(each));
    if (c.own * each > enemyhp * c.hpfactor) unittab[unitlast].hp -= static_cast<int16_t>(c.own * each - enemyhp * c.hpfactor);
    if (c.flagged) squares[x][5].spec |= SQ_AMBUSH;
    updatesqarmy(x, 5);
    ASSERT_EQ(squnits[x][5], -1);
    curplayer = 0;
    faded.clear();
    const std::string log = logof(1, [&] { EXPECT_EQ(overrun(0, x, 5), c.want); });
    EXPECT_NE(log.find("check overrun: p0 [" + std::to_string(x) + ",5]\n"), std::string::npos);
    for (const int32_t u : foes) EXPECT_EQ(unittab[u].hp <= 0, c.want > 0);
    if (c.want > 0) {
      EXPECT_NE(log.find("overrun: " + std::to_string(c.want) + " units, 0 items\n"), std::string::npos);
      ASSERT_EQ(faded.size(), 1u);
      EXPECT_EQ(faded[0].sample, SMP_OVERRUN);
      EXPECT_EQ(faded[0].text, std::to_string(c.want) + " enemy units were overrun");
      EXPECT_GT(squnits[x][5], 0) << "no battle is left";
    } else {
      EXPECT_TRUE(faded.empty());
      EXPECT_EQ(squnits[x][5], -1);
    }
    x++;
  }
}

TEST_F(Ambush, OverrunRefusesWithoutAPendingBattle) {
  army(3, 3, 0, 2, 50);
  updatesqarmy(3, 3);
  struct refusal {
    const char *what;
    int32_t player, x, y;
  };
  const refusal cases[] = {
      {"no battle", 0, 3, 3}, {"negative player", -1, 3, 3}, {"off the map", 0, worldw, 3}, {"negative row", 0, 3, -1},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(overrun(c.player, c.x, c.y), 0);
  }
}

TEST_F(Ambush, ItemsOfTheOverrunGoToTheLiving) {
  usecompileditems();
  const int32_t foe = unitofstrength(4, 4, 1, 5);
  ASSERT_GE(foe, 0);
  unittab[foe].items[0] = 1;
  // A lord with hands to take the item.
  const int32_t lord = putcom(4, 4, 0, tmpl("Baron"));
  unittab[comtab[lord].unr].hp = static_cast<int16_t>(unittab[foe].hp * 10);
  updatesqarmy(4, 4);
  curplayer = 0;
  const std::string log = logof(1, [] { EXPECT_EQ(overrun(0, 4, 4), 1); });
  EXPECT_NE(log.find("overrun: 1 units, 1 items\n"), std::string::npos);
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_EQ(faded[0].text, "1 enemy units were overrun and 1 magic item was found");
  EXPECT_EQ(unittab[foe].items[0], -1);
  EXPECT_NE(std::find(std::begin(unittab[comtab[lord].unr].items), std::end(unittab[comtab[lord].unr].items), 1),
            std::end(unittab[comtab[lord].unr].items));
  // Another slot's overrun is not told to the player at the screen.
  const int32_t foe2 = unitofstrength(8, 4, 1, 5);
  army(8, 4, 0, 2, static_cast<int16_t>(unittab[foe2].hp * 10));
  updatesqarmy(8, 4);
  faded.clear();
  curplayer = 3;
  EXPECT_EQ(overrun(0, 8, 4), 1);
  EXPECT_TRUE(faded.empty());
}

TEST_F(Ambush, AStepIntoWeakEnemiesOverrunsThemAndTakesTheSquare) {
  const int32_t foe = unitofstrength(7, 8, 1, 3);
  ASSERT_GE(foe, 0);
  const int32_t cnr = mover(6, 8, 0, 0);
  montab[unittab[own(cnr)].mnr].hp = 1000;
  unittab[own(cnr)].hp = static_cast<int16_t>(unittab[foe].hp * 10);
  curplayer = 0;
  const std::string log = logof(1, [&] {
    beforeentersq(0, 7, 8);
    ASSERT_EQ(move(cnr, 7, 8), MOVE_DONE);
    afterentersq(0, 7, 8);
  });
  EXPECT_NE(log.find(std::string("overrun at ") + sqname(7, 8) + "\n"), std::string::npos);
  EXPECT_EQ(squnits[7][8], 1);
  EXPECT_EQ(squares[7][8].defender, 0);
  EXPECT_LT(unittab[own(cnr)].apused, 3) << "no battle uses up the points";
}

TEST_F(Ambush, AnUncontestedArrivalSeesAndHolds) {
  const int32_t cnr = mover(10, 6, 0, 0);
  squares[11][6].known[0] = 0;
  squares[10][6].known[0] = 0;
  afterentersq(0, 10, 6);
  EXPECT_GE(squares[10][6].known[0], KNOWN_INVIEW);
  EXPECT_GE(squares[11][6].known[0], 1);
  EXPECT_EQ(squares[10][6].defender, 0);
  EXPECT_EQ(unittab[own(cnr)].apused, 0);
  // Off the map and negative squares do nothing.
  afterentersq(0, -1, 6);
  afterentersq(0, worldw, 6);
  beforeentersq(0, -1, 6);
  EXPECT_EQ(ambushseen, 0);
}
