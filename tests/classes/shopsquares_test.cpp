// The squares the shop reads: over a generated world of many owners, the
// owned squares, their citadels and the terrain questions answer what a plain
// walk over every square record answers.
#include "classes/shopsquares.h"

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "classes/citadels.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "shopworld.h"
#include "support/worldfixture.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"

namespace {

constexpr int32_t P = SHOPPLAYER;
constexpr int16_t CITY = 9, TOWN = 17, CASTLE = 22, BIGCASTLE = 30, COLUMN = 89;

struct ownedsq {
  int32_t x, y, citadel;
  bool operator==(const ownedsq &) const = default;
};

std::ostream &operator<<(std::ostream &o, const ownedsq &s) {
  return o << s.x << "," << s.y << (s.citadel ? " citadel" : "");
}

// Every square record of the scanned columns, column by column.
std::vector<ownedsq> walkrecords(int32_t p) {
  std::vector<ownedsq> v;
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++)
      if (squares[x][y].owner == p) v.push_back({x, y, iscitadel(p, x, y) ? 1 : 0});
  return v;
}

std::vector<ownedsq> listed(const shopsquares &own) {
  std::vector<ownedsq> v;
  for (size_t i = 0; i < own.x.size(); i++) v.push_back({own.x[i], own.y[i], 0});
  for (const int32_t i : own.citadels) v[static_cast<size_t>(i)].citadel = 1;
  return v;
}

class ShopSquares : public shopworld {
 protected:
  void SetUp() override {
    shopworld::SetUp();
    makeworld({{40, 30, TERR_PLAIN}, {30, 40, TERR_PLAIN}, {25, 20, TERR_PLAIN}});
    // Terrains and owners drawn square by square; a third of the squares
    // are somebody's, the rest nobody's in either of the two ways.
    static constexpr int16_t lands[] = {TERR_PLAIN, TERR_FOREST, CITY, TOWN, CASTLE, BIGCASTLE, COLUMN};
    static constexpr int32_t owners[] = {P, 0, 1, 23, PL_INDEPENDENTS, -1};
    seedrnd(2024);
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) {
        squares[x][y].terrain = lands[rnd(static_cast<int32_t>(std::size(lands)))];
        const int32_t o = rnd(3) == 0 ? owners[rnd(4)] : owners[4 + rnd(2)];
        setsqowner(x, y, o);
      }
    controller[0] = controller[1] = CTRL_AI;
    playerclass[0] = 1;
    playerclass[1] = 7;
  }
};

TEST_F(ShopSquares, TheOwnedSquaresAreThoseOfTheRecords) {
  for (const int32_t p : {P, 0, 1, 23, 5, PL_INDEPENDENTS}) {
    SCOPED_TRACE(p);
    const std::vector<ownedsq> want = walkrecords(p);
    EXPECT_EQ(want.empty(), p == 5);
    EXPECT_EQ(listed(ownedsquares(p)), want);
    EXPECT_EQ(listed(beginshopsquares(p)), want);
    endshopsquares();
  }
}

TEST_F(ShopSquares, TerrainQuestionsAnswerAsAWalkOverTheRecords) {
  static constexpr int32_t treqs[] = {-1, -93, -106, -61, -60, -81, -86, -102, 1, 17};
  int32_t answers[2] = {0, 0};  // both answers must come up for the walk to prove anything
  for (const int32_t p : {P, 0, 1, 5}) {
    const shopsquares &own = ownedsquares(p);
    const std::vector<ownedsq> walk = walkrecords(p);
    for (const int32_t treq : treqs)
      for (const int32_t citadel : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "player " << p << " treq " << treq << " citadel " << citadel);
        int32_t want = 0;
        for (const ownedsq &s : walk)
          if ((!citadel || s.citadel) && (treq == -1 || checktreq(treq, s.x, s.y))) want = 1;
        EXPECT_EQ(ownsmeeting(own, treq, citadel), want);
        answers[want]++;
      }
  }
  EXPECT_GT(answers[0], 0);
  EXPECT_GT(answers[1], 0);
}

}  // namespace
