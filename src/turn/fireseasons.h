// Fire, seasons and the monthly upkeep at the month's end.
#pragma once
#include <cstdint>

constexpr int16_t APRECOVERY = 3;  // action points a unit recovers each month
constexpr int16_t APRECOVERY_FAST = 4;
constexpr int16_t APRECOVERY_SLOW = 2;

// Fires spread, burn out and destroy. Does nothing yet.
void firemonth();
// The start-of-turn mark of every slot is cleared for the new month.
void clearturnflags();
// Every living unit recovers its action points.
void recoveractionpoints();
// The season counts down and changes. Does nothing yet.
void seasonmonth();
// Mild spots, frozen and thawed terrain and snow. Does nothing yet.
void temperaturemonth();
