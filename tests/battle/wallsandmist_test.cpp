// The cell effects that strike the units on them once per round.
#include "battle/wallsandmist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

using WallsAndMist = movefield;

// Places a new soldier of the given template and returns what stand returns, a value the tests
// below may ignore, since they read the log and the cell flags instead.
int32_t at(int32_t player, int32_t mnr, int32_t col, int32_t row) { return stand(soldier(player, mnr), col, row); }

// The weapons that struck, in order, from the log's strike lines.
std::vector<std::string> strikes(const std::string &log) {
  std::vector<std::string> out;
  // The effects strike without an attacker, so their log lines name the striker "No one" and put
  // the weapon's name after this key, up to the end of the line.
  const std::string key = " with ";
  size_t at = 0;
  while ((at = log.find("weaponhit No one", at)) != std::string::npos) {
    const size_t w = log.find(key, at) + key.size();
    const size_t end = log.find('\n', w);
    out.push_back(log.substr(w, end - w));
    // The search resumes at the line's end, so one strike line yields one name. Should the last
    // line lack a newline, end is npos: substr takes the rest and the next find fails, which ends
    // the loop.
    at = end;
  }
  return out;
}

using names = std::vector<std::string>;

TEST_F(WallsAndMist, EachEffectInBothModes) {
  const struct {
    const char *what;
    uint32_t flag;
    std::vector<drawwant> draws;
    // The weapons expected in mode 0 and in mode 1. The clouds and the gas trap list the same
    // weapon in both, while the walls have an empty aftermath because they strike only during the
    // fight.
    names fight, aftermath;
    const char *line;  // the fight's log line, "" none
  } cases[] = {
      {"poison cloud", BSQ_POISON, {}, {"Poison"}, {"Poison"}, ""},
      {"gas trap", BSQ_GASTRAP, {}, {"Poison"}, {"Poison"}, ""},
      {"disease cloud", BSQ_DISEASE, {}, {"Disease Cloud"}, {"Disease Cloud"}, ""},
      {"desolation cloud", BSQ_DESOLATION, {}, {"Desolation Cloud"}, {"Desolation Cloud"}, ""},
      {"wall of fire", BSQ_VAFUR, {}, {"Fire"}, {}, "Wall of Fire strikes Test Footman"},
      {"wall of lightning on a low draw", BSQ_STORM, {{100, 0, 49}}, {"Shock"}, {}, "Wall of Lightning strikes"},
      {"wall of lightning on a high draw", BSQ_STORM, {{100, 50, 99}}, {}, {}, ""},
      {"wall of confusion on a low draw", BSQ_RAINBOW, {{100, 0, 24}}, {"Confusion"}, {},
       "Wall of Confusion strikes"},
      {"wall of confusion on a high draw", BSQ_RAINBOW, {{100, 25, 99}}, {}, {}, ""},
      {"wall of death", BSQ_UNLIFE, {}, {"Wall of Death (mr)", "Wall of Death (aff,mr)"}, {}, "Wall of Death strikes"},
      {"shroud of darkness", BSQ_DARKNESS, {}, {"Wall of Darkness (dmg)", "Wall of Darkness (fear)"}, {},
       "Shroud of Darkness strikes"},
      {"wall of torment", BSQ_TORMENT, {}, {"Wall of Torment"}, {}, "Wall of torment attacks Test Footman"},
  };
  for (const auto &c : cases)
    for (int32_t mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " after the battle" : " in the fight"));
      // Both modes of a case need their own field: a flag or a footman left from the pass before
      // would add strikes to the log.
      emptyfield(40);
      montab[FOOTMAN].hp = 200;
      at(0, FOOTMAN, 10, 10);
      flag(10, 10, c.flag);
      // The scripted ranges fix the outcome of a wall that strikes by chance. Lightning strikes on
      // 0 to 49 of 100 and spares on 50 to 99; confusion strikes on 0 to 24 and spares from 25.
      if (!c.draws.empty()) scriptdraws(c.draws);
      const std::string log = logof([&] { wallsandmist(mode); });
      EXPECT_EQ(strikes(log), mode ? c.aftermath : c.fight) << log;
      if (!mode && c.line[0]) {
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
      }
      // Striking uses the trap up, in the fight and after it alike, so its flag must be gone from
      // the cell.
      if (c.flag == BSQ_GASTRAP) {
        EXPECT_EQ(batcell(10, 10)->flags & BSQ_GASTRAP, 0u);
      }
    }
}

TEST_F(WallsAndMist, EachKindStrikesAUnitOncePerCall) {
  montab[GIANT].hp = 500;
  montab[GIANT].move = MV_HUGE;
  at(0, GIANT, 10, 10);
  // Three cells carry poison and fire and a fourth carries disease, which makes seven pairs of
  // cell and effect. Only three strikes are expected, because a kind that has struck the giant
  // does not strike it again in the same call.
  for (const auto &c : {std::pair{10, 10}, {11, 11}, {12, 12}}) flag(c.first, c.second, BSQ_POISON | BSQ_VAFUR);
  flag(11, 10, BSQ_DISEASE);
  const std::string log = logof([] { wallsandmist(0); });
  EXPECT_EQ(strikes(log), (names{"Poison", "Fire", "Disease Cloud"})) << log;
}

TEST_F(WallsAndMist, DefendersWalkThroughTheirWallsButNotTheirClouds) {
  montab[FOOTMAN].hp = 200;
  at(1, FOOTMAN, 10, 10);
  // Three effects lie under this defender and none may strike: the two walls and the trap spare
  // their own side. The cloud under the second defender makes no such difference.
  flag(10, 10, BSQ_VAFUR | BSQ_UNLIFE | BSQ_GASTRAP);
  at(1, FOOTMAN, 12, 10);
  flag(12, 10, BSQ_POISON);
  // A third party allied to nobody is struck.
  at(2, FOOTMAN, 14, 10);
  flag(14, 10, BSQ_VAFUR);
  const std::string log = logof([] { wallsandmist(0); });
  // The single Poison comes from the defender in the cloud and the single Fire from player 2,
  // whose unit stands in a wall like the first defender's.
  EXPECT_EQ(strikes(log), (names{"Poison", "Fire"})) << log;
  // A trap that spared the unit on it is not used up, unlike one that struck.
  EXPECT_NE(batcell(10, 10)->flags & BSQ_GASTRAP, 0u);
}

TEST_F(WallsAndMist, PiecesBurnAndTakeLightningOnly) {
  const struct {
    uint32_t flag;
    std::vector<drawwant> draws;
    names want;
  } cases[] = {
      {BSQ_VAFUR, {}, {"Fire"}},
      {BSQ_STORM, {{100, 0, 49}}, {"Shock"}},
      {BSQ_RAINBOW, {}, {}},
      {BSQ_UNLIFE, {}, {}},
      {BSQ_DARKNESS, {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.flag);
    emptyfield(40);
    montab[WALLPIECE].hp = 200;
    piece(WALLPIECE, 10, 10);
    flag(10, 10, c.flag);
    if (!c.draws.empty()) scriptdraws(c.draws);
    // The generator's state is kept so that the check below can count draws. An effect that passes
    // over pieces must do so before it rolls for its chance, or later random results would shift.
    const randstate before = rndstate();
    const std::string log = logof([] { wallsandmist(0); });
    EXPECT_EQ(strikes(log), c.want) << log;
    // Only the cases without a strike are held to zero draws, since lightning at least has to roll
    // for its chance.
    if (c.want.empty()) {
      EXPECT_EQ(drawssince(before), 0);
    }
  }
}

TEST_F(WallsAndMist, PoisonousMistCloudsTheAttackersHalf) {
  putench(ENCH_POISONMIST, 0, BATX, BATY);
  const randstate before = rndstate();
  const std::string log = logof([] { wallsandmist(0); });
  EXPECT_NE(log.find("pmist 1\n"), std::string::npos);
  // One draw is made for each cell of columns 0 to 18, whether or not the cell ends up clouded.
  EXPECT_EQ(drawssince(before), 19 * BATROWS);
  // The two flags work together: some proves that mist appeared at all, without which the check
  // that nothing lies in column 19 or beyond would pass on an empty field.
  bool beyond = false, some = false;
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      if (!(batcell(c, r)->flags & BSQ_POISON)) continue;
      some = true;
      beyond = beyond || c >= 19;
    }
  EXPECT_TRUE(some);
  EXPECT_FALSE(beyond);
  // Neither indoors nor after the battle.
  emptyfield(40);
  batindoors = 1;
  // Taken once before both calls, so the final count of zero covers the indoor call and the one
  // after the battle together.
  const randstate indoors = rndstate();
  EXPECT_EQ(logof([] { wallsandmist(0); }).find("pmist"), std::string::npos);
  batindoors = 0;
  EXPECT_EQ(logof([] { wallsandmist(1); }).find("pmist"), std::string::npos);
  EXPECT_EQ(drawssince(indoors), 0);
}

TEST_F(WallsAndMist, MirrorWallsMakeIllusionsUntilRound16) {
  const struct {
    const char *what;
    // The wall is at column 20, so a seencol of 18 or 17 puts the spearman two or three cells in
    // front of it.
    int32_t round, seencol;
    bool animal;
    // The expected results fit a chance of 80 less 5 for each round. In round 0 the draws 0 to 79
    // succeed and 80 fails; in round 15 only 0 to 4 are left; in round 16 even a 0 fails.
    std::vector<drawwant> draws;
    const char *made;  // "" none
  } cases[] = {
      {"two cells before the wall", 0, 18, false, {{100, 0, 79}}, "Spearman Illusion"},
      {"three cells before the wall", 0, 17, false, {{100, 0, 79}}, "Spearman Illusion"},
      {"an animal's illusion", 0, 18, true, {{100, 0, 79}}, "Deer Illusion"},
      {"a high draw", 0, 18, false, {{100, 80, 99}}, ""},
      {"round 15 still on the lowest draws", 15, 18, false, {{100, 0, 4}}, "Spearman Illusion"},
      {"none from round 16", 16, 18, false, {{100, 0, 0}}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batround = c.round;
    if (c.animal) montab[SPEARMAN].spec |= SPEC_ANIMAL;
    at(0, SPEARMAN, c.seencol, 10);
    flag(20, 10, BSQ_MIRROR);
    scriptdraws(c.draws);
    const int32_t before = unitlast;
    const std::string log = logof([] { wallsandmist(0); });
    if (c.made[0]) {
      EXPECT_NE(log.find(std::string("Mirrorwall creates a ") + c.made), std::string::npos) << log;
      // The illusion appears in column 19, the cell between the wall and the unit it mirrors. Its
      // index must lie past the old unitlast, which shows that it is a new unit and not one that
      // moved there.
      const int32_t i = getbatunit(19, 10);
      ASSERT_GE(i, 0);
      EXPECT_GT(i, before);
      // The copy fights for the defender, although the unit it was made from belongs to the
      // attacker.
      EXPECT_EQ(unittab[i].owner, batdef);
      EXPECT_NE(unittab[i].flags & UST_TEMPORARY, 0u);
      EXPECT_STREQ(montab[unittab[i].mnr].name, c.made);
    } else {
      EXPECT_EQ(unitlast, before);
    }
    // The template outlives emptyfield, so the animal bit must be taken off again or the following
    // cases would get a deer.
    montab[SPEARMAN].spec &= ~SPEC_ANIMAL;
  }
  batround = 0;
}

TEST_F(WallsAndMist, ADefenderShieldsTheCellsBehindATormentWall) {
  montab[FOOTMAN].hp = 200;
  flag(20, 10, BSQ_TORMENT);
  at(0, FOOTMAN, 19, 10);
  // The defender stands in the wall's own cell. The attacker beside it goes unharmed, and so does
  // the defender.
  at(1, FOOTMAN, 20, 10);
  EXPECT_TRUE(strikes(logof([] { wallsandmist(0); })).empty());
  // Clearing the field removes the defender, so the same wall now reaches an attacker next to it.
  emptyfield(40);
  flag(20, 10, BSQ_TORMENT);
  at(0, FOOTMAN, 20, 11);  // below the wall cell, the last place it looks
  EXPECT_EQ(strikes(logof([] { wallsandmist(0); })), (names{"Wall of Torment"}));
}

}  // namespace
