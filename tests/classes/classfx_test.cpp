// A player's value of an effect key: the class parameter alone, and with the
// abilities of the player's living units summed or as the largest.
#include <csignal>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/classfx.h"
#include "classes/players.h"
#include "support/unitfixture.h"
#include "units/ability.h"
#include "units/unitstore.h"

namespace {

constexpr int FREECLASS = 150;  // a class row the compiled-in classes leave free
constexpr int32_t PLAYER = 3, OTHER = 4;
constexpr int32_t KEY = 216;
constexpr int32_t BODY = 10;

class Classfx : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    fixtureclass(FREECLASS, "Test Class", {});
    playerclass[PLAYER] = FREECLASS;
    plaintemplate(BODY, "Test Body");
  }
  static void classvalue(int32_t value) {
    classtab[FREECLASS].fx[0][0] = KEY;
    classtab[FREECLASS].fx[0][1] = value;
  }
  static int32_t unitwith(int32_t owner, int32_t value) {
    const int32_t u = putunit(1, 1, owner, BODY);
    setextraability(u, KEY, value);
    return u;
  }
};

TEST_F(Classfx, ClassValueWithTheUnitsSummedOrTheLargest) {
  classvalue(5);
  unitwith(PLAYER, 2);
  unitwith(PLAYER, 7);
  unitwith(OTHER, 100);                   // another player's unit
  unittab[unitwith(PLAYER, 50)].hp = 0;  // a dead unit
  EXPECT_EQ(gpclassfx(PLAYER, KEY), 5);
  EXPECT_EQ(gpfx(PLAYER, KEY, 1), 14);
  EXPECT_EQ(gpfx(PLAYER, KEY, 0), 7);
  classvalue(9);
  EXPECT_EQ(gpfx(PLAYER, KEY, 0), 9);
}

TEST_F(Classfx, NegativePlayersHaveNothingAndSlotsPastTheLastAreFatal) {
  classvalue(5);
  EXPECT_EQ(gpclassfx(-1, KEY), 0);
  EXPECT_EQ(gpfx(-1, KEY, 1), 0);
  EXPECT_EXIT(gpfx(MAXPLAYERS, KEY, 0), testing::KilledBySignal(SIGABRT), "gpfx: bad p 32");
  EXPECT_EXIT(gpclassfx(MAXPLAYERS, KEY), testing::KilledBySignal(SIGABRT), "gpfx: bad p 32");
}

TEST_F(Classfx, AClassPastTheLastInUseHasNoValues) {
  classvalue(5);
  unitwith(PLAYER, 2);
  classlast = FREECLASS - 1;
  EXPECT_EQ(gpclassfx(PLAYER, KEY), 0);
  EXPECT_EQ(gpfx(PLAYER, KEY, 1), 2);  // the units still count
  playerclass[PLAYER] = -1;
  EXPECT_EQ(gpfx(PLAYER, KEY, 1), 2);
}

}  // namespace
