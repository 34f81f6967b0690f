// Ritual effects that summon, copy, promote and call creatures.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "fxworld.h"
#include "magic/fxcreatures.h"
#include "magic/fxplaces.h"
#include "magic/ritualreqs.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "turn/messages.h"
#include "units/finders.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/treq.h"
#include "worldgen/worldterrains.h"

namespace {

// CALLFX + 1 has to remain an ability that no unit here has, since
// SumAllFxPassesOverUnitsBesideTheCaster uses it for a call that goes unanswered.
constexpr int32_t CALLFX = 611;  // an ability the calls look for

// Apart from Promotion, which calls promotion directly, the tests hand cast a list of effect and
// value pairs, run in list order, and read the outcome off the tables, the log or the pop-ups. A
// cast that runs through returns 1, even when nobody came; a negative result is a code that tells
// why it ended early. batshow is set to 1 for the casts whose pop-ups are read.
class FxCreatures : public fxworld {
 protected:
  static int32_t count(int32_t m, int32_t x = 5, int32_t y = 5) { return countmonunits(x, y, m, HUMAN); }
  static const char *name(int32_t m) { return montab[m].name; }
};

TEST_F(FxCreatures, UpgradeStrings) {
  struct upcase {
    const char *what;
    int32_t lower, upper;     // units of m and of m + 1 on the square
    int32_t wantlower, wantupper, summoned;
  } cases[] = {
      {"units of m rise", 3, 0, 1, 2, 0},
      {"a unit of m + 1 is converted in place", 0, 1, 0, 1, 0},
      {"nobody to upgrade: summoned", 0, 0, 1, 0, 1},
  };
  char upgrade[64];
  snprintf(upgrade, sizeof upgrade, "(!)%s", name(TROOP));
  // The effect value of 2 limits the rise: of three TROOP two become TROOP + 1 and one stays. With
  // one TROOP + 1 and no TROOP the counts stay as they are, and just the log tells of the
  // conversion.
  for (const upcase &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    for (int32_t k = 0; k < c.lower; k++) putunit(5, 5, HUMAN, TROOP, cnr);
    for (int32_t k = 0; k < c.upper; k++) putunit(5, 5, HUMAN, TROOP + 1, cnr);
    std::string log;
    int32_t result = 0;
    log = logof(1, [&] { result = cast({{FX_SUMMONING, 2}}, 5, 5, {upgrade}); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count(TROOP), c.wantlower);
    EXPECT_EQ(count(TROOP + 1), c.wantupper);
    EXPECT_EQ(log.find("summoning, new spell to existing unit") != std::string::npos, c.upper > 0 && c.lower == 0);
  }
}

// The first monster has no rank below it to rise from: its upgrade string
// summons, and nobody on the square rises.
TEST_F(FxCreatures, AnUpgradeStringOfTheFirstMonsterSummons) {
  char upgrade[64];
  snprintf(upgrade, sizeof upgrade, "(!)%s", name(0));
  for (int32_t k = 0; k < 3; k++) putunit(5, 5, HUMAN, 0, cnr);
  EXPECT_EQ(cast({{FX_SUMMONING, 2}}, 5, 5, {upgrade}), 1);
  EXPECT_EQ(count(1), 0);
  EXPECT_GT(count(0), 3);
}

TEST_F(FxCreatures, NoOneAnswered) {
  batshow = 1;
  EXPECT_EQ(cast({{FX_SUMMONING, 1}, {FX_NOSUMSTRWARN, 1}}, 5, 5, {"Nobody Of This Name"}), 1);
  batshow = 0;
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back(), "3000 No one answered the summoning");
}

TEST_F(FxCreatures, PlaneSummonCallsAnIndependentByAbility) {
  setmonability(TROOP, CALLFX, 5);
  const int32_t far = putunit(70, 5, PL_INDEPENDENTS, TROOP);
  batshow = 1;
  EXPECT_EQ(cast({{FX_PLANESUMMON, 2}}), 1);
  EXPECT_EQ(popups.back(), "3000 No one answered the summoning");
  EXPECT_EQ(unittab[far].x, 70);
  // Cleared so that the emptiness checked below speaks for the second cast alone, where
  // FX_SUMMONFX names the ability before FX_PLANESUMMON looks for it.
  popups.clear();
  EXPECT_EQ(cast({{FX_SUMMONFX, CALLFX}, {FX_PLANESUMMON, 2}}), 1);
  batshow = 0;
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(unittab[far].x, 5);
  EXPECT_EQ(unittab[far].y, 5);
}

TEST_F(FxCreatures, SumAllFxPassesOverUnitsBesideTheCaster) {
  setmonability(TROOP, CALLFX, 5);
  putunit(5, 5, HUMAN, TROOP, cnr);
  putunit(5, 5, HUMAN, TROOP, cnr);
  // drawssince counts from this snapshot, so nothing else that draws may come between the two.
  const randstate before = rndstate();
  EXPECT_EQ(cast({{FX_SUMALLFX, CALLFX}}), 1);
  // 25 passes, each drawing among the two units found.
  EXPECT_EQ(drawssince(before), SUMALLFX_PASSES);
  batshow = 1;
  EXPECT_EQ(cast({{FX_SUMALLFX, CALLFX + 1}}), 1);
  batshow = 0;
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], "3000 No one answered the summoning");
}

TEST_F(FxCreatures, SimulacrumCopiesNameAndSpells) {
  snprintf(comtab[cnr].name, sizeof comtab[cnr].name, "Orwen");
  unit &u = unittab[su];
  u.spells[0] = 3;
  u.spells[1] = 9;
  u.spells[2] = -1;
  u.memspells[0] = 9;
  u.memspells[1] = -1;
  const int32_t before = comlast;
  EXPECT_EQ(cast({{FX_SIMULACRUM, 1}}), 1);
  // The copy is looked up as the last commander, so without exactly one new entry the checks below
  // would read the wrong one.
  ASSERT_EQ(comlast, before + 1);
  const com &c = comtab[comlast];
  const unit &copy = unittab[c.unr];
  EXPECT_STREQ(c.name, "Orwen");
  EXPECT_EQ(copy.mnr, SCRYER);
  // memcmp covers the whole arrays, so the entries behind the -1 have to match as well.
  EXPECT_EQ(memcmp(copy.spells, u.spells, sizeof u.spells), 0);
  EXPECT_EQ(memcmp(copy.memspells, u.memspells, sizeof u.memspells), 0);
  EXPECT_EQ(c.rituals[0], 0);
  EXPECT_TRUE(copy.flags2 & (uint64_t{1} << 28));
  EXPECT_TRUE(unittab[su].flags2 & (uint64_t{1} << 29));
}

TEST_F(FxCreatures, CallOfTheWildTellsTheOthers) {
  controller[1] = CTRL_HUMAN;
  EXPECT_EQ(cast({{FX_CALLOFTHEWILD, 10}}), 1);
  // The text is checked inside the loop, where a message that was not sent would go unnoticed;
  // told makes that case fail.
  bool told = false;
  for (int32_t m = 0; m <= msglast; m++)
    if (messages[m].to == 1 && std::string(messages[m].title) == "Call of the Wild") {
      told = true;
      EXPECT_STREQ(messages[m].text,
                   "Suddenly huge numbers of animals and other critters have appeared in Forests and Jungles all "
                   "over Veltmark.");
    }
  EXPECT_TRUE(told);
}

TEST_F(FxCreatures, StartAssMarksTheServedPlayer) {
  putench(46, HUMAN, 8, 8);
  putench(34, HUMAN, 9, 9);
  EXPECT_EQ(cast({{FX_SETPLAYER, 3}, {FX_STARTASS, 100}}), 1);
  struct guildcase {
    const char *name;
    int32_t x, y;
  } cases[] = {{"Guild Stalker", 8, 8}, {"Guild Assassin", 9, 9}};
  for (const guildcase &c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t u = randomnamedunit(HUMAN, c.x, c.y, c.name);
    ASSERT_GE(u, 0);
    int32_t value = -1;
    for (int32_t k = 0; k < MAXUFX; k++)
      if (unittab[u].ufx[k] == FX_GUILDOWNER) value = unittab[u].ufxval[k];
    // 103 is 100 plus the player 3 that FX_SETPLAYER chose earlier in the same list. The value
    // stays -1, and fails here, when no slot holds FX_GUILDOWNER.
    EXPECT_EQ(value, 103);
  }
}

TEST_F(FxCreatures, Promotion) {
  char list[6][RITUALSTRING_SIZE] = {};
  snprintf(list[0], RITUALSTRING_SIZE, "%s", name(TROOP));
  snprintf(list[1], RITUALSTRING_SIZE, "%s", name(CREATED));
  snprintf(list[2], RITUALSTRING_SIZE, "%s", name(LONER));
  snprintf(list[3], RITUALSTRING_SIZE, "%s", name(BURNER));
  for (int32_t k = 0; k < 3; k++) putunit(5, 5, HUMAN, TROOP, cnr);
  for (int32_t k = 0; k < 4; k++) putunit(5, 5, HUMAN, LONER, cnr);
  // The list holds pairs of source and target name, and the maximum of 5 is shared by them: three
  // TROOP turn first, which leaves two of the four LONER to become BURNER. The empty names after
  // the second pair end the list.
  EXPECT_GE(promotion(HUMAN, 5, 5, 5, -1, list), 0);
  EXPECT_EQ(count(CREATED), 3);
  EXPECT_EQ(count(BURNER), 2);
  EXPECT_EQ(count(LONER), 2);

  // A "(n)" source counts only where the square meets n.
  snprintf(list[0], RITUALSTRING_SIZE, "(%d)%s", TERR_PYRAMIDS, name(LONER));
  snprintf(list[1], RITUALSTRING_SIZE, "%s", name(KINMON));
  // Ends the list after the new pair. The LONER to BURNER pair of the first list would otherwise
  // still convert here and spoil the expected -1.
  list[2][0] = 0;
  EXPECT_EQ(promotion(HUMAN, 5, 5, 5, -1, list), -1);
  squares[5][5].terrain = TERR_PYRAMIDS;
  // The two LONER left over from the first promotion turn, and the 4 in place of -1 makes them
  // units of player 4.
  EXPECT_GE(promotion(HUMAN, 5, 5, 5, 4, list), 0);
  EXPECT_EQ(countmonunits(5, 5, KINMON, 4), 2);

  // A source without its target, and a maximum of 0.
  snprintf(list[0], RITUALSTRING_SIZE, "%s", name(TROOP));
  list[1][0] = 0;
  const std::string log = logof(1, [&] { EXPECT_EQ(promotion(HUMAN, 5, 5, 5, -1, list), -9); });
  EXPECT_NE(log.find("*** bad promotion"), std::string::npos);
  EXPECT_EQ(promotion(HUMAN, 5, 5, 0, -1, list), -9);

  // The commander variant: the first pair that converts a commander ends the list.
  const int32_t other = actor(5, 5, HUMAN, TROOP);
  snprintf(list[0], RITUALSTRING_SIZE, "%s", name(UNIQUEMON));
  snprintf(list[1], RITUALSTRING_SIZE, "%s", name(CREATED));
  snprintf(list[2], RITUALSTRING_SIZE, "%s", name(SCRYER));
  snprintf(list[3], RITUALSTRING_SIZE, "%s", name(CREATED));
  snprintf(list[4], RITUALSTRING_SIZE, "%s", name(TROOP));
  snprintf(list[5], RITUALSTRING_SIZE, "%s", name(CREATED));
  (void)other;
  // No UNIQUEMON commander stands here, so the second pair turns the SCRYER commander and the
  // third is not reached, which leaves the TROOP commander as it was. The result is the index of
  // the converted unit.
  const int32_t u = promotion(HUMAN, 5, 5, PROMOTION_COMMANDER, -1, list);
  ASSERT_GE(u, 0);
  EXPECT_GE(unitcom(u), 0);
  EXPECT_EQ(unittab[u].mnr, CREATED);
  EXPECT_EQ(unittab[comtab[other].unr].mnr, TROOP);
}

// The codes of promotion come through as the result of the cast: -1 when no unit matches a source,
// -9 when a source has no target. Adding one TROOP is enough to let the first list succeed.
TEST_F(FxCreatures, PromotionEffectEndsTheCastWhenNothingConverts) {
  EXPECT_EQ(cast({{FX_PROMOTION, 3}}, 5, 5, {name(TROOP), name(CREATED)}), -1);
  EXPECT_EQ(cast({{FX_PROMOTION, 3}}, 5, 5, {name(TROOP)}), -9);
  putunit(5, 5, HUMAN, TROOP, cnr);
  EXPECT_EQ(cast({{FX_PROMOTION, 3}}, 5, 5, {name(TROOP), name(CREATED)}), 1);
  EXPECT_EQ(count(CREATED), 1);
}

}  // namespace
