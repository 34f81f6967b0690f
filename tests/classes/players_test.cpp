// The player slots: the record's layout, the start-up defaults and a random
// personal name from the slot's class.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "classes/classdata.h"
#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/names.h"

namespace {

// Pins the byte offsets of the player record, checks that the start-up defaults overwrite stale
// values, and checks which name list a slot's class leads to. The name test replays the generator:
// it saves the state, lets randomplayername draw, puts the state back and makes the same draw
// through randomname. Slots, classes and generator are shared, so the tests fill or seed what they
// depend on first.
TEST(Players, FieldsLieWhereSavedGamesFindThem) {
  struct {
    const char *field;
    size_t offset, expected;
  } cases[] = {
      {"player.team", offsetof(player, team), 48},
      {"player.trademode", offsetof(player, trademode), 52},
      {"player.ritcast", offsetof(player, ritcast), 56},
      {"player.autorecsq", offsetof(player, autorecsq), 6056},
      {"player.aisites", offsetof(player, aisites), 6440},
      {"player.maincom", offsetof(player, maincom), 6444},
      {"player.res", offsetof(player, res), 6448},
      {"player.blessfx", offsetof(player, blessfx), 6504},
      {"player.nshop", offsetof(player, nshop), 6696},
      {"player.shopcost", offsetof(player, shopcost), 7724},
      {"player.shopname", offsetof(player, shopname), 18476},
      {"player.nbless", offsetof(player, nbless), 30764},
      {"player.color", offsetof(player, color), 30776},
      {"player.zoom", offsetof(player, zoom), 30792},
      {"player.incomecache", offsetof(player, incomecache), 30796},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    // A field added or widened moves those behind it: four bytes put in after trademode at 52
    // would fail ritcast at 56 and the rows below it. Checking at run time names each moved field
    // in one go.
    EXPECT_EQ(c.offset, c.expected);
  }
}

TEST(Players, EverySlotStartsWithAiLevelTwoOneMoraleBlessingAndNoIncomeComputed) {
  for (player &p : playertab) {
    p.ailevel = 5;
    p.trademode = 3;
    // Filling the whole list with non-zero bytes means the end mark after the first blessing has
    // to be written, not merely found there.
    memset(p.blessfx, 0x11, sizeof p.blessfx);
    for (int32_t &v : p.incomecache) v = 12;
  }
  initplayerdefaults();
  for (int s = 0; s < MAXPLAYERS; s++) {
    SCOPED_TRACE(s);
    const player &p = playertab[s];
    EXPECT_EQ(p.ailevel, 2);
    EXPECT_EQ(p.trademode, 0);
    // A blessing is a pair of effect number and value.
    EXPECT_EQ(p.blessfx[0][0], 40);  // "morale"
    EXPECT_EQ(p.blessfx[0][1], 1);
    EXPECT_EQ(p.blessfx[1][0], 0);   // the end of the list
    for (int32_t v : p.incomecache) EXPECT_EQ(v, -1);
  }
}

class PlayerNames : public unitworld {};

TEST_F(PlayerNames, ARandomNameFromTheListOfTheClassLeader) {
  constexpr int32_t LEADER = 10;
  plaintemplate(LEADER, "Test Dwarf Lord");
  const int32_t leaderlist = m2nt(LEADER);
  // List 0 is what a class without a known leader gets, so a leader on list 0 would make the cases
  // below look alike.
  ASSERT_GT(leaderlist, 0);
  fixtureclass(5, "Leader Class", {});
  // Class and leader are tied by the name's text, so this must match the template's name above.
  snprintf(classtab[5].maincom, CLASSMAINCOM_SIZE, "%s", "Test Dwarf Lord");
  fixtureclass(6, "Nobody's Class", {});
  snprintf(classtab[6].maincom, CLASSMAINCOM_SIZE, "%s", "No Such Template");
  const struct {
    const char *what;
    int16_t cl;
    int32_t list;
  } cases[] = {
      {"the leader's list", 5, leaderlist},
      {"a leader no template carries", 6, 0},
      {"no class reads as class 0, which has no leader", -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    seedrnd(77);
    playerclass[2] = c.cl;
    snprintf(playertab[2].name, PLAYERNAME_SIZE, "%s", "old name");
    // Saved before the draw so that the same numbers can be drawn again for the expected name.
    const randstate before = rndstate();
    randomplayername(2);
    const randstate after = rndstate();
    setrndstate(before);
    char expected[PERSONALNAME_SIZE];
    randomname(c.list, expected);
    EXPECT_STREQ(playertab[2].name, expected);
    // No draw besides the name's.
    EXPECT_EQ(after.pos, rndstate().pos);
    EXPECT_EQ(after.rot, rndstate().rot);
  }
  // The lists tell apart at this seed, so the table above shows which was used.
  seedrnd(77);
  char leadername[PERSONALNAME_SIZE], commonname[PERSONALNAME_SIZE];
  randomname(leaderlist, leadername);
  seedrnd(77);
  randomname(0, commonname);
  EXPECT_STRNE(leadername, commonname);
}

TEST_F(PlayerNames, SlotsOutsideTheTableAreLeftAlone) {
  const randstate before = rndstate();
  randomplayername(-1);
  // MAXPLAYERS is the first number past the last slot, as -1 is the last before the first.
  randomplayername(MAXPLAYERS);
  EXPECT_EQ(drawssince(before), 0);
}

}  // namespace
