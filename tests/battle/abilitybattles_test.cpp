// Small battles between creatures of the real monster table: each family's
// battle ability acts and says so in the battle log (clouds in the debug
// log), so the abilities the content gives them reach the rules.
#include <gtest/gtest.h>

#include "abilityharness.h"
#include "battle/battlefield.h"

namespace {

const abilitycase cases[] = {
    {"elephants trample", "War Elephant", 3, "Spearman", 12, "War Elephant tramples", false},
    {"a worm burrows", "Purple Worm", 1, "Spearman", 10, "Purple Worm burrows", false},
    {"a bile dragon spreads its cloud", "Bile Dragon", 1, "Spearman", 10, "Bile Dragon made ", true},
    {"the desert sun immolates", "Desert Sun", 1, "Spearman", 10, "is being immolated by", false},
    {"a lesser fire explodes", "Lesser Fire", 4, "Knight", 12, "Lesser Fire explodes in a huge fireball", false},
    {"a dragon frightens", "Fire Dragon", 1, "Levy", 12, "in fear", false},
    {"a troll regenerates", "Troll", 2, "Spearman", 12, "Troll regenerates ", false},
    {"an ooze splits", "Green Ooze", 2, "Knight", 8, "Green Ooze splits into two", false},
    {"an angel awes", "Arch Angel", 1, "Spearman", 12, "awe negated attack", false},
    {"a succubus seduces", "Succubus", 1, "Spearman", 10, "is being charmed by", false},
    {"a basilisk petrifies", "Basilisk", 1, "Spearman", 10, "is being petrified by", false},
    {"the king in yellow confuses", "King in Yellow", 1, "Spearman", 10, "is being struck by confusion", false},
    {"a worm digests", "Purple Worm", 1, "Spearman", 10, "from digestion", false},
    {"a carcass bursts", "Restless Carcass", 4, "Knight", 12, "explodes in a putrid cloud", false},
    {"a crystal shatters", "Crystal", 3, "Knight", 12, "explodes in a shower of shards", false},
    {"a fire elemental burns who strikes it", "Fire Elemental", 1, "Spearman", 10, "of damage from fire", false},
};

class AbilityBattle : public abilityworld, public testing::WithParamInterface<abilitycase> {};

TEST_P(AbilityBattle, TheAbilityActsAndIsLogged) {
  expectlogged(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Families, AbilityBattle, testing::ValuesIn(cases));

using BurrowList = abilityworld;

// Worms that go under and come up again: every asking for the burrowed
// units in the fight finds in the list what the walk of the unit table
// finds, and the list is dropped when the fight ends.
TEST_F(BurrowList, AgreesWithTheWalkThroughABattleOfBurrowers) {
  const int32_t worm = templaterow("Purple Worm"), spearman = templaterow("Spearman");
  ASSERT_GE(worm, 0);
  ASSERT_GE(spearman, 0);
  burrowlistaudit = true;
  burrowlistchecks = burrowlistmisses = 0;
  fighttemplates(worm, 3, spearman, 12, false);
  burrowlistaudit = false;
  const std::string all = battlelogtext();
  EXPECT_NE(all.find("Purple Worm burrows"), std::string::npos) << all;
  EXPECT_GT(burrowlistchecks, 0);
  EXPECT_EQ(burrowlistmisses, 0) << "of " << burrowlistchecks;
  // Outside the fight a unit written under directly is found by the walk.
  const int32_t u = soldier(0, worm);
  unittab[u].x = BURROWED1;
  EXPECT_EQ(nextburrowed(0, unitlast), u);
}

}  // namespace
