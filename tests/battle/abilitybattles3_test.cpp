// Small battles between creatures of the real monster table that change or
// escape death and that bring others onto the field: a first shape falls and
// fights on in its second, a legend dies and lives again, a mirror releases
// its phantasms and a necromancer's spell summons the dead. Each says so in
// the battle log.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "abilityharness.h"
#include "battle/hitoutcome.h"
#include "units/fx.h"
#include "units/unitstore.h"

namespace {

struct risingcase {
  const char *what;
  const char *attacker;
  int32_t attackers;
  const char *defender;
  int32_t defenders;
  int32_t charges;   // phantasms each attacker holds before the battle
  const char *line;  // in the battle log
};

const risingcase cases[] = {
    {"a wight king fights on as its ghost", "Wight King", 2, "Knight", 10, 0, "Wight King's Ghost"},
    {"a rakshasa drops its guise", "Rakshasa", 4, "Knight", 10, 0, "Rakshasa Tiger"},
    {"the ageless troll lives again", "Ageless Troll", 1, "Fire Dragon", 3, 0, "Ageless Troll dies and lives again"},
    {"a mirror releases its phantasms", "Soldier Mirror", 2, "Spearman", 8, 4, "Soldier Mirror releases "},
    {"a necromancer raises the dead", "Necromancer's Apprentice", 4, "Spearman", 10, 0,
     "Necromancer's Apprentice summons "},
};

void PrintTo(const risingcase &c, std::ostream *os) { *os << c.what; }

class RisingBattle : public abilityworld, public testing::WithParamInterface<risingcase> {};

TEST_P(RisingBattle, TheBattleLogTellsIt) {
  const risingcase &c = GetParam();
  const int32_t att = templaterow(c.attacker), def = templaterow(c.defender);
  ASSERT_GE(att, 0) << c.attacker;
  ASSERT_GE(def, 0) << c.defender;
  fighttemplates(att, c.attackers, def, c.defenders, false, [&](int32_t u) {
    if (c.charges > 0) {
      unittab[u].ufx[0] = static_cast<int16_t>(FX_STOREDPHANTASMS);
      unittab[u].ufxval[0] = c.charges;
    }
  });
  EXPECT_NE(battlelogtext().find(c.line), std::string::npos) << c.line << "\n" << battlelogtext();
  // A second shape lasts for the battle only: the living and the dead are
  // back in the shape they came in.
  for (int32_t u = 0; u <= unitlast; u++) {
    if (unittab[u].owner == 0 && unittab[u].mnr >= 0) {
      EXPECT_EQ(monability(unittab[u].mnr, fxid("secondshape")), 0) << montab[unittab[u].mnr].name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RisingBattle, testing::ValuesIn(cases));

}  // namespace
