/*
 * Each call writes one debug log line and places no units.
 */
#include "population/otherplanes/outerplanes.h"

#include "runtime/log.h"

void populateaztlan() { logdebug1("populateaztlan\n"); }

void populateprimal() { logdebug1("populateprimal\n"); }
