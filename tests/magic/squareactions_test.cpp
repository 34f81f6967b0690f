// Commanders acting on their own square: chopping and burning forests,
// hunting slaves, eating villages, studying at libraries, reading the stars
// and the strain the Void puts on a mind.
#include "magic/squareactions.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "magic/forestburning.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/ritualfixture.h"
#include "support/worldfixture.h"
#include "turn/stars.h"
#include "units/actionpoints.h"
#include "units/finders.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Terrain numbers, used both to paint square 5,5 and, for HAMLET and VILLAGE, as direct indexes
// into terraintab. Plain ground has no constant and appears in the tables below as a bare 0.
constexpr int16_t FOREST = 2, HAMLET = 7, CITY = 9, VILLAGE = 18, DEADFOREST = 36, ACADEMY = 88, KELP = 311;
constexpr int32_t FX_BURN = fxid("burnforest");
constexpr int16_t SPELLSLOT = 3;  // a template's magic slot: path and level

// The recorders live at namespace scope so that the free functions installed as hooks can fill
// them. SetUp empties both before each test, and tests that run several screens clear them again
// in between.
std::vector<std::string> boxes;
std::vector<actionpage> pages;
// The item id that recordpage returns for each page, as if the player had picked it. PAGEID_EXIT
// just leaves; a test sets a button's id to press that button.
int32_t answer = PAGEID_EXIT;

// Title and text are joined by a bar, so a box without a title is recorded with a leading one, as
// in "|Wrong terrain".
void recordbox(const char *title, const char *text) { boxes.push_back(std::string(title) + "|" + text); }
int32_t recordpage(const actionpage &page) {
  pages.push_back(page);
  return answer;
}

// Fixture with one SCRYER commander on square 5,5. The tests write straight into the global
// terrain and player tables, so the entries they change are saved in SetUp and put back in
// TearDown; otherwise one test's populations would leak into the next.
class SquareActions : public actionworld {
 protected:
  // The commander's index in comtab and that of its unit in unittab. Some actions take the first
  // and others the second, so mixing them up compiles without complaint.
  int32_t cnr = -1, unr = -1;
  // Holds terraintab entries 0, HAMLET and VILLAGE, in that order; TearDown relies on the same
  // order.
  terrain saved[3]{};
  player savedplayer{};
  // The copies are taken after the base SetUp and restored before the base TearDown, so the two
  // pairs nest.
  void SetUp() override {
    actionworld::SetUp();
    savedplayer = playertab[HUMAN];
    saved[0] = terraintab[0];
    saved[1] = terraintab[HAMLET];
    saved[2] = terraintab[VILLAGE];
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    boxes.clear();
    pages.clear();
    answer = PAGEID_EXIT;
    boxmsghook = recordbox;
    runpagehook = recordpage;
  }
  void TearDown() override {
    terraintab[0] = saved[0];
    terraintab[HAMLET] = saved[1];
    terraintab[VILLAGE] = saved[2];
    playertab[HUMAN] = savedplayer;
    boxmsghook = nullptr;
    runpagehook = nullptr;
    actionworld::TearDown();
  }
  // Readies square and unit for the next table row, since a single commander plays them all. It
  // resets only terrain, fire and used action points; ground, insanity, boxes and pages are left
  // to the test.
  void fresh(int16_t t) {
    paint(5, 5, 1, 1, t);
    squares[5][5].fire = 0;
    unittab[unr].apused = 0;
  }
};

// The label of the page's item with the id, "" when there is none.
std::string label(const actionpage &page, int32_t id) {
  const int32_t n = findpageitemin(page, id);
  return n < 0 ? "" : page.items[n].text;
}

// Matches an item's whole text, not a part of it.
bool pagesays(const actionpage &page, const char *text) {
  for (int32_t n = 0; n < page.nitems; n++)
    if (std::string(page.items[n].text) == text) return true;
  return false;
}

// The rows fit a base cost of 2 for both forests and 1 for kelp. A value of 3 multiplies it,
// giving 2 * 3 = 6 and 1 * 3 = 3, while 12 and 150 no longer count as small and leave the plain 2.
TEST_F(SquareActions, ChoppingChargesTheForestsCostTimesASmallValue) {
  const struct {
    int16_t terrain;
    int32_t value, ap;
    const char *button;  // the screen's chop button, "" none offered
  } cases[] = {
      {FOREST, 3, 6, "Chop forest (6 AP)"},
      {FOREST, 12, 2, "Chop forest (2 AP)"},
      {FOREST, 150, 2, "Chop forest (2 AP)"},
      {DEADFOREST, 1, 2, "Chop forest (2 AP)"},
      {KELP, 3, 3, "Chop forest"},  // the action takes kelp; the screen does not offer it
      {0, 3, 0, "Chop forest"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.terrain) + " value " + std::to_string(c.value));
    setmonability(SCRYER, FX_CHOPFOREST, c.value);
    fresh(c.terrain);
    EXPECT_EQ(chopability(cnr), c.value);
    pages.clear();
    // The screen runs before the action, while the square is still fresh and no points are used.
    // The chop item is present in each row because the ability is; only its label loses the price
    // where the screen has no chop to offer.
    chopburnscreen(cnr);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(label(pages[0], CBID_CHOP), c.button);
    const std::string log = logof(1, [&] { dochopforest(cnr); });
    EXPECT_EQ(unittab[unr].apused, c.ap);
    // Comparing two truths checks both directions: plain ground must log the refusal, and the
    // other terrains, kelp included, must not.
    EXPECT_EQ(log.find("not choppable") != std::string::npos, c.terrain == 0);
  }
}

TEST_F(SquareActions, BurningRefusesWithItsReasons) {
  setmonability(SCRYER, FX_BURN, 1);
  const struct {
    const char *what;
    int16_t terrain;
    int16_t fire;
    bool snow;
    const char *log;  // nullptr: it burns
  } cases[] = {
      {"forest", FOREST, 0, false, nullptr},
      {"plain", 0, 0, false, "not burnable"},
      {"snowy forest", FOREST, 0, true, "no burning in snow"},
      {"burning forest", FOREST, 100, false, "already burning"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh(c.terrain);
    squares[5][5].fire = c.fire;
    // Set in each row because fresh leaves the ground alone. Without this the third row's snow
    // would still lie there in the fourth, which has to be refused for its fire.
    squares[5][5].ground = c.snow ? GR_SNOW : 0;
    const std::string log = logof(1, [&] { doburnforest(cnr); });
    if (c.log) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
      EXPECT_EQ(unittab[unr].apused, 0);
    } else {
      // A fire of 100 is what the last row treats as already burning, so a new fire must reach at
      // least that.
      EXPECT_GT(squares[5][5].fire, 99);
      EXPECT_EQ(unittab[unr].apused, 1);
    }
  }
}

// A burn value of 100 or more hides both buttons, even with a chop value of 5. Chopping differs:
// at 100 the automatic text appears, yet the chop button stays. A nullptr text means no sentence
// is checked.
TEST_F(SquareActions, AutomaticBurnersSeeNoButtons) {
  const struct {
    int32_t burn, chop;
    bool burnbutton, chopbutton;
    const char *text;
  } cases[] = {
      {100, 5, false, false, "All forests and jungles are put on fire automatically"},
      {150, 0, false, false, "All forests and jungles are put on fire automatically"},
      {1, 0, true, false, nullptr},
      {0, 100, false, true, "All forests and jungles are chopped down automatically"},
      {0, 0, false, false, "This commander is not able to burn or chop forests"},
  };
  // Once is enough here, as every page is answered with exit and no row burns or chops anything.
  fresh(FOREST);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.burn) + "/" + std::to_string(c.chop));
    setmonability(SCRYER, FX_BURN, c.burn);
    setmonability(SCRYER, FX_CHOPFOREST, c.chop);
    pages.clear();
    chopburnscreen(cnr);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(findpageitemin(pages[0], CBID_BURN) >= 0, c.burnbutton);
    EXPECT_EQ(findpageitemin(pages[0], CBID_CHOP) >= 0, c.chopbutton);
    if (c.text) {
      EXPECT_TRUE(pagesays(pages[0], c.text));
    }
    EXPECT_GE(findpageitemin(pages[0], PAGEID_EXIT), 0);
  }
}

// Pins the limit from both sides: a population of 7 is hunted, 6 is refused and costs nothing.
TEST_F(SquareActions, SlavesAreHuntedWhereSevenOrMoreLive) {
  setmonability(SCRYER, FX_SLAVEHUNT, 2);
  const struct {
    int16_t pop;
    bool hunts;
  } cases[] = {{10, true}, {7, true}, {6, false}, {1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pop);
    // Population belongs to the terrain type, not the square, so this changes the shared table
    // entry that TearDown restores.
    terraintab[HAMLET].pop = c.pop;
    fresh(HAMLET);
    // Slaves caught in earlier rows are still on the square, so only the difference counts. The
    // size of the catch is not pinned, just that there is one.
    const int32_t before = countnamedunits(5, 5, "Slave");
    const std::string log = logof(1, [&] { slavehunt(cnr); });
    const int32_t caught = countnamedunits(5, 5, "Slave") - before;
    EXPECT_EQ(caught > 0, c.hunts);
    EXPECT_EQ(unittab[unr].apused, c.hunts ? SLAVEHUNT_AP : 0);
    EXPECT_EQ(log.find("slavehunt: Too small congr") != std::string::npos, !c.hunts);
    EXPECT_EQ(sqterrain(5, 5), HAMLET);  // the settlement itself stays
  }
}

// Three visits in turn: without the ability there is a box and no page, with it the hunt is
// carried out, and with a population of 1 the item remains but its tip gives the reason.
TEST_F(SquareActions, TheSlaveHuntScreenSpeaksOfAVillageAndRepeats) {
  terraintab[HAMLET].pop = 10;
  fresh(HAMLET);
  slavehuntscreen(cnr);
  EXPECT_TRUE(pages.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "|You cannot hunt for slaves");
  setmonability(SCRYER, FX_SLAVEHUNT, 1);
  answer = SHID_HUNT;
  // With this hook returning 1, the hunt must leave repeat at -1 and repeatarg at 0. The hook is
  // removed right after the call because TearDown does not reset it.
  slaverepeathook = [] { return int32_t{1}; };
  slavehuntscreen(cnr);
  slaverepeathook = nullptr;
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(label(pages[0], SHID_HUNT), "Hunt for Slaves (3 AP)");
  EXPECT_EQ(comtab[cnr].repeat, -1);
  EXPECT_EQ(comtab[cnr].repeatarg, 0);
  EXPECT_GT(countnamedunits(5, 5, "Slave"), 0);
  terraintab[HAMLET].pop = 1;
  pages.clear();
  answer = PAGEID_EXIT;
  slavehuntscreen(cnr);
  ASSERT_EQ(pages.size(), 1u);
  const int32_t n = findpageitemin(pages[0], SHID_HUNT);
  ASSERT_GE(n, 0);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test and
  // the tip may go on after the sentence.
  EXPECT_EQ(std::string(pages[0].items[n].tip).rfind("Only possible in a village or more populated area", 0), 0u);
}

// The last three rows share the same wrong terrain but differ in sacr: 0 gives too few people, 3
// too many, and only 2 gets as far as the terrain complaint. The head count therefore decides the
// reason before the terrain does.
TEST_F(SquareActions, EatingAVillageResetsInsanityAndOtherwiseSaysWhy) {
  setmonability(SCRYER, FX_EATVILLAGE, 1);
  batshow = 1;
  const struct {
    int16_t terrain, sacr;
    const char *box;
    int32_t ap;
  } cases[] = {
      {VILLAGE, 2, "|Village has been eaten on", 3},
      {0, 0, "|Not enough people here", 0},
      {0, 2, "|Wrong terrain", 0},
      {0, 3, "|Too many people here", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.box);
    // Writes entry 0 only. The VILLAGE row is judged by that terrain's own table entry, whatever
    // its sacr column says.
    terraintab[0].sacr = c.sacr;
    fresh(c.terrain);
    comtab[cnr].insanity = 7;
    boxes.clear();
    doeatvillage(cnr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_EQ(unittab[unr].apused, c.ap);
    // A nonzero cost doubles as the mark of success: eating clears the 7, a refusal must keep it.
    EXPECT_EQ(comtab[cnr].insanity, c.ap ? 0 : 7);
  }
}

TEST_F(SquareActions, LibraryLevelsAndPrices) {
  blankrituals(1);
  // The ritual's library effect of 2 is added to what the terrain gives: 1 + 2 = 3 in the city, 3
  // + 2 = 5 at the academy.
  makeritual(1, "Scriptorium", 501, 1, {}, {{FX_LIBRARYENCH, 2}});
  const struct {
    int16_t terrain;
    bool enchanted;
    int32_t level;
  } levels[] = {{0, false, 0}, {CITY, false, 1}, {ACADEMY, false, 3}, {CITY, true, 3}, {ACADEMY, true, 5}};
  for (const auto &c : levels) {
    SCOPED_TRACE(std::to_string(c.terrain) + (c.enchanted ? " enchanted" : ""));
    fresh(c.terrain);
    // Wipes the enchantment table between rows, so the city's enchantment cannot linger and count
    // again for the academy.
    for (ench &e : enchs) e = ench{};
    enchlast = -1;
    if (c.enchanted) putench(1, HUMAN, 5, 5, 1);
    EXPECT_EQ(librarylevel(HUMAN, 5, 5), c.level);
  }
  // Each spell level costs three times the one before: 25, 75, 225. From library level 4 the price
  // is halved and rounded down, so 75 becomes 37 and 225 becomes 112.
  const struct {
    int32_t lib, p1, p2, p3;
  } prices[] = {{1, 25, 75, 225}, {3, 25, 75, 225}, {4, 12, 37, 112}, {7, 12, 37, 112}};
  for (const auto &c : prices) {
    SCOPED_TRACE(c.lib);
    EXPECT_EQ(studyprice(1, c.lib), c.p1);
    EXPECT_EQ(studyprice(2, c.lib), c.p2);
    EXPECT_EQ(studyprice(3, c.lib), c.p3);
  }
  // The price stops rising at mastery 3, so 5 also costs 600. A nonzero cost of the unit's own
  // replaces the table price: mastery 2 would be 150 but is 40 here.
  const struct {
    int32_t mastery, own, price;
  } mastery[] = {{0, 0, 0}, {1, 0, 75}, {2, 0, 150}, {3, 0, 600}, {5, 0, 600}, {2, 40, 40}};
  for (const auto &c : mastery) {
    SCOPED_TRACE(std::to_string(c.mastery) + "/" + std::to_string(c.own));
    setmonability(SCRYER, FX_LIBMASTERY, c.mastery);
    setmonability(SCRYER, FX_LIBMASTERYCOST, c.own);
    EXPECT_EQ(masteryprice(unr), c.price);
  }
}

TEST_F(SquareActions, StudyLearnsUntilEveryKnownSpellAndThenCostsNothing) {
  // Taking path and level from the first spell guarantees that there is at least one to learn.
  const int32_t path = spelltab[0].path, level = spelltab[0].level;
  montab[SCRYER].weapons[0] = {SPELLSLOT, path, 3};
  fresh(CITY);
  int32_t all = 0;
  for (int32_t s = 0; s < MAXSPELLS && spelltab[s].path != SPELLEND; s++)
    if (spelltab[s].path == path && spelltab[s].level == level) all++;
  // Starts from what the unit already knows. Each call must teach exactly one spell, so the loop
  // ends with all of them known.
  for (int32_t n = countknownspells(unr, path, level); n < all; n++) {
    unittab[unr].apused = 0;
    uselib(unr, path, level);
    EXPECT_EQ(countknownspells(unr, path, level), n + 1);
    // The cost is the spell level less the caster's 3, plus 3, and at least 1. A level 1 spell
    // thus costs 1 and a level 3 spell 3.
    EXPECT_EQ(unittab[unr].apused, std::max(level - 3 + 3, 1));
  }
  unittab[unr].apused = 0;
  const std::string log = logof(1, [&] { uselib(unr, path, level); });
  EXPECT_EQ(unittab[unr].apused, 0);
  EXPECT_NE(log.find("known " + std::to_string(all) + "/" + std::to_string(all)), std::string::npos) << log;
  // With the library marked as lost and the city painted over, studying must end without logging
  // anything.
  squares[5][5].spec |= SQ_LIBRARYLOST;
  paint(5, 5, 1, 1, 0);
  EXPECT_EQ(logof(1, [&] { uselib(unr, path, level); }), "");
}

TEST_F(SquareActions, TheLibraryScreenOffersStudyAndTheHistory) {
  montab[SCRYER].weapons[0] = {SPELLSLOT, 3, 2};
  setmonability(SCRYER, FX_LIBMASTERY, 2);
  fresh(CITY);
  libraryscreen(unr);
  ASSERT_EQ(pages.size(), 1u);
  // Refers into pages, so every check through it has to come before the clear below.
  const actionpage &page = pages[0];
  EXPECT_EQ(label(page, LIBID_HISTORY), "Research the history of Veltmark (1 AP)");
  EXPECT_EQ(label(page, LIBID_MASTERY), "Perform ritual of mastery (150 gold)");
  // Study ids are the spell level times 1000 plus the path, so 1003 is level 1 of path 3. The
  // city's library is level 1, hence 2003 is shown with a tip about what it lacks, and 3003, above
  // the caster's level of 2, is absent.
  EXPECT_EQ(label(page, 1003), std::string("Study ") + pathname(3) + " spells of level 1 (25 gold)");
  const int32_t two = findpageitemin(page, 2003);
  ASSERT_GE(two, 0);
  EXPECT_EQ(std::string(page.items[two].tip).rfind("A library of at least level 2 is required for this", 0), 0u);
  EXPECT_LT(findpageitemin(page, 3003), 0);
  pages.clear();
  answer = LIBID_HISTORY;
  // Answers the first page with the history and any later one with exit. A constant answer would
  // keep choosing the history if the screen came back after it.
  runpagehook = [](const actionpage &p) {
    pages.push_back(p);
    return pages.size() == 1 ? LIBID_HISTORY : PAGEID_EXIT;
  };
  libraryscreen(unr);
  EXPECT_EQ(unittab[unr].apused, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "|Nothing about the history of Veltmark could be found");
}

// The icon follows control: 147 above zero, 148 at zero, 149 below. Flag 1 overrides both readings
// with icon 150, and flag 2 adds the water star line. Control -5 and power -3 show that far values
// still get the extreme texts.
TEST_F(SquareActions, AstrologyFollowsEachReading) {
  const struct {
    int16_t control, power;
    int32_t flags;
    int32_t icon;
    const char *first, *second;
  } cases[] = {
      {2, 2, 0, 147, "The stars are perfect for reliable summonings.",
       "The stars are in the perfect position for power. Summonings would be very powerful now."},
      {1, -1, 0, 147, "The stars are looking favorable for reliable summonings.",
       "The stars are in a weak position. Summonings would be slightly less powerful than usual."},
      {0, 0, 2, 148, "The constellations are somewhat volatile and it's hard to say if they are favorable or not.",
       "The stars' position for power is hard to read. Summonings might be powerful or maybe weak."},
      {-1, 1, 0, 149,
       "The stars are not right, controlling anything that is summoned will be slightly more difficult than usual.",
       "The stars are in a good position for power. Summonings would be powerful now."},
      {-5, -3, 0, 149, "The constellations are moving too fast, controlling anything would be very difficult.",
       "The stars are in their weakest position. Summonings would probably be weaker than usual."},
      {2, 2, 1, 150, "The current constellations are impossible to interpret", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    starcontrol = c.control;
    starpower = c.power;
    starflags = c.flags;
    starmonths = 4;
    pages.clear();
    astrologyscreen();
    ASSERT_EQ(pages.size(), 1u);
    const actionpage &page = pages[0];
    int32_t icon = -1;
    for (int32_t n = 0; n < page.nitems; n++)
      if (page.items[n].kind == PI_ICON) icon = n;
    ASSERT_GE(icon, 0);
    EXPECT_EQ(page.items[icon].picture, c.icon);
    EXPECT_EQ(std::string(page.items[icon].text), c.first);
    if (c.second) {
      EXPECT_TRUE(pagesays(page, c.second));
    }
    EXPECT_TRUE(pagesays(page, "This astrology reading will be accurate for 4 months."));
    EXPECT_EQ(pagesays(page, "The water star is in a powerful position. Expect beings from the deeps to be extra "
                             "attracted to summonings."),
              c.flags == 2);
  }
  // The star globals are not among the values the fixture restores, so they are zeroed here.
  starcontrol = starpower = starmonths = 0;
  starflags = 0;
}

// The looker stays at 3,3 while x and y name the square looked at, so the strain comes from what
// is seen, not from where the mind is. A terrain of -1 leaves that square unpainted.
TEST_F(SquareActions, TheVoidStrainsUnprotectedMinds) {
  makeallplanes(10, 10);
  const int32_t c = putcom(3, 3, HUMAN, SCRYER);
  const int32_t looker = comtab[c].unr;
  const struct {
    const char *what;
    int32_t x, y;
    int16_t terrain;
    int32_t sanity;
    bool strained;
  } cases[] = {
      {"the Void plane", 95, 5, -1, 0, true},
      {"Void terrain elsewhere", 5, 5, TERR_VOID, 0, true},
      {"a plain", 5, 5, 0, 0, false},
      {"a protected mind", 95, 5, -1, 1, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    if (k.terrain >= 0) paint(k.x, k.y, 1, 1, k.terrain);
    setmonability(SCRYER, FX_VOIDSANITY, k.sanity);
    comtab[c].insanity = 0;
    unittab[looker].apused = 0;
    const int32_t before = comtab[c].insanity;
    const randstate s = rndstate();
    scryplanenote(looker, k.x, k.y);
    // Counts random draws since the snapshot. A look without strain must draw none, so it cannot
    // shift the random numbers that follow.
    EXPECT_EQ(drawssince(s) > 0, k.strained);
    EXPECT_EQ(comtab[c].insanity > before, k.strained);
  }
}

// The flag must stay off while no unit has the ability, then come on once the fixture's own SCRYER
// gains it.
TEST_F(SquareActions, AutomaticAstrologyComesFromTheClassOrTheUnits) {
  playertab[HUMAN].pflags = 0;
  checkautoastrology(HUMAN);
  EXPECT_EQ(playertab[HUMAN].pflags & PFLAG_AUTOASTROLOGY, 0);
  setmonability(SCRYER, FX_AUTOASTROLOGY, 1);
  checkautoastrology(HUMAN);
  EXPECT_EQ(playertab[HUMAN].pflags & PFLAG_AUTOASTROLOGY, PFLAG_AUTOASTROLOGY);
  // Player numbers just below and just past the valid range. Nothing is expected afterwards;
  // returning normally is the check.
  checkautoastrology(-1);
  checkautoastrology(MAXPLAYERS);
}

}  // namespace
