// The Messages screen's list and its choices: which entries each of a
// player's messages offers (view a battle again, its statistics, go to its
// square, the map and graphs of a finished network game), what every choice
// does, and the Battle Statistics page with its rows, totals and spoils. The
// screen itself is drawn through msglisthook; without a window the list
// returns at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// GUI ids of the list and the statistics page.
constexpr int32_t MSGID_OK = 1;
constexpr int32_t MSGID_SPOILS = 2;       // "Show spoils of war (%d)" on the statistics page
constexpr int32_t MSGID_VIEW = 2000;      // + index
constexpr int32_t MSGID_GOTO = 3000;      // + index
constexpr int32_t MSGID_GOTOCOM = 4000;   // + index, selecting the commander
constexpr int32_t MSGID_STATS = 5000;     // + index
constexpr int32_t MSGID_MAPGRAPHS = 6000; // + index
constexpr int32_t MSGIDS_PER_KIND = 1000;

// Movement bits of a commander that the turn screen never selects.
constexpr int32_t NOSELECTBITS[] = {25, 29, 62};

struct msgentry {
  int32_t id;
  const char *label;
  const char *hover;  // empty: none
  int32_t at;         // its place on the line, 0 after the previous entry
};

struct msgrow {
  int32_t n;        // message record
  bool faded;       // drawn at half opacity
  std::vector<msgentry> entries;
};

struct msglist {
  std::vector<msgrow> rows;
  int32_t viewkey;  // the id the key v chooses, -1 none
};

// One row of a side on the Battle Statistics page.
struct statrow {
  int32_t mnr;        // template, -1 the "Total" row
  bool commander;     // drawn in dark blue
  int32_t before;     // living units before the battle
  int32_t kills;      // kills made in the battle, shown when not 0
  int32_t losses;     // units lost, shown when not 0
};

struct battlestats {
  std::vector<statrow> side[2];  // [0] "Attackers" (the file's side 1), [1] "Defenders"
  int32_t spoils;                // spoils-of-war messages of the battle
};

// The turn screen's selected commander, which a "<goto>" of a commander
// message sets: its number and id, -1 and 0 none.
extern int32_t selcnr, selcomid;

// The drawing of the list: shows it and returns the chosen id. Null (no
// window, the server, automatic games, benchmarks) chooses Ok at once.
extern int32_t (*msglisthook)(int32_t player, const msglist &list);
// The drawing of the statistics page: returns MSGID_OK or MSGID_SPOILS.
extern int32_t (*msgstatshook)(const battlestats &stats);
// Shows one spoils-of-war message in the "A Message" window until Ok.
extern void (*msgspoilshook)(int32_t n);

// The player's list: his messages but spoils of war, in record order.
msglist buildmessagelist(int32_t player);
// Whether the player has a message the list shows.
bool hasmessages(int32_t player);
// Carries out a choice of the list: 1 when the screen closes, 0 when the
// list is shown again.
int32_t messagechoice(int32_t player, int32_t id);
// The modal list, until Ok or a jump to a square.
void messagescreen(int32_t player);
// Watches the battle of message n again; the world, the generator and the
// message list are as before afterwards. 1 replayed, 0 nothing to replay,
// -1 the replay was refused (warned, nothing changed).
int32_t replaymessage(int32_t n);
// The statistics of message n's battle; false when it has none.
bool messagestats(int32_t player, int32_t n, battlestats &out);
// The Battle Statistics page of message n and its spoils, until Ok.
void statsscreen(int32_t player, int32_t n);
