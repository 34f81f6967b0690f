// Player slots: the player records, who controls each slot and its class.
#pragma once
#include <array>
#include <cstdint>

constexpr int MAXPLAYERS = 32;       // slots 0..31
constexpr int MAXHUMANSLOTS = 24;    // slots 0..23 can be players
constexpr int PL_INDEPENDENTS = 24;  // also the owner of unowned squares
constexpr int PL_SPECIALMONSTERS = 25;
constexpr int PL_HORRORS = 26;
constexpr int PL_HADES = 27;
constexpr int PL_INFERNO = 28;
constexpr int PL_CELESTIAL = 29;
constexpr int PL_EMPIRE = 30;
constexpr int PL_TERRAIN = 31;       // walls, gates and trees on battlefields
constexpr int MAXBLESSFX = 24;
constexpr int PLAYERNAME_SIZE = 48;
constexpr int32_t INCOMEKINDS = 14;  // resource kinds 0..13 held by a player

// Who plays a slot.
constexpr int16_t CTRL_HUMAN = 0;
constexpr int16_t CTRL_COMPUTER = 1;
constexpr int16_t CTRL_SPECIAL = 2;
constexpr int16_t CTRL_DORMANT = 4;
constexpr int16_t CTRL_NETSEAT = 5;   // this program's own network seat
constexpr int16_t CTRL_NONE = -1;
constexpr int16_t CTRL_OPENSEAT = -2;
constexpr int16_t CTRL_DEFEATED = -3;  // one last turn
constexpr int16_t CTRL_ELIMINATED = -4;

// The fields of a player slot that the rules read so far; the record grows
// with the class and shop rules.
struct player {
  char name[PLAYERNAME_SIZE];
  int16_t team;      // allied with equal teams of 1 or more; default 100 + slot
  int16_t ailevel;
  int16_t aiplan;
  int32_t maincom;   // commander number of the main commander, -1 after its death
  int32_t blessfx[MAXBLESSFX][2];  // (ability id, value) pairs, id 0 ends
};

extern player playertab[MAXPLAYERS];
extern int16_t controller[MAXPLAYERS];
extern int16_t playerclass[MAXPLAYERS];  // negative: no class
// Home squares, -1 none.
extern std::array<int16_t, MAXPLAYERS> homex, homey;
// Monthly incomes per resource kind, -1 not computed.
extern int32_t incomecache[MAXPLAYERS][INCOMEKINDS];

// Start-up defaults of every slot: AI level 2, plan 0 and the one blessing
// "morale" 1.
void initplayerdefaults();
// Marks every cached income as not computed.
void resetincomecache();
