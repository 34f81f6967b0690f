// Terrain requirements: one number that names where something may happen: a
// terrain (by name), a class of terrains, a part of a plane, a terrain group
// that mods define, or the negation of any of these.
#pragma once
#include <cstdint>

#include "world/terrain.h"

constexpr int32_t TERRGROUPS = 200;
constexpr int TERRGROUPNAME_SIZE = 64;
constexpr int TREQNAME_SIZE = 100;

constexpr int32_t TREQ_ANYWHERE = -1;
constexpr int32_t TREQ_CLASSLAST = -120;   // -1..-120 name classes and plane parts
constexpr int32_t TREQ_NAMEDLAST = -123;   // -121..-123 carry placeholder names
constexpr int32_t TREQ_GROUP0 = -1000;     // group g is -1000 - g
constexpr int32_t TREQ_LOWEST = -1200;
constexpr int32_t TREQ_NEGATE = 10000;     // code + 10000 is the negation of code
constexpr int32_t TREQ_NEGFIRST = 8001;
constexpr int32_t TREQ_NEGLAST = 11999;
// Whether a code is the negation of another ("anywhere but ...").
constexpr bool negatedtreq(int32_t code) { return code >= TREQ_NEGFIRST && code <= TREQ_NEGLAST; }
constexpr int32_t TREQ_CITADELS = -23;
constexpr int32_t TREQ_OUTDOORS = -21;
constexpr int32_t TREQ_VOIDGATEWAYS = -53;

// Mods fill the groups: row g holds for every terrain number whether it
// belongs to group g.
extern int8_t terrgroups[TERRGROUPS][MAXTERRAINS];
extern char terrgroupnames[TERRGROUPS][TERRGROUPNAME_SIZE];

// 1 when the code is one that checktreq accepts. Mods and map files check
// their codes with it, so that a bad code in a file is refused with a
// message instead of ending the program.
bool validtreq(int32_t code);
// Indexes the terrain names that checktreq matches terrains by; countterrains
// runs it, and anything that renames terrains afterwards must run it again.
void indexterrainnames();
// Whether terrains a and b (0..MAXTERRAINS-1) carry the same name.
bool sameterrainname(int32_t a, int32_t b);
// checktreq for a terrain code treq (0..MAXTERRAINS-1) on a square already
// known to lie in a plane.
bool terrainnamedat(int32_t treq, int32_t x, int32_t y);
// Non-zero when square (x, y) meets the requirement; a square off the map,
// without terrain or in no plane meets none. An invalid code is fatal.
int32_t checktreq(int32_t treq, int32_t x, int32_t y);
// The display name of a code, in one buffer that the next call overwrites.
const char *treqname(int32_t treq);
