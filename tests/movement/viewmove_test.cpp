// Watching other players' moves: which steps are armed, which are shown to
// the watching player, and how long the screen waits on a shown step.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "classes/players.h"
#include "moveworld.h"
#include "movement/viewmove.h"
#include "movement/independents.h"
#include "movement/wanderers.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/mapviewhooks.h"
#include "world/squares.h"
#include "world/vision.h"
#include "worldgen/planes.h"

namespace {

// The hooks are free functions without access to the fixture, so they report through these
// variables. SetUp resets them for each test.
int32_t frames, framesafterend, quitframes, endafter, confirms, centred, redrawn;
std::string asked;

// The map screen's frame: the animation ends after endafter frames (never
// when negative); the window asks to close on the first quitframes frames.
int32_t frame() {
  frames++;
  // Checked before the record is cleared, so the frame that ends the animation is not counted as
  // one after it. With endafter 3, the fourth frame is the first to count.
  if (viewmove.view_destx < 0) framesafterend++;
  // The comparison is with the running total of frames. Once the total has reached endafter, later
  // steps end on their first frame unless a test resets frames.
  if (endafter >= 0 && frames >= endafter) viewmove.view_destx = -1;
  return frames <= quitframes ? 1 : 0;
}
// Always answers no, and keeps the question so that a test can check its wording.
int32_t refuse(const char *question) {
  confirms++;
  asked = question;
  return 0;
}
void centre(int32_t, int32_t) { centred++; }
void redraw(int32_t) { redrawn++; }

// The viewing settings, the record and the hooks are globals, so the fixture gives each test a
// known state and puts the settings back afterwards.
class ViewMove : public moveworld {
 protected:
  void SetUp() override {
    moveworld::SetUp();
    // TearDown reads these back by position, so the order here and there must stay the same.
    saved = {watchplayer, aidelay, showindeps, showspecind, showallies, gameturn};
    watchplayer = 0;
    aidelay = 100;
    showindeps = showspecind = showallies = 0;
    gameturn = 3;
    disarmviewmove();
    // No watcher and no month have been seen yet, so the first shown step counts as new and
    // refreshes the map.
    viewmove.view_lastviewer = viewmove.view_lastmonth = -1;
    viewshown = 0;
    frames = framesafterend = quitframes = confirms = centred = redrawn = 0;
    // By default the animation ends on the first frame, so a test that does not care about waiting
    // is not held up.
    endafter = 1;
    asked.clear();
    viewmoveframehook = frame;
    viewmoveconfirmhook = refuse;
    centerviewhook = centre;
    updatedrawsqhook = redraw;
    // Player 0 sees the whole map. A test with another watcher has to set that player's knowledge
    // itself, and one about hidden steps has to lower it.
    for (int32_t x = 0; x < worldw; x++)
      for (int32_t y = 0; y < worldh; y++) squares[x][y].known[0] = KNOWN_INVIEW;
  }
  void TearDown() override {
    // The hooks are taken down so that code run after this test does not count frames or redraws
    // here.
    viewmoveframehook = nullptr;
    viewmoveconfirmhook = nullptr;
    centerviewhook = nullptr;
    updatedrawsqhook = nullptr;
    disarmviewmove();
    viewshown = 0;
    watchplayer = saved[0];
    aidelay = saved[1];
    showindeps = saved[2];
    showspecind = saved[3];
    showallies = saved[4];
    gameturn = saved[5];
    // The base class goes last, the reverse of SetUp, after this class has undone its own changes.
    moveworld::TearDown();
  }
  std::array<int32_t, 6> saved = {};
};

// The unit of a new commander of player p on (x, y), with a wandering
// ability when id is not 0.
int32_t walker(int32_t x, int32_t y, int32_t p, int32_t id = 0) {
  const int32_t u = own(mover(x, y, 0, p));
  if (id) setmonability(unittab[u].mnr, id, 1);
  return u;
}

}  // namespace

// A negative view_destx is what marks a record as unarmed. The player and unit are noted even
// then: without a delay the owner is still recorded, and a unit number past the last is kept while
// its player becomes -1.
TEST_F(ViewMove, OnlyAStepOnOnePlaneIsArmed) {
  const int32_t u = walker(5, 5, 1);
  struct armcase {
    const char *what;
    int32_t unr, x, y, delay;
    bool armed;
    int32_t player;
  };
  const armcase cases[] = {
      {"a step to the next square", u, 6, 5, 300, true, 1},
      {"no animation time", u, 6, 5, 0, false, 1},
      {"no unit", -1, 6, 5, 300, false, -1},
      {"a unit number past the last", unitlast + 1, 6, 5, 300, false, -1},
      {"a negative target", u, -1, 5, 300, false, 1},
      {"through a portal to another plane", u, planex(1) + 1, 1, 300, false, 1},
  };
  for (const armcase &c : cases) {
    SCOPED_TRACE(c.what);
    // Set beforehand, so the 0 expected after arming shows that startviewmove clears it.
    viewmove.view_special = 1;
    startviewmove(c.unr, c.x, c.y, c.delay);
    EXPECT_EQ(viewmove.view_destx >= 0, c.armed);
    EXPECT_EQ(viewmove.view_player, c.player);
    EXPECT_EQ(viewmove.view_unr, c.unr);
    EXPECT_EQ(viewmove.view_progress, 0.0f);
    if (c.armed) {
      // The caller passes no source; it is taken from the square the unit stands on, so
      // startviewmove has to run before the unit is moved.
      EXPECT_EQ(viewmove.view_srcx, 5);
      EXPECT_EQ(viewmove.view_srcy, 5);
      EXPECT_EQ(viewmove.view_desty, c.y);
      EXPECT_EQ(viewmove.vd, c.delay);
      EXPECT_EQ(viewmove.view_special, 0);
    } else {
      EXPECT_EQ(viewmove.view_srcx, -1);
    }
  }
  // The unit standing on no square is not armed either.
  unittab[u].x = -1;
  // The same call armed the record in the first case; only the missing position makes the
  // difference.
  startviewmove(u, 6, 5, 300);
  EXPECT_EQ(viewmove.view_destx, -1);
}

// The owner on the target is noted as -1 for an empty square, as the player's number when one
// player stands there, and as -2 when units of players 2 and 3 share it.
TEST_F(ViewMove, TheRecordNotesWhatStandsOnTheTarget) {
  const int32_t u = walker(5, 5, 1);
  walker(6, 5, 2);
  walker(5, 6, 2);
  walker(5, 6, 3);
  std::string log = logof(1, [&] { startviewmove(u, 7, 5, 250); });
  EXPECT_EQ(viewmove.view_destowner, -1);
  EXPECT_EQ(viewmove.view_destunit, -1);
  EXPECT_EQ(log, "startviewmove p0 [Mover]u" + std::to_string(u) + ", 5 5 -> 7 5 (delay 250)\n");
  startviewmove(u, 6, 5, 250);
  EXPECT_EQ(viewmove.view_destowner, 2);
  // Only the presence of a unit is required, not which one is noted.
  EXPECT_GE(viewmove.view_destunit, 0);
  startviewmove(u, 5, 6, 250);
  EXPECT_EQ(viewmove.view_destowner, -2);
}

// Each row arms a step and ends it with one set of switches. Wandering abilities are tied to their
// owner: the infernal one counts as important for Inferno but not for the independents.
TEST_F(ViewMove, TheSettingsDecideWhatIsShown) {
  struct showcase {
    const char *what;
    int32_t owner;
    int32_t wander;  // the mover's wandering ability, 0 none
    // With a delay of 0 other players' steps are hidden, yet the watcher's own step is still
    // shown.
    int32_t delay, indeps, specind, allies;
    bool allied;
    // The move's result as passed to endviewmove; the row with -3 expects a failed step to stay
    // hidden. A watcher of -1 means nobody watches.
    int32_t mr, watcher;
    bool known;
    bool shown;
  };
  const showcase cases[] = {
      {"another player's step", 1, 0, 100, 0, 0, 0, false, 0, 0, true, true},
      {"no delay: another player's step", 1, 0, 0, 0, 0, 0, false, 0, 0, true, false},
      {"no delay: the watcher's own step", 0, 0, 0, 0, 0, 0, false, 0, 0, true, true},
      {"an ally's step without the allies switch", 1, 0, 100, 0, 0, 0, true, 0, 0, true, false},
      {"an ally's step with it", 1, 0, 100, 0, 0, 1, true, 0, 0, true, true},
      {"an independent without the switches", PL_INDEPENDENTS, 0, 100, 0, 0, 0, false, 0, 0, true, false},
      {"an independent with its switch", PL_INDEPENDENTS, 0, 100, 1, 0, 0, false, 0, 0, true, true},
      {"a wanderer with the important switch", PL_INDEPENDENTS, FX_WANDER, 100, 0, 1, 0, false, 0, 0, true, true},
      {"an independent wanderer with it", PL_INDEPENDENTS, FX_INDWANDER, 100, 0, 1, 0, false, 0, 0, true, true},
      {"an infernal wanderer of the independents", PL_INDEPENDENTS, FX_INFWANDER, 100, 0, 1, 0, false, 0, 0, true,
       false},
      {"an infernal wanderer of Inferno", PL_INFERNO, FX_INFWANDER, 100, 0, 1, 0, false, 0, 0, true, true},
      {"a Hades wanderer of Hades", PL_HADES, FX_HADESWANDER, 100, 0, 1, 0, false, 0, 0, true, true},
      {"a wanderer without the important switch", PL_INDEPENDENTS, FX_WANDER, 100, 0, 0, 0, false, 0, 0, true,
       false},
      {"a failed step", 1, 0, 100, 0, 0, 0, false, -3, 0, true, false},
      {"nobody watching", 1, 0, 100, 0, 0, 0, false, 0, -1, true, false},
      {"a step the watcher cannot see", 1, 0, 100, 0, 0, 0, false, 0, 0, false, false},
  };
  int32_t x = 1;
  for (const showcase &c : cases) {
    SCOPED_TRACE(c.what);
    // An alliance made by an earlier row would hide or show the later ones, so both teams are
    // cleared first.
    playertab[0].team = playertab[1].team = -1;
    if (c.allied) ally(0, 1);
    aidelay = c.delay;
    showindeps = c.indeps;
    showspecind = c.specind;
    showallies = c.allies;
    watchplayer = c.watcher;
    // Both ends of the step are lowered, so the watcher sees neither where it starts nor where it
    // goes.
    if (!c.known) squares[x][2].known[0] = squares[x][3].known[0] = 1;
    viewshown = 0;
    // Without this reset the frames of an earlier shown row would make a hidden step look shown.
    frames = 0;
    const int32_t u = walker(x, 2, c.owner, c.wander);
    startviewmove(u, x, 3, 300);
    // The row is about showing, so a step that was not even armed stops the test instead of
    // passing as hidden.
    ASSERT_EQ(viewmove.view_destx, x);
    const std::string log = logof(2, [&] { endviewmove(c.mr, 1); });
    EXPECT_EQ(viewshown, c.shown ? 1 : 0);
    EXPECT_EQ(frames > 0, c.shown);
    EXPECT_EQ(viewmove.view_destx, -1) << "disarmed either way";
    // This line is logged for hidden steps too, and with the values from before the record is
    // disarmed.
    EXPECT_NE(log.find("endviewmove mr " + std::to_string(c.mr) + ", vbp " + std::to_string(c.watcher) +
                       ", vd 300, pause 1, view_unr " + std::to_string(u) + ", view_destx " + std::to_string(x) +
                       ", view_player " + std::to_string(c.owner) + "\n"),
              std::string::npos);
    EXPECT_EQ(log.find("  endviewmove unknown area\n") != std::string::npos, !c.known);
    x++;
  }
}

// The second argument asks for the pause. With 0 endviewmove neither shows nor disarms the step,
// so the record is still there for later use.
TEST_F(ViewMove, WithoutPauseTheStepStaysArmed) {
  const int32_t u = walker(5, 5, 1);
  startviewmove(u, 6, 5, 300);
  endviewmove(0, 0);
  EXPECT_EQ(viewmove.view_destx, 6);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(viewshown, 0);
  // An unarmed record is left as it is.
  disarmviewmove();
  // A marker in an unarmed record: disarming it once more would turn the 4 into -1.
  viewmove.view_srcx = 4;
  endviewmove(0, 1);
  EXPECT_EQ(viewmove.view_srcx, 4);
}

// The wait has two parts: frames run until the animation has ended, then on until the delay has
// passed.
TEST_F(ViewMove, TheWaitRunsFramesUntilTheDelayHasPassed) {
  const int32_t u = walker(5, 5, 1);
  struct waitcase {
    const char *what;
    int32_t delay;
    int32_t animation;  // frames until it ends
  };
  const waitcase cases[] = {
      {"the animation ends at once, no delay", 0, 1},
      {"a few frames of animation", 0, 5},
      {"the delay adds frames after the animation", 50, 3},
  };
  for (const waitcase &c : cases) {
    SCOPED_TRACE(c.what);
    aidelay = c.delay;
    // The watcher owns the unit, because a delay of 0 would hide another player's step and no
    // frame would run.
    watchplayer = 1;
    squares[6][5].known[1] = KNOWN_INVIEW;
    frames = framesafterend = 0;
    endafter = c.animation;
    startviewmove(u, 6, 5, 300);
    endviewmove(0, 1);
    // Each frame counts at least a millisecond, so the frames after the
    // one that ends the animation are at most a tenth of the delay.
    EXPECT_EQ(frames - framesafterend, c.animation);
    // A delay of 50 allows at most 5 further frames, a delay of 0 none.
    EXPECT_LE(framesafterend, c.delay / 10);
    EXPECT_EQ(viewmove.view_destx, -1);
  }
}

TEST_F(ViewMove, AnAnimationThatNeverEndsTimesOut) {
  const int32_t u = walker(5, 5, 1);
  // The frame hook never ends the animation, so only the loop's own time limit can stop the wait.
  endafter = -1;
  startviewmove(u, 6, 5, 300);
  const std::string log = logof(1, [] { endviewmove(0, 1); });
  EXPECT_NE(log.find("*****  endviewmove timed out\n"), std::string::npos);
  EXPECT_LE(frames, VIEWMOVE_TIMEOUT + 1) << "frames too quick to measure still count";
  // The record is disarmed after a timeout as well, so the stuck step does not linger.
  EXPECT_EQ(viewmove.view_destx, -1);
}

TEST_F(ViewMove, AQuitRequestIsConfirmedFirst) {
  const int32_t u = walker(5, 5, 1);
  // Just the first frame asks to close. The animation needs two, so the loop has to go on after
  // the refusal, and the second frame brings no new question.
  quitframes = 1;
  endafter = 2;
  startviewmove(u, 6, 5, 300);
  endviewmove(0, 1);
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(asked, "Are you sure you want to quit?");
  EXPECT_GE(frames, 2) << "a refused quit drops the request";
}

TEST_F(ViewMove, TheMapFollowsTheStepAndRefreshesOncePerWatcherAndMonth) {
  const int32_t u = walker(5, 5, 1);
  struct refreshcase {
    const char *what;
    int32_t watcher, month;
    // A running total, since redrawn is not reset between rows: 1, still 1 for a repeat, then 2
    // and 3 as the month and the watcher change.
    int32_t redraws;
  };
  const refreshcase cases[] = {
      {"the first shown step", 0, 3, 1},
      {"the same watcher and month", 0, 3, 1},
      {"a new month", 0, 4, 2},
      {"another watcher", 2, 4, 3},
  };
  for (const refreshcase &c : cases) {
    SCOPED_TRACE(c.what);
    watchplayer = c.watcher;
    gameturn = c.month;
    // The watcher changes between rows, and each one must see the step or it would not be shown at
    // all.
    for (int32_t x = 4; x <= 7; x++) squares[x][5].known[c.watcher] = KNOWN_INVIEW;
    const int32_t before = centred;
    startviewmove(u, 6, 5, 300);
    endviewmove(0, 1);
    EXPECT_EQ(redrawn, c.redraws);
    // Centring happens on each shown step, unlike the redraw, which is skipped for a repeated
    // watcher and month.
    EXPECT_EQ(centred, before + 1) << "no map view says the square is in sight";
    EXPECT_EQ(viewmove.view_lastviewer, c.watcher);
    EXPECT_EQ(viewmove.view_lastmonth, c.month);
  }
  // A square the view already shows is not centred on.
  viewmoveinsidehook = [](int32_t, int32_t) { return 1; };
  const int32_t before = centred;
  startviewmove(u, 6, 5, 300);
  endviewmove(0, 1);
  EXPECT_EQ(centred, before);
  // TearDown does not touch this hook, so the test clears it itself.
  viewmoveinsidehook = nullptr;
}

// The step still counts as shown and is disarmed; without a frame hook the wait is skipped instead
// of running into the timeout.
TEST_F(ViewMove, WithoutAWindowNothingWaits) {
  viewmoveframehook = nullptr;
  const int32_t u = walker(5, 5, 1);
  startviewmove(u, 6, 5, 300);
  endviewmove(0, 1);
  EXPECT_EQ(viewshown, 1);
  EXPECT_EQ(viewmove.view_destx, -1);
}

// The steps of independent armies and of loners are shown to the watching
// player only with the switch that shows them.
TEST_F(ViewMove, IndependentsAndLonersAreShownWithTheirSwitch) {
  const struct {
    const char *what;
    int32_t owner;
    bool loner;
  } cases[] = {{"an independent army", PL_INDEPENDENTS, false}, {"a loner", 1, true}};
  for (const auto &c : cases)
    for (const uint8_t on : {uint8_t{0}, uint8_t{1}}) {
      SCOPED_TRACE(testing::Message() << c.what << (on ? " with the switch" : ""));
      // The framework has already called SetUp once and will call TearDown at the end. Taking down
      // first keeps the calls paired and gives each round a fresh map.
      TearDown();
      SetUp();
      // Set after SetUp, which switches it off.
      showindeps = on;
      const int32_t u = putunit(5, 5, c.owner, movetemplate(0));
      // The same seed in both rounds gives the loner the same dice with the switch off and on.
      seedrnd(11);
      if (c.loner) {
        lonermove(u);
      } else {
        EXPECT_EQ(indepmove(c.owner, 5, 5, 6, 5, 0), 1);
      }
      // The unit must have moved even when nothing was shown, or a hidden step could not be told
      // from one that never happened.
      EXPECT_FALSE(unittab[u].x == 5 && unittab[u].y == 5);
      EXPECT_EQ(viewshown, on);
      EXPECT_EQ(frames > 0, on == 1);
      EXPECT_EQ(viewmove.view_destx, -1);
    }
}
