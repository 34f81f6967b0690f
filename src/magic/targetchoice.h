// Picking the target of an action or ritual that works at a distance: a
// square on the map, possibly on another plane, a direction, or a random
// enemy player. The square and direction choosers are pages over the map;
// the map view answers them through a hook, with a square only for a press
// over the map that the click rule counts. Without a window nothing is
// picked and the choice is cancelled.
#pragma once
#include <cstdint>

#include "magic/actionpage.h"
#include "worldgen/planes.h"

// Results of chooselocation.
constexpr int32_t CHOSEN = 1;
constexpr int32_t CHOOSE_CANCELLED = -1;
constexpr int32_t CHOOSE_BADPLANE = -2;
constexpr int32_t CHOOSE_OUTOFRANGE = -3;

constexpr int32_t UNLIMITEDRANGE = 9998;   // a range above this reaches every square
constexpr int32_t CHOOSEID_CANCEL = 1;
constexpr int32_t CHOOSEID_PLANE = 1000;  // + the plane
constexpr int32_t PLANEMODE_SHOWN = 0;    // the plane shown only
constexpr int32_t PLANEMODE_LINKED = 1;   // the planes that belong with the start plane
constexpr int32_t PLANEMODE_ALL = 2;
constexpr int32_t PIC_PLANE = 89;         // + the plane: a plane that can be chosen
constexpr int32_t PIC_PLANESHOWN = 99;    // + the plane: the plane shown now
constexpr int32_t CHOOSEPLANES = 10;      // planes 0..9 get buttons; plane 10 is never offered

// Directions of choosedirection.
constexpr int32_t DIR_UP = 10;
constexpr int32_t DIR_DOWN = 11;
constexpr int32_t DIR_NORTH = 20;
constexpr int32_t DIR_SOUTH = 21;
constexpr int32_t DIR_WEST = 22;
constexpr int32_t DIR_EAST = 23;
constexpr int32_t DIR_LAST = 29;  // the highest id a direction page answers as a direction

// States of a plane button.
constexpr int32_t PLANEBUTTON_OPEN = 0;
constexpr int32_t PLANEBUTTON_SHOWN = 1;
constexpr int32_t PLANEBUTTON_UNKNOWN = 2;      // the player knows no square of it
constexpr int32_t PLANEBUTTON_UNAVAILABLE = 3;  // the plane mode does not allow it

// The click rule of the map: a press over the map that is released soon and
// barely moved picks a square; longer presses and drags scroll the map.
constexpr int32_t CLICK_MAXMS = 500;     // frame time from press to release
constexpr int32_t CLICK_MAXMOVE = 25;    // pixels moved in all, |dx| + |dy| over the frames
struct mapclick {
  int32_t down;     // the button went down over the map
  int32_t pressms;  // frame time of the press
  int32_t moved;
};
void mapclickpress(mapclick &c, int32_t ms);
void mapclickmove(mapclick &c, int32_t dx, int32_t dy);
// 1 when the release ends a press that picks a square.
int32_t mapclickrelease(mapclick &c, int32_t ms);

// What the map view answers for a chooser page: the id of a chosen item, or
// PICK_SQUARE with the square of a counted click.
constexpr int32_t PICK_SQUARE = 0;
extern int32_t (*pickhook)(const actionpage &page, int32_t &x, int32_t &y);

// 1 when player p (-1 anybody) knows a square of the plane, from a cache per
// player that is filled on first use.
int32_t knowsplane(int32_t p, int32_t plane);
// Forgets the cache of knowsplane.
void resetplaneknowledge();
// May a chooser of the plane mode, opened on the start plane, offer the plane.
int32_t planeallowed(int32_t mode, int32_t startplane, int32_t plane);
// The state of the button of a plane on a chooser for the viewer.
int32_t planebutton(int32_t viewer, int32_t mode, int32_t startplane, int32_t shown, int32_t plane);
// The distance the range of a chooser is measured in: the integer square
// root, rounded down, of the squared distance.
int32_t choosedistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Lets the human pick a square: CHOSEN with (x, y) set, or a negative
// CHOOSE_* with x and y -1. A range above UNLIMITEDRANGE is unlimited.
int32_t chooselocation(const char *prompt, int32_t &x, int32_t &y, int32_t planemode, int32_t centrex,
                       int32_t centrey, int32_t range);
// A DIR_* code, -1 when cancelled.
int32_t choosedirection();
// A random slot of a human or computer player that is not p and not on its
// team (p above 31: any); -1 after 1,000 refused draws.
int32_t randenemyplayer(int32_t p);
