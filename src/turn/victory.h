// The end of players and of the game: a player stays while he has a living
// commander and holds a citadel (with the common-cause setting his team
// shares both); the game is won when the playing slots left form one team
// and no force contests the rule over Veltmark.
#pragma once
#include <cstdint>

#include "classes/classdata.h"
#include "units/fx.h"

// Results of findwinner besides a slot.
constexpr int32_t WINNER_NONE = -1;      // no winner yet
constexpr int32_t WINNER_BLOCKED = -2;   // a winner exists but a force on Veltmark blocks the victory
constexpr int32_t WINNER_NOBODY = 999;   // everyone was defeated

// Results of victoryblocker.
constexpr int32_t BLOCK_NONE = 0;
constexpr int32_t BLOCK_INFERNO = 1;  // the Infernal Forces
constexpr int32_t BLOCK_HADES = 2;    // the Monument of Hades
constexpr int32_t BLOCK_GODS = 4;     // roaming Gods

// Citadels outside planes 0, 2 and 3 keep a player of the class alive.
constexpr int32_t CLASSFX_OFFPLANECITADELS = classfxkey("otherplanar");
constexpr int32_t FX_REVERTOWNER = fxid("revertowner");  // the slot a unit goes back to when its owner falls
constexpr int32_t FX_WANDERMODE = fxid("wander");
constexpr int32_t WANDER_INFERNAL = 6;  // the wander code of the Infernal Forces' raiders
constexpr int32_t ELIMTEXT_SIZE = 5000;

// The player who won the most recent battle, -1 none: the battle sets it,
// the elimination names him as the conqueror once and resets it.
extern int32_t fightwinner;
// Set when the human resigned from the turn screen; cleared for a new game.
extern int8_t resigned;
// The victory blocker last announced; 0 at the start of a game.
extern int32_t lastblocker;

// 1 when the slot holds a citadel that keeps it alive.
int32_t hascitadel(int32_t p);
// 1 when a commander's unit of the slot lives.
int32_t haslivingcom(int32_t p);
// Eliminates every playing slot left without a living commander or a
// citadel, then stores findwinner in gamewinner.
void removedeadplayers();
// Releases the followers of free commander records and repairs the armies
// of the records in use.
void removeallbadfollowers();
// The text that tells the players of slot p's elimination.
void eliminationtext(int32_t p, int32_t nocom, int32_t hascit, char *text, int32_t size);

// A slot 0..31 (the winner, or the last playing slot of the winning team),
// WINNER_NOBODY, WINNER_NONE or WINNER_BLOCKED.
int32_t findwinner();
// The force on Veltmark that contests its rule: a BLOCK_* code.
int32_t victoryblocker();
// Tells every player the state of victory after an elimination.
void announcevictory();
