// Summoning: new creatures for a summoner (or a unique one fetched from
// wherever it lives) with the roll of whether the summoner controls them,
// one existing unit pulled to a summoner, and creatures placed on a square
// without a roll. A summoning the human watches plays a short battle view of
// the square, which the battle display draws through a hook.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t FX_SETCREATOR = fxid("setcreator");  // a summoned unit remembers its summoner
constexpr int32_t FX_CREATOR = 153;          // extra ability: the creator's unit number + 1
constexpr int32_t FX_CREATORBYKIN = 1275;    // the creator is a unit of the owner with FX_CREATORKIN
constexpr int32_t FX_CREATORKIN = 1276;
constexpr int32_t CREATORKIN_MAX = 999;

// Control values: the percent chance that the summoner controls what comes.
constexpr int32_t CONTROL_SURE = 900;        // this and above always succeed, without a word
constexpr int32_t CONTROL_RAISED = 997;      // raised undead
constexpr int32_t CONTROL_CONSTRUCTED = 998;
constexpr int32_t ONECOMMANDER = -999;       // summoning2's count for one commander
constexpr int32_t MAXSUMMONCOUNT = 1000;
constexpr int32_t FASU_COMMANDER = -1;       // fasu's count for one commander
constexpr int32_t MAXFASUCOUNT = 100;

// Arrival and control sounds of the summoning view.
constexpr int32_t SMP_RAISED = 56;
constexpr int32_t SMP_SUMMONED = 57;
constexpr int32_t SMP_CONTROLFAILED = 11;
constexpr int32_t SMP_CONTROLLOST = 0;

// Stages of the summoning view.
constexpr int32_t SUMVIEW_ARRIVAL = 0;  // the battle view of the square is set up
constexpr int32_t SUMVIEW_TITLE = 1;    // what arrived
constexpr int32_t SUMVIEW_CONTROL = 2;  // whether control succeeded
constexpr int32_t SUMVIEW_TITLE_SIZE = 128;
struct summonview {
  int32_t x, y;
  int32_t defender, attacker;
  int32_t stage;   // SUMVIEW_*
  int32_t slices;  // display slices it stays, in the battle display's pacing
  char title[SUMVIEW_TITLE_SIZE];
};
// The battle display's short view of a summoning; shown only while the game
// is shown to a human.
extern void (*summonviewhook)(const summonview &view);

// Records the creator of a new unit when its template asks for it; the new
// unit's owner.
int32_t setsummoner(int32_t unr, int32_t summoner);
// 1 when a summoner may fetch the unique unit: it lives, stands on another
// plane and belongs to one of the special owners 24..31.
int32_t mayfetchunique(int32_t summoner, int32_t unique);
// count (1..1000, more are cut) new units of the named monster, or one
// commander (ONECOMMANDER), arrive on the summoner's square; with control
// percent they are the summoner's, else they belong to failplayer and a
// battle is pending there. The last unit made or fetched, -1 none.
int32_t summoning2(int32_t summoner, const char *name, int32_t control, int32_t count, int32_t failplayer);
// Pulls one unit to the summoner, with the same control roll; the unit, or
// -1 when summoner or unit cannot take part.
int32_t summonunit(int32_t summoner, int32_t target, int32_t control);
// Places count (1..100; more are cut to 100 with a warning) units of the
// named monster, or one commander (FASU_COMMANDER), on (x, y) for owner; made
// in the summoner's name when there is one. The first unit placed, -1 none.
int32_t fasu(int32_t summoner, const char *name, int32_t count, int32_t owner, int32_t x, int32_t y);
