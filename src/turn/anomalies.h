// Elemental anomaly, harvests, heat wave, meteors and the end of droughts.
#pragma once
#include <cstdint>

constexpr int16_t TERR_PIT = 104;
constexpr int32_t GEMRISE_RANGE = 1300;  // gem income in hundredths against which elementals rise
constexpr int32_t HEATWAVE_HOT = 24;     // squares warmer than this catch fire at the least chance
constexpr int32_t HEATWAVE_HOTCHANCE = 3;
constexpr int32_t METEOR_SQUARES = 10;   // the longest fall, plane by plane
constexpr int32_t METEOR_DAMAGE = 75;    // plus an open roll of 1..50
constexpr int32_t METEOR_DAMAGEROLL = 50;
// Grounds a meteor crashes straight through.
constexpr int16_t GR_METEORTHROUGH1 = 20;
constexpr int16_t GR_METEORTHROUGH2 = 21;
constexpr int16_t GR_METEORTHROUGH3 = 25;

// Elementals rise at gem sites while the anomaly lasts.
void anomalymonth();
// An elemental anomaly begins.
void anomalybegins();
// A heat wave, else a bumper harvest or a fungus year.
void heatwaveharvest();
// Harvest flags reset by season.
void harvestflags();
// A meteor falls.
void meteor();
// A drought counts down and ends, whether random events are on or not.
void droughtmonth();
// The plane a meteor falls to from plane p: the Sky to the main world, the
// main world to Agartha, any other to the next; -1 after the Void plane.
int32_t meteornextplane(int32_t p);
