// The units a price is paid with: counting the expendable units, kobolds and
// the units of an ability on a square, anywhere or of anybody, and killing
// the ones a payment takes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magic/ritualcosts.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr int32_t P = 2, OTHER = 5;
constexpr int32_t GOBLIN = 10, EXPENDABLE = 11, KOBOLD = 12, BOTH = 13, PLAIN = 14, UNWILLING = 15;
constexpr int32_t GOBLINCHARM = 7, NOGOBLINCHARM = 8;

class RitualCosts : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    plaintemplate(GOBLIN, "Test Goblin");
    setmonability(GOBLIN, FX_GOBLIN, 1);
    plaintemplate(EXPENDABLE, "Test Expendable");
    setmonability(EXPENDABLE, FX_EXPENDABLE, 2);
    plaintemplate(KOBOLD, "Test Kobold");
    setmonability(KOBOLD, FX_KOBOLD, 1);
    plaintemplate(BOTH, "Test Kobold Expendable");
    setmonability(BOTH, FX_KOBOLD, 1);
    setmonability(BOTH, FX_EXPENDABLE, 1);
    plaintemplate(PLAIN, "Test Plain");
    plaintemplate(UNWILLING, "Test Unwilling");
    setmonability(UNWILLING, FX_GOBLIN, -1);
    makeitem(GOBLINCHARM, {{FX_GOBLIN, 1}});
    makeitem(NOGOBLINCHARM, {{FX_GOBLIN, -1}});
    ally(P, OTHER);  // sharing a square without a battle
  }
  // On (4, 4): the player's goblin, expendable unit, kobold, a unit that is
  // both, a plain unit carrying a goblin charm, a goblin whose item cancels
  // it, a dead goblin and a unit of negative goblin value; another player's
  // goblin and kobold. On (6, 4): the player's goblin and kobold.
  static void army() {
    for (int32_t m : {GOBLIN, EXPENDABLE, KOBOLD, BOTH}) putunit(4, 4, P, m);
    unittab[putunit(4, 4, P, PLAIN)].items[0] = GOBLINCHARM;
    unittab[putunit(4, 4, P, GOBLIN)].items[0] = NOGOBLINCHARM;
    unittab[putunit(4, 4, P, GOBLIN)].hp = 0;
    putunit(4, 4, P, UNWILLING);
    putunit(4, 4, OTHER, GOBLIN);
    putunit(4, 4, OTHER, KOBOLD);
    putunit(6, 4, P, GOBLIN);
    putunit(6, 4, P, KOBOLD);
  }
};

TEST_F(RitualCosts, CountingOnASquareAnywhereAndOfAnybody) {
  army();
  const struct {
    const char *what;
    int32_t owner, x, y;
    int32_t expendables, goblins;
  } cases[] = {
      {"the player's on the square", P, 4, 4, 3, 2},
      {"anybody's on the square", -1, 4, 4, 4, 3},
      {"the player's anywhere", P, -1, -1, 4, 3},
      {"anybody's anywhere", -1, -1, -1, 5, 4},
      {"another square", P, 6, 4, 1, 1},
      {"an empty square", P, 5, 5, 0, 0},
      {"half a square code", P, -1, 4, 0, 0},
      {"a player without units", 7, 4, 4, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countexpendables(c.owner, c.x, c.y), c.expendables);
    EXPECT_EQ(countwithability(c.owner, c.x, c.y, FX_GOBLIN), c.goblins);
  }
}

TEST_F(RitualCosts, KillingTheLowestNumbersFirst) {
  const struct {
    const char *what;
    int32_t owner, x, y, ability, n;
    int32_t killed;
    const char *alive;  // the units in the order they are made below
  } cases[] = {
      {"two goblins", P, 4, 4, FX_GOBLIN, 2, 2, "0101111"},
      {"more goblins than there are", P, 4, 4, FX_GOBLIN, 9, 3, "0101011"},
      {"anybody's goblins", -1, 4, 4, FX_GOBLIN, 9, 4, "0101001"},
      {"the player's goblins anywhere", P, -1, -1, FX_GOBLIN, 9, 4, "0101010"},
      {"expendable units", P, 4, 4, FX_EXPENDABLE, 9, 1, "1110111"},
      {"kobolds", P, 4, 4, FX_KOBOLD, 1, 1, "1011111"},
      {"none asked", P, 4, 4, FX_GOBLIN, 0, 0, "1111111"},
      {"a negative number", P, 4, 4, FX_GOBLIN, -3, 0, "1111111"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t u = 0; u <= unitlast; u++)
      if (unittab[u].hp > 0) killunit(u);
    // The player's goblin, kobold, goblin, expendable kobold and goblin on
    // (4, 4); another player's goblin there; the player's goblin on (6, 4).
    std::vector<int32_t> us;
    for (int32_t m : {GOBLIN, KOBOLD, GOBLIN, BOTH, GOBLIN}) us.push_back(putunit(4, 4, P, m));
    us.push_back(putunit(4, 4, OTHER, GOBLIN));
    us.push_back(putunit(6, 4, P, GOBLIN));
    const int16_t counted = squnits[4][4];
    EXPECT_EQ(killwithability(c.owner, c.x, c.y, c.ability, c.n), c.killed);
    std::string alive;
    int32_t died = 0;
    for (size_t k = 0; k < us.size(); k++) {
      alive += unittab[us[k]].hp > 0 ? '1' : '0';
      if (k < 6 && unittab[us[k]].hp <= 0) died++;
    }
    EXPECT_EQ(alive, c.alive);
    EXPECT_EQ(squnits[4][4], counted - died);
  }
}

}  // namespace
