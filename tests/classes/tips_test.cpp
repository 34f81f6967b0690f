// The tips of the turn: both compiled-in lists as written, a quarter of the
// tips from the controls list, and two draws of the game generator a tip.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "classes/tips.h"
#include "runtime/rng.h"

namespace {

// FNV-1a over every tip of a list with its terminator: any changed byte of
// any tip changes it.
uint64_t listhash(const char *const *list) {
  uint64_t h = 0xcbf29ce484222325u;
  for (int32_t i = 0; i < tipcount(list); i++)
    for (const char *c = list[i];; c++) {
      // The cast keeps a byte above 127 from being sign-extended into the high bits, which would
      // make the hash depend on whether char is signed.
      h = (h ^ static_cast<uint8_t>(*c)) * 0x100000001b3u;
      // The test comes after the mixing so that the terminator counts too: "ab", "c" and "a", "bc"
      // hash differently.
      if (!*c) break;
    }
  return h;
}

size_t textlength(const char *const *list) {
  size_t n = 0;
  for (int32_t i = 0; i < tipcount(list); i++) n += strlen(list[i]);
  return n;
}

TEST(Tips, BothListsHoldTheirTipsByteForByte) {
  struct listcase {
    const char *label;
    const char *const *list;
    int32_t count;
    size_t length;
    uint64_t hash;
    const char *first, *last;
  };
  const listcase cases[] = {
      {"controls", controltips, 12, 836, 0x379ff78d489bc2e7u,
       "Press '?' to view keyboard shortcuts. It can be used almost everywhere.",
       "Press alt-return (option-return) to switch between window and fullscreen mode."},
      {"rules", rulestips, 106, 9298, 0x7551a61bf5a01e45u,
       "You can recruit directly from the map by holding down the right mouse button over a citadel.",
       "Use the --help switch to list all possible command line switches."},
  };
  for (const listcase &c : cases) {
    SCOPED_TRACE(c.label);
    // Stops the test on a wrong count, because the next lines index the list with c.count - 1.
    ASSERT_EQ(tipcount(c.list), c.count);
    EXPECT_STREQ(c.list[0], c.first);
    EXPECT_STREQ(c.list[c.count - 1], c.last);
    EXPECT_EQ(textlength(c.list), c.length);
    EXPECT_EQ(listhash(c.list), c.hash);
  }
  EXPECT_STREQ(controltips[2],
               "Use 'PgUp' & 'PgDn' or scroll wheel to zoom map.\nUse arrow keys or hold middle mouse button to "
               "scroll map.");
  EXPECT_STREQ(rulestips[14], "Standing on a high walls reduces incoming damage with 0-9 points.");
}

TEST(Tips, AboutThreeQuartersComeFromTheRulesList) {
  const std::set<std::string> rules(rulestips, rulestips + tipcount(rulestips));
  const std::set<std::string> controls(controltips, controltips + tipcount(controltips));
  // A fixed seed gives the same 8000 tips on each run, so the bounds below cannot fail by chance.
  seedrnd(4711);
  constexpr int32_t CALLS = 8000;
  int32_t fromrules = 0;
  std::set<std::string> seen;
  for (int32_t i = 0; i < CALLS; i++) {
    char tip[TIP_SIZE];
    randomtip(tip, sizeof tip);
    ASSERT_TRUE(rules.count(tip) || controls.count(tip)) << tip;
    fromrules += static_cast<int32_t>(rules.count(tip));
    seen.insert(tip);
  }
  // Three quarters of 8000 is 6000; the bounds allow 5760 to 6240, both ends left out.
  EXPECT_GT(fromrules, CALLS * 72 / 100);
  EXPECT_LT(fromrules, CALLS * 78 / 100);
  // Sets drop duplicates, so this holds only if all distinct tips were drawn and no tip stands in
  // both lists.
  EXPECT_EQ(seen.size(), rules.size() + controls.size()) << "every tip turns up";
}

TEST(Tips, EachTipTakesTwoDrawsOrOneFromASingleTipList) {
  // The entry "end" closes a list, so this one holds a single tip.
  const char *const one[] = {"the only tip", "end"};
  struct drawcase {
    const char *label;
    const char *const *control, *const *rules;
    int32_t seed;
  };
  const drawcase cases[] = {
      {"the game's lists", controltips, rulestips, 1},
      {"the game's lists, another seed", controltips, rulestips, 99},
      {"a single controls tip", one, rulestips, 7},
      {"a single rules tip", controltips, one, 7},
  };
  for (const drawcase &c : cases) {
    SCOPED_TRACE(c.label);
    seedrnd(static_cast<uint32_t>(c.seed));
    for (int32_t i = 0; i < 200; i++) {
      const randstate start = rndstate();
      const char *tip = pickedtip(c.control, c.rules);
      const bool single = strcmp(tip, "the only tip") == 0;
      // One draw chooses the list and a second the tip in it; a list of one tip needs no second
      // draw. Running the saved start state forward by that number gives the state the generator
      // must now have.
      const randstate want = rndstateafter(start, single ? 1 : 2);
      const randstate now = rndstate();
      EXPECT_EQ(now.pos, want.pos);
      EXPECT_EQ(now.rot, want.rot);
      EXPECT_EQ(now.xr, want.xr);
    }
  }
}

TEST(Tips, AShortBufferGetsTheStartOfATip) {
  seedrnd(3);
  char tip[8];
  // Filled with a non-zero byte, the buffer gives length 7 only if randomtip() itself wrote the
  // terminator into the eighth byte.
  memset(tip, 'x', sizeof tip);
  randomtip(tip, sizeof tip);
  EXPECT_EQ(strlen(tip), 7u);
}

}  // namespace
