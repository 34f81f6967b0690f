// The recruit screen of a human player as a model: the recruiting locations
// with the one being served, the treasury's bonus counters and their texts,
// the shop offers that can be bought there with their prices and colours,
// and what every choice of the screen does (buying with its refusals, the
// auto-recruitment orders, moving between locations). A magic item goes to a
// unit chosen on a second screen. The drawn screens show this model and feed
// it the ids the player chooses; without a window the screen closes at once.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "world/terrain.h"

constexpr int32_t MAXRECRUITLOCATIONS = 256;
constexpr int32_t LOCATIONSPERROW = 12;
constexpr int32_t LOCATIONSHORTCUTS = 10;     // keys '1'..'9' and ':' for the first locations
constexpr int32_t LOCATIONSHORTCUTBASE = 49;  // the key of the first location ('1')
constexpr int32_t MAXRECEIVERS = 1000;        // candidates of the item-receiver screen
constexpr int32_t RECRUITMSG_MS = 1000;       // how long a refusal or a note stays
constexpr int32_t RECRUITSAMPLE = 75;         // the sound of a purchase
constexpr int32_t LONGPRESS_MS = 500;         // a press held this long asks for statistics
constexpr int32_t LONGPRESS_STILL = 25;       // ... when the pointer moved less than this many pixels
constexpr int32_t SHOWNPRICES = 2;            // further cost kinds shown beside gold and iron
constexpr int32_t RECRUITTEXT_SIZE = 512;

// Class parameters the screen reads.
constexpr int32_t CLASSFX_GEMBADGES = 240;    // the location buttons show the squares' gem incomes
constexpr int32_t CLASSFX_OFFPLANETREQ = 246; // where a class recruits off its start plane
constexpr int32_t CLASSFX_VILLAGES = 248;     // the class counts its Atavi Tribe Villages
constexpr int32_t TERR_ATAVIVILLAGE = 348;

// Choice ids of the recruit screen.
constexpr int32_t RID_EXIT = 1;
constexpr int32_t RID_SHORTCUTS = 2;
constexpr int32_t RID_CLEARHERE = 3;      // the orders of this location
constexpr int32_t RID_CLEARALL = 4;       // every order of the player
constexpr int32_t RID_PREVLOCATION = 5;
constexpr int32_t RID_NEXTLOCATION = 6;
constexpr int32_t RID_ENTRY = 100;        // + entry; negative: the other mouse button
constexpr int32_t RID_ORDERMARK = 300;    // + entry
constexpr int32_t RID_LOCATION = 1000;    // + location; negative: centre the map on it too
constexpr int32_t RID_RECEIVER = 1000000; // + unit, on the item-receiver screen
constexpr int32_t SHORTCUTS_RECRUIT = 6;  // the shortcut list of this screen
constexpr int32_t KEY_PREVLOCATION = 346;
constexpr int32_t KEY_NEXTLOCATION = 347;

// The keys of the screen. Esc and the two location keys count only while
// the screens' shared flags for them are set (gated).
struct recruitkey {
  int32_t id, key, gated;
};
inline constexpr recruitkey recruitkeys[] = {
    {RID_EXIT, 27, 1},         {RID_EXIT, 13, 0},        {RID_EXIT, 'r', 0},
    {RID_SHORTCUTS, '?', 0},   {RID_CLEARHERE, 'c', 0},  {RID_CLEARALL, 'v', 0},
    {RID_PREVLOCATION, KEY_PREVLOCATION, 1}, {RID_NEXTLOCATION, KEY_NEXTLOCATION, 1},
};
// The hover text of an order's marker.
inline constexpr const char *ORDERMARK_TIP =
    "Auto-recruitment is enabled for these units at this location. Whenever they can be afforded they will be "
    "bought at the end of the turn.";

// How an entry line was chosen, as the drawn screen measured the press.
constexpr int32_t PRESS_NONE = 0;   // not a counted mouse press: buys nothing
constexpr int32_t PRESS_CLICK = 1;  // released in time, or with a selected item: buys
constexpr int32_t PRESS_HELD = 2;   // held still: the statistics of the monster
constexpr int32_t PRESS_CTRL = 3;   // with Ctrl: switches the order
// What recruitchoice answers.
constexpr int32_t RECRUIT_STAY = 0;
constexpr int32_t RECRUIT_CLOSE = 1;

// What buying an entry came to.
constexpr int32_t RECBUY_DONE = 0;
constexpr int32_t RECBUY_RECRUITED = -1;  // the location recruited this month
constexpr int32_t RECBUY_GOLD = -2;
constexpr int32_t RECBUY_IRON = -3;
constexpr int32_t RECBUY_EXPENDABLES = -4;
constexpr int32_t RECBUY_NOCONVERT = -5;
constexpr int32_t RECBUY_PLANE = -6;
constexpr int32_t RECBUY_RESOURCES = -7;
constexpr int32_t RECBUY_NOTNOW = -8;
constexpr int32_t RECBUY_NOLOCATION = -9;
constexpr int32_t RECBUY_NORECEIVER = -10;  // nobody there can take the item
constexpr int32_t RECBUY_CANCELLED = -11;   // no unit was chosen for the item: nothing paid

struct recruitview {
  int32_t slot;
  int32_t nlocations;
  int16_t locx[MAXRECRUITLOCATIONS], locy[MAXRECRUITLOCATIONS];
  int32_t current;  // the location served, -1 none
  // The bonus counters, fixed while the screen is open.
  int32_t towns, temples, libraries, villages;
  char message[RECRUITTEXT_SIZE];  // the last refusal or note shown
};

// One location button.
struct recruitbutton {
  int32_t id;        // RID_LOCATION + index
  int32_t key;       // its shortcut key, 0 none
  int32_t x, y, terrain;
  int32_t current;   // the location served
  int32_t orders;    // an order lies on the square
  int32_t recruited; // the square recruited this month
  int32_t gems[GEMKINDS];  // a gem income of that kind (rubies .. emeralds), when the class shows them
};

// One icon of the bonus row.
struct recruitbonus {
  int32_t count;
  char text[RECRUITTEXT_SIZE];  // the hover text
};
constexpr int32_t BONUS_TOWNS = 0, BONUS_TEMPLES = 1, BONUS_LIBRARIES = 2, BONUS_VILLAGES = 3, BONUSKINDS = 4;

// One line of an offer.
struct recruitline {
  int32_t id;        // RID_ENTRY + n
  int32_t n;
  int32_t item;      // 1 an item offer: picture is the item
  int32_t picture;   // the monster or item
  int32_t count;     // units per purchase; 0 for an item
  char name[RECRUITTEXT_SIZE];
  char hover[RECRUITTEXT_SIZE];  // the conversion text, empty none
  float colour[4];   // red, green, blue, alpha; -1 keeps the current component
  int32_t nprices;
  int32_t priceicon[2 + SHOWNPRICES];  // PIC_COSTKIND + kind
  int32_t price[2 + SHOWNPRICES];
  int32_t marker;    // RID_ORDERMARK + n when an order for the monster lies here, else 0
};

// Set while the recruit screen is open: the map camera ignores the arrow
// keys and the screen edges.
extern uint8_t recruitnoscroll;
// Screens that dim the map count themselves here while open.
extern int32_t backfadeon;

// The drawn recruit screen: runs frames and hands every choice to
// recruitchoice until that answers RECRUIT_CLOSE.
extern void (*recruitscreenhook)(recruitview &v);
// The drawn item-receiver screen: the id chosen among the candidates (1 to
// leave, RID_RECEIVER + unit, -(RID_RECEIVER + unit) for its statistics).
extern int32_t (*itemreceiverhook)(int32_t item, const int32_t *units, int32_t count);
// The sentence that describes the units on a square, under the header.
extern void (*armystringhook)(int32_t player, int32_t x, int32_t y, char *out, int32_t size);
// Whether the player's class or units read the stars by themselves, after a
// purchase; the rituals' work installs it.
extern void (*checkautoastrologyhook)(int32_t player);

// Opens the model for the slot with (x, y) preselected (x -1: the home when
// it is a location, else the first location; a square that is not a location
// selects none). The number of locations; -1 for a negative slot.
int32_t openrecruitview(recruitview &v, int32_t slot, int32_t x, int32_t y);
// The recruit screen; -1 when it does not open (a negative slot, no location).
int32_t recruitscreen(int32_t slot, int32_t x, int32_t y);
// Handles one choice id; RECRUIT_CLOSE after Exit.
int32_t recruitchoice(recruitview &v, int32_t id, int32_t press);
// What a press on an entry line counts as: counted after a frame without a
// button held, selected when the toolkit had an item selected, held for heldms
// with the pointer moving moved pixels in all.
int32_t entrypress(int32_t counted, int32_t selected, int32_t ctrl, int32_t heldms, int32_t moved);

// The display name of a square for the header.
void locationname(int32_t x, int32_t y, char *out, int32_t size);
// "Recruiting in %s" or "Recruitment in %s is completed for this turn".
void recruitheader(const recruitview &v, char *out, int32_t size);
// The description of the units at the current location; empty without one
// or without the player screens.
void recruitarmy(const recruitview &v, char *out, int32_t size);
// The location buttons into out (room for MAXRECRUITLOCATIONS); their number.
int32_t recruitbuttons(const recruitview &v, recruitbutton *out);
// The icons of the bonus row (none when every counter is 0); their number.
int32_t recruitbonuses(const recruitview &v, recruitbonus out[BONUSKINDS]);
// Whether entry n is listed at the current location.
int32_t entryshown(const recruitview &v, int32_t n);
// The lines of the entries listed at the current location, in entry order;
// their number (out holds MAXSHOPENTRIES lines).
int32_t recruitlines(const recruitview &v, recruitline *out);

// Buys entry n at the current location, or refuses with its message; a
// RECBUY_* answer.
int32_t recruitbuy(recruitview &v, int32_t n);
// Switches the order for entry n's monster at the current location; 1 when
// the order list changed.
int32_t toggleautorec(recruitview &v, int32_t n);
// 1 when an order for the monster lies at (x, y).
int32_t hasautorec(int32_t slot, int32_t x, int32_t y, int32_t mnr);

// The units on (x, y) that can take the item, the player's commanders first;
// their number (at most MAXRECEIVERS).
int32_t itemreceivers(int32_t slot, int32_t item, int32_t x, int32_t y, int32_t *out);
// The unit chosen to receive the item, or -1.
int32_t chooseitemreceiver(int32_t slot, int32_t item, int32_t x, int32_t y);
