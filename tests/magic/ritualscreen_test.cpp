// The Rituals screen: which known rituals it lists and under which heading,
// the Sacrifice Level, the costs, action points and mirror each button
// shows, every verdict with its tooltip, what a chosen button does (the
// refusals, the payment order, the messages of a failed cast, the repeat
// order) and the information page of a ritual.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "classes/resources.h"
#include "content/descriptions.h"
#include "fxworld.h"
#include "magic/fxdead.h"
#include "magic/fxplaces.h"
#include "magic/fxunits.h"
#include "magic/ritknowledge.h"
#include "magic/ritualcosts.h"
#include "magic/ritualreqs.h"
#include "magic/ritualscreen.h"
#include "magic/targetchoice.h"
#include "runtime/settings.h"
#include "runtime/uihooks.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/ability.h"
#include "units/fx.h"
#include "units/names.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/treq.h"
#include "worldgen/worldterrains.h"

namespace {

constexpr int32_t KEEP = -2;  // a scripted pick that leaves the slider or the box as it is

// What the scripted screen does on one page: the slider and the box, then the id.
struct screenpick {
  int32_t id;
  int32_t power = KEEP;
  int32_t repeat = KEEP;
};

// The script and the recordings are globals shared by the hooks below and the tests. picks and
// pickat are read by scriptedritualpage(); the lists behind them collect what the screen tried to
// show.
std::vector<screenpick> picks;
size_t pickat;
std::vector<actionpage> ritualpages;
std::vector<actionpage> otherpages;
std::vector<std::string> fadings;
std::vector<int32_t> statsshown;

// Takes the place of the player on the Rituals page: it keeps a copy of the page, moves the slider
// and the box as the next pick says and returns the id of the item chosen. When the picks run out
// it leaves the screen, so a script of one pick gives two pages unless the cast itself closes the
// screen.
int32_t scriptedritualpage(const actionpage &page, ritualscreenstate &state) {
  ritualpages.push_back(page);
  if (pickat >= picks.size()) return PAGEID_EXIT;
  const screenpick &p = picks[pickat++];
  if (p.power != KEEP) state.power = p.power;
  if (p.repeat != KEEP) state.repeat = p.repeat;
  return p.id;
}

// Catches the pages that are not the Rituals page, such as the information page of a ritual, and
// leaves them at once so that control returns to the screen.
int32_t recordedpage(const actionpage &page) {
  otherpages.push_back(page);
  return PAGEID_EXIT;
}

// The sample number goes in front of the text, so one string checks both: "40 Failed to find
// enough corpses" is sample 40 with that message.
void recordfading(int32_t sample, const char *text) { fadings.push_back(std::to_string(sample) + " " + text); }
void recordstats(int32_t unr) { statsshown.push_back(unr); }

// A page as a list of its headings ("H:"), text lines ("T:"), buttons of
// rituals ("B:id name"), slider ("S:lo..hi") and box ("X:").
std::vector<std::string> outline(const actionpage &page) {
  std::vector<std::string> out;
  // The extra 32 characters leave room for the prefix and the id, so a text of full length is not
  // cut.
  char line[PAGETEXT_SIZE + 32];
  for (int32_t n = 0; n < page.nitems; n++) {
    // Buttons of rituals and plain text lines are both PI_TEXTLINE and differ just in the id, so
    // the test for ids from RSID_CAST up has to come before the general one. For a slider, picture
    // and size hold the two ends of its range.
    const pageitem &it = page.items[n];
    if (it.kind == PI_HEADER) snprintf(line, sizeof line, "H:%s", it.text);
    else if (it.kind == PI_TEXTLINE && it.id >= RSID_CAST) snprintf(line, sizeof line, "B:%d %s", it.id, it.text);
    else if (it.kind == PI_TEXTLINE) snprintf(line, sizeof line, "T:%s", it.text);
    else if (it.kind == PI_SLIDER) snprintf(line, sizeof line, "S:%d..%d", it.picture, it.size);
    else if (it.kind == PI_TOGGLE) snprintf(line, sizeof line, "X:%s", it.text);
    else continue;
    out.emplace_back(line);
  }
  return out;
}

// The texts of the cost and action-point icons behind an item, in order.
std::vector<std::string> iconsafter(const actionpage &page, int32_t item) {
  std::vector<std::string> out;
  // The icons of a button follow it directly, so the first item of another kind ends them and the
  // icons of the next button are not taken in. An entry reads picture:text.
  for (int32_t n = item + 1; n < page.nitems && page.items[n].kind == PI_ICON; n++)
    out.push_back(std::to_string(page.items[n].picture) + ":" + page.items[n].text);
  return out;
}

// Builds an expected tooltip whose terrain name is known just at run time; format must hold
// exactly one %s.
std::string fmt(const char *format, const char *s) {
  char text[PAGETEXT_SIZE];
  snprintf(text, sizeof text, format, s);
  return text;
}

// Finds a land terrain without trade points, on which there is no room for a guild. If the table
// has none, terrain 1 is returned.
int16_t notrade() {
  for (int16_t t = 1; t <= terrainlast; t++)
    if (terraintab[t].trade == 0 && !(terraintab[t].spec & TSPEC_WATER)) return t;
  return 1;
}

// A world with a caster on square 5,5 whose pages, messages and statistics go to the recorders
// above instead of a window. A test gives the caster rituals with know(), plays a script with
// run() and then looks at the recorded pages and the state of the world.
class RitualScreen : public fxworld {
 protected:
  // The recordings outlive a test because they are globals, so they are emptied here. The 100 gold
  // are the base of the price checks: a ritual for 10 gold leaves 90 once it is paid.
  void SetUp() override {
    fxworld::SetUp();
    picks.clear();
    pickat = 0;
    ritualpages.clear();
    otherpages.clear();
    fadings.clear();
    statsshown.clear();
    ritualpagehook = scriptedritualpage;
    runpagehook = recordedpage;
    fadingmsghook = recordfading;
    showstatshook = recordstats;
    season = 0;
    playertab[HUMAN].res[RES_GOLD] = 100;
  }
  // The hooks are globals as well and would go on feeding scripted pages to other tests if they
  // stayed set.
  void TearDown() override {
    ritualpagehook = nullptr;
    runpagehook = nullptr;
    fadingmsghook = nullptr;
    showstatshook = nullptr;
    season = 0;
    fxworld::TearDown();
  }
  // The commander's list of known rituals, ended by 0.
  void know(std::initializer_list<int16_t> rituals) {
    // The 0 ends the list for the screen; what an earlier call wrote behind it may stay, as it is
    // no longer read. The rituals and the 0 have to fit into the commander's array.
    int32_t k = 0;
    for (int16_t r : rituals) comtab[cnr].rituals[k++] = r;
    comtab[cnr].rituals[k] = 0;
  }
  // Runs the screen with the picks; the Rituals pages it showed.
  void run(std::initializer_list<screenpick> script) {
    // ritualpages is emptied so that it holds the pages of this run alone. otherpages, fadings,
    // statsshown and popups are not touched, so a test that runs several cases clears those it
    // checks.
    picks.assign(script);
    pickat = 0;
    ritualpages.clear();
    ritualscreen(cnr);
  }
};

// In the first case the order in which the rituals are known does not matter. Ritual 3 comes first
// because of FX_NEWRIT, then level 1 with 2, 6 and 9, then level 2 with 4. Left out are 7 (not
// known), 8 (level 3), 10 (for exactly level 1), 12 (another path) and 11 (behind the 0). The ids
// tell the verdict: 1002 is RSID_CAST + 2, while 3003 is RSID_LISTED + 3, since there is nothing
// left to learn from ritual 3.
TEST_F(RitualScreen, GroupsHeadingsAndListingRules) {
  makeritual(2, "Second", FXPATH, 1);
  makeritual(3, "Mastery", FXPATH, 2, {}, {{FX_NEWRIT, 3}});
  makeritual(4, "Fourth", FXPATH, 2);
  makeritual(6, "Sixth", FXPATH, 1);
  makeritual(7, "Unknown", FXPATH, 1);
  makeritual(8, "Too High", FXPATH, 3);
  makeritual(9, "Exact Two", FXPATH, 1, {}, {{FX_LEVELREQ, 2}});
  makeritual(10, "Exact One", FXPATH, 1, {}, {{FX_LEVELREQ, 1}});
  makeritual(11, "Behind The End", FXPATH, 1);
  makeritual(12, "Other Path", FXPATH + 1, 1);
  const struct {
    const char *what;
    std::vector<int16_t> known;
    std::vector<std::string> listed;
  } cases[] = {
      {"mastery first, then each level in number order",
       {6, 4, 3, 2, 8, 9, 10, 12, 0, 11},
       {"H:Rituals", "B:3003 Mastery", "H:Level 1", "B:1002 Second", "B:1006 Sixth", "B:1009 Exact Two", "H:Level 2",
        "B:1004 Fourth"}},
      {"no ritual of mastery, no group for it", {4, 2}, {"H:Rituals", "H:Level 1", "B:1002 Second", "H:Level 2", "B:1004 Fourth"}},
      {"nothing listed", {8, 10}, {"H:Rituals"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The list is written out here because know() takes an initializer_list, which a vector does
    // not turn into.
    int32_t k = 0;
    for (int16_t r : c.known) comtab[cnr].rituals[k++] = r;
    comtab[cnr].rituals[k] = 0;
    run({});
    ASSERT_EQ(ritualpages.size(), 1u);
    std::vector<std::string> got;
    for (const std::string &s : outline(ritualpages[0]))
      if (s[0] == 'H' || s[0] == 'B') got.push_back(s);
    EXPECT_EQ(got, c.listed);
  }
}

// FX_LEVELREQ asks for an exact level and looks at all paths of the caster: level 3 in another
// path hides a ritual for exactly level 2. FX_LEVELUP to a level above the caster's own needs
// FX_MASTERY or FX_MASTERYTAG, while raising to 2 at level 2 needs neither.
TEST_F(RitualScreen, ListingRulesOfLevels) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t ritlevel, pathlevel;
    std::function<void(int32_t)> caster;  // given the caster's unit
    int32_t shown;
  } cases[] = {
      {"plain", {}, 1, 2, [](int32_t) {}, 1},
      {"level above the caster's", {}, 3, 2, [](int32_t) {}, 0},
      {"exact level 2 at level 2", {{FX_LEVELREQ, 2}}, 1, 2, [](int32_t) {}, 1},
      {"exact level 2 hides from level 3", {{FX_LEVELREQ, 2}}, 1, 3, [](int32_t) {}, 0},
      {"exact level 2, another path at 3", {{FX_LEVELREQ, 2}}, 1, 2,
       [](int32_t u) { setextraability(u, FXPATH + 5, 3); }, 0},
      {"raising to 3 from 2 without mastery", {{FX_LEVELUP, 3}}, 1, 2, [](int32_t) {}, 0},
      {"raising to 3 from 2 with mastery", {{FX_LEVELUP, 3}}, 1, 2,
       [](int32_t u) { setextraability(u, FX_MASTERY, 1); }, 1},
      {"raising to 3 from 2 as a mastery tag", {{FX_LEVELUP, 3}}, 1, 2,
       [](int32_t u) { setextraability(u, FX_MASTERYTAG, 4); }, 1},
      {"raising to 2 at 2", {{FX_LEVELUP, 2}}, 1, 2, [](int32_t) {}, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // This changes the monster type and not just one unit, so the level stays until the next case
    // sets its own. Extra abilities are given to the unit after resetunits(), so that they apply
    // to the unit the case works with.
    setmonability(SCRYER, FXPATH, c.pathlevel);
    resetunits();
    c.caster(su);
    makeritual(FXRIT, "Test Ritual", FXPATH, c.ritlevel, {}, {});
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    know({FXRIT});
    EXPECT_EQ(ritualshown(cnr, FXRIT), c.shown);
  }
  // A ritual behind the end of the list, or in a list that starts with its end, is not known.
  know({0, FXRIT});
  EXPECT_EQ(ritualshown(cnr, FXRIT), 0);
}

// The largest FX_VARCOST of the known rituals sets the range around 100: 50 gives 100 - 50 = 50 to
// 100 + 50 = 150. With 120 the lower end would be -20 and is raised to 0, and the upper end is
// 220. The number of steps equals the upper end. Without a variable ritual all three are 0 and the
// slider is missing, though the power still starts at 100.
TEST_F(RitualScreen, SacrificeLevelSlider) {
  makeritual(2, "Fixed", FXPATH, 1);
  makeritual(3, "Half", FXPATH, 1, {}, {{FX_VARCOST, 50}});
  makeritual(4, "Third", FXPATH, 1, {}, {{FX_VARCOST, 30}});
  makeritual(6, "Wide", FXPATH, 1, {}, {{FX_VARCOST, 120}});
  makeritual(7, "Hidden Wide", FXPATH, 3, {}, {{FX_VARCOST, 200}});
  const struct {
    const char *what;
    std::vector<int16_t> known;
    int32_t lo, hi, steps;
  } cases[] = {
      {"no variable ritual", {2}, 0, 0, 0},
      {"varcost 50", {2, 3}, 50, 150, 150},
      {"the largest of 30 and 50", {4, 3}, 50, 150, 150},
      {"varcost 120 starts at 0", {6, 2}, 0, 220, 220},
      {"a known ritual that is not listed counts", {7}, 0, 300, 300},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int32_t k = 0;
    for (int16_t r : c.known) comtab[cnr].rituals[k++] = r;
    comtab[cnr].rituals[k] = 0;
    run({});
    ASSERT_EQ(ritualpages.size(), 1u);
    EXPECT_EQ(ritscreen.power, 100);
    EXPECT_EQ(ritscreen.powerlo, c.lo);
    EXPECT_EQ(ritscreen.powerhi, c.hi);
    EXPECT_EQ(ritscreen.powersteps, c.steps);
    const std::vector<std::string> page = outline(ritualpages[0]);
    std::vector<std::string> slider;
    // The line before the slider is taken along to check that its heading stands directly above
    // it.
    for (size_t n = 0; n < page.size(); n++)
      if (page[n][0] == 'S') slider = {page[n - 1], page[n]};
    if (c.steps == 0) {
      EXPECT_TRUE(slider.empty());
    } else {
      EXPECT_EQ(slider, (std::vector<std::string>{"H:Sacrifice Level", "S:" + std::to_string(c.lo) + ".." +
                                                                           std::to_string(c.hi)}));
    }
  }
}

// The power counts just for rituals with FX_VARCOST and is first brought into their range: at 50,
// a power of 180 becomes 150 and 20 becomes 50. Halving rounds down in each slot, so 31 becomes 15
// and 9 becomes 4. The fixed price of the caster replaces the first cost alone, which leaves the
// 40 iron as they are, and it applies just when the ritual raises the caster above the present
// level.
TEST_F(RitualScreen, CostsShownScaleByPercentThenPower) {
  const struct {
    const char *what;
    std::vector<ritcost> costs;
    std::vector<ritualeffect> fx;
    int32_t power;
    int32_t price;  // the caster's fixed price of a level-raising ritual, 0 none
    std::vector<int32_t> shown;
  } cases[] = {
      {"fixed price ignores the power", {{RES_GOLD, 100}}, {}, 150, 0, {100, 0, 0, 0}},
      {"variable price follows it", {{RES_GOLD, 100}}, {{FX_VARCOST, 50}}, 150, 0, {150, 0, 0, 0}},
      {"power clamped above", {{RES_GOLD, 100}}, {{FX_VARCOST, 50}}, 180, 0, {150, 0, 0, 0}},
      {"power clamped below", {{RES_GOLD, 100}}, {{FX_VARCOST, 50}}, 20, 0, {50, 0, 0, 0}},
      {"half price for the level, every slot", {{RES_GOLD, 100}, {RES_IRON, 31}, {RES_CORPSES, 9}},
       {{FX_REBATELVL, 1}}, 100, 0, {50, 15, 4, 0}},
      {"a cost kind below 0 ends the list", {{RES_GOLD, 10}, {-1, 50}, {RES_IRON, 40}}, {}, 100, 0, {10, 0, 0, 0}},
      {"a fixed first price below the level raised to", {{RES_GOLD, 100}, {RES_IRON, 40}}, {{FX_LEVELUP, 3}}, 100,
       250, {250, 40, 0, 0}},
      {"no fixed price of the caster", {{RES_GOLD, 100}}, {{FX_LEVELUP, 3}}, 100, 0, {100, 0, 0, 0}},
      {"no fixed price at the level raised to", {{RES_GOLD, 100}}, {{FX_LEVELUP, 2}}, 100, 250, {100, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    if (c.price) setextraability(su, FX_LEVELUPPRICE, c.price);
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    for (size_t k = 0; k < c.costs.size(); k++) {
      rittab[FXRIT].cost[k][0] = c.costs[k].kind;
      rittab[FXRIT].cost[k][1] = c.costs[k].amount;
    }
    // A list shorter than RITUALCOSTS needs a negative kind to end it. A full one has no slot left
    // for that, and writing one would go past the array.
    if (c.costs.size() < RITUALCOSTS) rittab[FXRIT].cost[c.costs.size()][0] = -1;
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    int32_t amounts[RITUALCOSTS];
    shownritualcosts(cnr, FXRIT, c.power, amounts);
    EXPECT_EQ(std::vector<int32_t>(amounts, amounts + RITUALCOSTS), c.shown);
  }
}

// The screen rounds down after the rebate and again after the power, the payment applies the power
// first. The results can differ by one, so sharing one calculation between them would change
// either the price shown or the gold taken.
TEST_F(RitualScreen, ShownCostKeepsItsOwnTruncationWhilePaymentKeepsTheOther) {
  // Half price at power 150: the screen shows 7 * 50 / 100 * 150 / 100 = 4,
  // the payment takes 50 * (150 * 7 / 100) / 100 = 5.
  makeritual(FXRIT, "Test Ritual", FXPATH, 1, {{RES_GOLD, 7}}, {{FX_REBATELVL, 1}, {FX_VARCOST, 50}});
  know({FXRIT});
  int32_t amounts[RITUALCOSTS];
  shownritualcosts(cnr, FXRIT, 150, amounts);
  EXPECT_EQ(amounts[0], 4);
  // The hook records a page before it moves the slider, so the first page shows the price at power
  // 100, 7 * 50 / 100 = 3. The page built after the cast keeps the chosen power 150 and shows 4,
  // while 5 gold are gone and 95 are left.
  run({{RSID_CAST + FXRIT, 150}});
  ASSERT_EQ(ritualpages.size(), 2u);
  const actionpage &first = ritualpages[0];
  EXPECT_EQ(iconsafter(first, findpageitemin(first, RSID_CAST + FXRIT)),
            std::vector<std::string>{std::to_string(PIC_COSTKIND + RES_GOLD) + ":3"});
  const actionpage &second = ritualpages[1];
  EXPECT_EQ(iconsafter(second, findpageitemin(second, RSID_CAST + FXRIT)),
            std::vector<std::string>{std::to_string(PIC_COSTKIND + RES_GOLD) + ":4"});
  EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 95);
}

// FX_APCOST is added to the usual one action point: -1 makes 0 and 1 makes 2. The usual cost gets
// no icon and no line. For the mirrors, -1 stands for any empty mirror and another number for the
// monster with that FX_MIRROR value. If a ritual has both mirror effects, the button names the one
// for the square.
TEST_F(RitualScreen, ActionPointsAndMirrorOnTheButton) {
  plaintemplate(KINMON, "Test Looking Glass");
  // The name of mirror 9 is looked up among the monsters, so no monster before KINMON may have
  // that number already, or the tooltip would carry another name.
  for (int32_t m = 0; m < KINMON; m++) ASSERT_NE(monability(m, FX_MIRROR), 9) << m;
  setmonability(KINMON, FX_MIRROR, 9);
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    std::vector<std::string> icons;
    std::string tipend;  // the last line of the tooltip
  } cases[] = {
      {"one point", {}, {}, "Not possible to cast this ritual now (right click for ritual info)"},
      {"no point", {{FX_APCOST, -1}}, {std::to_string(PIC_ACTIONPOINTS) + ":0"}, "Costs 0 Action Points"},
      {"two points", {{FX_APCOST, 1}}, {std::to_string(PIC_ACTIONPOINTS) + ":2"}, "Costs 2 Action Points"},
      {"any mirror commanded", {{FX_FOLLOWERMIRROR, -1}}, {},
       "Requires any type of empty mirror under the command of the mage"},
      {"a named mirror commanded", {{FX_FOLLOWERMIRROR, 9}}, {},
       "Requires a Test Looking Glass under the command of the mage"},
      {"any mirror on the square", {{FX_MIRRORTARG, -1}}, {}, "Requires any type of empty mirror"},
      {"a named mirror on the square", {{FX_MIRRORTARG, 9}}, {}, "Requires a Test Looking Glass"},
      {"both: the one on the square", {{FX_FOLLOWERMIRROR, -1}, {FX_MIRRORTARG, 9}}, {},
       "Requires a Test Looking Glass"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    // A season that never comes, so that every button has the same verdict line first.
    rittab[FXRIT].fx[0] = {FX_SEASONREQ, 2};
    // Slot 0 holds the season, so the effects of the case start at slot 1.
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k + 1] = c.fx[k];
    know({FXRIT});
    run({});
    ASSERT_EQ(ritualpages.size(), 1u);
    const actionpage &page = ritualpages[0];
    const int32_t n = findpageitemin(page, RSID_LISTED + FXRIT);
    ASSERT_GE(n, 0);
    EXPECT_EQ(iconsafter(page, n), c.icons);
    const std::string tip = page.items[n].tip;
    // If the tooltip has a single line, rfind() finds nothing and returns npos; adding 1 wraps to
    // 0 and the whole text is compared.
    EXPECT_EQ(tip.substr(tip.rfind('\n') + 1), c.tipend) << tip;
  }
}

// Several reasons can hold at once and the first in the fixed order is shown: the wrong plane
// comes before the missing guild, and the missing guild before the wrong season. terr holds a
// terrain, a class of terrains or TREQ_NEGATE plus a terrain, which allows all but that one.
// FX_VELTMARKTERR binds on the main world alone, so the same ritual can be cast once the caster
// stands at x = 65.
TEST_F(RitualScreen, VerdictsAndTooltipsInTheirOrder) {
  const std::string pyramids = terraintab[TERR_PYRAMIDS].name;
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t terr;
    std::vector<const char *> strings;
    std::function<void()> prepare;
    std::string tip;
    int32_t castable;
  } cases[] = {
      {"wrong plane, before no guild", {{FX_PLANEREQ, 2}, {FX_GUILDHERE, 1}}, -1, {}, [] {},
       "Cannot be cast on this plane (right click for ritual info)", 0},
      {"nothing to learn", {{FX_NEWRIT, 3}}, -1, {}, [] {},
       "No more rituals to learn on this mastery level (right click for ritual info)", 0},
      {"immortal caster", {{FX_NOTIMMORTAL, 1}}, -1, {}, [] { montab[SCRYER].spec = SPEC_IMMORTAL; },
       "This ritual cannot be cast by immortal beings (right click for ritual info)", 0},
      {"cast the most times", {{FX_MAXCAST, 1}}, -1, {}, [] { playertab[HUMAN].ritcast[FXRIT] = 1; },
       "This ritual has been cast the maximum number of times possible (right click for ritual info)", 0},
      {"no mirror", {{FX_MIRRORTARG, 3}}, -1, {}, [] {}, "Suitable mirror missing (right click for ritual info)", 0},
      {"no guild, before the wrong season", {{FX_SEASONREQ, 2}, {FX_GUILDHERE, 1}}, -1, {}, [] {},
       "No guild here (right click for ritual info)", 0},
      {"guilds full", {{FX_GUILDROOM, 1}}, -1, {}, [] { paint(5, 5, 1, 1, notrade()); },
       "Only possible where there are more trade points than established guilds (right click for ritual info)", 0},
      {"wrong season", {{FX_SEASONREQ, 2}}, -1, {}, [] {},
       "Not possible to cast this ritual now (right click for ritual info)", 0},
      {"wrong terrain", {}, TERR_PYRAMIDS, {}, [] {},
       fmt("Only possible in a %s (right click for ritual info)", pyramids.c_str()), 0},
      {"main world's terrain on the main world", {{FX_VELTMARKTERR, TERR_PYRAMIDS}}, -1, {}, [] {},
       fmt("Only possible in a %s (right click for ritual info)", pyramids.c_str()), 0},
      {"main world's terrain elsewhere", {{FX_VELTMARKTERR, TERR_PYRAMIDS}}, -1, {},
       [this] { unittab[su].x = 65; },
       "Can be cast here (right click for ritual info)", 1},
      {"wrong class of terrain", {}, TREQ_CITADELS, {}, [] {},
       fmt("Only possible in %s (right click for ritual info)", treqname(TREQ_CITADELS)), 0},
      {"anywhere but a terrain", {}, TREQ_NEGATE + TERR_PYRAMIDS, {}, [] {},
       "Can be cast here (right click for ritual info)", 1},
      {"anywhere but that terrain", {}, TREQ_NEGATE + TERR_PLAIN, {}, [] {},
       fmt("Only possible in %s (right click for ritual info)", treqname(TREQ_NEGATE + TERR_PLAIN)), 0},
      {"nobody to promote", {{FX_PROMOTION, 1}}, -1, {"Test Mon 11", "Test Mon 13"}, [] {},
       "The ritual requires a certain type of unit to be present (right click for ritual info)", 0},
      {"not here", {{FX_OWNSQUAREREQ, 1}}, -1, {}, [] {},
       "Not possible to cast this ritual here (right click for ritual info)", 0},
      {"units to promote", {{FX_PROMOTION, 1}}, -1, {"Test Mon 11", "Test Mon 13"},
       [] {
         // Both units stand on the caster's square and give the count of 2 in the tooltip. Without
         // them the same ritual has nobody to promote.
         putunit(5, 5, HUMAN, TROOP);
         putunit(5, 5, HUMAN, TROOP);
       },
       "Can be cast here (2 targets available for upgrading)", 1},
      {"castable", {}, -1, {}, [] {}, "Can be cast here (right click for ritual info)", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    // The cases change the monster type, the terrain and the number of casts, so these go back to
    // their start values first. prepare() runs after the ritual is set up, which lets a case
    // override any of them.
    montab[SCRYER].spec = 0;
    paint(5, 5, 1, 1, TERR_PLAIN);
    playertab[HUMAN].ritcast[FXRIT] = 0;
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    rittab[FXRIT].terr = c.terr;
    for (const char *s : c.strings) addritualstr(FXRIT, s);
    c.prepare();
    know({FXRIT});
    char tip[PAGETEXT_SIZE];
    EXPECT_EQ(ritualverdict(cnr, FXRIT, tip, sizeof tip), c.castable);
    EXPECT_EQ(std::string(tip), c.tip);
    run({});
    ASSERT_EQ(ritualpages.size(), 1u);
    const actionpage &page = ritualpages[0];
    // The range of the id tells the screen whether a click casts: a ritual that cannot be cast is
    // found under RSID_LISTED, and the last check expects its button to be dimmed, with an alpha
    // below 1.
    const int32_t n = findpageitemin(page, (c.castable ? RSID_CAST : RSID_LISTED) + FXRIT);
    ASSERT_GE(n, 0);
    // The verdict is the first line; a mirror the ritual needs may follow it.
    const std::string shown = page.items[n].tip;
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.tip);
    EXPECT_EQ(page.items[n].alpha < 1.0f, !c.castable);
  }
}

// Payment normally follows the effects, so a cancelled cast costs nothing. FX_REBATELVL and a
// nonzero FX_KILLTARG move it to the front, and then the 10 gold stay lost when the chooser is
// cancelled. The rebate for level 5 does not lower the price here, yet its presence alone changes
// the order.
TEST_F(RitualScreen, PaymentOrderAndFailedCasts) {
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t gold;    // after the cast
    int32_t result;  // 1 done, else the popup "Ritual failed"
  } cases[] = {
      {"paid after the effects, cast cancelled", {{FX_CHOOSELOC, 0}}, 100, 0},
      {"paid after the effects, cast done", {}, 90, 1},
      {"a level rebate pays first, cast cancelled", {{FX_REBATELVL, 5}, {FX_CHOOSELOC, 0}}, 90, 0},
      {"a level rebate pays first and once, cast done", {{FX_REBATELVL, 5}}, 90, 1},
      {"a killing ritual pays first", {{FX_CHOOSELOC, 0}, {FX_KILLTARG, 1}}, 90, 0},
      {"a killing value of 0 pays after", {{FX_CHOOSELOC, 0}, {FX_KILLTARG, 0}}, 100, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    playertab[HUMAN].res[RES_GOLD] = 100;
    playertab[HUMAN].ritcast[FXRIT] = 0;
    popups.clear();
    scriptpicks({});  // every square chooser is cancelled
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {{RES_GOLD, 10}}, {});
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    know({FXRIT});
    run({{RSID_CAST + FXRIT}});
    // One page for the pick and one built after the cast, on which the script ends.
    EXPECT_EQ(ritualpages.size(), 2u);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], c.gold);
    // The action point goes together with the gold, so it is used exactly when the price was paid.
    // The number of casts is different: it goes up just when the cast succeeds.
    EXPECT_EQ(unittab[su].apused, c.gold < 100 ? 1 : 0);
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], c.result == 1 ? 1 : 0);
    EXPECT_EQ(popups, c.result == 1 ? std::vector<std::string>{} : std::vector<std::string>{"1000 Ritual failed"});
  }
}

// A search for corpses that fails uses up the action point, while too little gold, no action
// points and a pending battle leave the points as they were. A refusal takes no gold and does not
// count as a cast. A -1 in squnits marks the square as one where a battle is pending.
TEST_F(RitualScreen, RefusalsBeforeTheCast) {
  const struct {
    const char *what;
    std::vector<ritcost> costs;
    std::function<void(int32_t)> prepare;
    std::vector<std::string> fading, popup;
    int32_t apused;
  } cases[] = {
      {"no corpses", {{RES_CORPSES, 5}}, [](int32_t) {}, {"40 Failed to find enough corpses"}, {}, 1},
      {"no humanoid corpses", {{RES_HUMANOIDCORPSES, 5}}, [](int32_t) {},
       {"40 Failed to find enough humanoid corpses"}, {}, 1},
      {"too little gold", {{RES_GOLD, 500}}, [](int32_t) {}, {}, {"1000 Not enough Gold"}, 0},
      {"no action points", {}, [](int32_t u) { unittab[u].apused = 3; }, {"-1 No action points left"}, {}, 3},
      {"a battle pending", {}, [](int32_t) { squnits[5][5] = -1; }, {"-1 Not possible at the moment"}, {}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    popups.clear();
    fadings.clear();
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    for (size_t k = 0; k < c.costs.size(); k++) {
      rittab[FXRIT].cost[k][0] = c.costs[k].kind;
      rittab[FXRIT].cost[k][1] = c.costs[k].amount;
    }
    know({FXRIT});
    c.prepare(su);
    // The cast is called directly, without a page, so the state a page would have built is set
    // here for this commander at power 100. The call returns 1 for each of these refusals.
    EXPECT_EQ(ritualscreencast(ritscreen = ritualscreenstate{cnr, 100, 0, 0, 0, 0}, FXRIT), 1);
    EXPECT_EQ(fadings, c.fading);
    EXPECT_EQ(popups, c.popup);
    EXPECT_EQ(unittab[su].apused, c.apused);
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], 0);
    EXPECT_EQ(playertab[HUMAN].res[RES_GOLD], 100);
  }
}

// The caster stands on 5,5 and the range is 5. Square 7,6 lies within it and 30,20 far outside. A
// target out of range has its own message, while a cancelled chooser gives the general one.
TEST_F(RitualScreen, OutOfRangeAndOtherFailures) {
  const struct {
    const char *what;
    scriptedpick pick;
    std::vector<std::string> popup;
  } cases[] = {
      {"out of range", {PICK_SQUARE, 30, 20}, {"1000 Out of range"}},
      {"cancelled in the chooser", {CHOOSEID_CANCEL, 0, 0}, {"1000 Ritual failed"}},
      {"in range", {PICK_SQUARE, 7, 6}, {}},
  };
  makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {{FX_RITMAXRANGE, 5}, {FX_CHOOSELOC, 0}});
  know({FXRIT});
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A cast that succeeds uses an action point, so each case starts with none used.
    unittab[su].apused = 0;
    popups.clear();
    scriptpicks({c.pick});
    run({{RSID_CAST + FXRIT}});
    EXPECT_EQ(popups, c.popup);
    EXPECT_EQ(ritualpages.size(), 2u);  // the page is rebuilt after each
  }
}

// An order consists of the ritual in repeat and the power in repeatarg. Clearing it sets repeat to
// 0 and leaves repeatarg alone, which is why the second and third cases still expect the 130 of
// the first although they cast at 120. The cases build on each other and cannot be reordered; the
// last one also adds an effect to the ritual that is not taken back.
TEST_F(RitualScreen, RepeatOrderIsSetAndClearedByTheNextCast) {
  makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {{FX_VARCOST, 50}});
  know({FXRIT});
  comtab[cnr].destx = 9;
  comtab[cnr].desty = 9;
  const struct {
    const char *what;
    screenpick pick;
    std::function<void()> prepare;
    int16_t repeat;
    int32_t repeatarg;
  } cases[] = {
      {"box set", {RSID_CAST + FXRIT, 130, 1}, [] {}, FXRIT, 130},
      {"box clear: the order ends", {RSID_CAST + FXRIT, 120, 0}, [] {}, 0, 130},
      {"a refused cast ends it too", {RSID_CAST + FXRIT, 120, 0},
       [this] {
         comtab[cnr].repeat = FXRIT;
         unittab[su].apused = 3;
       },
       0, 130},
      {"a failed cast still sets it", {RSID_CAST + FXRIT, 70, 1},
       [] { rittab[FXRIT].fx[1] = {FX_CHOOSELOC, 0}; }, FXRIT, 70},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unittab[su].apused = 0;
    // No square is scripted, so the chooser that the last case adds is cancelled and its cast
    // fails.
    scriptpicks({});
    c.prepare();
    run({c.pick});
    EXPECT_EQ(comtab[cnr].repeat, c.repeat);
    EXPECT_EQ(comtab[cnr].repeatarg, c.repeatarg);
    // The planned way stays as it is, whether the order is set or cleared, as long as the cast
    // does not close the screen.
    EXPECT_EQ(comtab[cnr].destx, 9);
  }
}

// With FX_CLOSEWIN the screen ends after the cast, so the second pick is never used and a single
// page is recorded. A repeat order then also resets the planned destination to -1 in both
// coordinates.
TEST_F(RitualScreen, ACastThatClosesTheScreen) {
  makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {{FX_CLOSEWIN, 1}});
  know({FXRIT});
  const struct {
    const char *what;
    int32_t repeat;
    int32_t dest;  // the planned destination's x afterwards
  } cases[] = {
      {"without a repeat order the way stays planned", 0, 9},
      {"with one it is forgotten", 1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unittab[su].apused = 0;
    // The case with a repeat order sets the destination to -1, so it is planned anew for each
    // case.
    comtab[cnr].destx = comtab[cnr].desty = 9;
    run({{RSID_CAST + FXRIT, KEEP, c.repeat}, {RSID_CAST + FXRIT}});
    EXPECT_EQ(ritualpages.size(), 1u);
    EXPECT_EQ(comtab[cnr].destx, c.dest);
    EXPECT_EQ(comtab[cnr].desty, c.dest);
  }
}

// A negative id is a right click on the item with that number. On a ritual it opens the
// information page, whether the ritual can be cast or not; on the portrait both buttons show the
// statistics of the caster. A left click on a ritual that cannot be cast does nothing, and the
// Rituals page comes back after each of them.
TEST_F(RitualScreen, OtherItemsOfThePage) {
  makeritual(FXRIT, "Test Ritual", FXPATH, 1);
  know({FXRIT});
  const struct {
    const char *what;
    int32_t id;
    size_t infopages;
    int32_t stats;
  } cases[] = {
      {"portrait", PAGEID_PORTRAIT, 0, 1},
      {"portrait, right click", -PAGEID_PORTRAIT, 0, 1},
      {"right click on a castable ritual", -(RSID_CAST + FXRIT), 1, 0},
      {"right click on a listed ritual", -(RSID_LISTED + FXRIT), 1, 0},
      {"a ritual that cannot be cast now", RSID_LISTED + FXRIT, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // run() does not empty these two, so without this a case would also count the pages and
    // statistics of the cases before it.
    otherpages.clear();
    statsshown.clear();
    run({{c.id}});
    EXPECT_EQ(ritualpages.size(), 2u);
    EXPECT_EQ(otherpages.size(), c.infopages);
    if (c.infopages) {
      EXPECT_STREQ(otherpages[0].title, "Test Ritual");
    }
    EXPECT_EQ(statsshown, c.stats ? std::vector<int32_t>{su} : std::vector<int32_t>{});
    EXPECT_EQ(playertab[HUMAN].ritcast[FXRIT], 0);
  }
}

TEST_F(RitualScreen, TitleTreasuryBoxAndLeaving) {
  makeritual(FXRIT, "Test Ritual", FXPATH, 1);
  know({FXRIT});
  // Starts at 0 so that the 1 checked below must come from the screen.
  batshow = 0;
  run({});
  EXPECT_EQ(batshow, 1);
  ASSERT_EQ(ritualpages.size(), 1u);
  const actionpage &page = ritualpages[0];
  const std::string title = std::string(comtab[cnr].name) + " the " + unitname(su);
  EXPECT_STREQ(page.items[0].text, title.c_str());
  EXPECT_EQ(page.items[findpageitemin(page, PAGEID_PORTRAIT)].kind, PI_MONSPRITE);
  int32_t treasury = -1, box = -1;
  for (int32_t n = 0; n < page.nitems; n++) {
    if (page.items[n].kind == PI_TREASURY) treasury = n;
    if (page.items[n].kind == PI_TOGGLE) box = n;
  }
  ASSERT_GE(treasury, 0);
  EXPECT_EQ(page.items[treasury].picture, HUMAN);
  ASSERT_GE(box, 0);
  EXPECT_STREQ(page.items[box].text, "Repeat ritual");
  EXPECT_STREQ(page.items[box].tip,
               "Set this to have the performed ritual repeated automatically at the end of every turn if the price "
               "allows it.");
  EXPECT_EQ(page.items[page.nitems - 1].id, PAGEID_EXIT);
  EXPECT_STREQ(page.items[page.nitems - 1].text, "Exit");

  // Nothing is shown without a window, for a bad commander, or for one off the map.
  const struct {
    const char *what;
    std::function<void()> prepare;
  } leaving[] = {
      {"no window", [] { ritualpagehook = nullptr; }},
      {"bad commander", [this] { cnr = -1; }},
      {"free slot", [this] { setcomunit(cnr, -1); }},
      {"off the map", [this] { unittab[su].x = -1; }},
  };
  for (const auto &c : leaving) {
    SCOPED_TRACE(c.what);
    resetunits();
    // The first case takes the hook away, so it is set again before each one; otherwise the later
    // cases would pass for want of a window and not for their own reason.
    ritualpagehook = scriptedritualpage;
    c.prepare();
    picks.clear();
    ritualpages.clear();
    ritualscreen(cnr);
    EXPECT_TRUE(ritualpages.empty());
  }
}

// The line about the dead appears if the caster or another unit of the same player on the same
// square has FX_SENSEDEAD. Units of other players and units on other squares do not count.
// prepare() returns the unit expected to sense, since the text is made for that unit.
TEST_F(RitualScreen, PresenceOfTheDead) {
  makeritual(FXRIT, "Test Ritual", FXPATH, 1);
  const struct {
    const char *what;
    std::function<int32_t(int32_t)> prepare;  // given the caster's unit; the unit that senses, -1 none
  } cases[] = {
      {"nobody senses", [](int32_t) { return -1; }},
      {"the caster senses",
       [](int32_t u) {
         setextraability(u, FX_SENSEDEAD, 1);
         putunit(5, 5, HUMAN, TROOP);
         return u;
       }},
      {"a unit of the player beside it",
       [](int32_t) {
         putunit(5, 5, HUMAN, TROOP);
         // The unit that senses comes second, behind one that does not, so the search may not stop
         // at the first companion.
         const int32_t s = putunit(5, 5, HUMAN, TROOP);
         setextraability(s, FX_SENSEDEAD, 2);
         return s;
       }},
      {"a unit of another player",
       [](int32_t) {
         setextraability(putunit(5, 5, 3, TROOP), FX_SENSEDEAD, 1);
         return -1;
       }},
      {"a unit of the player elsewhere",
       [](int32_t) {
         setextraability(putunit(6, 5, HUMAN, TROOP), FX_SENSEDEAD, 1);
         return -1;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    resetunits();
    know({FXRIT});
    // The corpses are laid in all cases, so a missing line means that nobody senses them and not
    // that the square is empty.
    squares[5][5].corpses[1] = 30;
    const int32_t senser = c.prepare(su);
    run({});
    ASSERT_EQ(ritualpages.size(), 1u);
    std::vector<std::string> lines;
    for (const std::string &s : outline(ritualpages[0]))
      if (s[0] == 'T') lines.push_back(s);
    if (senser < 0) {
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{std::string("T:") + deadpresence(senser, 5, 5)});
    }
  }
}

// This page describes the ritual without regard to a caster or a place. FX_VELTMARKTERR therefore
// replaces terr in the text at all times, though the verdict applies it on the main world alone.
// Both mirror effects get a line here, while the button shows just one. The names are fixed, with
// 3 silver and 4 golden; numbers such as 5 and 9 get no line.
TEST_F(RitualScreen, InformationPage) {
  const std::string pyramids = terraintab[TERR_PYRAMIDS].name;
  const std::string citadels = treqname(TREQ_CITADELS);
  const struct {
    const char *what;
    std::vector<ritualeffect> fx;
    int32_t terr;
    std::vector<std::string> lines;  // after the description
  } cases[] = {
      {"anywhere", {}, -1, {"Can be cast anywhere"}},
      {"a terrain", {}, TERR_PYRAMIDS, {"Can only be cast in a " + pyramids}},
      {"a class of terrains", {}, TREQ_CITADELS, {"Can only be cast in " + citadels}},
      {"anywhere but a terrain", {}, TREQ_NEGATE + TERR_PYRAMIDS,
       {std::string("Can only be cast in ") + treqname(TREQ_NEGATE + TERR_PYRAMIDS)}},
      {"the main world's terrain names the place everywhere", {{FX_VELTMARKTERR, TERR_PYRAMIDS}}, TREQ_CITADELS,
       {"Can only be cast in a " + pyramids}},
      {"rebates", {{FX_REBATETERR20, TREQ_CITADELS}, {FX_REBATETERR50, TERR_PYRAMIDS}}, -1,
       {"Can be cast anywhere", "Costs 20% less if cast in " + citadels, "Costs 50% less if cast in " + pyramids}},
      {"mirrors", {{FX_FOLLOWERMIRROR, -1}, {FX_MIRRORTARG, 4}}, -1,
       {"Can be cast anywhere", "Requires any type of empty mirror under the command of the mage",
        "Requires a golden mirror"}},
      {"more mirrors", {{FX_FOLLOWERMIRROR, 3}, {FX_MIRRORTARG, -1}}, -1,
       {"Can be cast anywhere", "Requires a silver mirror under the command of the mage",
        "Requires any type of empty mirror"}},
      {"mirror numbers without a name", {{FX_FOLLOWERMIRROR, 5}, {FX_MIRRORTARG, 9}}, -1, {"Can be cast anywhere"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    makeritual(FXRIT, "Test Ritual", FXPATH, 1, {}, {});
    for (size_t k = 0; k < c.fx.size(); k++) rittab[FXRIT].fx[k] = c.fx[k];
    rittab[FXRIT].terr = c.terr;
    otherpages.clear();
    ritualinfopage(FXRIT);
    ASSERT_EQ(otherpages.size(), 1u);
    const actionpage &page = otherpages[0];
    EXPECT_STREQ(page.title, "Test Ritual");
    std::vector<std::string> lines;
    for (int32_t n = 0; n < page.nitems; n++)
      if (page.items[n].kind == PI_TEXTLINE) lines.emplace_back(page.items[n].text);
    // The description is always the first line, and the comparison below starts one behind it, so
    // an empty list has to end the test here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], descrtab[findritdescr(FXRIT)]);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines);
    EXPECT_EQ(page.items[page.nitems - 1].id, PAGEID_EXIT);
  }
}

}  // namespace
