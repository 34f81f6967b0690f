// The computer player's turn: how bold it is this month, what it recruits
// from its monthly shop and where, the guards it leaves on its enchanted
// squares, its memory of the armies it has seen, and what it trades for. The
// commanders' own planning and marching lie in aicommanders.
#pragma once
#include <cstdint>

// Attack thresholds in percent, by kind of owner (WAYLIM_*): the base, a
// player well ahead, one far ahead.
constexpr int32_t AITHRESHOLD_BASE[3] = {200, 200, 175};
constexpr int32_t AITHRESHOLD_AHEAD[3] = {200, 150, 150};
constexpr int32_t AITHRESHOLD_FARAHEAD[3] = {175, 125, 125};
constexpr int32_t AIDESPERATE_CUT = 50;   // a player that has lost its citadels
constexpr int32_t AIATTACKTURN_CUT = 25;  // a bold month now and then
constexpr int32_t AIATTACKTURN_CHANCE = 10;

constexpr int32_t AISHOPTRIES = 100;   // purchase tries a turn
constexpr int32_t AISQUAREPICKS = 50;  // citadels drawn for one purchase
constexpr int32_t AIMAXCITADELS = 100; // citadels the purchases choose among
constexpr int32_t AISHIPSFROM = 25;    // the month from which ships are bought

// Shop-entry flags the computer player reads besides those of shoplist.h.
constexpr int32_t SHOPFLAG_AINEVER = 0x10;      // bought only when also SHOPFLAG_MARKED
constexpr int32_t SHOPFLAG_AIFIRSTMONTH = 0x200;  // all the first months' tries go to it

// What the purchases weigh: the player's commanders and its troops in
// melee and at range, guards and fleet left out.
struct aicensus {
  int32_t coms;
  int32_t melee;
  int32_t ranged;
};

// Plays the computer turn of slot p; fatal "air: bad p" above slot 31.
void aiplayerturn(int32_t p);

// Sets aithreshold for p's turn from the balance of strength, its lost
// citadels and a bold month's draw; citadels is p's present count.
void setaithresholds(int32_t p, int32_t citadels);
// The squares p owns that count as its citadels.
int32_t countaicitadels(int32_t p);
// The troops and commanders the purchases weigh.
aicensus takeaicensus(int32_t p);
// Whether p buys ships this month: from AISHIPSFROM on, until its port
// citadels hold more than 9 free places or more than 5 ships.
bool aiwantships(int32_t p);
// Whether the census and the gold let p buy a commander (commander set) or
// troops; marked for an entry with SHOPFLAG_MARKED.
bool aicommanderallows(const aicensus &n, int32_t gold, bool commander, bool marked);
// How many of the troops bought on (x, y) p leaves as guards: its walled
// home, rich walled squares, and a square where an immortal re-forms.
int32_t aiguardlevel(int32_t p, int32_t x, int32_t y);
// Recruits from p's monthly shop.
void airecruit(int32_t p);
// Buys shop entry e on (x, y) for p as the computer player does: troops or a
// commander, paid for when at least one unit was made or changed.
void aibuyentry(int32_t p, int32_t e, int32_t x, int32_t y);
// Leaves a guard on each enchanted square of p that has none.
void aimakedefenders(int32_t p);
// Refreshes p's memory of the army strengths it sees (p < 0: nothing).
void updatelaststr(int32_t p);
// Chooses what p trades for this month.
void aichoosetrade(int32_t p);
