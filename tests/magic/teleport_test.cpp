// Teleport: armies and squares moved without walking, forests set alight on
// arrival, random destinations, and the swap of two squares' armies with
// the packet a network client sends for it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/teleport.h"
#include "net/packets.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "units/actionpoints.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/occupancy.h"
#include "world/terrainchange.h"

namespace {

constexpr int32_t ENEMY = 5;

class Teleport : public actionworld {
 protected:
  int32_t cnr = -1, cu = -1, f1 = -1, f2 = -1, away = -1, stranger = -1;
  void SetUp() override {
    actionworld::SetUp();
    // A commander with two followers on (5, 5), a third follower elsewhere
    // and a stranger's unit on the square.
    ally(HUMAN, 3);
    cnr = actor(5, 5, HUMAN, BURNER);
    cu = comtab[cnr].unr;
    f1 = putunit(5, 5, HUMAN, TROOP, cnr);
    f2 = putunit(5, 5, HUMAN, TROOP, cnr);
    away = putunit(8, 8, HUMAN, TROOP, cnr);
    stranger = putunit(5, 5, 3, TROOP);
  }
  static bool at(int32_t u, int32_t x, int32_t y) { return unittab[u].x == x && unittab[u].y == y; }
};

TEST_F(Teleport, ACommanderTakesTheFollowersOnItsSquare) {
  EXPECT_EQ(dotele(cu, 1, -1, -1, 20, 20, 0), 3);
  EXPECT_TRUE(at(cu, 20, 20));
  EXPECT_TRUE(at(f1, 20, 20));
  EXPECT_TRUE(at(f2, 20, 20));
  EXPECT_TRUE(at(away, 8, 8));
  EXPECT_EQ(unittab[away].fol, FOL_NONE);  // left behind and released
  EXPECT_TRUE(at(stranger, 5, 5));
  EXPECT_EQ(squnits[20][20], 3);
  EXPECT_EQ(squnits[5][5], 1);
  EXPECT_GE(squares[21][20].known[HUMAN], 1);  // new sight around the arrival

  // Without the followers flag the commander goes alone.
  EXPECT_EQ(dotele(cu, 0, -1, -1, 22, 20, 0), 1);
  EXPECT_TRUE(at(f1, 20, 20));
}

TEST_F(Teleport, ASquareTeleportMovesEveryLivingUnit) {
  unittab[f2].hp = 0;
  EXPECT_EQ(dotele(-1, 0, 5, 5, 30, 3, 1), 3);
  EXPECT_TRUE(at(cu, 30, 3));
  EXPECT_TRUE(at(stranger, 30, 3));
  EXPECT_TRUE(at(f2, 5, 5));
  EXPECT_EQ(squnits[5][5], 0);

  // An empty square moves nothing and counts nothing.
  std::string log = logof(2, [] { EXPECT_EQ(dotele(-1, 0, 12, 12, 30, 3, 1), 0); });
  EXPECT_EQ(log.find("teleported"), std::string::npos) << log;
  // Nothing to move, or nowhere to go.
  log = logof(1, [] {
    EXPECT_EQ(dotele(-1, 0, -1, -1, 30, 3, 1), -1);
    EXPECT_EQ(dotele(-1, 0, 30, 3, 500, 3, 1), -1);
  });
  EXPECT_EQ(log, "teleport -(-1,-1) to 30,3\n  teleport fail 1\nteleport -(30,3) to 500,3\n  teleport fail 2\n");
}

// A square sent off for a unit moves as that unit's owner, whoever holds the
// square: arriving in a battle, that owner's units spend their points.
TEST_F(Teleport, ASquareSentForAUnitMovesAsItsOwner) {
  squares[5][5].defender = 3;
  putunit(30, 3, ENEMY, TROOP);
  EXPECT_EQ(dotele(cu, 0, 5, 5, 30, 3, 1), 4);
  EXPECT_EQ(squnits[30][3], -1);
  EXPECT_EQ(unittab[cu].apused, appermonth(cu));
  EXPECT_EQ(unittab[stranger].apused, 0);
}

TEST_F(Teleport, ArrivingInABattleJoinsIt) {
  putunit(20, 20, ENEMY, TROOP);
  putunit(20, 20, 6, TROOP);
  updatesqarmy(20, 20);
  ASSERT_EQ(squnits[20][20], -1);
  squares[20][20].attacker = -1;
  dotele(cu, 1, -1, -1, 20, 20, 0);
  EXPECT_EQ(squares[20][20].attacker, HUMAN);
  EXPECT_EQ(unittab[cu].apused, appermonth(cu));
  EXPECT_EQ(unittab[f1].apused, appermonth(f1));
}

TEST_F(Teleport, AnArmyThatBurnsSetsTheForestAlightUnlessSnowy) {
  setmonability(BURNER, fxid("burnforest"), 100);
  const struct {
    const char *what;
    int16_t terrain, ground;
    bool byunit;
    int16_t fire;
  } cases[] = {
      {"a forest", TERR_FOREST, 0, true, FIRE_BURNING},
      {"a snowy forest", TERR_FOREST, GR_SNOW, true, 0},
      {"a plain", TERR_PLAIN, 0, true, 0},
      {"a square teleport", TERR_FOREST, 0, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setmonability(BURNER, fxid("burnforest"), 100);
    paint(25, 25, 1, 1, c.terrain);
    squares[25][25].ground = c.ground;
    if (c.byunit) dotele(cu, 1, -1, -1, 25, 25, 0);
    else dotele(-1, 0, 5, 5, 25, 25, 0);
    EXPECT_EQ(squares[25][25].fire, c.fire);
  }
  // A weaker army does not burn.
  SetUp();
  setmonability(BURNER, fxid("burnforest"), 99);
  paint(25, 25, 1, 1, TERR_FOREST);
  dotele(cu, 1, -1, -1, 25, 25, 0);
  EXPECT_EQ(squares[25][25].fire, 0);
}

TEST_F(Teleport, TeleportcomMovesTheWholeArmyAndSees) {
  teleportcom(cnr, 30, 10);
  for (int32_t u : {cu, f1, f2}) EXPECT_TRUE(at(u, 30, 10)) << u;
  EXPECT_GE(squares[30][10].known[HUMAN], 1);
  teleportcom(-1, 3, 3);
  teleportcom(MAXCOMS, 3, 3);
  EXPECT_TRUE(at(cu, 30, 10));
}

TEST_F(Teleport, RandomTeleportsMeetTheRequirement) {
  paint(31, 17, 1, 1, TERR_FOREST);
  paint(60, 0, 1, 1, TERR_FOREST);  // on another plane
  for (int32_t k = 0; k < 5; k++) {
    EXPECT_EQ(randtele(cu, TERR_FOREST, 1), 1);
    EXPECT_EQ(sqterrain(unittab[cu].x, unittab[cu].y), TERR_FOREST);
    EXPECT_TRUE(at(f1, unittab[cu].x, unittab[cu].y));
  }
  const std::string log = logof(1, [&] { EXPECT_EQ(randtele(cu, TERR_CAVEWALL, 1), 0); });
  EXPECT_EQ(log, "randtele: no dest found 51\n");
}

TEST_F(Teleport, SwappingTwoSquaresExchangesTheirArmies) {
  const int32_t e = putunit(9, 2, ENEMY, TROOP);
  locswap(5, 5, 9, 2);
  for (int32_t u : {cu, f1, f2, stranger}) EXPECT_TRUE(at(u, 9, 2)) << u;
  EXPECT_TRUE(at(e, 5, 5));
  EXPECT_EQ(squnits[9][2], 4);
  EXPECT_EQ(squnits[5][5], 1);

  // A square swapped with itself, or with a square off the world, keeps its army.
  locswap(9, 2, 9, 2);
  locswap(9, 2, -1, 2);
  locswap(9, 2, 9, 500);
  for (int32_t u : {cu, f1, f2, stranger}) EXPECT_TRUE(at(u, 9, 2)) << u;
  EXPECT_EQ(squnits[9][2], 4);
}

std::vector<std::vector<uint8_t>> sent;

TEST_F(Teleport, ANetworkClientSendsTheSwap) {
  sent.clear();
  packethook = [](int32_t connection, const uint8_t *bytes, int32_t length) {
    EXPECT_EQ(connection, CONN_SERVER);
    sent.emplace_back(bytes, bytes + length);
  };
  locswap(5, 5, 9, 2);  // a game on one machine sends nothing
  EXPECT_TRUE(sent.empty());
  clientmode = 1;
  const std::string log = logof(1, [] { locswap(9, 2, 99, 4); });
  clientmode = 0;
  packethook = nullptr;
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<uint8_t> expected = {61, 9, 0, 0, 0, 2, 0, 0, 0, 99, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(sent[0], expected);
  EXPECT_NE(log.find("serverlocswap\n"), std::string::npos) << log;
  // The client swaps its own copy as well.
  EXPECT_TRUE(at(cu, 99, 4));
}

}  // namespace
