// Star readings, Hades and tainted magic at the month's end.
#include "turn/stars.h"

#include <gtest/gtest.h>

#include "runtime/rng.h"
#include "turn/monthworldfixture.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// Runs the monthly steps for star readings, tainted magic and Hades, and checks the counters,
// player flags, unit marks and news they leave. Most tests are tables whose rows start from
// again(), set the counters and call one step. Where luck matters, a seed is searched first with a
// lambda that repeats the step's own draws in order. Such a lambda has to follow any change in the
// order of draws, or the rows no longer get the outcome they name.
constexpr int32_t STARGAZER = 1901;
// These four texts are compared whole with the month's news, so a change of a single word in the
// game's message fails the test.
const char *const UNTAINTED =
    "The magic is no longer tainted and the horrors are no longer a major threat. Magic rituals can now be performed "
    "as usual.";
const char *const TAINTED =
    "Horrors are drawing closer to our world and magic has become tainted. Performing any magical ritual is likely to "
    "attract horrors from the Void. Beware of using complex magic and stay away from places where the boundary "
    "between the worlds is thin.";
const char *const HADESNEAR =
    "Hades, the realm of the dead, has shifted unusually close to the realm of the living. Dispossessed spirits are "
    "likely to appear in places where there has been much death and the Veil between worlds has become thin. There "
    "is no telling how long this anomalous conjunction will last.";
const char *const HADESGONE =
    "Hades has returned to normal alignment with Veltmark. Dispossessed spirits are no longer able to cross the Veil "
    "between Life and Death.";

class Stars : public monthworld {
 protected:
  void SetUp() override {
    monthworld::SetUp();
    monlast = STARGAZER;
    plaintemplate(STARGAZER, "Test Stargazer");
    montab[STARGAZER].fx[0] = {FX_AUTOASTROLOGY, 1};
  }
};

// The darkest reading shortens its own months, never below one.
TEST_F(Stars, TheDarkestReadingIsShorter) {
  const struct {
    const char *name;
    int32_t months;  // the first roll of the reading
    bool dark;
    int16_t wantmonths;
  } cases[] = {{"one month stays one", 1, true, 1},
               {"two become one", 2, true, 1},
               {"three become two", 3, true, 2},
               {"an ordinary reading keeps its months", 3, false, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    // A reading is made when the count has run down to its last month; with more left the step
    // merely counts down and draws nothing.
    starmonths = 1;
    ASSERT_NE(seedwhere([&] {
                // The draws of a reading in order: the length in months, a roll of three, a chance
                // of 33 in 100, and after that chance succeeds a roll of five whose 0 gives the
                // darkest reading.
                if (rolldieopenhalf(4) != c.months) return false;
                // Its value is irrelevant to the rows, but leaving it out would shift the rolls
                // that follow.
                rnd(3);
                const bool second = rnd(100) < 33;
                return c.dark ? second && rnd(5) == 0 : !second;
              }),
              0u);
    starreading();
    EXPECT_EQ(starmonths, c.wantmonths);
    if (c.dark) {
      // The darkest reading lies outside the range of -1 to 1 that ordinary readings keep to.
      EXPECT_EQ(starcontrol, -2);
    } else {
      EXPECT_GE(starcontrol, -1);
      EXPECT_LE(starcontrol, 1);
    }
  }
}

TEST_F(Stars, AutomaticAstrologyIsLostOnlyAtTheNextReading) {
  const int32_t u = putunit(4, 4, 3, STARGAZER);
  // Player 5 holds the flag without a stargazer, so the first reading has to take it away as well
  // as grant it to player 3.
  playertab[5].pflags = PFLAG_AUTOASTROLOGY;
  starmonths = 1;
  starreading();
  EXPECT_EQ(playertab[3].pflags & PFLAG_AUTOASTROLOGY, PFLAG_AUTOASTROLOGY);
  EXPECT_EQ(playertab[5].pflags & PFLAG_AUTOASTROLOGY, 0);
  // The stargazer dies between readings. Going from 3 months to 2 uses no draws and leaves the
  // flag alone; the reading after that finds no living stargazer and clears it.
  unittab[u].hp = 0;
  starmonths = 3;
  const randstate before = rndstate();
  starreading();
  EXPECT_EQ(drawssince(before), 0);
  EXPECT_EQ(starmonths, 2);
  EXPECT_EQ(playertab[3].pflags & PFLAG_AUTOASTROLOGY, PFLAG_AUTOASTROLOGY);
  starmonths = 1;
  starreading();
  EXPECT_EQ(playertab[3].pflags & PFLAG_AUTOASTROLOGY, 0);
  EXPECT_GE(starmonths, 1);
}

// Horrors mark units only while magic is tainted and only where the worlds
// touch; the Horrors' own are never marked, a marked unit can only gain the
// greater mark.
TEST_F(Stars, TaintedMagicMarksUnitsAtThinPlaces) {
  const struct {
    const char *name;
    int32_t taint;
    // Both signs count as thin, as 4 and -4 are each expected to mark the unit; 0 is an ordinary
    // square.
    int16_t portal;
    int32_t owner;
    uint64_t before;
    bool greater;  // the greater mark's draw is below 10
    uint64_t after;
  } cases[] = {
      {"a thin place", 2, 4, 0, 0, false, UST_HORRORMARK},
      {"the other kind of thin place", 2, -4, 0, 0, false, UST_HORRORMARK},
      {"magic not tainted", 0, 4, 0, 0, false, 0},
      {"an ordinary square", 2, 0, 0, 0, false, 0},
      {"a unit of the Horrors", 2, 4, PL_HORRORS, 0, false, 0},
      {"marked before, lucky", 2, 4, 0, UST_HORRORMARK, true, UST_HORRORMARK | UST_GREATHORRORMARK},
      {"marked before, unlucky", 2, 4, 0, UST_HORRORMARK, false, UST_HORRORMARK},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    taintleft = c.taint;
    squares[6][6].portal = c.portal;
    const int32_t u = putunit(6, 6, c.owner, MW_SOLDIER);
    unittab[u].flags = c.before;
    // A marked unit first has its draw for horrors, which must fail.
    ASSERT_NE(seedwhere([&] {
                // Evaluated for marked units alone, since the short circuit skips the draw when
                // the unit starts without a mark, just as the step is expected to.
                if (c.before && rnd(100) < HORRORCHANCE_TAINTED) return false;
                // The roll below 50 succeeds in all rows, including those that expect no mark, so
                // there it is the rule and not luck that spares the unit. A marked unit has one
                // more roll, where 9 gives the greater mark and 10 does not.
                return rnd(100) < 50 && (!c.before || (rnd(100) < 10) == c.greater);
              }),
              0u);
    taintmonth();
    EXPECT_EQ(unittab[u].flags & (UST_HORRORMARK | UST_GREATHORRORMARK), c.after);
    // A taint of 2 falls to 1 and has not ended, which is why no news is expected; 0 stays 0 and
    // does not go negative.
    EXPECT_EQ(taintleft, c.taint > 0 ? c.taint - 1 : 0);
    EXPECT_TRUE(news().empty());
  }
}

TEST_F(Stars, TaintAndHadesComeAndGo) {
  const struct {
    const char *name;
    void (*step)();
    int32_t month;
    int16_t season;
    // Only the taint heeds this switch: with it on, taintbegins does nothing, while the first
    // Hades row still expects its news.
    uint8_t off;
    int32_t nexus;     // -1 none, else the Nexus's switch
    int32_t before;    // taintleft or hadesclose before
    // A value of 3 makes the draw 2. That is enough to taint magic normally but fails beside a
    // switched-on Nexus, where the row with 1, a draw of 0, still succeeds.
    int32_t lucky;     // the step's one draw lies below this bound of its range
    int32_t range;
    std::vector<std::string> want;
  } cases[] = {
      {"magic is tainted in winter", taintbegins, 25, SEASON_WINTER, 0, -1, 0, 3, 700, {TAINTED}},
      {"not before its month", taintbegins, 24, SEASON_WINTER, 0, -1, 0, 3, 700, {}},
      {"not in autumn", taintbegins, 60, SEASON_AUTUMN, 0, -1, 0, 3, 700, {}},
      {"not with events off", taintbegins, 60, SEASON_WINTER, 1, -1, 0, 3, 700, {}},
      {"not while tainted", taintbegins, 60, SEASON_WINTER, 0, -1, 2, 3, 700, {}},
      {"a switched-on Nexus lowers the chance", taintbegins, 60, SEASON_WINTER, 0, 1, 0, 3, 700, {}},
      {"but not to nothing", taintbegins, 60, SEASON_WINTER, 0, 1, 0, 1, 700, {TAINTED}},
      {"a Nexus switched off does not", taintbegins, 60, SEASON_WINTER, 0, 0, 0, 3, 700, {TAINTED}},
      {"Hades comes close in autumn", hadescomes, 37, SEASON_AUTUMN, 1, -1, 0, 2, 1000, {HADESNEAR}},
      {"not before its month", hadescomes, 36, SEASON_AUTUMN, 0, -1, 0, 2, 1000, {}},
      {"not in winter", hadescomes, 60, SEASON_WINTER, 0, -1, 0, 2, 1000, {}},
      {"not while close", hadescomes, 60, SEASON_AUTUMN, 0, -1, 3, 2, 1000, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    gameturn = c.month;
    season = c.season;
    noevents = c.off;
    if (c.nexus >= 0) {
      paint(5, 5, 1, 1, 223);
      if (c.nexus) squares[5][5].spec |= SQ_ACTIVE;
    }
    // The step itself tells which counter the row is about. The conditional below yields the
    // variable, not a copy, so the assignment reaches the chosen counter.
    const bool taint = c.step == taintbegins;
    (taint ? taintleft : hadesclose) = c.before;
    // The lucky draw lies just below the bound: it passes that bound and no
    // lower one.
    ASSERT_NE(seedwhere([&] { return rnd(c.range) == c.lucky - 1; }), 0u);
    c.step();
    EXPECT_EQ(news(), c.want);
    const int32_t after = taint ? taintleft : hadesclose;
    if (!c.want.empty()) {
      // A fresh spell lasts at least two months; when nothing happens the counter must be exactly
      // as it was, including one already running.
      EXPECT_GE(after, 2);
    } else {
      EXPECT_EQ(after, c.before);
    }
  }
}

TEST_F(Stars, TaintAndHadesRunOut) {
  const struct {
    const char *name;
    void (*step)();
    // Points at the counter the step works on, so the loop can set and read either one without
    // knowing which.
    int32_t *counter;
    int32_t before;
    std::vector<std::string> want;
  } cases[] = {
      {"taint counts down", taintmonth, &taintleft, 2, {}},
      {"taint ends", taintmonth, &taintleft, 1, {UNTAINTED}},
      {"Hades moves away", hadesclosemonth, &hadesclose, 2, {}},
      {"Hades returns to its place", hadesclosemonth, &hadesclose, 1, {HADESGONE}},
      {"no taint", taintmonth, &taintleft, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    again();
    noevents = 1;  // running counters count down whatever the switch
    *c.counter = c.before;
    c.step();
    // From 2 to 1 passes in silence, from 1 to 0 brings the closing news, and a counter at 0 stays
    // there without repeating it.
    EXPECT_EQ(*c.counter, c.before > 0 ? c.before - 1 : 0);
    EXPECT_EQ(news(), c.want);
  }
}

}  // namespace
