// Fire, seasons and the monthly upkeep at the month's end.
#pragma once
#include <cstdint>

constexpr int16_t APRECOVERY = 3;  // action points a unit recovers each month
constexpr int16_t APRECOVERY_FAST = 4;
constexpr int16_t APRECOVERY_SLOW = 2;
constexpr int32_t MILDSPOT_AREA = 40;        // squares of the main world per mild spot of a winter
constexpr int16_t MILDSPOT_TEMP = 10;        // the temperature change of a mild spot
constexpr int16_t MILDSPOT_MAXBEFORE = 24;   // a square already warmer keeps its change

// Fires spread, burn out and destroy. Does nothing yet.
void firemonth();
// The start-of-turn mark of every slot is cleared for the new month.
void clearturnflags();
// Every living unit recovers its action points.
void recoveractionpoints();
// The season counts down and changes. Does nothing yet.
void seasonmonth();
// Mild spots at the start of winter, frozen and thawed terrain (both from
// the second month on) and snow.
void temperaturemonth();
