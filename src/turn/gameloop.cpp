#include "turn/gameloop.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "battle/fights.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "classes/tips.h"
#include "content/eventfile.h"
#include "content/mods.h"
#include "magic/repeatrituals.h"
#include "mapview/shownunit.h"
#include "movement/aiturn.h"
#include "movement/independents.h"
#include "movement/viewmove.h"
#include "net/reserveunits.h"
#include "net/savegame.h"
#include "net/serverscreen.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/uihooks.h"
#include "turn/autoresults.h"
#include "turn/gamelog.h"
#include "turn/gameover.h"
#include "turn/loners.h"
#include "turn/messages.h"
#include "turn/monthend.h"
#include "turn/slotupkeep.h"
#include "turn/specialturns.h"
#include "turn/startofturn.h"
#include "turn/victory.h"
#include "turn/wanderers.h"
#include "units/checker.h"
#include "units/unitrules.h"
#include "world/climate.h"
#include "world/squares.h"

int32_t curplayer = BETWEENMONTHS;
uint8_t laddat = 0;
int32_t gameturn = -1;
int16_t season = 0;
int16_t seasonleft = 3;
int32_t gamewinner = -1;
uint8_t ubr = 0;
uint8_t humanturn = 0;
int32_t watchplayer = -1;
int32_t singlehumanslot = -1;
uint8_t pathfindmode = 0;
uint32_t tunestamp = 0;
uint8_t autosavefailed = 0;
char tiptext[TIPTEXT_SIZE];
uint8_t tipshown = 0;
float tipfade = 0;
int32_t bumperharvest, fungusyear, droughtleft, eviltimesleft, elementalleft;
int32_t sealsbroken, apocalypsemonths;

looptimes looptime;

void (*runhumanplayerhook)(int32_t p) = nullptr;
void (*updatestatisticshook)() = nullptr;

int32_t singlehuman() {
  int32_t found = -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    if (controller[p] != CTRL_HUMAN) continue;
    if (found >= 0) return -1;
    found = p;
  }
  return found;
}

// Adds the time since a step began to its totals; the clocks never reach
// the game's rules.
class steptimer {
 public:
  explicit steptimer(steptime &total)
      : total_(total), began_(std::chrono::steady_clock::now()), cpubegan_(threadcpu()) {}
  ~steptimer() {
    total_.wall +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began_).count();
    total_.cpu += threadcpu() - cpubegan_;
  }
  steptimer(const steptimer &) = delete;
  steptimer &operator=(const steptimer &) = delete;

 private:
  // The processor time of this thread in microseconds.
  static int64_t threadcpu() {
    timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  }
  steptime &total_;
  std::chrono::steady_clock::time_point began_;
  int64_t cpubegan_;
};

static void updatestatistics() {
  if (updatestatisticshook) updatestatisticshook();
}

static void runhumanplayer(int32_t p) {
  if (runhumanplayerhook) runhumanplayerhook(p);
}

// The class tune of the slot starts; the stamp keeps the spring from
// restarting it too soon.
static void playclasstune(int32_t p, int32_t force) {
  starttune(classtune(playerclass[p]), force);
  tunestamp = static_cast<uint32_t>(msclock());
}

// A computer or special turn shows a tip once the game is under way.
static void tipoftheturn() {
  if (showtips < 1 || gameturn < TIPS_FROMMONTH || tipshown) return;
  char tip[TIPTEXT_SIZE];
  randomtip(tip, sizeof tip);
  snprintf(tiptext, sizeof tiptext, "Tip of the turn:  %s", tip);
  tipshown = 1;
  tipfade = 1.0f;
}

// A save that fails leaves the last good one in place; the autosave tells the
// player once, the automatic mode goes on silently.
static void autosavehuman() {
  logdebug1("autosave %d\n", autosave);
  if (autosave != 1 || clientmode) return;
  char path[FILEPATH_SIZE], description[64];
  snprintf(path, sizeof path, "%s/autosave", filepath_savegames);
  snprintf(description, sizeof description, "autosave (turn %d)", gameturn);
  if (replacesave(path, description) >= 1 || autosavefailed) return;
  autosavefailed = 1;
  boxmsg("Autosave failed. No space left?");
}

// The automatic mode keeps a save of the game as it stands at every pass of
// the loop. A pass that served no slot and changed no month left the game
// as it was but for the slot number, so the next save only rewrites that in
// the last one, when the file is still the one written.
static void autorunsave(bool onlyslotmoved) {
  steptimer timed(looptime.saves);
  ensuretempdir();
  char path[FILEPATH_SIZE];
  snprintf(path, sizeof path, "%s/autorunsave", filepath_temp);
  if (onlyslotmoved && patchsaveslot(path, "autorunsave") == 1) return;
  exchangesave(path, "autorunsave");
}

// The start of turn of one slot, once a month: the bit keeps a slot that was
// served with its team from being served again.
static void starttheturn(int32_t k, int32_t progress) {
  if (playertab[k].pflags & PFLAG_TURNSTARTED) return;
  beforeturn(k, progress);
  playertab[k].pflags |= PFLAG_TURNSTARTED;
}

// A human slot starts the turn of its team mates that follow it, so that
// hot-seat allies find their incomes when their own turn comes. A player on
// his last turn only looks at the outcome.
static void humanstartofturn() {
  if (controller[curplayer] != CTRL_HUMAN) return;
  if (laddat || (playertab[curplayer].pflags & PFLAG_TURNSTARTED)) return;
  for (int32_t k = curplayer; k < MAXPLAYERS; k++)
    if (controller[k] >= 0 && sameteam(k, curplayer)) starttheturn(k, 0);
}

// A computer team block starts together when its first slot is served; the
// block ends at the first slot that is no team mate of the one before.
static void aistartofturn() {
  const int32_t p = curplayer;
  const bool first = p == 0 || playertab[p - 1].team < 1 || playertab[p].team < 1 ||
                     playertab[p - 1].team != playertab[p].team;
  if (!first) return;
  for (int32_t k = p; k < MAXPLAYERS; k++) {
    if (k > p && !sameteam(k - 1, k)) break;
    starttheturn(k, 1);
  }
}

static void humanslot(int server) {
  // The screens of a human turn may load a game or replay a battle, which
  // rewrite square records behind the draw cache's list.
  unlistdrawcache();
  humanturn = 1;
  batshow = 1;
  tipshown = 0;
  humanstartofturn();
  // The first month of spring brings the player's tune back.
  if (season == SEASON_SPRING && seasonleft == 3 &&
      static_cast<uint32_t>(msclock()) - tunestamp > SPRINGTUNE_MS)
    playclasstune(curplayer, 0);
  if (server) {
    logdebug1("Send turn file %d to connbr %d\n", curplayer, playertab[curplayer].connbr);
    serverscreen(SERVERSCREEN_PLAYING, curplayer);
  } else {
    if (laddat != 1 && singlehumanslot < 0) boxmsg("%s's turn", playertab[curplayer].name);
    autosavehuman();
    runhumanplayer(curplayer);
  }
  humanturn = 0;
  listdrawcache();
  showmsg(-3, "Wandering Units Moving");
}

static void computerslot() {
  logdebug1("Moving AI %d (%s)\n", curplayer, playertab[curplayer].name);
  // No step of this turn has been shown to the watching player yet.
  viewshown = 0;
  humanturn = 0;
  tipoftheturn();
  showmsg(-1, "Computer Moving");
  batshow = 0;
  aistartofturn();
  watchplayer = singlehumanslot;
  steptimer timed(looptime.aiturns);
  runaiplayer(curplayer);
}

static void specialslot() {
  logdebug1("Moving %d (%s)\n", curplayer, playertab[curplayer].name);
  bc("indepplayer", debuglevel);
  humanturn = 0;
  tipoftheturn();
  showmsg(-1, "%s Moving", playertab[curplayer].name);
  batshow = 0;
  beforeturn(curplayer, 1);
  watchplayer = singlehumanslot;
  if (curplayer == PL_HADES || curplayer == PL_INFERNO || curplayer == PL_CELESTIAL)
    specialslotturn(curplayer);
  else
    moveallindependents(curplayer);
  bc("exit indepplayer", debuglevel);
}

// A team ends at slot 31 and wherever the next slot is not on the same team.
static bool teamends(int32_t p) {
  return p >= MAXPLAYERS - 1 || playertab[p].team < 1 || playertab[p + 1].team < 1 ||
         playertab[p].team != playertab[p + 1].team;
}

// What follows every slot that took part, whether it had a turn or not.
static void afterslot() {
  if (controller[curplayer] == CTRL_LASTTURN) {
    logdebug1("cont -3 -> -4 for p %d\n", curplayer);
    controller[curplayer] = CTRL_DEAD;
  }
  starttimer();
  deletemsgs(curplayer);
  movewanderers(curplayer);
  moveloners(curplayer);
  movestrays(curplayer);
  preformrepeatrituals(curplayer);
  if (teamends(curplayer)) {
    steptimer timed(looptime.battles);
    doallfights();
    returnimmortals();
    doallfights();
    doallfights();
    removedeadplayers();
  }
  slotupkeep(curplayer);
  char label[PLAYERNAME_SIZE + 16];
  snprintf(label, sizeof label, "afterstuff (%s)", curplayer < MAXPLAYERS ? playertab[curplayer].name : "No Player");
  stoptimer(label);
  laddat = 0;
}

// The month ends: its update of the world runs before slot 0 of the next.
static void monthchange(int32_t *dw) {
  // The month's end swaps square records, which the draw cache's list
  // cannot follow.
  unlistdrawcache();
  showmsg(-1, "Prepare New Month");
  laddat = 0;
  gameturn++;
  updategamelog();
  showmsg(-1, "Update Statistics");
  updatestatistics();
  {
    steptimer timed(looptime.monthend);
    aftergameturn();
  }
  curplayer = 0;
  if (autorun) autorunmonth();
  showmsg(-1, "New Month");
  reserveunitsforall();
  if (clientmode) gamewinner = findwinner();
  if (ubr && gamewinner >= 0) (*dw)++;
  listdrawcache();
}

static void slotturn(int server) {
  const int16_t c = controller[curplayer];
  logdebug1("--- gameturn %d, player %d, cont %d ---\n", gameturn, curplayer, c);
  if (c == CTRL_HUMAN || c == CTRL_LASTTURN) {
    humanslot(server);
    // A benchmark measures the human turn alone: the run ends with it.
    if (benchmarkmode) return;
  } else if (c == CTRL_AI) {
    computerslot();
  } else if (c == CTRL_SPECIAL) {
    specialslot();
  }
  afterslot();
}

// Runs the new-game set-up and the pre-roll; 0 when the set-up was left.
static int32_t prologue(int server) {
  logdebug1("start: server %d, laddat %d\n", server, laddat);
  gamewinner = -1;
  if (!server && !laddat) {
    curplayer = BETWEENMONTHS;
    gameturn = -1;
    if (chooseyourgame() <= 0) return 0;
  }
  bc("start", 100);
  if (!laddat) {
    gameturn = -1;
    updategamelog();
    updatestatistics();
    tempchange();
    holdtempsites();
    adjustforsnow(0, 0, worldw, worldh);
    releasetempsites();
    for (int32_t p = 0; p < MAXPLAYERS; p++) {
      if (controller[p] < 0) continue;
      curplayer = p;
      logdebug1("runmods before start, ap %d\n", p);
      runenabledmods(3);
      runeventfile();
    }
    curplayer = BETWEENMONTHS;
  }
  reserveunitsforall();
  // The music of the first player at this machine opens the game.
  if (!servermode)
    for (int32_t p = 0; p < MAXHUMANSLOTS; p++)
      if (controller[p] == CTRL_HUMAN || controller[p] == CTRL_NETSELF) {
        playclasstune(p, 1);
        break;
      }
  singlehumanslot = (clientmode || servermode) ? -1 : singlehuman();
  return 1;
}

static void epilogue(int32_t dw) {
  logdebug1("start exit: net %d, gamewinner %d, ubr %d, dw %d\n", servermode, gamewinner, ubr, dw);
  if (autorun) {
    autorunresults();
  } else {
    tipshown = 0;
    if (!servermode && !clientmode) gameoverscreen(gamewinner);
  }
  for (int32_t c = 0; c < MAXCLASSES; c++) classtab[c] = classorig[c];
  countclasses();
  resetmods();
  runenabledmods(2);
  laddat = 0;
  starttune(TUNE_MENU, 0);
}

// Serves the slots month after month until the game has its winner; false
// when a benchmark run leaves at its human turn, without the game's end.
static bool playmonths(int server, int32_t *dw) {
  bool idlepass = false;  // the last pass ran nothing: no month change, no slot's turn
  for (;;) {
    if (curplayer < 0) curplayer = 0;
    const int32_t t0 = msclock();
    if (autorun) autorunsave(idlepass);
    idlepass = curplayer < MAXPLAYERS;
    if (curplayer >= MAXPLAYERS) monthchange(dw);
    const int16_t c = controller[curplayer];
    if (c >= 0 || c == CTRL_LASTTURN) {
      idlepass = false;
      slotturn(server);
      if (benchmarkmode && (c == CTRL_HUMAN || c == CTRL_LASTTURN)) return false;
    }
    const int32_t spent = msclock() - t0;
    const int32_t limit = gameturn > LONGTURNLATE_MONTH ? LONGTURNLATE_MS : LONGTURN_MS;
    if (t0 != 0 && spent >= limit && controller[curplayer] != CTRL_HUMAN)
      logdebug1("*** Too long playertime %d ms, ap %d, controller %d\n", spent, curplayer, controller[curplayer]);
    curplayer++;
    logdebug1("start: net %d, gamewinner %d, ubr %d, dw %d\n", servermode, gamewinner, ubr, *dw);
    if (gamewinner < 0) continue;
    if (!ubr || *dw >= 1) return true;
  }
}

void start(int server) {
  if (!prologue(server)) return;
  looptime = {};
  int32_t dw = 0;
  bool ended;
  {
    steptimer timed(looptime.whole);
    // The slots' moves and battles reset the draw cache many times each,
    // and ask it about few squares in between.
    listdrawcache();
    ended = playmonths(server, &dw);
    unlistdrawcache();
  }
  if (ended) epilogue(dw);
}
