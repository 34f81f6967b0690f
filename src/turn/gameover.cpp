/*
 * Closes a finished game: it picks a viewing slot, words the result with its tune, starts the tune
 * and passes everything on to the installed page.
 */
#include "turn/gameover.h"

#include <cstdio>

#include "classes/classdata.h"
#include "classes/players.h"
#include "classes/teams.h"
#include "runtime/sound.h"
#include "turn/victory.h"

void (*gameoverpagehook)(int32_t winner, int32_t viewer, const char *text, int32_t tune) = nullptr;

int32_t gameoverviewer() {
  // The list is the priority: all slots are searched for one controller before the next is tried,
  // so a human in slot 9 goes before a computer player in slot 0.
  for (const int16_t wanted : {CTRL_HUMAN, CTRL_LASTTURN, CTRL_AI})
    for (int32_t p = 0; p < MAXHUMANSLOTS; p++)
      if (controller[p] == wanted) return p;
  return 0;
}

int32_t classtune(int32_t cl) {
  if (cl < 1) return -1;
  const int32_t own = getclassfx(cl, CLASSFX_VICTORYTUNE, 0);
  // A class's own tune counts if it is a loaded sample; otherwise the class number decides: 3
  // gives 127, 19 gives 140, and 17 falls through to 150.
  if (own >= 1 && own <= lastsample) return own;
  if (cl <= 15) return cl + 124;
  if (cl >= 19 && cl <= 27) return cl + 121;
  if (cl == 28) return 151;
  if (cl == 29) return 149;
  return 150;
}

void gameovertext(int32_t winner, char *text, int32_t size, int32_t *tune) {
  if (winner == WINNER_NOBODY) {
    snprintf(text, size, "Everyone was defeated");
    *tune = TUNE_DEFEAT;
    return;
  }
  if (winner < 0 || winner >= MAXPLAYERS) {
    snprintf(text, size, "Unknown player has won");
    *tune = TUNE_DEFEAT;
    return;
  }
  const int32_t team = playertab[winner].team;
  *tune = classtune(playerclass[winner]);
  if (countteamplayers(team) >= 2) {
    snprintf(text, size, "Team %d has won", team);
    // A team whose last slot is no player's has no class of its own to sing.
    if (winner >= MAXHUMANSLOTS) *tune = TUNE_DEFEAT;
  } else if (playertab[winner].name[0]) {
    snprintf(text, size, "%s has won", playertab[winner].name);
  } else {
    snprintf(text, size, "Player %d has won", winner);
  }
}

void gameoverscreen(int32_t winner) {
  const int32_t viewer = gameoverviewer();
  if (controller[viewer] == CTRL_AI) controller[viewer] = CTRL_HUMAN;
  char text[GAMEOVERTEXT_SIZE];
  int32_t tune = -1;
  gameovertext(winner, text, sizeof text, &tune);
  // Started before the page, which may not return until the player leaves it.
  starttune(tune, 0);
  if (gameoverpagehook) gameoverpagehook(winner, viewer, text, tune);
}
