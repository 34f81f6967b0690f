// Sites a commander uses on its square: every row of the site table, the
// messages a human reads and the points each costs.
#include "magic/sites.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "classes/players.h"
#include "runtime/uihooks.h"
#include "support/worldfixture.h"
#include "units/actionpoints.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// A second player, allied to HUMAN in the oven case so that two owners can have units on the
// commander's square.
constexpr int32_t OTHER = 3;

std::vector<std::string> boxes;
// Drops the first argument and keeps the text, so a case can compare the exact words shown. The
// list sits outside the fixture because this plain function, handed to the hook, has no fixture to
// reach.
void recordbox(const char *, const char *text) { boxes.emplace_back(text); }

// Each case paints a site under the one commander on (5, 5), calls use() and then reads three
// things: the points spent, the last text shown and the state of the square. The terrain table,
// the message hook and the player's controller are globals that outlive a case, so TearDown puts
// them back.
class Sites : public actionworld {
 protected:
  int32_t cnr = -1, unr = -1;
  terrain savedplain{};
  void SetUp() override {
    actionworld::SetUp();
    // One case edits row 0 of the global terrain table. Saving the row here lets TearDown restore
    // it even when an assertion ends that case halfway.
    savedplain = terraintab[0];
    boxes.clear();
    boxmsghook = recordbox;
    cnr = actor(5, 5, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
  }
  void TearDown() override {
    terraintab[0] = savedplain;
    boxmsghook = nullptr;
    // The palace case ends on a row that makes HUMAN a computer player, so this has to be undone
    // for later cases.
    controller[HUMAN] = CTRL_HUMAN;
    actionworld::TearDown();
  }
  // Uses the site of the commander's square with fresh points; the points spent.
  int32_t use() {
    // Starting from 0 makes the return value the price of this use alone, not a running total.
    // Clearing the texts likewise makes an empty list mean that this very use said nothing.
    unittab[unr].apused = 0;
    boxes.clear();
    usesquare(5, 5, cnr);
    return unittab[unr].apused;
  }
  std::string lastbox() const { return boxes.empty() ? "" : boxes.back(); }
};

// The two uses of a row belong together: the first sets SQ_ACTIVE and the second finds it set,
// which selects the other text and clears it again. Both directions cost a point.
TEST_F(Sites, ShrinesAndTheNexusSwitchBackAndForth) {
  const struct {
    int16_t terrain;
    const char *on, *off;
  } cases[] = {
      {SITE_STONEHENGE, "The summers will now be longer.", "The summers will now be short again."},
      {SITE_SHIPSTONES, "The autumns will now be longer.", "The autumns will now be short again."},
      {SITE_TEMPLEPYRAMID, "The winters will now be longer.", "The winters will now be short again."},
      {SITE_NEXUS, "The Nexus is now active.", "The Nexus is now deactivated. You have a bad feeling about this."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.terrain);
    paint(5, 5, 1, 1, c.terrain);
    squares[5][5].spec &= ~SQ_ACTIVE;
    EXPECT_EQ(use(), 1);
    EXPECT_EQ(lastbox(), c.on);
    EXPECT_TRUE(squares[5][5].spec & SQ_ACTIVE);
    EXPECT_EQ(use(), 1);
    EXPECT_EQ(lastbox(), c.off);
    EXPECT_FALSE(squares[5][5].spec & SQ_ACTIVE);
  }
}

// The first use replaces the statue's terrain with its base. The second therefore finds a
// different site, and costs nothing, adds no second unit and shows no text.
TEST_F(Sites, TheColossusWakesOnce) {
  paint(5, 5, 1, 1, SITE_COLOSSUS);
  EXPECT_EQ(use(), appermonth(unr));
  EXPECT_EQ(sqterrain(5, 5), SITE_COLOSSALBASE);
  EXPECT_EQ(countnamedunits(5, 5, "Colossus"), 1);
  EXPECT_EQ(lastbox(), "The enormous statue comes to life and will fight for your cause.");
  EXPECT_EQ(use(), 0);
  EXPECT_EQ(countnamedunits(5, 5, "Colossus"), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Sites, ACrystalGlobeThatFindsNothingCostsNothing) {
  const struct {
    const char *what;
    int32_t w;
    int16_t terrain;
    bool found;
  } cases[] = {
      {"a plane too small to have inner squares", 4, SITE_CRYSTALGLOBE, false},
      {"a mirror pool on a plain", 40, SITE_MIRRORPOOL, true},
      {"a globe on a plain", 40, SITE_CRYSTALGLOBE, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A new world needs a new commander, so cnr and unr are renewed below. In the 4 x 4 world (5,
    // 5) would lie outside the map, hence the square (1, 1) for the small row.
    makeworld({{c.w, c.w, 0}});
    const int32_t x = c.w < 10 ? 1 : 5;
    paint(x, x, 1, 1, c.terrain);
    cnr = actor(x, x, HUMAN, SCRYER);
    unr = comtab[cnr].unr;
    unittab[unr].apused = 0;
    const std::string log = logof(1, [&] { usesquare(x, x, cnr); });
    EXPECT_EQ(unittab[unr].apused, c.found ? appermonth(unr) : 0);
    // Success and failure share the start of the log line, so for the found rows it is the points
    // check above that tells them apart: a find costs the unit's whole appermonth.
    EXPECT_NE(log.find(c.found ? "crystal globe: " : "crystal globe: none"), std::string::npos) << log;
  }
}

TEST_F(Sites, TheChamberTheCubeAndTheSinnersAreUsedUp) {
  paint(5, 5, 1, 1, SITE_SEALEDCHAMBER);
  // Set beforehand so that the check after the use proves that breaking the seal clears the bit.
  squares[5][5].spec |= SQ_ACTIVE;
  EXPECT_EQ(use(), 1);
  EXPECT_EQ(lastbox(), "The seal has been broken, beware.");
  EXPECT_EQ(sqterrain(5, 5), SITE_UNSEALEDCHAMBER);
  EXPECT_FALSE(squares[5][5].spec & SQ_ACTIVE);
  EXPECT_EQ(use(), 0);

  paint(5, 5, 1, 1, SITE_FLOATINGCUBE);
  EXPECT_EQ(use(), 1);
  EXPECT_EQ(lastbox(), "The cube crumbles to dust.");
  EXPECT_EQ(sqterrain(5, 5), SITE_CRATER);
  // The cube leaves its mark on the unit that used it, not on the square.
  EXPECT_TRUE(unittab[unr].flags & UST_HORRORMARK);

  paint(5, 5, 1, 1, SITE_SINNERS);
  EXPECT_EQ(use(), SINNERS_AP);
  EXPECT_GE(countnamedunits(5, 5, "Sinner"), 1);
}

TEST_F(Sites, ThePalaceAnswersToEnchantmentAndTellsOnlyHumans) {
  const struct {
    const char *what;
    int16_t control;
    int32_t enchantment, ap;
    bool active, told;
  } cases[] = {
      {"a human without the path", CTRL_HUMAN, 0, 1, false, true},
      {"a computer player without the path", CTRL_AI, 0, 0, false, false},
      {"a human with the path", CTRL_HUMAN, 1, 1, true, true},
      {"a computer player with the path", CTRL_AI, 2, 1, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    paint(5, 5, 1, 1, SITE_PALACE);
    // The third row leaves the palace active; without this reset the fourth would begin with the
    // bit already set.
    squares[5][5].spec &= ~SQ_ACTIVE;
    controller[HUMAN] = c.control;
    setmonability(SCRYER, SITE_ENCHANTMENTPATH, c.enchantment);
    EXPECT_EQ(use(), c.ap);
    EXPECT_EQ((squares[5][5].spec & SQ_ACTIVE) != 0, c.active);
    EXPECT_EQ(!boxes.empty(), c.told);
    // Two texts are possible for a human, and the active column picks the one expected. Computer
    // players show none, and one without the path does not even lose the point.
    if (c.told && !c.active) {
      EXPECT_EQ(lastbox(), std::string(fullunitname(unr)) + " can not figure out how to manipulate the palace.");
    }
    if (c.told && c.active) {
      EXPECT_EQ(lastbox(), "The palace starts to fade a little.");
    }
  }
}

TEST_F(Sites, TheOvenTakesOnlyTheUsersSinnersButAlwaysGivesADemon) {
  const int32_t sinner = mn2n("Sinner", 0);
  ASSERT_GE(sinner, 0);
  paint(5, 5, 1, 1, SITE_OVENOFSINS);
  ally(HUMAN, OTHER);  // an ally's sinners stand by without a battle
  for (int32_t n = 0; n < 4; n++) putunit(5, 5, OTHER, sinner);
  EXPECT_EQ(use(), 0);
  EXPECT_EQ(lastbox(), "At least 5 sinners are required to activate this location");
  putunit(5, 5, OTHER, sinner);
  // A unit number above this one after the use shows that a new unit was made.
  const int32_t before = unitlast;
  EXPECT_EQ(use(), 1);
  EXPECT_EQ(countnamedunits(5, 5, "Sinner"), 5);
  EXPECT_GT(unitlast, before);  // the demon
  for (int32_t n = 0; n < 5; n++) putunit(5, 5, HUMAN, sinner);
  EXPECT_EQ(use(), 1);
  // Ten sinners stood here before this use, five of each owner, and five are left.
  EXPECT_EQ(countnamedunits(5, 5, "Sinner"), 5);
}

TEST_F(Sites, AnyOtherUsableTerrainSwitches) {
  terraintab[0].spec |= TSPEC_USEABLE;
  paint(5, 5, 1, 1, 0);
  EXPECT_EQ(use(), 1);
  EXPECT_EQ(lastbox(), "Activated");
  EXPECT_EQ(use(), 1);
  EXPECT_EQ(lastbox(), "Deactivated");
  // With the bit gone the same square is no site at all: no points, no text.
  terraintab[0].spec &= ~TSPEC_USEABLE;
  EXPECT_EQ(use(), 0);
  EXPECT_TRUE(boxes.empty());
  terraintab[0].spec |= TSPEC_USEABLE;
  // Calls usesquare directly because use() would reset the points. With all of them spent the site
  // is refused, and the square stays switched off as the second use left it.
  unittab[unr].apused = static_cast<int16_t>(appermonth(unr));
  boxes.clear();
  usesquare(5, 5, cnr);
  EXPECT_EQ(lastbox(), "Not possible right now");
  EXPECT_FALSE(squares[5][5].spec & SQ_ACTIVE);
}

}  // namespace
