#include "turn/worldevents.h"

void droughtstarts() {}

void strangemist() {}

void eviltimesmonth() {}

void eviltimesbegin() {}

void infernogateway() {}

void primalgateway() {}
