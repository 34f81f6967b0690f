// Ways across the world grid (all planes side by side): the cheapest way for
// a commander's army from one square to another, priced with the army's own
// entry costs, kept off squares held by armies too strong for it and leaving
// a plane only through portals; the retry without sea and sky when a way
// keeps an army too long at sea or aloft; and the priced way of a bare move
// type that world creation and start positions use, with its cache.
#pragma once
#include <cstdint>

#include "world/squares.h"

constexpr int WAYPATHMAX = 256;            // squares of the path list kept
constexpr int MTWAYCACHEMAX = 10000;       // entries of the mtway cache
constexpr int32_t WAYBAND = 1000;          // mAP per band of the flood
constexpr int32_t WAYFOUNDMAX = 998999;    // a dearer target is no way
constexpr int32_t WAYLASTBAND = 4999000;   // the flood gives up after the band beyond this
constexpr int WAYEMPTYBANDS = 5;           // bands in a row without a square end the flood

// Kinds of owner of the strength limits and the thresholds.
constexpr int WAYLIM_OTHER = 0;  // special slots and independents
constexpr int WAYLIM_COMPUTER = 1;
constexpr int WAYLIM_HUMAN = 2;

struct mtwaycacheentry {
  int16_t ax, ay, bx, by;
  int32_t ap;  // whole action points, -1 no way
};

// Cheapest known cost in mAP from the start of the last search, -1 unreached.
extern int32_t waycost[MAPW][MAPH];
// Square classes of the running search, 0 not computed.
extern int8_t wayclasscache[MAPW][MAPH];
extern int32_t waycachecom;    // the commander of the running search, -1 none
extern int64_t waycachemt;     // its army move type (MV_* bits), -1 none
extern int32_t waycachestamp;  // the limit the class cache was filled with, -1 none
extern int32_t waycachest;     // 1 when the commander's own unit is stationary, for the running search
// Largest foreign army strength a search walks into, by kind of owner.
extern int32_t waylimit[3];
// Percentages that turn an army's strength into those limits.
extern int32_t aithreshold[3];
extern int32_t waytargetx;     // a square exempt from the strength test, -1 none
extern int32_t waytargety;
extern int32_t wayonlyknown;   // 1: only what the mover's owner knows
extern int32_t waysure;        // 1: no random choice between equal ways
extern int32_t wayavoidclass;  // 1: avoid squares held by players of class 21
extern int32_t maxseas;        // longest sea run a way of waytogo2 keeps, 0 any
extern int32_t maxskys;        // longest sky run a way of waytogo2 keeps, 0 any
extern int32_t waynosea;       // set by the search itself
extern int32_t waynosky;
// The way found, from the target back toward the start (start excluded).
extern int16_t waypathx[WAYPATHMAX];
extern int16_t waypathy[WAYPATHMAX];
extern int32_t waypathlen;
extern int32_t mtwaycacheon;
extern int32_t mtwaycachelast;  // the last entry in use, -1 empty
extern mtwaycacheentry mtwaycache[MTWAYCACHEMAX];

// Class of a square for a search: 1 usable; -1 off the map; -2 the army
// cannot enter it; -3 unknown to the owner (only known squares counting);
// -6 held by a player of the avoided class; -7, -8, -9 held by an army too
// strong for the limits (human, computer, other owner).
int32_t waysqclass(int32_t cnr, int32_t x, int32_t y, int32_t tunnel);
// Whole action points of the cheapest way (0 for the own square) with its
// first step in dx, dy and the longest sea and sky runs; or -1 bad squares,
// -2 a target the army may not use, -3 the search stopped spreading, -4 the
// way could not be traced back, -5 no portal off the start's plane.
// cnr -1: no commander, every enterable square costs one point.
int32_t waytogo(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx, int32_t *dy,
                int32_t *seas, int32_t seaok, int32_t *skys, int32_t skyok);
// Lets the next search take its flood from the last one when that had the
// same commander, squares, limit and settings and its pricing drew no random
// number; the way is still traced anew, with its draws. The caller vouches
// that nothing a search reads has changed since the last one.
void wayfloodagain();
// Keeps the index of the squares that carry a portal number from one search
// to the next until the matching release (holds nest); the holder vouches
// that no square's portal number changes meanwhile.
void holdportalindex();
void releaseportalindex();
// waytogo with sea and sky allowed, searched again without them when the way
// keeps the army longer at sea or aloft than maxseas or maxskys allow.
int32_t waytogo2(int32_t cnr, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t comstr, int32_t *dx,
                 int32_t *dy);
// Action points of the cheapest way for move type mt, -1 when either square
// lies on no plane or no way is found within about maxap points.
int32_t mtway(uint64_t mt, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t maxap);
// Switches the mtway cache on or off, empty either way.
void setmtwaycache(int32_t on);
