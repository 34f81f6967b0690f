#include "turn/skymist.h"

void skystorms() {}

void mistmonth() {}
