#include "classes/teams.h"

#include "classes/players.h"

bool sameteam(int32_t a, int32_t b) {
  if (a < 0 || a >= MAXPLAYERS || b < 0 || b >= MAXPLAYERS) return false;
  if (a == b) return true;
  return playertab[a].team >= 1 && playertab[a].team == playertab[b].team;
}
