// Portals join squares that are not neighbours, mostly squares of different
// planes. A portal is only a number in the square: squares whose numbers are
// equal in absolute value are linked; a positive number is an entrance, a
// negative one an exit that can only be arrived at. Every query here looks at
// the scanned world only.
#pragma once
#include <cstdint>

// Numbers below PORTAL_RANDOMFIRST are the fixed links the plane builders
// lay; every other portal draws one of PORTAL_RANDOMFIRST + 0..9999.
constexpr int32_t PORTAL_RANDOMFIRST = 1000;
constexpr int32_t PORTAL_RANDOMSPAN = 10000;
constexpr int32_t PORTAL_DRAWS = 1000;       // draws for a free number before a used one is taken
constexpr int32_t PORTAL_INUSECAP = 100;     // a use count stops here
constexpr int32_t PORTALEXIT_KEEP = 100;     // exits a random pick chooses among

// The fixed links.
constexpr int16_t PORTAL_VOIDRETURN = 4;    // the Void's ways out to the void-return sites and the Nexus
constexpr int16_t PORTAL_NEXUSFIRE = 5;     // the Nexus and the four elemental regions
constexpr int16_t PORTAL_NEXUSWATER = 6;
constexpr int16_t PORTAL_NEXUSAIR = 7;
constexpr int16_t PORTAL_NEXUSEARTH = 8;
constexpr int16_t PORTAL_FIREGATE = 9;      // the elemental gates of the upper planes' sites
constexpr int16_t PORTAL_WATERGATE = 10;
constexpr int16_t PORTAL_AIRGATE = 11;
constexpr int16_t PORTAL_EARTHGATE = 12;
constexpr int16_t PORTAL_CELESTIALGATE = 15;  // the Celestial Plane's gateway
constexpr int16_t PORTAL_NEXUSCENTRE = 20;    // the Nexus's central gateway
constexpr int16_t PORTAL_PRIMALGATE = 21;     // an opened gate of the main world to the Primal Plane
constexpr int16_t PORTAL_BAALPRISON = 23;     // the Nexus's way to the Prison of Ba'al
constexpr int16_t PORTAL_HADESGATE2 = 29;     // the second gateway of Hades
constexpr int16_t PORTAL_INFERNALPIT = 30;
constexpr int16_t PORTAL_CLOUDCASTLE = 31;
constexpr int16_t PORTAL_KATABATIC = 32;      // Katabatic Caves and their Hades counterparts
constexpr int16_t PORTAL_VAULT = 33;          // the Nexus's way to the Eternal Vault
constexpr int16_t PORTAL_HADESGATE = 34;      // the first gateway of Hades

// A random portal number, one that no square carries yet when 1000 draws
// can find one.
int32_t newportalnumber();
// Joins the two squares under a new random number: both get it for a two-way
// link, the exit its negative for a one-way one; nothing is written when a
// square lies outside the scanned world.
void createportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t twoway);
// Gives both squares the number n, two-way, when both lie in the scanned world.
void linkportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n);
// Joins a Katabatic Cave with its Hades counterpart.
void linkhadesportal(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Entrances (number above 0) of an owner (-1 any) on a plane (-1 any), with
// the number n (0 any).
int32_t countportals(int32_t owner, int32_t plane, int32_t n);
// Entrances of the source plane (-1 the world, other negatives planes 0, 2
// and 3) whose number also occurs on the target plane (-1 any).
int32_t countportalsto(int32_t src, int32_t dst);
// A random square carrying n or -n other than (ex, ey), among the first 100
// in column order; 1 when found, else 0 with x, y at -1.
int32_t randportalexit(int32_t n, int32_t *x, int32_t *y, int32_t ex, int32_t ey);
// Makes every square carrying n or -n known to the player; how many were new.
int32_t revealportal(int32_t p, int32_t n);
// A computer or special player learns where the entrances it sees lead.
void learnportalexits(int32_t p);
// Player p breaks every portal numbered exactly n; a gateway site becomes a
// Destroyed Gateway unless the change is refused.
void destroyportalnumber(int32_t p, int32_t n);
// Player p destroys the gateway or portal on the square, with every square
// of its link.
void destroyportal(int32_t p, int32_t x, int32_t y);
// Player p razes a Pillar of Power.
void razepowersite(int32_t p, int32_t x, int32_t y);
