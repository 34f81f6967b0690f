/*
 * Forwards to the shared monlookup index, which processshopdata also queries directly through
 * indexedmn2n.
 */
#include "classes/shoplookup.h"

#include "units/monlookup.h"

void beginshoplookup() { beginmonlookup(); }

void endshoplookup() { endmonlookup(); }

int32_t shopmn2n(const char *name, int32_t mode) { return indexedmn2n(name, mode); }
