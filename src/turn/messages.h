// The players' message store: every notice the rules give a player (battle
// reports, world news, arrivals, events on the map, the end of the game) is
// a record of one table, read on the Messages screen and kept in saved games.
#pragma once
#include <cstdint>

constexpr int32_t MAXMSGS = 1000;
constexpr int32_t MSGTITLE_SIZE = 100;  // a longer title is cut to 99 characters
constexpr int32_t MSGTEXT_SIZE = 2048;  // a longer message text is cut to 2,047
constexpr int32_t MSGATTACHMENTS = 3;

// Recipient codes of msg besides a player slot.
constexpr int32_t MSGTO_ALL = -2;         // every slot
constexpr int32_t MSGTO_NOTALLIED = -3;   // every slot not allied to the sender
constexpr int32_t MSGTO_ALLBUTSENDER = -4;

// message.type; saved games store it and the Messages screen and the battle
// code test it.
constexpr int16_t MSG_NOTICE = 0;      // world news, announcements, elimination texts
constexpr int16_t MSG_COMMANDER = 1;   // extra: the commander
constexpr int16_t MSG_UNIT = 2;        // extra: the unit
constexpr int16_t MSG_BATTLE = 3;      // a participant's battle report; extra: the battle id
constexpr int16_t MSG_EVENT = 4;       // an event at a square
constexpr int16_t MSG_GAMEEND = 5;     // extra: the winner, or 999 when everyone was defeated
constexpr int16_t MSG_SPOILS = 6;      // spoils of war; extra: the battle id
constexpr int16_t MSG_KNOWNEVENT = 7;  // located only by players who know the square
constexpr int16_t MSG_OBSERVED = 8;    // an observer's or an ally's battle report

// Attachment slots of a battle report.
constexpr int32_t ATT_REPLAY = 0;
constexpr int32_t ATT_STATSBEFORE = 1;
constexpr int32_t ATT_STATSAFTER = 2;

struct message {
  int16_t to;    // recipient slot; -1 a free record
  int16_t from;  // sender slot, -1 none
  int16_t type;  // MSG_*
  char title[MSGTITLE_SIZE];
  char text[MSGTEXT_SIZE];
  int32_t x, y;   // the square it is about, -1 none
  int32_t extra;  // by type: commander, unit, battle id or winner
  int32_t attlen[MSGATTACHMENTS];  // bytes of each attachment, 0 none
  void *att[MSGATTACHMENTS];       // guarded-allocator blocks owned by the record
};
static_assert(sizeof(message) == 2208);

extern message messages[MAXMSGS];
// The highest record in use, -1 when the table is empty; records above it are
// free whatever they hold.
extern int32_t msglast;

// Formats and stores a message; to is a slot or an MSGTO_* code. Only human
// and last-turn slots receive messages. The stored record, or -1 when nothing
// was stored for a single recipient, and always -1 for the codes.
int32_t msg(int32_t from, int32_t to, int32_t x, int32_t y, int32_t type, int32_t extra, const char *title,
            const char *fmt, ...) __attribute__((format(printf, 8, 9)));
// Copies a text (at most 2,047 characters) into the body of record n; the
// length of the whole text. A negative n does nothing and is returned.
int32_t t2m(int32_t n, const char *text);
// An "Evil Times" event about a square, for a slot (or -2 every slot) only
// when it knows the square.
void areamsg(int32_t to, int32_t x, int32_t y, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
// World news to every player.
void worldnews(const char *text);
// Deletes a slot's messages (-1: everybody's) and releases their attachments.
void deletemsgs(int32_t player);
// Loads a whole file into attachment slot k (0..2) of record n, replacing the
// one there; a file that cannot be opened leaves the slot as it was.
void file2attachment(int32_t n, int32_t k, const char *path);
