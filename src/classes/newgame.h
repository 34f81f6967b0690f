// New-game set-up as far as the world: the settings, the world parameters of
// the chosen society, the world itself and the final form of its squares.
#pragma once
#include <cstdint>

#include "classes/classdata.h"

constexpr int32_t NEWGAME_MAINONLY = 1;  // the caller makes the further planes
// The most worlds made for one new game; the last is kept whatever the
// participants find on it.
constexpr int32_t NEWGAME_ATTEMPTS = 20;
// The terrain requirement of a class: enough squares of Veltmark must meet it.
constexpr int32_t CLASSFX_REQTERR = classfxkey("reqterr");
// The squares needed: 3 on a world larger than MAPCHECK_LARGEAREA for the
// first MAPCHECK_STRICTATTEMPTS attempts, 1 on one smaller than
// MAPCHECK_SMALLAREA, else 2; 1 once MAPCHECK_LASTCHANCE attempts have failed.
constexpr int32_t MAPCHECK_LARGEAREA = 4960;
constexpr int32_t MAPCHECK_SMALLAREA = 2853;
constexpr int32_t MAPCHECK_STRICTATTEMPTS = 4;
constexpr int32_t MAPCHECK_LASTCHANCE = 9;
// Worlds made for the participants' starts; the last is kept whatever its
// starts are like.
constexpr int32_t WORLDTRIES = 10;
constexpr int32_t CELESTIALBLESSINGS = 7;  // the Celestial host's blessings of a new game
// A class whose home has a twin on this start plane needs its home dry, away
// from Magma, and a portal to Veltmark within PORTALWAY_NEAR action points
// (searched for PORTALWAY_LIMIT) on a way of move kind PORTALWAY_MT.
constexpr int32_t STARTPLANE_CHECKED = 3;
constexpr uint64_t PORTALWAY_MT = 64;
constexpr int32_t PORTALWAY_LIMIT = 100;
constexpr int32_t PORTALWAY_NEAR = 10;
constexpr int32_t CYG_SERVER = 1;  // the set-up mode of the game server

// The world parameters of a society preset 0..11 (the baseline, changed by
// the society) and the name of the Empire's slot.
void setworldparams(int32_t society);
// Squares a class must find of its terrain on attempt 1.. at Veltmark's area.
int32_t neededsquares(int32_t attempt, int32_t area);
// Generates the random world of width x height squares for mapsetup.society
// and, unless flag is NEWGAME_MAINONLY, the further planes, with their
// crossings, sites, wonders and the society's landmarks; a world on which a
// participant's class finds too little of the terrain it requires is made
// again, up to NEWGAME_ATTEMPTS times. 0 when made; -1, with a warning and
// nothing changed, for a size that cannot hold the world with its rings of
// Deep Sea and Void. Fatal "ss: bad socnr" for a society outside 0..11.
int32_t newgame(int32_t width, int32_t height, int32_t flag);

// Whether the start of slot p holds: a citadel at its home that no other
// player in the game has for home, and for a class
// whose home has its twin on start plane 3 no Magma beside the home, no flood
// on it and a portal to Veltmark close by. 1 or 0, logged; fatal "wlo: no
// maincom", "wlo: bad maincom unr" or "wlo: bad cit" for a slot that was not
// started.
int32_t startholds(int32_t p);

// The new-game set-up: the command line's society and options, the map file
// named there or the random world's settings, the participants with their
// classes and names, a world (made again up to ten times until every start
// holds) with the players started on it, and every plane populated. 1 when
// the first month can begin; 0 when the player backs out, the map file cannot
// be opened, the world size is refused or no class can be given to a player;
// -1 when the map file is broken (the loader's warning names the file and
// line). In mode CYG_SERVER the human seats are left open for the clients of
// the server's setup screen, and battles are reported rather than shown.
int32_t chooseyourgame(int32_t mode = 0);
