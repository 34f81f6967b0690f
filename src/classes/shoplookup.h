// Template lookups by name for the monthly shop. A build looks up a few
// hundred names; scanning the whole template table for each costs more than
// all the rest of the build, so while a build runs the names are indexed
// once and every lookup answers what mn2n answers, with the same draws.
#pragma once
#include <cstdint>

// Indexes the template names for the running build, until endshoplookup.
void beginshoplookup();
void endshoplookup();
// mn2n (name, mode): from the index while a build runs, else from mn2n.
int32_t shopmn2n(const char *name, int32_t mode);
