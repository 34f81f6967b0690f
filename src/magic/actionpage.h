// The pages of the action screens as data: the title line of the acting
// commander and the action buttons every action screen is made of, with
// their cost entries and tooltips. A drawn screen shows the page being built
// and answers the id of the chosen item through a hook; without a window
// there is no hook, nothing is shown and a screen is left at once.
#pragma once
#include <cstdint>

constexpr int32_t PAGEITEMS = 400;
constexpr int32_t PAGESHORTCUTS = 40;
constexpr int PAGETEXT_SIZE = 512;
constexpr int32_t MAXCOSTKIND = 50;   // cost kinds an action button can show: 0..50
constexpr int32_t BUTTONCOSTS = 4;
constexpr int32_t COSTENTRYSTEP = 40; // units between two cost entries of a button
constexpr int32_t TITLEPORTRAIT_SIZE = 40;
constexpr float TITLETEXT_SCALE = 0.75f;
constexpr float DIMMED_ALPHA = 0.5f;
constexpr float DIMMED_ALPHA_GREEN = 0.99f;  // a disabled item whose colour is full green
constexpr int32_t BUTTONTEXT_WIDTH = 300;

// Pictures of the GUI sprite sheet.
constexpr int32_t PIC_ACTIONPOINTS = 31;
constexpr int32_t PIC_COSTKIND = 69;  // + the cost kind

// Ids the action screens share.
constexpr int32_t PAGEID_EXIT = 1;
constexpr int32_t PAGEID_PORTRAIT = 9;  // the acting commander's picture: its unit statistics
// What running a page answers when there is no window to show it.
constexpr int32_t PAGE_NOWINDOW = -1;

// Kinds of page items.
constexpr int32_t PI_TITLE = 1;     // a text line at a size
constexpr int32_t PI_TEXTLINE = 2;  // one line of a wrapped text
constexpr int32_t PI_HEADER = 3;
constexpr int32_t PI_BUTTON = 4;    // a clickable text
constexpr int32_t PI_MONSPRITE = 5; // a monster's picture in a box (picture = template)
constexpr int32_t PI_ITEMSPRITE = 6;
constexpr int32_t PI_ICON = 7;      // a picture of the GUI sprite sheet with a number or text
constexpr int32_t PI_TREASURY = 8;  // a player's treasury box (picture = player)
constexpr int32_t PI_SLIDER = 9;    // an integer slider bound to a value of the screen (picture = lowest, size = highest)
constexpr int32_t PI_TOGGLE = 10;   // a check box bound to a flag of the screen

// Shortcut modifiers.
constexpr int32_t KEYMOD_NONE = 0;
constexpr int32_t KEYMOD_ALT = 1;
constexpr int32_t KEY_EXITKEYS = -1;  // the standard keys that leave a screen

struct pageitem {
  int32_t kind;     // PI_*
  int32_t id;       // the id answered when the item is chosen, 0 none
  int32_t x;        // units right of the start of its row
  int32_t row;
  int32_t picture;  // sprite-sheet picture, template or item number
  int32_t size;     // box size of a picture, width of a text
  float scale;      // text size against the normal
  float alpha;      // the text colour's alpha for this item
  char text[PAGETEXT_SIZE];
  char tip[PAGETEXT_SIZE];
};

struct pageshortcut {
  int32_t id;
  int32_t mod;  // KEYMOD_*
  int32_t key;  // a character, or KEY_EXITKEYS
};

struct actionpage {
  char title[PAGETEXT_SIZE];
  int32_t attop;     // the window sits at the top of the screen, leaving the map visible
  int32_t row;       // the row the next item goes to
  int32_t nitems;
  pageitem items[PAGEITEMS];
  int32_t nshortcuts;
  pageshortcut shortcuts[PAGESHORTCUTS];
};

// The page being built.
extern actionpage actpage;
// The text colour of the next items (red, green, blue, alpha).
extern float pagetextcolour[4];
// Shows the page and runs the event loop until an item is chosen; the id.
extern int32_t (*runpagehook)(const actionpage &page);
// Opens the unit statistics window of a unit.
extern void (*showstatshook)(int32_t unr);

// Starts a new page with the translated title.
void pageclear(const char *title);
// Adds an item to the current row; its index, -1 when the page is full.
int32_t pageadd(int32_t kind, int32_t id, int32_t x, int32_t picture, const char *text);
// The next items go to a new row.
void pagenewrow();
void pageshortcut(int32_t id, int32_t mod, int32_t key);
// The id of the item chosen on the page, PAGE_NOWINDOW without a window.
int32_t runpage();
// The first item with the id, -1 none.
int32_t findpageitem(int32_t id);

// The title line of an action screen: the commander's display name, then its
// unit's picture as the game shows it, clickable with PAGEID_PORTRAIT.
// Nothing for a bad commander or a free slot.
void drawcomtitle(int32_t cnr);
// One action button: the translated label (dimmed when not enabled, with
// the id kept either way), its cost entries, the action-point cost when it
// is not 1 and the item the action needs (-1 none), each noted on the
// tooltip. A cost kind above MAXCOSTKIND is fatal "ABR, bad inctype%d %d".
void actionbutton(int32_t id, int32_t x, int32_t row, const char *label, int32_t kind1, int32_t amount1,
                  int32_t kind2, int32_t amount2, int32_t kind3, int32_t amount3, int32_t kind4, int32_t amount4,
                  const char *tooltip, int32_t apcost, int32_t enabled, int32_t itemnr, const char *itemname);
