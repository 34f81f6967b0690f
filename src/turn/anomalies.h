// Elemental anomaly, harvests, heat wave, meteors and the end of droughts.
#pragma once

// Elementals rise at gem sites while the anomaly lasts. Does nothing yet.
void anomalymonth();
// An elemental anomaly begins. Does nothing yet.
void anomalybegins();
// A heat wave, else a bumper harvest or a fungus year. Does nothing yet.
void heatwaveharvest();
// Harvest flags reset by season. Does nothing yet.
void harvestflags();
// A meteor falls. Does nothing yet.
void meteor();
// A drought counts down and ends. Does nothing yet.
void droughtmonth();
