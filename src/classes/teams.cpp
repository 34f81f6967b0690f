/*
 * Gives teamless slots a team of their own, and answers the counting questions through one shared
 * scan that takes a different controller test each time.
 */
#include "classes/teams.h"

#include "classes/players.h"

void defaultteams() {
  // Slot 3 with team -1 gets 103, while team 0 is left as it is.
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (playertab[p].team < 0) playertab[p].team = static_cast<int16_t>(DEFAULTTEAMBASE + p);
}

// The player slots 0..23 on the team that pass the test of their controller.
template <typename F>
static int32_t countonteam(int32_t team, F test) {
  int32_t n = 0;
  for (int32_t p = 0; p < MAXHUMANSLOTS; p++)
    if (playertab[p].team == team && test(controller[p])) n++;
  return n;
}

static bool humanhere(int16_t c) { return c == CTRL_HUMAN || c == CTRL_NETSELF; }

int32_t countteamplayers(int32_t team) {
  return countonteam(team, [](int16_t c) { return humanhere(c) || c == CTRL_AI; });
}

int32_t teamsize(int32_t team) {
  // Without this, slots still holding a negative team would be counted together as one team.
  if (team < 0) return 0;
  return countonteam(team, [](int16_t) { return true; });
}

int32_t teamused(int32_t team) {
  return countonteam(team, [](int16_t c) { return c != CTRL_NONE; }) > 0 ? 1 : 0;
}

int32_t teamhumans(int32_t player) {
  // Checked first because player indexes playertab below.
  if (player < 0 || player >= MAXHUMANSLOTS) return 0;
  return countonteam(playertab[player].team, humanhere);
}

int32_t playerofleader(int32_t cnr) {
  if (cnr < 0) return -1;
  for (int32_t p = 0; p < MAXPLAYERS; p++)
    if (controller[p] >= 0 && playertab[p].maincom == cnr) return p;
  return -1;
}
