// Random arrivals, the holy cause of the Voice of El and the class events by
// which the lands of certain classes breed their own troops, at the start of
// a turn.
#pragma once
#include <cstdint>

// Class numbers whose players have events of their own.
constexpr int32_t CLASS_BARON = 1;
constexpr int32_t CLASS_BAKEMONO = 6;
constexpr int32_t CLASS_SENATOR = 8;
constexpr int32_t CLASS_BURGMEISTER = 11;
constexpr int32_t CLASS_TROLLKING = 14;
constexpr int32_t CLASS_HIGHCULTIST = 19;
constexpr int32_t CLASS_VOICEOFEL = 21;
constexpr int32_t CLASS_DRYADQUEEN = 24;
constexpr int32_t CLASS_SCOURGELORD = 25;
constexpr int32_t CLASS_MONKEYMAHARAJA = 28;
constexpr int32_t CLASS_RAKSHARAJA = 29;

// Rolls the slot's random arrivals (heroes and masters), from the third
// month of the game on.
void randomarrivals(int32_t p);
// The holy cause of the Voice of El once seals are broken.
void holycause(int32_t p);
// What the holy cause brings in case c (0 to 8) to the square; m, from the
// square's population yield, scales the crowds.
void holyarrival(int32_t p, int32_t c, int32_t m, int32_t x, int32_t y);
// Class events before the enchanted squares: Hoburg helpers, the Troll
// King's mother, Bakemono caves and forest trolls.
void classevents1(int32_t p);
// Class events after the lairs: ants, the Dryad Queen's groves, the deep
// ones, Atavi villages and guard towers.
void classevents2(int32_t p);
