// Items a unit uses from its kit: whether using one makes sense, and the
// steps of using it in their order: a scroll gone wrong, spells, maps,
// journeys, pits, seals, changes, using up and cures.
#include "magic/scrolls.h"

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "magic/spells.h"
#include "magic/spelltab.h"
#include "runtime/uihooks.h"
#include "support/worldfixture.h"
#include "turn/arrivals.h"
#include "turn/gameloop.h"
#include "units/items.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// The row must leave room on both sides, since the changing-item test steps from it to ITEM + 1
// and ITEM - 2 and expects both to be in the table.
constexpr int32_t ITEM = 270;  // test items take compiled rows from here on
constexpr int16_t SPELLSLOT = 3;

// Each entry is the sample number, a space and the text, so one string comparison checks both
// sound and wording.
std::vector<std::string> faded;
void recordfade(int32_t sample, const char *text) { faded.push_back(std::to_string(sample) + " " + text); }

// One scryer of HUMAN stands at (5, 5) on the main world. Tests rewrite table row ITEM, put it in
// the scryer's kit with carry, call usescroll, then read the unit, the squares and the recorded
// messages.
class Scrolls : public actionworld {
 protected:
  int32_t cnr = -1, unr = -1;
  void SetUp() override {
    actionworld::SetUp();
    usecompileditems();
    // Planes lie side by side along x, twenty columns each, so square (x, y) of plane p is at
    // column p * 20 + x. Column 65 is plane 3, x 5.
    makeallplanes(20, 20);
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    sealsbroken = 0;
    faded.clear();
    fadingmsghook = recordfade;
  }
  // The hook, the seal count and the player class are globals that outlive the fixture, so they
  // are put back before the base class tears down.
  void TearDown() override {
    fadingmsghook = nullptr;
    sealsbroken = 0;
    playerclass[HUMAN] = -1;
    actionworld::TearDown();
  }
  // The unit carries the item in its first slot, with fresh points.
  void carry(int32_t item) {
    // Emptying every slot leaves the item as the only one carried, and zeroing apused means a
    // later value of 1 is the cost of a single use.
    for (int16_t &s : unittab[unr].items) s = -1;
    unittab[unr].items[0] = static_cast<int16_t>(item);
    unittab[unr].apused = 0;
  }
};

TEST_F(Scrolls, UsefulnessIsZeroOneOrTwo) {
  const struct {
    const char *what;
    std::initializer_list<fxpair> fx;
    bool mage, afflicted, voice;
    int32_t answer;
  } cases[] = {
      {"nothing to use", {{FX_LEARNSPELL1, 1}}, true, false, false, 0},
      {"a spell scroll for a mage", {{FX_CONSUMABLE, 1}, {FX_LEARNSPELL1, 1}}, true, false, false, 2},
      {"a spell scroll for a warrior", {{FX_CONSUMABLE, 1}, {FX_LEARNSPELL1 + 2, 1}}, false, false, false, 0},
      {"a map", {{FX_USABLE, 1}, {FX_MAPTREQ, -72}}, false, false, false, 2},
      {"a remedy for the wounded", {{FX_CONSUMABLE, 1}, {FX_CUREAFF, 50}}, false, true, false, 2},
      {"a remedy for the healthy", {{FX_CONSUMABLE, 1}, {FX_CUREAFF, 50}}, false, false, false, 1},
      {"a journey", {{FX_USABLE, 1}, {FX_RANDTELE, -98}}, false, false, false, 1},
      {"a pit", {{FX_CONSUMABLE, 1}, {FX_PIT, 1}}, false, false, false, 1},
      {"a changing item", {{FX_USABLE, 1}, {FX_ITEMCHANGE, 1}}, false, false, false, 1},
      {"a seal", {{FX_CONSUMABLE, 1}, {FX_SEALBREAK, 1}}, false, false, false, 1},
      {"a seal for the Voice of El", {{FX_CONSUMABLE, 1}, {FX_SEALBREAK, 1}}, false, false, true, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeitem(ITEM, c.fx);
    // This edits the monster type, not the unit, so every case writes the slot again; an empty
    // attack takes away the spell slot a mage case left behind.
    montab[SCRYER].weapons[0] = c.mage ? monattack{SPELLSLOT, 3, 1} : monattack{};
    unittab[unr].flags = c.afflicted ? UST_BLIND : 0;
    playerclass[HUMAN] = static_cast<int16_t>(c.voice ? CLASS_VOICEOFEL : -1);
    EXPECT_EQ(canuseitem(unr, ITEM), c.answer);
  }
  // The journey that answered 1 above answers 0 once the unit has no owner, and a unit number of
  // -1 also gives 0.
  makeitem(ITEM, {{FX_USABLE, 1}, {FX_RANDTELE, -98}});
  unittab[unr].owner = -1;
  EXPECT_EQ(canuseitem(unr, ITEM), 0);
  EXPECT_EQ(canuseitem(-1, ITEM), 0);
}

// With a failure chance of 100 the first draw cannot save the reader, but it is still made. The
// next draws pick the plane: 49 or less gives plane 4; above 49 draws again, where 49 or less
// gives plane 5 and more gives plane 9.
TEST_F(Scrolls, AFailedScrollThrowsTheReaderIntoAHostilePlane) {
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_SCROLLFAIL, 100}, {FX_LEARNSPELL1, 1}});
  paint(9 * 20 + 5, 5, 3, 3, 0);  // a few ordinary squares in the Void
  const struct {
    int32_t plane;
    bool (*draws)();
  } cases[] = {
      {4, [] { return rnd(100) < 100 && rnd(100) <= 49; }},
      {5, [] { return rnd(100) < 100 && rnd(100) > 49 && rnd(100) <= 49; }},
      {9, [] { return rnd(100) < 100 && rnd(100) > 49 && rnd(100) > 49; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plane);
    // The case before left the reader on another plane, so it is brought back to the main world
    // first.
    unittab[unr].x = unittab[unr].y = 5;
    // Others on the reader's square, not of its army, stay behind.
    const int32_t bystander = putunit(5, 5, unittab[unr].owner, unittab[unr].mnr);
    carry(ITEM);
    faded.clear();
    // usescroll follows with no reseeding, so it relies on the generator standing at the start of
    // the seed found here. A draw slipped in between would shift the sequence and change the
    // plane.
    ASSERT_NE(seedwhere(c.draws), 0u);
    usescroll(unr, ITEM);
    EXPECT_EQ(getplane(unittab[unr].x, unittab[unr].y), c.plane);
    EXPECT_EQ(unittab[bystander].x, 5);
    EXPECT_EQ(unittab[bystander].y, 5);
    EXPECT_EQ(unittab[unr].items[0], -1);  // used up all the same
    ASSERT_EQ(faded.size(), 1u);            // and no word of spells
    EXPECT_EQ(faded[0], "4 There was something strange with that scroll.");
  }
}

TEST_F(Scrolls, ScrollsTeachTheMainPathOrDisappear) {
  // This first read happens before the test gives the scryer a spell slot, so nothing is learned
  // and the consumable goes with a message.
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_LEARNSPELL1, 2}});
  carry(ITEM);
  usescroll(unr, ITEM);
  EXPECT_EQ(unittab[unr].items[0], -1);
  ASSERT_EQ(faded.size(), 1u);
  EXPECT_EQ(faded[0], "40 No more spells to learn. Scroll disappeared.");
  // Taking the path from the first row of the spell table ensures that at least one spell of that
  // path exists.
  const int32_t path = spelltab[0].path;
  montab[SCRYER].weapons[0] = {SPELLSLOT, path, 3};
  makeitem(ITEM, {{FX_USABLE, 1}, {FX_LEARNSPELL1, 2}});
  carry(ITEM);
  faded.clear();
  // The effect's value of 2 is the number of spells taught, checked as a difference so that spells
  // already known do not matter.
  const int32_t before = countknownspells(unr, path, 1);
  usescroll(unr, ITEM);
  EXPECT_EQ(countknownspells(unr, path, 1), before + 2);
  EXPECT_EQ(unittab[unr].items[0], ITEM);  // usable, not used up
  EXPECT_TRUE(faded.empty());
}

TEST_F(Scrolls, PlaneTomesAndPitsFollowThePlanes) {
  // The index is the plane the pit is dug on and the value is the plane it opens into: 0 leads to
  // 3, 3 to 4, and planes 4 to 10 all to 9. Numbers outside 0 to 10 give -1.
  const int32_t expect[11] = {3, 2, 0, 4, 9, 9, 9, 9, 9, 9, 9};
  for (int32_t q = 0; q <= 10; q++) EXPECT_EQ(pitplane(q), expect[q]) << q;
  EXPECT_EQ(pitplane(-1), -1);
  EXPECT_EQ(pitplane(11), -1);

  // A tome read in the Sky leads home, whatever its own requirement.
  makeitem(ITEM, {{FX_USABLE, 1}, {FX_PLANETOME, -74}});
  const int32_t sky = actor(2 * 20 + 5, 5, HUMAN, SCRYER);
  const int32_t skyunit = comtab[sky].unr;
  // The tome's reader is a second unit, which carry does not serve, so its kit is emptied by hand.
  for (int16_t &s : unittab[skyunit].items) s = -1;
  unittab[skyunit].items[0] = ITEM;
  usescroll(skyunit, ITEM);
  EXPECT_EQ(getplane(unittab[skyunit].x, unittab[skyunit].y), 0);

  // A pit from the main world opens into Agartha, clearing a cave wall.
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_PIT, 1}});
  // The square below keeps its place within the plane: (5, 5) on the main world lies over column
  // 65, row 5.
  paint(3 * 20 + 5, 5, 1, 1, TERR_CAVEWALL);
  carry(ITEM);
  usescroll(unr, ITEM);
  EXPECT_EQ(sqterrain(5, 5), PIT_HOLE);
  EXPECT_EQ(sqterrain(3 * 20 + 5, 5), 47);
  EXPECT_EQ(squares[3 * 20 + 5][5].known[HUMAN], 2);
  EXPECT_EQ(unittab[unr].apused, 1);
  ASSERT_FALSE(faded.empty());
  EXPECT_EQ(faded.back(), "40 An extremely deep pit appeared.");
  // Plain ground below is no place for a pit; the point is spent anyway.
  paint(6, 6, 1, 1, 0);
  // Below (6, 6) is column 66, which was not painted as cave wall. Messages pile up through this
  // test, so only the last one is read.
  unittab[unr].x = unittab[unr].y = 6;
  carry(ITEM);
  usescroll(unr, ITEM);
  EXPECT_EQ(sqterrain(6, 6), 0);
  EXPECT_EQ(unittab[unr].apused, 1);
  EXPECT_EQ(faded.back(), "40 The pit failed to materialize at this location.");
}

// The count stops at seven: the sixth and seventh seals break alike, and a further scroll changes
// only the message while still costing its point.
TEST_F(Scrolls, SealScrollsCostAPointEvenWithEverySealBroken) {
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_SEALBREAK, 1}});
  const struct {
    int32_t before, after;
    const char *text;
  } cases[] = {
      {0, 1, "40 The seal broke quite easily."},
      {6, 7, "40 The seal broke quite easily."},
      {7, 7, "40 The seal was already cracked and dusty, it crumbled to dust when touched."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    sealsbroken = c.before;
    carry(ITEM);
    faded.clear();
    usescroll(unr, ITEM);
    EXPECT_EQ(sealsbroken, c.after);
    EXPECT_EQ(unittab[unr].apused, 1);
    ASSERT_EQ(faded.size(), 1u);
    EXPECT_EQ(faded[0], c.text);
  }
}

TEST_F(Scrolls, RemediesCureAFullHundredSurelyAndTheRestByChance) {
  const uint64_t wounds = UST_BLIND | UST_CHESTWOUND | UST_LOSTEYE;
  for (const int32_t cure : {0, 100, 150}) {
    makeitem(ITEM, {{FX_USABLE, 1}, {FX_CUREAFF, cure}});
    bool seen[4] = {};
    // Three wounds are more than the strongest remedy here can heal, so the number of wounds never
    // caps the result.
    for (uint32_t seed = 1; seed <= 40; seed++) {
      SCOPED_TRACE(std::to_string(cure) + " seed " + std::to_string(seed));
      carry(ITEM);
      unittab[unr].flags = wounds;
      seedrnd(seed);
      const randstate s = rndstate();
      usescroll(unr, ITEM);
      EXPECT_GE(drawssince(s), 1);  // every use ends with a draw
      // Wounds still set are counted and taken from the three given, so healed runs from 0 to 3
      // and fits the four places of seen.
      const int32_t healed = 3 - std::popcount(unittab[unr].flags & wounds);
      seen[healed] = true;
      // Whole hundreds are sure and a remainder may add one more. For 150 the bounds are 1 and 249
      // / 100 = 2; for 100 both are 1; for 0 both are 0.
      const int32_t least = cure / 100, most = (cure + 99) / 100;
      EXPECT_GE(healed, least);
      EXPECT_LE(healed, most);
    }
    // Only 150 has a remainder, so over the forty seeds both outcomes must turn up, showing that
    // the extra cure is neither certain nor impossible.
    if (cure == 150) {
      EXPECT_TRUE(seen[1] && seen[2]);
    }
  }
}

TEST_F(Scrolls, AnItemChangesOnlyIntoAnItemOfTheTable) {
  const struct {
    int32_t step, becomes;
    // The effect's value is a step from the item's own number. From 270, a step of 1 gives 271 and
    // -2 gives 268, while itemlast runs past the end and -271 lands on -1; those two leave the
    // item as it was and warn.
    bool warned;
  } cases[] = {{1, ITEM + 1, false}, {-2, ITEM - 2, false}, {itemlast, ITEM, true}, {-ITEM - 1, ITEM, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.step);
    makeitem(ITEM, {{FX_USABLE, 1}, {FX_ITEMCHANGE, c.step}});
    carry(ITEM);
    // Both streams are captured and joined, so the check holds whichever one the warning is
    // written to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    usescroll(unr, ITEM);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(unittab[unr].items[0], c.becomes);
    EXPECT_EQ(out.find("names no item") != std::string::npos, c.warned) << out;
  }
}

TEST_F(Scrolls, MapsShowATenthOfTheirKind) {
  makeitem(ITEM, {{FX_CONSUMABLE, 1}, {FX_MAPTREQ, -77}});  // the celestial plane
  // Knowledge is wiped first, so whatever stands at 2 afterwards came from using the map.
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) squares[x][y].known[HUMAN] = 0;
  carry(ITEM);
  seedrnd(5);
  usescroll(unr, ITEM);
  int32_t seen = 0, elsewhere = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      if (squares[x][y].known[HUMAN] < 2) continue;
      if (getplane(x, y) == 1) seen++;
      else if (std::abs(x - 5) > 3 || std::abs(y - 5) > 3) elsewhere++;
    }
  EXPECT_GT(seen, 0);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(unittab[unr].items[0], -1);
}

}  // namespace
