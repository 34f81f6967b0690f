#include "turn/anomalies.h"

void anomalymonth() {}

void anomalybegins() {}

void heatwaveharvest() {}

void harvestflags() {}

void meteor() {}

void droughtmonth() {}
