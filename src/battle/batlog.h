// The battle log: every noteworthy event of a battle as a short line with a
// level and the two units it concerns. The battle display shows it beside
// the battleground, coloured by level and by how much each line concerns a
// selected unit, and the Battle Log screen lists all of it; every line also
// goes to the debug log.
#pragma once
#include <cstdint>

constexpr int32_t MAXBATLOG = 2500;
constexpr int BATLOGTEXT_SIZE = 64;     // 63 characters kept of a line
constexpr int BATLOGLINE_SIZE = 100;    // a formatted line

// Unit values of a line besides a unit number.
constexpr int32_t BATLOG_NOUNIT = -1;
constexpr int32_t BATLOG_PREVIOUS = -999;  // as an argument: the unit of the previous line
constexpr int32_t BATLOG_ATTACK = -998;    // victim of "%s attacks with %s"; its results follow
constexpr int32_t BATLOG_SPELL = -997;     // victim of "%s casts %s"; its effects follow

// Levels of a line.
constexpr int16_t BATLOG_GENERAL = 0;   // separators, round headers, announcements
constexpr int16_t BATLOG_EVENT = 1;     // something a unit does
constexpr int16_t BATLOG_RESULT = 2;    // a consequence under an attack or spell
constexpr int16_t BATLOG_DETAIL = 3;    // a detail of a consequence
constexpr int16_t BATLOG_SPELLS = 10;   // casting, or not casting, a spell

struct batlogline {
  char text[BATLOGTEXT_SIZE];
  int16_t level;
  int32_t actor;
  int32_t victim;
};

// Lines 0 to batloglast, oldest first.
extern batlogline *batlog;
extern int32_t batloglast;     // the last line, -1 when empty
extern uint8_t batlogoff;      // nothing is recorded while set
extern int32_t batlogsel;      // the unit whose relevance colours the panel, -1 none
extern int32_t batlogscroll;   // newest lines the panel skips
extern int32_t batlogorder;    // 1: oldest at the bottom, unfiltered
extern uint8_t batlogshow;     // the panel is shown

// Drawing the panel and running the Battle Log screen belong to the battle
// display, which installs them; unset, both do nothing.
extern void (*drawbattleloghook)();
extern void (*battlelogscreenhook)();

// Empties the log and forgets the units of its last line.
void clearbattlelog();
// Records a line about an actor and a victim (BATLOG_PREVIOUS: those of the
// previous line).
void battlelogline(int32_t actor, int32_t victim, int32_t level, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Records a line: at level 0 about nobody, at any other level about the
// units of the previous line.
void battlelogtext(int32_t level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// How much line i concerns batlogsel: 0 not, 1 related, 2 the unit is hit.
int32_t batlogrelevance(int32_t i);

// How the panel shows a line: its colour, whether it is indented and one
// size smaller, and whether it is left out (relevance 0 in the normal order).
struct batlogstyle {
  float r, g, b;
  bool indented;
  bool hidden;
};
batlogstyle batloglinestyle(int32_t i);

void drawbattlelog();
void battlelogscreen();
