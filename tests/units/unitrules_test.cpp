// The unit world rules: shapes, hiding and seeing, spies, temporary units,
// returning immortals and insanity.
#include <cstring>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/uihooks.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/founditems.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/immortals.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

// Test templates: BASE and the forms after it, a spy and a watcher.
constexpr int32_t BASE = 10;
// Rows 15 and 16 lie clear of rows 10 to 13, which SetUp fills with forms, so a shape that moves a
// unit up to three rows from BASE never lands on the spy or the watcher.
constexpr int32_t SPY = 15;
constexpr int32_t WATCHER = 16;

// Each test starts with plain templates that have no attribute under test, apart from the spy's
// SPEC_NOCOMBAT. The tests then write attributes and abilities straight into the template rows, so
// a change made for one unit holds for the others of that row too.
class Unitrules : public unitworld {
 protected:
  // Table tests also call this by hand at the start of each case, so that abilities, painted
  // squares and units of one case don't leak into the next.
  void SetUp() override {
    unitworld::SetUp();
    // The names count from zero while the rows count from BASE: row 10 is "Form 0", row 13 is
    // "Form 3". The expected text in ImmortalsReturnHome relies on this.
    for (int32_t m = BASE; m < BASE + 4; m++) plaintemplate(m, ("Form " + std::to_string(m - BASE)).c_str());
    plaintemplate(SPY, "Test Spy");
    montab[SPY].spec = SPEC_NOCOMBAT;
    plaintemplate(WATCHER, "Watcher");
    // Tests that read printed text raise the level themselves, just before they start to capture
    // the output.
    debuglevel = 0;
  }
  // The debug level and the hook are globals that outlive the fixture. A test that stops early at
  // a failed assertion, or never resets them, would otherwise hand them to the next test.
  void TearDown() override {
    debuglevel = 0;
    fadingmsghook = nullptr;
    unitworld::TearDown();
  }
};
using UnitrulesDeath = Unitrules;

// Makes a unit through newunit and then strips it of flags and items, so that nothing it got at
// creation can affect the rule under test. The result of newunit is used as an index at once, so
// the player and template must be ones it accepts.
static int32_t unitat(int32_t mnr, int32_t owner, int32_t x, int32_t y, int32_t follow = -1) {
  const int32_t u = newunit(x, y, owner, follow, mnr);
  unittab[u].flags = 0;
  for (int16_t &i : unittab[u].items) i = -1;
  return u;
}

// A shape ability holds a distance in rows, not a row number: watershape 2 at sea takes row 10 to
// row 12. The second shape counts the other way, so secondshape 1 takes row 11 back to row 10.
TEST_F(Unitrules, ShapesFollowTheGroundAndThePlane) {
  const int32_t land = fxid("landshape"), water = fxid("watershape"), second = fxid("secondshape");
  const int32_t velt = fxid("veltmarkshape"), sky = fxid("skyshape");
  struct {
    const char *what;
    int32_t start;
    fxpair base, next;  // abilities of the start row and of the row after it
    int32_t x, y;
    int16_t terrain;
    bool flooded;
    int32_t end;
  } cases[] = {
      {"land shape on a dry plain", BASE, {land, 1}, {0, 0}, 5, 5, TERR_PLAIN, false, BASE + 1},
      {"land shape on a flooded plain", BASE, {land, 1}, {0, 0}, 5, 5, TERR_PLAIN, true, BASE},
      {"land shape at sea", BASE, {land, 1}, {0, 0}, 5, 5, TERR_SEA, false, BASE},
      {"water shape at sea", BASE, {water, 2}, {0, 0}, 5, 5, TERR_SEA, false, BASE + 2},
      {"water shape on a flooded plain", BASE, {water, 1}, {0, 0}, 5, 5, TERR_PLAIN, true, BASE + 1},
      {"water shape on land", BASE, {water, 1}, {0, 0}, 5, 5, TERR_PLAIN, false, BASE},
      {"second shape", BASE + 1, {second, 1}, {0, 0}, 5, 5, TERR_PLAIN, false, BASE},
      {"the shape of the Sky", BASE, {sky, 3}, {0, 0}, 65, 5, TERR_PLAIN, false, BASE + 3},
      {"the Sky's shape elsewhere", BASE, {sky, 3}, {0, 0}, 5, 5, TERR_PLAIN, false, BASE},
      {"the new form's own shape", BASE, {land, 1}, {velt, 1}, 5, 5, TERR_PLAIN, false, BASE + 2},
  };
  // The last case needs two steps in a single call: landshape 1 takes row 10 to row 11, and that
  // row's own veltmarkshape 1 then takes it on to row 12.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.base.id) setmonability(c.start, c.base.id, c.base.value);
    if (c.next.id) setmonability(c.start + 1, c.next.id, c.next.value);
    paint(c.x, c.y, 1, 1, c.terrain);
    // Flooding is a bit beside the terrain, which stays TERR_PLAIN. The flooded and dry cases thus
    // differ in this bit alone, and it turns off the land shape and turns on the water shape.
    if (c.flooded) squares[c.x][c.y].spec |= SQ_FLOODED;
    const int32_t u = unitat(c.start, 0, c.x, c.y);
    updateshape(u);
    EXPECT_EQ(unittab[u].mnr, c.end);
  }
}

// At (-1, -1) there is no square whose terrain could be asked. Both shapes are set with different
// distances, so the end row tells which was used: 12 for water, 11 would mean land.
TEST_F(Unitrules, OffTheMapOnlyTheWaterShapeCounts) {
  setmonability(BASE, fxid("landshape"), 1);
  setmonability(BASE, fxid("watershape"), 2);
  const int32_t u = unitat(BASE, 0, -1, -1);
  updateshape(u);
  EXPECT_EQ(unittab[u].mnr, BASE + 2);
}

// Hit points above the new form's maximum are cut down to it: 20 become 5 when row 10 turns into
// row 11.
TEST_F(Unitrules, ANewShapeKeepsItsHitPointsWithinItsMaximum) {
  montab[BASE].hp = 20;
  montab[BASE + 1].hp = 5;
  setmonability(BASE, fxid("landshape"), 1);
  const int32_t u = unitat(BASE, 0, 5, 5);
  EXPECT_EQ(unittab[u].hp, 20);
  updateshape(u);
  EXPECT_EQ(unittab[u].hp, 5);
  // The dead and the removed keep their form.
  setmonability(BASE + 1, fxid("landshape"), 1);
  // Row 11 now has a land shape of its own that would take a living unit on to row 12. With no hit
  // points left the unit must stay at row 11.
  unittab[u].hp = 0;
  updateshape(u);
  EXPECT_EQ(unittab[u].mnr, BASE + 1);
}

// Both signs are tried one step past the limit, 101 and -101. The units are made inside the death
// statement, which runs in a child process, so the parent's unit table stays as it was.
TEST_F(UnitrulesDeath, ShapesBeyondAHundredRowsAreFatal) {
  setmonability(BASE, fxid("landshape"), 101);
  EXPECT_DEATH(updateshape(unitat(BASE, 0, 5, 5)), "Något gick fel\nbad landshape\n");
  // The land shape is taken away first, so that the second death can come from the water shape
  // alone.
  setmonability(BASE, fxid("landshape"), 0);
  setmonability(BASE, fxid("watershape"), -101);
  EXPECT_DEATH(updateshape(unitat(BASE, 0, -1, -1)), "Något gick fel\nbad watershape\n");
}

// The watcher's senses and where it stands relative to the hider.
static void watch(int32_t player, int32_t x, int32_t y, uint64_t senses) {
  // The senses go to the shared template row, so a later call also changes the watchers made
  // before it.
  montab[WATCHER].spec = senses;
  unitat(WATCHER, player, x, y);
}

// Each case asks three times as the watchers get better, which tells the levels apart: an open
// unit gives 1, 1, 1, a stealthy one 0, 1, 1 and an invisible one 0, 0, 1.
TEST_F(Unitrules, WhoHidesWhere) {
  // Level 0 never hides, 1 hides from all but keen or spirit senses, 2 from
  // all but spirit sight. Asked on the hider's own square in view (2).
  struct {
    const char *what;
    uint64_t spec;
    fxpair fx;
    int16_t terrain;
    int16_t ground;
    bool led;  // follows a commander that hides animals
    int32_t level;
  } cases[] = {
      {"in the open", 0, {0, 0}, TERR_PLAIN, 0, false, 0},
      {"stealthy", SPEC_STEALTH, {0, 0}, TERR_PLAIN, 0, false, 1},
      {"invisible", SPEC_INVISIBLE, {0, 0}, TERR_PLAIN, 0, false, 2},
      {"forest stealth in a forest", SPEC_FORESTSTEALTH, {0, 0}, TERR_FOREST, 0, false, 1},
      {"forest stealth in a jungle", SPEC_FORESTSTEALTH, {0, 0}, TERR_JUNGLE, 0, false, 1},
      {"forest stealth on a plain", SPEC_FORESTSTEALTH, {0, 0}, TERR_PLAIN, 0, false, 0},
      {"a led animal in a forest", SPEC_ANIMAL, {0, 0}, TERR_FOREST, 0, true, 1},
      {"an animal alone in a forest", SPEC_ANIMAL, {0, 0}, TERR_FOREST, 0, false, 0},
      {"desert stealth in the desert", SPEC_DESERTSTEALTH, {0, 0}, TERR_DESERT, 0, false, 1},
      {"desert stealth at gem deposits", SPEC_DESERTSTEALTH, {0, 0}, 42, 0, false, 1},
      {"desert stealth in a forest", SPEC_DESERTSTEALTH, {0, 0}, TERR_FOREST, 0, false, 0},
      {"snow stealth in snow", SPEC_SNOWSTEALTH, {0, 0}, TERR_PLAIN, GR_SNOW, false, 1},
      {"snow stealth without snow", SPEC_SNOWSTEALTH, {0, 0}, TERR_PLAIN, 0, false, 0},
      {"terrain stealth anywhere", 0, {fxid("terrstealth"), -1}, TERR_PLAIN, 0, false, 1},
      {"terrain stealth in forests only", 0, {fxid("terrstealth"), -99}, TERR_PLAIN, 0, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    montab[BASE].spec = c.spec;
    if (c.fx.id) setmonability(BASE, c.fx.id, c.fx.value);
    paint(10, 10, 1, 1, c.terrain);
    squares[10][10].ground = c.ground;
    int32_t follow = -1;
    if (c.led) {
      // The commander uses the next row and stands far off, so the attributes under test on BASE
      // don't apply to it.
      follow = newcom(30, 20, 1, BASE + 1);
      // The ability goes to the commander's own unit, not to its template. The animal gets its
      // hiding only through the commander number it follows.
      setextraability(comtab[follow].unr, fxid("hideanimals"), 1);
    }
    const int32_t u = unitat(BASE, 1, 10, 10, follow);
    // At knowledge 3 or more even a stealthy unit is seen, so the cases are asked at 2, where
    // hiding still counts.
    squares[10][10].known[0] = 2;
    EXPECT_EQ(canseeunit(0, u, 10, 10), c.level == 0);
    watch(0, 11, 11, SPEC_ACUTESENSES);
    EXPECT_EQ(canseeunit(0, u, 10, 10), c.level <= 1);
    // This also turns the first watcher's senses into spirit sight, since both share the row.
    // Either one is next to the hider, so the answer is 1 at each level.
    watch(0, 9, 10, SPEC_SPIRITSIGHT);
    EXPECT_EQ(canseeunit(0, u, 10, 10), 1);
  }
}

// With terrstealth alone keen senses would find the unit, as the table above shows. The second
// ability raises it to invisible, so a keen watcher on the very same square doesn't see it.
TEST_F(Unitrules, TerrainStealthCanMakeInvisible) {
  setmonability(BASE, fxid("terrstealth"), -1);
  setmonability(BASE, fxid("terrstealthinv"), 1);
  const int32_t u = unitat(BASE, 1, 10, 10);
  squares[10][10].known[0] = 2;
  watch(0, 10, 10, SPEC_ACUTESENSES);
  EXPECT_EQ(canseeunit(0, u, 10, 10), 0);
}

// Only the stealthy stranger depends on the knowledge, and it shows from 3 on. The open unit is
// seen even at 0, so canseeunit doesn't by itself refuse an unknown square.
TEST_F(Unitrules, WhatThePlayerKnowsOfTheSquare) {
  montab[BASE].spec = SPEC_STEALTH;
  const int32_t hider = unitat(BASE, 1, 10, 10);
  const int32_t open = unitat(BASE + 1, 1, 10, 10);
  // This unit has the same stealthy template as the hider, but its own player sees it at every
  // level of knowledge.
  const int32_t own = unitat(BASE, 0, 10, 10);
  struct {
    int8_t known;
    int32_t hider, open, own;
  } cases[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}, {4, 1, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.known);
    squares[10][10].known[0] = c.known;
    EXPECT_EQ(canseeunit(0, hider, 10, 10), c.hider);
    EXPECT_EQ(canseeunit(0, open, 10, 10), c.open);
    EXPECT_EQ(canseeunit(0, own, 10, 10), c.own);
  }
}

// The square asked about and the square of the unit are crossed on purpose. The unit in the forest
// stays hidden when asked about the plain, and the one on the plain is seen when asked about the
// forest: the terrain is read where the unit stands.
TEST_F(Unitrules, ForestStealthHidesOnTheUnitsOwnSquare) {
  montab[BASE].spec = SPEC_FORESTSTEALTH;
  paint(10, 10, 1, 1, TERR_FOREST);
  const int32_t inforest = unitat(BASE, 1, 10, 10);
  const int32_t onplain = unitat(BASE, 1, 20, 20);
  squares[20][20].known[0] = squares[10][10].known[0] = 2;
  EXPECT_EQ(canseeunit(0, inforest, 20, 20), 0);
  EXPECT_EQ(canseeunit(0, onplain, 10, 10), 1);
}

TEST_F(Unitrules, SensesReachTheNextSquaresOnly) {
  montab[BASE].spec = SPEC_STEALTH;
  const int32_t u = unitat(BASE, 1, 10, 10);
  squares[10][10].known[0] = 2;
  // Two columns away is one too many; the next watcher, at (11, 9), touches the hider's square at
  // a corner.
  watch(0, 12, 10, SPEC_ACUTESENSES);
  EXPECT_EQ(canseeunit(0, u, 10, 10), 0);
  EXPECT_EQ(canseeunit(-1, u, 10, 10), 0);
  // Player 2's senses don't help player 0, but they do answer for player -1.
  watch(2, 11, 9, SPEC_ACUTESENSES);
  EXPECT_EQ(canseeunit(0, u, 10, 10), 0);
  EXPECT_EQ(canseeunit(-1, u, 10, 10), 1);  // anyone's senses serve nobody in particular
}

// A bad coordinate or unit number gives 0 rather than an error. The unit itself is in plain sight,
// as the first canseeunitthere shows, so the zeros come from the arguments.
TEST_F(Unitrules, BadArgumentsSeeNothing) {
  const int32_t u = unitat(BASE, 1, 10, 10);
  EXPECT_EQ(canseeunit(0, u, -1, 10), 0);
  EXPECT_EQ(canseeunit(0, u, 10, -1), 0);
  EXPECT_EQ(canseeunit(0, -1, 10, 10), 0);
  EXPECT_EQ(canseeunit(0, unitlast + 1, 10, 10), 0);
  EXPECT_EQ(canseeunitthere(0, u), 1);
  // canseeunitthere takes the square from the unit's own record, so a unit off the map is never
  // seen through it.
  unittab[u].x = -1;
  EXPECT_EQ(canseeunitthere(0, u), 0);
}

// The answer is 1 only if a unit on the square has the attribute and belongs to the player asked
// for, with -1 standing for any player. Places and players outside the tables give 0.
TEST_F(Unitrules, FlaggedUnitsOnASquare) {
  montab[WATCHER].spec = SPEC_ACUTESENSES;
  unitat(WATCHER, 0, 5, 5);
  struct {
    const char *what;
    int32_t player, x, y;
    uint64_t mask;
    int32_t found;
  } cases[] = {
      {"the player's own", 0, 5, 5, SPEC_ACUTESENSES, 1},
      {"another attribute", 0, 5, 5, SPEC_SPIRITSIGHT, 0},
      {"anyone's", -1, 5, 5, SPEC_ACUTESENSES, 1},
      {"a stranger's square", 1, 5, 5, SPEC_ACUTESENSES, 0},
      {"an empty square", 0, 6, 5, SPEC_ACUTESENSES, 0},
      {"off the scanned world", 0, 100, 5, SPEC_ACUTESENSES, 0},
      {"a player beyond the slots", 32, 5, 5, SPEC_ACUTESENSES, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(squarehasflagunit(c.player, c.x, c.y, c.mask), c.found);
  }
}

// Units of a player count only where that player's side holds the square, is allied to the holder,
// or a battle is pending. The order of creation matters: the first army to arrive becomes the
// holder.
TEST_F(Unitrules, AnEnemyArmyHidesThePlayersUnits) {
  montab[WATCHER].spec = SPEC_ACUTESENSES;
  unitat(BASE, 1, 5, 5);  // player 1 holds the square
  unitat(WATCHER, 0, 5, 5);
  EXPECT_EQ(squarehasflagunit(0, 5, 5, SPEC_ACUTESENSES), 0);
  ally(0, 1);
  EXPECT_EQ(squarehasflagunit(0, 5, 5, SPEC_ACUTESENSES), 1);
  // The alliance must end before the last check, or it alone would give the 1 that the pending
  // battle is meant to give.
  playertab[0].team = playertab[1].team = 0;
  squnits[5][5] = -1;  // a pending battle: both sides stand there
  EXPECT_EQ(squarehasflagunit(0, 5, 5, SPEC_ACUTESENSES), 1);
}

// The last fading line shown.
static std::string fadingline;

// A spy dies only if the catching player has a unit there that is fit for combat, isn't allied to
// the spy's owner, and can see the spy. The message mode changes what the catcher is told, not who
// dies.
TEST_F(Unitrules, SpiesAreCaught) {
  struct {
    const char *what;
    int32_t msgmode;
    bool hunter, ally, hidden;
    int32_t killed;
    const char *fading;
    const char *playermsg;
  } cases[] = {
      {"a message", 1, true, false, false, 2, "", "msg to 0: 'A spying Test Spy was found and killed.'\n"},
      {"a fading line", 2, true, false, false, 2, "You found and killed a Test Spy.", ""},
      {"no word", 0, true, false, false, 2, "", ""},
      {"spies alone catch nobody", 1, false, false, false, 0, "", ""},
      {"allied spies", 1, true, true, false, 0, "", ""},
      {"hidden spies", 1, true, false, true, 0, "", ""},
  };
  // Each case twice: the second time with the square index running, as at
  // the month's end.
  const int32_t ncases = static_cast<int32_t>(std::size(cases));
  // Six cases make twelve runs: run 1 is the fading line without the index, run 7 the same case
  // with it. Both must end alike.
  for (int32_t run = 0; run < 2 * ncases; run++) {
    const auto &c = cases[run % ncases];
    const bool indexed = run >= ncases;
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(indexed ? "indexed" : "unindexed");
    SetUp();
    // The line is a static that SetUp doesn't touch, so text from an earlier case would still be
    // there.
    fadingline.clear();
    fadingmsghook = [](int32_t sample, const char *text) {
      EXPECT_EQ(sample, SAMPLE_SPYKILLED);
      fadingline = text;
    };
    if (c.ally) ally(0, 1);
    // The attribute is added to the template with |=, so SPEC_NOCOMBAT stays and the hidden units
    // are still spies.
    if (c.hidden) montab[SPY].spec |= SPEC_STEALTH;
    unitat(SPY, 0, 5, 5);
    if (c.hunter) unitat(BASE, 0, 5, 5);
    const int32_t s1 = unitat(SPY, 1, 5, 5), s2 = unitat(SPY, 1, 5, 5);
    const int32_t bystander = unitat(BASE, 1, 5, 5);
    // Knowledge 2 lets stealth work; at 3 the hidden spies would be seen and caught.
    squares[5][5].known[0] = 2;
    squnits[5][5] = 50;  // a count only a recount puts right
    debuglevel = 1;
    testing::internal::CaptureStdout();
    if (indexed) startliveindex();
    killspies(0, 5, 5, c.msgmode);
    if (indexed) stopliveindex();
    const std::string out = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    // Each comparison counts as 0 or 1, so the sum is the number of dead among the two spies.
    EXPECT_EQ((unittab[s1].hp <= 0) + (unittab[s2].hp <= 0), c.killed);
    EXPECT_GT(unittab[bystander].hp, 0);
    EXPECT_EQ(fadingline, c.fading);
    if (c.playermsg[0]) EXPECT_NE(out.find(c.playermsg), std::string::npos) << out;
    else EXPECT_EQ(out.find("msg to 0"), std::string::npos) << out;
    // The spies' owner is told of the loss whatever the mode, even when the catcher gets no word.
    const bool told = out.find("msg to 1: 'A Test Spy on scouting mission was found and killed.'\n") != std::string::npos;
    EXPECT_EQ(told, c.killed > 0) << out;
    // The false count of 50 survives only if nobody was killed, which shows that the recount comes
    // with a kill.
    EXPECT_EQ(squnits[5][5] == 50, c.killed == 0);
  }
}

// Everything else favours a catch: a unit fit for combat stands there and the square is fully in
// view. Only the owner PL_TERRAIN keeps the spy alive.
TEST_F(Unitrules, TheBattlefieldOwnerCatchesNoSpies) {
  unitat(BASE, PL_TERRAIN, 5, 5);
  const int32_t spy = unitat(SPY, 1, 5, 5);
  squares[5][5].known[PL_TERRAIN] = 3;
  killspies(PL_TERRAIN, 5, 5, 0);
  EXPECT_GT(unittab[spy].hp, 0);
}

// The sweep takes temporary units of any owner, and the count on each square must follow: two
// units less one at (5, 5), one less one at (6, 5).
TEST_F(Unitrules, TemporaryUnitsAreSweptAway) {
  const int32_t a = unitat(BASE, 0, 5, 5), b = unitat(BASE, 1, 6, 5), keep = unitat(BASE, 0, 5, 5);
  unittab[a].flags |= UST_TEMPORARY;
  unittab[b].flags |= UST_TEMPORARY;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  removetempmen();
  // The whole output is compared, so the sweep may print nothing besides its line with the number
  // removed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "removetempmen 2\n");
  for (int32_t u : {a, b}) {
    EXPECT_EQ(unittab[u].hp, UNIT_REMOVED);
    EXPECT_EQ(unittab[u].xp, -1);  // the slot is free again
    EXPECT_EQ(unittab[u].owner, -1);
  }
  EXPECT_GT(unittab[keep].hp, 0);
  EXPECT_EQ(squnits[5][5], 1);
  EXPECT_EQ(squnits[6][5], 0);
}

// A commander of player 0 whose immortal unit waits to re-form after dying
// at (10, 10).
static int32_t waitingcommander() {
  const int32_t c = newcom(10, 10, 0, BASE);
  snprintf(comtab[c].name, COMNAME_SIZE, "Olaf");
  comtab[c].comid = 12345;
  unit &u = unittab[comtab[c].unr];
  // The waiting state is kept in the coordinates, with the place of death held apart in deathx and
  // deathy.
  u.x = u.y = IMMORTALWAITING;
  u.deathx = u.deathy = 10;
  // A waiting unit must count as alive; one with no hit points isn't brought back.
  u.hp = 1;
  // The unit left the square by a direct write, so the square's count has to be brought up to date
  // by hand.
  updatesqarmy(10, 10);
  return c;
}

// The return needs a home that the player still owns. The unit comes back in its old form, newmnr
// -1, with hit points raised from 1 to the template's 17.
TEST_F(Unitrules, ImmortalsReturnHome) {
  montab[BASE].spec = SPEC_IMMORTAL;
  montab[BASE].hp = 17;
  homex[0] = 3, homey[0] = 3;
  paint(3, 3, 1, 1, 3);  // a Temple City
  squares[3][3].owner = 0;
  const int32_t c = waitingcommander();
  const int32_t u = comtab[c].unr;
  const int32_t corpse = unitat(BASE, 0, 12, 12);  // dead, not waiting
  unittab[corpse].hp = 0;
  unittab[corpse].x = IMMORTALWAITING;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  returnimmortals();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(out.find("returnimmortals\n"), 0u) << out;
  EXPECT_NE(out.find("returnimmortal: Olaf the Form 0 p0 (Plain[10,10]) to Temple City[3,3] (newmnr -1)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(unittab[u].x, 3);
  EXPECT_EQ(unittab[u].y, 3);
  EXPECT_EQ(unittab[u].hp, 17);
  EXPECT_EQ(unittab[u].mnr, BASE);
  EXPECT_EQ(unittab[u].owner, 0);
  EXPECT_NE(comtab[c].comid, 12345);  // a new id: the returned are not who they were
  EXPECT_EQ(squnits[3][3], 1);
  EXPECT_EQ(squares[3][3].terrain, 3);  // no chance to destroy it
  EXPECT_EQ(unittab[corpse].x, IMMORTALWAITING);
}

// The setup is that of the test before, but a chance of 100 makes the destruction certain, so the
// random draw can't upset the result.
TEST_F(Unitrules, AReturningImmortalMayDestroyTheSite) {
  montab[BASE].spec = SPEC_IMMORTAL;
  setmonability(BASE, fxid("reformdestroy"), 100);
  homex[0] = 3, homey[0] = 3;
  paint(3, 3, 1, 1, 3);
  squares[3][3].owner = 0;
  waitingcommander();
  returnimmortals();
  EXPECT_NE(squares[3][3].terrain, 3);
}

// When no place is found the unit is removed for good and its commander record is freed, so
// neither keeps pointing to the other.
TEST_F(Unitrules, ImmortalsWithoutAPlaceStayDead) {
  montab[BASE].spec = SPEC_IMMORTAL;
  homex[0] = 3, homey[0] = 3;
  squares[3][3].owner = 1;  // lost
  const int32_t c = waitingcommander();
  const int32_t u = comtab[c].unr;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  returnimmortals();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(out.find(" to noterr[-1,-1] (newmnr -1)\nimmortal stayed dead\n"), std::string::npos) << out;
  EXPECT_EQ(unittab[u].hp, UNIT_REMOVED);
  EXPECT_EQ(comtab[c].unr, -1);
}

TEST_F(Unitrules, ImmortalsReturnInANewFormForANewOwner) {
  makeworld({{40, 30, TERR_PLAIN},
             {20, 20, TERR_PLAIN},
             {40, 30, TERR_PLAIN},
             {20, 20, TERR_PLAIN},
             {20, 20, TERR_PLAIN},
             {20, 20, TERR_PLAIN}});
  // A Hades being returns home for the Hades slot.
  setmonability(BASE, fxid("homeplane"), PLANE_HADES);
  const int32_t c = waitingcommander();
  const int32_t being = comtab[c].unr;
  // A bog witch to be returns to its side's swamp as a Bog Witch.
  const int32_t witch = unitat(BASE + 1, 0, 20, 20);
  // The flag on the unit, not its template, asks for the return as a Bog Witch. This unit has no
  // commander, which shows that a return doesn't need one.
  unittab[witch].flags2 = BONUS_BOGRETURN;
  unittab[witch].x = unittab[witch].y = IMMORTALWAITING;
  unittab[witch].deathx = unittab[witch].deathy = 20;
  paint(30, 5, 1, 1, 107);  // a Swamp
  squares[30][5].owner = 0;
  returnimmortals();
  EXPECT_EQ(getplane(unittab[being].x, unittab[being].y), PLANE_HADES);
  EXPECT_EQ(unittab[being].owner, PL_HADES);
  EXPECT_EQ(unittab[being].mnr, BASE);
  EXPECT_EQ(unittab[witch].x, 30);
  EXPECT_EQ(unittab[witch].y, 5);
  EXPECT_EQ(unittab[witch].mnr, tmpl("Bog Witch"));
  EXPECT_EQ(unittab[witch].owner, 0);
  // The hit points follow the new form, not the template it died with.
  EXPECT_EQ(unittab[witch].hp, getmaxhp(witch));
}

// Resistance is taken off a gain before the clamp: 95 + (30 - 10) is 115 and ends at 100. A
// resistance of 30 against 20 gives no change rather than a loss. Halving rounds down, 51 to 25,
// and ignores resistance.
TEST_F(Unitrules, Insanity) {
  const int32_t voidsanity = fxid("voidsanity");
  struct {
    const char *what;
    int16_t before;
    int32_t resist;
    int16_t mor;
    int32_t amount;
    int16_t after;
  } cases[] = {
      {"clamped at 100", 95, 10, 10, 30, 100},
      {"resisted", 40, 10, 10, 30, 60},
      {"fully resisted", 40, 30, 10, 20, 40},
      {"healing is not resisted", 40, 10, 10, -5, 35},
      {"not below 0", 10, 0, 10, -20, 0},
      {"halved", 51, 0, 10, HALVEINSANITY, 25},
      {"halved with resistance", 51, 10, 10, HALVEINSANITY, 25},
      {"a mindless commander", 50, 0, 99, 30, 50},
  };
  // The cases share one world, so commanders pile up. Each has its own resistance on its unit,
  // while the morale in the template is written anew before each call.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    montab[BASE].mor = c.mor;
    const int32_t cnr = newcom(5, 5, 0, BASE);
    comtab[cnr].insanity = c.before;
    setextraability(comtab[cnr].unr, voidsanity, c.resist);
    addinsanity(comtab[cnr].unr, c.amount);
    EXPECT_EQ(comtab[cnr].insanity, c.after);
  }
  const int32_t loner = unitat(BASE, 0, 5, 5);
  addinsanity(loner, 30);  // no commander has it: nothing to change
  addinsanity(-1, 30);
  for (int32_t c = 0; c <= comlast; c++) EXPECT_LE(comtab[c].insanity, 100);
}

// A missing template isn't passed over like a missing commander: it ends the program with its own
// message.
TEST_F(UnitrulesDeath, InsanityOfACommanderWithoutTemplate) {
  const int32_t cnr = newcom(5, 5, 0, BASE);
  unittab[comtab[cnr].unr].mnr = -1;
  EXPECT_DEATH(addinsanity(comtab[cnr].unr, 5), "Något gick fel\nisml\n");
}
