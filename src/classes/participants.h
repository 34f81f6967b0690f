// Who plays a new game: the default participants of a local game and of the
// automatic mode, the values a map fixes, the random classes and names, and
// the rules of the participants screen with its choosers. The
// drawn screens call these rules; without a window their defaults stand.
#pragma once
#include <cstdint>

#include "classes/classdata.h"
#include "classes/players.h"

// Class parameters of the class draw besides CLASSFX_NOLISTING (above 0 a
// computer player's class only, below 0 a human player's only).
constexpr int32_t CLASSFX_RARECLASS = 204;                  // percent a drawn class is refused
constexpr int32_t CLASSFX_MINAILEVEL = 210;                 // a computer player needs this level or more
constexpr int32_t CLASSFX_MAXAILEVEL = 211;                 // a computer player needs this level or less
constexpr int32_t RARECLASS_ALWAYS = 100;                   // a refusal chance that never lets a class pass

constexpr int32_t MINAILEVEL = 1;
constexpr int32_t MAXAILEVEL = 10;
constexpr int32_t DEFAULTAILEVEL = 2;
constexpr int32_t AUTORUNAILEVEL = 5;
constexpr int32_t AUTORUNPLAYERS = 12;
constexpr int16_t MAXFIXEDTEAM = 199;
constexpr int16_t MAXTEAMSTEP = 12;  // the team cell steps through None, 1..12
constexpr int32_t ROWSTOKEEP = 2;    // a player is deleted only when more rows are shown

// The difficulty names by AI level 0..10.
extern const char *const ailevelnames[MAXAILEVEL + 1];

// Item ids of the participants screen; ids of a slot s add s to their base.
constexpr int32_t PID_OK = 1;
constexpr int32_t PID_NEWPLAYER = 2;
constexpr int32_t PID_CANCEL = 3;
constexpr int32_t PID_UNIQUE = 4;
constexpr int32_t PID_DELETELAST = 5;
constexpr int32_t PID_ALLHUMAN = 6;
constexpr int32_t PID_ALLAI = 7;
constexpr int32_t PID_SHORTCUTS = 8;
constexpr int32_t PID_AIUP = 9;
constexpr int32_t PID_AIDOWN = 10;
constexpr int32_t PID_COLORS = 11;
constexpr int32_t PID_CLASS = 100;
constexpr int32_t PID_CONTROLLER = 200;
constexpr int32_t PID_DELETE = 300;
constexpr int32_t PID_DIFFICULTY = 400;
constexpr int32_t PID_TEAM = 500;
constexpr int32_t PID_COLOR = 600;
constexpr int32_t PID_SLOTSPAN = 100;  // ids of one kind: base .. base + 99

// Ids of the Choose Class screen: a class c is chosen with CHOOSE_PICK + c and
// its information asked with CHOOSE_INFO + c, so every class 1..199 has both.
constexpr int32_t CHOOSE_RANDOM = 2;
constexpr int32_t CHOOSE_PICK = 1000;
constexpr int32_t CHOOSE_INFO = 2000;

// What the participants screen does next after an id.
constexpr int32_t PARTICIPANTS_STAY = 0;
constexpr int32_t PARTICIPANTS_OK = 1;
constexpr int32_t PARTICIPANTS_CANCEL = 2;

// The screens the rules ask; without them the default answer stands.
extern int32_t (*chooseclasshook)();       // a class 1..classlast, or -1 for Random
extern int32_t (*choosedifficultyhook)();  // 1..10, or -1
extern void (*choosecolorhook)(float color[3]);
extern void (*shortcutshook)(int32_t group);
// The participants screen: 1 on Ok, 0 on Cancel; it edits the slot tables
// and the unique flag through participantsid.
extern int32_t (*participantsscreen)(uint8_t &unique);
// The name a human player types in, into name; left empty without a window.
extern void (*asknamehook)(int32_t p, char name[PLAYERNAME_SIZE]);
// Moves the slots after a deleted one down; network play brings it.
extern void (*compactplayershook)();

// The computer opponents of a local game on a world this wide.
int32_t defaultopponents(int32_t worldwidth);
// The level initplayer starts a computer player of this AI level with.
int32_t startlevel(int32_t ailevel);
// The slots a map fixes: slots 0..3 wait for a controller when the map fixes
// the players; a slot's fixed controller, class, AI level and team are
// taken, a value out of range refused with a warning naming the slot.
void applyfixedvalues();
// Gives every slot 0..31 of a human or computer player without a class a
// random class the slot may take; unique: no two slots share a class while
// any other may be had. 1 when done; 0, with a warning naming the slot, when
// no class at all may go to it.
int32_t randomizeclasses(int32_t unique);
// The automatic mode's twelve computer players at level 5 with their drawn
// classes; 0, with a warning, when every class refuses to be drawn.
int32_t autorunparticipants();
// Every "%" of a typed name becomes "_" and every "," becomes ".".
void cleanname(char name[PLAYERNAME_SIZE]);
// Adds d to the AI level of slots 0..23, each kept in 1..10.
void stepailevels(int32_t d);
// Fresh banner colours for slots 0..23 in the game, apart from each other,
// team mates in shades of one colour. Draws from the system generator.
void randplayercolors();
// Whether the Choose Class screen lists class c.
int32_t classlisted(int32_t c);
// The class an id of the Choose Class screen picks: 1..classlast, -1 for
// Random, 0 for an id that picks none.
int32_t chosenclass(int32_t id);
// Applies an item id of the participants screen to the slot tables; rows is
// the count of rows shown. What the screen does next (PARTICIPANTS_*). The
// unique flag is the screen's check box. Fatal "cyg100" .. "cyg600" for an
// id of a slot beyond 31.
int32_t participantsid(int32_t id, int32_t rows, uint8_t &unique);
// The rows the participants screen shows: slots with a human or computer.
int32_t participantrows();
// Whether Ok may be chosen: a human plays, or the debug level is 2 or more.
int32_t participantsok();
