// The table compiler's checks of the battle abilities of the templates: each
// value lies in the range its rule uses, every ability and attribute the
// battle rules read has a carrier, a body of one square has no extra trample
// size, and every swallower wears down what it holds.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "abilityrows.h"
#include "gamedata.h"
#include "support/testdirs.h"
#include "tabletext.h"
#include "units/fx.h"

namespace {

// Exercises the ability checks in two ways: with single rows given as text, and with the real
// monster table after one thing in it is spoiled. gamedata() loads that table once and shares it
// read-only, so a test that wants it wrong works on a copy. checkbattleabilities reports on stderr
// and raises the shared count tableerrors; the tests capture the text, measure the growth of the
// count and put it back. The unspoiled table must pass, or one error per spoiled copy would prove
// nothing.
TEST(BattleAbilityRows, ValuesLieInTheRangesTheRulesUse) {
  // Each case is a label, the abilities text and the message expected, or nullptr where the row
  // must pass. With fear, 5 passes as the end of 1 to 5 and 6 is refused. Values that pass may
  // share a row, while a refused one stands alone so that its message has one cause.
  const abilityrowcase cases[] = {
      {"the widest fear", "fear=5", nullptr},
      {"a fear past every battlefield", "fear=6", "monsters.txt:2: abilities: fear=6 is outside 1 to 5"},
      {"a negative awe", "awe=-1", "monsters.txt:2: abilities: awe=-1 is outside 1 to 6"},
      {"a cloud of radius one", "poisoncloud=2 diseasecloud=2 desolcloud=2", nullptr},
      {"a cloud value that makes no cloud", "poisoncloud=1", "monsters.txt:2: abilities: poisoncloud=1 is outside 2 to 6"},
      {"a desolation over the whole field", "desolcloud=20", "monsters.txt:2: abilities: desolcloud=20 is outside 2 to 6"},
      {"a certain sleeper", "sleeper=100 snowsleeper=1", nullptr},
      {"a sleeper chance above all", "sleeper=150", "monsters.txt:2: abilities: sleeper=150 is outside 1 to 100"},
      {"a negative snow sleeper", "snowsleeper=-10", "monsters.txt:2: abilities: snowsleeper=-10 is outside 1 to 100"},
      {"a siege tunnel above certainty", "siegetunnel=101", "monsters.txt:2: abilities: siegetunnel=101 is outside 1 to 100"},
      {"a split of the whole body", "split=100", "monsters.txt:2: abilities: split=100 is outside 1 to 99"},
      {"a defiler beyond the reach", "defiler=10", "monsters.txt:2: abilities: defiler=10 is outside 1 to 9"},
      {"a trample of a tower", "trample=4", "monsters.txt:2: abilities: trample=4 is outside 1 to 3"},
      {"a weakness to fire", "fireres=-50 acidres=100", nullptr},
      {"a resistance above whole", "coldres=150", "monsters.txt:2: abilities: coldres=150 is outside -100 to 100"},
      {"a seduction that reaches too far", "seduceaura=4", "monsters.txt:2: abilities: seduceaura=4 is outside 1 to 3"},
      {"an ambush row past the enemy", "meleeambush=4", "monsters.txt:2: abilities: meleeambush=4 is outside 1 to 3"},
      {"a fire blast", "fireexpl=12 putridexpl=40", nullptr},
      {"a blast that wipes the field", "shardexpl=99", "monsters.txt:2: abilities: shardexpl=99 is outside 1 to 40"},
      {"a digestion of a whole giant", "digest=31", "monsters.txt:2: abilities: digest=31 is outside 1 to 30"},
      {"a sure air shield and the strongest clinging shields", "airshield=100 slimeshield=10 diseaseshield=10", nullptr},
      {"an air shield past certainty", "airshield=101", "monsters.txt:2: abilities: airshield=101 is outside 1 to 100"},
      {"a slime shield that weakens its bearer", "slimeshield=-2",
       "monsters.txt:2: abilities: slimeshield=-2 is outside 1 to 10"},
      {"a disease shield weighed beyond the rest", "diseaseshield=11",
       "monsters.txt:2: abilities: diseaseshield=11 is outside 1 to 10"},
      {"the fullest vengeance, regeneration and resistances",
       "vengeance=10 holyvengeance=10 varregen=25 affres=100 tangleres=1", nullptr},
      {"a vengeance past every magic resistance", "vengeance=11",
       "monsters.txt:2: abilities: vengeance=11 is outside 1 to 10"},
      {"a negative holy vengeance", "holyvengeance=-1", "monsters.txt:2: abilities: holyvengeance=-1 is outside 1 to 10"},
      {"a regeneration of half the body each round", "varregen=50",
       "monsters.txt:2: abilities: varregen=50 is outside 1 to 25"},
      {"an affliction resistance above whole", "affres=101", "monsters.txt:2: abilities: affres=101 is outside 1 to 100"},
      {"a tangle resistance counted twice", "tangleres=2", "monsters.txt:2: abilities: tangleres=2 is outside 1 to 1"},
      {"the marks of shapes, lives, gods, fire beings and trees",
       "firstshape=1 livesagain=1 divineform=1 firebeing=1 treeproof=1", nullptr},
      {"a second shape counted twice", "secondshape=2", "monsters.txt:2: abilities: secondshape=2 is outside 1 to 1"},
      {"a life regained twice a death", "livesagain=2", "monsters.txt:2: abilities: livesagain=2 is outside 1 to 1"},
      {"a divine form that is more than a mark", "divineform=3",
       "monsters.txt:2: abilities: divineform=3 is outside 1 to 1"},
      {"the greatest phantasm and releaser", "phantasm=3 releasephant=3", nullptr},
      {"a phantasm above every mirror", "phantasm=4", "monsters.txt:2: abilities: phantasm=4 is outside 1 to 3"},
      {"a releaser of no level", "releasephant=-1", "monsters.txt:2: abilities: releasephant=-1 is outside 1 to 3"},
      {"a Bandar corpse and a sure collapse", "ape=3 collapse=100 divineprotection=10", nullptr},
      {"a corpse kind past the Bandar", "ape=4", "monsters.txt:2: abilities: ape=4 is outside 1 to 3"},
      {"a collapse above certainty", "collapse=101", "monsters.txt:2: abilities: collapse=101 is outside 1 to 100"},
      {"a divine protection that swallows every blow", "divineprotection=11",
       "monsters.txt:2: abilities: divineprotection=11 is outside 1 to 10"},
      {"a fire being twice over", "firebeing=2", "monsters.txt:2: abilities: firebeing=2 is outside 1 to 1"},
  };
  expectabilityrows(cases);
}

// The weapons are kept beside the monsters because checkbattleabilities takes both; the sprite
// sections serve only the loading and are dropped.
struct gamedatatables {
  std::vector<weapon> weapons;
  std::vector<monsterrow> monsters;
};

const gamedatatables &gamedata() {
  static gamedatatables t;
  // An empty monster list means not loaded yet; after a load that left it empty, the next call
  // tries again.
  if (t.monsters.empty()) {
    std::vector<spritesection> sections;
    const std::string dir = VRK5_GAMEDATA;
    EXPECT_TRUE(loadweapons(dir, t.weapons) && loadspritesections(dir, sections) &&
                loadmonsters(dir, t.weapons, sections, t.monsters));
  }
  return t;
}

// Packs the kept entries to the front, because id 0 ends the list and a hole would hide what
// follows it. Taking 7 out of ids 7, 9, 7, 4 writes 9 to slot 0 and 4 to slot 1. Every entry with
// the id goes, and a row without it keeps its list.
void removeability(monsterrow &r, int32_t id) {
  int32_t n = 0;
  // A full list has no closing 0, hence the bound; n never passes i, so no entry is overwritten
  // before it is read.
  for (int32_t i = 0; i < MAXMONFX && r.m.fx[i].id != 0; i++)
    if (r.m.fx[i].id != id) r.m.fx[n++] = r.m.fx[i];
  // Without this the old tail would remain: in the example slots 2 and 3 still hold 7 and 4, the
  // removed id among them.
  for (int32_t i = n; i < MAXMONFX; i++) r.m.fx[i] = {0, 0};
}

void removeeverywhere(std::vector<monsterrow> &monsters, int32_t id) {
  for (monsterrow &r : monsters) removeability(r, id);
}

// Gives the index of the first row with exactly this name, or -1. That is its place in the vector,
// not its line in monsters.txt.
int32_t rowof(const std::vector<monsterrow> &monsters, const char *name) {
  for (size_t i = 0; i < monsters.size(); i++)
    if (strcmp(monsters[i].m.name, name) == 0) return static_cast<int32_t>(i);
  return -1;
}

TEST(BattleAbilityRows, TheTableCarriesEveryBattleAbility) {
  const gamedatatables &t = gamedata();
  ASSERT_FALSE(t.monsters.empty());
  const int32_t before = tableerrors;
  testing::internal::CaptureStderr();
  checkbattleabilities(t.weapons, t.monsters);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(tableerrors, before) << out;
  // Puts the shared count back, so a complaint here does not weigh on tests that run after it.
  tableerrors = before;
}

TEST(BattleAbilityRows, AMissingCarrierOrAWrongPairIsNamed) {
  const gamedatatables &t = gamedata();
  ASSERT_FALSE(t.monsters.empty());
  const int32_t worm = rowof(t.monsters, "Purple Worm");
  const int32_t elephant = rowof(t.monsters, "War Elephant");
  ASSERT_GE(worm, 0);
  ASSERT_GE(elephant, 0);
  // The line comes from the row itself, so the expected text still fits when rows move in
  // monsters.txt.
  const std::string wormline = "monsters.txt:" + std::to_string(t.monsters[worm].line) + ": abilities: ";
  // This prefix names the abilities field; the two elephant cases about spec bits build their own,
  // because their message names spec instead.
  const std::string elephantline = "monsters.txt:" + std::to_string(t.monsters[elephant].line) + ": abilities: ";
  // spoil is a plain function pointer, which works because the lambdas capture nothing; they get
  // the row indexes as arguments instead. error is a std::string because some messages are joined
  // with a line number at run time.
  struct carriercase {
    const char *what;
    void (*spoil)(std::vector<monsterrow> &m, int32_t worm, int32_t elephant);
    std::string error;
  };
  // Cases that strip something from the whole table expect a message with no line, since no single
  // row is at fault; cases that spoil one row expect that row's line. The last two set both bits
  // of a clashing pair, so neither bit has to be there already.
  const carriercase cases[] = {
      {"nobody frightens", [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("fear")); },
       "monsters.txt: no template has the battle ability fear"},
      {"nobody makes a disease cloud",
       [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("diseasecloud")); },
       "monsters.txt: no template has the battle ability diseasecloud"},
      {"nobody regenerates",
       [](std::vector<monsterrow> &m, int32_t, int32_t) {
         // Attributes are bits of spec and not entries of fx, so they are taken away with a mask
         // and the row's other bits stay.
         for (monsterrow &r : m) r.m.spec &= ~SPEC_REGENERATION;
       },
       "monsters.txt: no template has the attribute regeneration"},
      {"a worm that never digests",
       [](std::vector<monsterrow> &m, int32_t w, int32_t) {
         // Either ability is enough for a swallower, so both must go for the worm to be refused.
         removeability(m[w], fxid("digest"));
         removeability(m[w], fxid("incorporate"));
       },
       wormline + "a swallower without digest or incorporate"},
      {"a small body with a wide trample",
       [](std::vector<monsterrow> &m, int32_t, int32_t e) {
         // The elephant's trample size stays as the table has it; shrinking the body to 1 x 1 is
         // what makes the pair wrong.
         m[e].bodyw = 1;
         m[e].bodyh = 1;
       },
       elephantline + "tramplexsize on a body of one square"},
      {"nobody is lucky",
       [](std::vector<monsterrow> &m, int32_t, int32_t) {
         for (monsterrow &r : m) r.m.spec &= ~SPEC_LUCKY;
       },
       "monsters.txt: no template has the attribute lucky"},
      {"nobody resists a swallowing",
       [](std::vector<monsterrow> &m, int32_t, int32_t) {
         for (monsterrow &r : m) r.m.spec &= ~SPEC_SWALLOWRES;
       },
       "monsters.txt: no template has the attribute swallowres"},
      {"nobody turns arrows with the wind",
       [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("airshield")); },
       "monsters.txt: no template has the battle ability airshield"},
      {"nobody slimes who strikes it",
       [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("slimeshield")); },
       "monsters.txt: no template has the battle ability slimeshield"},
      {"nobody avenges a blow",
       [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("vengeance")); },
       "monsters.txt: no template has the battle ability vengeance"},
      {"nobody heals by its own measure",
       [](std::vector<monsterrow> &m, int32_t, int32_t) { removeeverywhere(m, fxid("varregen")); },
       "monsters.txt: no template has the battle ability varregen"},
      {"a regenerating elephant whose body never heals",
       [](std::vector<monsterrow> &m, int32_t, int32_t e) { m[e].m.spec |= SPEC_REGENERATION | SPEC_NOHEAL; },
       "monsters.txt:" + std::to_string(t.monsters[elephant].line) +
           ": spec: regenerates, but noheal without falselife stops it"},
      {"an elephant with two shields",
       [](std::vector<monsterrow> &m, int32_t, int32_t e) { m[e].m.spec |= SPEC_LARGESHIELD | SPEC_MAGICSHIELD; },
       "monsters.txt:" + std::to_string(t.monsters[elephant].line) +
           ": spec: both largeshield and magicshield; a body holds one shield"},
  };
  for (const carriercase &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so spoils do not add up and the shared table stays whole.
    // Copying keeps the order, so worm and elephant still point at their rows.
    std::vector<monsterrow> monsters = t.monsters;
    c.spoil(monsters, worm, elephant);
    const int32_t before = tableerrors;
    testing::internal::CaptureStderr();
    checkbattleabilities(t.weapons, monsters);
    const std::string out = testing::internal::GetCapturedStderr();
    // Exactly one, so a spoil that also breaks a second rule fails here even when the wanted
    // message is present.
    EXPECT_EQ(tableerrors - before, 1) << out;
    EXPECT_NE(out.find(c.error), std::string::npos) << out;
    tableerrors = before;
  }
}

}  // namespace
