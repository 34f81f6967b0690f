// Small battles between creatures of the real monster table that change or
// escape death and that bring others onto the field: a first shape falls and
// fights on in its second, a legend dies and lives again, a mirror releases
// its phantasms and a necromancer's spell summons the dead. Each says so in
// the battle log.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/advance.h"
#include "battle/batlog.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "battle/hitoutcome.h"
#include "battle/roundactions.h"
#include "battle/turneffects.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

constexpr uint32_t BATTLESEED = 1;

class RisingBattles : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    debuglevel = 0;
    batsteps = {};
    installbattlemoves();
    installbattleactions();
    installturneffects();
  }
  void TearDown() override {
    batsteps = {};
    debuglevel = 0;
    batworld::TearDown();
  }
};

int32_t tablerow(const char *name) {
  for (int32_t m = 0; m <= monlast; m++)
    if (strcmp(montab[m].name, name) == 0) return m;
  return -1;
}

std::string battlelog() {
  std::string all;
  for (int32_t i = 0; i <= batloglast; i++) all += std::string(batlog[i].text) + "\n";
  return all;
}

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

class RisingBattle : public RisingBattles, public testing::WithParamInterface<risingcase> {};

TEST_P(RisingBattle, TheBattleLogTellsIt) {
  const risingcase &c = GetParam();
  const int32_t att = tablerow(c.attacker), def = tablerow(c.defender);
  ASSERT_GE(att, 0) << c.attacker;
  ASSERT_GE(def, 0) << c.defender;
  // The battle's seed comes from the system generator, so both are set.
  seedrnd(BATTLESEED);
  srand(BATTLESEED);
  for (int32_t i = 0; i < c.attackers; i++) {
    const int32_t u = soldier(0, att);
    if (c.charges > 0) {
      unittab[u].ufx[0] = static_cast<int16_t>(FX_STOREDPHANTASMS);
      unittab[u].ufxval[0] = c.charges;
    }
  }
  for (int32_t i = 0; i < c.defenders; i++) soldier(1, def);
  squnits[BATX][BATY] = -1;
  squares[BATX][BATY].attacker = 0;
  squares[BATX][BATY].defender = 1;
  batloglast = -1;
  doallfights();
  EXPECT_NE(battlelog().find(c.line), std::string::npos) << c.line << "\n" << battlelog();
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
