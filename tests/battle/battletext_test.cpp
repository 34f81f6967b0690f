// Floating battle texts.
#include "battle/battletext.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"

namespace {

// The fixture turns drawing on over an emptied text list; batworld::SetUp leaves infight at 0, so
// the flag is raised after it.
class BattleText : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    clearbattletexts();
    batshow = 1;
    infight = 1;
    // A cell's corner is the origin plus twenty per cell plus the shift: cell (3, 2) gives 100 +
    // 60 - 30 = 130 across and 50 + 40 + 4 = 94 down.
    batview = {100, 50, 20, -30, 4, 0, 0};
  }
  void TearDown() override {
    infight = 0;
    batworld::TearDown();
  }
};

}  // namespace

TEST_F(BattleText, ATextRisesFromItsUnit) {
  const int32_t u = stand(soldier(0, body(2, 1)), 3, 2);
  // The jitter comes from rand(), so seeding it here and again below lets the test work out the
  // same two numbers.
  srand(77);
  battletext(u, 1, 0.5f, 0.25f, "%d", -12);
  ASSERT_EQ(floattextlast, 0);
  const floatingtext &t = floattext[0];
  EXPECT_STREQ(t.text, "-12");
  EXPECT_FLOAT_EQ(t.size, 14);
  EXPECT_FLOAT_EQ(t.age, 0);
  EXPECT_FLOAT_EQ(t.vx, 0);
  EXPECT_FLOAT_EQ(t.vy, 6);
  EXPECT_FLOAT_EQ(t.r, 1);
  EXPECT_FLOAT_EQ(t.g, 0.5f);
  EXPECT_FLOAT_EQ(t.b, 0.25f);
  EXPECT_FLOAT_EQ(t.alpha, 1);
  EXPECT_FLOAT_EQ(t.fade, 0.5f);
  // px 130, py 94; a jitter of a tenth of a cell across and a twentieth down.
  srand(77);
  // Two separate initializers keep the order of the draws: the first number shifts the text
  // across, the second down.
  const float u1 = static_cast<float>(rand()) / 2147483648.0f, u2 = static_cast<float>(rand()) / 2147483648.0f;
  EXPECT_FLOAT_EQ(t.x, 130 - 4 + 20 + (u1 - 0.5f) * 4);
  EXPECT_FLOAT_EQ(t.y, 94 + 5 + (u2 - 0.5f) * 2);
}

TEST_F(BattleText, TextsOnlyWhileAFightIsDrawn) {
  const int32_t u = stand(soldier(0), 3, 2);
  const struct {
    const char *what;
    uint8_t show, fight;
  } cases[] = {{"drawing off", 0, 1}, {"no fight", 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    batshow = c.show;
    infight = c.fight;
    // A refused text must leave the seeded generator alone, or a fight would run differently when
    // it is not drawn.
    const randstate before = rndstate();
    battletext(u, 1, 1, 1, "+%d", 3);
    EXPECT_EQ(addbattletext(u, "x", 1, 1, 1, 0, 0), -1);
    EXPECT_EQ(floattextlast, -1);
    EXPECT_EQ(drawssince(before), 0);
  }
}

TEST_F(BattleText, TextsThatAreNotAdded) {
  const int32_t soldierunit = stand(soldier(0), 3, 2);
  // The wall shares its cell with the soldier, which hides its text; the lone wall has a cell to
  // itself.
  const int32_t wall = piece(WALLPIECE, 3, 2);
  const int32_t lonewall = piece(WALLPIECE, 9, 9);
  const int32_t farleft = stand(soldier(0), 1, 5);  // px = 100 + 20 - 30 = 90
  batview.x0 = -100;                                // px = -100 + 20 - 30 < 0
  EXPECT_EQ(addbattletext(farleft, "gone", 1, 1, 1, 0, 0), -1);
  // The view goes back first, so that each refusal below has only its own cause.
  batview.x0 = 100;
  EXPECT_EQ(addbattletext(wall, "under a soldier", 1, 1, 1, 0, 0), -1);
  EXPECT_EQ(addbattletext(-1, "nobody", 1, 1, 1, 0, 0), -1);
  EXPECT_EQ(addbattletext(soldier(1), "off the field", 1, 1, 1, 0, 0), -1);
  EXPECT_EQ(floattextlast, -1);
  const int32_t slot = addbattletext(lonewall, "a lone wall", 1, 1, 1, 0, 0);
  ASSERT_EQ(slot, 0);
  EXPECT_FLOAT_EQ(floattext[slot].alpha, 0.4f);
  EXPECT_EQ(addbattletext(soldierunit, "a soldier", 1, 1, 1, 0, 0), 1);
  EXPECT_FLOAT_EQ(floattext[1].alpha, 1);
}

TEST_F(BattleText, LongTextsAreCutAndSlotsAreReused) {
  const int32_t u = stand(soldier(0), 3, 2);
  // One character more than a slot holds: 31 are kept.
  const std::string text(32, 'a');
  EXPECT_EQ(addbattletext(u, text.c_str(), 1, 1, 1, 0.5f, -1), 0);
  EXPECT_EQ(std::string(floattext[0].text), std::string(31, 'a'));
  // Speeds are given in cells and stored scaled by the cell size of 20: 0.5 becomes 10 and -1
  // becomes -20.
  EXPECT_FLOAT_EQ(floattext[0].vx, 10);
  EXPECT_FLOAT_EQ(floattext[0].vy, -20);
  EXPECT_EQ(addbattletext(u, "b", 1, 1, 1, 0, 0), 1);
  EXPECT_EQ(addbattletext(u, "c", 1, 1, 1, 0, 0), 2);
  // An empty text marks a free slot; the next text takes it and floattextlast stays at 2.
  floattext[1].text[0] = 0;  // the drawing freed it
  EXPECT_EQ(addbattletext(u, "d", 1, 1, 1, 0, 0), 1);
  EXPECT_EQ(floattextlast, 2);
}

TEST_F(BattleText, AllSlotsTaken) {
  const int32_t u = stand(soldier(0), 3, 2);
  for (int32_t i = 0; i < MAXFLOATTEXTS; i++) ASSERT_EQ(addbattletext(u, "n", 1, 1, 1, 0, 0), i);
  // The refused text has other colours and speeds, so overwriting the last slot would show in the
  // comparison.
  const floatingtext last = floattext[MAXFLOATTEXTS - 1];
  EXPECT_EQ(addbattletext(u, "more", 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(floattextlast, MAXFLOATTEXTS - 1);
  EXPECT_EQ(memcmp(&last, &floattext[MAXFLOATTEXTS - 1], sizeof last), 0);
}
