// The building blocks of the action screens: the commander's title line and the
// action button with its cost entries, action points and needed item.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "actionworld.h"
#include "magic/actionpage.h"
#include "units/unitstore.h"

namespace {

using ActionPage = actionworld;
using ActionPageDeath = actionworld;

// The icons behind the button, as "picture:text" in page order.
std::string icons() {
  // Reads the page that the last actionbutton call filled. Items of other kinds, such as the
  // button's own text, are passed over, so a case's string holds just costs, points and the needed
  // item.
  std::string out;
  for (int32_t n = 0; n < actpage.nitems; n++) {
    const pageitem &it = actpage.items[n];
    if (it.kind != PI_ICON && it.kind != PI_ITEMSPRITE) continue;
    out += (out.empty() ? "" : " ") + std::to_string(it.picture) + ":" + it.text;
  }
  return out;
}

// A cost entry's picture is 69 plus its kind, so kind 3 with amount 4 reads "72:4" and kind 50
// with amount 1 reads "119:1". Picture 31 carries the action points and appears only when the cost
// is not 1, which is also when the tip mentions them. A needed item uses its own number as picture
// and has no text, hence "4:".
TEST_F(ActionPage, ButtonsShowTheirCostsActionPointsAndItem) {
  const struct {
    const char *what;
    int32_t kinds[4], amounts[4];
    int32_t apcost, item;
    const char *icons, *tip;
  } cases[] = {
      {"gold only, one point", {0, -1, -1, -1}, {25, 0, 0, 0}, 1, -1, "69:25", "Scry it."},
      {"a zero amount and a negative kind are left out", {0, 3, -1, 7}, {0, 4, 9, 2}, 1, -1, "72:4 76:2", "Scry it."},
      {"three points", {-1, -1, -1, -1}, {0, 0, 0, 0}, 3, -1, "31:3", "Scry it.\nCosts 3 Action Points"},
      {"no points", {50, -1, -1, -1}, {1, 0, 0, 0}, 0, -1, "119:1 31:0", "Scry it.\nCosts 0 Action Points"},
      {"an item", {0, -1, -1, -1}, {5, 0, 0, 0}, 1, 4, "69:5 4:", "Scry it.\nRequires Orb"},
      {"points and an item", {-1, -1, -1, -1}, {0, 0, 0, 0}, 2, 6, "31:2 6:",
       "Scry it.\nCosts 2 Action Points\nRequires Orb"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The page is global and buttons are appended to it, so icons() would mix the cases without
    // this.
    pageclear("Test");
    actionbutton(11, 0, 2, "Scry", c.kinds[0], c.amounts[0], c.kinds[1], c.amounts[1], c.kinds[2], c.amounts[2],
                 c.kinds[3], c.amounts[3], "Scry it.", c.apcost, 1, c.item, "Orb");
    const int32_t n = findpageitem(11);
    ASSERT_GE(n, 0);
    EXPECT_STREQ(actpage.items[n].text, "Scry");
    EXPECT_EQ(actpage.items[n].row, 2);
    EXPECT_EQ(icons(), c.icons);
    EXPECT_STREQ(actpage.items[n].tip, c.tip);
  }
}

// The button is item 0, the two costs are items 1 and 2, and the points entry follows as item 3 at
// the same step. With an empty tip of its own, the button's tip starts directly with the points
// line, without a leading newline.
TEST_F(ActionPage, CostEntriesStandFortyUnitsApart) {
  pageclear("Test");
  actionbutton(11, 10, 0, "Scry", 0, 5, 1, 6, -1, 0, -1, 0, "", 2, 1, -1, "");
  ASSERT_EQ(actpage.nitems, 4);
  EXPECT_EQ(actpage.items[2].x - actpage.items[1].x, COSTENTRYSTEP);
  EXPECT_EQ(actpage.items[3].x - actpage.items[2].x, COSTENTRYSTEP);
  EXPECT_STREQ(actpage.items[0].tip, "Costs 2 Action Points");
}

// The alpha of a disabled button depends on the green part of the page's text colour: 1.0 gives
// DIMMED_ALPHA_GREEN and 0.8 gives DIMMED_ALPHA.
TEST_F(ActionPage, ADisabledButtonIsDimmedAndKeepsItsId) {
  const struct {
    float green;
    int32_t enabled;
    float alpha;
  } cases[] = {{1.0f, 1, 1.0f}, {1.0f, 0, DIMMED_ALPHA_GREEN}, {0.8f, 0, DIMMED_ALPHA}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.green);
    pagetextcolour[1] = c.green;
    pageclear("Test");
    actionbutton(12, 0, 0, "Burn", -1, 0, -1, 0, -1, 0, -1, 0, "", 1, c.enabled, -1, "");
    EXPECT_FLOAT_EQ(actpage.items[findpageitem(12)].alpha, c.alpha);
    EXPECT_FLOAT_EQ(pagetextcolour[3], 1.0f);  // the colour is restored
  }
  // The text colour is global and outlives the test, so the 0.8 of the last case must not stay
  // behind.
  pagetextcolour[1] = 1;
}

// Kind 50 is still accepted by the cost table above. The message names the position of the bad
// kind, and the second call shows that the kind is checked even when its amount is 0.
TEST_F(ActionPageDeath, ACostKindAboveFiftyIsFatal) {
  pageclear("Test");
  EXPECT_DEATH(actionbutton(11, 0, 0, "Scry", 0, 1, 2, 1, 51, 1, -1, 0, "", 1, 1, -1, ""), "ABR, bad inctype3 51");
  EXPECT_DEATH(actionbutton(11, 0, 0, "Scry", 0, 1, 2, 1, 3, 1, 90, 0, "", 1, 1, -1, ""), "ABR, bad inctype4 90");
}

TEST_F(ActionPage, TheTitleLineNamesTheCommanderAndShowsItsPicture) {
  const int32_t cnr = actor(3, 3, HUMAN, SCRYER);
  snprintf(comtab[cnr].name, COMNAME_SIZE, "Aldo");
  pageclear("Scrying");
  drawcomtitle(cnr);
  ASSERT_EQ(actpage.nitems, 2);
  EXPECT_STREQ(actpage.items[0].text, "Aldo the Test Mon 10");
  EXPECT_FLOAT_EQ(actpage.items[0].scale, TITLETEXT_SCALE);
  EXPECT_EQ(actpage.items[1].id, PAGEID_PORTRAIT);
  EXPECT_EQ(actpage.items[1].picture, SCRYER);
  EXPECT_EQ(actpage.items[1].size, TITLEPORTRAIT_SIZE);

  // A free slot or a bad number adds nothing.
  pageclear("Scrying");
  // Unit -1 makes the neighbouring slot a free one.
  setcomunit(cnr + 1, -1);
  for (int32_t bad : {-1, cnr + 1, MAXCOMS}) drawcomtitle(bad);
  EXPECT_EQ(actpage.nitems, 0);
}

}  // namespace
