// The final form of each square of a fresh main world: settlements with
// their farms, towns and cities, lakes, swamps, dead forests, mines, hills,
// corals, kelp, pearls, deep-sea sites, desert palaces, oases, trading posts,
// jungle tribes, rare sites, ports, towers, castles and ruins. The chances
// are the world parameters, set per society by new-game set-up and by map
// files, and the society's own parameters.
#pragma once
#include <cstdint>

constexpr int32_t NOTERRDIST = 99999;  // terrdist when no square has the terrain
constexpr int32_t RARESITE_TRIES = 100000;
constexpr int32_t TOWN_SPACING = 5;  // towns and cities keep this far apart
constexpr int32_t PORT_SPACING = 6;
constexpr int32_t PORT_SEAROOM = 10;  // connected sea squares a port needs behind it

// World parameters: per mille unless stated.
extern uint16_t villagechance;      // settlements; also ports, coastal hamlets, tribes, oases
extern uint16_t citychance;         // share of settlements that grow; also ports, trading posts
extern uint16_t towerchance;        // towers; desert palaces
extern uint16_t castlechance;
extern int16_t ruinchance;          // half of it for the temples of the deeps
extern uint16_t ruintemplechance;   // share of ruins that are temples
extern uint16_t deathsitechance;    // battlefields, graveyards, gallows
extern uint16_t battlefieldchance;  // share of death sites that are battlefields
extern uint16_t deadforestchance;
extern uint16_t minechance;
extern uint16_t swampchance;        // out of 750 in the cold, 1,250 elsewhere
extern uint8_t hillsonmountains;    // 1: 35 % of mountains become hills

// Turns the square into its final form.
void putraresquare(int32_t x, int32_t y);
// A rare terrain for a site at (x, y): unique ones only where none stands
// yet; Plain when RARESITE_TRIES draws find none.
int32_t drawraresite(int32_t x, int32_t y);
// The nearest |dx| + |dy| from (x, y) to another square of one of the
// terrains (-1 an empty slot); NOTERRDIST when none.
int32_t terrdist(int32_t x, int32_t y, int32_t t1, int32_t t2, int32_t t3, int32_t t4);
// A City, half of the time one of the seven special cities with its farms
// and sites.
void makecity(int32_t x, int32_t y);
// count tries to put a Farm (farmpct %), else a Hamlet (hamletpct %) or a
// Village within radius of (x, y).
void putfarms(int32_t x, int32_t y, int32_t radius, int32_t count, int32_t farmpct, int32_t hamletpct);
// count tries to put terrain t within radius of (x, y).
void putsites(int32_t x, int32_t y, int32_t radius, int32_t count, int32_t t);
