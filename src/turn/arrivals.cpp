#include "turn/arrivals.h"

void randomarrivals(int32_t /*p*/) {}

void holycause(int32_t /*p*/) {}

void classevents1(int32_t /*p*/) {}

void classevents2(int32_t /*p*/) {}
