// An ambush: the ambushed army packed into short columns, the ambushers
// above and below it, specialists in random order.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/deployment.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t FRONT = 1920, MIDDLE = 1921;
constexpr int32_t SPECIALISTCLASS = 190;

class AmbushDeployment : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    plaintemplate(FRONT, "Test Swordsman");
    plaintemplate(MIDDLE, "Test Archer");
    montab[FRONT].rank = 1;
    monlast = std::max(monlast, MIDDLE);
    batambush = 1;
  }
  void TearDown() override {
    debuglevel = 0;
    batambush = 0;
    batworld::TearDown();
  }
};

struct cell {
  int32_t col, row;
  bool operator==(const cell &o) const { return col == o.col && row == o.row; }
};

cell where(int32_t u) {
  cell c{-1, -1};
  findbatunit(u, c.col, c.row);
  return c;
}

// The draws between two generator states.
int64_t drawsbetween(randstate a, const randstate &b) {
  for (int64_t n = 0; n < 100000; n++) {
    if (a.pos == b.pos && a.rot == b.rot && a.xr == b.xr) return n;
    rnddrawfrom(a);
  }
  return -1;
}

}  // namespace

TEST_F(AmbushDeployment, TwelveAmbushedFormOneRow) {
  std::vector<int32_t> units;
  for (int i = 0; i < 12; i++) units.push_back(soldier(1, MIDDLE));
  debuglevel = 1;
  testing::internal::CaptureStdout();
  setupside_ambush(1, BATX, BATY, 1, -1);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(log.find("setup ambush units 12, bgwidth 40, colw 28, colh 1"), std::string::npos) << log;
  // Equal keys keep the unit order; each unit fills its column of one row.
  for (int i = 0; i < 12; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(where(units[i]), (cell{5 + i, 10}));
    EXPECT_EQ(batbytes(units[i])[BATFACING], FACELEFT);
  }
}

TEST_F(AmbushDeployment, TallerColumnsAndPasses) {
  // 50 units on 40 columns make columns of two rows from row 9; commanders
  // come first, then the rear, front and middle ranks.
  std::vector<int32_t> units;
  for (int i = 0; i < 49; i++) units.push_back(soldier(1, i == 48 ? FRONT : MIDDLE));
  const int32_t cnr = newcom(BATX, BATY, 1, MIDDLE);
  ASSERT_GE(cnr, 0);
  const int32_t leader = comtab[cnr].unr;
  setupside_ambush(1, BATX, BATY, 1, -1);
  EXPECT_EQ(where(leader), (cell{5, 9}));
  // A pass that ends inside a column leaves the rest of it and one more empty.
  EXPECT_EQ(where(units[48]), (cell{7, 9}));
  EXPECT_EQ(where(units[0]), (cell{9, 9}));
  EXPECT_EQ(where(units[1]), (cell{9, 10}));
  EXPECT_EQ(where(units[2]), (cell{10, 9}));
}

TEST_F(AmbushDeployment, AmbushersCloseIn) {
  constexpr int32_t FX_MELEEAMBUSH = 113;
  const struct {
    const char *what;
    int32_t mnr, closeness;
    bool enemies;
    int32_t fromtop, frombottom;  // the row aimed at from either side
  } cases[] = {
      {"the front rank one row off", FRONT, 2, true, 9, 11},
      {"the middle rank with nobody in the column", MIDDLE, 0, false, 4, 16},
      {"the front rank with nobody in the column", FRONT, 0, false, 6, 14},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    if (k.enemies)
      for (int32_t c = 5; c < 10; c++) stand(soldier(1, MIDDLE), c, 10);
    const int32_t u = soldier(0, k.mnr);
    if (k.closeness) setextraability(u, FX_MELEEAMBUSH, k.closeness);
    // The draws: the superior ambush, the column, then the side it comes from.
    randstate s = rndstate();
    const int32_t superior = rndfrom(s, 100) < 10 ? 1 : 0;
    const int32_t col = 5 + rndfrom(s, 5);
    const bool top = rnddrawfrom(s) & 1;
    const int32_t shift = k.closeness ? 0 : 2 * superior;
    setupside_ambush(0, BATX, BATY, 0, -1);
    EXPECT_EQ(where(u), (cell{col, top ? k.fromtop + shift : k.frombottom - shift}));
    EXPECT_EQ(batbytes(u)[BATFACING], 1);
    unittab[u].x = BATX + 1;
  }
}

TEST_F(AmbushDeployment, SpecialistsDrawTheirOrderAndJitter) {
  const struct {
    const char *what;
    bool specialists, animals;
    int64_t draws;  // for three units
  } cases[] = {
      {"an ordinary army", false, false, 1},
      {"animals jitter", false, true, 1 + 3 * 2},
      {"specialists draw keys and jitter", true, false, 1 + 3 + 3 * 2},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    fixtureclass(SPECIALISTCLASS, "Test Ambushers", {{CLASSFX_AMBUSHERS, k.specialists ? 1 : 0}});
    playerclass[1] = SPECIALISTCLASS;
    montab[MIDDLE].spec = k.animals ? SPEC_ANIMAL : 0;
    std::vector<int32_t> units;
    for (int i = 0; i < 3; i++) units.push_back(soldier(1, MIDDLE));
    const randstate before = rndstate();
    setupside_ambush(1, BATX, BATY, 1, -1);
    EXPECT_EQ(drawsbetween(before, rndstate()), k.draws);
    for (int32_t u : units) {
      const cell c = where(u);
      EXPECT_GE(c.col, 4);
      EXPECT_LE(c.col, 12);
      unittab[u].x = BATX + 1;
    }
  }
}
