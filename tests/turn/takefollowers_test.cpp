// A commander takes the free units of its square by its gathering
// abilities.
#include "turn/takefollowers.h"

#include <functional>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

// The numbers end at PLAIN, which the fixture makes the last template in use. A test that needs
// more kinds goes on from 1904 and must raise monlast again after SetUp.
constexpr int32_t LEADER = 1900, ANIMAL = 1901, HOLY = 1902, PLAIN = 1903;

class TakeFollowers : public unitworld {
 protected:
  // The table tests call SetUp and TearDown for each case inside the framework's own pair, so
  // SetUp runs twice in a row before the first case and TearDown twice after the last. Both must
  // bear that.
  void SetUp() override {
    unitworld::SetUp();
    monlast = PLAIN;
    plaintemplate(LEADER, "Test Leader");
    plaintemplate(ANIMAL, "Test Animal");
    plaintemplate(HOLY, "Test Holy");
    plaintemplate(PLAIN, "Test Plain");
    montab[ANIMAL].spec = SPEC_ANIMAL;
    montab[HOLY].spec = SPEC_HOLY;
  }
};

TEST_F(TakeFollowers, EachAbilityTakesItsKind) {
  // The ability is a function and not a value because it writes to the LEADER template, which
  // SetUp builds afresh: it has to be called after the case's own SetUp.
  struct gathercase {
    const char *what;
    int32_t owner;
    std::function<void()> ability;
    bool animal, holy, plain;
  };
  const gathercase cases[] = {
      {"nothing without an ability", 0, [] {}, false, false, false},
      {"animals", 0, [] { setmonability(LEADER, fxid("pickupanimals"), 1); }, true, false, false},
      {"the holy, for a player", 0, [] { setmonability(LEADER, 72, 1); }, false, true, false},
      {"never the holy for the independents", PL_INDEPENDENTS, [] { setmonability(LEADER, 72, 1); }, false, false,
       false},
      {"anybody by chance, for the independents", PL_INDEPENDENTS, [] { setmonability(LEADER, 481, 100); }, true,
       true, true},
      {"never by chance for a player", 0, [] { setmonability(LEADER, 481, 100); }, false, false, false},
  };
  for (const gathercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.ability();
    const int32_t cnr = putcom(5, 5, c.owner, LEADER);
    const int32_t animal = putunit(5, 5, c.owner, ANIMAL);
    const int32_t holy = putunit(5, 5, c.owner, HOLY);
    const int32_t plain = putunit(5, 5, c.owner, PLAIN);
    // An animal of the same owner, one square to the east. It stays free in every case, which
    // shows that gathering stops at the commander's own square.
    const int32_t elsewhere = putunit(6, 5, c.owner, ANIMAL);
    takefollowers(cnr);
    EXPECT_EQ(unittab[animal].fol == cnr, c.animal);
    EXPECT_EQ(unittab[holy].fol == cnr, c.holy);
    EXPECT_EQ(unittab[plain].fol == cnr, c.plain);
    EXPECT_EQ(unittab[elsewhere].fol, FOL_NONE);
    TearDown();
  }
}

TEST_F(TakeFollowers, ACommanderThatFollowsGathersNobody) {
  setmonability(LEADER, fxid("pickupanimals"), 1);
  const int32_t lord = putcom(5, 5, 0, LEADER);
  const int32_t vassal = putcom(5, 5, 0, LEADER);
  // setunitfol takes a unit number and then a commander number, hence the step through comtab for
  // the vassal.
  setunitfol(comtab[vassal].unr, lord);
  const int32_t animal = putunit(5, 5, 0, ANIMAL);
  // The vassal is asked while the animal is still free; had the lord gone first, a 0 here would
  // prove nothing. The lord's 1 then counts the animal alone, as the vassal follows him already.
  EXPECT_EQ(takefollowers(vassal), 0);
  EXPECT_EQ(unittab[animal].fol, FOL_NONE);
  EXPECT_EQ(takefollowers(lord), 1);
  EXPECT_EQ(unittab[animal].fol, lord);
}

// The gathering rules take their kinds in a fixed order, and the last rule,
// a chance for anybody, only for a commander nobody follows yet.
TEST_F(TakeFollowers, TheRulesTakeTheirKindsInOrder) {
  constexpr int32_t SEMI = 1904, ADVENTURER = 1905, MARKED = 1906;
  // A case sets one candidate beside a plain unit. The draws tell whether the chance rule ran: it
  // draws once for each of the two units, 2 in all, and 0 means that it was not reached or not for
  // this owner.
  struct ordercase {
    const char *what;
    int32_t owner;
    int32_t ability;  // the commander's rule besides a chance of 100 %, 0 none
    int32_t candidate;
    bool stupid;  // the candidate cannot follow by order (the animal and chance rules refuse it)
    bool candidatetaken, plaintaken;
    int32_t draws;
  };
  const ordercase cases[] = {
      {"the holy, for a player", 0, 72, HOLY, false, true, false, 0},
      {"no holy rule for the independents: the chance takes all", PL_INDEPENDENTS, 72, HOLY, false, true, true, 2},
      {"semi-stupid units before the chance", PL_INDEPENDENTS, 73, SEMI, false, true, false, 0},
      {"adventurers before the chance", PL_INDEPENDENTS, 1283, ADVENTURER, false, true, false, 0},
      {"a stupid adventurer too", 0, 1283, ADVENTURER, true, true, false, 0},
      {"animals before the chance", PL_INDEPENDENTS, fxid("pickupanimals"), ANIMAL, false, true, false, 0},
      {"never a stupid animal", 0, fxid("pickupanimals"), ANIMAL, true, false, false, 0},
      {"marked units before the chance", PL_INDEPENDENTS, 1289, MARKED, false, true, false, 0},
      {"a stupid marked unit too", 0, 1289, MARKED, true, true, false, 0},
      {"the chance alone takes all", PL_INDEPENDENTS, 0, ANIMAL, false, true, true, 2},
      {"the chance draws for the stupid but never takes them", PL_INDEPENDENTS, 0, ANIMAL, true, false, true, 2},
  };
  for (const ordercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    monlast = MARKED;
    plaintemplate(SEMI, "Test Semi");
    plaintemplate(ADVENTURER, "Test Adventurer");
    plaintemplate(MARKED, "Test Marked");
    montab[SEMI].move |= MV_SEMISTUPID;
    // The commander's rule and the candidate's mark are separate abilities: rule 1283 takes the
    // bearer of 1281, and rule 1289 the bearer of 1290.
    setmonability(ADVENTURER, 1281, 1);
    setmonability(MARKED, 1290, 1);
    if (c.stupid) montab[c.candidate].move |= MV_STUPID;
    if (c.ability > 0) setmonability(LEADER, c.ability, 1);
    // The chance is certain and present in every case. A plain unit left behind therefore means
    // that an earlier rule had found a follower or that the owner is a player.
    setmonability(LEADER, 481, 100);
    const int32_t cnr = putcom(5, 5, c.owner, LEADER);
    const int32_t candidate = putunit(5, 5, c.owner, c.candidate);
    const int32_t plain = putunit(5, 5, c.owner, PLAIN);
    const randstate s = rndstate();
    takefollowers(cnr);
    EXPECT_EQ(unittab[candidate].fol == cnr, c.candidatetaken);
    EXPECT_EQ(unittab[plain].fol == cnr, c.plaintaken);
    EXPECT_EQ(drawssince(s), c.draws);
    TearDown();
  }
}

}  // namespace
