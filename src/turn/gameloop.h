// The game loop and the game-wide state it keeps: one call of start plays a
// whole game, serving the 32 slots by their controllers month by month.
#pragma once
#include <cstdint>

constexpr int32_t BETWEENMONTHS = 999;   // curplayer while a game is set up and between months
constexpr int32_t PFLAG_TURNSTARTED = 2; // player.pflags: the start of turn ran this month
constexpr int32_t LONGTURN_MS = 300000;  // a slot's turn logged as too long
constexpr int32_t LONGTURNLATE_MS = 600000;
constexpr int32_t LONGTURNLATE_MONTH = 200;
constexpr int32_t TIPTEXT_SIZE = 2000;
constexpr int32_t TIPS_FROMMONTH = 12;       // computer turns show a tip from this month on
constexpr uint32_t SPRINGTUNE_MS = 900000;   // a class tune plays again in spring after this long
constexpr int32_t TUNE_MENU = 161;

extern int32_t curplayer;  // slot being served, BETWEENMONTHS between months
extern uint8_t laddat;     // 1: play the loaded game, 0: a new one
extern int32_t gameturn;   // month number of the game, -1 before the first
extern int16_t season;     // 0 summer, 1 autumn, 2 winter, 3 spring
extern int16_t seasonleft; // months left in the season, 3 at its start
extern int32_t gamewinner; // winning slot or team, -1 none yet
extern uint8_t ubr;        // battle-report mode: the game plays on into the month after its winner
extern uint8_t humanturn;  // 1 while a human slot is served
extern int32_t watchplayer;     // slot to which the other slots' moves are shown, -1 none
extern int32_t singlehumanslot; // the one human slot of the game, -1 none or several
extern uint8_t pathfindmode;
extern uint32_t tunestamp;      // millisecond clock when the loop last started a class tune
extern uint8_t autosavefailed;  // an autosave failed and was reported; once per process
extern char tiptext[TIPTEXT_SIZE];  // the tip of the turn, shown while the computer players move
extern uint8_t tipshown;        // tiptext holds this turn's tip
extern float tipfade;           // how much of the tip still shows, 1 fully

// World events of the month's end, saved with the game. The counters hold
// the months their event still runs, 0 when it does not.
extern int32_t bumperharvest, fungusyear;  // set while the harvest's season lasts
extern int32_t droughtleft;
extern int32_t eviltimesleft;
extern int32_t elementalleft;  // the elemental anomaly
extern int32_t sealsbroken;    // seals of the Celestial gate broken, 0 to 7
extern int32_t apocalypsemonths;

// The human turn screen and the month's statistics, installed by the
// screens; without them (text-only and automatic mode) a human turn ends at
// once and no statistics are kept.
extern void (*runhumanplayerhook)(int32_t p);
extern void (*updatestatisticshook)();

// Where a game's time goes, in microseconds summed over the game: the
// computer players' turns, the battles after each team, the month's end (its
// own battles included), the automatic mode's saves and the whole loop; each
// as the clock on the wall sees it and as processor time of the game's
// thread, which a busy machine does not stretch. Read by the benchmarks;
// start clears them.
struct steptime {
  int64_t wall, cpu;
};
struct looptimes {
  steptime aiturns, battles, monthend, saves, whole;
};
extern looptimes looptime;

// The one slot whose controller is human when there is exactly one, else -1.
int32_t singlehuman();
// Plays a whole game (a new one unless laddat) and returns when it ends;
// server is 1 when this process runs it as a network game server.
void start(int server);
