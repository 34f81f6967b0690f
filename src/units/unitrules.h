// Rules that act on single units as they stand on the world map: a unit
// changes its shape with the ground or plane under it, hidden units are seen
// only under conditions, spies are caught by an army sharing their square,
// temporary units are swept away, fallen immortals come back and commanders
// go insane. The turn engine, movement, battles and rituals call them.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t IMMORTALWAITING = -3;  // unit.x of an immortal waiting to re-form
constexpr int32_t MAXINSANITY = 100;
constexpr int32_t HALVEINSANITY = -9998;  // addinsanity's amount that halves the insanity
constexpr int32_t MAXSHAPESHIFT = 100;    // the largest template offset of a shape ability
constexpr int32_t FX_PLANESHAPE0 = 1240;  // the shape ability of plane p is 1240 + p
constexpr int32_t SAMPLE_SPYKILLED = 4;

// Applies the shape changes a move may bring: a second shape, land and water
// shapes, and the shape of the plane.
void updateshape(int32_t unr);
// 1 when the player sees the unit as standing on (x, y): hiding units are
// seen only on squares in full view, or with keen or spirit senses nearby.
int32_t canseeunit(int32_t player, int32_t unr, int32_t x, int32_t y);
// canseeunit on the unit's own square; 0 off the map.
int32_t canseeunitthere(int32_t player, int32_t unr);
// 1 when a living unit of the player (-1 anyone's) on the square has an
// attribute of the mask, and the square is not held by the player's enemies.
int32_t squarehasflagunit(int32_t player, int32_t x, int32_t y, uint64_t mask);
// The player's army on the square kills the enemy spies it can see;
// msgmode 1 tells the player by message, 2 by a fading line.
void killspies(int32_t player, int32_t x, int32_t y, int32_t msgmode);
// Removes every temporary unit.
void removetempmen();
// Brings back, or removes for good, every immortal waiting to re-form.
void returnimmortals();
// Changes the insanity of the commander whose own unit this is.
void addinsanity(int32_t unr, int32_t amount);
