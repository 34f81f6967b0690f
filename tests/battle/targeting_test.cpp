#include "battle/targeting.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/aoe.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "battle/hiteffects.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "magic/spelltab.h"
#include "rndscript.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/movetype.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t WPN = 4981;  // the test weapon's row

class Targeting : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    playertab[0].team = playertab[1].team = 0;
    weapon &w = weapontab[WPN];
    memset(&w, 0, sizeof w);
    snprintf(w.name, sizeof w.name, "Test Spear");
    w.trgrank = 1;
    w.range = 1;
    w.dmgtype = DT_PIERCE;
    w.dmg = 6;
    w.next = -1;
    clearbattlelog();
  }
  void TearDown() override {
    spellusefulhook = nullptr;
    batworld::TearDown();
  }
};

TEST_F(Targeting, UnitSquareDistanceMeasuresFromTheNearestCell) {
  struct distcase {
    int32_t mnr, col, row, tcol, trow, dist, cheb;
  };
  const distcase cases[] = {
      {body(1, 1), 10, 5, 10, 5, 0, 0},  {body(1, 1), 10, 5, 13, 5, 9, 3}, {body(1, 1), 10, 5, 12, 8, 13, 3},
      {body(2, 2), 10, 5, 13, 5, 4, 2},  {body(3, 3), 10, 5, 9, 9, 5, 2},
  };
  for (const distcase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.mnr << " to " << c.tcol << "," << c.trow);
    emptyfield(40);
    const int32_t u = stand(soldier(0, c.mnr), c.col, c.row);
    int32_t cheb = -1;
    EXPECT_EQ(unitsqdist(u, c.tcol, c.trow, cheb), c.dist);
    EXPECT_EQ(cheb, c.cheb);
  }
  int32_t cheb = 0;
  EXPECT_EQ(unitsqdist(soldier(0), 1, 1, cheb), -1);
  EXPECT_EQ(cheb, 9999);
}

TEST_F(Targeting, AreaScoresWeighFriendsAndEnemies) {
  struct scorecase {
    const char *name;
    int32_t code;
    std::vector<std::pair<int32_t, int32_t>> enemies, friends;
    int32_t score;
  };
  const scorecase cases[] = {
      {"everyone", 996, {}, {}, 100},
      {"the enemies", 999, {}, {}, 100},
      {"the friends", 998, {}, {}, -100},
      {"one enemy in the middle", 1, {{20, 10}}, {}, 15},
      {"a blob of 9: the inner cell and the outer ring", 9, {{20, 10}, {21, 11}}, {{19, 10}}, 15 + 15 - 10},
      {"a blob of 25 reaches two cells", 25, {{22, 10}, {21, 10}}, {}, 10 * 3 / 2 + 15},
      {"a blob of 40 reaches three cells", 40, {{23, 10}}, {}, 8 * 3 / 2},
      {"a line counts as 4 at most", 5009, {{21, 10}}, {}, 4 * 5 * 114 / 512 * 3 / 2},
      {"the whole field", 9999, {{1, 1}, {30, 15}}, {{5, 5}}, 15 + 15 - 10 - 10},
  };
  for (const scorecase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    const int32_t u = stand(soldier(0), 0, 19);
    for (const auto &[col, row] : c.enemies) stand(soldier(1), col, row);
    for (const auto &[col, row] : c.friends) stand(soldier(0), col, row);
    EXPECT_EQ(scoreareatarget(u, 20, 10, c.code, DT_MAGIC, 0), c.score);
  }
  // Only enemies: friends on the field weigh nothing.
  emptyfield(40);
  const int32_t u = stand(soldier(0), 0, 19);
  stand(soldier(0), 4, 4);
  stand(soldier(1), 8, 8);
  EXPECT_EQ(scoreareatarget(u, 0, 0, 9999, DT_MAGIC, wspecbit("onlyenemy")), 15);
}

// While the field stands still a whole-field score asked again is the one
// kept; every ask answers as an ask outside the scope does, however many
// are kept, and once the scope is gone a changed field scores anew.
TEST_F(Targeting, WholeFieldScoresAreKeptOnlyWhileTheFieldStandsStill) {
  emptyfield(40);
  const int32_t u = stand(soldier(0), 0, 19);
  const int32_t v = stand(soldier(1), 1, 1);
  stand(soldier(1), 30, 15);
  stand(soldier(0), 5, 5);
  struct ask {
    int32_t unr, code, dmgtype;
    uint64_t wspec;
  };
  std::vector<ask> asks;
  for (const int32_t who : {u, v})
    for (const int32_t code : {AOEFIELDLIVING, AOEFIELDSOME, AOEFIELDFRIENDS, AOEFIELDALL})
      for (const uint64_t wspec : {uint64_t{0}, wspecbit("onlyenemy")}) asks.push_back({who, code, DT_MAGIC, wspec});
  asks.push_back({u, AOEFIELDALL, DT_FIRE, 0});
  std::vector<int32_t> plain;
  for (const ask &a : asks) plain.push_back(scoreareatarget(a.unr, 20, 10, a.code, a.dmgtype, a.wspec));
  {
    const stillfield still;
    for (int32_t pass = 0; pass < 2; pass++)
      for (size_t i = 0; i < asks.size(); i++) {
        SCOPED_TRACE(testing::Message() << "pass " << pass << ", ask " << i);
        const ask &a = asks[i];
        EXPECT_EQ(scoreareatarget(a.unr, 3 * static_cast<int32_t>(i), 4, a.code, a.dmgtype, a.wspec), plain[i]);
      }
  }
  const int32_t before = scoreareatarget(u, 20, 10, AOEFIELDALL, DT_MAGIC, 0);
  stand(soldier(1), 20, 10);
  EXPECT_EQ(scoreareatarget(u, 20, 10, AOEFIELDALL, DT_MAGIC, 0), before + 15);
  const stillfield still;
  EXPECT_EQ(scoreareatarget(u, 20, 10, AOEFIELDALL, DT_MAGIC, 0), before + 15);
}

TEST_F(Targeting, RandomTargetScoresAndTies) {
  // Range 1 among friends only: nobody.
  const int32_t u = stand(soldier(0), 10, 5);
  stand(soldier(0), 11, 5);
  stand(soldier(0), 9, 5);
  EXPECT_EQ(randomtarget(u, 1, 1, 0, 0), -1);
  int32_t col = 0, row = 0;
  EXPECT_EQ(gettargetsq(u, -1, WPN, 1, 0, col, row), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
  // Rank 8 prefers a back-row enemy by 400 before its draw of 0..199.
  emptyfield(40);
  const int32_t a = stand(soldier(0), 10, 5);
  const int32_t front = stand(soldier(1), 12, 5);
  const int32_t back = stand(soldier(1), 12, 6);
  montab[body(1, 1)].rank = 1;
  unittab[back].mnr = static_cast<int16_t>(body(1, 2));
  montab[body(1, 2)].rank = -1;
  batcell(12, 6)->unit = -1;
  stand(back, 14, 5);
  scriptdraws({{200, 199, 199}, {200, 0, 0}});
  EXPECT_EQ(randomtarget(a, 8, 5, 0, 0), back);
  // Equal scores keep the earlier candidate of the scan.
  montab[body(1, 2)].rank = 1;
  batcell(14, 5)->unit = -1;
  stand(back, 12, 4);
  scriptdraws({{20, 7, 7}, {20, 7, 7}});
  EXPECT_EQ(randomtarget(a, 1, 5, 0, 0), back);  // row 4 is scanned before row 5
  scriptdraws({{20, 6, 6}, {20, 7, 7}});
  EXPECT_EQ(randomtarget(a, 1, 5, 0, 0), front);
  montab[body(1, 1)].rank = 0;
  montab[body(1, 2)].rank = 0;
}

TEST_F(Targeting, TheSearchWindowLiesAroundTheUnitsOwnSquare) {
  // A body three cells across at (10, 5) seeks with range 1 through columns
  // 7 to 13: the whole of an adjacent enemy on its left is in the window,
  // one on its right only by its first column; each cell met is one draw.
  const struct {
    int32_t col, draws;
  } cases[] = {{7, 9}, {13, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.col);
    emptyfield(40);
    const int32_t u = stand(soldier(0, body(3, 3)), 10, 5);
    const int32_t e = stand(soldier(1, body(3, 3)), c.col, 5);
    seedrnd(7);
    const randstate s = rndstate();
    EXPECT_EQ(randomtarget(u, 1, 1, 0, 0), e);
    EXPECT_EQ(drawssince(s), c.draws);
  }
}

// The search as a walk over every cell of the window, asking each cell who
// covers it, whether that unit is a friend and how far it stands, each time
// anew: the candidates, in the order of the walk, of plain blows and of
// areas scored cell by cell.
// The score of a candidate v at (c, r), a the larger axis gap to it.
int32_t walkscore(int32_t unr, int32_t rank, int32_t aoe, int32_t v, int32_t c, int32_t r, int32_t a) {
  int32_t score = 1000 - 3 * a;
  if (aoe >= 2) {
    int32_t s = scoreareatarget(unr, c, r, aoe, DT_MAGIC, 0);
    if (rank < 0) s = -s;
    score = s >= 1 ? 1000 + s - 3 * a : -4000 - 3 * a;
  }
  if (rank == TARGETRANK_BACKFIRST) score += getrank(v) == -1 ? 400 : getrank(v) == 0 ? 200 : 0;
  return score;
}

std::vector<std::pair<int32_t, int32_t>> walkcandidates(int32_t unr, int32_t rank, int32_t range, int32_t aoe = 0) {
  std::vector<std::pair<int32_t, int32_t>> found;
  int32_t uc, ur;
  if (!findbatsquare(unr, uc, ur)) return found;
  const int32_t c0 = std::max(0, uc - range - 2), c1 = std::min(batwidth - 1, uc + range + 2);
  const int32_t r0 = std::max(0, ur - range - 2), r1 = std::min(BATROWS - 1, ur + range + 2);
  for (int32_t r = r0; r <= r1; r++)
    for (int32_t c = c0; c <= c1; c++) {
      const int32_t v = getbatunit(c, r);
      if (v < 0) continue;
      const bool friends = aoefriends(unittab[unr].owner, unittab[v].owner);
      if (rank >= 0 ? friends : !friends) continue;
      int32_t a = 0;
      const int32_t d = batdist(unr, v, &a);
      if (d < 0 || d > range + range * range) continue;
      found.push_back({v, walkscore(unr, rank, aoe, v, c, r, a)});
    }
  return found;
}

// The candidate one draw each from the seed picks, and the generator after
// the draws.
struct drawnpick {
  int32_t unr;
  randstate after;
};
drawnpick pickbydraws(const std::vector<std::pair<int32_t, int32_t>> &candidates, int32_t rank, uint32_t seed) {
  const bool wide = rank == TARGETRANK_BACKFIRST || rank == TARGETRANK_ANY || rank == -TARGETRANK_ANY;
  seedrnd(seed);
  int32_t want = -1, best = 0;
  for (const auto &[v, score] : candidates) {
    const int32_t drawn = score + rnd(wide ? 200 : 20);
    if (drawn > best) {
      best = drawn;
      want = v;
    }
  }
  return {want, rndstate()};
}

// The generator stands where the reference's draws left it.
void expectgeneratorat(const randstate &after) {
  const randstate got = rndstate();
  EXPECT_EQ(got.pos, after.pos);
  EXPECT_EQ(got.rot, after.rot);
  EXPECT_EQ(got.xr, after.xr);
}

// The search, with the cover worked out and then kept by the index, picks
// the candidate that one draw each over the reference candidates picks
// (first highest total wins, none unless a total passes 0), from the same
// seed, and leaves the generator where that draw leaves it.
struct targetsearch {
  int32_t unr, rank, range, aoe, objmode;
};
void expectpickedasdrawn(const std::vector<std::pair<int32_t, int32_t>> &candidates, const targetsearch &q,
                         uint32_t seed) {
  const auto [want, after] = pickbydraws(candidates, q.rank, seed);
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "cover kept by the index" : "cover worked out");
    if (indexed) indexbatunits();
    ASSERT_EQ(batcoverlive, indexed);
    seedrnd(seed);
    EXPECT_EQ(randomtarget(q.unr, q.rank, q.range, q.aoe, q.objmode), want);
    expectgeneratorat(after);
    dropbatunits();
  }
}

// On a crowded field of bodies of every size the search picks whom the walk
// over every cell picks, with the same draws, for every rank, reach and kind
// of area, whether the sides are single players or allied teams, on a field
// of one word of columns and on one of several, with the cover worked out
// and with the cover the running index keeps; and again after some units
// change sides where they stand, as charmed units do, and once more after
// the teams are formed anew; then with the index running on through rounds
// in which units switch sides, transform, fall, burrow and join.
TEST_F(Targeting, RandomTargetPicksAsAWalkOverEveryCell) {
  struct sides {
    const char *name;
    int32_t players;
    int32_t teams[4];
  };
  const sides setups[] = {
      {"two players without teams", 2, {0, 0}},
      {"four players, two allied and two alone", 4, {0, 3, 0, 3}},
      {"three players in one team", 3, {5, 5, 5}},
  };
  const struct {
    int32_t rank, range, aoe;
  } searches[] = {{1, 1, 0},
                  {1, 4, 0},
                  {1, 30, 0},
                  {2, 6, 0},
                  {-1, 5, 0},
                  {TARGETRANK_BACKFIRST, 6, 0},
                  {TARGETRANK_BACKFIRST, 8, 9},
                  {TARGETRANK_ANY, 12, 0},
                  {-TARGETRANK_ANY, 8, 0},
                  {1, 5, 9},
                  {TARGETRANK_ANY, 10, 25},
                  {-TARGETRANK_ANY, 6, 40},
                  {TARGETRANK_ANY, 0, 25},
                  {TARGETRANK_ANY, 2, 40},
                  {TARGETRANK_ANY, 1, AOERING},
                  {1, 7, AOEBEAM + 6},
                  {-1, 3, AOEBEAM + 30},
                  {1, 4, AOEBEAM + 1},
                  {1, 6, AOELINE + 3},
                  {TARGETRANK_ANY, 7, AOEBOUNCE + 203},
                  {TARGETRANK_ANY, 9, AOEPICKENEMIES},
                  {-TARGETRANK_ANY, 9, AOEPICKFRIENDS},
                  {TARGETRANK_ANY, 9, AOEFIELDALL}};
  for (const int32_t width : {40, 150}) {
    for (const sides &setup : setups) {
      SCOPED_TRACE(testing::Message() << setup.name << ", width " << width);
      emptyfield(width);
      for (int32_t p = 0; p < setup.players; p++) playertab[p].team = setup.teams[p];
      montab[body(1, 2)].rank = -1;
      montab[body(2, 1)].rank = 1;
      std::vector<int32_t> units;
      seedrnd(77);
      for (int32_t tries = 0; tries < 10 * width; tries++) {
        const int32_t w = 1 + rnd(3), h = 1 + rnd(3);
        const int32_t col = rnd(width - w + 1), row = rnd(BATROWS - h + 1);
        bool free = true;
        for (int32_t r = row; r < row + h; r++)
          for (int32_t c = col; c < col + w; c++) free = free && getbatunit(c, r) < 0;
        if (free) units.push_back(stand(soldier(rnd(setup.players), body(w, h)), col, row));
      }
      ASSERT_GT(units.size(), 60u);
      for (const int32_t phase : {0, 1, 2}) {
        const bool charmed = phase > 0;
        SCOPED_TRACE(phase == 2   ? "units changed sides, then the teams were formed anew"
                     : charmed ? "some units changed sides"
                               : "every unit on its own side");
        if (phase == 1)
          for (size_t i = 0; i < units.size(); i += 3)
            unittab[units[i]].owner = static_cast<int16_t>((unittab[units[i]].owner + 1) % setup.players);
        if (phase == 2)
          for (int32_t p = 0; p < setup.players; p++) playertab[p].team = p % 2 == 0 ? 7 : 0;
        for (const auto &q : searches)
          for (size_t i = static_cast<size_t>(phase); i < units.size(); i += 5) {
            const int32_t u = units[i];
            SCOPED_TRACE(testing::Message() << "rank " << q.rank << " range " << q.range << " area " << q.aoe
                                            << " unit " << u);
            expectpickedasdrawn(walkcandidates(u, q.rank, q.range, q.aoe), {u, q.rank, q.range, q.aoe, 0},
                                static_cast<uint32_t>(1000 + i));
          }
      }
      // The index runs on through the rounds while units change sides where
      // they stand, are transformed for a master's side into bodies that may
      // overlap others, become ruins of the battlefield's owner, die, leave,
      // step aside, burrow and come up again, and newcomers join; teams are
      // formed anew untold. Every search still picks whom the walk picks.
      std::mt19937 gen(static_cast<uint32_t>(width + setup.players));
      const int32_t strangers[] = {PL_TERRAIN, -1};
      const auto anyowner = [&] {
        const uint32_t k = gen() % static_cast<uint32_t>(setup.players + 2);
        return k < static_cast<uint32_t>(setup.players) ? static_cast<int32_t>(k) : strangers[k - setup.players];
      };
      const auto anybody = [&] {
        const int32_t w = 1 + static_cast<int32_t>(gen() % 3);
        return body(w, 1 + static_cast<int32_t>(gen() % 3));
      };
      const auto somewhere = [&](int32_t u) {
        for (int32_t tries = 0; tries < 20; tries++) {
          const int32_t c = static_cast<int32_t>(gen() % static_cast<uint32_t>(width));
          const int32_t r = static_cast<int32_t>(gen() % BATROWS);
          if (unitfitsat(u, c, r)) {
            setbatunit(batcell(c, r), u);
            return true;
          }
        }
        return false;
      };
      int32_t changes = 0;
      indexbatunits();
      for (int32_t round = 0; round < 4; round++) {
        SCOPED_TRACE(testing::Message() << "the index running, round " << round);
        ASSERT_TRUE(batownersfiled());
        ASSERT_TRUE(batunitsagree());
        for (const auto &q : searches)
          for (size_t i = static_cast<size_t>(round); i < units.size(); i += 7) {
            const int32_t u = units[i];
            SCOPED_TRACE(testing::Message() << "rank " << q.rank << " range " << q.range << " area " << q.aoe
                                            << " unit " << u);
            const uint32_t seed = static_cast<uint32_t>(2000 + i);
            const auto [want, after] = pickbydraws(walkcandidates(u, q.rank, q.range, q.aoe), q.rank, seed);
            seedrnd(seed);
            ASSERT_EQ(randomtarget(u, q.rank, q.range, q.aoe, 0), want);
            expectgeneratorat(after);
          }
        const size_t before = units.size();
        for (size_t i = 0; i < before; i++) {
          const int32_t u = units[i];
          int32_t c, r;
          const bool on = findbatunit(u, c, r) != 0;
          const uint32_t roll = gen() % 12;
          changes += on && roll < 8 ? 1 : 0;
          if (on && roll == 0) {
            changeside(u, units[gen() % before], -1, 0);
          } else if (on && roll == 1) {
            unittab[u].owner = static_cast<int16_t>(anyowner());
            batownerchanged(u);
          } else if (on && roll == 2) {
            transformunit(u, anybody(), units[gen() % before]);
          } else if (on && roll == 3) {
            setunitmnr(u, body(1, 1));
            unittab[u].owner = PL_TERRAIN;
            batownerchanged(u);
          } else if (on && roll == 4) {
            unittab[u].hp = 0;
            removefrombattlefield(u);
          } else if (on && roll == 5) {
            removefrombattlefield(u);
            somewhere(u);
          } else if (on && roll == 6) {
            setbatunit(batcell(c, r), -1);
            unittab[u].x = BURROWED2;
          } else if (on && roll == 7 && unitfitsat(u, c - 1, r)) {
            setbatunit(batcell(c, r), -1);
            setbatunit(batcell(c - 1, r), u);
          } else if (!on && unittab[u].x == BURROWED2 && roll < 6) {
            unittab[u].x = BATX;
            if (!somewhere(u)) unittab[u].x = BURROWED2;
          }
        }
        for (int32_t k = 0; k < width / 10; k++) {
          const int32_t u = soldier(0, anybody());
          unittab[u].owner = static_cast<int16_t>(anyowner());
          if (somewhere(u)) units.push_back(u);
        }
        if (round == 1)
          for (int32_t p = 0; p < setup.players; p++) playertab[p].team = p % 3 == 0 ? 4 : 0;
      }
      dropbatunits();
      EXPECT_GT(changes, 40);
      montab[body(1, 2)].rank = 0;
      montab[body(2, 1)].rank = 0;
      for (int32_t p = 0; p < setup.players; p++) playertab[p].team = 0;
    }
  }
}

// The search for pieces as a walk over every cell of the window: the
// pieces of the cells no unit covers that the searcher's side may aim at,
// a big piece only while no unit covers its far corner, areas scored by the
// units around the cell.
std::vector<std::pair<int32_t, int32_t>> walkpieces(int32_t unr, int32_t rank, int32_t range, int32_t aoe = 0) {
  std::vector<std::pair<int32_t, int32_t>> found;
  int32_t uc, ur;
  if (!findbatsquare(unr, uc, ur)) return found;
  const int32_t c0 = std::max(0, uc - range - 2), c1 = std::min(batwidth - 1, uc + range + 2);
  const int32_t r0 = std::max(0, ur - range - 2), r1 = std::min(BATROWS - 1, ur + range + 2);
  const int32_t owner = unittab[unr].owner;
  for (int32_t r = r0; r <= r1; r++)
    for (int32_t c = c0; c <= c1; c++) {
      if (getbatunit(c, r) >= 0) continue;
      const int32_t v = getbatterr(c, r, 0);
      if (v < 0) continue;
      const uint64_t f = unittab[v].flags2;
      if ((f & BONUS_ATTACKERSPIECE) && aoefriends(owner, batatt)) continue;
      if ((f & BONUS_DEFENDERSPIECE) && aoefriends(owner, batdef)) continue;
      int32_t pc, pr;
      if ((unitwidth(v) > 1 || unitheight(v) > 1) && findbatsquare(v, pc, pr) &&
          getbatunit(pc + unitwidth(v) - 1, pr + unitheight(v) - 1) >= 0)
        continue;
      const bool friends = aoefriends(owner, unittab[v].owner);
      if (rank >= 0 ? friends : !friends) continue;
      int32_t a = 0;
      const int32_t d = batdist(unr, v, &a);
      if (d < 0 || d > range + range * range) continue;
      found.push_back({v, walkscore(unr, rank, aoe, v, c, r, a)});
    }
  return found;
}

// Aiming at pieces among units on fields one word and several words of
// columns wide, the search picks whom the walk picks, with the same draws,
// with the cover worked out and kept by the index, for plain blows and for
// areas, which the units around a piece's cell score.
TEST_F(Targeting, PieceSearchesPickAsAWalkOverEveryCell) {
  for (const int32_t width : {40, 150}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    emptyfield(width);
    seedrnd(91);
    std::vector<int32_t> units;
    for (int32_t c = 0; c + 2 < width; c += 4 + rnd(3)) {
      const int32_t kind = rnd(4);
      const int32_t mnr = kind == 0 ? WALLPIECE : kind == 1 ? WALKPIECE : kind == 2 ? BIGPIECE : HUGEPIECE;
      const int32_t p = piece(mnr, c, rnd(BATROWS - 3));
      if (rnd(4) == 0) unittab[p].flags2 |= rnd(2) ? BONUS_ATTACKERSPIECE : BONUS_DEFENDERSPIECE;
    }
    for (int32_t tries = 0; tries < 4 * width; tries++) {
      const int32_t col = rnd(width), row = rnd(BATROWS);
      if (getbatunit(col, row) < 0) units.push_back(stand(soldier(rnd(2)), col, row));
    }
    ASSERT_GT(units.size(), 20u);
    for (const int32_t rank : {1, TARGETRANK_BACKFIRST, TARGETRANK_ANY, -TARGETRANK_ANY})
      for (const int32_t aoe : {0, 9, 40, AOEBEAM + 6, AOEPICKENEMIES, AOEFIELDALL})
        for (const int32_t range : {3, 12, 40}) {
          if (aoe != 0 && range != 12) continue;
          for (size_t i = 0; i < units.size(); i += 3) {
            const int32_t u = units[i];
            SCOPED_TRACE(testing::Message() << "rank " << rank << " range " << range << " area " << aoe << " unit "
                                            << u);
            expectpickedasdrawn(walkpieces(u, rank, range, aoe), {u, rank, range, aoe, 1},
                                static_cast<uint32_t>(500 + i));
          }
        }
  }
}

// Bodies whose footprints overlap share their cells as the cover deals them
// out, and a unit standing on two cells covers the cells of both: the search
// meets each unit on exactly the cells the cover gives it, as the walk does,
// for plain blows and areas, near the edges of the search and of the field.
TEST_F(Targeting, OverlappingAndDoubledBodiesAreMetOnTheCellsTheyCover) {
  struct placed {
    int32_t player, w, h, col, row;
  };
  struct layout {
    const char *name;
    std::vector<placed> bodies;
    int32_t twice;  // the body (index) standing a second time at (col, row) + 4 columns, -1 none
  };
  const layout layouts[] = {
      {"a small body inside a big one's footprint",
       {{0, 1, 1, 10, 9}, {1, 3, 3, 12, 8}, {1, 1, 1, 13, 9}, {0, 2, 2, 14, 9}, {1, 1, 1, 16, 10}},
       -1},
      {"footprints overlapping along a row",
       {{0, 1, 1, 10, 9}, {1, 3, 2, 11, 9}, {0, 2, 3, 12, 8}, {1, 3, 3, 13, 9}, {1, 2, 1, 14, 10}},
       -1},
      {"bodies at the field's corner",
       {{0, 1, 1, 2, 2}, {1, 3, 3, 0, 0}, {1, 2, 2, 1, 1}, {0, 3, 3, 0, 3}, {1, 1, 2, 4, 0}},
       -1},
      {"bodies reaching into the search from above and left",
       {{0, 1, 1, 10, 9}, {1, 3, 3, 3, 2}, {1, 3, 3, 4, 12}, {1, 2, 2, 15, 3}, {1, 3, 3, 15, 15}},
       -1},
      {"a body standing twice", {{0, 1, 1, 10, 9}, {1, 2, 2, 11, 9}, {1, 1, 1, 12, 12}}, 1},
  };
  const struct {
    int32_t rank, range, aoe;
  } searches[] = {{1, 1, 0},         {1, 3, 0},         {1, 5, 0},          {TARGETRANK_BACKFIRST, 4, 0},
                  {-1, 4, 0},        {1, 4, 9},         {TARGETRANK_ANY, 6, 40}, {1, 4, AOEBEAM + 6},
                  {-TARGETRANK_ANY, 5, 25}, {TARGETRANK_ANY, WHOLEFIELDRANGE, AOEFIELDALL}};
  for (const layout &l : layouts) {
    SCOPED_TRACE(l.name);
    emptyfield(40);
    std::vector<int32_t> units;
    for (const placed &b : l.bodies) units.push_back(stand(soldier(b.player, body(b.w, b.h)), b.col, b.row));
    if (l.twice >= 0) {
      const placed &b = l.bodies[static_cast<size_t>(l.twice)];
      stand(units[static_cast<size_t>(l.twice)], b.col + 4, b.row);
    }
    for (const auto &q : searches)
      for (size_t i = 0; i < units.size(); i++) {
        const int32_t u = units[i];
        SCOPED_TRACE(testing::Message() << "rank " << q.rank << " range " << q.range << " area " << q.aoe << " unit "
                                        << i);
        const auto cand = walkcandidates(u, q.rank, q.range, q.aoe);
        const auto [want, after] = pickbydraws(cand, q.rank, static_cast<uint32_t>(300 + i));
        for (const bool indexed : {false, true}) {
          SCOPED_TRACE(indexed ? "the index asked to start" : "no index");
          if (indexed) indexbatunits();
          seedrnd(static_cast<uint32_t>(300 + i));
          EXPECT_EQ(randomtarget(u, q.rank, q.range, q.aoe, 0), want);
          expectgeneratorat(after);
          dropbatunits();
        }
      }
  }
}

// Two units of the side sought stand side by side, and the other side's
// units line the outermost ring of the far one's area, where the near
// one's area does not reach: they sink the far one's score below 0 while
// the near one's stays above, so only an area scored over its whole ring
// leaves the far one out. The line lies past the sought units in each
// direction, near the field's edges too, for areas of every ring, seeking
// enemies and friends, the picks and draws as the walk's.
TEST_F(Targeting, AreasAtTheEdgeOfTheSoughtUnitsCountTheirWholeRing) {
  const struct {
    const char *name;
    int32_t col, row;  // the near sought unit
    int32_t dc, dr;    // the step to the far one and on to the line
  } layouts[] = {
      {"the line right of them", 20, 9, 1, 0},
      {"the line left of them", 20, 9, -1, 0},
      {"the line below them", 20, 8, 0, 1},
      {"the line above them", 20, 10, 0, -1},
      {"the widest line on the bottom row", 26, 15, 0, 1},
      {"the widest line on the top row", 26, 4, 0, -1},
  };
  const struct {
    int32_t aoe, ring;
  } areas[] = {{9, 1}, {25, 2}, {40, 3}};
  for (const auto &l : layouts)
    for (const auto &a : areas)
      for (const int32_t rank : {1, -1}) {
        SCOPED_TRACE(testing::Message() << l.name << ", area " << a.aoe << ", rank " << rank);
        emptyfield(40);
        const int32_t sought = rank < 0 ? 0 : 1, other = 1 - sought;
        const int32_t searcher = stand(soldier(0), 4, 10);
        // Seeking friends, the searcher is one of them; an enemy beside it
        // sinks its own score.
        if (rank < 0) stand(soldier(other), 5, 10);
        const int32_t nearunit = stand(soldier(sought), l.col, l.row);
        stand(soldier(sought), l.col + l.dc, l.row + l.dr);
        // The line crosses the step, as long as the ring is wide.
        const int32_t lc = l.col + l.dc * (1 + a.ring), lr = l.row + l.dr * (1 + a.ring);
        for (int32_t k = -a.ring; k <= a.ring; k++) stand(soldier(other), lc + k * l.dr, lr + k * l.dc);
        const auto cand = walkcandidates(searcher, rank, 30, a.aoe);
        ASSERT_EQ(cand.size(), rank < 0 ? 3u : 2u);
        for (const auto &[v, score] : cand) EXPECT_EQ(score > 0, v == nearunit) << "unit " << v << " score " << score;
        for (uint32_t seed = 1; seed <= 12; seed++) {
          SCOPED_TRACE(testing::Message() << "seed " << seed);
          expectpickedasdrawn(cand, {searcher, rank, 30, a.aoe, 0}, seed);
        }
      }
}

// A unit without template covering a cell of the search stops the game,
// friend or enemy, in reach or not, when the walk comes to its cell; an area
// scored before that whose ring reaches it stops the game as it scores.
TEST_F(Targeting, ATemplatelessUnitStopsTheSearchWhereTheWalkMeetsIt) {
  struct brokencase {
    const char *name;
    int32_t player, col, row;
    int32_t enemycol, enemyrow;  // an enemy in reach, -1 none
    int32_t aoe;
    const char *death;  // nullptr: the search ends
  };
  // The searcher stands on (10, 9) and searches 3 cells far: columns 5 to 15,
  // rows 4 to 14.
  const brokencase cases[] = {
      {"a friend beside the searcher", 0, 11, 9, -1, -1, 0, "rt: bad m"},
      {"an enemy out of reach at the far corner", 1, 15, 14, -1, -1, 0, "rt: bad m"},
      {"a unit outside the search", 1, 17, 9, 12, 9, 0, nullptr},
      {"a unit outside the search, in an area's ring", 1, 16, 9, 13, 9, 40, "itdt: bad m"},
      {"a unit in the row after an area's centre, in its ring", 1, 12, 9, 12, 8, 9, "itdt: bad m"},
  };
  for (const brokencase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    const int32_t u = stand(soldier(0), 10, 9);
    if (c.enemycol >= 0) stand(soldier(1), c.enemycol, c.enemyrow);
    const int32_t b = stand(soldier(c.player), c.col, c.row);
    unittab[b].mnr = -1;
    if (c.death) EXPECT_DEATH(randomtarget(u, 1, 3, c.aoe, 0), c.death);
    else EXPECT_EQ(randomtarget(u, 1, 3, c.aoe, 0), getbatunit(c.enemycol, c.enemyrow));
    unittab[b].mnr = static_cast<int16_t>(body(1, 1));
  }
}

// Ranks of enemies and friends standing in blocks give many candidates of
// equal and nearly equal scores, and areas over friends scores below 0: the
// search picks whom the draw over every candidate picks (first highest
// total wins, none unless a total passes 0) and leaves the generator where
// that draw leaves it. With the debug lines on, every candidate's total is
// written as well. The same holds for searches repeated while the field
// stands still, the debug lines turned on and off between them.
TEST_F(Targeting, RandomTargetDrawsAsADrawOverEveryCandidate) {
  emptyfield(40);
  montab[body(1, 2)].rank = -1;
  montab[body(2, 1)].rank = 0;
  for (int32_t r = 1; r < BATROWS - 1; r++) {
    stand(soldier(1), 16, r);
    stand(soldier(1), 18, r);
    stand(soldier(0), 12, r);
  }
  stand(soldier(1, body(1, 2)), 20, 4);
  stand(soldier(1, body(2, 1)), 20, 12);
  stand(soldier(0, body(2, 1)), 8, 6);
  const int32_t searchers[] = {stand(soldier(0), 10, 9), stand(soldier(0), 14, 0), stand(soldier(1), 22, 15)};
  const struct {
    int32_t rank, range, aoe;
  } searches[] = {{1, 1, 0},   {1, 9, 0},  {TARGETRANK_BACKFIRST, 12, 0}, {TARGETRANK_ANY, 20, 0},
                  {-TARGETRANK_ANY, 20, 0}, {1, 8, 9},  {-TARGETRANK_ANY, 6, 25},  {1, 12, 40}};
  for (const bool still : {false, true}) {
    for (const int32_t u : searchers)
      for (const auto &q : searches) {
        SCOPED_TRACE(still ? "the field standing still" : "a moving field");
        std::optional<stillfield> scope;
        if (still) scope.emplace();
        const std::vector<std::pair<int32_t, int32_t>> cand = walkcandidates(u, q.rank, q.range, q.aoe);
        // Many seeds, so that the first highest total falls to a candidate
        // short of the top score now and then.
        for (uint32_t seed = 1; seed <= 200; seed++) {
          SCOPED_TRACE(testing::Message() << "unit " << u << " rank " << q.rank << " range " << q.range << " area "
                                          << q.aoe << " seed " << seed);
          const auto [want, after] = pickbydraws(cand, q.rank, seed);
          for (const int32_t level : {0, 2}) {
            if (level >= 2 && seed > 8) continue;
            seedrnd(seed);
            debuglevel = level;
            testing::internal::CaptureStdout();
            const int32_t got = randomtarget(u, q.rank, q.range, q.aoe, 0);
            const std::string log = testing::internal::GetCapturedStdout();
            debuglevel = 0;
            EXPECT_EQ(got, want) << "debug level " << level;
            const randstate state = rndstate();
            EXPECT_EQ(state.pos, after.pos);
            EXPECT_EQ(state.rot, after.rot);
            EXPECT_EQ(state.xr, after.xr);
            const size_t lines = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
            EXPECT_EQ(lines, level >= 2 ? cand.size() + 1 : 0) << "debug level " << level;
          }
        }
      }
  }
  montab[body(1, 2)].rank = 0;
  montab[body(2, 1)].rank = 0;
}

// The draws a search passes over unmade may run past the end of the
// generator's table, and past the last turn of its rotation: from every
// place near those ends the search picks whom the draw over every candidate
// picks and leaves the generator where that draw leaves it.
TEST_F(Targeting, RandomTargetPassesOverDrawsAcrossTheTurnsOfTheGenerator) {
  emptyfield(60);
  for (int32_t r = 0; r < BATROWS; r++)
    for (int32_t c = 14; c < 40; c += 2) stand(soldier(c % 4 == 0 ? 1 : 0), c, r);
  const int32_t u = stand(soldier(0), 10, 9);
  const struct {
    int32_t rank, range;
  } searches[] = {{1, 6}, {1, 30}, {TARGETRANK_ANY, 30}, {-TARGETRANK_ANY, 12}};
  for (const auto &q : searches) {
    const std::vector<std::pair<int32_t, int32_t>> cand = walkcandidates(u, q.rank, q.range);
    ASSERT_FALSE(cand.empty());
    for (const int32_t rot : {0, RANDROTATIONS - 1})
      for (int32_t pos = RANDTABSIZE - 260; pos < RANDTABSIZE; pos += 7) {
        SCOPED_TRACE(testing::Message() << "rank " << q.rank << " range " << q.range << " from " << pos << "/" << rot);
        const randstate start{pos, rot, 12345u};
        setrndstate(start);
        int32_t want = -1, best = 0;
        for (const auto &[v, score] : cand) {
          const int32_t drawn = score + rnd(q.rank == TARGETRANK_ANY || q.rank == -TARGETRANK_ANY ? 200 : 20);
          if (drawn > best) {
            best = drawn;
            want = v;
          }
        }
        const randstate after = rndstate();
        setrndstate(start);
        EXPECT_EQ(randomtarget(u, q.rank, q.range, 0, 0), want);
        expectgeneratorat(after);
      }
  }
}

// A candidate whose score falls short of the top by exactly the largest
// draw can still tie the top candidate's total and, coming first, be chosen.
TEST_F(Targeting, RandomTargetKeepsACandidateThatCanOnlyTieTheTop) {
  emptyfield(40);
  const int32_t u = stand(soldier(0), 10, 10);
  const int32_t a = stand(soldier(1), 13, 10);  // three cells off, a friend of u's beside it
  stand(soldier(0), 14, 11);
  const int32_t b = stand(soldier(1), 15, 15);  // five cells off, an enemy beside it out of reach
  stand(soldier(1), 16, 15);
  const std::vector<std::pair<int32_t, int32_t>> cand = walkcandidates(u, 1, 7, 9);
  ASSERT_EQ(cand, (std::vector<std::pair<int32_t, int32_t>>{{a, 1000 + 5 - 9}, {b, 1000 + 30 - 15}}));
  int32_t tied = 0;
  for (const bool still : {false, true}) {
    std::optional<stillfield> scope;
    if (still) scope.emplace();
    for (uint32_t seed = 1; seed <= 4000; seed++) {
      SCOPED_TRACE(testing::Message() << (still ? "still, " : "") << "seed " << seed);
      const auto [want, after] = pickbydraws(cand, 1, seed);
      if (want == a) tied++;
      seedrnd(seed);
      EXPECT_EQ(randomtarget(u, 1, 7, 9, 0), want);
      expectgeneratorat(after);
    }
  }
  EXPECT_GT(tied, 0);
}

// Aims repeated while the field stands still keep what the aiming unit
// brings to them; they land where fresh aims land, with the same draws,
// whether the aimer changes between them or aims again and again, blind or
// seeing, with a spell range or a shot's.
TEST_F(Targeting, AimsWhileTheFieldStandsStillLandAsFreshAims) {
  emptyfield(40);
  const int32_t archer = stand(soldier(0), 10, 8);
  const int32_t blind = stand(soldier(0), 12, 12);
  const int32_t caster = stand(soldier(1), 30, 9);
  unittab[blind].flags |= UST_BLIND;
  for (int32_t i = 0; i < 6; i++) {
    stand(soldier(1), 18 + i, 4 + 2 * i);
    stand(soldier(0), 24 + i, 3 + 2 * i);
  }
  weapontab[WPN].range = 9;
  weapontab[WPN].trgrank = 1;
  struct aimcall {
    int32_t unr, kind;
  };
  const std::vector<std::vector<aimcall>> sequences = {
      {{archer, 2}, {archer, 2}, {archer, 2}},
      {{blind, 2}, {blind, 2}, {archer, 2}, {blind, 2}},
      {{caster, 3}, {caster, 2}, {caster, 3}, {archer, 3}, {caster, 3}},
  };
  struct landing {
    int32_t useful, col, row;
  };
  for (size_t k = 0; k < sequences.size(); k++)
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(testing::Message() << "sequence " << k << " seed " << seed);
      std::vector<landing> fresh, still;
      seedrnd(seed);
      for (const aimcall &a : sequences[k]) {
        landing l{};
        l.useful = gettargetsq(a.unr, -1, WPN, a.kind, 0, l.col, l.row);
        fresh.push_back(l);
      }
      const randstate freshstate = rndstate();
      seedrnd(seed);
      {
        const stillfield kept;
        for (const aimcall &a : sequences[k]) {
          landing l{};
          l.useful = gettargetsq(a.unr, -1, WPN, a.kind, 0, l.col, l.row);
          still.push_back(l);
        }
      }
      const randstate stillstate = rndstate();
      for (size_t i = 0; i < fresh.size(); i++) {
        SCOPED_TRACE(testing::Message() << "aim " << i);
        EXPECT_EQ(still[i].useful, fresh[i].useful);
        EXPECT_EQ(still[i].col, fresh[i].col);
        EXPECT_EQ(still[i].row, fresh[i].row);
      }
      EXPECT_EQ(stillstate.pos, freshstate.pos);
      EXPECT_EQ(stillstate.rot, freshstate.rot);
      EXPECT_EQ(stillstate.xr, freshstate.xr);
    }
  // Blindness found in one still field is not carried into the next.
  {
    const stillfield kept;
    int32_t col, row;
    gettargetsq(archer, -1, WPN, 2, 0, col, row);
  }
  unittab[archer].flags |= UST_BLIND;
  std::vector<int32_t> cols;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    seedrnd(seed);
    const stillfield kept;
    int32_t col, row;
    gettargetsq(archer, -1, WPN, 2, 0, col, row);
    cols.push_back(col * 100 + row);
  }
  unittab[archer].flags &= ~UST_BLIND;
  std::vector<int32_t> seeing;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    seedrnd(seed);
    int32_t col, row;
    gettargetsq(archer, -1, WPN, 2, 0, col, row);
    seeing.push_back(col * 100 + row);
  }
  EXPECT_NE(cols, seeing);
}

TEST_F(Targeting, WeaponUsefulnessResults) {
  struct usecase {
    const char *name;
    std::function<void(int32_t att, int32_t tgt)> setup;
    int32_t result;
  };
  const auto dt = [](int32_t type) { return [type](int32_t, int32_t) { weapontab[WPN].dmgtype = type; }; };
  const usecase cases[] = {
      {"a plain blow", [](int32_t, int32_t) {}, 1},
      {"no weapon", [](int32_t, int32_t) { weapontab[WPN].trgrank = WEAPONEND; }, -1},
      {"a target without hit points", [](int32_t, int32_t t) { unittab[t].hp = 0; }, -11},
      {"healing a healthy target", dt(DT_HEAL), -5},
      {"healing a wounded target", [](int32_t, int32_t t) {
         weapontab[WPN].dmgtype = DT_HEAL;
         unittab[t].hp = 1;
       }, 1},
      {"charming the charm-proof", [](int32_t, int32_t t) {
         weapontab[WPN].dmgtype = DT_CHARM;
         montab[unittab[t].mnr].spec |= SPEC_CHARMRES;
       }, -2},
      {"fear against high morale", [](int32_t, int32_t t) {
         weapontab[WPN].dmgtype = DT_FEAR;
         montab[unittab[t].mnr].mor = 26;
       }, -2},
      {"sleep on a sleeper", [](int32_t, int32_t t) {
         weapontab[WPN].dmgtype = DT_SLEEP;
         unittab[t].flags |= UST_ASLEEP;
       }, -2},
      {"flying bits against a flyer", [](int32_t, int32_t t) {
         weapontab[WPN].wspec = wspecbit("flying");
         montab[unittab[t].mnr].move |= MV_FLYING;
       }, -3},
      {"animals only against a person", [](int32_t, int32_t) { weapontab[WPN].wspec = wspecbit("affectanimal"); },
       -3},
      {"a summon blocked for the battle", [](int32_t, int32_t) {
         snprintf(weapontab[WPN].name, sizeof weapontab[WPN].name, "Summon Wolf");
         weapontab[WPN].dmgtype = DT_SUMMON;
         battlesummons[mn2n("Wolf", 0)] = -1;
       }, -4},
      {"men only against a woman", [](int32_t, int32_t t) {
         weapontab[WPN].wspec = wspecbit("affectmale");
         montab[unittab[t].mnr].spec |= SPEC_FEMALE;
       }, -3},
  };
  for (const usecase &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    plaintemplate(1930, "Test Target");
    montab[1930].hp = 20;
    montab[1930].mor = 10;
    if (monlast < 1930) monlast = 1930;
    const int32_t a = stand(soldier(0), 10, 5);
    const int32_t t = stand(soldier(1, 1930), 11, 5);
    unittab[t].hp = 20;
    c.setup(a, t);
    const int32_t wnr = weapontab[WPN].trgrank == WEAPONEND ? -1 : WPN;
    EXPECT_EQ(weaponuseful(a, 1, wnr, 0, t), c.result);
    battlesummons[mn2n("Wolf", 0)] = 0;
  }
  // Without a target one is looked for.
  SetUp();
  const int32_t a = stand(soldier(0), 10, 5);
  EXPECT_EQ(weaponuseful(a, 1, WPN, 0, -1), -10);
}

TEST_F(Targeting, RanksAimAtTheirCells) {
  batatt = 0;
  const int32_t u = stand(soldier(0), 10, 8);
  stand(soldier(1), 14, 8);
  struct rankcase {
    int32_t rank, range;
    std::function<bool(int32_t, int32_t)> ok;
  };
  const rankcase cases[] = {
      {0, 1, [](int32_t c, int32_t r) { return c == 10 && r == 8; }},
      {5, 1, [](int32_t, int32_t r) { return r <= 3 || r >= 16; }},
      {7, 3, [](int32_t c, int32_t r) { return c >= 11 && c <= 13 && r >= 5 && r <= 10; }},
      {7, 1, [](int32_t c, int32_t r) { return c == 11 && r >= 7 && r <= 8; }},
      {1, 5, [](int32_t c, int32_t r) { return c == 14 && r == 8; }},
      {4, 5, [](int32_t c, int32_t r) { return c == 15 && r >= 7 && r <= 9; }},
  };
  for (const rankcase &c : cases)
    for (uint32_t seed = 1; seed <= 10; seed++) {
      SCOPED_TRACE(testing::Message() << "rank " << c.rank << " seed " << seed);
      weapontab[WPN].trgrank = c.rank;
      weapontab[WPN].range = c.range;
      seedrnd(seed);
      int32_t col, row;
      EXPECT_GE(gettargetsq(u, -1, WPN, 2, 0, col, row), 1);
      EXPECT_TRUE(c.ok(col, row)) << col << "," << row;
    }
  // Aiming behind the back rows seeks units even with a weapon that may aim
  // at pieces.
  weapontab[WPN].trgrank = 4;
  weapontab[WPN].wspec = wspecbit("targterr");
  seedrnd(1);
  int32_t col, row;
  EXPECT_GE(gettargetsq(u, -1, WPN, 2, 0, col, row), 1);
  EXPECT_EQ(col, 15);
}

TEST_F(Targeting, WholeFieldAreasAimFromTheUnit) {
  struct fieldcase {
    const char *name;
    int32_t aoe;
    uint64_t wspec;
    int32_t friends, enemies;
    int32_t useful;  // 1 or above: useful
  };
  const fieldcase cases[] = {
      {"more enemies than friends", 9999, 0, 1, 2, 1},
      {"more friends than enemies", 9999, 0, 3, 1, 0},
      {"only enemies: every enemy, friends or not", 9999, wspecbit("onlyenemy"), 3, 1, 1},
      {"every enemy needs no score", 999, 0, 3, 1, 1},
      {"every friend", 998, 0, 3, 1, 1},
  };
  for (const fieldcase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    weapontab[WPN].aoe = c.aoe;
    weapontab[WPN].wspec = c.wspec;
    const int32_t u = stand(soldier(0, body(2, 2)), 10, 8);
    for (int32_t i = 0; i < c.friends; i++) stand(soldier(0), 2 + i, 2);
    for (int32_t i = 0; i < c.enemies; i++) stand(soldier(1), 30 + i, 15);
    int32_t col, row;
    const int32_t useful = gettargetsq(u, -1, WPN, 2, 0, col, row);
    EXPECT_EQ(useful >= 1, c.useful >= 1);
    EXPECT_EQ(col, 11);  // one right and one down into the 2 x 2 body
    EXPECT_EQ(row, 9);
  }
  // The ring aims at the unit's own cell.
  emptyfield(40);
  weapontab[WPN].aoe = 997;
  weapontab[WPN].wspec = 0;
  const int32_t u = stand(soldier(0, body(2, 2)), 10, 8);
  stand(soldier(1), 12, 8);  // enough enemies around to outweigh the unit's own four cells
  stand(soldier(1), 12, 9);
  stand(soldier(1), 9, 8);
  int32_t col, row;
  EXPECT_GE(gettargetsq(u, -1, WPN, 1, 0, col, row), 1);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 8);
}

TEST_F(Targeting, TerrainRetryByChanceAndNotForTheSated) {
  struct retrycase {
    const char *name;
    uint64_t wspec;
    std::vector<drawwant> script;
    int32_t hp;
    bool retried;
  };
  const retrycase cases[] = {
      {"a retry at the wall", WSPEC_TERRRETRY, {}, 20, true},
      {"a chance retry that comes", WSPEC_TERRRETRY | WSPEC_TERRCHANCE, {{100, 0, 4}}, 20, true},
      {"a chance retry that does not", WSPEC_TERRRETRY | WSPEC_TERRCHANCE, {{100, 5, 99}}, 20, false},
      {"a drainer with twice its hit points", WSPEC_TERRRETRY | wspecbit("drain"), {}, 80, false},
      {"a drainer below that", WSPEC_TERRRETRY | wspecbit("drain"), {}, 79, true},
  };
  for (const retrycase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    montab[body(1, 1)].hp = 40;
    weapontab[WPN].wspec = c.wspec;
    const int32_t u = stand(soldier(0), 10, 8);
    unittab[u].hp = static_cast<int16_t>(c.hp);
    stand(soldier(0), 9, 8);
    piece(WALLPIECE, 11, 8);
    if (!c.script.empty()) scriptdraws(c.script);
    int32_t col, row;
    const int32_t useful = gettargetsq(u, -1, WPN, 1, 0, col, row);
    EXPECT_EQ(useful >= 1, c.retried);
    EXPECT_EQ(col, c.retried ? 11 : -1);
  }
  montab[body(1, 1)].hp = 0;
}

TEST_F(Targeting, BlindUnitsNeverStrikeThemselvesAndScatterMoves) {
  const int32_t u = stand(soldier(0), 10, 8);
  stand(soldier(1), 11, 8);
  unittab[u].flags |= UST_BLIND;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    int32_t col, row;
    gettargetsq(u, -1, WPN, 1, 0, col, row);
    EXPECT_FALSE(col == 10 && row == 8);
    EXPECT_LE(std::abs(col - 11), 1);
    EXPECT_LE(std::abs(row - 8), 1);
  }
  unittab[u].flags &= ~UST_BLIND;
  weapontab[WPN].wspec = wspecbit("scatter");
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    int32_t col, row;
    gettargetsq(u, -1, WPN, 1, 0, col, row);
    EXPECT_TRUE(col == 11 || col == 12) << col;  // only away from the unit
    EXPECT_LE(std::abs(row - 8), 1);
  }
  // At the field's edge a pick off the field within reach is taken as well:
  // the strike goes astray.
  emptyfield(40);
  clearbattlelog();
  weapontab[WPN].wspec = 0;
  const int32_t edge = stand(soldier(0), 10, 0);
  stand(soldier(1), 11, 0);
  unittab[edge].flags |= UST_BLIND;
  scriptdraws({{20, 0, 19}, {100, 0, 89}, {3, 0, 0}, {3, 0, 0}});
  const randstate s = rndstate();
  int32_t col, row;
  gettargetsq(edge, -1, WPN, 1, 0, col, row);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(drawssince(s), 4);
  ASSERT_EQ(batloglast, 0);
  EXPECT_STREQ(batlog[0].text, "blindness made attack target another square");
}

TEST_F(Targeting, SpellsAskTheirUsefulness) {
  const int32_t u = stand(soldier(0), 10, 8);
  stand(soldier(1), 11, 8);
  int32_t spell = -1;
  for (int32_t s = 0; s < spellcount(); s++)
    if (spelltab[s].wnr >= 0 && !(spelltab[s].spec & SPELL_NOTATSEA) && weapontab[spelltab[s].wnr].aoe < 2 &&
        weapontab[spelltab[s].wnr].trgrank > 0 && weapontab[spelltab[s].wnr].trgrank != 4 &&
        weapontab[spelltab[s].wnr].trgrank < 5 && weapontab[spelltab[s].wnr].range >= 1 &&
        !(weapontab[spelltab[s].wnr].wspec & wspecbit("scatter"))) {
      spell = s;
      break;
    }
  ASSERT_GE(spell, 0);
  int32_t col, row;
  EXPECT_EQ(gettargetsq(u, spell, -1, 2, 0, col, row), 0);  // no answer without the round actions
  spellusefulhook = [](int32_t, int32_t, int32_t t) { return t >= 0 ? 7 : -7; };
  EXPECT_EQ(gettargetsq(u, spell, -1, 2, 0, col, row), 7);
  EXPECT_EQ(col, 11);
  EXPECT_EQ(row, 8);
}

}  // namespace
