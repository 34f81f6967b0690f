// The unit values that depend on where a unit stands on the battleground:
// local leaders' morale, range lent by walls and towers, and mist.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/weapon.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/monlookup.h"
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

// The local leader search measuring friends in the grid's order, every
// friend that could raise the best so far, the first one that qualifies
// setting it: the reference for the search that measures fewer.
int32_t everyfriendmeasured(int32_t unr) {
  int32_t col = -1, row = -1;
  if (!findbatsquare(unr, col, row)) return 0;
  bool found = false;
  int32_t best = 0;
  for (int32_t r = row - 4; r <= row + 4; r++)
    for (int32_t c = col - 4; c <= col + 4; c++) {
      const batsquare *s = batcell(c, r);
      if (!s || (c == col && r == row) || s->unit < 0 || s->unit > unitlast) continue;
      const int32_t v = s->unit;
      if (unittab[v].owner != unittab[unr].owner) continue;
      const int32_t lead = unitability(v, FX_LOCALLEADERSHIP, FXSUM, nullptr, 0, nullptr);
      if (found && lead <= best) continue;
      const int32_t d = batdist(unr, v);
      if (d < 0 || d > 6 || samewallside(unr, v) < 1) continue;
      best = lead;
      found = true;
    }
  return best;
}

}  // namespace

TEST_F(CombatField, LocalLeadershipIsWhatMeasuringEveryFriendFinds) {
  // Crowded fields of both sides and several footprints, most units leading
  // nobody and a few leading well or badly through their own slot or an
  // item, some of them next to the grid's edges, in and out of a siege and
  // of a run of template lookups.
  const int32_t bodies[] = {body(1, 1), body(1, 1), body(2, 1), body(1, 2), body(2, 2)};
  const int32_t leads[] = {0, 0, 0, 0, 0, 0, 1, 3, -2, 0};
  std::mt19937 gen(4242);
  auto below = [&gen](int32_t n) { return static_cast<int32_t>(gen() % static_cast<uint32_t>(n)); };
  for (int32_t field = 0; field < 48; field++) {
    SCOPED_TRACE("field " + std::to_string(field));
    SetUp();
    const int16_t goodring = static_cast<int16_t>(makeitem(1, {{FX_LOCALLEADERSHIP, 2}}));
    const int16_t badring = static_cast<int16_t>(makeitem(2, {{FX_LOCALLEADERSHIP, -1}}));
    emptyfield(field % 3 == 0 ? 9 : 30);
    batsiege = field % 2;
    const bool run = field % 4 >= 2;
    if (run) beginmonlookup();
    std::vector<int32_t> units;
    const int32_t count = 10 + below(field % 3 == 0 ? 40 : 120);
    for (int32_t k = 0; k < count; k++) {
      const int32_t col = below(batwidth), row = below(BATROWS);
      if (batcell(col, row)->unit >= 0) continue;
      const int32_t u = stand(soldier(below(3) == 0 ? 1 : 0, bodies[below(5)]), col, row);
      const int32_t how = below(20);
      if (how == 0) unittab[u].items[0] = goodring;
      else if (how == 1) unittab[u].items[1] = badring;
      else if (how < 5) setextraability(u, FX_LOCALLEADERSHIP, leads[below(10)]);
      units.push_back(u);
    }
    for (int32_t u : units) {
      infight = 0;
      const int32_t base = getmorale(u);
      infight = 1;
      EXPECT_EQ(getmorale(u), base + everyfriendmeasured(u)) << "unit " << u;
    }
    infight = 0;
    if (run) endmonlookup();
    if (HasFailure()) return;
  }
}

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
