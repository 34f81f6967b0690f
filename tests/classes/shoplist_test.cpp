// The monthly build of a player's shop on fixture worlds: the ship, standard
// troops, the class's list and the special locations in their order, the
// offers that towns and guild halls bring, the joined announcement, and that
// one seed always builds the same shop. Also: every template the build offers
// by name is in the tables.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "shopworld.h"
#include "support/worldfixture.h"
#include "turn/messages.h"
#include "units/items.h"
#include "units/montab.h"
#include "world/squares.h"

namespace {

constexpr int32_t P = SHOPPLAYER;
constexpr int16_t CASTLE = 22, TOWN = 17;
constexpr int32_t SKYX = 60;  // a column of the fixture's third plane, where the sky's rules hold

// One shop entry flattened for comparison: gold and iron are cost slots 0 and 1. Equality covers
// all six fields, so a std::find for an entry succeeds only when count, price, flags and place
// match as well as the name.
struct entry {
  std::string name;
  int32_t nbr, gold, iron, flags, terr;
  bool operator==(const entry &) const = default;
};

std::ostream &operator<<(std::ostream &o, const entry &e) {
  return o << e.name << " " << e.nbr << " for " << e.gold << "/" << e.iron << " flags " << e.flags << " terr "
           << e.terr;
}

// nshop is the index of the last entry, not a count, and -1 for an empty shop; hence the inclusive
// loop here and in shopnames, which yields one name for each index read.
std::vector<entry> shopentries(int32_t p) {
  std::vector<entry> out;
  const player &pl = playertab[p];
  const std::vector<std::string> names = shopnames(p);
  for (int32_t n = 0; n <= pl.nshop; n++)
    out.push_back({names[n], pl.shopnbr[n], pl.shopcost[n][0], pl.shopcost[n][1], pl.shopflags[n], pl.shopterr[n]});
  return out;
}

int32_t countnamed(const std::vector<std::string> &names, const char *name) {
  return static_cast<int32_t>(std::count(names.begin(), names.end(), name));
}

using Shoplist = shopworld;

TEST_F(Shoplist, ABaronWithoutLandGetsTheShipHisStandingTroopsAndTheFreeLocations) {
  playerclass[P] = 1;
  createshoplist(P);
  const std::vector<entry> got = shopentries(P);
  // Compared as a prefix, so order, counts and prices must all hold. The numbers of a row are
  // count, gold, iron, flags and place: the ship is 1 for 10 gold and 25 iron, flags 0, at place
  // -93.
  const std::vector<entry> head = {
      {"Ship", 1, 10, 25, 0, -93},          {"Spearman", 5, 50, 0, 0, 0},       {"Swordsman", 5, 50, 10, 0, 0},
      {"Crossbowman", 5, 50, 5, 0, 0},      {"Heavy Infantry", 5, 50, 25, 0, 0}, {"Longbowman", 4, 50, 0, 0, 0},
      {"Pikeneer", 5, 50, 5, 0, 0},         {"Halberdier", 5, 50, 5, 0, 0},     {"Zweihander", 5, 50, 10, 0, 0},
      {"Tower Guard", 5, 50, 15, 0, 0},     {"Cavalryman", 3, 50, 20, 0, 0},    {"War Dog", 5, 25, 0, 0, 0},
      {"Ballista", 2, 25, 50, 0, 0},        {"Catapult", 1, 25, 50, 0, 0},      {"Trebuchet", 1, 50, 50, 0, 0},
  };
  // Strictly greater: something must follow the head, and the assertion also keeps begin() +
  // head.size() within the vector on the next line.
  ASSERT_GT(got.size(), head.size());
  EXPECT_EQ(std::vector<entry>(got.begin(), got.begin() + static_cast<ptrdiff_t>(head.size())), head);
  // The free special locations follow, without what the shop already holds.
  const std::vector<std::string> names = shopnames(P);
  EXPECT_EQ(countnamed(names, "Brigand"), 1);
  EXPECT_EQ(countnamed(names, "Sinner"), 1);
  EXPECT_EQ(countnamed(names, "Pikeneer"), 1);
  EXPECT_EQ(countnamed(names, "Heavy Infantry"), 1);
  EXPECT_EQ(countnamed(names, "Flame Spirit"), 0) << "chance 25 needs the location";
  EXPECT_EQ(countnamed(names, "Archer"), 0) << "chance 5 needs a citadel";
  const auto brigand = std::find(got.begin(), got.end(), entry{"Brigand", 2, 25, 0, 0x80000, 38});
  EXPECT_NE(brigand, got.end());
}

// With parameter 222 at 1 the six troops take entries 0 to 5. The ship, which leads the baron's
// shop, must then come after them, so it is only counted by name.
TEST_F(Shoplist, StandardTroopsComeFirst) {
  shopclass({{222, 1}});
  createshoplist(P);
  const std::vector<entry> got = shopentries(P);
  const std::vector<entry> head = {
      {"Spearman", 5, 50, 0, 0, 0},       {"Swordsman", 5, 50, 10, 0, 0},     {"Archer", 5, 50, 0, 0, 0},
      {"Crossbowman", 5, 50, 5, 0, 0},    {"Heavy Infantry", 5, 50, 25, 0, 0}, {"Catapult", 1, 25, 50, 0, 0},
  };
  ASSERT_GE(got.size(), head.size());
  EXPECT_EQ(std::vector<entry>(got.begin(), got.begin() + 6), head);
  EXPECT_EQ(countnamed(shopnames(P), "Ship"), 1);
}

TEST_F(Shoplist, Parameter241TakesTheShipAway) {
  shopclass({{241, 1}});
  createshoplist(P);
  EXPECT_EQ(countnamed(shopnames(P), "Ship"), 0);
  // Guards against a hollow pass: an empty shop would hold no ship either.
  EXPECT_GE(playertab[P].nshop, 0);
}

TEST_F(Shoplist, NoTownsAndNoGuildsHireNoMercenaries) {
  // Mercenaries are the only offers of the flag word 7 here: no libraries,
  // no wizard or hero chances, no towns for a magic item.
  auto hired = [] {
    int32_t n = 0;
    for (int32_t e = 0; e <= playertab[P].nshop; e++) n += playertab[P].shopflags[e] == 7;
    return n;
  };
  // Hiring is a matter of chance, so a single seed would prove little; thirty builds must all come
  // out at zero.
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    seedrnd(seed);
    createshoplist(P);
    EXPECT_EQ(hired(), 0);
  }
  // A mercenary guild and ten towns bring them.
  ownsquare(P, 5, 5, CASTLE);
  putench(41, P, 5, 5);
  for (int16_t x = 10; x < 20; x++) ownsquare(P, x, 8, TOWN);
  // Only the sum over thirty seeds is tested, so a build that happens to hire nobody does not fail
  // the test.
  int32_t total = 0;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    seedrnd(seed);
    createshoplist(P);
    total += hired();
  }
  EXPECT_GT(total, 0);
}

TEST_F(Shoplist, AnnouncementsBecomeOneMessage) {
  // A sure record, then three that follow it: each of the three is offered
  // and announced.
  shopclass({{241, 1}});
  recruitrec *list = recruittab[SHOPCLASS];
  // Chance 100 makes the first offer certain but keeps it out of the announcements, which stop at
  // chance 40; the -1 records follow it and are announced.
  list[0] = makerec("Longbowman", 100, 4, 50, 0, 0, 0);
  list[1] = makerec("Halberdier", -1, 5, 60, 0, 0, 1);
  list[2] = makerec("War Dog", -1, 5, 25, 0, 0, 1);
  list[3] = makerec("Ballista", -1, 2, 30, 0, 50, 1);
  // An empty name ends the list, so rows after it play no part.
  list[4].name[0] = 0;
  ownsquare(P, 5, 5, CASTLE);
  controller[P + 1] = CTRL_HUMAN;
  msg(-1, P + 1, -1, -1, MSG_NOTICE, 0, "Recruitment Offer", "someone else's");
  createshoplist(P);
  const std::vector<std::string> joined = messagesto(P, "Recruitment Offer");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(std::count(joined[0].begin(), joined[0].end(), '\n'), 2);
  // rfind from position 0 is a starts-with test. The text opens with the Halberdier's count of 5;
  // an announced Longbowman would have put 4 there.
  EXPECT_EQ(joined[0].rfind("5 ", 0), 0u);
  EXPECT_NE(joined[0].find(" for 30 gold."), std::string::npos);
  EXPECT_EQ(messagesto(P + 1, "Recruitment Offer"), std::vector<std::string>{"someone else's"});
}

TEST_F(Shoplist, TownsBringMagicItemsForSale) {
  usecompileditems();
  for (int16_t x = 10; x < 15; x++) ownsquare(P, x, 8, 9);  // cities count as two towns each
  int32_t items = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    seedrnd(seed);
    // Clears the messages of the previous seed, so that the count of 1 below belongs to this build
    // alone.
    deletemsgs(-1);
    createshoplist(P);
    const player &pl = playertab[P];
    const int32_t n = pl.nshop;
    // A count of -1 marks an entry as an item, whose shopmnr then indexes itemtab. An item is
    // looked for only in the last entry; builds without one there are skipped.
    if (pl.shopnbr[n] != -1) continue;
    items++;
    EXPECT_EQ(pl.shopflags[n], 7);
    EXPECT_EQ(messagesto(P, "Magic Item for Sale").size(), 1u);
  }
  EXPECT_GT(items, 0);
}

TEST_F(Shoplist, FlyersAtACitadelInTheSky) {
  ownsquare(P, SKYX, 5, CASTLE);
  putench(50, P, SKYX, 5);
  createshoplist(P);
  const std::vector<entry> got = shopentries(P);
  EXPECT_NE(std::find(got.begin(), got.end(), entry{"Pegasus Rider", 5, 100, 25, 1, -106}), got.end());
}

TEST_F(Shoplist, HarbourGuildsLaunchShips) {
  ownsquare(P, 5, 5, CASTLE);
  putench(47, P, 5, 5);
  createshoplist(P);
  const std::vector<entry> got = shopentries(P);
  EXPECT_NE(std::find(got.begin(), got.end(), entry{"Galleon", 1, 50, 50, 0, -93}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), entry{"Mariner", 5, 50, 10, 0, -93}), got.end());
  const auto ship = std::find(got.begin(), got.end(), entry{"Void Ship", 1, 75, 50, 0, -93});
  ASSERT_NE(ship, got.end());
  // entry holds just cost slots 0 and 1, so slot 15 is read from the player directly. The
  // iterator's distance from begin() is the shop index because shopentries keeps the order.
  EXPECT_EQ(playertab[P].shopcost[ship - got.begin()][15], 100);
}

TEST_F(Shoplist, OneSeedBuildsOneShop) {
  playerclass[P] = 1;
  ownsquare(P, 5, 5, CASTLE);
  ownsquare(P, 7, 5, 9);  // a city: two towns and a library
  putench(41, P, 5, 5);
  putench(35, P, 5, 5);
  // The generator and the chain flag both feed a build: the flag carries over from earlier calls,
  // so it is reset along with the seed. The shop itself is not emptied, so the second build also
  // has to replace what the first one left.
  auto build = [] {
    seedrnd(4242);
    shopchainflag = 0;
    createshoplist(P);
    const player &pl = playertab[P];
    // Takes the raw bytes from nshop up to but not including nbless, so this test depends on the
    // order of the members in player.
    const size_t from = offsetof(player, nshop), to = offsetof(player, nbless);
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t *>(&pl) + from,
                                reinterpret_cast<const uint8_t *>(&pl) + to);
  };
  const std::vector<uint8_t> first = build();
  EXPECT_EQ(build(), first);
}

TEST_F(Shoplist, TheBuildIsLogged) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  createshoplist(P);
  createshoplist(-1);
  const std::string log = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_EQ(log.rfind("createshoplist player 3\n", 0), 0u);
  EXPECT_NE(log.find("speclocshop player 3, t 38, has 0, chance 100\n"), std::string::npos);
}

TEST_F(Shoplist, EveryOfferNamedByTheBuildIsATemplate) {
  const char *const offered[] = {
      "Spearman", "Swordsman", "Archer", "Crossbowman", "Heavy Infantry", "Catapult", "Captain", "Scout", "Ship",
      "Pikeneer", "Halberdier", "Zweihander", "Hero", "Old Wizard", "Dark Wizard", "Pyromancer",
      "Wizard of the Golden Dawn", "White Wizard", "Sea Father", "Moon Mage", "Astrologer", "Ice Witch",
      "Ice Druid", "Animist", "Sorceress", "Black Sorceress", "Green Enchantress", "Initiate of the Metal Orders",
      "Hedge Wizard", "Scarlet Sister", "Assassin", "Apothecary", "Guild Alchemist", "Alchemist Magus", "Sage",
      "Guild Mage", "Engineer Magus", "Galleon", "Mariner", "Admiral", "Caravan Guard", "Navigator",
      "Cartographer", "Void Ship", "Mage Pilot", "Grave Robber", "Shadow Stalker", "Pegasus Rider",
      "Pegasus Lord", "Gryphon Lord", "Gryphon Rider",
  };
  const int32_t end = monendrow("test");
  for (const char *name : offered) {
    bool found = false;
    for (int32_t m = 0; m < end && !found; m++) found = strcmp(montab[m].name, name) == 0;
    EXPECT_TRUE(found) << name;
  }
  // The table ends at the SPECLOCEND mark or at its full size, whichever comes first; a negative
  // answer of mn2n means that no template was found.
  for (int32_t i = 0; i < MAXSPECLOCRECS && speclocrecs[i].recterr != SPECLOCEND; i++)
    EXPECT_GE(mn2n(speclocrecs[i].name, 0), 0) << speclocrecs[i].name;
}

}  // namespace
