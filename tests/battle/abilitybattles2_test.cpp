// Small battles between creatures of the real monster table, for the ways a
// creature turns a blow aside or pays it back: luck, shields, evasion, the
// slime and disease that cling to whoever strikes, vengeance and the
// regeneration of a creature that heals by its own measure. Each acts and says
// so in the battle log (the strike-backs of slime and disease in the debug
// log, which names their weapon).
#include <gtest/gtest.h>

#include "abilityharness.h"

namespace {

const abilitycase cases[] = {
    {"a tanuki's luck", "Tanuki", 4, "Spearman", 8, "luck negated attack", false},
    {"an air elemental turns arrows", "Air Elemental", 1, "Archer", 10, "air shield negated attack", false},
    {"a rune shield parries", "Chosen of Dvalin", 3, "Levy", 10, "shield parry reduces damage by", false},
    {"a tengu evades", "Konoha Tengu", 4, "Spearman", 8, "evasion negated attack", false},
    {"a shambler slimes who strikes it", "Shambler", 2, "Spearman", 8, "on Spearman with Slime Aura", true},
    {"a giant rat infects who bites it", "Giant Rat", 6, "Spearman", 6, "on Spearman with Cause Disease", true},
    {"an erinye turns the blow back", "Erinye", 1, "Spearman", 10, "blood vengeance turned damage back", false},
    {"a templar smites the undead that strike him", "Templar", 4, "Soulless", 12, "holy vengeance strikeback", false},
    {"a vampire heals by its own measure", "Vampire", 2, "Spearman", 10, "Vampire regenerates ", false},
};

class DefenceBattle : public abilityworld, public testing::WithParamInterface<abilitycase> {};

TEST_P(DefenceBattle, TheDefenceActsAndIsLogged) {
  expectlogged(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Defences, DefenceBattle, testing::ValuesIn(cases));

}  // namespace
