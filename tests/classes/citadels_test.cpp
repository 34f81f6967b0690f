// Which squares count as citadels for the players of the classes with
// citadel rules of their own, and for anybody.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "classes/citadels.h"
#include "classes/classdata.h"
#include "classes/initplayer.h"
#include "classes/players.h"
#include "support/unitfixture.h"
#include "content/mods.h"
#include "support/worldfixture.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

constexpr int16_t BARONSCASTLE = 30, OUTPOST = 154, SACREDGROVE = 236, IRONMINE = 14, KOBOLDLAIR = 282;
constexpr int32_t ENCH_MOUNTAINLAIR = 7, ENCH_KOBOLDHATCHERY = 19;

class Citadels : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // The classes' own citadel parameters, as the content gives them, and a
    // citadel requirement (Forest) that the test gives the Baron.
    fixtureclass(1, "Baron", {{224, 1}, {243, TERR_FOREST}});
    fixtureclass(6, "Bakemono", {{227, 1}, {234, -50}});
    fixtureclass(8, "Senator", {{214, 1}, {223, 4}});
    fixtureclass(14, "Troll King", {{213, 4}, {215, 1}});
    fixtureclass(20, "Dwarf Queen", {{217, -1}, {218, 1}});
    fixtureclass(27, "Kobold King", {{224, 1}, {240, 1}});
    for (int32_t p = 0; p < 6; p++) playerclass[p] = static_cast<int16_t>(CLASSES[p]);
  }
  static constexpr int32_t CLASSES[6] = {1, 6, 8, 14, 20, 27};
};

TEST_F(Citadels, SquaresForEachClassAndForAnybody) {
  // The terrains carry the flags the rules look at.
  ASSERT_TRUE(terraintab[BARONSCASTLE].spec & TSPEC_CITADEL);
  ASSERT_TRUE(terraintab[OUTPOST].spec & TSPEC_WOODENCITADEL);
  ASSERT_TRUE(terraintab[SACREDGROVE].spec & TSPEC_FORESTCITADEL);
  ASSERT_TRUE((terraintab[IRONMINE].spec & TSPEC_MOUNTAIN) && (terraintab[IRONMINE].spec & TSPEC_MINE));
  ASSERT_FALSE(terraintab[KOBOLDLAIR].spec & (TSPEC_CITADEL | TSPEC_MOUNTAIN));
  paint(1, 1, 1, 1, BARONSCASTLE);
  paint(2, 1, 1, 1, OUTPOST);
  paint(3, 1, 1, 1, SACREDGROVE);
  paint(4, 1, 1, 1, IRONMINE);
  paint(5, 1, 1, 1, KOBOLDLAIR);
  putench(ENCH_KOBOLDHATCHERY, 9, 6, 1);  // anybody's enchantment counts
  putench(ENCH_MOUNTAINLAIR, 9, 7, 1);
  paint(8, 1, 1, 1, TERR_FOREST);
  putench(3, 9, 10, 1);                   // an enchantment of another kind
  squares[11][1].terrain = -1;
  // For the players of classes 1, 6, 8, 14, 20, 27, then for anybody (-1).
  const struct {
    const char *what;
    int32_t x, y;
    std::string citadel;
  } cases[] = {
      {"a citadel", 1, 1, "111111 1"},
      {"a wooden citadel", 2, 1, "001000 1"},
      {"a forest citadel", 3, 1, "000100 1"},
      {"a mine in the mountains", 4, 1, "000010 1"},
      {"a Kobold Lair (a mine, no mountain)", 5, 1, "000001 1"},
      {"a kobold hatchery", 6, 1, "000001 1"},
      {"a mountain lair", 7, 1, "010000 1"},
      {"the Baron's required terrain", 8, 1, "100000 0"},
      {"plain land", 9, 1, "000000 0"},
      {"another enchantment", 10, 1, "000000 0"},
      {"no terrain", 11, 1, "000000 0"},
      {"west of the world", -1, 1, "000000 0"},
      {"north of the world", 1, -1, "000000 0"},
      {"east of the world", worldw, 1, "000000 0"},
      {"south of the world", 1, worldh, "000000 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string got;
    for (int32_t p = 0; p < 6; p++) got += static_cast<char>('0' + iscitadel(p, c.x, c.y));
    got += ' ';
    got += static_cast<char>('0' + iscitadel(-1, c.x, c.y));
    EXPECT_EQ(got, c.citadel);
  }
}

TEST_F(Citadels, SlotsPastTheLastAreFatalWhereAClassIsAsked) {
  paint(1, 1, 1, 1, BARONSCASTLE);
  paint(2, 1, 1, 1, OUTPOST);
  EXPECT_EQ(iscitadel(MAXPLAYERS, 1, 1), 1);  // decided before any class is asked
  EXPECT_EXIT(iscitadel(MAXPLAYERS, 2, 1), testing::KilledBySignal(SIGABRT), "gpfx: bad p 32");
}

// A player stands on the citadel its class is given at the start, so that
// square must count as the class's citadel: otherwise every world made for
// the class fails its start checks.
TEST(CitadelContent, EveryClassHoldsTheCitadelsItStartsWith) {
  resetmods();  // the compiled class table, whatever earlier tests changed
  makeworld({{8, 4, TERR_PLAIN}});
  for (int32_t cl = 1; cl <= classlast; cl++) {
    SCOPED_TRACE(classtab[cl].name);
    playerclass[0] = static_cast<int16_t>(cl);
    const int32_t home = classtab[cl].hometerr >= 1 ? classtab[cl].hometerr : 20;
    const int32_t created = getclassfx(cl, CLASSFX_CREATECIT, 0);
    for (int32_t t : {home, created}) {
      if (t < 1) continue;
      SCOPED_TRACE(terraintab[t].name);
      squares[1][1].terrain = static_cast<int16_t>(t);
      EXPECT_EQ(iscitadel(0, 1, 1), 1);
    }
  }
  resetmods();
}

}  // namespace
