// Lasting states of battle units: breaking free of bindings by the unit's
// full strength, the chances of release after an action, the regeneration
// of the fallen, confusion that changes sides and fire against resistance.
#include "battle/turneffects.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batlog.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/battletext.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/hit.h"
#include "classes/players.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/ability.h"
#include "units/combat.h"
#include "units/fx.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/names.h"
#include "units/unitflags.h"
#include "units/unitstore.h"

namespace {

// The template slot these tests rewrite. SetUp lifts monlast to at least this number, so the slot
// lies within the range of templates in use.
constexpr int32_t BOUND = 1925;
constexpr uint64_t SKIPPEDROUND = bit(16);  // the unit lost its round's actions

// Compares whole lines, so a test for "3 points" fails on "3 point" or on any extra word. The
// index runs up to and including batloglast, which is -1 for an empty log, so the loop then does
// not run and the answer is false.
bool logged(const std::string &text) {
  for (int32_t i = 0; i <= batloglast; i++)
    if (text == batlog[i].text) return true;
  return false;
}

// Each test builds a captive, fixes the random draws, runs one pass of the status code and
// compares flags, hit points, log lines and the number of draws taken. The battle state is held in
// globals, so the fixture saves or resets what the tests overwrite.
class TurnEffects : public batworld {
 protected:
  // batlate and batwinner as the base fixture left them. Some tests overwrite both, and TearDown
  // writes these values back.
  int32_t savedlate = 0, savedwinner = 0;
  void SetUp() override {
    batworld::SetUp();
    savedlate = batlate;
    savedwinner = batwinner;
    plaintemplate(BOUND, "Test Captive");
    // The maximum of 40 underlies the expected figures below: regeneration is a share of it, and
    // the fallen are measured against half of it, 20.
    montab[BOUND].hp = 40;
    if (monlast < BOUND) monlast = BOUND;
    // Players 0 and 1 get different teams, so that their units are opponents and a confused unit
    // has another side to go over to.
    playertab[0].team = 101;
    playertab[1].team = 102;
    batsteps = {};
    clearbattlelog();
  }
  void TearDown() override {
    batround = 0;
    batlate = savedlate;
    batwinner = savedwinner;
    batworld::TearDown();
  }
  // A captive of the template's strength and abilities, on the grid.
  static int32_t captive(int32_t str, std::initializer_list<fxpair> fx, uint64_t flags, int32_t owner = 0) {
    // Strength is written to the template, not the unit, so it holds for any other BOUND unit on
    // the field as well. Only strength and abilities are renewed here; spec, mr and move carry
    // over from case to case, and tests that change them must set them themselves.
    montab[BOUND].str = static_cast<int16_t>(str);
    // Abilities of the case before would otherwise add to those given next.
    for (fxpair &p : montab[BOUND].fx) p = {0, 0};
    for (const fxpair &p : fx) giveability(BOUND, p.id, p.value);
    const int32_t u = stand(soldier(owner, BOUND), 10, 5);
    // A plain assignment, which drops whatever flags the new unit came with. The tests can
    // therefore compare the flags left over with an exact value.
    unittab[u].flags = flags;
    // Tests that need a wounded or fallen captive must set hp after this call, or it is
    // overwritten with 40.
    unittab[u].hp = 40;
    return u;
  }
};

// Runs statusescape with the first draw held at 0, where the earth grip takes a strength of 8 to
// break. 8 gets free and 7 does not; 6 with an ability of 2 reaches 8; 9 less 2 for weakness is 7
// and stays bound.
TEST_F(TurnEffects, BreakingFreeTakesTheUnitsWholeStrength) {
  struct escapecase {
    const char *what;
    int32_t str;
    std::initializer_list<fxpair> fx;
    uint64_t flags;
    // The number of draws tells whether an escape was tried at all: 0 for the stunned, 1 when only
    // the grip was tried, 2 when the vines had their turn after it.
    int32_t drawn;
    uint64_t after;  // the states left
  };
  const escapecase cases[] = {
      {"strength 8 against 8", 8, {}, UST_EARTHGRIP, 1, 0},
      {"strength 7 against 8", 7, {}, UST_EARTHGRIP, 1, UST_EARTHGRIP},
      {"a strength ability adds", 6, {{fxid("str"), 2}}, UST_EARTHGRIP, 1, 0},
      {"weakness takes 2", 9, {}, UST_EARTHGRIP | UST_WEAKENED, 1, UST_EARTHGRIP | UST_WEAKENED},
      {"stunned, no try", 20, {}, UST_EARTHGRIP | UST_STUNNED, 0, UST_EARTHGRIP | UST_STUNNED},
      // The vines are tried once the earth grip lets go, not while it holds.
      {"out of the grip and through the vines", 20, {}, UST_EARTHGRIP | UST_ENTANGLED, 2, 0},
      {"the grip holds, the vines wait", 5, {}, UST_EARTHGRIP | UST_ENTANGLED, 1, UST_EARTHGRIP | UST_ENTANGLED},
  };
  for (const escapecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    const int32_t u = captive(c.str, c.fx, c.flags);
    // A scripted draw is written as range, lowest and highest result, so the first draw out of 6
    // must give 0. A second draw, taken in the case that goes on to the vines, is not fixed here.
    scriptdraws({{6, 0, 0}});
    // Taken after the draws are scripted and right before the call, so that drawssince counts the
    // draws of statusescape alone.
    const randstate before = rndstate();
    statusescape(u);
    EXPECT_EQ(drawssince(before), c.drawn);
    EXPECT_EQ(unittab[u].flags, c.after);
    // Checked in both directions: the line must be there when the grip is gone and must be absent
    // while it holds. Each case starts in the grip, so the flags left are enough to decide.
    EXPECT_EQ(logged("Test Captive is not hindered by the earth grip at all"), !(c.after & UST_EARTHGRIP));
    // Here the starting flags matter too, since a unit that was never entangled also ends without
    // the vines but must not be reported as freed of them.
    EXPECT_EQ(logged("Test Captive is not hindered by the tangle vines at all"),
              (c.flags & UST_ENTANGLED) && !(c.after & UST_ENTANGLED));
    killunit(u);
  }
}

// Runs statusrelease on a captive of strength 5. Each pair of cases sits on both sides of a limit:
// a stun ends on a draw below 75, slime below 10, and nets and vines on a draw below the strength,
// so 4 frees and 5 does not. Cases with two states also fix the order of the draws: vines or net
// before the stun, the stun before the slime.
TEST_F(TurnEffects, ReleaseChances) {
  struct releasecase {
    const char *what;
    uint64_t flags;
    std::vector<drawwant> draws;
    // The part of the starting flags that must be gone afterwards; 0 when the state holds.
    uint64_t freedof;
    const char *line;
    int32_t drawn;
  };
  const releasecase cases[] = {
      {"stun, 74", UST_STUNNED, {{100, 74, 74}}, UST_STUNNED, "Test Captive is no longer stunned", 1},
      {"stun, 75", UST_STUNNED, {{100, 75, 75}}, 0, nullptr, 1},
      {"slime, 9", UST_SLIMED, {{100, 9, 9}}, UST_SLIMED, "Test Captive is no longer slimed", 1},
      {"slime, 10", UST_SLIMED, {{100, 10, 10}}, 0, nullptr, 1},
      {"net below strength", UST_NET, {{12, 4, 4}}, UST_NET, "Test Captive is no longer stuck in net", 1},
      {"net at strength", UST_NET, {{12, 5, 5}}, 0, nullptr, 1},
      {"vines below strength", UST_ENTANGLED, {{14, 4, 4}}, UST_ENTANGLED, "Test Captive is no longer tangled", 1},
      // Stunned, the earth grip holds and only the stun is tried.
      {"grip and stun", UST_EARTHGRIP | UST_STUNNED, {{100, 0, 0}}, UST_STUNNED, "Test Captive is no longer stunned",
       1},
      // Vines and nets give way to strength even while the unit is stunned.
      {"vines and stun", UST_ENTANGLED | UST_STUNNED, {{14, 0, 0}, {100, 99, 99}}, UST_ENTANGLED,
       "Test Captive is no longer tangled", 2},
      {"net and stun", UST_NET | UST_STUNNED, {{12, 0, 0}, {100, 99, 99}}, UST_NET,
       "Test Captive is no longer stuck in net", 2},
      // A stun that wears off no longer keeps the slime on.
      {"the stun wears off, then the slime", UST_STUNNED | UST_SLIMED, {{100, 0, 0}, {100, 0, 0}},
       UST_STUNNED | UST_SLIMED, "Test Captive is no longer slimed", 2},
      {"the stun holds, and so does the slime", UST_STUNNED | UST_SLIMED, {{100, 99, 99}}, 0, nullptr, 1},
  };
  for (const releasecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    const int32_t u = captive(5, {}, c.flags);
    scriptdraws(c.draws);
    const randstate before = rndstate();
    statusrelease(u);
    EXPECT_EQ(drawssince(before), c.drawn);
    // An exact comparison, so a release that also removed or added some other state would fail.
    EXPECT_EQ(unittab[u].flags, c.flags & ~c.freedof);
    // A null line means that the log is not looked at, not that it must be empty.
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    }
    killunit(u);
  }
}

// The living regain the full 5 and stop at the maximum, so 38 becomes 40. The fallen draw out of 4
// and gain less; the figures fit (5 + draw) / 4, which is 2 for a draw of 3 and 1 for a draw of 0.
// They regain it early in the battle, or after it when their owner has won, and only down to -20,
// minus half of 40.
TEST_F(TurnEffects, TheFallenRegenerateEarlyOrForTheWinners) {
  // Regeneration 10 of 40 hit points: w = 10 x 40 / 100 + 1 = 5.
  struct regencase {
    const char *what;
    // n is 0 for a round of the battle and above 0 for the time after it. With batwinner at 0, an
    // owner of 0 is the winner and an owner of 1 the loser.
    int32_t hp, owner, n, round;
    uint64_t flags;
    std::vector<drawwant> draws;
    int32_t after;
  };
  const regencase cases[] = {
      {"alive", 30, 0, 0, 0, 0, {}, 35},
      {"alive up to the maximum", 38, 0, 0, 0, 0, {}, 40},
      {"diseased in an odd round", 30, 0, 0, 1, UST_DISEASED, {}, 33},
      {"dead while the battle is young", 0, 0, 0, 0, 0, {{4, 3, 3}}, 2},
      {"dead once the battle is late", 0, 0, 0, BATSTARVE - BATLATEBEFORE, 0, {{4, 3, 3}}, 0},
      {"dead winner after the battle", -5, 0, 1, 0, 0, {{4, 0, 0}}, -4},
      {"dead loser after the battle", -5, 1, 1, 0, 0, {{4, 3, 3}}, -5},
      {"at minus half", -20, 0, 1, 0, 0, {{4, 3, 3}}, -18},
      {"below minus half", -21, 0, 1, 0, 0, {{4, 3, 3}}, -21},
  };
  for (const regencase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batround = c.round;
    // The same value as the round of the late case, so that case checks the boundary itself: a
    // round equal to batlate already counts as late.
    batlate = BATSTARVE - BATLATEBEFORE;
    batwinner = 0;
    const int32_t u = captive(5, {{fxid("varregen"), 10}}, c.flags, c.owner);
    unittab[u].hp = static_cast<int16_t>(c.hp);
    // Cases without scripted draws expect a result that does not hang on chance; a fixed seed
    // still makes the run repeatable.
    if (c.draws.empty()) seedrnd(5);
    else scriptdraws(c.draws);
    doturneffects(u, c.n);
    EXPECT_EQ(unittab[u].hp, c.after);
    killunit(u);
  }
}

TEST_F(TurnEffects, OnlyTheWoundedAndTheFallenRegenerate) {
  // Regeneration 10 of 40 hit points heals 5 a round; the rate is asked of
  // every unit, the maximum only of those that regenerate.
  struct healcase {
    const char *what;
    int32_t hp, rate;
    uint64_t flags;
    bool swallowed;
    int32_t after;
    // Whether the log names 5 hit points regenerated. The decaying unit with regeneration says so
    // too, although it ends at 33: it gains 5 and then loses 2 to decay, and the line gives the
    // healing alone.
    bool says;
  };
  const healcase cases[] = {
      {"whole", 40, 10, 0, false, 40, false},
      {"wounded", 30, 10, 0, false, 35, true},
      {"wounded without regeneration", 30, 0, 0, false, 30, false},
      {"petrified", 30, 10, UST_PETRIFIED, false, 30, false},
      {"swallowed", 30, 10, 0, true, 30, false},
      {"decaying without regeneration", 30, 0, UST_DECAYING, false, 28, false},
      {"decaying and regenerating", 30, 10, UST_DECAYING, false, 33, true},
  };
  for (const healcase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = 0;
    // At a rate of 0 the ability is left out altogether rather than given with a value of 0, so
    // the template really has no regeneration.
    const int32_t u = c.rate > 0 ? captive(5, {{fxid("varregen"), c.rate}}, c.flags) : captive(5, {}, c.flags);
    unittab[u].hp = static_cast<int16_t>(c.hp);
    if (c.swallowed) {
      // The unit leaves the grid while its coordinates still name its cell; only then is x turned
      // into the mark of a swallowed unit. For such a unit y holds the number of the swallower,
      // and -1 means that there is none here to digest it.
      removefrombattlefield(u);
      unittab[u].x = UNITX_SWALLOWED;
      unittab[u].y = -1;
    }
    // The petrified stay so: the draw of their ending is scripted to miss.
    scriptdraws({{100, 10, 99}});
    doturneffects(u, 0);
    EXPECT_EQ(unittab[u].hp, c.after);
    EXPECT_EQ(logged("Test Captive regenerates 5 HP"), c.says);
    killunit(u);
  }
}

// Each case adds regeneration from one source or blocks it, and compares the healing with the rate
// of the full rule. At 40 hit points a rate of 15 gives 15 x 40 / 100 + 1 = 7, so 30 becomes 37.
// Rates of 0 and below heal nothing, not even the one point that the formula adds.
TEST_F(TurnEffects, EverySourceOfRegenerationCounts) {
  // A unit of 30 of 40 hit points regains what the full rule's rate gives:
  // 5 a round at a rate of 10, 3 at a rate of 5. The rate of a unit with
  // nothing beyond a template without regeneration is read without the full
  // rule, so every other source must still be found.
  struct ratecase {
    const char *what;
    std::initializer_list<fxpair> fx;  // the template's
    uint64_t spec;                     // the template's
    // Applied to the unit once it stands. These are lambdas without captures, so that they fit a
    // plain function pointer; they reach the unit by its number and the rest through globals.
    void (*extra)(int32_t u);
    int32_t rate;  // the full rule's
    int32_t after;
  };
  const ratecase cases[] = {
      {"no regeneration at all", {}, 0, [](int32_t) {}, 0, 30},
      {"the template's rate", {{fxid("varregen"), 10}}, 0, [](int32_t) {}, 10, 35},
      {"a regenerating template", {}, SPEC_REGENERATION, [](int32_t) {}, 5, 33},
      {"both of the template's", {{fxid("varregen"), 10}}, SPEC_REGENERATION, [](int32_t) {}, 15, 37},
      {"a regeneration bonus", {}, 0, [](int32_t u) { unittab[u].flags2 |= BONUS_REGENERATES; }, 5, 33},
      {"an extra ability", {}, 0, [](int32_t u) { setextraability(u, fxid("varregen"), 10); }, 10, 35},
      {"an item's rate", {}, 0,
       [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(5, {{fxid("varregen"), 10}})); }, 10, 35},
      {"an item's bonus", {}, 0,
       [](int32_t u) { unittab[u].items[0] = static_cast<int16_t>(makeitem(5, {}, 0, 0, BONUS_REGENERATES)); }, 5,
       33},
      {"a blessing that reaches the unit", {}, 0,
       [](int32_t u) {
         // The blessing belongs to player 0, not to the unit. It reaches only units marked as
         // blessable, which is why the later case with the same blessing and no mark stays at 30.
         bless(0, fxid("varregen"), 10);
         unittab[u].flags2 |= BONUS_BLESSABLE;
       },
       10, 35},
      {"a blessing that does not", {}, 0, [](int32_t) { bless(0, fxid("varregen"), 10); }, 0, 30},
      {"a body that does not heal", {{fxid("varregen"), 10}}, SPEC_NOHEAL, [](int32_t) {}, 0, 30},
      {"false life heals it", {{fxid("varregen"), 10}, {fxid("falselife"), 1}}, SPEC_NOHEAL, [](int32_t) {}, 10, 35},
      {"a rate below nothing", {{fxid("varregen"), -10}}, 0, [](int32_t) {}, -10, 30},
  };
  // Also while the templates' masks answer which abilities a template lacks.
  for (const bool masked : {false, true}) {
    for (const ratecase &c : cases) {
      SCOPED_TRACE(masked ? "masked" : "unmasked");
      SCOPED_TRACE(c.what);
      emptyfield(40);
      clearbattlelog();
      batround = 0;
      const int32_t u = captive(5, c.fx, 0);
      // captive does not touch spec, so it is set here and set back to 0 at the end of the case.
      montab[BOUND].spec = c.spec;
      unittab[u].hp = 30;
      c.extra(u);
      // Asked before the round, so that a source set up wrongly stops the test here instead of
      // showing up as a puzzling number of hit points.
      ASSERT_EQ(regenerationwith(u, unitmonsterflags(u)), c.rate);
      // Started only when template, unit and extras are complete, and ended before the template is
      // changed again, so that no change to it falls between the two calls.
      if (masked) beginmonlookup();
      seedrnd(5);
      const randstate before = rndstate();
      doturneffects(u, 0);
      if (masked) endmonlookup();
      // Healing the living must not use up a draw, whichever way the rate is found; otherwise the
      // random sequence of the whole battle would shift.
      EXPECT_EQ(drawssince(before), 0);
      EXPECT_EQ(unittab[u].hp, c.after);
      // For a unit that gains nothing, the text looked for is "regenerates 0 HP", and it must not
      // be there.
      EXPECT_EQ(logged("Test Captive regenerates " + std::to_string(c.after - 30) + " HP"), c.after > 30);
      killunit(u);
      montab[BOUND].spec = 0;
      // Blessings are kept with the player and outlast the unit, so without this the next case
      // would start with the rate of this one.
      for (auto &pair : playertab[0].blessfx) pair[0] = pair[1] = 0;
    }
  }
}

// A rate and a body beyond any template's, as a replay may bring them, heal
// no more than hit points hold.
TEST_F(TurnEffects, AHugeRegenerationOfAHugeBodyHealsToTheMostHitPointsHeld) {
  constexpr int32_t HPBONUS = 20;  // hit points added
  emptyfield(40);
  batround = 0;
  const int32_t u = captive(5, {}, 0);
  setextraability(u, HPBONUS, 1000000);
  // A rate of a million on a body of about a million hit points multiplies to about 10^12, far
  // beyond 32 bits. The result must still end at HPLIMIT and not wrap around to a small or
  // negative number.
  setextraability(u, fxid("varregen"), 1000000);
  unittab[u].hp = 30;
  doturneffects(u, 0);
  EXPECT_EQ(unittab[u].hp, HPLIMIT);
  killunit(u);
}

// With a shrink threshold of 20, a unit at 20 or 3 hit points changes and one at 21 stays. With a
// grow threshold of 30, 30 changes and 29 stays. A unit at 0 is below the shrink threshold but
// counts as fallen and keeps its template.
TEST_F(TurnEffects, OnlyTemplatesThatGrowOrShrinkChangeTheirUnits) {
  // Shrinking at or below its threshold takes the next template, growing
  // at or above it the one before; only the living change.
  constexpr int32_t SMALLER = BOUND + 1;
  plaintemplate(SMALLER, "Test Smaller");
  // The same maximum as BOUND, so the two templates differ in their thresholds and not in hit
  // points.
  montab[SMALLER].hp = 40;
  if (monlast < SMALLER) monlast = SMALLER;
  struct sizecase {
    const char *what;
    int32_t mnr;
    int32_t shrink, grow;  // thresholds of the unit's template, 0 none
    int32_t hp;
    int32_t after;
  };
  const sizecase cases[] = {
      {"neither", BOUND, 0, 0, 10, BOUND},
      {"shrinks at its threshold", BOUND, 20, 0, 20, SMALLER},
      {"shrinks below it", BOUND, 20, 0, 3, SMALLER},
      {"stays above it", BOUND, 20, 0, 21, BOUND},
      {"grows at its threshold", SMALLER, 0, 30, 30, BOUND},
      {"stays below it", SMALLER, 0, 30, 29, SMALLER},
      {"the fallen stay", BOUND, 20, 0, 0, BOUND},
  };
  for (const sizecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    batround = 0;
    // This test does not go through captive, so it must clear the abilities itself. Both templates
    // are cleared, since the cases give thresholds now to one and now to the other.
    for (const int32_t m : {BOUND, SMALLER})
      for (fxpair &p : montab[m].fx) p = {0, 0};
    if (c.shrink) giveability(c.mnr, fxid("shrinkhp"), c.shrink);
    if (c.grow) giveability(c.mnr, fxid("growhp"), c.grow);
    // Built directly because captive always takes BOUND, while the growing cases start from the
    // smaller template.
    const int32_t u = stand(soldier(0, c.mnr), 10, 5);
    unittab[u].hp = static_cast<int16_t>(c.hp);
    seedrnd(5);
    doturneffects(u, 0);
    EXPECT_EQ(unittab[u].mnr, c.after);
    killunit(u);
  }
}

TEST_F(TurnEffects, OnlyOpenWaterDrowns) {
  // A unit drowns where willdrown says it would: on open water, not where a
  // piece bridges it, and not when it flies.
  struct watercase {
    const char *what;
    int16_t ground;
    bool bridge, flies;
    bool drowns;
  };
  const watercase cases[] = {
      {"plain ground", 0, false, false, false},
      {"water", BGR_WATER, false, false, true},
      {"deep water", BGR_DEEP, false, false, true},
      {"a river", BGR_RIVER, false, false, true},
      {"ice", BGR_ICE, false, false, false},
      {"the black sea", BGR_BLACKSEA, false, false, false},
      {"a bridge over deep water", BGR_DEEP, true, false, false},
      {"a flier over deep water", BGR_DEEP, false, true, false},
  };
  for (const watercase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = 0;
    const int32_t u = captive(5, {}, 0);
    montab[BOUND].spec = 0;
    montab[BOUND].move = c.flies ? MV_FLYING : 0;
    // The cell on which captive puts its unit; the bridge piece below is laid over the same cell.
    batcell(10, 5)->ground = c.ground;
    const int32_t bridge = c.bridge ? piece(WALKPIECE, 10, 5) : -1;
    // Ties the test to willdrown: the forecast is checked first, then the round must hurt the unit
    // in just the cases where the forecast said so.
    ASSERT_EQ(willdrown(u, 10, 5) != 0, c.drowns);
    seedrnd(5);
    doturneffects(u, 0);
    EXPECT_EQ(logged("Test Captive takes 1 point of damage from drowning"), c.drowns);
    EXPECT_EQ(unittab[u].hp, c.drowns ? 39 : 40);
    killunit(u);
    // -1 stands for no bridge, and only a real piece may be taken away.
    if (bridge >= 0) killunit(bridge);
    // captive leaves move alone, so the flying of the last case would otherwise stay on the
    // template.
    montab[BOUND].move = 0;
  }
}

// Up to three draws decide. The first, out of 30, ends the confusion when below the magic
// resistance. If it lasts, a second out of 100 must fall below 10 for the unit to turn. The third
// picks the side: 50 and above joins the opponents, below 50 makes the unit independent. A unit
// that is already independent joins someone even on a low draw, and after the battle the third
// draw is not taken.
TEST_F(TurnEffects, ConfusionEndsOrChangesSides) {
  struct confusecase {
    const char *what;
    int32_t owner, n;
    std::vector<drawwant> draws;
    int32_t newowner;
    bool confused;
    int32_t drawn;
  };
  // Magic resistance 5 ends the confusion on a draw of 0..4 of 30.
  const confusecase cases[] = {
      {"it ends", 0, 0, {{30, 0, 4}}, 0, false, 1},
      {"it lasts", 0, 0, {{30, 5, 29}, {100, 10, 99}}, 0, true, 2},
      {"it joins the other side", 0, 0, {{30, 5, 29}, {100, 0, 9}, {100, 50, 99}}, 1, true, 3},
      {"it goes its own way", 0, 0, {{30, 5, 29}, {100, 0, 9}, {100, 0, 49}}, PL_INDEPENDENTS, true, 3},
      {"an independent always joins someone", PL_INDEPENDENTS, 0, {{30, 5, 29}, {100, 0, 9}, {100, 0, 49}}, 1,
       true, 3},
      {"after the battle it stays", 0, 1, {{30, 5, 29}, {100, 0, 9}}, 0, true, 2},
  };
  for (const confusecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    montab[BOUND].mr = 5;
    const int32_t u = captive(5, {}, UST_CONFUSED, c.owner);
    // A unit of player 1 gives the confused captive a side to join; the expected new owner 1 is
    // the owner of this unit.
    const int32_t foe = stand(soldier(1, BOUND), 30, 5);
    scriptdraws(c.draws);
    const randstate before = rndstate();
    doturneffects(u, c.n);
    EXPECT_EQ(drawssince(before), c.drawn);
    EXPECT_EQ(unittab[u].owner, c.newowner);
    EXPECT_EQ((unittab[u].flags & UST_CONFUSED) != 0, c.confused);
    // The line must appear exactly when the owner changes, so a unit that stays confused with its
    // old side says nothing.
    EXPECT_EQ(logged("Test Captive switches sides"), c.newowner != c.owner);
    killunit(u);
    killunit(foe);
  }
}

// Starts each state alone on a healthy captive and runs one round. Most limits are tested with the
// last draw that ends the state and the first that does not, such as 9 and 10 for paralysis. The
// draws must match in number and order, since a blow draws for its affliction before the state
// draws for its end.
TEST_F(TurnEffects, EachStateRunsItsCourse) {
  constexpr int32_t ANY = -999;
  struct statecase {
    const char *what;
    int32_t n, round;
    void (*setup)(int32_t u);
    std::vector<drawwant> draws;
    int32_t hp;           // ANY: not looked at
    // Two masks: the bits of the first must be gone and those of the second must be there, whether
    // they stayed or were newly set, as with the fire caught from flames. Other flags are not
    // looked at.
    uint64_t cleared, set;
    const char *line;     // in the battle log, or null
    int32_t drawn;        // ANY: not counted
  };
  // A blow of a few points draws once for an affliction; 199 of 200 spares.
  const drawwant spared = {200, 199, 199};
  const statecase cases[] = {
      {"decay", 0, 0, [](int32_t u) { unittab[u].flags |= UST_DECAYING; }, {spared}, 38, 0, UST_DECAYING,
       "Test Captive takes 2 point of damage from decay", 1},
      {"the unaging do not decay", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_DECAYING;
         // Here decay costs nothing and takes no draw, and the state itself is removed.
         montab[BOUND].spec |= SPEC_UNAGING;
       },
       {}, 40, UST_DECAYING, 0, nullptr, 0},
      {"a ship's part sinks", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_COLLAPSING;
         // Given to the template after captive has cleared its abilities; the captive of the next
         // case clears it again.
         giveability(BOUND, FX_SHIPPARTOF, 1);
       },
       {{200, 199, 199}}, 30, 0, UST_COLLAPSING, "Test Captive sinking", ANY},
      {"paralysis ends below 10", 0, 0, [](int32_t u) { unittab[u].flags |= UST_PARALYZED; }, {{100, 9, 9}}, 40,
       UST_PARALYZED, 0, "Test Captive is no longer paralyzed", 1},
      {"paralysis lasts at 10", 0, 0, [](int32_t u) { unittab[u].flags |= UST_PARALYZED; }, {{100, 10, 10}}, 40, 0,
       UST_PARALYZED, nullptr, 1},
      {"sleep ends below 5", 0, 0, [](int32_t u) { unittab[u].flags |= UST_ASLEEP; }, {{100, 4, 4}}, 40, UST_ASLEEP,
       0, "Test Captive awakens", 1},
      {"sleep lasts at 5", 0, 0, [](int32_t u) { unittab[u].flags |= UST_ASLEEP; }, {{100, 5, 5}}, 40, 0,
       UST_ASLEEP, nullptr, 1},
      {"no waking before the battle", 0, -3, [](int32_t u) { unittab[u].flags |= UST_ASLEEP; }, {}, 40, 0,
       UST_ASLEEP, nullptr, 0},
      {"a tree returns below 15", 0, 0, [](int32_t u) { unittab[u].flags |= UST_TREE; }, {{100, 14, 14}}, 40,
       UST_TREE, 0, "Test Captive is no longer transformed into a tree", 1},
      {"gold returns below 5", 0, 0, [](int32_t u) { unittab[u].flags |= UST_GOLD; }, {{100, 4, 4}}, 40, UST_GOLD, 0,
       "Test Captive is no longer turned to gold", 1},
      {"gold stays at 5", 0, 0, [](int32_t u) { unittab[u].flags |= UST_GOLD; }, {{100, 5, 5}}, 40, 0, UST_GOLD,
       nullptr, 1},
      {"bleeding stops below 20", 0, 0, [](int32_t u) { unittab[u].flags |= UST_BLEEDING; },
       {spared, {100, 19, 19}}, 39, UST_BLEEDING, 0, "Test Captive takes 1 point of damage from bleeding", 2},
      {"bleeding goes on at 20", 0, 0, [](int32_t u) { unittab[u].flags |= UST_BLEEDING; }, {spared, {100, 20, 20}},
       39, 0, UST_BLEEDING, nullptr, 2},
      {"a lifeless body does not bleed", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_BLEEDING;
         // Bleeding does no harm here and takes no draw, yet the flag stays on, unlike decay on
         // the unaging.
         montab[BOUND].spec |= bit(45);
       },
       {}, 40, 0, UST_BLEEDING, nullptr, 0},
      {"numbness ends below the strength", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_NUMBNESS;
         // Numbness takes 1 off the strength that is used to shake it off. With both draws at 0,
         // the 3 left here is enough, while the 2 left in the next case is not.
         montab[BOUND].str = 4;  // numb: 3
       },
       {{4, 0, 0}, {4, 0, 0}}, 40, UST_NUMBNESS, 0, nullptr, 2},
      {"numbness weakens its own escape", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_NUMBNESS;
         montab[BOUND].str = 3;  // numb: 2
       },
       {{4, 0, 0}, {4, 0, 0}}, 40, 0, UST_NUMBNESS, nullptr, 2},
      {"ice thaws below 20", 0, 0, [](int32_t u) { unittab[u].flags |= UST_ICE; }, {spared, {100, 19, 19}}, 39,
       UST_ICE, 0, "Test Captive takes 1 point of damage from cold", 2},
      {"the cold-proof only thaw", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_ICE;
         montab[BOUND].spec |= bit(1);
       },
       {{100, 20, 20}}, 40, 0, UST_ICE, nullptr, 1},
      {"poison wears off by a tenth and one", 0, 0, [](int32_t u) { unittab[u].poison = 25; }, {spared}, 37, 0, 0,
       "Test Captive takes 3 points of damage from poison", 1},
      {"petrification ends by magic resistance", 0, 0,
       [](int32_t u) {
         unittab[u].flags |= UST_PETRIFIED;
         // Raised from the 1 that the loop sets before each setup. The first draw below 10 opens
         // the attempt, and two more draws out of 4 are then set against the magic resistance.
         montab[BOUND].mr = 20;
       },
       {{100, 9, 9}, {4, 0, 0}, {4, 0, 0}}, 40, UST_PETRIFIED, 0, "Test Captive is no longer petrified", 3},
      {"petrification lasts above 9", 0, 0, [](int32_t u) { unittab[u].flags |= UST_PETRIFIED; }, {{100, 10, 10}},
       40, 0, UST_PETRIFIED, nullptr, 1},
      {"standing in flames", 0, 0, [](int32_t) { batcell(10, 5)->ground = BGR_FLAMES; }, {}, 40, 0, UST_BURNING,
       "Test Captive catches fire from standing in flames", 0},
      {"the fireproof stand in flames", 0, 0,
       [](int32_t) {
         batcell(10, 5)->ground = BGR_FLAMES;
         // The fireproof unit must not catch fire at all: no flag, no line and no draw.
         montab[BOUND].spec |= bit(0);
       },
       {}, 40, 0, 0, nullptr, 0},
      {"deep water drowns", 0, 0, [](int32_t) { batcell(10, 5)->ground = BGR_DEEP; }, {spared}, 39, 0, 0,
       "Test Captive takes 1 point of damage from drowning", 1},
  };
  for (const statecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    // The round matters for the case at -3, where a sleeper gets no draw to wake up.
    batround = c.round;
    const int32_t u = captive(5, {}, 0);
    // Reset before the setup runs, because setups add bits to spec or raise mr, and captive would
    // carry both into the next case.
    montab[BOUND].spec = 0;
    montab[BOUND].mr = 1;
    c.setup(u);
    if (c.draws.empty()) seedrnd(5);
    else scriptdraws(c.draws);
    const randstate before = rndstate();
    doturneffects(u, c.n);
    if (c.drawn != ANY) {
      EXPECT_EQ(drawssince(before), c.drawn);
    }
    if (c.hp != ANY) {
      EXPECT_EQ(unittab[u].hp, c.hp);
    }
    EXPECT_EQ(unittab[u].flags & c.cleared, 0u);
    EXPECT_EQ(unittab[u].flags & c.set, c.set);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    }
    unittab[u].poison = 0;
    killunit(u);
  }
}

// Resistance changes both the damage and the chance that the fire ends. A burn of 2 becomes 2 -
// 160 / 100 = 1 at a resistance of 80 and 2 + 100 / 100 = 3 at -50. The fire goes out on a draw
// below 25 without resistance, below 10 at -50 and below 5 at -80.
TEST_F(TurnEffects, FireAgainstResistance) {
  // After the battle: a 1 x 1 unit burns for 1 + (0 or 1), the blow draws
  // for an affliction (199 of 200 spares it), then one draw for the spread
  // that no longer happens, then maybe one for the end.
  struct firecase {
    const char *what;
    int32_t resist;
    std::vector<drawwant> draws;
    int32_t damage;
    bool burning;
    // 3 draws are the damage, the affliction and the spread. The fourth, for the end of the fire,
    // is missing at a resistance of 80, where the fire goes out without a draw.
    int32_t drawn;
  };
  const firecase cases[] = {
      {"80 resistance always ends it", 80, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}}, 1, false, 3},
      {"none, below 25", 0, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}, {100, 0, 24}}, 2, false, 4},
      {"none, at 25", 0, {{2, 0, 0}, {200, 199, 199}, {100, 0, 99}, {100, 25, 25}}, 1, true, 4},
      {"-50, below 10", -50, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}, {100, 9, 9}}, 3, false, 4},
      {"-50, at 10", -50, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}, {100, 10, 10}}, 3, true, 4},
      {"-80, at 5", -80, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}, {100, 5, 5}}, 3, true, 4},
      {"-80, below 5", -80, {{2, 1, 1}, {200, 199, 199}, {100, 0, 99}, {100, 4, 4}}, 3, false, 4},
  };
  for (const firecase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t u = captive(5, {{fxid("fireres"), c.resist}}, UST_BURNING);
    scriptdraws(c.draws);
    const randstate before = rndstate();
    doturneffects(u, 1);
    EXPECT_EQ(drawssince(before), c.drawn);
    EXPECT_EQ(unittab[u].hp, 40 - c.damage);
    EXPECT_EQ((unittab[u].flags & UST_BURNING) != 0, c.burning);
    killunit(u);
  }
  // The division drops the fraction: 7 x 80 / 100 is 5.6 and counts as 5, so 2 points of damage
  // are left.
  EXPECT_EQ(firedamage(7, 80), 7 - 560 / 100);
}

}  // namespace

TEST_F(TurnEffects, EveryStateIsAskedAlsoOfTheFallen) {
  // The round's states are asked only of a unit in one of them: one in
  // none draws nothing and says nothing, while each state alone, on the
  // fallen as on the living, still takes its course.
  constexpr int32_t EATER = 1926;
  constexpr int32_t ANY = -999;
  plaintemplate(EATER, "Test Eater");
  if (monlast < EATER) monlast = EATER;
  // The swallowed captive loses these 3 points in a round and goes from 40 to 37.
  giveability(EATER, fxid("digest"), 3);
  struct fallencase {
    const char *what;
    int32_t hp, n;
    uint64_t flags, flags2;
    int16_t poison;
    bool swallowed;
    int32_t drawn;     // ANY: not counted
    int32_t after;     // hit points
    const char *line;  // in the battle log, or null
  };
  // The fallen are hurt by the same amounts as the living: a poison of 25 takes 25 / 10 + 1 = 3,
  // from -3 to -6, decay takes 2 and bleeding 1. Marks such as temporary or afraid do not count as
  // a state that has to run its course.
  const fallencase cases[] = {
      {"a fallen unit in no state", -3, 5, 0, 0, 0, false, 0, -3, nullptr},
      {"a living unit in no state", 40, 5, 0, 0, 0, false, 0, 40, nullptr},
      {"a fallen unit only marked", -3, 5, UST_TEMPORARY | UST_AFRAID, 0, 0, false, 0, -3, nullptr},
      {"a poisoned fallen unit", -3, 5, 0, 0, 25, false, ANY, -6, "Test Captive takes 3 points of damage from poison"},
      {"a decaying fallen unit", -3, 5, UST_DECAYING, 0, 0, false, ANY, -5, nullptr},
      {"a bleeding fallen unit", -3, 5, UST_BLEEDING, 0, 0, false, ANY, -4, nullptr},
      {"a rage that ends after the battle", 40, 5, 0, BONUS_BERSERK, 0, false, ANY, 32, "Test Captive stops being berserk"},
      {"a swallowed unit", 40, 0, 0, 0, 0, true, ANY, 37, "Test Captive takes 3 points of damage from digestion"},
  };
  for (const fallencase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    clearbattlelog();
    batround = 0;
    // Player 1 wins and the captive belongs to player 0, so no fallen captive here is on the
    // winning side.
    batwinner = 1;
    const int32_t u = captive(5, {}, c.flags);
    montab[BOUND].spec = 0;
    unittab[u].hp = static_cast<int16_t>(c.hp);
    unittab[u].flags2 |= c.flags2;
    unittab[u].poison = c.poison;
    const int32_t eater = stand(soldier(1, EATER), 20, 5);
    if (c.swallowed) {
      removefrombattlefield(u);
      unittab[u].x = UNITX_SWALLOWED;
      // The number of the swallower, through which the digestion of the eater's template reaches
      // the captive.
      unittab[u].y = eater;
    }
    // The rage's draw (below 2 n + 5) ends it.
    if (c.flags2 != 0) scriptdraws({{100, 0, 0}});
    else seedrnd(5);
    // Every unit asked, whatever its state, ends a round it skipped.
    unittab[u].flags |= SKIPPEDROUND;
    const randstate before = rndstate();
    doturneffects(u, c.n);
    if (c.drawn != ANY) {
      EXPECT_EQ(drawssince(before), c.drawn);
    }
    EXPECT_EQ(unittab[u].flags & SKIPPEDROUND, 0u);
    EXPECT_EQ(unittab[u].hp, c.after);
    if (c.line) {
      EXPECT_TRUE(logged(c.line));
    } else if (c.drawn == 0) {
      // For a unit in no state the log must be empty, which -1 stands for. The decaying and
      // bleeding cases have no line either, but they do draw, and their log is not checked.
      EXPECT_EQ(batloglast, -1);
    }
    unittab[u].poison = 0;
    killunit(u);
    killunit(eater);
  }
}

// Each case runs twice from the same seed, first undrawn and then drawn. The undrawn pass must
// raise no text, the drawn one exactly the text expected, and both must leave the random generator
// in the same state.
TEST_F(TurnEffects, FloatingTextsRiseWhileTheBattleIsDrawn) {
  // Healing rises in white over the unit healed, damage in red over the unit
  // hurt; an undrawn battle raises none, and no text changes the draws.
  constexpr int32_t EATER = 1926;
  plaintemplate(EATER, "Test Eater");
  if (monlast < EATER) monlast = EATER;
  giveability(EATER, fxid("incorporate"), 4);
  struct textcase {
    const char *what;
    void (*setup)(int32_t u, int32_t eater);
    const char *text;  // null: none raised
    bool overeater;
    bool red;
  };
  const textcase cases[] = {
      {"regeneration", [](int32_t u, int32_t) {
         giveability(BOUND, fxid("varregen"), 10);
         unittab[u].hp = 30;
       },
       "+5", false, false},
      {"a ship's part sinking", [](int32_t u, int32_t) {
         unittab[u].flags |= UST_COLLAPSING;
         giveability(BOUND, FX_SHIPPARTOF, 1);
       },
       "10", false, true},
      {"bleeding", [](int32_t u, int32_t) { unittab[u].flags |= UST_BLEEDING; }, "1", false, true},
      {"the fallen bleed unseen", [](int32_t u, int32_t) {
         unittab[u].flags |= UST_BLEEDING;
         // At -2 hit points the unit still bleeds, but no text rises over it even while the battle
         // is drawn.
         unittab[u].hp = -2;
       },
       nullptr, false, true},
      {"incorporation feeds the swallower", [](int32_t u, int32_t eater) {
         removefrombattlefield(u);
         unittab[u].x = UNITX_SWALLOWED;
         unittab[u].y = static_cast<int16_t>(eater);
       },
       "+4", true, false},
  };
  for (const textcase &c : cases) {
    // The state of the generator after each pass, indexed by shown: 0 undrawn, 1 drawn.
    randstate after[2];
    for (const uint8_t shown : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + (shown ? ", drawn" : ", undrawn"));
      emptyfield(40);
      clearbattletexts();
      batshow = shown;
      infight = 1;
      // Under this view the test expects ten units of the picture to a cell: about 100 over the
      // captive in column 10 and about 200 over the eater in column 20.
      batview = {0, 0, 10, 0, 0, 0, 0};
      const int32_t u = captive(5, {}, 0);
      montab[BOUND].spec = 0;
      const int32_t eater = stand(soldier(1, EATER), 20, 5);
      c.setup(u, eater);
      // The same seed in both passes is what makes the two final states comparable.
      seedrnd(5);
      doturneffects(u, 0);
      after[shown] = rndstate();
      if (shown && c.text) {
        // Exactly one text, at index 0. The check stops the test before the entry is read if none
        // was raised.
        ASSERT_EQ(floattextlast, 0);
        EXPECT_STREQ(floattext[0].text, c.text);
        // Over the eater, 20 cells in, or over the captive, 10 in.
        EXPECT_NEAR(floattext[0].x, c.overeater ? 200.0f : 100.0f, 10.0f);
        // The green part tells the two colours apart: white has it in full, red has none.
        EXPECT_FLOAT_EQ(floattext[0].g, c.red ? 0.0f : 1.0f);
      } else {
        EXPECT_EQ(floattextlast, -1);
      }
      killunit(u);
      killunit(eater);
    }
    // Compared once both passes are done. A single draw more or less for the floating text would
    // make drawn and undrawn battles run differently.
    EXPECT_EQ(memcmp(&after[0], &after[1], sizeof after[0]), 0) << c.what;
  }
  // The fixture does not restore these, so the test switches the drawing off again itself.
  batshow = 0;
  infight = 0;
  clearbattletexts();
}

TEST_F(TurnEffects, DamageLinesNameTheirPointsAsThePluralRuleDoes) {
  // Poison takes a tenth and one each round. The counts alternate between
  // one and more, so a line cannot keep the word of the line before it.
  const int16_t poisons[] = {5, 12, 3, 95, 9, 300};
  emptyfield(40);
  for (const int16_t poison : poisons) {
    SCOPED_TRACE(poison);
    clearbattlelog();
    batround = 0;
    const int32_t u = captive(5, {}, 0);
    montab[BOUND].spec = 0;
    // More than the template's 40, and far above the largest blow of 31, so the unit stays alive
    // in each case.
    unittab[u].hp = 400;
    unittab[u].poison = poison;
    seedrnd(5);
    doturneffects(u, 0);
    const int32_t z = poison / 10 + 1;
    char word[PLURALNAME_SIZE];
    // The expected word comes from the same plural rule, so the test holds the log line to that
    // rule instead of to a spelling of its own.
    pluralname(z, "point", word);
    EXPECT_TRUE(logged("Test Captive takes " + std::to_string(z) + " " + word + " of damage from poison"));
    unittab[u].poison = 0;
    killunit(u);
  }
}
