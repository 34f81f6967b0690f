// Ritual knowledge: who may know a ritual, the start rituals a new commander
// draws with their quotas and flags, learning a path level, forgetting,
// mastering a path and the random picks of known and learnable rituals, all
// on fixture ritual tables.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "magic/ritknowledge.h"
#include "magic/ritualcosts.h"
#include "magic/rituals.h"
#include "magic/spells.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/ritualfixture.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/combat.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

constexpr int32_t OWNER = 2;
// MASTER has to be the row right after MAGE: MasteringAPath gives MAGE a mastery of 1 and expects
// template 20 + 1 = 21. TAGGED needs no such position, as it is found by its tag.
constexpr int32_t MAGE = 20, MASTER = 21, TAGGED = 30;
constexpr int32_t PA = 504, PB = 507;  // two magic paths
// The rituals made by these tests are numbered 1 to 60. Numbers above that are reached just by the
// chain in LearningAPathLevel and the filler entries of AFullListStaysUnchanged.
constexpr int32_t LAST = 60;           // the fixture tables' ritlast
constexpr uint64_t FREE = RSPEC_FREE, START = RSPEC_START, NOSTART = RSPEC_NOSTART, NEXT = RSPEC_NEXTTOO;

// Reads the list in order up to the first entry of zero or below, so anything behind a gap stays
// invisible here. A completely full list has no such end mark and is read to the end of the array.
std::vector<int32_t> known(int32_t cnr) {
  std::vector<int32_t> v;
  for (int16_t r : comtab[cnr].rituals) {
    if (r <= 0) break;
    v.push_back(r);
  }
  return v;
}

// The set drops order and duplicates. Tests that compare it therefore also compare the size of
// known(), which shows a ritual learned twice.
std::set<int32_t> knownset(int32_t cnr) {
  const std::vector<int32_t> v = known(cnr);
  return {v.begin(), v.end()};
}

// A fixture table of LAST blank rituals; MAGE a template of the two paths at
// levels a and b, put down as a commander of OWNER with an empty list.
class Knowledge : public unitworld {
 public:
  void SetUp() override {
    unitworld::SetUp();
    // The table comes before the commander, because putcom hands out start rituals and that aborts
    // while ritlast is -1.
    blankrituals(LAST);
    mage(2, 0);
  }
  // Resets the log level here too, so that a test which ends early cannot leave logging on for the
  // next one.
  void TearDown() override {
    debuglevel = 0;
    unitworld::TearDown();
  }
  // A fresh commander of the given path levels (and extra abilities).
  int32_t mage(int32_t a, int32_t b, std::initializer_list<fxpair> fx = {}, uint64_t spec = 0) {
    plaintemplate(MAGE, "Test Mage");
    // A level of 0 leaves the ability off the template altogether instead of storing a zero.
    if (a) setmonability(MAGE, PA, a);
    if (b) setmonability(MAGE, PB, b);
    for (const fxpair &p : fx) setmonability(MAGE, p.id, p.value);
    montab[MAGE].spec = spec;
    // Empties the whole commander table, so loops can call this hundreds of times and the new
    // commander is the one entry left. A cnr saved before the call no longer means anything.
    memset(comtab, 0, sizeof comtab);
    comlast = -1;
    cnr = putcom(4, 4, OWNER, MAGE);
    unr = comtab[cnr].unr;
    // putcom has already drawn start rituals from the current table. They are wiped so that a test
    // sees just what its own call teaches. The draws themselves have been made, so a test that
    // counts draws takes its rndstate after this call.
    memset(comtab[cnr].rituals, 0, sizeof comtab[cnr].rituals);
    return cnr;
  }
  // Both are replaced by each mage call, also by one inside a case's setup, so tests read them
  // after the setup has run.
  int32_t cnr = -1, unr = -1;
};
using KnowledgeDeath = Knowledge;

// Each case starts from a level 2 commander of PA and a plain level 1 ritual of PA, then changes
// what the rule looks at. The second row shows that the ritual's path is not part of the question:
// a PB ritual is still allowed to a commander without PB.
TEST_F(Knowledge, WhoMayKnowARitual) {
  struct rule {
    const char *what;
    std::function<void(Knowledge &)> setup;
    int32_t may;
  };
  // Being constexpr, R can be used in the lambdas without a capture. Its value leaves room for
  // ritual 9, the one before, in the afterprev cases.
  constexpr int32_t R = 10;
  const rule cases[] = {
      {"a plain ritual of the path", [](Knowledge &) {}, 1},
      {"a ritual of another path", [](Knowledge &) { rittab[R].pow = PB; }, 1},
      {"level-raising to 2 at level 2", [](Knowledge &) { rittab[R].fx[0] = {FX_LEVELUP, 2}; }, 1},
      {"level-raising to 3 at level 2", [](Knowledge &) { rittab[R].fx[0] = {FX_LEVELUP, 3}; }, 0},
      {"level-raising to 3 for a master",
       [](Knowledge &k) {
         // The target level 3 lies above the commander's 2, which alone would refuse the ritual as
         // in the row before. Having a mastery lifts that limit.
         rittab[R].fx[0] = {FX_LEVELUP, 3};
         k.mage(2, 0, {{FX_MASTERY, 1}});
       },
       1},
      {"level-raising to 3 for a tagged master",
       [](Knowledge &k) {
         rittab[R].fx[0] = {FX_LEVELUP, 3};
         k.mage(2, 0, {{FX_MASTERYTAG, 5}});
       },
       1},
      {"a monster-raising ritual", [](Knowledge &) { rittab[R].fx[0] = {FX_LEVELUPMON, 1}; }, 0},
      {"a monster-raising ritual for those allowed",
       [](Knowledge &k) {
         // Unlike level-raising, this effect is refused whatever the commander's level, unless the
         // template carries FX_LEVELUPMONOK.
         rittab[R].fx[0] = {FX_LEVELUPMON, 1};
         k.mage(2, 0, {{FX_LEVELUPMONOK, 1}});
       },
       1},
      {"nodemon for a demon",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_NODEMON;
         k.mage(3, 0, {}, SPEC_DEMONIC);
       },
       0},
      {"nodemon for a man", [](Knowledge &) { rittab[R].spec = RSPEC_NODEMON; }, 1},
      {"noundead for the undead",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_NOUNDEAD;
         k.mage(2, 0, {}, SPEC_UNDEAD);
       },
       0},
      {"nofemale for a woman",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_NOFEMALE;
         k.mage(2, 0, {}, SPEC_FEMALE);
       },
       0},
      {"notforpoor for a class that pays more",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_NOTFORPOOR;
         // The sign of the class cost decides: 10 is refused here, while -10 in the next case is
         // accepted.
         k.mage(2, 0, {{FX_CLASSCOST, 10}});
       },
       0},
      {"notforpoor for a class that pays less",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_NOTFORPOOR;
         k.mage(2, 0, {{FX_CLASSCOST, -10}});
       },
       1},
      {"afterprev without the one before", [](Knowledge &) { rittab[R].spec = RSPEC_AFTERPREV; }, 0},
      {"afterprev after the one before",
       [](Knowledge &k) {
         rittab[R].spec = RSPEC_AFTERPREV;
         // The one before is the ritual with the next lower number, so for R = 10 the list must
         // hold 9.
         comtab[k.cnr].rituals[0] = R - 1;
       },
       1},
      {"an ability required", [](Knowledge &) { rittab[R].fx[0] = {FX_FXREQ, 1295}; }, 0},
      {"an ability required and there",
       [](Knowledge &k) {
         // The effect's value names the ability asked for. FX_NOFXREQ below reads its value the
         // same way but refuses a commander who has it.
         rittab[R].fx[0] = {FX_FXREQ, 1295};
         k.mage(2, 0, {{1295, 1}});
       },
       1},
      {"an ability shunned and there",
       [](Knowledge &k) {
         rittab[R].fx[0] = {FX_NOFXREQ, 1295};
         k.mage(2, 0, {{1295, 1}});
       },
       0},
      {"an ability shunned and missing", [](Knowledge &) { rittab[R].fx[0] = {FX_NOFXREQ, 1295}; }, 1},
  };
  for (const rule &c : cases) {
    SCOPED_TRACE(c.what);
    // Commander and ritual are rebuilt before every setup. The cases rely on this to clear the
    // effects and flags of the one before; a monster-raising effect left over would refuse the
    // later plain cases.
    mage(2, 0);
    makeritual(R, "Rule", PA, 1);
    c.setup(*this);
    EXPECT_EQ(mayknowritual(cnr, R), c.may);
  }
  // Nobody, no ritual and a free slot know nothing.
  EXPECT_EQ(mayknowritual(-1, R), 0);
  EXPECT_EQ(mayknowritual(cnr, 0), 0);
  // mage leaves a single commander in an emptied table, so the slot after it is free.
  EXPECT_EQ(mayknowritual(cnr + 1, R), 0);
  // Takes the unit away from the commander. This comes last because cnr is of no use to the checks
  // above afterwards.
  setcomunit(cnr, -1);
  EXPECT_EQ(mayknowritual(cnr, R), 0);
}

// One row for both StartRitualsFollowTheirFlagsAndQuotas and LearningAPathLevel. The setup may
// rebuild the table and the commander, and learned is the exact content of the list afterwards,
// not a minimum.
struct startcase {
  const char *what;
  std::function<void(Knowledge &)> setup;
  std::set<int32_t> learned;
};

TEST_F(Knowledge, StartRitualsFollowTheirFlagsAndQuotas) {
  const startcase cases[] = {
      {"free rituals up to the commander's level",
       [](Knowledge &) {
         makeritual(1, "Free 1", PA, 1, {}, {}, FREE);
         makeritual(2, "Free 2", PA, 2, {}, {}, FREE);
         makeritual(3, "Free 3", PA, 3, {}, {}, FREE);
         makeritual(4, "Free of another path", PB, 1, {}, {}, FREE);
       },
       {1, 2}},
      {"start rituals use up their level's quota",
       [](Knowledge &) {
         // The level 2 commander has room for one ritual each of levels 1 and 2. Ritual 5 fills
         // level 1, so the plain 6 is not drawn, and level 2 goes to 7.
         makeritual(5, "Start 1", PA, 1, {}, {}, START);
         makeritual(6, "Plain 1", PA, 1);
         makeritual(7, "Plain 2", PA, 2);
       },
       {5, 7}},
      {"two start rituals of a level are both learned",
       [](Knowledge &) {
         // Start rituals are not held back by the quota of one: 5 and 6 both come in, and then
         // nothing is left for the plain 7.
         makeritual(5, "Start 1", PA, 1, {}, {}, START);
         makeritual(6, "Start 1b", PA, 1, {}, {}, START);
         makeritual(7, "Plain 1", PA, 1);
       },
       {5, 6}},
      {"nostart is never learned, even when free",
       [](Knowledge &) {
         // NOSTART wins over FREE and START, and it also keeps ritual 10 out of the random draw
         // for level 2.
         makeritual(8, "Nostart free", PA, 1, {}, {}, FREE | NOSTART);
         makeritual(9, "Nostart start", PA, 1, {}, {}, START | NOSTART);
         makeritual(10, "Nostart", PA, 2, {}, {}, NOSTART);
       },
       {}},
      {"nexttoo brings the next ritual, and its next",
       [](Knowledge &) {
         // 11 is drawn for PA level 1 and brings 12, whose own flag brings 13. The followers
         // ignore path and level, being PB level 3 for a commander without PB. 13 has no flag, so
         // the chain ends before 14.
         makeritual(11, "Chain", PA, 1, {}, {}, NEXT);
         makeritual(12, "Chained", PB, 3, {}, {}, NEXT);
         makeritual(13, "Chained too", PB, 3);
         makeritual(14, "Not chained", PB, 3);
       },
       {11, 12, 13}},
      {"nexttoo stops below the last ritual",
       [](Knowledge &) {
         // Here 59 does not bring 60, the last ritual. learnrituals differs: in LearningAPathLevel
         // the same chain runs on past the last one.
         makeritual(LAST - 1, "Chain", PA, 1, {}, {}, NEXT);
         makeritual(LAST, "Last", PB, 3);
       },
       {LAST - 1}},
      {"afterprev follows a start ritual learned before it",
       [](Knowledge &) {
         // 20 is already in the list when 21 is judged, so 21 is allowed. 31 would need 30, a
         // blank ritual that is not learned.
         makeritual(20, "Start", PA, 1, {}, {}, START);
         makeritual(21, "After", PA, 1, {}, {}, FREE | RSPEC_AFTERPREV);
         makeritual(31, "After nothing", PA, 1, {}, {}, FREE | RSPEC_AFTERPREV);
       },
       {20, 21}},
      {"rituals the body refuses",
       [](Knowledge &k) {
         // One body that meets four refusals at once. Ritual 5 has the same path, level and FREE
         // flag without a restriction, so it shows that the flags did the refusing.
         k.mage(2, 0, {{FX_CLASSCOST, 5}}, SPEC_DEMONIC | SPEC_UNDEAD | SPEC_FEMALE);
         makeritual(1, "Nodemon", PA, 1, {}, {}, FREE | RSPEC_NODEMON);
         makeritual(2, "Noundead", PA, 1, {}, {}, FREE | RSPEC_NOUNDEAD);
         makeritual(3, "Nofemale", PA, 1, {}, {}, FREE | RSPEC_NOFEMALE);
         makeritual(4, "Notforpoor", PA, 1, {}, {}, FREE | RSPEC_NOTFORPOOR);
         makeritual(5, "Plain", PA, 1, {}, {}, FREE);
       },
       {5}},
      {"every ritual drawn for a commander of all rituals of the path",
       [](Knowledge &k) {
         // The value of FX_ALLRIT is the path whose quota is lifted. The commander's level still
         // counts: all of levels 1 and 2 are learned, but not the level 3 ritual 8.
         k.mage(2, 0, {{FX_ALLRIT, PA}});
         for (int32_t r = 1; r <= 4; r++) makeritual(r, "Level 1", PA, 1);
         for (int32_t r = 5; r <= 7; r++) makeritual(r, "Level 2", PA, 2);
         makeritual(8, "Level 3", PA, 3);
       },
       {1, 2, 3, 4, 5, 6, 7}},
      {"every ritual drawn for a commander of all rituals of every path",
       [](Knowledge &k) {
         // A value of -1 stands for every path, so both PA and PB are learned in full.
         k.mage(1, 1, {{FX_ALLRIT, -1}});
         for (int32_t r = 1; r <= 3; r++) makeritual(r, "Level 1", PA, 1);
         for (int32_t r = 4; r <= 6; r++) makeritual(r, "Level 1", PB, 1);
       },
       {1, 2, 3, 4, 5, 6}},
      {"all rituals of another path",
       [](Knowledge &k) {
         // FX_ALLRIT for PB does nothing for PA. The usual quota of one holds there, and the start
         // ritual uses it up before the plain one can be drawn.
         k.mage(1, 0, {{FX_ALLRIT, PB}});
         makeritual(1, "Start", PA, 1, {}, {}, START);
         makeritual(2, "Plain", PA, 1);
       },
       {1}},
      {"level 3 has a quota from level 3 on",
       [](Knowledge &k) {
         k.mage(3, 0);
         makeritual(40, "Level 3", PA, 3);
       },
       {40}},
  };
  for (const startcase &c : cases) {
    SCOPED_TRACE(c.what);
    // The table is blanked before mage, as putcom draws from it, and the setup follows, because it
    // may replace the commander or fill the table.
    blankrituals(LAST);
    mage(2, 0);
    c.setup(*this);
    getstartrituals(cnr);
    EXPECT_EQ(knownset(cnr), c.learned);
    EXPECT_EQ(known(cnr).size(), c.learned.size());
  }
}

TEST_F(Knowledge, OneRandomRitualPerLevelWithinTheLevels) {
  for (int32_t r = 1; r <= 10; r++) makeritual(r, "Level 1", PA, 1);
  for (int32_t r = 11; r <= 20; r++) makeritual(r, "Level 2", PA, 2);
  for (int32_t r = 21; r <= 30; r++) makeritual(r, "Level 3", PA, 3);
  for (int32_t r = 31; r <= 40; r++) makeritual(r, "Level 1", PB, 1);
  for (int32_t lv = 1; lv <= 3; lv++) {
    SCOPED_TRACE(lv);
    mage(lv, 0);
    getstartrituals(cnr);
    // Indexed by ritual level. The table holds levels 1 to 3, so index 0 stays unused.
    int32_t perlevel[4] = {0, 0, 0, 0};
    for (int32_t r : known(cnr)) {
      ASSERT_EQ(rittab[r].pow, PA);
      perlevel[rittab[r].level]++;
    }
    for (int32_t l = 1; l <= 3; l++) EXPECT_EQ(perlevel[l], l <= lv ? 1 : 0) << "level " << l;
  }
}

TEST_F(Knowledge, TheSameSeedGivesTheSameRituals) {
  // Odd numbers go to PA and even ones to PB, levels run through 1 to 3, and every seventh ritual
  // chains. Ritual 7, for example, is PA, level 2, with NEXT.
  for (int32_t r = 1; r <= LAST; r++) makeritual(r, "Any", r % 2 ? PA : PB, 1 + r % 3, {}, {}, r % 7 ? 0 : NEXT);
  std::vector<std::vector<int32_t>> lists[2];
  for (auto &list : lists) {
    // Seeded once per list and not per commander, so the five commanders of a list differ while
    // the two lists match. The draws made by putcom inside mage are part of the repeated sequence.
    seedrnd(777);
    for (int k = 0; k < 5; k++) {
      mage(3, 2);
      getstartrituals(cnr);
      list.push_back(known(cnr));
    }
  }
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_NE(lists[0][0], lists[0][1]);  // and the generator moves on
}

TEST_F(Knowledge, AFullListStaysUnchanged) {
  makeritual(1, "Free", PA, 1, {}, {}, FREE);
  makeritual(2, "Start", PA, 1, {}, {}, START);
  makeritual(3, "Plain", PA, 2, {}, {}, NEXT);
  // The filler numbers start at 100, above LAST, so none of the three rituals counts as known. It
  // is the lack of a free slot that keeps them out.
  for (int32_t k = 0; k < MAXCOMRITUALS; k++) comtab[cnr].rituals[k] = static_cast<int16_t>(100 + k);
  const com before = comtab[cnr];
  getstartrituals(cnr);
  learnrituals(cnr, PA, 1);
  learnrituals(cnr, PA, 2);
  relearnpathrituals(cnr);
  EXPECT_EQ(memcmp(comtab[cnr].rituals, before.rituals, sizeof before.rituals), 0);
}

// The draws of one path's random picks: 15,000, and one more for every pick
// refused as rare.
TEST_F(Knowledge, ComputerPlayersRefuseRareRitualsWithAnExtraDraw) {
  const struct {
    const char *what;
    int16_t ctrl;
    int64_t airare;
    uint64_t spec;
    bool extra;
  } cases[] = {
      {"a human's commander", CTRL_HUMAN, 10, 0, false},
      {"a computer's commander, airare 21", CTRL_AI, 21, 0, true},
      {"a computer's commander, airare 22", CTRL_AI, 22, 0, false},
      {"a computer's commander, no airare", CTRL_AI, 0, 0, false},
      {"rarestart for a human", CTRL_HUMAN, 0, RSPEC_RARESTART, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    blankrituals(LAST);
    // With a single ritual in the table the result is 7 in every case. Whether picks were refused
    // on the way can be seen from the number of draws alone.
    makeritual(7, "Rare", PA, 1, {}, {}, c.spec);
    if (c.airare) rittab[7].fx[0] = {FX_AIRARE, c.airare};
    controller[OWNER] = c.ctrl;
    mage(1, 0);
    // Taken after mage, because putcom makes draws of its own.
    const randstate s = rndstate();
    getstartrituals(cnr);
    const int32_t draws = drawssince(s);
    EXPECT_EQ(knownset(cnr), std::set<int32_t>{7});
    // How many picks are refused is itself random, so the test asks for more than the base number
    // and not for an exact count.
    if (c.extra) EXPECT_GT(draws, STARTRITDRAWS);
    else EXPECT_EQ(draws, STARTRITDRAWS);
  }
  // The controller table is global, so it is put back for the tests that follow.
  controller[OWNER] = CTRL_NONE;
}

// Two level-1 rituals, one of them rare: the rare one is picked first about
// one time in five instead of one time in two.
TEST_F(Knowledge, RareRitualsAreSeldomPicked) {
  const struct {
    const char *what;
    int16_t ctrl;
    uint64_t spec;
    int64_t airare;
    // One in five of 400 is 80, and one in two is 200. Each range allows 30 to either side for
    // chance.
    int32_t lo, hi;  // of 400 commanders, how many pick the rare one
  } cases[] = {
      {"rarestart", CTRL_HUMAN, RSPEC_RARESTART, 0, 50, 110},
      {"airare for a computer", CTRL_AI, 0, 5, 50, 110},
      {"airare for a human", CTRL_HUMAN, 0, 5, 170, 230},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    blankrituals(LAST);
    makeritual(3, "Rare", PA, 1, {}, {}, c.spec);
    if (c.airare) rittab[3].fx[0] = {FX_AIRARE, c.airare};
    makeritual(4, "Common", PA, 1);
    controller[OWNER] = c.ctrl;
    int32_t rare = 0;
    for (int k = 0; k < 400; k++) {
      // Each new commander has room for one level 1 ritual, so he learns either 3 or 4 and the
      // count shows which was picked first.
      mage(1, 0);
      getstartrituals(cnr);
      rare += knownset(cnr).count(3) ? 1 : 0;
    }
    EXPECT_GE(rare, c.lo);
    EXPECT_LE(rare, c.hi);
  }
  controller[OWNER] = CTRL_NONE;
}

TEST_F(Knowledge, StartRitualsAreLogged) {
  makeritual(1, "Free", PA, 1, {}, {}, FREE);
  makeritual(LAST, "Highest", PB, 3);
  // The commander is made while debuglevel is still 0. Otherwise the start rituals drawn by putcom
  // would be logged as well.
  mage(2, 0);
  debuglevel = 1;
  testing::internal::CaptureStdout();
  getstartrituals(cnr);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  const std::string name = std::string(comtab[cnr].name) + " the Test Mage";
  // The highest ritual is the one with the highest number, whatever its path and level: 60 is
  // named although it is PB level 3 and is not learned.
  EXPECT_EQ(out, "getstartrituals for " + name +
                     "\n"
                     "  pow 504 = 2 [0 1 1]\n"
                     "  highestritual 60 = Highest (pow 507(504), lvl 3)\n"
                     "  1 rituals learned\n");
}

TEST_F(Knowledge, NoStartRitualsWithoutAUnitOrOwner) {
  makeritual(1, "Free", PA, 1, {}, {}, FREE);
  // The calls for -1 and for the slot behind the last commander have just to return. The check at
  // the end covers the third call, where the commander exists but his unit has no owner.
  getstartrituals(-1);
  getstartrituals(comlast + 1);
  unittab[unr].owner = -1;
  getstartrituals(cnr);
  EXPECT_TRUE(known(cnr).empty());
}

TEST_F(KnowledgeDeath, StartRitualsBeforeTheTableIsCountedAreFatal) {
  // The block runs in a child process, so the ritlast it spoils stays intact for the other tests.
  // The text is matched against what the child writes to stderr.
  EXPECT_EXIT(
      {
        ritlast = -1;
        getstartrituals(cnr);
      },
      testing::KilledBySignal(SIGABRT), "gsr: bad hr");
}

TEST_F(Knowledge, NewCommandersGetTheirStartRituals) {
  makeritual(1, "Free", PA, 1, {}, {}, FREE);
  makeritual(2, "Free of the other path", PB, 1, {}, {}, FREE);
  // Built without mage, which would clear the list, so what is read here is what putcom itself
  // handed out.
  plaintemplate(MAGE, "Test Mage");
  setmonability(MAGE, PA, 1);
  const int32_t c = putcom(5, 5, OWNER, MAGE);
  EXPECT_EQ(known(c), std::vector<int32_t>{1});
}

TEST_F(Knowledge, LearningAPathLevel) {
  const startcase cases[] = {
      {"the free and start rituals of exactly that level",
       [](Knowledge &) {
         // learnrituals teaches the one level it is asked for, so the free ritual 1 is passed over
         // although the commander has level 2. The start ritual 3 uses up the random pick, which
         // leaves out 4.
         makeritual(1, "Free 1", PA, 1, {}, {}, FREE);
         makeritual(2, "Free 2", PA, 2, {}, {}, FREE);
         makeritual(3, "Start 2", PA, 2, {}, {}, START);
         makeritual(4, "Plain 2", PA, 2);
       },
       {2, 3}},
      {"free ones alone leave room for a random one",
       [](Knowledge &) {
         // A free ritual does not count against the quota, unlike a start ritual, so 4 is still
         // drawn.
         makeritual(2, "Free 2", PA, 2, {}, {}, FREE);
         makeritual(4, "Plain 2", PA, 2);
       },
       {2, 4}},
      {"a random one with its chain, past the last ritual",
       [](Knowledge &) {
         // 59 is drawn and brings 60, which brings 61, whose flag brings 62. The last ritual is no
         // limit here, so the table needs room behind it.
         makeritual(LAST - 1, "Chain", PA, 2, {}, {}, NEXT);
         makeritual(LAST, "Chained", PB, 1, {}, {}, NEXT);
         rittab[LAST + 1].spec = NEXT;  // the end record carries no flags, but here it does
       },
       {LAST - 1, LAST, LAST + 1, LAST + 2}},
      {"never a nostart one",
       [](Knowledge &) {
         makeritual(5, "Nostart free", PA, 2, {}, {}, NOSTART | FREE);
         makeritual(6, "Nostart start", PA, 2, {}, {}, NOSTART | START);
         makeritual(7, "Nostart", PA, 2, {}, {}, NOSTART);
       },
       {}},
      {"nothing of another level",
       [](Knowledge &) {
         makeritual(1, "Plain 1", PA, 1);
         makeritual(3, "Plain 3", PA, 3);
       },
       {}},
      {"nothing known already",
       [](Knowledge &k) {
         makeritual(4, "Plain 2", PA, 2);
         // 4 is the one ritual of that level and is already known. Learning it again would leave
         // the set unchanged but make the list one longer.
         comtab[k.cnr].rituals[0] = 4;
       },
       {4}},
  };
  for (const startcase &c : cases) {
    SCOPED_TRACE(c.what);
    blankrituals(LAST);
    mage(2, 0);
    c.setup(*this);
    learnrituals(cnr, PA, 2);
    EXPECT_EQ(knownset(cnr), c.learned);
    EXPECT_EQ(known(cnr).size(), c.learned.size());
  }
}

TEST_F(Knowledge, LearningForNobodyDrawsButWritesNothing) {
  makeritual(4, "Plain 2", PA, 2);
  makeritual(5, "Plain 2b", PA, 2);
  const com before = comtab[cnr];
  const randstate s = rndstate();
  learnrituals(-1, PA, 2);
  // The full number of draws is made even without a commander, so the generator ends as far along
  // as in a call with a plain pick.
  EXPECT_EQ(drawssince(s), LEARNDRAWS);
  EXPECT_EQ(memcmp(&comtab[cnr], &before, sizeof before), 0);
  // Level 0 and below learn nothing and draw nothing.
  const randstate t = rndstate();
  learnrituals(cnr, PA, 0);
  EXPECT_EQ(drawssince(t), 0);
  EXPECT_TRUE(known(cnr).empty());
}

TEST_F(Knowledge, ForgettingRemovesTheFirstEntryOnly) {
  const int16_t list[] = {5, 9, 5, 7};
  std::copy(std::begin(list), std::end(list), comtab[cnr].rituals);
  // Set in the last slot, behind a gap, to show that forgetting moves up the whole array and not
  // just the part up to the first zero. The freed last slot becomes 0.
  comtab[cnr].rituals[MAXCOMRITUALS - 1] = 3;
  forgetritual(cnr, 5);
  EXPECT_EQ(known(cnr), (std::vector<int32_t>{9, 5, 7}));
  EXPECT_EQ(comtab[cnr].rituals[MAXCOMRITUALS - 2], 3);
  EXPECT_EQ(comtab[cnr].rituals[MAXCOMRITUALS - 1], 0);
  forgetritual(cnr, 5);
  EXPECT_EQ(known(cnr), (std::vector<int32_t>{9, 7}));
  forgetritual(cnr, 4);
  EXPECT_EQ(known(cnr), (std::vector<int32_t>{9, 7}));
  // Entries behind the end of the list are not looked at.
  comtab[cnr].rituals[4] = 8;
  // The list is 9, 7, then 0, and the search ends at that zero before it reaches the 8 in slot 4.
  forgetritual(cnr, 8);
  EXPECT_EQ(comtab[cnr].rituals[4], 8);
  forgetritual(-1, 9);
  EXPECT_EQ(known(cnr), (std::vector<int32_t>{9, 7}));
}

TEST_F(Knowledge, ForgettingIsLogged) {
  comtab[cnr].rituals[0] = 5;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  forgetritual(cnr, 5);
  forgetritual(-3, 5);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string name = std::string(comtab[cnr].name) + " the Test Mage";
  // The success line appears when the ritual was found. The call for -3 still logs its attempt,
  // but nothing more.
  EXPECT_EQ(out, name + " forget rit 5\n" + name + " forget success\nJohn Doe forget rit 5\n");
}

TEST_F(Knowledge, PathsWithoutARitualAreRelearned) {
  makeritual(1, "Plain A", PA, 2);
  makeritual(2, "Plain B", PB, 1);
  makeritual(3, "Other B", PB, 1);
  mage(2, 1);
  // PB is already covered by 3, so ritual 2 is not learned. PA has no ritual yet and gets 1, added
  // behind the old entry.
  comtab[cnr].rituals[0] = 3;  // a ritual of B is known, none of A
  relearnpathrituals(cnr);
  EXPECT_EQ(known(cnr), (std::vector<int32_t>{3, 1}));
}

TEST_F(Knowledge, RandomPicksOfLearnableAndKnownRituals) {
  makeritual(1, "Plain", PA, 1);
  makeritual(2, "Nostart", PA, 1, {}, {}, NOSTART);
  makeritual(3, "Plain B", PB, 1);
  makeritual(4, "Level 2", PA, 2);
  // Ritual 1 is the sole candidate: 2 is NOSTART, 3 belongs to PB and 4 has level 2. The level
  // must match exactly, so asking for level 3 finds nothing although lower rituals exist.
  EXPECT_EQ(randomlearnableritual(cnr, PA, 1), 1);
  EXPECT_EQ(randomlearnableritual(cnr, PA, 3), -1);
  comtab[cnr].rituals[0] = 1;
  EXPECT_EQ(randomlearnableritual(cnr, PA, 1), -1);
  // A path of -1 accepts any path. With 1 known and 2 NOSTART just 3 remains, and it is picked
  // although the commander has no level in PB.
  const int32_t any = randomlearnableritual(cnr, -1, 1);
  EXPECT_EQ(any, 3);
  EXPECT_EQ(randomknownritual(cnr, PA), 1);
  EXPECT_EQ(randomknownritual(cnr, PB), -1);
  // Nobody knows anything, but the draws are made.
  const randstate s = rndstate();
  EXPECT_EQ(randomknownritual(-1, -1), -1);
  EXPECT_EQ(drawssince(s), RANDOMRITDRAWS);
}

// A caster of necromancy (spell path 38) at level 2 whose template masters
// its ritual path as the next row, necromancer of level 3.
TEST_F(Knowledge, MasteringAPath) {
  plaintemplate(MASTER, "Test Master");
  montab[MASTER].hp = 25;
  montab[MASTER].weapons[0] = {3, 38, 3};
  setmonability(MASTER, PA, 3);
  makeritual(1, "Plain 3", PA, 3);
  makeritual(2, "Plain 1", PA, 1);
  mage(2, 0, {{FX_MASTERY, 1}});
  montab[MAGE].weapons[0] = {3, 38, 2};
  // Empties the known and memorized spells, so the counts below show what levelpath itself adds.
  unittab[unr].spells[0] = -1;
  unittab[unr].memspells[0] = -1;
  levelpath(unr);
  EXPECT_EQ(unittab[unr].mnr, MASTER);
  EXPECT_EQ(unittab[unr].hp, getmaxhp(unr));
  EXPECT_EQ(unittab[unr].hp, 25);
  EXPECT_EQ(countknownspells(unr, 38, 3), 2);
  EXPECT_EQ(countknownspells(unr, 38, 2), 0);  // the levels it had learn nothing new
  EXPECT_GT(countmemspells(unr, 38), 0);
  // The ritual path rises from 2 to 3, so the level 3 ritual is learned. The level 1 ritual 2 is
  // not made up for, as that level was held before.
  EXPECT_EQ(known(cnr), std::vector<int32_t>{1});
}

TEST_F(Knowledge, MasteringAsATaggedTemplate) {
  plaintemplate(TAGGED, "Test Tagged");
  setmonability(TAGGED, fxid("montag"), 77);
  // The mastery tag 77 is matched with the montag value of a template. It is not an offset from
  // the row, since TAGGED is 30 and MAGE is 20.
  mage(1, 0, {{FX_MASTERYTAG, 77}});
  levelpath(unr);
  EXPECT_EQ(unittab[unr].mnr, TAGGED);
  // Without mastery nothing changes.
  mage(1, 0);
  // Copied after mage, which has given unr a new value. The whole record is compared, so a change
  // to any field would show.
  const unit before = unittab[unr];
  levelpath(unr);
  EXPECT_EQ(memcmp(&unittab[unr], &before, sizeof before), 0);
  levelpath(-1);
}

}  // namespace
