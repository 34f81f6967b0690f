// The action frame: action points and payments, and the horror mark that
// tainted magic leaves on casters.
#include <string>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/comaction.h"
#include "runtime/settings.h"
#include "support/ritualfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "units/actionpoints.h"
#include "units/names.h"
#include "units/unitstore.h"

namespace {

// Gives each test one living commander and four rituals that differ only in their costs: 10 of
// resource 0, no entries at all, a single entry of resource 0 with amount 0, and entries whose
// first is resource 2 with amount 0.
class ComAction : public actionworld {
 protected:
  int32_t cnr = -1, unr = -1;
  void SetUp() override {
    actionworld::SetUp();
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    blankrituals(4);
    makeritual(1, "Costly", 501, 1, {{0, 10}});
    makeritual(2, "Free", 501, 1);
    makeritual(3, "Zero Gold", 501, 1, {{0, 0}});
    makeritual(4, "Herbs Only", 501, 1, {{2, 0}, {0, 0}});
  }
};

// Neither counter goes below zero: 1 point used with -4 added ends at 0, and paying 25 out of 10
// leaves 0 rather than -15. The independents pay like a player. The acting unit of a commander is
// -1 once its hp is 0, and also for commander -1.
TEST_F(ComAction, ActionPointsAndPaymentsStopAtZero) {
  const struct {
    int32_t before, add, after;
  } cases[] = {{0, 3, 3}, {2, 3, 5}, {1, -4, 0}, {3, 0, 3}};
  for (const auto &c : cases) {
    unittab[unr].apused = static_cast<int16_t>(c.before);
    chargeap(unr, c.add);
    EXPECT_EQ(unittab[unr].apused, c.after) << c.before << " + " << c.add;
  }
  playertab[HUMAN].res[0] = 10;
  payresource(HUMAN, 0, 25);
  EXPECT_EQ(playertab[HUMAN].res[0], 0);
  playertab[PL_INDEPENDENTS].res[0] = 10;
  payresource(PL_INDEPENDENTS, 0, 4);
  EXPECT_EQ(playertab[PL_INDEPENDENTS].res[0], 6);
  EXPECT_EQ(actingunit(cnr), unr);
  unittab[unr].hp = 0;
  EXPECT_EQ(actingunit(cnr), -1);
  EXPECT_EQ(actingunit(-1), -1);
}

// The points the army has left, once asked, follow a charge at once.
TEST_F(ComAction, AChargeShowsInTheArmysPointsLeft) {
  unittab[unr].apused = 0;
  const int32_t before = gaplwu(cnr);
  chargeap(unr, 2);
  EXPECT_EQ(gaplwu(cnr), before - 2);
}

// Without taint no random number is drawn, not even for the ceremony. With taint exactly one is
// drawn, even for rituals 2 and 3, which can never leave a mark. A change to the number of draws
// would shift every later random result.
TEST_F(ComAction, TheHorrorMarkDrawsOnlyWhileMagicIsTainted) {
  const struct {
    int32_t taint, ritual, draws;
  } cases[] = {{0, 1, 0}, {0, HORROR_CEREMONY, 0}, {1, 1, 1}, {1, 2, 1}, {4, HORROR_CEREMONY, 1}, {2, 3, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.taint * 10 + c.ritual);
    taintleft = c.taint;
    // The generator's state is saved right before the call so that drawssince counts the draws of
    // horrormark alone.
    const randstate s = rndstate();
    horrormark(cnr, c.ritual);
    EXPECT_EQ(drawssince(s), c.draws);
  }
}

// A draw below 50 marks the caster, provided the ritual counts as tainted.
TEST_F(ComAction, TaintedCastsMarkTheCasterHalfTheTime) {
  taintleft = 3;
  batshow = 1;
  const struct {
    int32_t ritual;
    bool low, marked;
  } cases[] = {
      {1, true, true},   {1, false, false}, {HORROR_CEREMONY, true, true},
      {2, true, false},  // no cost entries: not tainted
      {3, true, false},  // a gold cost of 0
      {4, true, true},   // a herb cost of 0: the kind itself is not 0
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ritual * 10 + c.low);
    unittab[unr].flags = 0;
    popups.clear();
    // Picks a seed whose first rnd(100) falls on the wanted side of 50. Since horrormark draws
    // once, that draw decides the case.
    ASSERT_NE(seedwhere([&] { return (rnd(100) < 50) == c.low; }), 0u);
    const std::string log = logof(1, [&] { horrormark(cnr, c.ritual); });
    // Position 0 means the log begins with this text. It is written for each case, including those
    // where no mark follows.
    EXPECT_EQ(log.find("performed tainted ritual (taint "), 0u) << log;
    EXPECT_EQ((unittab[unr].flags & UST_HORRORMARK) != 0, c.marked);
    if (c.marked) {
      // A mark brings exactly one pop-up; 3000 is the time in milliseconds that recordpopup puts
      // before the text.
      ASSERT_EQ(popups.size(), 1u);
      EXPECT_EQ(popups[0], "3000 " + std::string(comname(cnr)) +
                               " felt the prescence of something terrible watching him as he finished the ritual.");
    } else {
      EXPECT_TRUE(popups.empty());
    }
  }
  // Unwatched, the mark comes without a word.
  batshow = 0;
  popups.clear();
  unittab[unr].flags = 0;
  seedwhere([] { return rnd(100) < 50; });
  horrormark(cnr, 1);
  EXPECT_NE(unittab[unr].flags & UST_HORRORMARK, 0u);
  EXPECT_TRUE(popups.empty());
}

}  // namespace
