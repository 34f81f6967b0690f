#include "turn/gameloop.h"

#include "classes/newgame.h"
#include "classes/players.h"
#include "runtime/log.h"

uint8_t laddat = 0;
int32_t gameturn = 0;
int16_t season = 0;
int16_t seasonleft = 3;
int32_t gamewinner = -1;
uint8_t ubr = 0;
uint8_t pathfindmode = 0;
int32_t bumperharvest, drought, eviltimes, fungusyear, elementalanomaly;
int32_t brokenseals, apocalypsemonths;

static int activeplayers() {
  int n = 0;
  for (int p = 0; p < MAXHUMANSLOTS; p++)
    if (controller[p] == CTRL_HUMAN || controller[p] == CTRL_AI || controller[p] == CTRL_NETSELF) n++;
  return n;
}

void start(int /*arg*/) {
  starttimer();
  logdebug1("start: net %d, gamewinner %d, ubr %d, dw %d\n", 0, gamewinner, ubr, 0);
  // A new game begins with its set-up and its world; backing out ends it.
  // The months count from the first turn, so nobody is eliminated before.
  if (!laddat) gameturn = -1;
  if (!laddat && chooseyourgame() <= 0) {
    stoptimer("start");
    return;
  }
  // The players of a game come from the new-game set-up or the saved game; a
  // loop without any active player has nobody left to win and ends at once.
  if (activeplayers() == 0) logwarning("No players in the game; nothing to play.\n");
  stoptimer("start");
}
