// Who may perform a ritual and where: every test of the caster and the
// world, every test of the target square with the monster-count scopes,
// whether any known square allows it, the computer player's skip test, and
// the two pickers of target squares with their exact draws.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "content/mods.h"
#include "magic/ritualreqs.h"
#include "magic/rituals.h"
#include "runtime/rng.h"
#include "support/ritualfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// PATH is the ability the caster gets and the path the test rituals ask for, and RIT is the slot
// each test rebuilds among the twenty that SetUp blanks.
constexpr int32_t PATH = 501;
constexpr int32_t RIT = 5;

// The fixture puts one commander of the SCRYER template at (5, 5) for the human side. Tests then
// fill slot RIT with makeritual, write its effects or terrain straight into rittab, and ask the
// functions under test about commander cnr.
class RitualReqs : public actionworld {
 protected:
  int32_t cnr = -1, su = -1;
  // The table tests call this again for each row, without a TearDown in between, so whatever a row
  // may change has to be put back here or in the loop itself.
  void SetUp() override {
    actionworld::SetUp();
    blankrituals(20);
    // Level 2 is what the level rows are measured against: a ritual of level 3 is out of reach,
    // and an exact level of 1 fails while 2 passes.
    setmonability(SCRYER, PATH, 2);
    // One row gives the template SPEC_IMMORTAL; without this reset the rows after it would still
    // have an immortal caster.
    montab[SCRYER].spec = 0;
    cnr = actor(5, 5, HUMAN, SCRYER);
    su = comtab[cnr].unr;
    memset(playertab[HUMAN].ritcast, 0, sizeof playertab[HUMAN].ritcast);
    // Season 0 stands for summer in the rows below and 2 for winter.
    season = 0;
  }
  void TearDown() override {
    // The season is a global, so it goes back to 0 for whichever test runs next.
    season = 0;
    actionworld::TearDown();
  }
  void ritual(std::initializer_list<ritualeffect> fx, int32_t level = 1,
              std::initializer_list<const char *> strings = {}) {
    makeritual(RIT, "Test Ritual", PATH, level, {}, fx);
    for (const char *s : strings) addritualstr(RIT, s);
  }
};

// A result of 1 lets the caster perform the ritual, and a negative one tells the reason: -2 for a
// missing mirror, -3 for too many casts, -4 for an immortal, -6 for nothing to learn, -7 for the
// plane, -8 for a missing global enchantment, and -1 for the other refusals.
TEST_F(RitualReqs, CasterAndWorld) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t level;
    // Runs after the world and the ritual are set up, so a row can override either of them.
    std::function<void()> prepare;
    int32_t result;
  } cases[] = {
      {"nothing asked", {}, 1, [] {}, 1},
      {"level above the caster's", {}, 3, [] {}, -1},
      {"exact level other than the caster's", {{FX_LEVELREQ, 1}}, 1, [] {}, -1},
      {"exact level, a higher other path", {{FX_LEVELREQ, 2}}, 1, [] { setmonability(SCRYER, 502, 3); }, -1},
      {"exact level met", {{FX_LEVELREQ, 2}}, 1, [] {}, 1},
      {"raising a level without mastery", {{FX_LEVELUP, 3}}, 1, [] {}, -1},
      {"immortal caster", {{FX_NOTIMMORTAL, 1}}, 1, [] { montab[SCRYER].spec = SPEC_IMMORTAL; }, -4},
      {"most casts reached", {{FX_MAXCAST, 1}}, 1, [] { playertab[HUMAN].ritcast[RIT] = 1; }, -3},
      {"most casts not reached", {{FX_MAXCAST, 2}}, 1, [] { playertab[HUMAN].ritcast[RIT] = 1; }, 1},
      {"another plane required", {{FX_PLANEREQ, 2}}, 1, [] {}, -7},
      {"the main plane required", {{FX_PLANEREQ, 0}}, 1, [] {}, 1},
      {"the main plane forbidden", {{FX_NOPLANEREQ, 0}}, 1, [] {}, -7},
      {"winter only, in summer", {{FX_SEASONREQ, 2}}, 1, [] {}, -1},
      {"winter only, in winter", {{FX_SEASONREQ, 2}}, 1, [] { season = 2; }, 1},
      {"nothing left to learn", {{FX_NEWRIT, 3}}, 1, [] {}, -6},
      {"no mirror on the square", {{FX_MIRRORTARG, 3}}, 1, [] {}, -2},
      {"any mirror, none there", {{FX_MIRRORTARG, -1}}, 1, [] {}, -2},
      {"no mirror among the followers", {{FX_FOLLOWERMIRROR, 3}}, 1, [] {}, -2},
      {"an ability the army lacks", {{FX_FXREQ, 55}}, 1, [] {}, -1},
      {"an event variable unset", {{FX_EVENTVARREQ, 7}}, 1, [] { modvars[7] = 0; }, -1},
      {"an event variable set", {{FX_EVENTVARREQ, 7}}, 1, [] { modvars[7] = 1; }, 1},
      {"an event variable that must be unset", {{FX_NOEVENTVARREQ, 7}}, 1, [] { modvars[7] = 1; }, -1},
      {"an own portal required", {{FX_HASPORTALREQ, 1}}, 1, [] {}, -1},
      {"no portal here", {{FX_NOPORTALREQ, 1}}, 1, [] { squares[5][5].portal = 3; }, -1},
      {"a global enchantment of the side", {{FX_GLOBALENCHREQ, 5}, {FX_GLOBALENCHREQ, 6}}, 1, [] {}, -8},
      {"one of the global enchantments held", {{FX_GLOBALENCHREQ, 5}, {FX_GLOBALENCHREQ, 6}}, 1,
       [] {
         // The row lists enchantments 5 and 6 and places just 6, so holding one of those listed is
         // enough.
         squares[9][9].owner = HUMAN;
         putench(6, HUMAN, 9, 9);
       },
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    makeritual(RIT, "Test Ritual", PATH, c.level);
    // The effects go in after makeritual, in the row's order, so a row may repeat an effect with
    // different values.
    for (size_t i = 0; i < c.fx.size(); i++) rittab[RIT].fx[i] = c.fx[i];
    c.prepare();
    EXPECT_EQ(maycastritual(cnr, RIT), c.result);
    // Rows set event variable 7 to 1, and clearing it after each check keeps it from reaching the
    // next row or a later test.
    modvars[7] = 0;
  }
  // Both a missing commander and ritual number 0 are refused with the plain -1.
  EXPECT_EQ(maycastritual(-1, RIT), -1);
  EXPECT_EQ(maycastritual(cnr, 0), -1);
}

// A terrain after the first whose trade yield is 0.
int16_t notrade() {
  // Water is passed over as well as terrain that yields trade. If nothing qualifies the answer is
  // terrain 1, whatever its yield.
  for (int16_t t = 1; t <= terrainlast; t++)
    if (terraintab[t].trade == 0 && !(terraintab[t].spec & TSPEC_WATER)) return t;
  return 1;
}

// Here 1 allows the square (7, 7) and 0 is the plain refusal; -2 means nobody to promote, and -3
// and -4 are the guild refusals. The last column is the number of promotable units handed back
// through the pointer, 0 for a ritual that promotes nobody.
TEST_F(RitualReqs, TargetSquare) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    std::vector<const char *> strings;
    std::function<void()> prepare;
    int32_t result, promoted;
  } cases[] = {
      {"nothing asked", {}, {}, [] {}, 1, 0},
      {"guilds up to the trade yield", {{FX_GUILDROOM, 1}}, {}, [] { paint(7, 7, 1, 1, notrade()); }, -3, 0},
      {"no guild", {{FX_GUILDHERE, 1}}, {}, [] {}, -4, 0},
      {"units to promote", {{FX_PROMOTION, 1}}, {"Test Mon 11", "Test Mon 13", "(-)Test Mon 14", "Test Mon 14", "Test Mon 11"},
       [] {
         // The expected 3 is the two troops and the loner of the human side. The troop of player 3
         // on the same square does not count, and naming Test Mon 11 twice does not count the
         // troops twice.
         putunit(7, 7, HUMAN, TROOP);
         putunit(7, 7, HUMAN, TROOP);
         putunit(7, 7, HUMAN, LONER);
         putunit(7, 7, 3, TROOP);
       },
       1, 3},
      {"nobody to promote", {{FX_PROMOTION, 1}}, {"Test Mon 11", "Test Mon 13"}, [] { putunit(7, 7, 3, TROOP); }, -2, 0},
      {"one of a kind where one stands", {{FX_NOMONREQ, 1}}, {"Test Mon 13", "(-)Test Mon 13"},
       [] { putunit(7, 7, 3, CREATED); }, 0, 0},
      {"one of a kind where none stands", {{FX_NOMONREQ, 1}}, {"Test Mon 13", "(-)Test Mon 13"}, [] {}, 1, 0},
      {"two of a kind allowed", {{FX_FEWMONREQ, 2}}, {"(-)Test Mon 13"},
       [] {
         // The limit is inclusive: with a value of 2, two units on the square still pass, and the
         // next row's three do not.
         putunit(7, 7, 3, CREATED);
         putunit(7, 7, 3, CREATED);
       },
       1, 0},
      {"not a third", {{FX_FEWMONREQ, 2}}, {"(-)Test Mon 13"},
       [] {
         for (int i = 0; i < 3; i++) putunit(7, 7, 3, CREATED);
       },
       0, 0},
      {"a plus string passes before a minus one", {{FX_FEWMONREQ, 1}}, {"(+)Test Mon 11", "(-)Test Mon 13"},
       [] {
         // Two of each kind stand here against a limit of 1, so the minus string alone would
         // refuse. The plus string comes first in the list and settles it, which makes the order
         // of the strings matter.
         for (int i = 0; i < 2; i++) putunit(7, 7, 3, TROOP), putunit(7, 7, 3, CREATED);
       },
       1, 0},
      {"none of them in the world", {{FX_NOMONWORLDREQ, 1}}, {"(-)Test Mon 13"}, [] { putunit(30, 20, 3, CREATED); }, 0, 0},
      {"the caster's own kind is exempt", {{FX_NOMONWORLDREQ, 1}}, {"(|)Test Mon 10", "(-)Test Mon 13"},
       [] { putunit(30, 20, 3, CREATED); }, 1, 0},
      {"none of them in the main world", {{FX_NOMONVELTMARKREQ, 1}}, {"(-)Test Mon 13"},
       [] { putunit(30, 20, 3, CREATED); }, 0, 0},
      {"none of them in the main world, where none is", {{FX_NOMONVELTMARKREQ, 1}}, {"(-)Test Mon 13"}, [] {}, 1, 0},
      {"none of the player's", {{FX_NOMONPLAYERREQ, 1}}, {"(-)Test Mon 13"}, [] { putunit(30, 20, 3, CREATED); }, 1, 0},
      {"the player owns one", {{FX_NOMONPLAYERREQ, 1}}, {"(-)Test Mon 13"}, [] { putunit(30, 20, HUMAN, CREATED); }, 0, 0},
      {"enough in the world", {{FX_MONWORLDREQ, 2}}, {"(&)Test Mon 13", "(&)Test Mon 11"},
       [] {
         // One unit of each named kind makes 1 + 1 = 2, so the counts of the and-strings are added
         // up before they are compared with the required 2. The units stand far from (7, 7)
         // because this count covers the world.
         putunit(30, 20, 3, CREATED);
         putunit(31, 20, 3, TROOP);
       },
       1, 0},
      {"no and-string", {{FX_MONPLAYERREQ, 1}}, {"Test Mon 13"}, [] { putunit(30, 20, HUMAN, CREATED); }, 0, 0},
      {"too few at the square", {{FX_MINMONREQ, 2}}, {"(&)Test Mon 13"}, [] { putunit(7, 7, 3, CREATED); }, 0, 0},
      {"an enchantment already here", {{FX_SQUAREENCH, 4}}, {}, [] { putench(4, HUMAN, 7, 7); }, 0, 0},
      {"an enchantment needed here", {{FX_ENCHHEREREQ, 4}}, {}, [] {}, 0, 0},
      {"a listed enchantment here", {{FX_NOENCHHEREREQ, 3}, {FX_NOENCHHEREREQ, 4}}, {}, [] { putench(4, HUMAN, 7, 7); }, 0, 0},
      {"must not meet a terrain", {{FX_NOTERRREQ, -1}}, {}, [] {}, 0, 0},
      {"a forest near", {{FX_NEARBY3REQ, 2}}, {}, [] { paint(9, 9, 1, 1, TERR_FOREST); }, 1, 0},
      {"no forest near", {{FX_NEARBY1REQ, 2}}, {}, [] { paint(9, 9, 1, 1, TERR_FOREST); }, 0, 0},
      {"the home square required", {{FX_HOMECITREQ, 1}}, {}, [] { homex[HUMAN] = 7, homey[HUMAN] = 7; }, 1, 0},
      {"the home square forbidden", {{FX_HOMECITREQ, -1}}, {}, [] { homex[HUMAN] = 7, homey[HUMAN] = 7; }, 0, 0},
      {"the caster's birthplace", {{FX_HOMEREQ, 1}}, {}, [] {}, 0, 0},
      {"an own square", {{FX_OWNSQUAREREQ, 1}}, {}, [] { squares[7][7].owner = HUMAN; }, 1, 0},
      {"somebody else's square", {{FX_OWNSQUAREREQ, 1}}, {}, [] {}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Rows that test the home square move it to (7, 7), so each row starts with no home at all.
    homex[HUMAN] = homey[HUMAN] = -1;
    makeritual(RIT, "Test Ritual", PATH, 1);
    for (size_t i = 0; i < c.fx.size(); i++) rittab[RIT].fx[i] = c.fx[i];
    for (const char *s : c.strings) addritualstr(RIT, s);
    c.prepare();
    // No row expects -5, so the second check also proves that the count is written when the square
    // is refused.
    int32_t out = -5;
    EXPECT_EQ(maycastritualat(cnr, RIT, 7, 7, &out), c.result);
    EXPECT_EQ(out, c.promoted);
  }
}

// A ritual's monster strings are read only by the count tests it has: a
// name two templates share draws when it is read, and a ritual without such
// a test reads none.
TEST_F(RitualReqs, OnlyTheCountTestsReadTheMonsterStrings) {
  // The rows share the world of one SetUp, since nothing but the ritual differs between them.
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    bool draws;
  } cases[] = {
      {"no count test", {}, false},
      {"a promotion, counted by name", {{FX_PROMOTION, 1}}, false},
      {"a count test", {{FX_FEWMONREQ, 1}}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeritual(RIT, "Test Ritual", PATH, 1);
    for (size_t i = 0; i < c.fx.size(); i++) rittab[RIT].fx[i] = c.fx[i];
    addritualstr(RIT, "(-)Goblin");
    addritualstr(RIT, "Goblin");
    // Taken after the strings are added, so that just the draws of the check itself are measured.
    const randstate before = rndstate();
    maycastritualat(cnr, RIT, 7, 7, nullptr);
    // Whether anything was drawn is what matters here; the number of draws and the verdict on the
    // square are left open.
    EXPECT_EQ(drawssince(before) > 0, c.draws);
  }
}

// RITAT_OWNSQUARE in place of x makes the check use the square the caster stands on, here (5, 5).
// It stays refused while (7, 7) alone is forest and passes once (5, 5) is painted too.
TEST_F(RitualReqs, TerrainAndTheCastersOwnSquare) {
  makeritual(RIT, "Test Ritual", PATH, 1);
  rittab[RIT].terr = TERR_FOREST;
  paint(7, 7, 1, 1, TERR_FOREST);
  EXPECT_EQ(maycastritualat(cnr, RIT, 7, 7, nullptr), 1);
  EXPECT_EQ(maycastritualat(cnr, RIT, RITAT_OWNSQUARE, 0, nullptr), 0);
  paint(5, 5, 1, 1, TERR_FOREST);
  EXPECT_EQ(maycastritualat(cnr, RIT, RITAT_OWNSQUARE, 0, nullptr), 1);
  // Without a caster the target check answers 0, unlike maycastritual, which answers -1.
  EXPECT_EQ(maycastritualat(-1, RIT, 7, 7, nullptr), 0);
}

// The search needs a square that fits and that the caster's side knows: the forest at (20, 20)
// changes nothing until its known flag is set.
TEST_F(RitualReqs, SomeKnownSquare) {
  makeritual(RIT, "Test Ritual", PATH, 1);
  rittab[RIT].terr = TERR_FOREST;
  EXPECT_EQ(maycastritualonplane(cnr, RIT), 0);
  paint(20, 20, 1, 1, TERR_FOREST);
  EXPECT_EQ(maycastritualonplane(cnr, RIT), 0);
  squares[20][20].known[HUMAN] = 1;
  EXPECT_EQ(maycastritualonplane(cnr, RIT), 1);
  // The border rows and columns are never looked at.
  squares[20][20].known[HUMAN] = 0;
  // The forest at (20, 20) is still there but unknown again, so a 1 could come from nowhere but
  // column 0.
  paint(0, 20, 1, 1, TERR_FOREST);
  squares[0][20].known[HUMAN] = 1;
  EXPECT_EQ(maycastritualonplane(cnr, RIT), 0);
  EXPECT_EQ(maycastritualonplane(-1, RIT), 0);
}

// A 1 tells the computer player to pass the ritual over, judged by the corpses and flags of the
// caster's own square.
TEST_F(RitualReqs, ComputerPlayerSkips) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    // Indexed by corpse kind. In the multiplying rows 4 * 0 = 0 is skipped while 2 * 2 = 4 is
    // enough, though both hold four corpses.
    std::vector<int16_t> corpses;
    int32_t skip;
  } cases[] = {
      {"nothing to skip", {}, {}, 0},
      {"24 corpses of kind 0", {{FX_RAISEDEAD, 1}}, {24}, 1},
      {"25 corpses of kind 0", {{FX_RAISEDEAD, 1}}, {25}, 0},
      {"kinds 1 and 2 multiply", {{FX_RAISEDEAD, 1}}, {0, 4, 0}, 1},
      {"kinds 1 and 2 both there", {{FX_RAISEDEAD, 1}}, {0, 2, 2}, 0},
      {"kinds 6 and 7 weigh more", {{FX_RAISEDEAD, 1}}, {0, 0, 0, 0, 0, 0, 5, 5}, 0},
      {"few animal corpses", {{FX_RAISEANIMALS, 1}}, {0, 0, 0, 5, 7}, 1},
      {"enough animal corpses", {{FX_RAISEANIMALS, 1}}, {0, 0, 0, 6, 7}, 0},
      {"the square already flagged", {{FX_SQUARESPEC, 0x30}}, {}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    makeritual(RIT, "Test Ritual", PATH, 1);
    for (size_t i = 0; i < c.fx.size(); i++) rittab[RIT].fx[i] = c.fx[i];
    for (size_t k = 0; k < c.corpses.size(); k++) squares[5][5].corpses[k] = c.corpses[k];
    // 0x31 contains both bits of 0x30, so the row with FX_SQUARESPEC finds its flags already set.
    // The other rows do not ask for flags and are unaffected.
    squares[5][5].spec = 0x31;
    EXPECT_EQ(aiskipritual(cnr, RIT), c.skip);
  }
  SetUp();
  makeritual(RIT, "Test Ritual", PATH, 1, {{17, 10}});
  // Kinds 3 and 4 are added together and compared with the effect's value of 10: 9 + 0 falls short
  // and is skipped, 9 + 1 just reaches it.
  squares[5][5].corpses[3] = 9;
  EXPECT_EQ(aiskipritual(cnr, RIT), 1);
  squares[5][5].corpses[4] = 1;
  EXPECT_EQ(aiskipritual(cnr, RIT), 0);
  // With no caster the answer is to skip.
  EXPECT_EQ(aiskipritual(-1, RIT), 1);
}

// The arguments are the radius, the number of tries, the centre, which is overwritten with the
// chosen square or -1, and a square to leave out. The draws are checked exactly because any change
// in their number shifts every later random result.
TEST_F(RitualReqs, ScatterPicksTheBestCorpseSquareWithItsDraws) {
  squares[10][10].corpses[1] = 3;
  int32_t x = 10, y = 10;
  seedrnd(5);
  randstate s{randpos, randrot, randxor};
  // At radius 0 all four tries fall on (10, 10), the one square given corpses.
  scatterloc(0, 4, x, y, -1, -1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(drawssince(s), 4);  // one score draw a try, no offsets at radius 0
  x = y = 10;
  s = {randpos, randrot, randxor};
  // The square left out is rejected before its score is drawn, hence no draws at all.
  scatterloc(0, 4, x, y, 10, 10);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(drawssince(s), 0);
  x = y = 11;
  s = {randpos, randrot, randxor};
  // The square (11, 11) has no corpses. Each try still draws a score, so three draws are spent
  // although nothing is found.
  scatterloc(0, 3, x, y, -1, -1);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(drawssince(s), 3);
  // With a radius every try draws dx and dy first.
  x = y = 11;
  seedrnd(8);
  s = {randpos, randrot, randxor};
  // Six tries at three draws each, dx, dy and the score, make 18.
  scatterloc(2, 6, x, y, -1, -1);
  EXPECT_EQ(drawssince(s), 18);
  x = y = -50;
  // No square within 1 of (-50, -50) is on the map, so both coordinates come back as -1.
  scatterloc(1, 3, x, y, -1, -1);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

// The target is overwritten in place with a square at most one step away in each direction, which
// may be the starting square itself.
TEST_F(RitualReqs, RelocationPrefersHorrorMarks) {
  int32_t x = 10, y = 10;
  seedrnd(4);
  randstate s{randpos, randrot, randxor};
  relocatetarget(x, y);
  EXPECT_LE(std::abs(x - 10), 1);
  EXPECT_LE(std::abs(y - 10), 1);
  const int32_t first = drawssince(s);
  EXPECT_TRUE(first == 21 || first == 23) << first;
  // A marked unit next door wins whenever a try lands on it.
  const int32_t u = putunit(11, 10, 3, TROOP);
  // This flag is the mark the choice looks for; the unit belongs to player 3, so it need not be
  // one's own.
  unittab[u].flags |= 0x4000;
  int32_t landed = 0;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    x = y = 10;
    seedrnd(seed);
    relocatetarget(x, y);
    landed += x == 11 && y == 10;
  }
  // An even choice among the nine squares would land here about twice in 20 seeds, so nine or more
  // shows a real preference. It is not all 20, because a seed's tries may miss the square.
  EXPECT_GT(landed, 8);
  // As with scatterloc, a start far off the map yields -1.
  x = y = -50;
  relocatetarget(x, y);
  EXPECT_EQ(x, -1);
}

}  // namespace
