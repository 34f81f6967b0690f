// Fire, seasons and the monthly upkeep at the month's end.
#pragma once
#include <cstdint>

constexpr int16_t APRECOVERY = 3;  // action points a unit recovers each month
constexpr int16_t APRECOVERY_FAST = 4;
constexpr int16_t APRECOVERY_SLOW = 2;
constexpr int32_t MILDSPOT_AREA = 40;        // squares of the main world per mild spot of a winter
constexpr int16_t MILDSPOT_TEMP = 10;        // the temperature change of a mild spot
constexpr int16_t MILDSPOT_MAXBEFORE = 24;   // a square already warmer keeps its change
// Values of square.fire.
constexpr int16_t FIRE_SMOULDERING = 10;
constexpr int16_t FIRE_CAUGHT = 90;     // caught this month: neither spreads nor burns out yet
constexpr int32_t FIRE_OUTCHANCE = 50;  // percent a fire moves on a stage each month
constexpr int32_t FIRE_OUTCHANCE_SNOW = 75;
constexpr int16_t SEASONMONTHS = 3;
constexpr int32_t SEASON_LONGERCHANCE = 30;  // percent an active shrine holds its season
// The shrines that hold summer, autumn and winter.
constexpr int16_t TERR_STONEHENGE = 90;
constexpr int16_t TERR_SHIPSTONES = 91;
constexpr int16_t TERR_TEMPLEPYRAMID = 93;

// Season names by season number.
extern const char *const seasonnames[4];

// Fires spread, burn out and destroy what they burn.
void firemonth();
// The start-of-turn mark of every slot is cleared for the new month.
void clearturnflags();
// Every living unit recovers its action points.
void recoveractionpoints();
// The season counts down, may be held by its shrine, and changes.
void seasonmonth();
// Mild spots at the start of winter, frozen and thawed terrain (both from
// the second month on) and snow.
void temperaturemonth();
