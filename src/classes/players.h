// Player slots: the player records, who controls each slot, its class and its
// home square.
#pragma once
#include <array>
#include <cstdint>

#include "magic/rituals.h"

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
constexpr int32_t STOCKKINDS = 14;            // resource kinds 0..13, held as stocks
constexpr int32_t NCOSTKINDS = RITCOSTKINDS;  // every kind a price can name
constexpr int AUTORECORDERS = 64;
constexpr int MAXSHOPENTRIES = 128;           // shop entries 0..127
constexpr int SHOPNAME_SIZE = 48;

// Who plays a slot.
constexpr int16_t CTRL_HUMAN = 0;
constexpr int16_t CTRL_AI = 1;
constexpr int16_t CTRL_SPECIAL = 2;
constexpr int16_t CTRL_DORMANT = 4;
constexpr int16_t CTRL_NETSELF = 5;  // this program's own network seat
constexpr int16_t CTRL_NONE = -1;
constexpr int16_t CTRL_OPEN = -2;
constexpr int16_t CTRL_LASTTURN = -3;  // one last turn
constexpr int16_t CTRL_DEAD = -4;

// One player slot. Saved games and turn files carry every field, so the
// fields keep their order and widths.
struct player {
  char name[PLAYERNAME_SIZE];
  int16_t team;        // allied with equal teams of 1 or more; -1 after a reset
  int16_t ailevel;     // the computer player's level 1..10
  int16_t trademode;   // what trade buys (odd) or sells (even) each month, 0 nothing
  int16_t tradelevel;  // 1 normal, 2 intensive
  int16_t ritcast[MAXRITUALS];                // times the player has performed each ritual
  int16_t autorecsq[AUTORECORDERS][2];        // squares of the auto-recruitment orders; (0, 0) a free order
  int16_t autorecentry[AUTORECORDERS];        // the template each order buys
  int16_t aisites;     // kept by the computer player from turn to turn
  int32_t maincom;     // commander number of the main commander, -1 after its death
  int32_t res[STOCKKINDS];                    // the stocks; never below 0
  int32_t blessfx[MAXBLESSFX][2];             // (ability id, value) pairs, id 0 ends
  // The monthly shop: entries 0..nshop (-1 an empty shop) as parallel arrays.
  int32_t nshop;
  int32_t shopmnr[MAXSHOPENTRIES];            // template, or the item of an item offer
  int32_t shopnbr[MAXSHOPENTRIES];            // units per purchase; -1 an item, 0 used up
  int32_t shopcost[MAXSHOPENTRIES][NCOSTKINDS];
  int32_t shopflags[MAXSHOPENTRIES];
  int32_t shopterr[MAXSHOPENTRIES];           // terrain requirement of the recruiting square, 0 none
  char shopname[MAXSHOPENTRIES][SHOPNAME_SIZE];  // an offered commander's personal name
  char shoptext[MAXSHOPENTRIES][SHOPNAME_SIZE];  // the template a purchase converts
  int32_t nbless;      // blessings received
  int32_t devotions;   // "Bolster Devotion" ceremonies performed
  int32_t pflags;      // bit 0 automatic astrology, bit 1 start of turn done this month
  float color[3];      // banner red, green, blue in 0..1
  int32_t connbr;      // the network connection serving the slot, -1 none
  float zoom;          // the map zoom the human player last used
  int32_t incomecache[STOCKKINDS];            // monthly incomes, -1 not computed
};
static_assert(sizeof(player) == 30852);

extern player playertab[MAXPLAYERS];
extern int16_t controller[MAXPLAYERS];
extern int16_t playerclass[MAXPLAYERS];  // negative: no class
// Home squares, -1 none.
extern std::array<int16_t, MAXPLAYERS> homex, homey;

// Start-up defaults of every slot: AI level 2, no trade, the one blessing
// "morale" 1 and no income computed.
void initplayerdefaults();
// Marks every cached income of every slot as not computed.
void resetincomecache();
// A random personal name for the slot from the name list of its class's main
// commander; a slot without a class reads as class 0.
void randomplayername(int32_t p);
