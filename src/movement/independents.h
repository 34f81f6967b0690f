// The independents' moves: armies that nobody commands, loners and a
// player's stupid units take random steps each turn, weighted by what their
// monsters love, like and hate, and bounded by what they can enter and by
// the strength of the armies they would meet.
#pragma once
#include <cstdint>

#include "units/fx.h"
#include "world/squares.h"

constexpr int16_t FIRE_HATED = 50;  // square.fire from which a square is hated by all

// Abilities whose value is a terrain requirement: where the monster loves,
// likes and hates to be.
constexpr int32_t FX_LIKESTERR = fxid("likesterr");
constexpr int32_t FX_LOVESTERR = fxid("lovesterr");
constexpr int32_t FX_HATESTERR = fxid("hatesterr");
constexpr int32_t FX_DRAWNTO = 815;  // the montag of the monsters the unit is drawn to

constexpr uint64_t BONUS_HOLDIT = bit(41);     // unit.flags2: the unit stays where it is
constexpr uint64_t MV_NOPORTALSTEP = bit(50);  // the army never strays through a portal

// Preference levels of indepmove2.
constexpr int32_t PREF_LOVED = 0;
constexpr int32_t PREF_LIKED = 1;      // loved or liked
constexpr int32_t PREF_LIKEDNEAR = 2;  // a liked or loved square in the 3 x 3 block
constexpr int32_t PREF_ANY = 3;

// 1 on a square onto which independents moved in the current pass; such a
// square's army is not moved again.
extern int16_t indepmoved[MAPW][MAPH];

// Clears indepmoved; every pass of independent moves starts with it.
void clearindepmoved();

// Does the unit's monster love, like or hate (x, y); hatessq is 1 off the map.
int32_t lovessq(int32_t unr, int32_t x, int32_t y);
int32_t likessq(int32_t unr, int32_t x, int32_t y);
int32_t hatessq(int32_t unr, int32_t x, int32_t y);
// 1 when a square of the 3 x 3 block around (x, y) is liked or loved.
int32_t likesnear(int32_t unr, int32_t x, int32_t y);

// One random step of a lone unit and its followers.
void lonermove(int32_t unr);
// Moves owner's free units on (x, y) to (tx, ty): 1 when the step passed its
// checks, 0 when refused. Owner -1 is the square's army owner; onlymt other
// than 0 moves only units with all those move bits (MV_STUPID: any of
// stupid, semistupid and followstupid).
int32_t indepmove(int32_t owner, int32_t x, int32_t y, int32_t tx, int32_t ty, uint64_t onlymt);
// Up to tries + 1 random steps at a preference level (PREF_*); the result
// of the accepted indepmove, or of the last try.
int32_t indepmove2(int32_t owner, int32_t x, int32_t y, int32_t pref, int32_t tries, uint64_t onlymt);
// The whole turn's move of one square's army.
void moveindepsquare(int32_t owner, int32_t x, int32_t y, uint64_t onlymt);
// Moves the army of every square of slot p that holds no wanderer, once.
void moveallindependents(int32_t p);
