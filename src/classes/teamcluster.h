// The team cluster start: when allies start together, every team gets one
// location on the main world before its players are placed, and the members
// later look for their homes around it. A middle square on a land mass of
// some size comes first; then random sampling, trimming and swapping look for
// the set of locations that teamloc scores best: teams far apart, on the
// climate and coast their classes like, each within reach of the middle.
#pragma once
#include <cstdint>

#include "classes/teams.h"

constexpr int32_t TEAMLOC_NOSCORE = -9999999;   // the best score before the first
constexpr int32_t TEAMLOC_NODIST = 999999;      // squared distance with fewer than two teams
constexpr int32_t TEAMLOC_DISTWEIGHT = 10000;   // score per square of the smallest distance
constexpr int32_t TEAMLOC_BASESCORE = 1000;
constexpr int32_t TEAMLOC_LIKEWEIGHT = 5000;    // score per point of a climate or coast wish met
constexpr int32_t TEAMLOC_WAYLIMIT = 5000;      // action points a way to the middle is searched for
constexpr int32_t TEAMLOC_WAYMAX = 4000;        // action points a team may lie from the middle
constexpr int32_t TEAMLOC_MINSIDE = 4;          // the main world's smallest width and height
constexpr int32_t TEAMLOC_MIDSPREAD = 8;        // first spread of the middle's candidates
constexpr int32_t TEAMLOC_MIDTRIES = 10001;
constexpr int32_t TEAMLOC_MIDLAND = 50;         // land squares the middle must reach
constexpr int32_t TEAMLOC_MIDPASSES = 50;       // passes of that count after the first
constexpr int32_t TEAMLOC_COARSE = 500000;      // iterations of each phase
constexpr int32_t TEAMLOC_TRIMS = 800000;
constexpr int32_t TEAMLOC_SWAPS = 200000;
constexpr int32_t TEAMLOC_FRESHDRAWS = 1000000;  // draws for a fresh trimmed location
constexpr int32_t TEAMLOC_COARSEMARGIN = 2;     // coarse locations keep off the rim by this
constexpr int32_t TEAMLOC_FRESHMARGIN = 5;      // fresh trimmed ones by this
constexpr int32_t TEAMLOC_CHANGEPERCENT = 9;    // a team moves when a 0..99 draw is at most this
constexpr int32_t TEAMLOC_NUDGEPERCENT = 24;    // a moved team is nudged when a 0..99 draw is at most this
constexpr int32_t TEAMLOC_FRESHWEIGHT = 100;
constexpr int32_t TEAMLOC_NUDGEWEIGHT = 1;
constexpr int32_t TEAMLOC_COARSESTATUS = 500;   // iterations between status lines
constexpr int32_t TEAMLOC_STATUS = 100;

struct teamsquare {
  int16_t x, y;  // -1 none
};

// 1 for every team number a slot in the game uses.
extern int16_t teaminuse[MAXTEAMS];
// The locations being tried, and the best set found.
extern teamsquare teampos[MAXTEAMS];
extern teamsquare teambest[MAXTEAMS];
// The middle square every team must reach; -1 before a cluster start.
extern int32_t teammidx, teammidy;
// 1 when the cluster start gave up on the current world: its players are
// placed as without it.
extern int32_t teamclusteroff;

// The score of the locations in teampos against the middle (mx, my): ten
// thousand per square of the smallest distance between two teams, plus the
// climate and coast wishes of the players' classes met where their teams
// lie; 0 when the score beats best but a team cannot reach the middle.
// mindist gets the smallest squared distance when the score is not 0.
int32_t teamloc(int32_t best, int32_t mx, int32_t my, int32_t *mindist);
// Chooses the middle and a location for every team in the game. 0 when
// done; -1 when the main world has no room for it (too narrow, too low, or
// no land mass of 50 squares found near its centre), which turns the
// cluster start off for this world with a warning.
int32_t teamclusterstart();
// Turns the cluster start off for this world, with a warning giving why.
void teamclusterabandon(const char *why);
