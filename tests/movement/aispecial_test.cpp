// What computer commanders do where they stand: sites, gateway, library,
// forests, slaves, villages, priest ceremonies, loners and army splits.
#include "movement/aispecial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aiworld.h"
#include "classes/players.h"
#include "magic/priests.h"
#include "magic/sites.h"
#include "magic/squareactions.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "turn/stars.h"
#include "units/ability.h"
#include "units/actionpoints.h"
#include "units/followers.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/strength.h"
#include "units/unitstore.h"
#include "world/income.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"

namespace {

constexpr int32_t X = 5, Y = 5;
// Terrains by number (the plane terrains' header cannot sit beside the star
// readings' one).
constexpr int16_t HAMLET = 7, CITY = 9, MAGICLIBRARY = 13, TEMPLE = 92, GATEWAY = 201;
// The id is looked up by name at compile time, so fxid must stay usable in a constant expression.
constexpr int32_t FX_BURN = fxid("burnforest");
constexpr int32_t FX_NOFOLLOWER = fxid("ainofollower");
constexpr int32_t PATH = 502;  // a magic path that makes its knower no resource user
// Abilities that make a player a user of a resource without a magic path.
constexpr int32_t HERBS = 804, FUNGUS = 805, SACRIFICES = 806, HANDS = 807, WEED = 808;

// Puts every test, and through again() every row of a table, into a world without taint, resources
// or blessings, because these are globals that could steer the decisions under test. batshow is
// also global and gets back the value it had before the test.
class Aispecial : public aiworld {
 protected:
  // The base builds its world first, then batshow is remembered. TearDown runs in the reverse
  // order, so the base takes its world down last.
  void SetUp() override {
    aiworld::SetUp();
    keptbatshow = batshow;
    clean();
  }
  void TearDown() override {
    // The ceremony rows set taintleft by hand; zeroing it here keeps a test that stops early from
    // leaving taint behind for the next one.
    taintleft = 0;
    batshow = keptbatshow;
    aiworld::TearDown();
  }
  // SetUp runs once per test, not once per table row, so the loops call this at the start of each
  // row. Commanders and units have to be made after it.
  void again() {
    fresh();
    clean();
  }

 private:
  static void clean() {
    taintleft = 0;
    for (player &p : playertab) {
      // The sizeof covers all resources only while res is an array inside player; if it became a
      // pointer, this would clear just the first few bytes.
      memset(p.res, 0, sizeof p.res);
      p.nbless = 0;
    }
  }
  uint8_t keptbatshow = 0;
};
using AispecialDeath = Aispecial;

// A commander of player p on (X, Y).
int32_t commander(int32_t p = 0) { return mover(X, Y, 0, p); }
// Works on the commander's own unit, so a later call with the same id is how a row's shape
// replaces the value a loop gave before.
void give(int32_t c, int32_t id, int32_t v) { setextraability(own(c), id, v); }
// The commander has its whole month's action points again.
void rest(int32_t c) {
  // A change of apused by hand is followed by resetfollowercount, here as elsewhere in these
  // tests, and so is a change of whom a unit follows. Keep the pair together when adding such a
  // helper.
  unittab[own(c)].apused = 0;
  resetfollowercount(c);
}
bool has(const std::string &log, const std::string &text) { return log.find(text) != std::string::npos; }
// Runs computerspec for real: the world keeps its changes and the random draws are spent, so some
// callers ignore the returned log and look at the squares and units instead.
std::string spec(int32_t c, int32_t level = 1) {
  return logof(level, [c] { computerspec(c); });
}
// The numbers of the priest ceremonies tried, in order.
std::vector<int32_t> ceremonies(const std::string &log) {
  // A line counts only when the number was really read: sscanf gives 0 for other text and a
  // negative value for an empty line. "sum_priest level 7" adds 7, and repeated ceremonies stay in
  // the list as often as they were tried.
  std::vector<int32_t> out;
  std::istringstream in(log);
  std::string line;
  int32_t n = 0;
  while (std::getline(in, line))
    if (sscanf(line.c_str(), "sum_priest level %d", &n) == 1) out.push_back(n);
  return out;
}
// A commander on (X, Y) that follows the commander c.
int32_t undercommand(int32_t c) {
  // The new commander starts free and is then hung below c, so it counts as one of c's followers.
  // The army tests subtract it from the number of troops they ask for.
  const int32_t c2 = commander();
  setunitfol(own(c2), c);
  resetfollowercount(-1);
  return c2;
}
// n troops of one fresh template of hp hit points following c.
std::vector<int32_t> troops(int32_t c, int32_t n, int16_t hp) {
  // All troops share one template, so the tests measure the strength of the first and take it for
  // the whole army.
  const int32_t m = movetemplate(0);
  montab[m].hp = hp;
  std::vector<int32_t> out;
  // The units are returned in the order they were made. The split test matches this order, index
  // by index, with the plan that plansplit works out in unit order.
  for (int32_t i = 0; i < n; i++) out.push_back(putunit(X, Y, 0, m, c));
  resetfollowercount(-1);
  return out;
}
int32_t countfol(const std::vector<int32_t> &units, int32_t c) {
  int32_t n = 0;
  // The comparison adds 1 for a follower of c and 0 otherwise.
  for (int32_t u : units) n += unittab[u].fol == c;
  return n;
}

// A range of a draw of 100, both ends included.
struct span {
  int32_t lo, hi;
};
// Accepts whatever is drawn but still uses up one draw, which keeps the later spans lined up with
// the decisions they stand for.
constexpr span ANY{0, 99};
// Draws of 100 in order, each within its span: a seed search's test.
std::function<bool()> draws(std::initializer_list<span> spans) {
  // The spans are copied because the array behind an initializer_list is gone once the calling
  // expression ends, while the returned test runs later, once per seed tried.
  const std::vector<span> v(spans);
  return [v] {
    for (const span &r : v) {
      // The first draw outside its span ends the try. The draws have to stand in the order and
      // with the range of 100 that the code under test uses, or the found seed would steer another
      // decision.
      const int32_t d = rnd(100);
      if (d < r.lo || d > r.hi) return false;
    }
    return true;
  };
}

TEST_F(Aispecial, SitesAreSetAsThePlayerNeedsThem) {
  // What counts as used depends on the site's state as well as on the needs. A herb user gets an
  // idle Stonehenge used but leaves an active one alone, while an active one that nobody needs is
  // used. For the Temple Pyramid a fungus user outweighs sacrifices and hands, and the Colossus is
  // used in both states.
  const struct {
    const char *what;
    int16_t t;
    bool active;
    std::vector<int32_t> uses;
    bool used;
  } cases[] = {
      {"Stonehenge idle, nobody needs it", SITE_STONEHENGE, false, {}, false},
      {"Stonehenge idle, herbs", SITE_STONEHENGE, false, {HERBS}, true},
      {"Stonehenge idle, weed", SITE_STONEHENGE, false, {WEED}, true},
      {"Stonehenge idle, fungus", SITE_STONEHENGE, false, {FUNGUS}, false},
      {"Stonehenge on, nobody needs it", SITE_STONEHENGE, true, {}, true},
      {"Stonehenge on, herbs", SITE_STONEHENGE, true, {HERBS}, false},
      {"Ship Stones idle, fungus", SITE_SHIPSTONES, false, {FUNGUS}, true},
      {"Ship Stones idle, herbs", SITE_SHIPSTONES, false, {HERBS}, false},
      {"Ship Stones on, nobody needs it", SITE_SHIPSTONES, true, {}, true},
      {"Ship Stones on, fungus", SITE_SHIPSTONES, true, {FUNGUS}, false},
      {"Temple Pyramid idle, sacrifices", SITE_TEMPLEPYRAMID, false, {SACRIFICES}, true},
      {"Temple Pyramid idle, hands", SITE_TEMPLEPYRAMID, false, {HANDS}, true},
      {"Temple Pyramid idle, sacrifices and fungus", SITE_TEMPLEPYRAMID, false, {SACRIFICES, FUNGUS}, false},
      {"Temple Pyramid idle, nobody needs it", SITE_TEMPLEPYRAMID, false, {}, false},
      {"Temple Pyramid on, fungus", SITE_TEMPLEPYRAMID, true, {HANDS, FUNGUS}, true},
      {"Temple Pyramid on, hands", SITE_TEMPLEPYRAMID, true, {HANDS}, false},
      {"Temple idle", TEMPLE, false, {HERBS, SACRIFICES}, false},
      {"Temple on", TEMPLE, true, {}, false},
      {"Colossus idle", SITE_COLOSSUS, false, {}, true},
      {"Colossus on", SITE_COLOSSUS, true, {HERBS}, true},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    paint(X, Y, 1, 1, k.t);
    squares[X][Y].spec = k.active ? SQ_ACTIVE : 0;
    const int32_t c = commander();
    for (int32_t id : k.uses) give(c, id, 1);
    const std::string log = spec(c);
    // The bracket closes the name, so a site whose name merely begins the same way is not taken
    // for this one.
    EXPECT_EQ(has(log, std::string("use square: ") + terraintab[k.t].name + "["), k.used) << log;
  }
}

TEST_F(Aispecial, CrystalGlobeIsUsedSevenTimesInTen) {
  // The globe's chance is the first draw, before the library's.
  for (const auto &[draw, used] : {std::pair{0, true}, {69, true}, {70, false}, {99, false}}) {
    SCOPED_TRACE(draw);
    again();
    paint(X, Y, 1, 1, SITE_CRYSTALGLOBE);
    const int32_t c = commander();
    // The tests count on seedwhere leaving the generator at the start of the seed it found, so
    // that spec repeats the very draws just tested. A result of 0 means that no seed fitted.
    ASSERT_NE(seedwhere(draws({{draw, draw}})), 0u);
    EXPECT_EQ(has(spec(c), "use square: Crystal Globe["), used);
  }
}

TEST_F(Aispecial, GatewayToInfernoIsDestroyed) {
  paint(X, Y, 1, 1, GATEWAY);
  const int32_t c = commander();
  const int32_t before = unittab[own(c)].apused;
  spec(c);
  EXPECT_NE(sqterrain(X, Y), GATEWAY);
  // At least one point must be gone; the comparison leaves room for further steps of the same call
  // that spend more.
  EXPECT_GE(unittab[own(c)].apused, before + 1);
  // Without action points the commander does nothing at all.
  again();
  paint(X, Y, 1, 1, GATEWAY);
  const int32_t tired = commander();
  // Using up the month's whole allowance leaves 0 points. The empty log and the standing gateway
  // below then show that the call stopped before any action.
  unittab[own(tired)].apused = static_cast<int16_t>(appermonth(own(tired)));
  resetfollowercount(tired);
  EXPECT_EQ(spec(tired), "");
  EXPECT_EQ(sqterrain(X, Y), GATEWAY);
}

TEST_F(Aispecial, LibraryStudyOneTimeInFive) {
  // Away from sites the library's chance is the first draw.
  for (const auto &[draw, studies] : {std::pair{0, true}, {19, true}, {20, false}, {99, false}}) {
    SCOPED_TRACE(draw);
    again();
    paint(X, Y, 1, 1, MAGICLIBRARY);
    const int32_t c = commander();
    give(c, PATH, 1);
    arm(own(c), 3, PATH - 500);  // a spell of its path names the path it studies
    ASSERT_NE(seedwhere(draws({{draw, draw}})), 0u);
    EXPECT_EQ(has(spec(c), " uselib known "), studies);
  }
}

TEST_F(Aispecial, ForestsAreClearedOnlyByThoseWhoNeedNothingOfThem) {
  // Burning and chopping work for abilities from 1 to 99 and leave 0 and 100 out. A user of herbs,
  // fungus or weed spares the forest from burning, but a user of hands does not. Burning also
  // needs three action points left: with two nothing burns.
  const struct {
    const char *what;
    int32_t burner, chopper, user;
    int32_t apleft;  // -1 the whole month
    bool chopdraw;   // the draw of the chopping chance succeeds
    bool burns, chops;
  } cases[] = {
      {"no forester", 0, 0, 0, -1, true, false, false},
      {"burner 1", 1, 0, 0, -1, true, true, false},
      {"burner 99", 99, 0, 0, -1, true, true, false},
      {"burner 100 burns by itself", 100, 0, 0, -1, true, false, false},
      {"burner, herb user", 50, 0, HERBS, -1, true, false, false},
      {"burner, fungus user", 50, 0, FUNGUS, -1, true, false, false},
      {"burner, weed user", 50, 0, WEED, -1, true, false, false},
      {"burner, a hands user burns", 50, 0, HANDS, -1, true, true, false},
      {"burner with two points left", 50, 0, 0, 2, true, false, false},
      {"burner with three points left", 50, 0, 0, 3, true, true, false},
      {"chopper 1", 0, 1, 0, -1, true, false, true},
      {"chopper 99", 0, 99, 0, -1, true, false, true},
      {"chopper 100 chops by itself", 0, 100, 0, -1, true, false, false},
      {"chopper, the half that waits", 0, 50, 0, -1, false, false, false},
      {"chopper, herb user", 0, 50, HERBS, -1, true, false, false},
      {"chopper, weed user", 0, 50, WEED, -1, true, false, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    paint(X, Y, 1, 1, TERR_FOREST);
    const int32_t c = commander();
    if (k.burner) give(c, FX_BURN, k.burner);
    if (k.chopper) give(c, FX_CHOPFOREST, k.chopper);
    if (k.user) give(c, k.user, 1);
    if (k.apleft >= 0) {
      // With 3 points to be left, apused becomes the month's allowance less 3. The assertion below
      // checks that gaplwu really sees 3, so the row tests the limit it names.
      unittab[own(c)].apused = static_cast<int16_t>(appermonth(own(c)) - k.apleft);
      resetfollowercount(c);
      ASSERT_EQ(gaplwu(c), k.apleft);
    }
    // The library's draw comes first, the chopping chance second.
    ASSERT_NE(seedwhere([&] {
                // The first draw is thrown away to stay in step with computerspec. The second is
                // compared with 50: 0 to 49 chops and 50 to 99 waits.
                rnd(100);
                return (rnd(100) < 50) == k.chopdraw;
              }),
              0u);
    spec(c);
    // Fire and terrain are checked apart. Burning sets the square's fire and leaves it a forest
    // during this call, whereas chopping changes the terrain.
    EXPECT_EQ(squares[X][Y].fire > 0, k.burns);
    EXPECT_EQ(sqterrain(X, Y) != TERR_FOREST, k.chops);
  }
}

TEST_F(Aispecial, SlavesAlreadyPresentMakeTheHuntRarer) {
  // The hunt takes place when the draw is above the number of slaves on the square. With none,
  // only a draw of 0 stops it; with 50, a draw of 50 stops it and 51 does not; from 99 slaves on
  // no draw of 0 to 99 is high enough.
  const struct {
    int32_t slaves, draw;
    bool hunts;
  } cases[] = {{0, 0, false}, {0, 1, true},   {1, 1, false},   {1, 2, true},
               {50, 50, false}, {50, 51, true}, {99, 99, false}, {100, 99, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.slaves) + " slaves, draw " + std::to_string(k.draw));
    again();
    const int32_t c = commander();
    give(c, FX_SLAVEHUNT, 1);
    for (int32_t i = 0; i < k.slaves; i++) putunit(X, Y, 0, tmpl("Slave"));
    // The library's draw, then the hunt's; a plain is too small to hunt on.
    ASSERT_NE(seedwhere(draws({ANY, {k.draw, k.draw}})), 0u);
    // The hunt is recognised by its refusal on the plain, so the row tests the decision to hunt
    // and not what a hunt brings in.
    EXPECT_EQ(has(spec(c), "slavehunt: Too small congr\n"), k.hunts);
  }
}

TEST_F(Aispecial, VillagesAreEatenAtInsanityTen) {
  const struct {
    int32_t eater;
    int16_t insanity;
    bool eaten;
  } cases[] = {{1, 10, true}, {1, 9, false}, {1, 30, true}, {0, 10, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.eater) + " at " + std::to_string(k.insanity));
    again();
    paint(X, Y, 1, 1, HAMLET);
    const int32_t c = commander();
    if (k.eater) give(c, FX_EATVILLAGE, k.eater);
    comtab[c].insanity = k.insanity;
    spec(c);
    EXPECT_EQ(sqterrain(X, Y) != HAMLET, k.eaten);
    // No row starts at insanity 0, so finding 0 here can only come from the meal.
    EXPECT_EQ(comtab[c].insanity == 0, k.eaten);
  }
}

TEST_F(Aispecial, PriestCeremoniesInTheirOrder) {
  // The draws: the library, the inquisition, the crusade, then devotion
  // while a seal is broken, then favour or a seal while relics suffice.
  constexpr span NOINQ{10, 99}, NOCRUSADE{10, 99};
  // The ranks decide the first numbers: with none held 7, 8 and 9 are tried, and a held Cardinal
  // drops 8. The inquisition shows as 5, the crusade as 4, devotion as 10, favour as 3 and a seal
  // as 2, and 1 closes the list of every priest who may act.
  const struct {
    const char *what;
    int32_t priest;
    int32_t taint, seals, relics;
    std::vector<const char *> ranks;
    bool enemy;
    // The spans mark both sides of each chance: 9 against 10 for inquisition and crusade, 24
    // against 25 for devotion. With 50 relics a draw of 50 gives favour and 49 a seal, and 49
    // relics bring no such draw. With six seals broken, a draw below 50 is followed by another,
    // where 4 still gives a seal and 5 gives favour.
    std::function<bool()> seed;
    // Compared as a whole, so order and repeats matter: 50 relics and a draw of 49 give 2 twice.
    // An empty list means that not even 1 was tried, as with tainted magic or without the priest
    // ability.
    std::vector<int32_t> tried;
  } cases[] = {
      {"first seal", 1, 0, 0, 0, {}, false, draws({ANY, {10, 10}, {10, 10}}), {7, 8, 9, 2, 1}},
      {"every rank held", 1, 0, 0, 0, {"Arch Bishop", "Cardinal", "Pontiff"}, false,
       draws({ANY, NOINQ, NOCRUSADE}), {2, 1}},
      {"a Cardinal held", 1, 0, 0, 0, {"Cardinal"}, false, draws({ANY, NOINQ, NOCRUSADE}), {7, 9, 2, 1}},
      {"inquisition", 1, 0, 0, 0, {}, false, draws({ANY, {9, 9}, NOCRUSADE}), {7, 8, 9, 5, 2, 1}},
      {"crusade", 1, 0, 0, 0, {}, true, draws({ANY, NOINQ, {9, 9}}), {7, 8, 9, 4, 2, 1}},
      {"crusade with nobody to fight", 1, 0, 0, 0, {}, false, draws({ANY, NOINQ, {0, 9}}), {7, 8, 9, 2, 1}},
      {"devotion", 1, 0, 3, 0, {}, false, draws({ANY, NOINQ, NOCRUSADE, {24, 24}}), {7, 8, 9, 10, 1}},
      {"no devotion", 1, 0, 3, 0, {}, false, draws({ANY, NOINQ, NOCRUSADE, {25, 25}}), {7, 8, 9, 1}},
      {"relics for favour", 1, 0, 0, 50, {}, false, draws({ANY, NOINQ, NOCRUSADE, {50, 50}}), {7, 8, 9, 2, 3, 1}},
      {"relics for a seal", 1, 0, 0, 50, {}, false, draws({ANY, NOINQ, NOCRUSADE, {49, 49}}), {7, 8, 9, 2, 2, 1}},
      {"a relic short", 1, 0, 0, 49, {}, false, draws({ANY, NOINQ, NOCRUSADE}), {7, 8, 9, 2, 1}},
      {"late seals, favour", 1, 0, 6, 350, {}, false,
       draws({ANY, NOINQ, NOCRUSADE, {25, 99}, {49, 49}, {5, 5}}), {7, 8, 9, 3, 1}},
      {"late seals, a seal", 1, 0, 6, 350, {}, false,
       draws({ANY, NOINQ, NOCRUSADE, {25, 99}, {0, 49}, {4, 4}}), {7, 8, 9, 2, 1}},
      {"tainted magic", 1, 1, 0, 0, {}, false, draws({ANY}), {}},
      {"no priest", 0, 0, 0, 0, {}, false, draws({ANY}), {}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    controller[0] = CTRL_AI;
    controller[3] = CTRL_HUMAN;  // on player 0's team: no crusade against it
    ally(0, 3);
    // Player 7 is the only one a crusade can be aimed at; without him the row with a crusade draw
    // of 0 to 9 must not show a 4.
    if (k.enemy) controller[7] = CTRL_AI;
    const int32_t c = commander();
    if (k.priest) give(c, FX_PRIESTLEVEL, k.priest);
    // The holders of the ranks stand two squares away from the commander, so a rank counts even
    // when its holder is not on the priest's square.
    for (const char *r : k.ranks) putunit(X + 2, Y, 0, tmpl(r));
    taintleft = k.taint;
    sealsbroken = k.seals;
    playertab[0].res[RES_RELICS] = k.relics;
    ASSERT_NE(seedwhere(k.seed), 0u);
    EXPECT_EQ(ceremonies(spec(c)), k.tried);
  }
}

TEST_F(Aispecial, ACrusadeSearchGivesUpAfterAThousandDraws) {
  controller[0] = CTRL_AI;
  const int32_t c = commander();
  give(c, FX_PRIESTLEVEL, 1);
  ASSERT_NE(seedwhere(draws({ANY, {10, 99}, {0, 9}})), 0u);
  // Taken after the seed search, whose own draws must not be counted.
  const randstate s = rndstate();
  spec(c);
  // The library, inquisition and crusade chances, the thousand slots and the
  // split's chance.
  EXPECT_EQ(drawssince(s), 1 + 1 + 1 + 1000 + 1);
}

TEST_F(Aispecial, LonersJoinAStrongerCommander) {
  // The number of draws is checked beside the outcome because it shows where a refusal comes. A
  // ship's crew and a stationary leader are turned away before any draw, a spawn booster only
  // after one.
  struct lonercase {
    const char *what;
    int32_t freecoms;  // the player's free commanders, c and c2 among them
    std::function<void(int32_t c, int32_t c2)> shape;
    std::function<bool()> seed;
    bool picked;
    int32_t draws;
  };
  const auto none = [](int32_t, int32_t) {};
  // With five free commanders a single draw decides, and 20 or more takes the loner. Rows with
  // this seed that still pick nobody therefore fail for the reason in their name and not by
  // chance.
  const auto many = draws({{20, 99}});
  // With two free commanders nothing is drawn. With three or four the first draw must reach 25 and
  // a second must reach 20; with five only the draw against 20 remains. A loner with an army of
  // its own needs one more draw of at least 25.
  const lonercase cases[] = {
      {"two free commanders", 2, none, many, false, 0},
      {"three, kept back", 3, none, draws({{24, 24}}), false, 1},
      {"three, taken", 3, none, draws({{25, 25}, {20, 99}}), true, 2},
      {"four, taken", 4, none, draws({{25, 99}, {20, 20}}), true, 2},
      {"five, skipped", 5, none, draws({{19, 19}}), false, 1},
      {"five, taken", 5, none, draws({{20, 20}}), true, 1},
      {"a spawn booster takes nobody", 5, [](int32_t c, int32_t) { comtab[c].plannedrit = -1; }, many, false, 1},
      {"a spawn booster is left", 5, [](int32_t, int32_t c2) { comtab[c2].plannedrit = -1; }, many, false, 1},
      {"an equal is left", 5, [](int32_t, int32_t c2) { give(c2, PATH, 2); }, many, false, 1},
      {"an insane one is left", 5, [](int32_t, int32_t c2) { comtab[c2].insanity = 1; }, many, false, 1},
      {"one who follows nobody", 5, [](int32_t, int32_t c2) { give(c2, FX_NOFOLLOWER, 1); }, many, false, 1},
      {"a stationary one", 5, [](int32_t, int32_t c2) { montab[unittab[own(c2)].mnr].move = MV_STATIONARY; }, many,
       false, 1},
      {"a stupid one", 5, [](int32_t, int32_t c2) { montab[unittab[own(c2)].mnr].move = MV_STUPID; }, many, false, 1},
      {"an immortal one", 5, [](int32_t, int32_t c2) { montab[unittab[own(c2)].mnr].spec |= SPEC_IMMORTAL; }, many,
       false, 1},
      {"a weak unarmed one", 5, [](int32_t, int32_t c2) { sethp(own(c2), 1); }, many, false, 1},
      {"a weak armed one", 5,
       [](int32_t, int32_t c2) {
         // One hit point alone gets the loner refused in the row before; the item makes the
         // difference here.
         sethp(own(c2), 1);
         arm(own(c2), 1, 3);
       },
       many, true, 1},
      {"one with an army, willing", 5, [](int32_t, int32_t c2) { follower(c2, 0); },
       draws({{20, 99}, {25, 25}}), true, 2},
      {"one with an army, unwilling", 5, [](int32_t, int32_t c2) { follower(c2, 0); },
       draws({{20, 99}, {24, 24}}), false, 2},
      {"a ship's crew takes nobody", 5, [](int32_t c, int32_t) { unittab[own(c)].flags |= UST_SHIPCREW; }, many,
       false, 0},
      {"a stationary leader takes nobody", 5,
       [](int32_t c, int32_t) { montab[unittab[own(c)].mnr].move = MV_STATIONARY; }, many, false, 0},
  };
  for (const lonercase &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    const int32_t c = commander();
    const int32_t c2 = commander();
    give(c, PATH, 2);
    // A lower path level and 200 hit points make c2 a loner that would be taken. Each shape then
    // spoils one condition, so it has to run after these lines.
    give(c2, PATH, 1);
    sethp(own(c2), 200);
    // Counting starts at 2 because c and c2 are already free commanders. The others stand three
    // squares away: they raise the count but are not candidates, and cost no draw.
    for (int32_t i = 2; i < k.freecoms; i++) mover(X + 3, Y, 0);
    k.shape(c, c2);
    resetfollowercount(-1);
    ASSERT_NE(seedwhere(k.seed), 0u);
    const randstate s = rndstate();
    // Counted before the pick because the log names the army the loner brings along. Afterwards c
    // has the loner itself and these followers, so a loner with one follower gives 2.
    const int32_t before = countfollowers(c2);
    const std::string log = logof(1, [c] { pickuploners(c); });
    EXPECT_EQ(drawssince(s), k.draws);
    EXPECT_EQ(unittab[own(c2)].fol == c, k.picked);
    const std::string line = std::string("ailog: ") + unitname(own(c)) + " picked up lonely " + unitname(own(c2)) +
                             " with " + std::to_string(before) + " followers\n";
    EXPECT_EQ(log, k.picked ? line : "");
    if (k.picked) {
      EXPECT_EQ(countfollowers(c), 1 + before);
    }
  }
}

TEST_F(Aispecial, LonersStayWithTheirOwnCommanders) {
  const int32_t c = commander();
  give(c, PATH, 2);
  const int32_t lead = commander();
  give(lead, PATH, 2);
  // Level 1 and 200 hit points make c2 as welcome as the loners of the table above, so only its
  // place under lead keeps it there.
  const int32_t c2 = undercommand(lead);
  give(c2, PATH, 1);
  sethp(own(c2), 200);
  // With c, lead and the commander one square away these make six free commanders of player 0, so
  // a shortage of them is not what keeps the others in place.
  for (int32_t i = 0; i < 3; i++) mover(X + 3, Y, 0);
  // Only free commanders of the same owner on the same square come along.
  const int32_t stranger = mover(X, Y, 0, 1);
  const int32_t away = mover(X + 1, Y, 0);
  // Both get the level and hit points of a welcome loner, which leaves the other owner or the
  // other square as the only reason to pass them over.
  for (int32_t o : {stranger, away}) {
    give(o, PATH, 1);
    sethp(own(o), 200);
  }
  ASSERT_NE(seedwhere(draws({{20, 99}})), 0u);
  pickuploners(c);
  EXPECT_EQ(unittab[own(c2)].fol, lead);
  EXPECT_EQ(unittab[own(stranger)].fol, -1);
  EXPECT_EQ(unittab[own(away)].fol, -1);
  EXPECT_EQ(unittab[own(lead)].fol, -1);  // a leader of the same level stays free
}

// The draws of computerspec up to the army split on a plain square without
// other free commanders: the library, then the split's chance.
std::function<bool()> splitdraw(bool split) { return draws({ANY, split ? span{24, 24} : span{25, 25}}); }

// What the draws of a split will do to troops weak enough for every strength
// test: the quota, one score draw per candidate leader, then per troop in
// unit order the strength test and the chance, in two passes.
// Beyond the quota it counts the takers the passes would still have found.
struct splitplan {
  int32_t quota = 0;
  int32_t moved = 0;
  int32_t beyond = 0;
  std::vector<bool> takes;
};
// Repeats the draws of a split in their order and with their ranges, without touching a unit. Any
// change to the draws of the real split has to be made here too, or the plan predicts the wrong
// troops.
splitplan plansplit(int32_t followers, size_t troops, int32_t leaders) {
  splitplan p;
  // The drawn bound lies between 40 and 99. For 240 followers the fifth is 48, so draws of 0 to 8
  // leave it in force; for 400 it is 80. The draw is spent even when the fifth wins.
  p.quota = std::max(followers / 5, 40 + rnd(60));
  // The scores do not matter with the single candidate of these rows; the draws are made only to
  // reach the troops' draws at the right place.
  for (int32_t i = 0; i < leaders; i++) rnd(10);
  p.takes.assign(troops, false);
  std::vector<bool> found(troops, false);
  for (int32_t pass = 0; pass < 2; pass++)
    for (size_t i = 0; i < troops; i++) {
      // A troop found in the first pass is skipped before any draw, so the second pass draws only
      // for those left over.
      if (found[i]) continue;
      // The result is ignored since the troops are weak enough to pass at every value; the caller
      // asserts a strength of at most 100 for this reason.
      rnd(200);
      // One troop in ten goes in each pass, which makes 10 + 9 = 19 in a hundred over both. Of 239
      // troops about 45 are found and of 399 about 76, close to the fifths of 48 and 80, so seeds
      // exist on either side of the quota.
      if (rnd(100) >= 10) continue;
      found[i] = true;
      if (p.moved < p.quota) {
        p.takes[i] = true;
        p.moved++;
      } else {
        p.beyond++;
      }
    }
  return p;
}

TEST_F(Aispecial, ArmiesSplitFromTwoHundredAndForty) {
  enum { ANYQUOTA, FIFTH, DRAWN };
  const struct {
    const char *what;
    int32_t followers;
    bool chance;
    bool stationary;
    bool split;
    int32_t quota;  // which bound of the quota holds
    bool met;       // the quota is used up while the passes hold more takers
  } cases[] = {
      {"239 followers", 239, true, false, false, ANYQUOTA, false},
      {"240 followers, a fifth met", 240, true, false, true, FIFTH, true},
      {"240 followers, the drawn quota met", 240, true, false, true, DRAWN, true},
      {"400 followers, a fifth met", 400, true, false, true, FIFTH, true},
      {"400 followers, the passes end first", 400, true, false, true, FIFTH, false},
      {"the three quarters that wait", 400, false, false, false, ANYQUOTA, false},
      {"a stationary commander", 400, true, true, false, ANYQUOTA, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    const int32_t c = commander();
    if (k.stationary) montab[unittab[own(c)].mnr].move = MV_STATIONARY;
    const int32_t c2 = undercommand(c);
    // The commander below c is a follower too, so a row of 240 followers needs 239 troops.
    const std::vector<int32_t> units = troops(c, k.followers - 1, 1);
    ASSERT_EQ(countfollowers(c), k.followers);
    ASSERT_LE(unitstrength(units[0], -1, 1), 100);
    // Filled by the search below through a reference and overwritten at each try, so it ends with
    // the plan of the seed that was accepted. Rows without a split never fill it.
    splitplan plan;
    ASSERT_NE(seedwhere([&] {
                if (!splitdraw(k.chance)()) return false;
                if (!k.split) return true;
                plan = plansplit(k.followers, units.size(), 1);
                // A draw that equals the fifth counts as the fifth, so a row for the drawn bound
                // gets a quota truly above it.
                const bool fifth = plan.quota == k.followers / 5;
                if (k.quota != ANYQUOTA && fifth != (k.quota == FIFTH)) return false;
                // A met row needs the quota reached and at least one more taker refused; the
                // opposite row needs both passes to end below the quota.
                return k.met ? plan.moved == plan.quota && plan.beyond > 0 : plan.moved < plan.quota;
              }),
              0u);
    const std::string log = spec(c);
    // The log line comes before the test of the size: the army of 239 is reported as 239/240 and
    // still stays whole.
    const bool considered = k.chance && !k.stationary;
    EXPECT_EQ(has(log, "ailog: splitarmy Mover, powlvl 0, units " + std::to_string(k.followers) + "/240\n"),
              considered)
        << log;
    EXPECT_EQ(has(log, std::string("ailog: split ") + comname(c2) + "\n"), k.split) << log;
    EXPECT_EQ(unittab[own(c2)].fol, k.split ? -1 : c);
    // The test of k.split has to come first, because the list of takers is empty in rows without a
    // split.
    for (size_t i = 0; i < units.size(); i++) EXPECT_EQ(unittab[units[i]].fol, k.split && plan.takes[i] ? c2 : c) << i;
    if (k.split) {
      EXPECT_GE(plan.moved, 1);
      EXPECT_EQ(countfollowers(c2), plan.moved);
      // The old leader loses the new one as well as the troops that moved, hence the further 1.
      EXPECT_EQ(countfollowers(c), k.followers - 1 - plan.moved);
    }
  }
}

TEST_F(Aispecial, StrongTroopsStayWhenTheArmySplits) {
  const int32_t c = commander();
  const int32_t c2 = undercommand(c);
  // With the commander below c these make exactly 240 followers, so the size allows the split and
  // only the strength of the troops holds them back.
  const std::vector<int32_t> units = troops(c, 239, 1000);
  ASSERT_GT(unitstrength(units[0], -1, unittab[units[0]].hp), 300);
  ASSERT_NE(seedwhere(splitdraw(true)), 0u);
  const std::string log = spec(c);
  EXPECT_TRUE(has(log, std::string("ailog: split ") + comname(c2) + "\n")) << log;
  EXPECT_EQ(countfol(units, c), 239);
  // The split still happens: the new leader goes free, but alone.
  EXPECT_EQ(unittab[own(c2)].fol, -1);
}

TEST_F(Aispecial, TheSplitLeaderIsChosenByScore) {
  struct leadercase {
    const char *what;
    std::function<void(int32_t a, int32_t b)> shape;
    bool first;  // the first of the two leads
    std::function<bool()> scores;  // the two score draws, a's first
  };
  // Takes no draw and accepts the seed as it is; in these rows the difference between the two
  // commanders is meant to outweigh their score draws of 0 to 9.
  const auto anyscores = [] { return true; };
  const leadercase cases[] = {
      {"the higher path level", [](int32_t a, int32_t) { give(a, PATH, 1); }, true, anyscores},
      {"a tie goes to the first", [](int32_t, int32_t) {}, true, [] { return rnd(10) == rnd(10); }},
      {"strong and unarmed is no weakling",
       [](int32_t, int32_t b) {
         arm(own(b), 1, 2);
         montab[unittab[own(b)].mnr].spec |= SPEC_IMMORTAL;
       },
       false,
       [] {
         // The first draw is stored because C++ leaves open which side of a comparison is
         // evaluated first, and a's draw must be the earlier one. The search wants a to draw
         // higher, yet b has to lead. In the tie row the order makes no difference.
         const int32_t first = rnd(10);
         return first > rnd(10);
       }},
      {"one who follows nobody beats any level",
       [](int32_t a, int32_t b) {
         give(a, PATH, 5);
         give(b, FX_NOFOLLOWER, 1);
       },
       false, anyscores},
      {"weak and unarmed, and immortal",
       [](int32_t, int32_t b) {
         sethp(own(b), 1);
         montab[unittab[own(b)].mnr].spec |= SPEC_IMMORTAL;
       },
       false, anyscores},
      {"weak and armed, and immortal",
       [](int32_t, int32_t b) {
         sethp(own(b), 1);
         arm(own(b), 1, 2);
         montab[unittab[own(b)].mnr].spec |= SPEC_IMMORTAL;
       },
       false, anyscores},
      {"a level outweighs weakness and immortality",
       [](int32_t a, int32_t b) {
         give(a, PATH, 1);
         sethp(own(b), 1);
         montab[unittab[own(b)].mnr].spec |= SPEC_IMMORTAL;
       },
       true, anyscores},
  };
  for (const leadercase &k : cases) {
    SCOPED_TRACE(k.what);
    again();
    const int32_t c = commander();
    const int32_t a = undercommand(c);
    const int32_t b = undercommand(c);
    // Both start strong and alike, so only the shape and the score draws tell them apart.
    for (int32_t l : {a, b}) sethp(own(l), 200);
    k.shape(a, b);
    // 238 troops and the two commanders below c make 240, the smallest army that splits.
    troops(c, 238, 1);
    ASSERT_NE(seedwhere([&] {
                if (!splitdraw(true)()) return false;
                // The quota is drawn before the scores, so its draw has to be passed over here.
                rnd(60);  // the quota
                return k.scores();
              }),
              0u);
    const int32_t lead = k.first ? a : b, other = k.first ? b : a;
    const std::string log = spec(c);
    EXPECT_TRUE(has(log, std::string("ailog: split ") + comname(lead) + "\n")) << log;
    EXPECT_EQ(unittab[own(lead)].fol, -1);
    EXPECT_EQ(unittab[own(other)].fol, c);
  }
}

TEST_F(Aispecial, BadCommandersDoNothing) {
  const int32_t c = commander();
  // Two abilities that give a sound commander something to do, so the silence below comes from the
  // bad number or unit and not from a lack of choices.
  give(c, FX_SLAVEHUNT, 1);
  give(c, FX_PRIESTLEVEL, 1);
  const struct {
    const char *what;
    std::function<int32_t()> pick;
  } cases[] = {
      {"a negative number", [] { return -1; }},
      {"beyond the table", [] { return MAXCOMS; }},
      {"beyond the last commander", [] { return comlast + 1; }},
      {"a free slot", [c] {
         // Damages the table and returns the same number, so the number is valid and only what
         // stands behind it is not.
         setcomunit(c, -1);
         return c;
       }},
      {"a unit off the map", [c] {
         unittab[own(c)].x = -1;
         return c;
       }},
      {"an ownerless unit", [c] {
         unittab[own(c)].owner = -1;
         return c;
       }},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Remembered before pick runs, since a freed slot can no longer tell which unit it had. The
    // whole unit is copied so that each row damages a sound commander.
    const int32_t u = own(c);
    const unit kept = unittab[u];
    const int32_t n = k.pick();
    const randstate s = rndstate();
    EXPECT_EQ(logof(1, [n] { computerspec(n); }), "");
    EXPECT_EQ(logof(1, [n] { pickuploners(n); }), "");
    // No draw may be spent on a bad commander, or the decisions of those after it would change
    // with the same seed.
    EXPECT_EQ(drawssince(s), 0);
    setcomunit(c, u);
    unittab[u] = kept;
  }
}

TEST_F(AispecialDeath, ALonerPickerWithoutTemplateEndsTheProgram) {
  const int32_t c = commander();
  unittab[own(c)].mnr = -1;
  // The call runs in a child process, so the end of the program does not end the test run. The
  // text is a pattern looked for in what the child writes to standard error.
  EXPECT_DEATH(pickuploners(c), "isst");
}

TEST_F(Aispecial, TheSameSeedGivesTheSameDecisions) {
  // Each run rebuilds the world and then takes four seeds one after the other in it, so a later
  // seed starts from what the earlier ones left behind.
  const auto run = [this] {
    again();
    paint(X, Y, 1, 1, TERR_FOREST);
    controller[0] = CTRL_AI;
    controller[4] = CTRL_HUMAN;
    const int32_t c = commander();
    give(c, PATH, 2);
    give(c, FX_PRIESTLEVEL, 1);
    give(c, FX_CHOPFOREST, 20);
    give(c, FX_SLAVEHUNT, 1);
    for (int32_t i = 0; i < 4; i++) {
      const int32_t l = commander();
      give(l, PATH, 1);
      sethp(own(l), 200);
    }
    undercommand(c);
    troops(c, 300, 1);
    std::string all;
    for (uint32_t seed : {7u, 8u, 9u, 10u}) {
      seedrnd(seed);
      // Without new action points the later seeds could find a commander who does nothing at all.
      rest(c);
      all += spec(c, 2);
    }
    return all;
  };
  const std::string first = run();
  // Two empty logs would be equal as well, so some decision must show up before the runs are
  // compared.
  EXPECT_TRUE(has(first, "ailog: ")) << first;
  EXPECT_EQ(run(), first);
}

// Where every unit stands, how it fares and whom it follows.
std::string standings() {
  std::string out;
  // Goes through every slot up to the last, the dead included, so a unit added or lost by one run
  // alone changes the text too.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    out += std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.hp) + "," +
           std::to_string(s.fol) + "," + std::to_string(s.owner) + "," + std::to_string(s.mnr) + ";";
  }
  return out;
}

// The decisions run with the square unit index on, which answers for the
// parts that move nobody, and with it paused through the whole call, where
// every square query walks the unit table: the same seed decides alike, the
// audited index never answers otherwise than the table, and it is whole
// again when the call is over.
TEST_F(Aispecial, TheSquareIndexAnswersAsTheUnitTableThroughEveryDecision) {
  const struct {
    const char *what;
    std::function<void(int32_t c)> shape;
  } cases[] = {
      {"loners and an army to split",
       [](int32_t c) {
         // With the deciding commander these four make five free ones, the number at which a
         // single draw takes a loner.
         for (int32_t i = 0; i < 4; i++) {
           const int32_t l = commander();
           give(l, PATH, 1);
           sethp(own(l), 200);
         }
         undercommand(c);
         troops(c, 300, 1);
       }},
      {"a library",
       [](int32_t c) {
         paint(X, Y, 1, 1, MAGICLIBRARY);
         arm(own(c), 3, PATH - 500);
       }},
      {"a priest, a chopper and a slave hunter in a forest",
       [](int32_t c) {
         paint(X, Y, 1, 1, TERR_FOREST);
         give(c, FX_PRIESTLEVEL, 1);
         give(c, FX_CHOPFOREST, 20);
         give(c, FX_SLAVEHUNT, 1);
         troops(c, 20, 5);
       }},
      {"a slave hunter in a city",
       [](int32_t c) {
         paint(X, Y, 1, 1, CITY);
         give(c, FX_SLAVEHUNT, 6);
         troops(c, 5, 5);
       }},
      {"a burner in a forest",
       [](int32_t c) {
         paint(X, Y, 1, 1, TERR_FOREST);
         give(c, FX_BURN, 1);
         troops(c, 20, 5);
       }},
  };
  for (const auto &k : cases)
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE(std::string(k.what) + ", seed " + std::to_string(seed));
      const auto run = [&](bool indexed) {
        again();
        controller[0] = CTRL_AI;
        controller[4] = CTRL_HUMAN;
        const int32_t c = commander();
        give(c, PATH, 2);
        k.shape(c);
        seedrnd(seed);
        // The C library's generator is seeded beside the game's own, so code that calls rand()
        // gets the same numbers in both runs too.
        srand(seed);
        liveindexmisses = 0;
        startliveindex();
        if (indexed) liveindexaudit = true;
        else pauseliveindex();
        const std::string log = spec(c, 2);
        // The index must be running again before it is compared with the table, so that the paused
        // run also shows whether it caught up with what changed meanwhile.
        if (!indexed) resumeliveindex();
        EXPECT_TRUE(liveindexagrees());
        liveindexaudit = false;
        stopliveindex();
        EXPECT_EQ(liveindexmisses, 0);
        // The log alone would miss a change that is not reported, so the state of all units is
        // compared with it.
        return log + standings();
      };
      // The order in which the two runs are evaluated is open, which does no harm: each one builds
      // its own world and seeds both generators.
      EXPECT_EQ(run(true), run(false));
    }
  // Leaves no count behind for later tests, even when a row here has failed.
  liveindexmisses = 0;
}

}  // namespace
