// The dead rise: raising humanoid and animal corpses, possession, and the
// sense of the dead on a square.
#include <string>

#include <gtest/gtest.h>

#include "fxworld.h"
#include "magic/fxcreatures.h"
#include "magic/fxdead.h"
#include "magic/ritualreqs.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "runtime/translate.h"
#include "support/worldfixture.h"
#include "units/finders.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/worldterrains.h"

namespace {

// Fills the corpse counts of the caster's square, runs a raising on it and weighs the units that
// rose, counted by name, against the corpses left, as one corpse makes one unit. How many rise is
// drawn, so the tests replay seeds or check sums and limits. Units stay on the square until
// resetunits, so a test that loops over seeds refills the corpses and allows for the units already
// there. A further test checks how the counts turn into the text of deadpresence.
class FxDead : public fxworld {
 protected:
  static int16_t *corpses() { return squares[5][5].corpses; }
  static int32_t raised(const char *name) { return countnamedunits(5, 5, name); }
};

TEST_F(FxDead, OneLittleCorpseGivesOneLittleSoulless) {
  corpses()[CORPSE_LITTLE] = 1;
  EXPECT_EQ(cast({{FX_RAISEDEAD, 1}}), 1);
  EXPECT_EQ(raised("Little Soulless"), 1);
  EXPECT_EQ(raised("Little Longdead"), 0);
  EXPECT_EQ(corpses()[CORPSE_LITTLE], 0);
}

TEST_F(FxDead, PyramidDeadNeverRiseSoulless) {
  squares[5][5].terrain = TERR_PYRAMIDS;
  // The units pile up over the seeds, and the Longdead checked after the loop show that somebody
  // rose at all; the zero counts alone would also hold for a raising that did nothing.
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    corpses()[CORPSE_HUMAN] = 6;
    raisedead(cnr);
    EXPECT_EQ(raised("Soulless"), 0);
  }
  EXPECT_GT(raised("Longdead"), 0);
}

TEST_F(FxDead, StrainOfAHundredDead) {
  // Kind 1 split in two shares takes every corpse when the first share is 0.
  corpses()[CORPSE_HUMAN] = 150;
  for (uint32_t seed = 1; seed <= 200; seed++) {
    seedrnd(seed);
    const randstate s = rndstate();
    const int32_t a = rnd(151);
    // Repeats the two draws of the raising to foretell its total without casting: a is 0 to 150, b
    // is 1 to what is left. With a = 40 and rnd(110) = 59, b is 60 and the total 100.
    const int32_t b = 150 - a <= 1 ? 150 - a : rnd(150 - a) + 1;
    if (a + b != 100) continue;
    // Puts the generator back to where s was taken, so that raisedead makes the same draws as the
    // forecast.
    seedrnd(seed);
    comtab[cnr].insanity = 0;
    raisedead(cnr);
    const randstate after = rndstate();
    const int32_t total = drawssince(s);
    const int32_t strain = comtab[cnr].insanity;
    // The strain is the last thing drawn: find where its die started.
    bool found = false;
    // How many draws the die took is not known here, so 1 to 10 are tried: go back k draws from
    // the end, roll, and accept when the generator lands on the very same state and the die plus
    // 11 is the strain. A die of 7 goes with a strain of 18.
    for (int32_t k = 1; k <= 10 && !found; k++) {
      setrndstate(rndstateafter(s, total - k));
      const int32_t die = rolldieopenhalf(20);
      const randstate end = rndstate();
      found = end.pos == after.pos && end.rot == after.rot && end.xr == after.xr && die + 11 == strain;
    }
    EXPECT_TRUE(found) << strain;
    return;
  }
  FAIL() << "no seed raises exactly 100";
}

TEST_F(FxDead, AnimalCorpsesNeedTheAnimalRitual) {
  corpses()[CORPSE_ANIMAL] = 4;
  corpses()[CORPSE_BEAST] = 3;
  batshow = 1;
  EXPECT_EQ(cast({{FX_RAISEDEAD, 1}}), 1);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "4000 Ritual failed due to no humanoid corpses found.");
  EXPECT_EQ(corpses()[CORPSE_ANIMAL], 4);
  EXPECT_EQ(cast({{FX_RAISEANIMALS, 1}}), 1);
  batshow = 0;
  // Which of the four kinds rise is drawn, so their sum n is used: of the 4 + 3 corpses 7 - n have
  // to be left.
  const int32_t n = raised("Longdead Animal") + raised("Restless Carcass") + raised("Longdead Beast") +
                    raised("Carcass Beast");
  EXPECT_GT(n, 0);
  EXPECT_EQ(corpses()[CORPSE_ANIMAL] + corpses()[CORPSE_BEAST], 7 - n);
  corpses()[CORPSE_ANIMAL] = corpses()[CORPSE_BEAST] = 0;
  popups.clear();
  batshow = 1;
  EXPECT_EQ(cast({{FX_RAISEANIMALS, 1}}), 1);
  batshow = 0;
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "4000 Ritual failed due to no animal corpses found.");
}

// A mod that translates the pop-ups has its text shown.
TEST_F(FxDead, TheNoCorpsesPopupsAreTranslated) {
  ASSERT_EQ(addtranslation("Ritual failed due to no humanoid corpses found.", "Keine Leichen."), 0);
  ASSERT_EQ(addtranslation("Ritual failed due to no animal corpses found.", "Keine Tierleichen."), 0);
  batshow = 1;
  cast({{FX_RAISEDEAD, 1}});
  cast({{FX_RAISEANIMALS, 1}});
  batshow = 0;
  // Translations outlast the test, so they are cleared before the checks, where a failed ASSERT
  // would leave the function at once.
  cleartranslations();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0], "4000 Keine Leichen.");
  EXPECT_EQ(popups[1], "4000 Keine Tierleichen.");
}

TEST_F(FxDead, PossessionWithMaximumThreeRaisesBandarFirst) {
  for (uint32_t seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    corpses()[CORPSE_BANDAR] = 10;
    corpses()[CORPSE_HUMAN] = 5;
    const int32_t before = raised("Possessed Longdead Bandar") + raised("Possessed Soulless Bandar");
    EXPECT_EQ(cast({{FX_APEPOSS, 3}}), 1);
    const int32_t n = raised("Possessed Longdead Bandar") + raised("Possessed Soulless Bandar") - before;
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    EXPECT_EQ(corpses()[CORPSE_BANDAR], 10 - n);
    // The limit of 3 goes to the bandars first. When they fill it, the 5 human corpses must be
    // untouched; with fewer bandars risen, the human count is left open.
    EXPECT_EQ(corpses()[CORPSE_HUMAN], n == 3 ? 5 : corpses()[CORPSE_HUMAN]);
  }
  for (int32_t k = 0; k < CORPSEKINDS; k++) corpses()[k] = 0;
  batshow = 1;
  EXPECT_EQ(cast({{FX_APEPOSS, 3}}), 1);
  batshow = 0;
  EXPECT_EQ(popups.back(), "4000 Ritual failed due to no suitable corpses found.");
}

TEST_F(FxDead, PresenceOfTheDead) {
  snprintf(comtab[cnr].name, sizeof comtab[cnr].name, "Orwen");
  // The level follows the total: 2 gives 0, 3 gives 1, 10 gives 2, 25 gives 3, 75 and 100 give 4,
  // 249 gives 5. The second sentence follows the share of animals: 2 of 10 adds nothing, 6 of 25
  // "some", 45 of 75 "most", 95 of 100 "almost all". From level 1 on, a text without that sentence
  // keeps a trailing space.
  struct presencecase {
    int16_t human, animal;
    int32_t level;
    const char *text;
  } cases[] = {
      {2, 0, 0, "Orwen cannot feel the presence of the dead here."},
      {0, 2, 0, "Orwen cannot feel the presence of the dead here."},
      {3, 0, 1, "Orwen feels a slight presence of the dead here. "},
      {8, 2, 2, "Orwen feels the presence of the dead here. "},
      {19, 6, 3, "Orwen feels a strong presence of the dead here. Some of the dead seem to be animals."},
      {30, 45, 4, "Orwen is overwhelmed by the presence of the dead here. Most of the dead seem to be animals."},
      {5, 95, 4, "Orwen is overwhelmed by the presence of the dead here. Almost all of the dead seem to be animals."},
      {100, 149, 5, "Orwen is truly overwhelmed by the presence of the dead here. Most of the dead seem to be animals."},
  };
  for (const presencecase &c : cases) {
    SCOPED_TRACE(c.text);
    corpses()[CORPSE_HUMAN] = c.human;
    corpses()[CORPSE_ANIMAL] = c.animal;
    int32_t level = -1;
    EXPECT_STREQ(deadpresence(su, 5, 5, &level), c.text);
    EXPECT_EQ(level, c.level);
  }
}

TEST_F(FxDead, SameSeedSameDead) {
  std::string first;
  for (int32_t k = 0; k < 2; k++) {
    resetunits();
    seedrnd(4242);
    corpses()[CORPSE_HUMAN] = 40;
    corpses()[CORPSE_GIANT] = 7;
    corpses()[CORPSE_BANDAR] = 9;
    raisedead(cnr);
    // Byte copies of the used units and the corpse counts. The explicit length keeps zero bytes,
    // and a different number of units shows as a different length.
    std::string state(reinterpret_cast<const char *>(unittab), sizeof(unit) * static_cast<size_t>(unitlast + 1));
    state.append(reinterpret_cast<const char *>(corpses()), sizeof(int16_t) * CORPSEKINDS);
    if (k == 0) first = state;
    else EXPECT_EQ(state, first);
  }
}

}  // namespace
