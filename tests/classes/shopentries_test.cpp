// Shop entries: appending one with its flag word, prices and names, a full
// shop, items found by name, and the message that announces the newest.
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/shoplist.h"
#include "shopworld.h"
#include "turn/messages.h"
#include "units/items.h"
#include "units/names.h"

namespace {

// Checks how addtoshop fills the next entry of a player's shop and how announceoffer reports the
// newest one. addtoshop returns the index of the new entry, or -1 with a warning on stderr when
// the shop is full or the name matches nothing. The tests compare that result with the parallel
// shop arrays in playertab, and the announcements with the messages stored for the player.
constexpr int32_t P = SHOPPLAYER;

using Shopentries = shopworld;

TEST_F(Shopentries, FlagWordsFollowFlagbitsAndMark) {
  struct flagcase {
    int32_t flagbits, mark, word;
  };
  // Flagbits 1 gives 1, while 2 and 3 both give 5; a mark of 1 adds 2, so flagbits 2 with mark 1
  // makes 5 + 2 = 7. A mark of -1 adds nothing.
  const flagcase cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 5}, {3, 0, 5}, {0, 1, 2}, {1, 1, 3}, {2, 1, 7}, {2, -1, 5}};
  for (const flagcase &c : cases) {
    SCOPED_TRACE("flagbits " + std::to_string(c.flagbits) + " mark " + std::to_string(c.mark));
    // Keeps every case at entry 0, the index checked below.
    emptyshops();
    ASSERT_EQ(addtoshop(5, "Spearman", 50, 0, 0, c.flagbits, P, c.mark, nullptr, 0, ""), 0);
    EXPECT_EQ(playertab[P].shopflags[0], c.word);
  }
}

TEST_F(Shopentries, AnEntryHoldsWhatTheCallGives) {
  // Pairs of kind and amount, ended by -1. Kind 5 comes twice and the later 4 replaces the 3; the
  // 99 behind the end must not be read.
  const int16_t xcost[] = {15, 100, 5, 3, 5, 4, -1, 99};
  ASSERT_EQ(addtoshop(3, "Pikeneer", 40, 7, 0, 0, P, 0, xcost, -93, "Longdead"), 0);
  const player &pl = playertab[P];
  EXPECT_EQ(pl.nshop, 0);
  EXPECT_STREQ(montab[pl.shopmnr[0]].name, "Pikeneer");
  EXPECT_EQ(pl.shopnbr[0], 3);
  for (int32_t k = 0; k < NCOSTKINDS; k++) {
    const int32_t want = k == 0 ? 40 : k == 1 ? 7 : k == 15 ? 100 : k == 5 ? 4 : 0;
    EXPECT_EQ(pl.shopcost[0][k], want) << "kind " << k;
  }
  EXPECT_EQ(pl.shopterr[0], -93);
  EXPECT_STREQ(pl.shoptext[0], "Longdead");
  EXPECT_STREQ(pl.shopname[0], "");
  // A pair of kind 0 or 1 overrides the price the call gave.
  const int16_t gold[] = {0, 9, 1, 2, -1};
  // Flagbits 2 makes this a commander offer, hence the personal name expected below.
  ASSERT_EQ(addtoshop(1, "Pikeneer", 40, 7, 1, 2, P, 0, gold, 0, ""), 1);
  EXPECT_EQ(pl.shopcost[1][0], 9);
  EXPECT_EQ(pl.shopcost[1][1], 2);
  EXPECT_STRNE(pl.shopname[1], "");  // a commander offer has a personal name
}

TEST_F(Shopentries, The129thEntryIsRefused) {
  // Each call must return its own index, so the last one that fits gets SHOPLASTENTRY.
  for (int32_t n = 0; n < MAXSHOPENTRIES; n++) ASSERT_EQ(addtoshop(1, "Spearman", 1, 0, 0, 0, P, 0, nullptr, 0, ""), n);
  testing::internal::CaptureStderr();
  EXPECT_EQ(addtoshop(1, "Swordsman", 1, 0, 0, 0, P, 0, nullptr, 0, ""), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** out of shop space Swordsman\n");
  EXPECT_EQ(playertab[P].nshop, SHOPLASTENTRY);
}

TEST_F(Shopentries, ItemsAreFoundIgnoringCase) {
  usecompileditems();
  ASSERT_GE(itemlast, 1);
  std::string name = itemtab[1].name;
  for (char &ch : name) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  // Several items may share a name, and the first match is wanted. The search stops at item 1 at
  // the latest, since that is where the name came from.
  int32_t first = 0;
  while (strcasecmp(itemtab[first].name, name.c_str()) != 0) first++;
  ASSERT_EQ(addtoshop(-1, name.c_str(), 30, 0, 0, 2, P, 1, nullptr, 0, ""), 0);
  EXPECT_EQ(playertab[P].shopmnr[0], first);
  // The count of -1 that asks for an item is stored as it is, and shopmnr then holds an item
  // number instead of a template.
  EXPECT_EQ(playertab[P].shopnbr[0], -1);
}

TEST_F(Shopentries, NamesThatMatchNothingAddNothing) {
  usecompileditems();
  struct namecase {
    int32_t nbr;
    const char *name, *warnings;
  };
  const namecase cases[] = {
      {-1, "No Such Trinket", "*** No item called No Such Trinket\n***** failed to add No Such Trinket\n"},
      {4, "No Such Beast", "*** No monster called 'No Such Beast'\n***** failed to add No Such Beast\n"},
  };
  for (const namecase &c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    EXPECT_EQ(addtoshop(c.nbr, c.name, 1, 0, 0, 0, P, 0, nullptr, 0, ""), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warnings);
    // A failed call must leave nshop at -1, the value of an empty shop, and not reserve an entry.
    EXPECT_EQ(playertab[P].nshop, -1);
  }
}

TEST_F(Shopentries, AnnouncementsNameTheNewestEntry) {
  usecompileditems();
  announceoffer(P);
  EXPECT_EQ(msglast, -1) << "an empty shop announces nothing";
  addtoshop(5, "Spearman", 62, 0, 0, 2, P, 1, nullptr, 0, "");
  announceoffer(P);
  char plural[PLURALNAME_SIZE];
  pluralname(5, "Spearman", plural);
  // The second announcement must cover only this item; repeating the spearmen would put a second
  // message under the recruitment title.
  addtoshop(-1, itemtab[0].name, 44, 0, 0, 2, P, 1, nullptr, 0, "");
  announceoffer(P);
  EXPECT_EQ(messagesto(P, "Recruitment Offer"), std::vector<std::string>{"5 " + std::string(plural) + " for 62 gold."});
  EXPECT_EQ(messagesto(P, "Magic Item for Sale"),
            std::vector<std::string>{std::string(itemtab[0].name) + " for 44 gold."});
  // Computer players keep no messages.
  controller[P] = CTRL_AI;
  // Clears the earlier messages, so that msglast staying at -1 shows that nothing was added.
  deletemsgs(-1);
  announceoffer(P);
  EXPECT_EQ(msglast, -1);
}

}  // namespace
