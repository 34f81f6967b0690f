// Teams: players who share a team number of 1 or more are allies. Every rule
// that compares two owners asks sameteam; the victory check and the new-game
// screens count the players of a team.
#pragma once
#include <cstdint>

#include "classes/players.h"

constexpr int16_t DEFAULTTEAMBASE = 100;  // a slot stands alone on team 100 + slot
constexpr int32_t MAXTEAMS = 200;         // team numbers 0..199

// Every slot whose team is negative gets its own default team.
void defaultteams();
// 1 when a and b are the same slot or share a team of 1 or more; 0 for a slot
// outside 0..31. Battles compare owners hundreds of thousands of times, so
// it is read here, where the call costs more than the answer.
inline bool sameteam(int32_t a, int32_t b) {
  if (static_cast<uint32_t>(a) >= MAXPLAYERS || static_cast<uint32_t>(b) >= MAXPLAYERS) return false;
  if (a == b) return true;
  return playertab[a].team >= 1 && playertab[a].team == playertab[b].team;
}
// Slots 0..23 on the team whose controller is human, computer or this
// program's own network seat.
int32_t countteamplayers(int32_t team);
// Slots 0..23 on the team whatever their controller; 0 for a negative team.
int32_t teamsize(int32_t team);
// 1 when a slot 0..23 that takes part in the game (controller other than
// CTRL_NONE) is on the team.
int32_t teamused(int32_t team);
// Human slots 0..23 (at this machine or its network seat) on the player's
// team; 0 for a player outside 0..23.
int32_t teamhumans(int32_t player);
// The first slot in the game whose main commander is cnr, -1 none.
int32_t playerofleader(int32_t cnr);
