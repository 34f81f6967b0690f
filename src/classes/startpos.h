// Where the players' homes lie on the main world: the square a map fixes; a
// square near the team's location when allies start together; a square in
// the team's sector when the teams start in their own compass directions;
// or a free search that keeps players apart, suits the class's climate and
// coast and reaches the middle of the world. The free and the sector
// searches draw from the system's generator, the search near a team's
// location from the game's.
#pragma once
#include <cstdint>

#include "classes/classdata.h"
#include "classes/teams.h"

// Class parameters of the start.
constexpr int32_t CLASSFX_LIKESNORTH = classfxkey("likesnorth");  // a cold start (temperature below 1)
constexpr int32_t CLASSFX_LIKESSOUTH = classfxkey("likessouth");  // a hot start (temperature 50 or more)
constexpr int32_t CLASSFX_LIKESCOAST = classfxkey("likescoast");  // a start near a coast
constexpr int32_t CLASSFX_HOMETREQ = 236;                         // terrain requirement of the home

constexpr int32_t CITADEL_DEFAULT = 20;   // Guard tower, for a class without a citadel terrain
constexpr int32_t NOHOMEDIST = 999;       // nearesthomedist without another home, and its cap
constexpr int32_t STARTDRAWS = 100000;    // candidates drawn per attempt
constexpr int32_t STARTTREQDRAWS = 5000;  // after these the class's terrain requirement is dropped
constexpr int32_t STARTCOASTLANDDIST = 4; // below this distance a coastal citadel may take land
constexpr int32_t STARTWAYSTRENGTH = 10000;
constexpr int32_t STARTMIDOFFSET = 2;     // the way test also tries the middle moved by this
// The free search: the distance kept to other homes falls from 12 after
// 2,000 failed attempts while above 8, after 5,000 below.
constexpr int32_t RANDSTART_DIST = 12;
constexpr int32_t RANDSTART_FARDIST = 8;
constexpr int32_t RANDSTART_FARATTEMPTS = 2000;
constexpr int32_t RANDSTART_ATTEMPTS = 5000;
constexpr int32_t RANDSTART_STATUS = 500;
// The sector search: from 9, after 2,000 failed attempts while above 8 and
// 1,000 below; the class's climate counts from a distance of 5 on.
constexpr int32_t WESTEAST_DIST = 9;
constexpr int32_t WESTEAST_FARDIST = 8;
constexpr int32_t WESTEAST_FARATTEMPTS = 2000;
constexpr int32_t WESTEAST_ATTEMPTS = 1000;
constexpr int32_t WESTEAST_LIKEDIST = 5;
constexpr int32_t WESTEAST_RIM = 3;          // homes keep this far from the rim
constexpr float WESTEAST_TWOTEAMANGLE = -45.1f;
constexpr float WESTEAST_GROWTH = 1.05f;     // a sector widens so when the distance falls
constexpr float WESTEAST_MINRADIUS = 0.2f;   // of the mean side, from the centre
constexpr float WESTEAST_RADIUSSPAN = 0.3f;
constexpr int32_t WESTEAST_STATUS = 100;
// The search near a team's location: a radius of 5 for a team of several
// (0, the location itself, for one), growing by one, at least to 3, when its
// tries are spent; past 99 the search gives up.
constexpr int32_t TEAMSTART_RADIUS = 5;
constexpr int32_t TEAMSTART_MINRADIUS = 3;
constexpr int32_t TEAMSTART_MAXRADIUS = 99;
constexpr int32_t TEAMSTART_MAXTRIES = 1000;
constexpr int32_t TEAMSTART_REDRAWS = 100;
constexpr int32_t TEAMSTART_TREQRADIUS = 9;  // up to this radius the class's terrain requirement holds
constexpr int32_t TEAMSTART_FARRADIUS = 16;  // from this radius only a shared square is refused
constexpr int32_t TEAMSTART_NEARCHANCE = 90; // percent a square two from another home is refused

// The teams' sectors for the start in compass directions.
struct startsectors {
  float ang[MAXTEAMS];  // start angle of each team's sector in degrees, 0 not assigned
  float size;           // the angle a sector spans; the gaps between them are as wide
  int32_t ready;        // 1 once assigned
  int32_t teams;
};
extern startsectors startang;

// The citadel terrain of a class: its home terrain, or the Guard tower.
int32_t citadelterrain(int32_t cl);
// 1 when the square suits the start wishes of the slot's class (cold, hot,
// coastal), -1 when it wants something the square lacks, 0 without wishes.
int32_t classlikessquare(int32_t p, int32_t x, int32_t y);
// The smallest |dx| + |dy| from the square to the home of another slot
// 0..23 in the game; 999 when there is none, and never more.
int32_t nearesthomedist(int32_t x, int32_t y, int32_t p);
// With p -1: gives every team in the game its sector anew, leaving x and y
// alone. With a slot 0..31: the slot's home inside its team's sector
// (assigning the sectors first if need be), in x and y.
void westeast(int32_t p, int32_t cl, int32_t *x, int32_t *y);
// The free search for the home of slot p of class cl.
void randomstartloc(int32_t p, int32_t cl, int32_t &x, int32_t &y);
// The search near the location of the slot's team: 0 with the home in x, y;
// -1 with x, y at -1 when no square within a radius of 99 would do.
int32_t citposteam(int32_t p, int32_t cl, int32_t &x, int32_t &y);
// The home square of slot p of class cl, in x and y: the start the map fixes
// when it lies on the world, the slot's present home when it has one, else
// the search the set-up asks for (near the team, in the team's sector or
// free). Fatal "rc: bad1" for a class that does not exist.
void randomcitadel(int32_t p, int32_t cl, int32_t &x, int32_t &y);
