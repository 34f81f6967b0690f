// Summoning: the control roll and what it leaves on the square, unique
// monsters fetched from afar, the creator ability, pulling one unit, placing
// without a roll, the summoning view, and repeatable outcomes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/summoning.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/combat.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

// Receives the creatures when control fails; the expected views further down print it as player
// 24.
constexpr int32_t FAILP = PL_INDEPENDENTS;
// Column offset onto another plane: x = 65 is off the plane of the summoner in column 5, while x =
// 20 is still on it.
constexpr int32_t PLANE2X = 60;
constexpr const char *TROOPNAME = "Test Mon 11";
constexpr const char *UNIQUENAME = "Test Mon 12";

// Puts one scryer commander of HUMAN on 5,5 as the summoner. Loops over cases call SetUp again by
// hand, because summoned units, a pending battle and spent action points would otherwise carry
// over into the next row.
class Summoning : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  void SetUp() override {
    actionworld::SetUp();
    // Marks the template that UNIQUENAME resolves to, so that summoning it fetches the existing
    // unit instead of making a new one.
    setmonability(UNIQUEMON, FX_UNIQUE, 1);
    cnr = actor(5, 5, HUMAN, SCRYER);
    // cnr indexes comtab and su indexes unittab. The summoning calls take su, while the fol of a
    // follower holds cnr, so the two must not be swapped.
    su = comtab[cnr].unr;
  }
  // Living units of an owner on a square.
  static int32_t unitsat(int32_t x, int32_t y, int32_t owner) {
    int32_t n = 0;
    // unitlast is the index of the last unit, not a count, hence the <=. The hp test leaves out
    // dead entries.
    for (int32_t u = 0; u <= unitlast; u++)
      n += unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].owner == owner;
    return n;
  }
};

// The control values make the outcome sure: 900 and 999 keep the creatures, 0 and -5 lose them, so
// no seed is needed.
TEST_F(Summoning, ControlDecidesWhoseTheCreaturesAre) {
  const struct {
    int32_t control;
    bool controlled;
  } cases[] = {{999, true}, {900, true}, {0, false}, {-5, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.control);
    SetUp();
    const int32_t last = summoning2(su, TROOPNAME, c.control, 3, FAILP);
    ASSERT_GE(last, 0);
    EXPECT_EQ(unittab[last].mnr, TROOP);
    const square &sq = squares[5][5];
    if (c.controlled) {
      // The three creatures and the summoner make four.
      EXPECT_EQ(unitsat(5, 5, HUMAN), 4);
      EXPECT_EQ(unittab[last].fol, cnr);
      EXPECT_EQ(squnits[5][5], 4);
      EXPECT_EQ(sq.defender, HUMAN);
      EXPECT_EQ(sq.attacker, -1);
      EXPECT_EQ(sq.spec & SQ_INDOORS, 0u);
      EXPECT_EQ(unittab[su].apused, 0);
    } else {
      // The summoner is not among these three, since it still belongs to HUMAN. The creatures hold
      // the square as defender, and the summoner becomes the attacker on its own square.
      EXPECT_EQ(unitsat(5, 5, FAILP), 3);
      EXPECT_EQ(unittab[last].fol, FOL_NONE);
      EXPECT_EQ(squnits[5][5], -1);  // a battle is pending
      EXPECT_EQ(sq.defender, FAILP);
      EXPECT_EQ(sq.attacker, HUMAN);
      // Losing control costs the summoner its whole month of action points, where success leaves
      // apused at 0.
      EXPECT_EQ(unittab[su].apused, appermonth(su));
      EXPECT_NE(sq.spec & SQ_INDOORS, 0u);
    }
  }
}

// No call here may add a unit, which the one unitlast check at the end covers for all of them.
TEST_F(Summoning, BadSummonsMakeNothing) {
  const int32_t before = unitlast;
  EXPECT_EQ(summoning2(-1, TROOPNAME, 999, 3, FAILP), -1);
  EXPECT_EQ(summoning2(su, TROOPNAME, 999, 0, FAILP), -1);
  // An ordinary negative count is refused like zero; ONECOMMANDER is a negative count with a
  // meaning of its own.
  EXPECT_EQ(summoning2(su, TROOPNAME, 999, -3, FAILP), -1);
  // Keeps what the unknown name prints out of the test output; the text itself is not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(summoning2(su, "No Such Monster", 999, 3, FAILP), -1);
  testing::internal::GetCapturedStderr();
  unittab[su].owner = -1;
  EXPECT_EQ(summoning2(su, TROOPNAME, 999, 3, FAILP), -1);
  // Put back so that the next call can fail on the position alone.
  unittab[su].owner = HUMAN;
  unittab[su].x = -1;
  EXPECT_EQ(summoning2(su, TROOPNAME, 999, 3, FAILP), -1);
  EXPECT_EQ(unitlast, before);
}

TEST_F(Summoning, CountsAreCutToAThousandAndOneCommanderIsMinusNineNineNine) {
  summoning2(su, TROOPNAME, 999, 1200, FAILP);
  // 1200 is cut to 1000, and the summoner makes 1001.
  EXPECT_EQ(unitsat(5, 5, HUMAN), 1001);

  const int32_t u = summoning2(su, TROOPNAME, 999, ONECOMMANDER, FAILP);
  ASSERT_GE(u, 0);
  const int32_t c = unitcom(u);
  ASSERT_GE(c, 0);
  // The new unit leads a comtab entry of its own instead of joining the summoner's.
  EXPECT_NE(c, cnr);
  EXPECT_EQ(unittab[u].owner, HUMAN);
  EXPECT_EQ(unittab[u].fol, FOL_NONE);  // a commander leads; it follows nobody
}

TEST_F(Summoning, EachCreatureDrawsItsOwnVariantOfASharedName) {
  std::vector<int32_t> runs[2];
  for (auto &run : runs) {
    SetUp();
    // Gives LONER the name that TROOP already has, so one name now matches two templates.
    plaintemplate(LONER, TROOPNAME);
    // Seeded after SetUp, so that both runs enter summoning2 with the generator in the same state,
    // whatever the set-up drew.
    seedrnd(4242);
    const int32_t first = unitlast + 1;
    summoning2(su, TROOPNAME, 999, 40, FAILP);
    for (int32_t u = first; u <= unitlast; u++) run.push_back(unittab[u].mnr);
  }
  EXPECT_EQ(runs[0], runs[1]);
  ASSERT_EQ(runs[0].size(), 40u);
  for (int32_t m : {TROOP, LONER}) {
    SCOPED_TRACE(m);
    EXPECT_GT(std::count(runs[0].begin(), runs[0].end(), m), 0);
  }
  // The two counts adding up to 40 rules out a third template.
  EXPECT_EQ(std::count(runs[0].begin(), runs[0].end(), TROOP) + std::count(runs[0].begin(), runs[0].end(), LONER), 40);
}

TEST_F(Summoning, AUniqueMonsterIsFetchedFromAnotherPlaneAtFullHealth) {
  for (int32_t count : {1, ONECOMMANDER}) {
    SCOPED_TRACE(count);
    SetUp();
    const int32_t q = putunit(PLANE2X + 5, 5, FAILP, UNIQUEMON);
    // Wounded on purpose, so that the comparison with getmaxhp shows the healing.
    unittab[q].hp = 1;
    const int32_t got = summoning2(su, UNIQUENAME, 999, count, FAILP);
    // The same index comes back: the unit is moved, not copied, and its old square must end up
    // empty.
    EXPECT_EQ(got, q);
    EXPECT_EQ(unittab[q].x, 5);
    EXPECT_EQ(unittab[q].y, 5);
    EXPECT_EQ(unittab[q].owner, HUMAN);
    EXPECT_EQ(unittab[q].hp, getmaxhp(q));
    EXPECT_EQ(squnits[PLANE2X + 5][5], 0);
    EXPECT_EQ(unitsat(5, 5, HUMAN), 2);
    if (count == ONECOMMANDER) {
      EXPECT_GE(unitcom(q), 0);  // it now leads
    } else {
      EXPECT_EQ(unittab[q].fol, cnr);
    }
  }
}

TEST_F(Summoning, AUniqueMonsterIsRefusedNearbyOwnedOrDead) {
  const struct {
    const char *what;
    int32_t x, owner, hp;
    const char *log;
  } cases[] = {
      {"on the same plane", 20, FAILP, 5, "Summoning failed, unique monster on same plane\n"},
      {"a player's", PLANE2X + 5, 3, 5, "Summoning failed, player owned\n"},
      {"already the summoner's", PLANE2X + 5, HUMAN, 5, "Summoning failed, already owns it\n"},
      {"dead", PLANE2X + 5, FAILP, 0, "Summoning failed, unique monster is dead\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int32_t q = putunit(c.x, 5, c.owner, UNIQUEMON);
    if (c.hp <= 0) killunit(q);
    else unittab[q].hp = static_cast<int16_t>(c.hp);
    const int32_t before = unitlast;
    // Starts at 0 so that a -1 can come only from the call inside the lambda.
    int32_t got = 0;
    const std::string log = logof(1, [&] { got = summoning2(su, UNIQUENAME, 999, 1, FAILP); });
    EXPECT_EQ(got, -1);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(unitlast, before);
    // The rows start the monster in column 20 or 65, so column 5 would mean it was moved in spite
    // of the refusal.
    EXPECT_NE(unittab[q].x, 5);
  }
}

TEST_F(Summoning, AFetchedUniqueCommanderComesWithoutItsArmy) {
  const int32_t qc = actor(PLANE2X + 5, 5, FAILP, UNIQUEMON);
  const int32_t q = comtab[qc].unr;
  // This follower of the unique commander must stay behind on the old square and lose its leader,
  // while the commander keeps its comtab entry.
  const int32_t f = putunit(PLANE2X + 5, 5, FAILP, TROOP, qc);
  EXPECT_EQ(summoning2(su, UNIQUENAME, 999, ONECOMMANDER, FAILP), q);
  EXPECT_EQ(unitcom(q), qc);
  EXPECT_EQ(unittab[f].fol, FOL_NONE);
  EXPECT_EQ(unittab[f].x, PLANE2X + 5);
}

TEST_F(Summoning, SummonedUnitsRememberTheirCreator) {
  setmonability(CREATED, FX_SETCREATOR, 1);
  const int32_t u = summoning2(su, "Test Mon 13", 999, 1, FAILP);
  // The creator is stored as unit index plus one, which leaves 0 free to mean no creator.
  EXPECT_EQ(getextraability(u, FX_CREATOR), su + 1);
  const int32_t plain = summoning2(su, TROOPNAME, 999, 1, FAILP);
  EXPECT_EQ(getextraability(plain, FX_CREATOR), 0);

  // A kin creator: a unit of the owner with the kin ability, else anybody's.
  setmonability(KINMON, FX_CREATORBYKIN, 1);
  // Owner 7 is neither the summoner's side nor the fail player, so this unit can be found only
  // through the fallback to anybody's.
  const int32_t kin = putunit(20, 20, 7, TROOP);
  setextraability(kin, FX_CREATORKIN, 5);
  const int32_t k = summoning2(su, "Test Mon 16", 999, 1, FAILP);
  EXPECT_EQ(getextraability(k, FX_CREATOR), kin + 1);
  // The new unit belongs to the fail player until control is rolled.
  const int32_t own = putunit(21, 20, FAILP, TROOP);
  setextraability(own, FX_CREATORKIN, 9);
  // The unit of player 7 is still there, so finding own shows that the owner's kin goes first.
  const int32_t k2 = summoning2(su, "Test Mon 16", 999, 1, FAILP);
  EXPECT_EQ(getextraability(k2, FX_CREATOR), own + 1);
}

TEST_F(Summoning, SummonunitPullsOneUnit) {
  const struct {
    int32_t control;
    bool controlled;
  } cases[] = {{999, true}, {0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.control);
    SetUp();
    const int32_t t = putunit(PLANE2X + 3, 3, FAILP, TROOP);
    // Unlike summoning2, this takes the index of an existing unit and gives the same index back;
    // no template name is looked up.
    EXPECT_EQ(summonunit(su, t, c.control), t);
    EXPECT_EQ(unittab[t].x, 5);
    EXPECT_EQ(squnits[PLANE2X + 3][3], 0);
    if (c.controlled) {
      EXPECT_EQ(unittab[t].owner, HUMAN);
      EXPECT_EQ(unittab[t].fol, cnr);
      EXPECT_EQ(squnits[5][5], 2);
    } else {
      EXPECT_EQ(unittab[t].owner, FAILP);
      EXPECT_EQ(squnits[5][5], -1);
      EXPECT_EQ(squares[5][5].defender, FAILP);
      EXPECT_EQ(squares[5][5].attacker, HUMAN);
      EXPECT_EQ(unittab[su].apused, appermonth(su));
    }
  }
  const int32_t t = putunit(7, 7, FAILP, TROOP);
  // A unit without a valid template is refused even at a sure control value.
  unittab[t].mnr = -1;
  EXPECT_EQ(summonunit(su, t, 999), -1);
  EXPECT_EQ(summonunit(-1, 0, 999), -1);
}

TEST_F(Summoning, FasuPlacesAtMostAHundred) {
  testing::internal::CaptureStderr();
  // Asks for 150 and gets 100, with a warning on stderr that names the monster. The arguments
  // after the count are the owner and the square.
  const int32_t first = fasu(su, TROOPNAME, 150, 7, 10, 10);
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(unitsat(10, 10, 7), 100);
  EXPECT_NE(warning.find(TROOPNAME), std::string::npos) << warning;
  ASSERT_GE(first, 0);
  EXPECT_EQ(unittab[first].owner, 7);
  EXPECT_EQ(unittab[first].fol, FOL_NONE);

  // A summoner of -1 is accepted here, where summoning2 refuses it.
  const int32_t c = fasu(-1, TROOPNAME, FASU_COMMANDER, 8, 12, 12);
  ASSERT_GE(c, 0);
  EXPECT_GE(unitcom(c), 0);
  EXPECT_EQ(unittab[c].owner, 8);
  EXPECT_EQ(fasu(su, TROOPNAME, 0, 7, 10, 10), -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(fasu(su, "No Such Monster", 5, 7, 10, 10), -1);
  testing::internal::GetCapturedStderr();

  // Placed among strangers: a battle, with the newcomers attacking.
  fasu(su, TROOPNAME, 2, 9, 10, 10);
  EXPECT_EQ(squnits[10][10], -1);
  EXPECT_EQ(squares[10][10].attacker, 9);
}

TEST_F(Summoning, TheViewShowsArrivalAndControlOnlyWhileShown) {
  batshow = 1;
  summoning2(su, TROOPNAME, 997, 2, FAILP);
  summoning2(su, TROOPNAME, 0, 1, FAILP);
  // A view reads as step, square, defender, attacker and text. The empty step 0 comes first, and
  // the defender is still 24 even for the summoning that succeeds, because control is settled
  // later.
  const std::vector<std::string> expected = {
      "0 5,5 def 24 att 0: ", "1 5,5 def 24 att 0: Test Mon 11 raised",  // 900 and more: no word on control
      "0 5,5 def 24 att 0: ", "1 5,5 def 24 att 0: Test Mon 11 summoned", "2 5,5 def 24 att 0: Controlling failed",
  };
  EXPECT_EQ(summonviews, expected);
  batshow = 0;
  // Must be emptied first, or the five views from above would still be in it.
  summonviews.clear();
  summoning2(su, TROOPNAME, 50, 2, FAILP);
  EXPECT_TRUE(summonviews.empty());
}

TEST_F(Summoning, ASummoningWithinAnotherRunOfLookupsLeavesThatRunOn) {
  // A fight keeps its index of names and ability masks through a summoning
  // in it; on its own a summoning leaves nothing running.
  for (bool inrun : {false, true}) {
    SCOPED_TRACE(inrun ? "within a run" : "alone");
    SetUp();
    if (inrun) beginmonlookup();
    EXPECT_GE(summoning2(su, TROOPNAME, 999, 2, FAILP), 0);
    EXPECT_EQ(fxmaskson, inrun);
    // Also called when no run was opened, so ending must be harmless then.
    endmonlookup();
    EXPECT_FALSE(fxmaskson);
  }
}

TEST_F(Summoning, TheSameSeedGivesTheSameOutcomes) {
  std::vector<int32_t> runs[2];
  for (auto &run : runs) {
    SetUp();
    seedrnd(777);
    // A control of 50 can go either way, so the list of owners records the rolls. The twelve
    // summonings share one world, and SetUp gives the second run the same start.
    for (int32_t k = 0; k < 12; k++) {
      const int32_t u = summoning2(su, TROOPNAME, 50, 1, FAILP);
      run.push_back(unittab[u].owner);
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
