#include "population/otherplanes/outerplanes.h"

#include "runtime/log.h"

void populatesky() { logdebug1("populatesky\n"); }

void populateunderworld() { logdebug1("populateunderworld\n"); }

void populateaztlan() { logdebug1("populateaztlan\n"); }

void populateprimal() { logdebug1("populateprimal\n"); }
