// The Void, the Academy's foretelling and the Floating Cube.
#pragma once
#include <cstdint>

#include "world/terrain.h"  // TERR_ACADEMY
constexpr int16_t TERR_CRATER = 134;
constexpr int16_t TERR_FLOATINGCUBE = 227;
constexpr int16_t PORTAL_UNRAVELLED = -4;  // square.portal of an Academy that let the Void loose
constexpr int32_t FX_FORETELLER = 179;     // foretellers have it at 3..100
constexpr int32_t FORETELLER_MIN = 3;
constexpr int32_t FORETELLER_MAX = 100;
constexpr int32_t FX_FORETELLING = 180;    // extra ability: the month it completes, 1 when done
constexpr int32_t FORETELLING_MONTHS = 12;
constexpr int32_t FX_CUBEFISHER = 1204;
constexpr int32_t FX_MADCULTIST = 442;
constexpr int32_t VOIDRIM = 4;             // squares of the Void plane's rim kept empty
constexpr int32_t VOIDSHUFFLES = 15;
constexpr int32_t VOIDREPAIRTRIES = 100;
constexpr int32_t CUBEPULLTRIES = 5;

// The Void flickers on the rim of the main world.
void voidfluctuations();
// The Void plane is shuffled and its rim swept inward.
void voidshuffle();
// A foretelling of the Academy begins.
void foretellingbegins();
// An unravelled Academy spreads the Void.
void academyvoid();
// A foretelling that falls due is completed.
void foretellingdue();
// The Floating Cube pulls units out of the Void.
void cubepull();
// The Insane Fisherman comes to a crater.
void insanefisherman();
// The Floating Cube is made.
void cubemade();
// Whether findunitbyability(owner, p, -1, -1, id, lo, hi, 1) finds anybody
// (owner -1: any, p one plane), without its draw.
bool anyunitbyability(int32_t owner, int32_t p, int32_t id, int32_t lo, int32_t hi);
