#include "turn/falls.h"

void skyfalls() {}

void clearexposure() {}

void drowning() {}
