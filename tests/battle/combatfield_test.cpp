// The unit values that depend on where a unit stands on the battleground:
// local leaders' morale, range lent by walls and towers, and mist.
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/weapon.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t FX_LOCALLEADERSHIP = 9;
constexpr int32_t FX_POSTRANGE = 422;

class CombatField : public batworld {
 protected:
  void TearDown() override {
    infight = 0;
    batready = 0;
    batsiege = 0;
    batworld::TearDown();
  }
};

// The first weapon of at least the range.
int32_t weaponofrange(int32_t range) {
  for (int32_t w = 0; w < MAXWEAPONS; w++)
    if (weapontab[w].range >= range) return w;
  return -1;
}

}  // namespace

TEST_F(CombatField, LocalLeadersNearbyRaiseMorale) {
  const struct {
    const char *what;
    int32_t owner, col, row, lead, fight, siege;
    int32_t gain;
  } cases[] = {
      // Battle distance is squared: two cells and one more sideways at most.
      {"a leader two cells away", 0, 7, 5, 3, 1, 0, 3},
      {"a leader two columns and a row away", 0, 7, 6, 2, 1, 0, 2},
      {"a leader two cells diagonally", 0, 7, 7, 3, 1, 0, 0},
      {"a leader three cells away", 0, 8, 5, 3, 1, 0, 0},
      {"an enemy leader", 1, 6, 5, 3, 1, 0, 0},
      {"no fight", 0, 6, 5, 3, 0, 0, 0},
      {"across the wall", 0, 21, 5, 3, 1, 1, 0},
      {"beside the wall", 0, 17, 5, 3, 1, 1, 3},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    const int32_t u = stand(soldier(0), k.siege ? 19 : 5, 5);
    infight = 0;
    const int32_t base = getmorale(u);
    const int32_t leader = stand(soldier(k.owner), k.col, k.row);
    setextraability(leader, FX_LOCALLEADERSHIP, k.lead);
    batsiege = k.siege;
    infight = static_cast<uint8_t>(k.fight);
    EXPECT_EQ(getmorale(u) - base, k.gain);
  }
}

// Of several friends in reach the best local leader counts, even when it is
// worse than none; one out of reach counts for nothing however good.
TEST_F(CombatField, TheBestLocalLeaderInReachCounts) {
  struct leader {
    int32_t col, row, lead;
  };
  const struct {
    const char *what;
    std::vector<leader> leaders;
    int32_t gain;
  } cases[] = {
      {"a better one out of reach after a nearer one", {{7, 5, 2}, {8, 5, 5}}, 2},
      {"a better one out of reach before a nearer one", {{2, 5, 5}, {6, 6, 1}}, 1},
      {"the better of two in reach", {{7, 5, 2}, {6, 5, 4}}, 4},
      {"a worse one after the best", {{4, 4, 4}, {6, 6, 1}}, 4},
      {"a bad one alone", {{6, 5, -2}}, -2},
      {"a bad one beside a plain friend", {{6, 5, -2}, {4, 5, 0}}, 0},
      {"two bad ones", {{6, 5, -3}, {4, 6, -1}}, -1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    const int32_t u = stand(soldier(0), 5, 5);
    infight = 0;
    const int32_t base = getmorale(u);
    for (const leader &l : k.leaders) setextraability(stand(soldier(0), l.col, l.row), FX_LOCALLEADERSHIP, l.lead);
    infight = 1;
    EXPECT_EQ(getmorale(u) - base, k.gain);
  }
}

TEST_F(CombatField, WallsAndTowersLendRange) {
  const int32_t bow = weaponofrange(5);
  ASSERT_GE(bow, 0);
  const struct {
    const char *what;
    int32_t ready, kind, own, post;
    int32_t gain;
  } cases[] = {
      {"a tower and the archer's own", 1, 2, 1, 2, 3},
      {"a tower", 1, 2, 0, 2, 2},
      {"no battleground", 0, 2, 1, 2, 0},
      {"a melee attack", 1, 1, 1, 2, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    const int32_t u = stand(soldier(0), 5, 5);
    setextraability(piece(WALKPIECE, 5, 5), FX_POSTRANGE, k.post);
    batready = 0;
    const int32_t base = rangebonus(u, k.kind, bow);
    if (k.own) setextraability(u, FX_POSTRANGE, k.own);
    batready = k.ready;
    EXPECT_EQ(rangebonus(u, k.kind, bow) - base, k.gain);
  }
}

TEST_F(CombatField, MistCoversTheWholeFootprint) {
  const struct {
    const char *what;
    int32_t misted;  // cells of the 2 x 2 footprint in mist, in row order
    bool placed;
    int32_t want;
  } cases[] = {
      {"all four", 4, true, 1},
      {"three of four", 3, true, 0},
      {"off the grid", 4, false, 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    const int32_t u = soldier(0, body(2, 2));
    if (k.placed) stand(u, 3, 3);
    int32_t n = 0;
    for (int32_t r = 3; r <= 4; r++)
      for (int32_t c = 3; c <= 4; c++)
        if (n++ < k.misted) batcell(c, r)->flags |= BSQ_MIST;
    EXPECT_EQ(inmist(u), k.want);
  }
  emptyfield(0);
  EXPECT_EQ(inmist(0), 0);
}
