// Where a battle unit goes in its move of the round: fleeing, drifting in
// confusion, teleporting, burrowing, flying ahead, holding back behind its
// front line or on the walls, advancing straight or flanking toward the
// middle rows, stepping into contact, and following a path to a fixed
// target. The side counts and column spans the decisions read are taken
// once per round. Every draw comes from the game generator in a fixed order.
#pragma once
#include <cstdint>

#include "units/fx.h"
#include "units/limits.h"

constexpr int32_t FX_TRAMPLE = fxid("trample");
constexpr int32_t FX_TUNNELMOVE = fxid("tunnelmove");
constexpr int32_t FX_SIEGETUNNEL = fxid("siegetunnel");
constexpr int32_t FX_NOWAIT = 436;       // a shooter that does not wait for its front line
constexpr int32_t FX_GATEWING = 117;     // a gate that gives way: not sought out as the nearest enemy
constexpr uint64_t FLAGS2_NOSPELL = bit(35);  // the unit found no useful spell this battle
constexpr int32_t FAR = 999999;          // nearestenemy's distance when there is none
constexpr int32_t KILLERMOVEROUND = 19;  // contact moves into deep water only after it
constexpr int32_t SEAAPPROACHROUND = 5;  // sea battles find no paths before it
constexpr int32_t TELEPORTTRIES = 100;

// Each unit's fixed target, -1 none; every fight starts with none.
extern int32_t battarget[MAXUNITS];

// The value of an ability summed over all its sources.
int32_t ab(int32_t u, int32_t id);
// 1 when the two units' owners are on one team.
bool allied(int32_t a, int32_t b);
// 1 when u's owner is on the player's team.
bool onsideof(int32_t u, int32_t player);
// A temporary unit or one gone berserk: it presses on regardless.
bool temporaryorberserk(int32_t u);
// A template that is not front rank with a shooting attack reaching past 3.
bool longshooter(int32_t u);

// Mobile living units of the player's team on the grid whose rank lies in
// low..high.
int32_t cru(int32_t player, int32_t low, int32_t high);
// cru counting no further than limit, which is all most callers need to
// know, unless the count is logged.
int32_t crupto(int32_t player, int32_t low, int32_t high, int32_t limit);
// The rank by which the unit decides whether to advance: 1 advances.
int32_t advancerank(int32_t u);
// 1 when an enemy without "nozoc" touches the unit's footprint, 0 when none,
// -1 when the unit is off the grid.
int32_t inzoc(int32_t u);
// 1 when every cell of the ring around the footprint that lies on the grid
// holds a unit or a battlefield piece.
int32_t surrounded(int32_t u);
// 1 when an ally stands in the three cells ahead of (col, row) and allies
// and obstacles there (the field's edge counting as one) make at least two.
int32_t blockedahead(int32_t player, int32_t col, int32_t row, int32_t dir);
// A random enemy to pursue, near ones first; -1 none.
int32_t getfixedtarg(int32_t u);
// The nearest enemy by squared distance, searched ring by ring; -1 and FAR
// when none.
int32_t nearestenemy(int32_t u, int32_t &dist);
// The nearest enemy on the ring at distance ring around the footprint
// anchored at (col, row); all 0 passes over gates. -1 when none.
int32_t nearestinring(int32_t u, int32_t col, int32_t row, int32_t &dist, int32_t ring, int32_t all);
// batcoverablerows of the columns c0..c1 (on the grid) into out, walking the
// anchors' columns once instead of three times each.
void coverablespan(int32_t c0, int32_t c1, uint32_t *out);
// The player's team on the grid: the total, with the spell casters not yet
// out of spells in ranged and the other long-range shooters in longrange.
int32_t sidearchers(int32_t player, int32_t &ranged, int32_t &longrange);
// The round's side counts and column spans (and, in the first round, no
// fixed targets yet).
void countranks();
// One move of the unit in this round; hold keeps the defenders on their
// own half.
void advanceunit(int32_t u, int32_t hold);
// Installs movement, clouds, crushing and walls into the fight loop's round.
void installbattlemoves();
