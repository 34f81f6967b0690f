// Each player's knowledge of the map and the fog of war: knowledge is raised
// from the squares and units of a player's side, lowered again to remembered
// at the start of its turn, revealed by scrying, scrolls and events, and a
// disguised square shows a false terrain to those who cannot see through it.
#pragma once
#include <cstdint>

// Values of square.known.
constexpr int8_t KNOWN_NEVER = 0;
constexpr int8_t KNOWN_REMEMBERED = 1;
constexpr int8_t KNOWN_INVIEW = 2;
constexpr int8_t KNOWN_MAGICAL = 3;  // in view with magical sight: never shown disguised

constexpr int32_t ENCH_DISGUISE = 29;

// Raises the knowledge of the viewer's side (-1: every slot) from every
// source square of the rectangle, then from the Sky, and tells the map view.
void updatevision(int32_t p, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// For the checks: while set, the look walks every square of the rectangle
// instead of visiting only those that can raise knowledge.
extern bool visionfullscan;
// Around a run of many looks over the whole map (the repeated rituals): the
// looks find the squares of a side in the compact owners' grid of sqowners,
// brought in step with the squares by the first look of the hold and kept so
// by every change of owner in between. Holds nest.
void holdvisionowners();
void releasevisionowners();
// The start-of-turn recomputation of a player's knowledge.
void refreshvision(int32_t p);
// Raises p's knowledge to v on the (2d+1)x(2d+1) block around the square,
// within its plane.
void revealarea(int32_t x, int32_t y, int32_t p, int32_t d, int32_t v);
// Sets the knowledge of p and its allies (p -1: everybody) to v on the
// squares of the plane within radius r of (x, y).
void revealcircle(int32_t p, int32_t x, int32_t y, int32_t v, float r);
// Shows p a whole plane (-1: the whole map) in view.
void revealmap(int32_t p, int32_t planenr);
// 1 when the square is shown to p (-1 nobody) under a false terrain, which
// goes to falseterrain when given.
int32_t disguisedsq(int32_t p, int32_t x, int32_t y, int32_t *falseterrain = nullptr);
